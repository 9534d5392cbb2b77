// The real binary's export, tavilu --export FILE NAME: only a regular file is
// written, never one of the dataset's own files, no other file of the user's
// is touched, "-" is the standard output, and a name as long as the folder
// takes is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "support/dataset_bytes.h"
#include "support/harness.h"

namespace {

using Strings = std::vector<std::string>;

// Two entries of 好 (BAC3).
std::string TwoEntries() {
  return DatasetBytes({.entries = 2, .characters = 1},
                      EntryBytes({.code = "\xBA\xC3", .reading = 100, .text = "__=good"}) +
                          EntryBytes({.code = "\xBA\xC3", .reading = 100, .text = "__\xC8\xCB"}));
}

const char kHeader[] = "#separator:tab\n#html:false\n";

std::string Kind(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "none";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISFIFO(st.st_mode)) return "FIFO";
  if (S_ISCHR(st.st_mode)) return "device";
  return S_ISREG(st.st_mode) ? "file" : "other";
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteWholeFile(dir_.File("MINE.DAT"), dataset_); }

  // tavilu --export FILE MINE in the test's folder, with a time limit short
  // enough that a run waiting on a FIFO fails the test.
  RunResult Export(const std::string& file, std::map<std::string, std::string> env = {}) const {
    RunOptions options = OptionsIn(dir_, {"--export", file, "MINE"});
    options.env = std::move(env);
    options.timeout_s = 20;
    return RunTavilu(options);
  }

  // The names in the test's folder, sorted; the harness's own stdin.txt aside.
  Strings Names() const {
    Strings names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      if (entry.path().filename() != "stdin.txt") names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
  const std::string dataset_ = TwoEntries();
};

TEST_F(ExportTest, WritesAFileAndLeavesTheUsersOtherFilesAlone) {
  WriteWholeFile(dir_.File("cards.tsv.new"), "mine");
  const RunResult run = Export("cards.tsv");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "2 entries of MINE.DAT written to cards.tsv\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadWholeFile(dir_.File("cards.tsv")).rfind(kHeader, 0), 0u);
  EXPECT_EQ(ReadWholeFile(dir_.File("cards.tsv.new")), "mine");
  EXPECT_EQ(Names(), (Strings{"MINE.DAT", "cards.tsv", "cards.tsv.new"}));
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT")), dataset_);
}

TEST_F(ExportTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  WriteWholeFile(dir_.File("cards.tsv"), "old\n");
  ASSERT_EQ(chmod(dir_.File("cards.tsv").c_str(), 0600), 0);
  RunResult run = Export("cards.tsv", {{"TAVILU_FAIL_WRITE_AFTER", "10"}});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Can't write cards.tsv: No space left on device\n");
  EXPECT_EQ(ReadWholeFile(dir_.File("cards.tsv")), "old\n");
  EXPECT_EQ(Names(), (Strings{"MINE.DAT", "cards.tsv"}));

  // Replaced, its permissions kept.
  run = Export("cards.tsv");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(dir_.File("cards.tsv")).rfind(kHeader, 0), 0u);
  struct stat st {};
  ASSERT_EQ(stat(dir_.File("cards.tsv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Names(), (Strings{"MINE.DAT", "cards.tsv"}));
}

// A FIFO no program reads, a folder, and a link to the FIFO: refused at once
// (a run that opened the FIFO would wait for a reader until the time limit),
// and left as they are.
TEST_F(ExportTest, RefusesWhatIsNoRegularFile) {
  ASSERT_EQ(mkfifo(dir_.File("cards.fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(dir_.File("cards").c_str(), 0755), 0);
  ASSERT_EQ(symlink("cards.fifo", dir_.File("link.tsv").c_str()), 0);
  const Strings before = Names();
  struct Case {
    std::string file;
    std::string message;
  } const cases[] = {
      {"cards.fifo", "Can't write cards.fifo: a FIFO, not a file\n"},
      {"cards", "Can't write cards: a folder, not a file\n"},
      {"cards/", "Can't write cards/: a folder, not a file\n"},
      {"link.tsv", "Can't write link.tsv: a FIFO, not a file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const RunResult run = Export(c.file);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Kind(dir_.File("cards.fifo")), "FIFO");
  EXPECT_EQ(Kind(dir_.File("cards")), "folder");
  EXPECT_EQ(Kind(dir_.File("link.tsv")), "link");
  EXPECT_EQ(Names(), before);
}

// A device node of the test's own, with the numbers of the device that is
// always full.
TEST_F(ExportTest, RefusesADevice) {
  if (geteuid() != 0) GTEST_SKIP() << "only root makes a device node";
  const std::string device = dir_.File("full");
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "no device node may be made here";
  }
  const RunResult run = Export("full");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Can't write full: a device, not a file\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Kind(device), "device");
  EXPECT_EQ(Names(), (Strings{"MINE.DAT", "full"}));
}

// The dataset, its backup (by another path and through a link), a dated
// backup and the names a save writes through: refused, nothing changed.
TEST_F(ExportTest, RefusesTheDatasetsOwnFiles) {
  WriteWholeFile(dir_.File("MINE.DAT.bak"), "backup");
  WriteWholeFile(dir_.File("MINE.DAT.bak-20250102-030405"), "dated");
  ASSERT_EQ(mkdir(dir_.File("sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("../MINE.DAT.bak", dir_.File("sub/cards.tsv").c_str()), 0);
  const Strings before = Names();
  const std::string backup = "the backup of the dataset MINE.DAT";
  struct Case {
    std::string file;
    std::string what;
  } const cases[] = {
      {"MINE.DAT", "the dataset MINE.DAT"},
      {"MINE.DAT.bak", backup},
      {"sub/../MINE.DAT.bak", backup},
      {dir_.File("MINE.DAT.bak"), backup},
      {"sub/cards.tsv", backup},
      {"MINE.DAT.bak-20250102-030405", "a dated backup of the dataset MINE.DAT"},
      {std::string("MINE.DAT") + kNewSuffix,
       "the new version a save of the dataset MINE.DAT writes"},
      {std::string("MINE.DAT") + kBackupLinkSuffix,
       "the backup link a save of the dataset MINE.DAT makes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const RunResult run = Export(c.file);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "The export would overwrite " + c.what + "; name another file.\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT")), dataset_);
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT.bak")), "backup");
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT.bak-20250102-030405")), "dated");
  EXPECT_EQ(Kind(dir_.File("sub/cards.tsv")), "link");
  EXPECT_EQ(Names(), before);
}

TEST_F(ExportTest, DashIsTheStandardOutput) {
  ASSERT_EQ(Export("cards.tsv").exit_code, 0);
  const RunResult run = Export("-");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, ReadWholeFile(dir_.File("cards.tsv")));
  EXPECT_EQ(run.err, "2 entries of MINE.DAT written to the standard output\n");
  EXPECT_EQ(Names(), (Strings{"MINE.DAT", "cards.tsv"}));
}

TEST_F(ExportTest, ANameAsLongAsTheFolderTakesIsWritten) {
  const long longest = pathconf(dir_.path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 4);
  const std::string name = std::string(static_cast<std::size_t>(longest) - 4, 'c') + ".tsv";
  for (int run_number = 1; run_number <= 2; ++run_number) {  // new, then replaced
    SCOPED_TRACE(run_number);
    const RunResult run = Export(name);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "2 entries of MINE.DAT written to " + name + "\n");
    EXPECT_EQ(ReadWholeFile(dir_.File(name)).rfind(kHeader, 0), 0u);
    EXPECT_EQ(Names(), (Strings{"MINE.DAT", name}));
  }
}

}  // namespace
