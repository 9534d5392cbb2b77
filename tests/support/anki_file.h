// The Anki file of the export read back as Anki's own text import reads it,
// for tests of the export and of the runs that write it.
#pragma once

#include <string>
#include <vector>

// A text file as the "File Headers" part of Anki's manual describes it, and
// its importer reads it: "#key:value" lines at the top (the key without case
// or blanks around it), then one record a line, the fields split at the
// separator, a field that starts with '"' running to the next '"' that is
// not doubled, "" in it standing for '"'; a '"' anywhere else is text; a line
// starting with '#' is a comment.
struct AnkiFile {
  char separator = 0;
  std::string html;  // "true", "false", or "" when not set
  std::string notetype;
  std::string deck;
  int guid_column = 0;  // from 1; 0 when not set
  int tags_column = 0;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> records;
};

AnkiFile ReadAnkiFile(const std::string& text);
