// Writing a dataset as UTF-8 text for spaced-repetition flashcard programs:
// Anki's text import with its file headers, or Mnemosyne's tab-separated
// vocabulary cards. The import (item 3 of the Utilities menu) reads either back
// as the same entries.
#pragma once

#include <cstddef>
#include <string>

#include "data/dataset.h"

enum class ExportFormat {
  // Anki's "Basic" note type as it stands: the file's headers name the note
  // type, the deck, the guid and tags columns and the columns' fields, and
  // HTML fields.
  kAnki,
  // Mnemosyne's vocabulary cards: no header, no quoting, one entry a line.
  kMnemosyne,
};

// The format a command line names ("anki", "mnemosyne"); false for any other
// name.
bool ExportFormatNamed(const std::string& name, ExportFormat* format);

// The Anki deck of the dataset `dataset_file`: its name without the folder
// and without a ".DAT" at its end ("MYWORDS" for "words/MYWORDS.DAT"); a tab,
// a line end or another control byte becomes a blank and a byte that is no
// UTF-8 '?', so that it stays one header line Anki can read.
std::string DeckName(const std::string& dataset_file);

// The lines before the entries in the Anki format: tab-separated, HTML fields,
// the note type Basic, the deck, the guid in column 1 and the tags in column
// 10 (columns counted from 1), and the columns' names: Front and Back are the
// note's fields, the others are left unmapped.
std::string AnkiHeader(const std::string& deck);

// The note id of an entry: "tavilu-" and the 16 hex digits of the 64-bit
// FNV-1a hash of its code, its reading (the line's index, low byte first) and
// its text's bytes, so that another export after more quizzing (other counts,
// another lesson) updates the same note. `repeat` is how many entries before it
// in the same file are the same (code, reading and text); from the second one
// on it is hashed too, so that every note of a file has an id of its own.
std::string EntryGuid(const CharEntry& entry, int repeat = 0);

// One entry as a line of the Anki format, without its line end: the guid,
// Front (the character), Back (the reading in tone marks, the phrase with the
// character in place of "__" and the meaning, each HTML-escaped, joined by
// "<br>", an empty part left out), then the reading, the phrase and the
// meaning as they are (the import reads these), the lesson, the right and the
// wrong counts, and the tags "lesson::N tavilu". Tabs and line ends inside the
// text become blanks; bytes that are no GB2312 become '?'; a field holding '"'
// is put in quotes, with "" for '"'.
std::string AnkiLine(const CharEntry& entry, int repeat = 0);

// One entry as a line of the Mnemosyne format, without its line end: the
// character, the reading in tone marks, the meaning, the phrase and the lesson,
// as its vocabulary card's fields f, p_1, m_1 and n (the lesson is left aside).
// Mnemosyne refuses a whole file where a line's meaning is empty, so an entry
// without a meaning has its phrase there too, and an entry without a phrase
// and a meaning (an empty text) the character, its phrase left empty. Nothing
// is quoted: a tab or a line end in the text becomes a blank, a '"' stays.
std::string MnemosyneLine(const CharEntry& entry);

// The whole file in the format for the entries 0..EntryCount-1 of the
// CharTable; `deck` names the Anki deck.
std::string ExportText(ExportFormat format, const std::string& deck);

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

// tavilu --export FILE [--format anki|mnemosyne] NAME: loads the dataset
// NAME (".DAT" added when it has no ".") without changing it, and TONEPY.DIC
// for the readings, and writes FILE in the format; "-" writes the same bytes to the standard
// output, and the closing count then goes to the standard error stream. A FILE that is one of the
// dataset's own names, or no regular file, is refused before anything is
// loaded. Returns the exit status: 0, or 1 after a message on the standard
// error stream.
int RunExport(const std::string& file, const std::string& dataset_file,
              ExportFormat format = ExportFormat::kAnki);
