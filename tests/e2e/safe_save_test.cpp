// The real binary, headless: a save that cannot be done is refused at
// start-up, a save never writes through what is planted beside the dataset,
// and a damaged dataset is reported and its backup kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

// The dataset's file name for an argument: ".DAT" added when it has no ".".
std::string DatasetName(const std::string& argument) {
  return argument.find('.') == std::string::npos ? argument + ".DAT" : argument;
}

class SafeSaveTest : public ::testing::Test {
 protected:
  RunOptions Options(std::vector<std::string> args, std::string keys) {
    return OptionsIn(dir_, std::move(args), std::move(keys));
  }

  TempDir dir_;
};

TEST_F(SafeSaveTest, ANameIsRefusedAtStartUpOnlyWhenTheSaveCannotMakeItsNames) {
  const long longest = pathconf(dir_.path().c_str(), _PC_NAME_MAX);
  if (longest < 248) GTEST_SKIP() << "names of " << longest << " bytes at most here";
  const std::string stored = Dataset(1, Entry("__=good"));
  // The backup's name is the longest a sound dataset's save makes: 4 bytes
  // more than the dataset's.
  struct Case {
    std::string name;  // the argument
    bool starts;
  };
  const Case cases[] = {
      {std::string(240, 'K'), true},                    // 244 bytes with ".DAT"
      {std::string(longest - 8, 'F') + ".DAT", true},   // its backup's name just fits
      {std::string(longest - 7, 'R') + ".DAT", false},  // its backup's name is one too long
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    const std::string file = dir_.File(DatasetName(c.name));
    WriteWholeFile(file, stored);
    const RunResult run = RunTavilu(Options({c.name}, "9"));
    if (c.starts) {
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(ReadWholeFile(file + ".bak"), stored);
    } else {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.err, std::string(kCannotSave) + "File name too long\n");
      EXPECT_EQ(run.out, "");  // nothing loaded, no question asked
      int beside = 0;          // what the refused run made beside the dataset
      for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        const std::string made = entry.path().filename().string();
        if (made != DatasetName(c.name) && made.rfind(c.name.substr(0, 10), 0) == 0) ++beside;
      }
      EXPECT_EQ(beside, 0);
    }
    EXPECT_EQ(ReadWholeFile(file), stored);
  }

  // A new dataset of such a name is refused before the question.
  const std::string too_long = std::string(longest - 7, 'N') + ".DAT";
  RunOptions fresh = Options({too_long}, "9");
  fresh.stdin_text = "y\n";
  const RunResult not_created = RunTavilu(fresh);
  EXPECT_EQ(not_created.exit_code, 1);
  EXPECT_EQ(not_created.out, "");
  EXPECT_EQ(not_created.err, std::string(kCannotSave) + "File name too long\n");
  EXPECT_FALSE(PathExists(dir_.File(too_long)));

  // A damaged dataset's save also keeps it as a dated backup, of a longer
  // name: it is refused once the load has found the damage.
  const std::string damaged_name = std::string(longest - 8, 'D') + ".DAT";
  const std::string damaged = Dataset(2, Entry("__=good"));
  WriteWholeFile(dir_.File(damaged_name), damaged);
  const RunResult refused = RunTavilu(Options({damaged_name}, "9"));
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, std::string(kCannotSave) + "File name too long\n");
  EXPECT_EQ(ReadWholeFile(dir_.File(damaged_name)), damaged);
}

TEST_F(SafeSaveTest, ABackupNameTakenByWhatIsNoFileIsRefusedAtStartUp) {
  const std::string stored = Dataset(1, Entry("__=good"));
  struct Case {
    const char* what;
    bool existing;  // the dataset is there (else it is to be created)
    int (*make)(const char* path);
  };
  const Case cases[] = {
      {"a folder", true, [](const char* path) { return mkdir(path, 0755); }},
      {"a folder", false, [](const char* path) { return mkdir(path, 0755); }},
      {"a FIFO", true, [](const char* path) { return mkfifo(path, 0644); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.existing ? "" : ", new dataset"));
    TempDir dir;
    if (c.existing) WriteWholeFile(dir.File("MINE.DAT"), stored);
    ASSERT_EQ(c.make(dir.File("MINE.DAT.bak").c_str()), 0);
    RunOptions options = OptionsIn(dir, {"MINE"}, "9");
    options.stdin_text = "y\n";
    const RunResult run = RunTavilu(options);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err,
              std::string("\n\rDatabase backup MINE.DAT.bak is ") + c.what + ", not a file!\n");
    EXPECT_EQ(run.out, "");  // no question asked either
    if (c.existing) {
      EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT")), stored);
    } else {
      EXPECT_FALSE(PathExists(dir.File("MINE.DAT")));
    }
  }
}

TEST_F(SafeSaveTest, AWritableDatasetInAReadOnlyFolderIsRefusedAtStartUp) {
  // Root writes into any folder; the runs then take an ordinary user's place,
  // with a copy of the program and of the share files it reads in the test's
  // folder: the build may sit where only root may enter.
  std::vector<std::string> as_user;
  std::string binary;
  std::map<std::string, std::string> env;
  const bool root = geteuid() == 0;
  if (root) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run as a user";
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    binary = dir_.File("tavilu");
    std::filesystem::copy_file(TAVILU_BINARY, binary);
    ASSERT_EQ(chmod(binary.c_str(), 0755), 0);
    const std::string share = dir_.File("share");
    ASSERT_EQ(mkdir(share.c_str(), 0755), 0);
    for (const char* name :
         {"DIFFE.DIC", "TONEPY.DIC", "WORD.DIC", "CCLIB.16", "CCLIBF.16", "STROKES.DIC"}) {
      const std::string copy = share + "/" + name;
      std::filesystem::copy_file(SharePath(name), copy);
      ASSERT_EQ(chmod(copy.c_str(), 0644), 0);
    }
    env["TAVILU_SHARE"] = share;
    as_user = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  const std::string stored = Dataset(1, Entry("__=good"));
  // A writable folder first: that user's run starts and saves there, so what
  // fails below is the read-only folder, not the set-up.
  const std::string writable = dir_.File("rw");
  ASSERT_EQ(mkdir(writable.c_str(), 0755), 0);
  WriteWholeFile(writable + "/MINE.DAT", stored);
  if (root) {
    ASSERT_EQ(chown(writable.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown((writable + "/MINE.DAT").c_str(), 65534, 65534), 0);
  }
  RunOptions control = Options({"rw/MINE"}, "9");
  control.wrapper = as_user;
  control.binary = binary;
  control.env = env;
  const RunResult controlled = RunTavilu(control);
  ASSERT_EQ(controlled.exit_code, 0)
      << "the set-up: a run in a writable folder failed: " << controlled.err;
  ASSERT_EQ(ReadWholeFile(writable + "/MINE.DAT.bak"), stored);

  const std::string folder = dir_.File("ro");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  WriteWholeFile(folder + "/MINE.DAT", stored);
  ASSERT_EQ(chmod((folder + "/MINE.DAT").c_str(), 0666), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  RunOptions options = Options({"ro/MINE"}, "9");
  options.wrapper = as_user;
  options.binary = binary;
  options.env = env;
  const RunResult run = RunTavilu(options);
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, std::string(kCannotSave) + "Permission denied\n");
  EXPECT_EQ(ReadWholeFile(folder + "/MINE.DAT"), stored);
}

TEST_F(SafeSaveTest, ALinkPlantedBesideTheDatasetIsNeverWrittenThrough) {
  const std::string stored = Dataset(1, Entry("__=good"), 7);
  for (const char* planted : {".new", ".bk~", ".bak"}) {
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
    EXPECT_FALSE(PathExists(dir.File("MINE.DAT.bk~")));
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
