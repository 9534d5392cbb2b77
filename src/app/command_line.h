// The command line: [-q[2-6]] [-n[1-9]] <dataset name>, or
// --export FILE [--format anki|mnemosyne] <dataset name>. Options come first,
// the name last: anything after the name (a second name, an option) is not
// valid.
#pragma once

#include <string>

#include "util/export.h"

struct CommandLine {
  bool valid = false;      // false: show the usage message
  bool quiz_only = false;  // -q or -n given: quizzes instead of the main menu
  int quiz_mode = 6;       // 2..6
  int quiz_count = 1;      // 1..9
  std::string name;        // the dataset name as given
  // --export FILE [--format F] NAME: the dataset is written to FILE as
  // flashcard text in the format F (anki when none is named) and the run
  // ends; export_file is empty otherwise. Without both names, or with a
  // format of another name or none after --format, the command is not valid
  // and kExportUsageMessage is shown.
  bool export_asked = false;
  std::string export_file;
  ExportFormat export_format = ExportFormat::kAnki;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// The dataset file name: the argument, with ".DAT" appended when it contains
// no "." anywhere.
std::string DatasetFileName(const std::string& argument);

extern const char kUsageMessage[];
extern const char kExportUsageMessage[];
