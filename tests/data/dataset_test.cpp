#include "data/dataset.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/memory.h"
#include "support/harness.h"

namespace {

std::string Word(int value) {
  std::string bytes(2, '\0');
  bytes[0] = static_cast<char>(value & 0xFF);
  bytes[1] = static_cast<char>((value >> 8) & 0xFF);
  return bytes;
}

// A header whose words are given; the others 0.
std::string HeaderBytes(std::initializer_list<std::pair<int, int>> words) {
  int values[kHeaderWords] = {};
  for (auto [n, v] : words) values[n] = v;
  std::string bytes;
  for (int v : values) bytes += Word(v);
  return bytes;
}

std::string EntryBytes(const char code[2], int last_right, int reading, int right, int wrong,
                       int lesson, int sound_alike, const std::string& text) {
  std::string bytes;
  bytes += code[0];
  bytes += code[1];
  bytes += static_cast<char>(last_right);
  bytes += Word(reading) + Word(right) + Word(wrong) + Word(lesson) + Word(sound_alike);
  return bytes + text + "\n";
}

class DatasetTest : public ::testing::Test {
 protected:
  void TearDown() override { ReleaseCharTable(); }

  // Loads the bytes as a dataset file; returns LoadDataset's result.
  int Load(const std::string& bytes) {
    WriteWholeFile(path_, bytes);
    DosFile* file = OpenFile(path_.c_str(), OpenMode::kUpdate);
    EXPECT_NE(file, nullptr);
    const int result = LoadDataset(file);
    CloseFile(file);
    return result;
  }

  TempDir dir_;
  std::string path_ = dir_.File("WORDS.DAT");
};

TEST_F(DatasetTest, RoundTripIsByteExact) {
  // Reserved words, colours and counters all set; a text with a carriage
  // return before its line feed; an empty text; a text of 78 bytes.
  const std::string header = HeaderBytes({{0, 3},
                                          {1, 2},
                                          {2, 300},
                                          {3, 12},
                                          {4, 4},
                                          {5, 1},
                                          {6, 2},
                                          {7, 0},
                                          {8, 14},
                                          {9, 1},
                                          {10, 12},
                                          {11, 11},
                                          {12, 2},
                                          {13, -5},
                                          {19, 0x7ABC}});
  const std::string bytes = header +
                            EntryBytes("\xB0\xA1", 44, 17, 20, 3, 4, 250, "__\xCA\xC7=yes\r") +
                            EntryBytes("\xD6\xD0", 255, 1301, -2, 1, -1, 0, "") +
                            EntryBytes("\xC8\xCB", 0, 0, 0, 1, 1, 0, std::string(78, 'x'));
  ASSERT_EQ(Load(bytes), 0);

  EXPECT_EQ(Header.EntryCount, 3);
  EXPECT_EQ(Header.KnownCount, 1);  // 20 right, 3 wrong
  EXPECT_EQ(Header.Reserved[0], -5);
  EXPECT_EQ(Header.Reserved[6], 0x7ABC);
  EXPECT_EQ(Capacity, 103);
  const CharEntry& first = CharTable[0];
  EXPECT_EQ(first.Code[0], 0xB0);
  EXPECT_EQ(first.Code[1], 0xA1);
  EXPECT_EQ(first.LastRight, 44);
  EXPECT_EQ(first.Reading, 17);
  EXPECT_EQ(first.RightCount, 20);
  EXPECT_EQ(first.WrongCount, 3);
  EXPECT_EQ(first.Lesson, 4);
  EXPECT_EQ(first.FirstSoundAlike, 250);
  EXPECT_STREQ(first.Text, "__\xCA\xC7=yes\r");
  EXPECT_EQ(CharTable[1].LastRight, 255);
  EXPECT_EQ(CharTable[1].RightCount, -2);
  EXPECT_STREQ(CharTable[1].Text, "");

  ASSERT_TRUE(SaveDataset(path_.c_str()));
  // KnownCount is written as recounted; everything else as it came.
  std::string expected = bytes;
  expected.replace(14, 2, Word(1));
  EXPECT_EQ(ReadWholeFile(path_), expected);
}

TEST_F(DatasetTest, ShortAndCutFilesLoadWhatIsWholeAndNoteWhatWasRepaired) {
  const std::string entry = EntryBytes("\xB0\xA1", 1, 2, 3, 1, 1, 0, "ab");
  struct Case {
    const char* what;
    std::string bytes;
    int entries;
    int capacity;
    bool new_header;
    DatasetRepairs repairs;
  };
  auto repairs = [](int header, int missing, int cut, int long_lines, std::int64_t tail,
                    bool negative) {
    DatasetRepairs r;
    r.header_bytes = header;
    r.missing_entries = missing;
    r.cut_last_text = cut;
    r.long_lines = long_lines;
    r.tail_bytes = tail;
    r.negative_count = negative;
    return r;
  };
  const Case cases[] = {
      {"empty file", "", 0, 100, true, {}},
      {"10 bytes of a header", std::string(10, '\x07'), 0, 100, true, repairs(10, 0, 0, 0, 0, 0)},
      {"39 bytes of a header", HeaderBytes({{0, 2}}).substr(0, 39), 0, 100, true,
       repairs(39, 0, 0, 0, 0, 0)},
      {"one whole entry of three, then 5 bytes",
       HeaderBytes({{0, 3}, {3, 7}, {11, 11}}) + entry + entry.substr(0, 5), 1, 103, false,
       repairs(0, 2, 0, 0, 0, 0)},
      {"header only, count 2", HeaderBytes({{0, 2}, {11, 11}}), 0, 102, false,
       repairs(0, 2, 0, 0, 0, 0)},
      {"13 bytes and no text line", HeaderBytes({{0, 1}, {11, 11}}) + entry.substr(0, 13), 1, 101,
       false, repairs(0, 0, 1, 0, 0, 0)},
      {"text cut inside", HeaderBytes({{0, 1}, {11, 11}}) + entry.substr(0, 14), 1, 101, false,
       repairs(0, 0, 1, 0, 0, 0)},
      {"negative count", HeaderBytes({{0, -4}, {11, 11}}) + entry, 0, 100, false,
       repairs(0, 0, 0, 0, 16, true)},
      {"count 1 of 2 entries", HeaderBytes({{0, 1}, {11, 11}}) + entry + entry, 1, 101, false,
       repairs(0, 0, 0, 0, 16, 0)},
      {"two lines run together",
       HeaderBytes({{0, 2}, {11, 11}}) + entry.substr(0, 15) + std::string(70, 'x') + entry, 1, 102,
       false, repairs(0, 1, 0, 1, 0, 0)},
      {"a sound file", HeaderBytes({{0, 2}, {11, 11}}) + entry + entry, 2, 102, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Load(c.bytes), 0);
    EXPECT_EQ(Header.EntryCount, c.entries);
    EXPECT_EQ(Capacity, c.capacity);
    if (c.new_header) {
      EXPECT_EQ(Header.QuizSize, 10);
      EXPECT_EQ(Header.CurrentLesson, 1);
      EXPECT_EQ(Header.FormatVersion, 11);
      EXPECT_EQ(Header.ForegroundColor, 0);
      EXPECT_EQ(Header.Reserved[0], 0);
    }
    for (int i = 0; i < Header.EntryCount; ++i) EXPECT_NE(CharTable[i].Text, nullptr);
    EXPECT_EQ(LoadRepairs.header_bytes, c.repairs.header_bytes);
    EXPECT_EQ(LoadRepairs.missing_entries, c.repairs.missing_entries);
    EXPECT_EQ(LoadRepairs.cut_last_text, c.repairs.cut_last_text);
    EXPECT_EQ(LoadRepairs.long_lines, c.repairs.long_lines);
    EXPECT_EQ(LoadRepairs.tail_bytes, c.repairs.tail_bytes);
    EXPECT_EQ(LoadRepairs.negative_count, c.repairs.negative_count);
    EXPECT_EQ(LoadRepairs.Any(), c.repairs.Any());
    ReleaseCharTable();
  }
  // A long line alone is kept whole and written back as it is: no repair.
  ASSERT_EQ(Load(HeaderBytes({{0, 1}, {11, 11}}) +
                 EntryBytes("\xB0\xA1", 0, 0, 0, 1, 1, 0, std::string(90, 'x'))),
            0);
  EXPECT_EQ(LoadRepairs.long_lines, 1);
  EXPECT_FALSE(LoadRepairs.Any());
}

TEST_F(DatasetTest, KnownCountIsRecountedAndFollowsTheRule) {
  struct Case {
    int right;
    int wrong;
    bool known;
  };
  // The difference of the two counts is a 16-bit word too: 32767 right and
  // -1 wrong differ by -32768, 20000 and -20000 by -25536, and neither is
  // known; 32767 and -32768 wrap back to -1.
  const Case cases[] = {{16, 5, true},         {16, 6, false},         {15, 1, false},
                        {40, 29, true},        {-20, -40, false},      {32767, 0, true},
                        {32767, -1, false},    {20000, -20000, false}, {32767, 32756, true},
                        {32767, 32757, false}, {-32768, -32768, false}};
  std::string bytes = HeaderBytes({{0, static_cast<int>(std::size(cases))}, {7, 99}, {11, 11}});
  int known = 0;
  for (const Case& c : cases) {
    bytes += EntryBytes("\xB0\xA1", 0, 0, c.right, c.wrong, 1, 0, "");
    known += c.known ? 1 : 0;
  }
  ASSERT_EQ(Load(bytes), 0);
  EXPECT_EQ(Header.KnownCount, known);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(IsKnown(CharTable[i]), cases[i].known) << cases[i].right << "/" << cases[i].wrong;
  }
}

TEST_F(DatasetTest, LongTextLinesAreKeptWhole) {
  // Written by other means: 120 bytes of text, then a second entry.
  const std::string long_text(120, 'L');
  ASSERT_EQ(
      Load(HeaderBytes({{0, 2}, {11, 11}}) + EntryBytes("\xB0\xA1", 0, 0, 0, 1, 1, 0, long_text) +
           EntryBytes("\xB0\xA2", 0, 5, 0, 1, 1, 0, "next")),
      0);
  ASSERT_EQ(Header.EntryCount, 2);
  EXPECT_EQ(std::string(CharTable[0].Text), long_text);
  EXPECT_EQ(CharTable[1].Reading, 5);
  EXPECT_STREQ(CharTable[1].Text, "next");
}

TEST_F(DatasetTest, SaveLeavesNoStaleTailAndKeepsTheOldVersion) {
  const std::string original = HeaderBytes({{0, 2}, {11, 11}}) +
                               EntryBytes("\xB0\xA1", 0, 0, 0, 1, 1, 0, "first") +
                               EntryBytes("\xB0\xA2", 0, 0, 0, 1, 1, 0, "second");
  ASSERT_EQ(Load(original), 0);
  // Drop the last entry, as the editor's deletion does.
  Release(CharTable[1].Text);
  CharTable[1].Text = nullptr;
  Header.EntryCount = 1;
  ASSERT_TRUE(SaveDataset(path_.c_str()));

  const std::string saved = ReadWholeFile(path_);
  EXPECT_EQ(saved.size(), 40u + 13u + 6u);
  EXPECT_EQ(ReadWholeFile(path_ + ".bak"), original);
  EXPECT_FALSE(PathExists(path_ + ".new"));

  ReleaseCharTable();
  ASSERT_EQ(Load(saved), 0);
  EXPECT_EQ(Header.EntryCount, 1);
  EXPECT_STREQ(CharTable[0].Text, "first");
}

TEST_F(DatasetTest, FailedSaveLeavesTheDatasetAsItWas) {
  const std::string original =
      HeaderBytes({{0, 1}, {11, 11}}) + EntryBytes("\xB0\xA1", 0, 0, 0, 1, 1, 0, "keep me");
  ASSERT_EQ(Load(original), 0);
  ASSERT_TRUE(SetEntryText(CharTable[0], "changed"));
  // The new file cannot be made: a folder stands where it would go.
  ASSERT_EQ(mkdir((path_ + ".new").c_str(), 0700), 0);
  EXPECT_FALSE(SaveDataset(path_.c_str()));
  EXPECT_NE(errno, 0);
  EXPECT_EQ(ReadWholeFile(path_), original);
  EXPECT_FALSE(PathExists(path_ + ".bak"));
}

TEST_F(DatasetTest, SaveKeepsPermissionsAndSymbolicLinks) {
  const std::string original = HeaderBytes({{0, 0}, {11, 11}});
  const std::string real = dir_.File("real.DAT");
  WriteWholeFile(real, original);
  ASSERT_EQ(chmod(real.c_str(), 0600), 0);
  ASSERT_EQ(symlink(real.c_str(), path_.c_str()), 0);
  ASSERT_EQ(Load(original), 0);  // through the link
  Header.QuizSize = 15;
  ASSERT_TRUE(SaveDataset(path_.c_str()));

  struct stat link_stat;
  ASSERT_EQ(lstat(path_.c_str(), &link_stat), 0);
  EXPECT_TRUE(S_ISLNK(link_stat.st_mode));
  struct stat real_stat;
  ASSERT_EQ(stat(real.c_str(), &real_stat), 0);
  EXPECT_EQ(real_stat.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadWholeFile(real).substr(6, 2), std::string("\x0F\x00", 2));
  EXPECT_EQ(ReadWholeFile(real + ".bak"), original);
}

TEST_F(DatasetTest, SaveNeverWritesThroughWhatIsPlantedBesideTheDataset) {
  const std::string original =
      HeaderBytes({{0, 1}, {11, 11}}) + EntryBytes("\xB0\xA1", 0, 0, 0, 1, 1, 0, "old");
  const std::string victim = dir_.File("victim");
  for (const char* planted : {kNewSuffix, kBackupLinkSuffix, kBackupSuffix}) {
    SCOPED_TRACE(planted);
    WriteWholeFile(victim, "not yours");
    std::remove((path_ + kNewSuffix).c_str());
    std::remove((path_ + kBackupLinkSuffix).c_str());
    std::remove((path_ + kBackupSuffix).c_str());
    ASSERT_EQ(symlink(victim.c_str(), (path_ + planted).c_str()), 0);
    ASSERT_EQ(Load(original), 0);
    ASSERT_TRUE(SetEntryText(CharTable[0], "new"));
    ASSERT_TRUE(SaveDataset(path_.c_str()));
    EXPECT_EQ(ReadWholeFile(victim), "not yours");
    struct stat st;
    ASSERT_EQ(lstat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(lstat((path_ + kBackupSuffix).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadWholeFile(path_ + kBackupSuffix), original);
    EXPECT_NE(ReadWholeFile(path_).find("new\n"), std::string::npos);
    EXPECT_FALSE(PathExists(path_ + kNewSuffix));
    EXPECT_FALSE(PathExists(path_ + kBackupLinkSuffix));
    ReleaseCharTable();
  }
}

TEST_F(DatasetTest, LeftoversOfAnInterruptedSaveAreReplaced) {
  // A save killed after the backup was linked: the dataset and its backup
  // are two names of one file, and a half-written new version lies beside.
  const std::string original = HeaderBytes({{0, 0}, {11, 11}});
  WriteWholeFile(path_, original);
  ASSERT_EQ(link(path_.c_str(), (path_ + kBackupSuffix).c_str()), 0);
  ASSERT_EQ(link(path_.c_str(), (path_ + kBackupLinkSuffix).c_str()), 0);
  WriteWholeFile(path_ + kNewSuffix, "half");
  ASSERT_EQ(Load(original), 0);
  Header.QuizSize = 12;
  ASSERT_TRUE(SaveDataset(path_.c_str()));
  EXPECT_EQ(ReadWholeFile(path_ + kBackupSuffix), original);
  EXPECT_EQ(ReadWholeFile(path_).substr(6, 2), Word(12));
  EXPECT_FALSE(PathExists(path_ + kNewSuffix));
  EXPECT_FALSE(PathExists(path_ + kBackupLinkSuffix));
}

TEST_F(DatasetTest, DatedBackupLeavesTheBackupAlone) {
  const std::string good = HeaderBytes({{0, 0}, {3, 9}, {11, 11}});
  const std::string damaged = HeaderBytes({{0, 5}, {11, 11}});
  WriteWholeFile(path_ + kBackupSuffix, good);
  ASSERT_EQ(Load(damaged), 0);
  ASSERT_TRUE(LoadRepairs.Any());
  // The first name is taken (an earlier damaged run in the same second).
  WriteWholeFile(path_ + ".bak-19920307-090000", "earlier");
  ASSERT_TRUE(SaveDataset(path_.c_str(), "-19920307-090000"));
  EXPECT_EQ(LastDatedBackup(), path_ + ".bak-19920307-090000-2");
  EXPECT_EQ(ReadWholeFile(path_ + ".bak-19920307-090000-2"), damaged);
  EXPECT_EQ(ReadWholeFile(path_ + ".bak-19920307-090000"), "earlier");
  EXPECT_EQ(ReadWholeFile(path_ + kBackupSuffix), good);
  EXPECT_EQ(ReadWholeFile(path_), HeaderBytes({{11, 11}}));
}

TEST_F(DatasetTest, ASaveIsFoundImpossibleBeforehand) {
  WriteWholeFile(path_, "");
  EXPECT_TRUE(DatasetCanBeSaved(path_.c_str()));
  EXPECT_FALSE(PathExists(path_ + kNewSuffix));
  // The longest names that leave room for every name a save makes beside
  // them, and one more: the backup's for a sound dataset, the dated backup's
  // (with its -99) when the load found damage.
  const long longest = pathconf(dir_.path().c_str(), _PC_NAME_MAX);
  struct Case {
    const char* stamp;
    long room;  // bytes the names beside take beyond the dataset's
  };
  for (const Case& c : {Case{"", 4}, Case{"-19920307-090000", 23}}) {
    SCOPED_TRACE(c.room);
    const std::string fits = dir_.File(std::string(longest - c.room, 'n'));
    const std::string too_long = dir_.File(std::string(longest - c.room + 1, 'n'));
    WriteWholeFile(fits, "");
    WriteWholeFile(too_long, "");
    EXPECT_TRUE(DatasetCanBeSaved(fits.c_str(), c.stamp));
    errno = 0;
    EXPECT_FALSE(DatasetCanBeSaved(too_long.c_str(), c.stamp));
    EXPECT_EQ(errno, ENAMETOOLONG);
  }
}

TEST_F(DatasetTest, OnlyWhatIsNoFileBlocksTheBackupName) {
  const std::string backup = path_ + kBackupSuffix;
  EXPECT_EQ(BackupBlockedBy(path_.c_str()), nullptr);  // nothing there
  WriteWholeFile(backup, "an old version");
  EXPECT_EQ(BackupBlockedBy(path_.c_str()), nullptr);
  std::remove(backup.c_str());
  // A link is replaced by the save, never followed, even to a folder.
  ASSERT_EQ(symlink(dir_.path().c_str(), backup.c_str()), 0);
  EXPECT_EQ(BackupBlockedBy(path_.c_str()), nullptr);
  std::remove(backup.c_str());
  ASSERT_EQ(mkdir(backup.c_str(), 0700), 0);
  EXPECT_STREQ(BackupBlockedBy(path_.c_str()), "a folder, not a file");
}

TEST_F(DatasetTest, FirstSaveOfANewDatasetHoldsTheHeader) {
  ASSERT_EQ(Load(""), 0);
  ASSERT_TRUE(SaveDataset(path_.c_str()));
  EXPECT_EQ(ReadWholeFile(path_), HeaderBytes({{3, 10}, {4, 1}, {11, 11}}));
}

}  // namespace
