// The export: an entry's line, the whole file read back by the import's
// reader as the same entries, and the file written whole or not at all.
#include "util/export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "data/pinyin_dictionary.h"
#include "fixtures/tables.h"
#include "support/harness.h"
#include "util/import.h"

namespace {

const std::string kZhong = "\xD6\xD0";  // 中
const std::string kGuo = "\xB9\xFA";    // 国
const std::string kLv = "\xC2\xCC";     // 绿
const std::string kHao = "\xBA\xC3";    // 好

// Loads a small dictionary of seven lines in place of the real one. hao and zhong each stand there
// with two tones for the same character, so a test can tell whether the reading is kept and not
// just the character. TearDown also releases the table that each test builds for itself.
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

// Each case is one table row and the exact UTF-8 line expected for it. The text is split at its
// first = into phrase and meaning, and the row's last number moves to the front: 5, 2, 3 comes out
// as 3, 5, 2. A field that holds quotes is wrapped in quotes with the inner ones doubled.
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
    // The table is rebuilt with this one row, so the entry under test is at index 0 in every case.
    BuildCharTable({c.row});
    EXPECT_EQ(ExportLine(CharTable[0]), c.line) << c.name;
  }
}

// What the import makes of the export: the same character, reading, text and
// lesson for every entry, in order.
TEST_F(Export, TheImportReadsTheSameEntriesBack) {
  // Makes a text of full length: 35 two-byte characters are 70 bytes, the = and eight letters add
  // nine, and the substr below cuts the 79 to 78.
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
  // rfind from position 0 can match only at the very start, so this is a test for a prefix.
  ASSERT_EQ(text.rfind(kExportHeader, 0), 0u) << "the header first";

  ImportReader reader(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  EXPECT_EQ(reader.encoding(), ImportEncoding::kUtf8);
  std::vector<ImportLine> lines;
  ImportLine line;
  // The limit of 20 lies above the number of rows, so extra lines still show in the count below,
  // while a reader that went on yielding entries would not hang the test.
  while (reader.Next(&line) && lines.size() < 20) {
    // The header must come back as a comment, or the count would be one more than the rows.
    if (line.problem != ImportProblem::kComment) lines.push_back(line);
  }
  // An assertion that stops the test, because the loop below indexes lines by the rows' count.
  ASSERT_EQ(lines.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].problem, ImportProblem::kNone);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lines[i].code), 2), rows[i].code);
    // Compares dictionary readings, not spelling: the file has tone marks where the row has a tone
    // digit.
    EXPECT_EQ(CheckFilePinyin(lines[i].rest).reading, ReadingOf(rows[i].syllable));
    // The text has to regain its __ and its = from separate columns, with the quoting undone.
    EXPECT_EQ(ImportText(lines[i].rest, lines[i].code), rows[i].text);
    EXPECT_EQ(lines[i].lesson, rows[i].lesson);
  }
}

TEST_F(Export, AnEmptyDatasetIsTheHeaderAlone) {
  BuildCharTable({});
  EXPECT_EQ(ExportText(), kExportHeader);
}

// Describes what stands at the path in one word, so that a failed check prints something readable.
// A plain file gives its permission bits in octal, such as 640.
std::string Mode(const std::string& path) {
  struct stat st {};
  // lstat does not follow a link, which is what lets the test see that the link itself is still
  // there.
  if (lstat(path.c_str(), &st) != 0) return "none";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISDIR(st.st_mode)) return "folder";
  char octal[8];
  std::snprintf(octal, sizeof octal, "%o", st.st_mode & 0777);
  return octal;
}

TEST(ExportFile, WrittenWholeOrNotAtAll) {
  TempDir dir;
  const std::string path = dir.File("cards.tsv");

  // An empty string means success; otherwise the result is the message for the user.
  EXPECT_EQ(WriteFileWhole(path, "one\n"), "");
  EXPECT_EQ(ReadWholeFile(path), "one\n");

  // Replaced in place: its permissions stay, a stale new version goes, no
  // new version is left.
  chmod(path.c_str(), 0640);
  // The stale file has the name the writer uses for its new version, so a leftover from an
  // interrupted write must not stop the next one.
  WriteWholeFile(path + ".new", "stale");
  EXPECT_EQ(WriteFileWhole(path, "two\n"), "");
  EXPECT_EQ(ReadWholeFile(path), "two\n");
  EXPECT_EQ(Mode(path), "640");
  EXPECT_FALSE(PathExists(path + ".new"));

  // Through a link: the file it points to is replaced, the link stays.
  const std::string link = dir.File("link.tsv");
  // Without the link, the next write would simply create a plain file of that name.
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  EXPECT_EQ(WriteFileWhole(link, "three\n"), "");
  EXPECT_EQ(Mode(link), "link");
  EXPECT_EQ(ReadWholeFile(path), "three\n");

  // A folder of no such name, and a folder in the file's place.
  const std::string missing = dir.File("no/such/cards.tsv");
  EXPECT_NE(WriteFileWhole(missing, "x"), "");
  EXPECT_FALSE(PathExists(missing));
  const std::string folder = dir.File("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string message = WriteFileWhole(folder, "x");
  EXPECT_NE(message.find("Can't write"), std::string::npos) << message;
  EXPECT_EQ(Mode(folder), "folder");
  // A write that fails must clear away its new version as well.
  EXPECT_FALSE(PathExists(folder + ".new"));
}

}  // namespace
