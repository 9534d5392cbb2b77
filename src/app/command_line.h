// The command line: [-q[2-6]] [-n[1-9]] <dataset name>.
#pragma once

#include <string>

struct CommandLine {
  bool valid = false;      // false: show the usage message
  bool quiz_only = false;  // -q or -n given: quizzes instead of the main menu
  int quiz_mode = 6;       // 2..6
  int quiz_count = 1;      // 1..9
  std::string name;        // the dataset name as given
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// The dataset file name: the argument, with ".DAT" appended when it contains
// no "." anywhere.
std::string DatasetFileName(const std::string& argument);

extern const char kUsageMessage[];
