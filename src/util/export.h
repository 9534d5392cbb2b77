// Writing a dataset as UTF-8 text with tab-separated columns, which
// spaced-repetition flashcard programs import and which the import (item 3 of
// the Utilities menu) reads back as the same entries.
#pragma once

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

// Writes text as the file `path`: first as a new file beside it, synced, then
// renamed into its place, so `path` is either as it was or whole. Empty on
// success, else what went wrong.
std::string WriteFileWhole(const std::string& path, const std::string& text);

// tavilu --export FILE NAME: loads the dataset NAME (".DAT" added when it has
// no ".") without changing it, and TONEPY.DIC for the readings, and writes
// FILE. Returns the exit status: 0, or 1 after a message on the standard error
// stream.
int RunExport(const std::string& file, const std::string& dataset_file);
