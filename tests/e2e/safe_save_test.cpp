// The real binary, headless: a save that cannot be done is refused at
// start-up, a save never writes through what is planted beside the dataset,
// and a damaged dataset is reported and its backup kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/dataset_bytes.h"
#include "support/harness.h"

namespace {

// A dataset of one character with the given entries' bytes.
std::string Dataset(int entries, const std::string& entry_bytes, int quiz_size = 10) {
  return DatasetBytes({.entries = entries, .characters = 1, .quiz_size = quiz_size}, entry_bytes);
}

// An entry of 好 (BAC3), not known, with the given text.
std::string Entry(const std::string& text) {
  return EntryBytes(
      {.code = "\xBA\xC3", .reading = 100, .text = text, .right = 1, .wrong = 1, .last_right = 5});
}

const char kCannotSave[] = "\n\rDatabase file can't be saved in its folder!: ";

class SafeSaveTest : public ::testing::Test {
 protected:
  RunOptions Options(std::vector<std::string> args, std::string keys) {
    return OptionsIn(dir_, std::move(args), std::move(keys));
  }

  TempDir dir_;
};

TEST_F(SafeSaveTest, ADatasetWhoseSaveCannotBeDoneIsRefusedAtStartUp) {
  const long longest = pathconf(dir_.path().c_str(), _PC_NAME_MAX);
  // Room for the dataset's own name but not for the names a save makes.
  const std::string long_name = std::string(longest - 20, 'L') + ".DAT";
  const std::string stored = Dataset(1, Entry("__=good"));
  WriteWholeFile(dir_.File(long_name), stored);

  RunOptions existing = Options({long_name}, "9");
  const RunResult refused = RunTavilu(existing);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, std::string(kCannotSave) + "File name too long\n");
  EXPECT_EQ(refused.out, "");  // nothing loaded, no question asked
  EXPECT_EQ(ReadWholeFile(dir_.File(long_name)), stored);

  // A new dataset of such a name is refused before the question.
  RunOptions fresh = Options({std::string(longest - 20, 'N') + ".DAT"}, "9");
  fresh.stdin_text = "y\n";
  const RunResult not_created = RunTavilu(fresh);
  EXPECT_EQ(not_created.exit_code, 1);
  EXPECT_EQ(not_created.out, "");
  EXPECT_EQ(not_created.err, std::string(kCannotSave) + "File name too long\n");
  EXPECT_FALSE(PathExists(dir_.File(std::string(longest - 20, 'N') + ".DAT")));
}

TEST_F(SafeSaveTest, AWritableDatasetInAReadOnlyFolderIsRefusedAtStartUp) {
  // Root writes into any folder; the run then takes an ordinary user's place.
  RunOptions options = Options({"ro/MINE"}, "9");
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run as a user";
    options.wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  }
  const std::string folder = dir_.File("ro");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string stored = Dataset(1, Entry("__=good"));
  WriteWholeFile(folder + "/MINE.DAT", stored);
  ASSERT_EQ(chmod((folder + "/MINE.DAT").c_str(), 0666), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const RunResult run = RunTavilu(options);
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, std::string(kCannotSave) + "Permission denied\n");
  EXPECT_EQ(ReadWholeFile(folder + "/MINE.DAT"), stored);
}

TEST_F(SafeSaveTest, ALinkPlantedBesideTheDatasetIsNeverWrittenThrough) {
  const std::string stored = Dataset(1, Entry("__=good"), 7);
  for (const char* planted : {".new", ".bak.new", ".bak"}) {
    SCOPED_TRACE(planted);
    TempDir dir;
    WriteWholeFile(dir.File("MINE.DAT"), stored);
    WriteWholeFile(dir.File("victim"), "someone else's file");
    ASSERT_EQ(
        symlink(dir.File("victim").c_str(), dir.File(std::string("MINE.DAT") + planted).c_str()),
        0);
    const RunOptions options = OptionsIn(dir, {"MINE"}, "9");
    const RunResult run = RunTavilu(options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(ReadWholeFile(dir.File("victim")), "someone else's file");
    struct stat st;
    ASSERT_EQ(lstat(dir.File("MINE.DAT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(lstat(dir.File("MINE.DAT.bak").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT.bak")), stored);
    EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT")), stored);  // nothing was changed
    EXPECT_FALSE(PathExists(dir.File("MINE.DAT.new")));
    EXPECT_FALSE(PathExists(dir.File("MINE.DAT.bak.new")));
  }
}

TEST_F(SafeSaveTest, ADamagedDatasetIsReportedAndItsBackupKept) {
  const std::string good = Entry("__=good");
  struct Case {
    const char* what;
    std::string damaged;
    std::string loaded;  // what the run saves
    std::string report;
  };
  const Case cases[] = {
      {"cut short", Dataset(3, good + good.substr(0, 5)), Dataset(1, good),
       "  2 entries counted in the header but not in the file (it is cut short): dropped\n"},
      {"a count that does not match", Dataset(1, good + Entry("__=more")), Dataset(1, good),
       "  " + std::to_string(good.size()) +
           " bytes after the last entry counted in the header: "
           "dropped\n"},
      {"two lines run together",
       Dataset(2, good.substr(0, good.size() - 1) + std::string(70, 'x') + good),
       // The text runs on into the next entry's bytes up to their first NUL.
       Dataset(1,
               good.substr(0, good.size() - 1) + std::string(70, 'x') + good.substr(0, 4) + "\n"),
       "  1 entry counted in the header but not in the file (it is cut short): dropped\n"
       "  1 text line longer than 78 bytes (lines run together): kept whole\n"
       "  1 text holds a NUL byte: cut there\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string backup = Dataset(1, Entry("__=the last sound one"));
    WriteWholeFile(dir.File("MINE.DAT"), c.damaged);
    WriteWholeFile(dir.File("MINE.DAT.bak"), backup);
    const RunOptions options = OptionsIn(dir, {"MINE"}, "9");
    const RunResult run = RunTavilu(options);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err,
              "MINE.DAT is damaged; it was loaded as far as it is whole:\n" + c.report +
                  "The save keeps the damaged file as MINE.DAT.bak-19920307-090000 and leaves "
                  "MINE.DAT.bak as it is.\n");
    EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT")), c.loaded);
    EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT.bak")), backup);
    EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT.bak-19920307-090000")), c.damaged);

    // The next run finds a sound dataset and rotates the backup as usual.
    const RunResult next = RunTavilu(options);
    EXPECT_EQ(next.exit_code, 0);
    EXPECT_EQ(next.err, "");
    EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT.bak")), c.loaded);
  }
}

}  // namespace
