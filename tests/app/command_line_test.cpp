#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "tavilu");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLineTest, OptionsAndName) {
  struct Case {
    std::vector<const char*> args;
    bool valid;
    bool quiz_only;
    int mode;
    int count;
    const char* name;
  };
  const Case cases[] = {
      {{}, false, false, 6, 1, ""},
      {{"-q3"}, false, true, 3, 1, ""},
      {{"NAME"}, true, false, 6, 1, "NAME"},
      {{"-x", "NAME"}, true, false, 6, 1, "NAME"},
      {{"-n3", "NAME"}, true, true, 6, 3, "NAME"},
      {{"-q4", "NAME"}, true, true, 4, 1, "NAME"},
      {{"-q23", "-n9", "NAME"}, true, true, 2, 9, "NAME"},
      // Nothing may follow the name: neither a second name nor an option.
      {{"NAME", "OTHER"}, false, false, 6, 1, ""},
      {{"-n2", "NAME", "OTHER"}, false, false, 6, 1, ""},
      {{"NAME", "-q3"}, false, false, 6, 1, ""},
      {{"-q7", "NAME"}, false, false, 6, 1, ""},
      {{"-q1", "NAME"}, false, false, 6, 1, ""},
      {{"-n0", "NAME"}, false, false, 6, 1, ""},
      {{"-q", "NAME"}, false, false, 6, 1, ""},
      {{"-nx", "NAME"}, false, false, 6, 1, ""},
      {{"-", "NAME"}, true, false, 6, 1, "NAME"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    SCOPED_TRACE(shown);
    const CommandLine parsed = Parse(c.args);
    EXPECT_EQ(parsed.valid, c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(parsed.quiz_only, c.quiz_only);
    EXPECT_EQ(parsed.quiz_mode, c.mode);
    EXPECT_EQ(parsed.quiz_count, c.count);
    EXPECT_EQ(parsed.name, c.name);
  }
}

TEST(CommandLineTest, ExportTakesTheFileAFormatAndTheDatasetOnly) {
  struct Good {
    std::vector<const char*> args;
    ExportFormat format;
    const char* file;
  } const good[] = {
      {{"--export", "cards.tsv", "NAME"}, ExportFormat::kAnki, "cards.tsv"},
      {{"--export", "cards.tsv", "--format", "anki", "NAME"}, ExportFormat::kAnki, "cards.tsv"},
      {{"--export", "cards.txt", "--format", "mnemosyne", "NAME"},
       ExportFormat::kMnemosyne,
       "cards.txt"},
      {{"--export", "-", "--format", "mnemosyne", "NAME"}, ExportFormat::kMnemosyne, "-"},
      {{"--export", "./--format", "NAME"}, ExportFormat::kAnki, "./--format"},
  };
  for (const Good& c : good) {
    SCOPED_TRACE(c.args.size());
    const CommandLine parsed = Parse(c.args);
    EXPECT_TRUE(parsed.valid);
    EXPECT_TRUE(parsed.export_asked);
    EXPECT_FALSE(parsed.quiz_only);
    EXPECT_EQ(parsed.export_file, c.file);
    EXPECT_EQ(parsed.export_format, c.format);
    EXPECT_EQ(parsed.name, std::string("NAME"));
  }
  const std::vector<std::vector<const char*>> bad = {
      {"--export"},
      {"--export", "cards.tsv"},
      {"--export", "", "NAME"},
      {"--export", "cards.tsv", ""},
      {"--export", "cards.tsv", "NAME", "more"},
      // An unknown format, or none.
      {"--export", "cards.tsv", "--format", "csv", "NAME"},
      {"--export", "cards.tsv", "--format", "Anki", "NAME"},
      {"--export", "cards.tsv", "--format", "", "NAME"},
      {"--export", "cards.tsv", "--format", "NAME"},
      {"--export", "cards.tsv", "--format"},
      {"--export", "--format", "NAME"},
      {"--export", "--format", "anki", "cards.tsv", "NAME"},
      {"--export", "cards.tsv", "NAME", "--format", "anki"},
      {"--export", "cards.tsv", "--format", "anki", "NAME", "more"},
  };
  for (const auto& args : bad) {
    std::string shown;
    for (const char* a : args) shown += std::string(a) + " ";
    const CommandLine parsed = Parse(args);
    EXPECT_FALSE(parsed.valid) << shown;
    EXPECT_TRUE(parsed.export_asked) << "its own usage message: " << shown;
  }
  // Only as the first argument: elsewhere it is an unknown option.
  EXPECT_FALSE(Parse({"-q3", "--export", "NAME"}).export_asked);
  EXPECT_FALSE(Parse({"NAME"}).export_asked);
}

TEST(CommandLineTest, DatasetFileNameAddsDatOnlyWithoutADot) {
  EXPECT_EQ(DatasetFileName("NAME"), "NAME.DAT");
  EXPECT_EQ(DatasetFileName("NAME.TXT"), "NAME.TXT");
  EXPECT_EQ(DatasetFileName("DIR.1/NAME"), "DIR.1/NAME");
  EXPECT_EQ(DatasetFileName(std::string(300, 'a')), std::string(300, 'a') + ".DAT");
}

}  // namespace
