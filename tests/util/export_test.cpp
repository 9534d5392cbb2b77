// The export: an entry's line, the whole file read back by the import's
// reader as the same entries, and the file written whole or not at all.
#include "util/export.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/pinyin_dictionary.h"
#include "fixtures/tables.h"
#include "platform/files.h"
#include "support/harness.h"
#include "util/import.h"

namespace {

const std::string kZhong = "\xD6\xD0";  // 中
const std::string kGuo = "\xB9\xFA";    // 国
const std::string kLv = "\xC2\xCC";     // 绿
const std::string kHao = "\xBA\xC3";    // 好

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadPinyinLines({"a1\t\xB0\xA1", "guo2\t" + kGuo, "hao3\t" + kHao, "hao4\t" + kHao,
                     "lu:4\t" + kLv, "zhong1\t" + kZhong, "zhong4\t" + kZhong});
  }
  void TearDown() override {
    ReleaseCharTable();
    ReleasePinyinDictionary();
  }
};

TEST_F(Export, Lines) {
  struct Case {
    const char* name;
    TableRow row;
    std::string line;
  } const cases[] = {
      {"the character for __, tone marks, the meaning apart",
       {kZhong, "zhong1", "__" + kGuo + "=China", 5, 2, 3},
       "\xE4\xB8\xAD\tzh\xC5\x8Dng\t\xE4\xB8\xAD\xE5\x9B\xBD\tChina\t3\t5\t2"},
      {"no meaning",
       {kHao, "hao4", "__", 0, 1, 1},
       "\xE5\xA5\xBD\th\xC3\xA0o\t\xE5\xA5\xBD\t\t1\t0\t1"},
      {"the first = only",
       {kGuo, "guo2", "a=b=c", 0, 1, 1},
       "\xE5\x9B\xBD\tgu\xC3\xB3\ta\tb=c\t1\t0\t1"},
      {"a meaning alone",
       {kGuo, "guo2", "=country", 0, 1, 1},
       "\xE5\x9B\xBD\tgu\xC3\xB3\t\tcountry\t1\t0\t1"},
      {"u: as a mark", {kLv, "lu:4", "x", 17, 3, -2}, "\xE7\xBB\xBF\tl\xC7\x9C\tx\t\t-2\t17\t3"},
      {"a tab and a line end in the text become blanks",
       {kGuo, "guo2", "a\tb\rc=d\ne", 0, 1, 1},
       "\xE5\x9B\xBD\tgu\xC3\xB3\ta b c\td e\t1\t0\t1"},
      {"a pair GB2312 lacks",
       {kGuo, "guo2", "x\xAA\xA1y", 0, 1, 1},
       "\xE5\x9B\xBD\tgu\xC3\xB3\tx?y\t\t1\t0\t1"},
      {"quotes",
       {kGuo, "guo2", "\"a\" b=to call it \"...\"", 0, 1, 1},
       "\xE5\x9B\xBD\tgu\xC3\xB3\t\"\"\"a\"\" b\"\t\"to call it \"\"...\"\"\"\t1\t0\t1"},
      {"a reading of no line",
       {kGuo, "", "x", 0, 1, 1, 0, 0, 4000},
       "\xE5\x9B\xBD\t\tx\t\t1\t0\t1"},
      {"a code outside GB2312", {"\xAA\xA1", "guo2", "x", 0, 1, 1}, "?\tgu\xC3\xB3\tx\t\t1\t0\t1"},
  };
  for (const Case& c : cases) {
    BuildCharTable({c.row});
    EXPECT_EQ(ExportLine(CharTable[0]), c.line) << c.name;
  }
}

// What the import makes of the export: the same character, reading, text and
// lesson for every entry, in order.
TEST_F(Export, TheImportReadsTheSameEntriesBack) {
  std::string long_text;
  while (long_text.size() < 70) long_text += kGuo;
  long_text += "=abcdefgh";  // 78 bytes
  const std::vector<TableRow> rows = {
      {kZhong, "zhong1", "__" + kGuo + "__=China, middle", 5, 2, 3},
      {kZhong, "zhong4", "__=hit the mark", 0, 1, 4},
      {kHao, "hao3", "", 0, 1, 1},
      {kGuo, "guo2", "=country", 0, 1, 12},
      {kLv, "lu:4", "a=b=c", 0, 1, 2},
      {kGuo, "guo2", "\"__\"=\"", 0, 1, 1},
      {kGuo, "guo2", "__\"\"x=to call it \"...\"", 0, 1, 1},
      {kHao, "hao4", long_text.substr(0, 78), 0, 1, 2},
  };
  BuildCharTable(rows);
  const std::string text = ExportText();
  ASSERT_EQ(text.rfind(kExportHeader, 0), 0u) << "the header first";

  ImportReader reader(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  EXPECT_EQ(reader.encoding(), ImportEncoding::kUtf8);
  std::vector<ImportLine> lines;
  ImportLine line;
  while (reader.Next(&line) && lines.size() < 20) {
    if (line.problem != ImportProblem::kComment) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].problem, ImportProblem::kNone);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lines[i].code), 2), rows[i].code);
    EXPECT_EQ(CheckFilePinyin(lines[i].rest).reading, ReadingOf(rows[i].syllable));
    EXPECT_EQ(ImportText(lines[i].rest, lines[i].code), rows[i].text);
    EXPECT_EQ(lines[i].lesson, rows[i].lesson);
  }
}

TEST_F(Export, AnEmptyDatasetIsTheHeaderAlone) {
  BuildCharTable({});
  EXPECT_EQ(ExportText(), kExportHeader);
}

std::string Mode(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "none";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISFIFO(st.st_mode)) return "FIFO";
  if (S_ISSOCK(st.st_mode)) return "socket";
  if (S_ISCHR(st.st_mode)) return "device";
  char octal[8];
  std::snprintf(octal, sizeof octal, "%o", st.st_mode & 0777);
  return octal;
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

using Strings = std::vector<std::string>;

TEST(ExportFile, WrittenWholeOrNotAtAll) {
  TempDir dir;
  const std::string path = dir.File("cards.tsv");

  EXPECT_EQ(WriteFileWhole(path, "one\n"), "");
  EXPECT_EQ(ReadWholeFile(path), "one\n");

  // Replaced in place: its permissions stay; a file of the user's that has
  // the name a new version once had is not touched, and nothing is left over.
  chmod(path.c_str(), 0640);
  WriteWholeFile(path + ".new", "mine");
  EXPECT_EQ(WriteFileWhole(path, "two\n"), "");
  EXPECT_EQ(ReadWholeFile(path), "two\n");
  EXPECT_EQ(Mode(path), "640");
  EXPECT_EQ(ReadWholeFile(path + ".new"), "mine");
  EXPECT_EQ(Names(dir.path()), (Strings{"cards.tsv", "cards.tsv.new"}));

  // A write that fails keeps the file as it was and leaves nothing beside it.
  SetWriteFailureAfter(2);
  EXPECT_EQ(WriteFileWhole(path, "three\n"), "Can't write " + path + ": No space left on device");
  SetWriteFailureAfter(-1);
  EXPECT_EQ(ReadWholeFile(path), "two\n");
  EXPECT_EQ(Names(dir.path()), (Strings{"cards.tsv", "cards.tsv.new"}));

  // Through a link: the file it points to is replaced, the link stays; a link
  // to a file not made yet makes it there.
  ASSERT_EQ(symlink("cards.tsv", dir.File("link.tsv").c_str()), 0);
  EXPECT_EQ(WriteFileWhole(dir.File("link.tsv"), "three\n"), "");
  EXPECT_EQ(Mode(dir.File("link.tsv")), "link");
  EXPECT_EQ(ReadWholeFile(path), "three\n");
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("sub/later.tsv", dir.File("later.tsv").c_str()), 0);
  EXPECT_EQ(WriteFileWhole(dir.File("later.tsv"), "four\n"), "");
  EXPECT_EQ(Mode(dir.File("later.tsv")), "link");
  EXPECT_EQ(ReadWholeFile(dir.File("sub/later.tsv")), "four\n");
  EXPECT_EQ(Names(dir.File("sub")), Strings{"later.tsv"});

  // A folder of no such name.
  const std::string missing = dir.File("no/such/cards.tsv");
  EXPECT_EQ(WriteFileWhole(missing, "x"), "Can't write " + missing + ": No such file or directory");
  EXPECT_FALSE(PathExists(dir.File("no")));
}

// A folder, a FIFO, a socket or a device in the file's place (also behind a
// link) is refused as it is, never opened or replaced.
TEST(ExportFile, OnlyARegularFileIsReplaced) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
  // A reader and a writer of the test's own: an open for writing would not
  // wait, and what it wrote could be read back.
  const int reader = open(dir.File("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = open(dir.File("fifo").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(writer, 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", dir.File("socket").c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(symlink("fifo", dir.File("link").c_str()), 0);
  struct Case {
    const char* name;
    const char* what;
  };
  std::vector<Case> cases = {{"folder", "a folder, not a file"},
                             {"fifo", "a FIFO, not a file"},
                             {"socket", "a socket, not a file"},
                             {"link", "a FIFO, not a file"},
                             {"folder/../fifo", "a FIFO, not a file"}};
  // A device of the test's own (the null device's numbers), where it may make one.
  const bool device = mknod(dir.File("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (device) cases.push_back({"device", "a device, not a file"});
  const Strings before = Names(dir.path());
  for (const Case& c : cases) {
    const std::string path = dir.File(c.name);
    EXPECT_EQ(WriteFileWhole(path, "x\n"), "Can't write " + path + ": " + c.what);
  }
  EXPECT_EQ(Names(dir.path()), before);
  EXPECT_EQ(Mode(dir.File("folder")), "folder");
  EXPECT_EQ(Mode(dir.File("fifo")), "FIFO");
  EXPECT_EQ(Mode(dir.File("socket")), "socket");
  EXPECT_EQ(Mode(dir.File("link")), "link");
  if (device) {
    EXPECT_EQ(Mode(dir.File("device")), "device");
  }
  char byte;
  EXPECT_EQ(read(reader, &byte, 1), -1) << "nothing was written into the FIFO";
  close(reader);
  close(writer);
  close(sock);
}

TEST(ExportFile, TheNewFileFitsWhereTheNameFits) {
  const std::string han = "\xE4\xB8\xAD";  // 中, three bytes
  std::string han_name;
  for (int i = 0; i < 85; ++i) han_name += han;  // 255 bytes
  struct Case {
    std::string name;
    std::size_t longest;
    std::string expected;
  } const cases[] = {
      {"cards.tsv", 255, ".cards.tsv.abcdef"},
      {std::string(255, 'c'), 255, "." + std::string(247, 'c') + ".abcdef"},
      // Cut between characters: 247 bytes would end inside the 83rd.
      {han_name, 255, "." + han_name.substr(0, 82 * 3) + ".abcdef"},
      {"cards.tsv", 14, ".cards..abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = TemporaryName(c.name, c.longest, "abcdef");
    EXPECT_EQ(name, c.expected);
    EXPECT_LE(name.size(), c.longest);
  }

  // Written under a name as long as the folder takes, and replaced again.
  TempDir dir;
  for (const std::string& name : {std::string(LongestNameIn(dir.path()), 'c'),
                                  han_name.substr(0, LongestNameIn(dir.path()) / 3 * 3)}) {
    SCOPED_TRACE(name.size());
    EXPECT_EQ(WriteFileWhole(dir.File(name), "one\n"), "");
    EXPECT_EQ(WriteFileWhole(dir.File(name), "two\n"), "");
    EXPECT_EQ(ReadWholeFile(dir.File(name)), "two\n");
  }
  EXPECT_EQ(Names(dir.path()).size(), 2u);
}

TEST(ExportFile, TheDatasetsOwnNames) {
  TempDir dir;
  WriteWholeFile(dir.File("MINE.DAT"), "dataset");
  WriteWholeFile(dir.File("MINE.DAT.bak"), "backup");
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("../MINE.DAT.bak", dir.File("sub/backup.tsv").c_str()), 0);
  ASSERT_EQ(symlink((std::string("MINE.DAT") + kNewSuffix).c_str(), dir.File("new.tsv").c_str()),
            0);
  ASSERT_EQ(link(dir.File("MINE.DAT.bak").c_str(), dir.File("sub/copy.tsv").c_str()), 0);
  // A dataset reached through a link: its names are beside the file it is.
  ASSERT_EQ(symlink("sub/REAL.DAT", dir.File("LINKED.DAT").c_str()), 0);
  WriteWholeFile(dir.File("sub/REAL.DAT"), "dataset");

  const std::string dataset = dir.File("MINE.DAT");
  const std::string backup = "the backup of the dataset " + dataset;
  const std::string dated = "a dated backup of the dataset " + dataset;
  const std::string fresh = "the new version a save of the dataset " + dataset + " writes";
  struct Case {
    std::string file;
    std::string dataset;
    std::string phrase;
  } const cases[] = {
      {"MINE.DAT", dataset, "the dataset " + dataset},
      {"MINE.DAT.bak", dataset, backup},
      {"sub/../MINE.DAT.bak", dataset, backup},
      {"sub/backup.tsv", dataset, backup},
      {"sub/copy.tsv", dataset, backup},
      {"MINE.DAT.bak-20250102-030405", dataset, dated},
      {"MINE.DAT.bak-20250102-030405-2", dataset, dated},
      {"MINE.DAT.bak-20250102-030405-99", dataset, dated},
      {std::string("MINE.DAT") + kNewSuffix, dataset, fresh},
      {"new.tsv", dataset, fresh},
      {std::string("MINE.DAT") + kBackupLinkSuffix, dataset,
       "the backup link a save of the dataset " + dataset + " makes"},
      {"sub/REAL.DAT.bak", dir.File("LINKED.DAT"),
       "the backup of the dataset " + dir.File("LINKED.DAT")},
      {"LINKED.DAT", dir.File("LINKED.DAT"), "the dataset " + dir.File("LINKED.DAT")},
      // None of its names.
      {"LINKED.DAT.bak", dir.File("LINKED.DAT"), ""},
      {"MINE.DAT.tsv", dataset, ""},
      {"MINE.DAT.bak2", dataset, ""},
      {"MINE.DAT.bak-2025", dataset, ""},
      {"MINE.DAT.bak-20250102-0304", dataset, ""},
      {"MINE.DAT.bak-20250102-030405-100", dataset, ""},
      {"MINE.DAT.bak-20250102x030405", dataset, ""},
      {"MINE.DA", dataset, ""},
      {"sub/MINE.DAT.bak", dataset, ""},
      {"no/such/MINE.DAT.bak", dataset, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(DatasetFileNamed(dir.File(c.file), c.dataset), c.phrase);
  }
}
}  // namespace
