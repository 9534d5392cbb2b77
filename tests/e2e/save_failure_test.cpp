// The real binary, headless, on a full disk at the end of a run: a save that
// the learner asked for and that failed gives them the main menu back, until
// the disk has room again or they choose to leave without saving; a quit
// signal tries the save once and ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "support/dataset_bytes.h"
#include "support/harness.h"

namespace {

// An entry of 好 (BAC3) under its first reading.
std::string Entry(const std::string& text) {
  return EntryBytes({.code = "\xBA\xC3", .reading = 100, .text = text, .right = 1, .wrong = 1});
}

// The editor: a new entry of 好 with the meaning "new entry", back to the menu.
constexpr char kAddAnEntry[] = "1hao30<F1>=new entry<Enter><Esc><Esc>";

constexpr char kFirstFailure[] =
    "Not saved: No space left on device. Free some space, then 9 saves again.";
constexpr char kQuestion[] =
    "Not saved again: No space left on device. Leave without saving? (Y/N)";
constexpr char kNotSaved[] = "Dataset MINE.DAT was not saved: No space left on device\n";

// The dataset of every run: one entry.
std::string Stored() {
  return DatasetBytes({.entries = 1, .characters = 1}, Entry("__=the old one"));
}

// A run on MINE (written anew) in dir, the disk full until the shot `freed`
// is taken.
RunOptions FullDiskRun(const TempDir& dir, const std::string& keys) {
  WriteWholeFile(dir.File("MINE.DAT"), Stored());
  RunOptions options = OptionsIn(dir, {"MINE"}, keys);
  options.env["TAVILU_FAIL_WRITE_UNTIL"] = dir.File("freed.png");
  return options;
}

// The main menu is on the shot's screen, its message row as given.
void ExpectMenu(const TempDir& dir, const std::string& shot, const std::string& message_row) {
  SCOPED_TRACE(shot);
  const std::vector<std::string> rows = ShotText(dir.File(shot + ".png"));
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[22], "                    9. Save & Exit");
  EXPECT_EQ(rows[25], "                         Total characters: 1, Words: 2 (Known 0)");
  EXPECT_EQ(rows[28], message_row) << JoinRows(rows);
}

TEST(SaveFailureTest, ItemNineOnAFullDiskGivesTheMenuBackUntilTheDiskHasRoom) {
  TempDir dir;
  // <Del> at the question: an extended key, whose scan code (S) must not be
  // left to the menu as item 9.
  const RunResult run = RunTavilu(
      FullDiskRun(dir, std::string(kAddAnEntry) + "9<shot first>9<shot asked><Del><shot freed>9"));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ExpectMenu(dir, "first", kFirstFailure);
  ExpectMenu(dir, "asked", kQuestion);
  ExpectMenu(dir, "freed", "");
  const DatasetContents saved = ParseDatasetBytes(ReadWholeFile(dir.File("MINE.DAT")));
  ASSERT_EQ(saved.entries.size(), 2u);
  EXPECT_EQ(saved.entries[1].text, "=new entry");
  EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT.bak")), Stored());
  EXPECT_FALSE(PathExists(dir.File("MINE.DAT.new")));
}

TEST(SaveFailureTest, ClosingTheWindowOnAFullDiskGivesTheMenuBack) {
  TempDir dir;
  const RunResult run =
      RunTavilu(FullDiskRun(dir, std::string(kAddAnEntry) + "<close><shot freed>9"));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectMenu(dir, "freed", kFirstFailure);
  EXPECT_EQ(ParseDatasetBytes(ReadWholeFile(dir.File("MINE.DAT"))).entries.size(), 2u);
  EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT.bak")), Stored());
}

TEST(SaveFailureTest, TheRunEndsUnsavedOnlyWhenTheLearnerSaysSoOrASignalCame) {
  struct Case {
    const char* what;
    std::string keys;
    int signal;  // sent at the shot "waiting", or 0
    bool asks;   // the keys take the shots "first" and "asked" of the question
  };
  const Case cases[] = {
      {"Y at the question", std::string(kAddAnEntry) + "9<shot first>9<shot asked>Y", 0, true},
      {"y at the question", std::string(kAddAnEntry) + "99y", 0, false},
      {"SIGTERM at the menu", std::string(kAddAnEntry) + "<shot waiting><hold>", SIGTERM, false},
      {"SIGHUP after a failed item 9", std::string(kAddAnEntry) + "9<shot waiting><hold>", SIGHUP,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const RunOptions options = FullDiskRun(dir, c.keys);
    const RunResult run =
        c.signal != 0 ? RunTaviluSignalledAt(options, "waiting", c.signal) : RunTavilu(options);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, kNotSaved);
    EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT")), Stored());
    EXPECT_FALSE(PathExists(dir.File("MINE.DAT.bak")));
    EXPECT_FALSE(PathExists(dir.File("MINE.DAT.new")));
    if (c.asks) {
      ASSERT_TRUE(PathExists(dir.File("asked.png")));
      ExpectMenu(dir, "first", kFirstFailure);
      ExpectMenu(dir, "asked", kQuestion);
    }
  }
}

}  // namespace
