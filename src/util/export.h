// Writing a dataset as UTF-8 text with tab-separated columns, which
// spaced-repetition flashcard programs import and which the import (item 3 of
// the Utilities menu) reads back as the same entries.
#pragma once

#include <cstddef>
#include <string>

#include "data/dataset.h"

// The lines before the entries: how the columns are separated, that the
// fields hold no HTML, and the names of the columns.
extern const char kExportHeader[];

// One entry as a line of the file, without its line end: the character, the
// reading in tone marks, the phrase with the character in place of "__", the
// meaning (the text after its first "="), the lesson, the right and the wrong
// counts. Tabs and line ends inside the text become blanks; bytes that are no
// GB2312 become '?'; a field holding '"' is put in quotes, with "" for '"'.
std::string ExportLine(const CharEntry& entry);

// The whole file for the entries 0..EntryCount-1 of the CharTable.
std::string ExportText();

// Writes text as the file `path`, which is a regular file or no file yet (a
// symbolic link is followed to the name it ends at, existing or not): first
// as a new file of a name of its own beside it (see TemporaryName), created
// afresh, given the permissions of the file it replaces and synced, then
// renamed into its place, so `path` is either as it was or whole, and no
// other name is touched. A folder, FIFO, device or socket at the path is
// refused without being opened. Empty on success, else what went wrong
// ("Can't write cards.tsv: a FIFO, not a file"); the new file is gone then.
std::string WriteFileWhole(const std::string& path, const std::string& text);

// The name of the new file beside `name` (a bare name, no folder):
// "." + name + "." + unique, with name cut (between UTF-8 characters) so that
// the whole takes at most longest_bytes, the longest name its folder takes.
std::string TemporaryName(const std::string& name, std::size_t longest_bytes,
                          const std::string& unique);

// What `file` is among the names a save of the dataset `dataset_file` uses
// (the dataset, its backup and dated backups, its new version and the
// backup's link; see dataset.h), reached by any path or symbolic link, or as
// another name of one of those files that exist: a phrase for the message
// ("the backup of the dataset MINE.DAT"), or empty when it is none of them.
std::string DatasetFileNamed(const std::string& file, const std::string& dataset_file);

// tavilu --export FILE NAME: loads the dataset NAME (".DAT" added when it has
// no ".") without changing it, and TONEPY.DIC for the readings, and writes
// FILE; "-" writes the same bytes to the standard output, and the closing
// count then goes to the standard error stream. A FILE that is one of the
// dataset's own names, or no regular file, is refused before anything is
// loaded. Returns the exit status: 0, or 1 after a message on the standard
// error stream.
int RunExport(const std::string& file, const std::string& dataset_file);
