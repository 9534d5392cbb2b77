// DOS file services on the host's files. Every file is binary: there is no
// line-end translation anywhere. A failing call leaves errno set, so that
// SystemErrorText() gives the system's text for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct DosFile;  // an open file; owned by the caller until CloseFile

enum class OpenMode {
  kRead,    // an existing file, read only
  kUpdate,  // an existing file, read and write, not created
  kCreate,  // created empty (or truncated), read and write
};

// nullptr when the file cannot be opened. Only a regular file is opened:
// anything else at the path (a folder, a FIFO, a device, a socket) is refused
// without waiting on it, errno EISDIR for a folder and EINVAL otherwise, and
// SystemErrorText() then says what it is ("a FIFO, not a file").
DosFile* OpenFile(const char* path, OpenMode mode);
// Creates a file that did not exist, read and write: never through a symbolic
// link and never an existing file (errno EEXIST when the name is taken).
DosFile* CreateNewFile(const char* path);
void CloseFile(DosFile* file);  // nullptr is allowed

// Block transfers from the current position; they return the bytes moved.
// A write that moves fewer bytes than asked has failed (errno says why).
std::size_t ReadFile(DosFile* file, void* buffer, std::size_t bytes);
std::size_t WriteFile(DosFile* file, const void* buffer, std::size_t bytes);

// Reads one line as the C library's line read does: at most size - 1 bytes,
// up to and including the next line feed, then a NUL. Returns the bytes
// stored (0 at the end of the file). The line may hold NUL bytes of its own.
std::size_t ReadLine(DosFile* file, char* buffer, std::size_t size);

bool SeekFile(DosFile* file, std::int64_t offset_bytes);  // from the start
std::int64_t TellFile(DosFile* file);
std::int64_t FileLength(DosFile* file);

// Writes everything buffered to the disk (the data, not only the cache).
bool SyncFile(DosFile* file);

// An exclusive advisory lock on the whole file, held until the file is
// closed or the process ends. false (errno EWOULDBLOCK) when another process
// holds it.
bool LockFile(DosFile* file);

bool DeleteFile(const char* path);
bool FileExists(const char* path);
// Replaces `to` by `from` in one step (the host's rename).
bool RenameFile(const char* from, const char* to);
// Makes `link` a second name of `existing` (a hard link). false where the
// file system has none.
bool LinkFile(const char* existing, const char* link);
// The path with every symbolic link followed (the path itself when it does not
// exist yet).
std::string ResolvedPath(const char* path);
// Gives `to` the permission bits of `from`.
bool CopyPermissions(const char* from, DosFile* to);
// Makes a finished rename durable: syncs the folder that holds path.
bool SyncFolderOf(const char* path);
// The folder that holds path ("." for a bare name).
std::string FolderOf(const char* path);
// The longest file name the folder takes (NAME_MAX where it cannot tell).
long LongestNameIn(const std::string& folder);

// What a file system entry of the stat mode `mode` is where it is no regular
// file, for a message ("a FIFO, not a file", "a folder, not a file"); null
// for a regular file.
const char* NotAFile(unsigned int mode);

// The system's text for the most recent failure (strerror of errno), or what
// OpenFile found at a path that is no regular file (once: the refusal is told
// by the first call after it).
const char* SystemErrorText();

// Data files (dictionaries, fonts) are looked for in the current directory
// first, then in the share folder (TAVILU_SHARE, else the share/ folder of the
// build, else that of the installation). Returns the path to open, or the
// bare name when the file is nowhere, so that opening it fails as usual.
std::string DataFilePath(const char* name);
DosFile* OpenDataFile(const char* name);  // read only

// The folder of the running program, or empty when it cannot be told.
std::string ProgramFolder();
// The share folder: the one set (TAVILU_SHARE through the platform start),
// else <folder of the running program>/../share/tavilu when it exists (an
// installation), else the share/ folder of the source tree the program was
// built from, else the installation folder it was configured for.
std::string ShareFolder();
// Sets the share folder; empty for the built-in choice above.
void SetShareFolder(const std::string& folder);

// The write-failure hook of the tests (TAVILU_FAIL_WRITE_AFTER, platform.h):
// after `bytes` more bytes, every WriteFile fails with ENOSPC; -1 turns it off.
// Without a call the environment variable decides, on the first WriteFile.
// The other hook (TAVILU_FAIL_WRITE_UNTIL=PATH) fails every WriteFile with
// ENOSPC until the file PATH exists, so that a test can free the disk.
void SetWriteFailureAfter(std::int64_t bytes);
