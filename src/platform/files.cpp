// DOS file services over POSIX descriptors. Writes go straight to the
// descriptor, so a failure shows at the WriteFile that met it; reads go
// through a small buffer of the file's own so that ReadLine needs no system
// call per byte. The buffer is dropped (and the descriptor moved back to the
// logical position) before anything that moves or writes.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef TAVILU_BUILD_SHARE
#define TAVILU_BUILD_SHARE ""
#endif
#ifndef TAVILU_INSTALL_SHARE
#define TAVILU_INSTALL_SHARE ""
#endif

struct DosFile {
  int fd = -1;
  // Bytes read ahead: buffer[pos..len) are the next bytes of the file.
  std::size_t pos = 0;
  std::size_t len = 0;
  char buffer[4096];
};

// The share folder set by the platform start; empty for the built-in choice.
static std::string& SetShare() {
  static std::string folder;
  return folder;
}

// Bytes that WriteFile may still move before it fails, or -1 for no limit.
// Read from TAVILU_FAIL_WRITE_AFTER on first use unless a test set it.
static bool write_limit_known = false;
static std::int64_t write_limit_left = -1;

static std::int64_t& WriteLimitLeft() {
  if (!write_limit_known) {
    write_limit_known = true;
    const char* value = std::getenv("TAVILU_FAIL_WRITE_AFTER");
    if (value != nullptr && *value != '\0') {
      char* end = nullptr;
      const long long n = std::strtoll(value, &end, 10);
      if (*end == '\0' && n >= 0) write_limit_left = n;
    }
  }
  return write_limit_left;
}

void SetWriteFailureAfter(std::int64_t bytes) {
  write_limit_known = true;
  write_limit_left = bytes < 0 ? -1 : bytes;
}

// TAVILU_FAIL_WRITE_UNTIL: the file whose coming frees the disk, read on first
// use; empty when the disk is never full that way.
static bool DiskFullUntilFileExists() {
  static const std::string room = [] {
    const char* value = std::getenv("TAVILU_FAIL_WRITE_UNTIL");
    return std::string(value != nullptr ? value : "");
  }();
  if (room.empty()) return false;
  struct stat st;
  return stat(room.c_str(), &st) != 0;
}

// Gives up the read-ahead, moving the descriptor back to the logical position.
static bool DropReadAhead(DosFile* file) {
  bool ok = true;
  if (file->pos < file->len) {
    const auto back = static_cast<off_t>(file->len - file->pos);
    ok = lseek(file->fd, -back, SEEK_CUR) >= 0;
  }
  file->pos = file->len = 0;
  return ok;
}

// Refills the read-ahead; false at the end of the file or on an error.
static bool Refill(DosFile* file) {
  file->pos = file->len = 0;
  for (;;) {
    const ssize_t n = read(file->fd, file->buffer, sizeof file->buffer);
    if (n > 0) {
      file->len = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

// What OpenFile last refused, and the errno it left for it; the next
// SystemErrorText names the kind while errno is still that one, and forgets
// it, so that a later failure with the same errno is told as itself.
static thread_local const char* refused_kind = nullptr;
static thread_local int refused_errno = 0;

const char* NotAFile(unsigned int mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a FIFO, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  return "not a regular file";
}

static DosFile* RefuseNotAFile(const char* kind, const struct stat& st) {
  refused_kind = kind;
  refused_errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  errno = refused_errno;
  return nullptr;
}

DosFile* OpenFile(const char* path, OpenMode mode) {
  refused_kind = nullptr;
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case OpenMode::kUpdate:
      flags |= O_RDWR;
      break;
    case OpenMode::kCreate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
  }
  // Regular files only: a FIFO that no program writes (or reads) would make
  // the open wait for ever, and a device is no file to read or replace. What
  // is there is looked at before it is opened, and the open itself does not
  // wait, for what may have taken the name in between.
  struct stat st;
  if (stat(path, &st) == 0) {
    if (const char* kind = NotAFile(st.st_mode); kind != nullptr) return RefuseNotAFile(kind, st);
  }
  const int fd = open(path, flags | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return nullptr;
  }
  if (const char* kind = NotAFile(st.st_mode); kind != nullptr) {
    close(fd);
    return RefuseNotAFile(kind, st);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto* file = new DosFile;
  file->fd = fd;
  return file;
}

DosFile* CreateNewFile(const char* path) {
  const int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  auto* file = new DosFile;
  file->fd = fd;
  return file;
}

void CloseFile(DosFile* file) {
  if (file == nullptr) return;
  const int saved = errno;
  close(file->fd);
  errno = saved;
  delete file;
}

std::size_t ReadFile(DosFile* file, void* buffer, std::size_t bytes) {
  auto* out = static_cast<char*>(buffer);
  std::size_t moved = 0;
  while (moved < bytes) {
    if (file->pos == file->len) {
      // Large remainders go straight into the caller's buffer.
      if (bytes - moved >= sizeof file->buffer) {
        const ssize_t n = read(file->fd, out + moved, bytes - moved);
        if (n > 0) {
          moved += static_cast<std::size_t>(n);
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
      }
      if (!Refill(file)) break;
    }
    const std::size_t take = std::min(bytes - moved, file->len - file->pos);
    std::memcpy(out + moved, file->buffer + file->pos, take);
    file->pos += take;
    moved += take;
  }
  return moved;
}

std::size_t WriteFile(DosFile* file, const void* buffer, std::size_t bytes) {
  if (!DropReadAhead(file)) return 0;
  if (bytes != 0 && DiskFullUntilFileExists()) {
    errno = ENOSPC;
    return 0;
  }
  std::int64_t& limit = WriteLimitLeft();
  std::size_t allowed = bytes;
  if (limit >= 0 && static_cast<std::uint64_t>(limit) < bytes) {
    allowed = static_cast<std::size_t>(limit);
  }
  const auto* in = static_cast<const char*>(buffer);
  std::size_t moved = 0;
  while (moved < allowed) {
    const ssize_t n = write(file->fd, in + moved, allowed - moved);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    moved += static_cast<std::size_t>(n);
  }
  if (limit >= 0) {
    limit -= static_cast<std::int64_t>(moved);
    if (moved < bytes && moved == allowed) errno = ENOSPC;
  }
  return moved;
}

std::size_t ReadLine(DosFile* file, char* buffer, std::size_t size) {
  if (size == 0) return 0;
  std::size_t stored = 0;
  while (stored + 1 < size) {
    if (file->pos == file->len && !Refill(file)) break;
    const char* from = file->buffer + file->pos;
    std::size_t take = std::min(size - 1 - stored, file->len - file->pos);
    const void* lf = std::memchr(from, '\n', take);
    if (lf != nullptr) take = static_cast<std::size_t>(static_cast<const char*>(lf) - from) + 1;
    std::memcpy(buffer + stored, from, take);
    file->pos += take;
    stored += take;
    if (lf != nullptr) break;
  }
  buffer[stored] = '\0';
  return stored;
}

bool SeekFile(DosFile* file, std::int64_t offset_bytes) {
  file->pos = file->len = 0;
  return lseek(file->fd, static_cast<off_t>(offset_bytes), SEEK_SET) >= 0;
}

std::int64_t TellFile(DosFile* file) {
  const off_t at = lseek(file->fd, 0, SEEK_CUR);
  if (at < 0) return -1;
  return static_cast<std::int64_t>(at) - static_cast<std::int64_t>(file->len - file->pos);
}

std::int64_t FileLength(DosFile* file) {
  struct stat st;
  if (fstat(file->fd, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool SyncFile(DosFile* file) { return fsync(file->fd) == 0; }

bool LockFile(DosFile* file) {
  for (;;) {
    if (flock(file->fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool DeleteFile(const char* path) { return unlink(path) == 0; }

bool FileExists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool RenameFile(const char* from, const char* to) { return rename(from, to) == 0; }

bool LinkFile(const char* existing, const char* link_name) {
  return link(existing, link_name) == 0;
}

std::string ResolvedPath(const char* path) {
  char* real = realpath(path, nullptr);
  if (real == nullptr) return path;
  std::string resolved = real;
  std::free(real);
  return resolved;
}

bool CopyPermissions(const char* from, DosFile* to) {
  struct stat st;
  return stat(from, &st) == 0 && fchmod(to->fd, st.st_mode & 07777) == 0;
}

std::string FolderOf(const char* path) {
  std::string folder = path;
  const std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  folder.resize(slash);
  return folder;
}

long LongestNameIn(const std::string& folder) {
  const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? longest : NAME_MAX;
}

bool SyncFolderOf(const char* path) {
  const std::string folder = FolderOf(path);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  const int saved = errno;
  close(fd);
  errno = saved;
  return ok;
}

const char* SystemErrorText() {
  const char* const kind = refused_kind;
  refused_kind = nullptr;
  if (kind != nullptr && errno == refused_errno) return kind;
  return std::strerror(errno);
}

static bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ProgramFolder() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  std::string path(exe, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  path.resize(slash);
  return path;
}

// <folder of the running program>/../share/tavilu, or empty.
static std::string InstalledShareFolder() {
  const std::string program = ProgramFolder();
  return program.empty() ? "" : program + "/../share/tavilu";
}

std::string ShareFolder() {
  if (!SetShare().empty()) return SetShare();
  const int saved = errno;
  std::string folder = InstalledShareFolder();
  if (!IsFolder(folder)) {
    folder = TAVILU_BUILD_SHARE;
    if (!IsFolder(folder) && IsFolder(TAVILU_INSTALL_SHARE)) folder = TAVILU_INSTALL_SHARE;
  }
  errno = saved;
  return folder;
}

void SetShareFolder(const std::string& folder) { SetShare() = folder; }

std::string DataFilePath(const char* name) {
  const int saved = errno;
  std::string path = name;
  if (!FileExists(name) && name[0] != '/') {
    const std::string folder = ShareFolder();
    if (!folder.empty()) {
      std::string shared = folder + "/" + name;
      if (FileExists(shared.c_str())) path = std::move(shared);
    }
  }
  errno = saved;
  return path;
}

DosFile* OpenDataFile(const char* name) {
  return OpenFile(DataFilePath(name).c_str(), OpenMode::kRead);
}
