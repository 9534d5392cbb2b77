// The real binary, headless, from the command line to the saved dataset.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "support/dataset_bytes.h"
#include "support/harness.h"

namespace {

const char kUsage[] =
    "Usage: tavilu [-q[2-6]] [-n[1-9]] <dataset name>\n\r"
    "Enter unused name to start new dataset\n\r";

std::string Dataset(int entries, int characters, const std::string& entry_bytes, int version = 11) {
  return DatasetBytes({.entries = entries, .characters = characters, .version = version},
                      entry_bytes);
}

// One entry: 好 (BAC3) with 20 right and 2 wrong (known), text "__=good".
std::string KnownEntry() {
  return EntryBytes({.code = "\xBA\xC3",
                     .reading = 100,
                     .text = "__=good",
                     .right = 20,
                     .wrong = 2,
                     .last_right = 5});
}

class StartupTest : public ::testing::Test {
 protected:
  RunOptions Options(std::vector<std::string> args, std::string keys = "") {
    return OptionsIn(dir_, std::move(args), std::move(keys));
  }

  TempDir dir_;
};

TEST_F(StartupTest, UsageMessageByteForByte) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"-q3"},
                                               {"-q7", "X"},
                                               {"-n0", "X"},
                                               {"-q", "X"},
                                               {"-nx", "X"},
                                               {"X", "Y"},
                                               {"-q3", "X", "Y"},
                                               {"X", "-q3"}}) {
    const RunResult run = RunTavilu(Options(args));
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, kUsage);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(PathExists(dir_.File("X.DAT")));
  EXPECT_FALSE(PathExists(dir_.File("Y.DAT")));
}

TEST_F(StartupTest, NewDatasetIsCreatedOnlyAfterYes) {
  RunOptions no = Options({"NEW"}, "9");
  no.stdin_text = "n";
  const RunResult refused = RunTavilu(no);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out, "Create new database file: NEW.DAT? (y/n) ");
  EXPECT_EQ(refused.err, "\n\rDatabase file not found!: No such file or directory\n");
  EXPECT_FALSE(PathExists(dir_.File("NEW.DAT")));

  RunOptions yes = Options({"NEW"}, "9");
  yes.stdin_text = "y\n";
  const RunResult created = RunTavilu(yes);
  EXPECT_EQ(created.exit_code, 0) << created.err;
  EXPECT_EQ(created.out.rfind("Create new database file: NEW.DAT? (y/n) ", 0), 0u) << created.out;
  // The empty dataset, saved with the colours the VGA start chose (15 on 1).
  int words[20] = {};
  words[3] = 10;
  words[4] = 1;
  words[8] = 15;
  words[9] = 1;
  words[10] = 15;
  words[11] = 11;
  std::string expected;
  for (int w : words) expected += Word(w);
  EXPECT_EQ(ReadWholeFile(dir_.File("NEW.DAT")), expected);
}

TEST_F(StartupTest, MainMenuOnVga) {
  WriteWholeFile(dir_.File("MINE.DAT"), Dataset(1, 1, KnownEntry()));
  const RunResult run = RunTavilu(Options({"MINE"}, "x0<Del><F1><shot menu>9"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> rows = ShotText(dir_.File("menu.png"));
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[0], "                 \xE9\x9D\x92\xE6\x9D\xBE Chinese Learning System");
  EXPECT_EQ(rows[3], "                    1. Edit Characters");
  EXPECT_EQ(rows[6], "                    Quizzing");
  EXPECT_EQ(rows[9], "                      2. Random");
  EXPECT_EQ(rows[10], "                      3. By Percentage");
  EXPECT_EQ(rows[11], "                      4. By Oldest");
  EXPECT_EQ(rows[12], "                      5. By Lesson number");
  EXPECT_EQ(rows[13], "                      6. From those Not Known");
  EXPECT_EQ(rows[16], "                    7. Config options");
  EXPECT_EQ(rows[19], "                    8. Utilities");
  EXPECT_EQ(rows[22], "                    9. Save & Exit");
  EXPECT_EQ(rows[25], "                         Total characters: 1, Words: 1 (Known 1)");
  for (int row : {1, 2, 4, 5, 7, 8, 14, 15, 17, 18, 20, 21, 23, 24, 26, 27, 28, 29}) {
    EXPECT_EQ(rows[row], "") << "row " << row;
  }
}

TEST_F(StartupTest, MainMenuOnCga) {
  WriteWholeFile(dir_.File("MINE.DAT"), Dataset(0, 0, ""));
  RunOptions options = Options({"MINE"}, "<shot menu>9");
  options.env["TAVILU_ADAPTER"] = "cga";
  const RunResult run = RunTavilu(options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> rows = ShotText(dir_.File("menu.png"));
  ASSERT_EQ(rows.size(), 12u);
  const char* expected[] = {
      "                 \xE9\x9D\x92\xE6\x9D\xBE Chinese Learning System",
      "                    1. Edit Characters",
      "                    Quizzing",
      "                      2. Random",
      "                      3. By Percentage",
      "                      4. By Oldest",
      "                      5. By Lesson number",
      "                      6. From those Not Known",
      "                    7. Config options",
      "                    8. Utilities",
      "                    9. Save & Exit",
      "                         Total characters: 0, Words: 0 (Known 0)",
  };
  for (int row = 0; row < 12; ++row) EXPECT_EQ(rows[row], expected[row]) << "row " << row;
  // On a two-colour screen the stored colours 15 on 1 become 1 on 0, highlight 1.
  const std::string saved = ReadWholeFile(dir_.File("MINE.DAT"));
  EXPECT_EQ(saved.substr(16, 6), Word(1) + Word(0) + Word(1));
}

TEST_F(StartupTest, EveryWayOutSaves) {
  struct Case {
    const char* what;
    const char* keys;
    int signal;  // sent while the program waits, or 0
  };
  const Case cases[] = {
      {"item 9", "9", 0},
      {"the letter S", "s", 0},
      {"closing the window", "<close>", 0},
      {"SIGTERM while waiting", "<shot waiting><hold>", SIGTERM},
      {"SIGINT while waiting", "<shot waiting><hold>", SIGINT},
      {"SIGHUP while waiting", "<shot waiting><hold>", SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // KnownCount 7 on disk is recounted to 1, so a saved file differs.
    std::string stored = Dataset(1, 1, KnownEntry());
    stored.replace(14, 2, Word(7));
    WriteWholeFile(dir.File("MINE.DAT"), stored);
    const RunOptions options = OptionsIn(dir, {"MINE"}, c.keys);
    const RunResult run =
        c.signal != 0 ? RunTaviluSignalledAt(options, "waiting", c.signal) : RunTavilu(options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT")),
              Dataset(1, 1, KnownEntry()).replace(14, 2, Word(1)));
    EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT.bak")), stored);
  }
}

TEST_F(StartupTest, QuizOnlyRunsShowNoMenuAndSave) {
  // No keys at all: a run that waited for a menu key would end with status 3.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-n3", "MINE"}, {"-q4", "MINE"}}) {
    TempDir dir;
    WriteWholeFile(dir.File("MINE.DAT"), Dataset(1, 1, KnownEntry()));
    const RunResult run = RunTavilu(OptionsIn(dir, args));
    EXPECT_EQ(run.exit_code, 0) << args[0] << ": " << run.err;
    EXPECT_TRUE(PathExists(dir.File("MINE.DAT.bak"))) << args[0];
  }
}

TEST_F(StartupTest, FailedSaveKeepsTheDatasetAndSaysSo) {
  const std::string stored = Dataset(1, 1, KnownEntry()).replace(14, 2, Word(7));
  WriteWholeFile(dir_.File("MINE.DAT"), stored);
  // A quiz-only run has no menu to go back to: its one save ends it.
  RunOptions options = Options({"-q4", "MINE"});
  options.env["TAVILU_FAIL_WRITE_AFTER"] = "45";  // the disk fills inside the first entry
  const RunResult run = RunTavilu(options);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Dataset MINE.DAT was not saved: No space left on device\n");
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT")), stored);
  EXPECT_FALSE(PathExists(dir_.File("MINE.DAT.new")));
}

TEST_F(StartupTest, SecondRunOnALockedDatasetIsRefused) {
  const std::string stored = Dataset(0, 0, "");
  WriteWholeFile(dir_.File("MINE.DAT"), stored);
  const int fd = open(dir_.File("MINE.DAT").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);  // as a first run holds it
  const RunResult run = RunTavilu(Options({"MINE"}, "9"));
  close(fd);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "\n\rDatabase file is in use by another run of Tavilu!: Resource temporarily "
            "unavailable\n");
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT")), stored);
  EXPECT_FALSE(PathExists(dir_.File("MINE.DAT.bak")));
}

TEST_F(StartupTest, StartUpFailuresEndWithTheFirstMessage) {
  TempDir empty_share;
  struct Case {
    const char* what;
    std::string dataset;
    std::map<std::string, std::string> env;
    std::string err;
  };
  const Case cases[] = {
      {"old format",
       Dataset(0, 0, "", 10),
       {},
       "Database is from version 1.0\n\rUse Vexlo11.exe to convert first\n\r\n"},
      {"no memory for the table",
       Dataset(0, 0, ""),
       {{"TAVILU_MEMORY", "100"}},
       "Not enough memory to load database\n\r: Cannot allocate memory\n"},
      {"no data files at all",
       Dataset(0, 0, ""),
       {{"TAVILU_SHARE", empty_share.path()}},
       "File DIFFE.DIC not found: No such file or directory\n"},
      {"no graphics hardware",
       Dataset(0, 0, ""),
       {{"TAVILU_ADAPTER", "none"}},
       "Problem with graphics system\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(dir_.File("MINE.DAT"), c.dataset);
    RunOptions options = Options({"MINE"}, "9");
    options.env = c.env;
    const RunResult run = RunTavilu(options);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT")), c.dataset);
    EXPECT_FALSE(PathExists(dir_.File("MINE.DAT.bak")));
  }
}

TEST_F(StartupTest, GraphicsResultIsPrintedBeforeTheMenu) {
  WriteWholeFile(dir_.File("MINE.DAT"), Dataset(0, 0, ""));
  const RunResult run = RunTavilu(Options({"MINE"}, "9"));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("\n\rReading font information into memory"), std::string::npos);
  EXPECT_NE(run.out.find("No error\n\r"), std::string::npos);

  RunOptions no_hardware = Options({"MINE"}, "9");
  no_hardware.env["TAVILU_ADAPTER"] = "none";
  EXPECT_NE(RunTavilu(no_hardware).out.find("Graphics hardware not detected\n\r"),
            std::string::npos);
}

TEST_F(StartupTest, KeysThatRunOutEndWithoutSaving) {
  const std::string stored = Dataset(1, 1, KnownEntry()).replace(14, 2, Word(7));
  WriteWholeFile(dir_.File("MINE.DAT"), stored);
  const RunResult run = RunTavilu(Options({"MINE"}, "x"));
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_NE(run.err.find("key script ended"), std::string::npos);
  EXPECT_TRUE(PathExists(dir_.File("end.png")));
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT")), stored);
}

}  // namespace
