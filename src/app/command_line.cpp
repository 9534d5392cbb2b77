#include "app/command_line.h"

#include <cstring>

const char kUsageMessage[] =
    "Usage: tavilu [-q[2-6]] [-n[1-9]] <dataset name>\n\r"
    "Enter unused name to start new dataset\n\r";

const char kExportUsageMessage[] =
    "Usage: tavilu --export FILE [--format anki|mnemosyne] <dataset name>\n";

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  if (argc >= 2 && std::strcmp(argv[1], "--export") == 0) {
    result.export_asked = true;
    // --export FILE NAME, or --export FILE --format F NAME. "--format" is
    // never taken for a file or a dataset (its value is missing then); a file
    // of that name is ./--format.
    const bool format_named = argc == 6 && std::strcmp(argv[3], "--format") == 0;
    if (argc != 4 && !format_named) return result;
    if (format_named && !ExportFormatNamed(argv[4], &result.export_format)) return result;
    const char* name = argv[argc - 1];
    for (const char* given : {argv[2], name}) {
      if (given[0] == '\0' || std::strcmp(given, "--format") == 0) return result;
    }
    result.export_file = argv[2];
    result.name = name;
    result.valid = true;
    return result;
  }
  int i = 1;
  // Options come first; the first argument that is no option is the name.
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const char* option = argv[i];
    const char kind = option[1];
    if (kind != 'n' && kind != 'q') continue;  // unknown options have no effect
    const char digit = option[2];
    const char low = kind == 'n' ? '1' : '2';
    const char high = kind == 'n' ? '9' : '6';
    if (digit < low || digit > high) return result;
    if (kind == 'n') {
      result.quiz_count = digit - '0';
    } else {
      result.quiz_mode = digit - '0';
    }
    result.quiz_only = true;
  }
  // One name and nothing after it: a second name, or an option put after the
  // name, would otherwise be dropped without a word.
  if (i + 1 != argc) return result;
  result.name = argv[i];
  result.valid = true;
  return result;
}

std::string DatasetFileName(const std::string& argument) {
  // A dot in a folder counts too: "./words" stays as it is.
  if (argument.find('.') != std::string::npos) return argument;
  return argument + ".DAT";
}
