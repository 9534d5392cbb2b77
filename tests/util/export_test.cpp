// The export: an entry's line in each format, the Anki file read as Anki's
// documentation of its text import says, the notes' ids, the whole file read
// back by the import's reader as the same entries, and the file written whole
// or not at all.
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
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/pinyin_dictionary.h"
#include "fixtures/tables.h"
#include "platform/files.h"
#include "support/anki_file.h"
#include "support/harness.h"
#include "util/import.h"

namespace {

const std::string kZhong = "\xD6\xD0";  // 中
const std::string kGuo = "\xB9\xFA";    // 国
const std::string kLv = "\xC2\xCC";     // 绿
const std::string kHao = "\xBA\xC3";    // 好

// The same in UTF-8, and the readings in tone marks.
const std::string kZhongU = "\xE4\xB8\xAD";
const std::string kGuoU = "\xE5\x9B\xBD";
const std::string kLvU = "\xE7\xBB\xBF";
const std::string kHaoU = "\xE5\xA5\xBD";
const std::string kZhong1 = "zh\xC5\x8Dng";
const std::string kGuo2 = "gu\xC3\xB3";
const std::string kHao4 = "h\xC3\xA0o";
const std::string kLu4 = "l\xC7\x9C";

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

// Each entry in both formats: the Anki line after its guid, and the
// Mnemosyne line.
TEST_F(Export, Lines) {
  const std::string tags = "\tlesson::1 tavilu";
  struct Case {
    const char* name;
    TableRow row;
    std::string anki;
    std::string mnemosyne;
  } const cases[] = {
      {"the character for __, tone marks, the meaning apart",
       {kZhong, "zhong1", "__" + kGuo + "=China", 5, 2, 3},
       kZhongU + "\t" + kZhong1 + "<br>" + kZhongU + kGuoU + "<br>China\t" + kZhong1 + "\t" +
           kZhongU + kGuoU + "\tChina\t3\t5\t2\tlesson::3 tavilu",
       kZhongU + "\t" + kZhong1 + "\tChina\t" + kZhongU + kGuoU + "\t3"},
      {"no meaning: the phrase is Mnemosyne's meaning too",
       {kHao, "hao4", "__", 0, 1, 1},
       kHaoU + "\t" + kHao4 + "<br>" + kHaoU + "\t" + kHao4 + "\t" + kHaoU + "\t\t1\t0\t1" + tags,
       kHaoU + "\t" + kHao4 + "\t" + kHaoU + "\t" + kHaoU + "\t1"},
      {"an = without a meaning",
       {kHao, "hao4", "__=", 0, 1, 1},
       kHaoU + "\t" + kHao4 + "<br>" + kHaoU + "\t" + kHao4 + "\t" + kHaoU + "\t\t1\t0\t1" + tags,
       kHaoU + "\t" + kHao4 + "\t" + kHaoU + "\t" + kHaoU + "\t1"},
      {"an empty text: the character is Mnemosyne's meaning",
       {kGuo, "guo2", "", 0, 1, 1},
       kGuoU + "\t" + kGuo2 + "\t" + kGuo2 + "\t\t\t1\t0\t1" + tags,
       kGuoU + "\t" + kGuo2 + "\t" + kGuoU + "\t\t1"},
      {"the first = only",
       {kGuo, "guo2", "a=b=c", 0, 1, 1},
       kGuoU + "\t" + kGuo2 + "<br>a<br>b=c\t" + kGuo2 + "\ta\tb=c\t1\t0\t1" + tags,
       kGuoU + "\t" + kGuo2 + "\tb=c\ta\t1"},
      {"a meaning alone",
       {kGuo, "guo2", "=country", 0, 1, 1},
       kGuoU + "\t" + kGuo2 + "<br>country\t" + kGuo2 + "\t\tcountry\t1\t0\t1" + tags,
       kGuoU + "\t" + kGuo2 + "\tcountry\t\t1"},
      {"u: as a mark, a lesson below 0",
       {kLv, "lu:4", "x", 17, 3, -2},
       kLvU + "\t" + kLu4 + "<br>x\t" + kLu4 + "\tx\t\t-2\t17\t3\tlesson::-2 tavilu",
       kLvU + "\t" + kLu4 + "\tx\tx\t-2"},
      {"a tab and a line end in the text become blanks",
       {kGuo, "guo2", "a\tb\rc=d\ne", 0, 1, 1},
       kGuoU + "\t" + kGuo2 + "<br>a b c<br>d e\t" + kGuo2 + "\ta b c\td e\t1\t0\t1" + tags,
       kGuoU + "\t" + kGuo2 + "\td e\ta b c\t1"},
      {"a pair GB2312 lacks",
       {kGuo, "guo2", "x\xAA\xA1y", 0, 1, 1},
       kGuoU + "\t" + kGuo2 + "<br>x?y\t" + kGuo2 + "\tx?y\t\t1\t0\t1" + tags,
       kGuoU + "\t" + kGuo2 + "\tx?y\tx?y\t1"},
      {"quotes, & and <: quoted for Anki, escaped in its Back; as they are for Mnemosyne",
       {kGuo, "guo2", "\"a\" & <b>=to call it \"...\"", 0, 1, 1},
       kGuoU + "\t\"" + kGuo2 + "<br>\"\"a\"\" &amp; &lt;b&gt;<br>to call it \"\"...\"\"\"\t" +
           kGuo2 + "\t\"\"\"a\"\" & <b>\"\t\"to call it \"\"...\"\"\"\t1\t0\t1" + tags,
       kGuoU + "\t" + kGuo2 + "\tto call it \"...\"\t\"a\" & <b>\t1"},
      {"a reading of no line",
       {kGuo, "", "x", 0, 1, 1, 0, 0, 4000},
       kGuoU + "\tx\t\tx\t\t1\t0\t1" + tags,
       kGuoU + "\t\tx\tx\t1"},
      {"a code outside GB2312",
       {"\xAA\xA1", "guo2", "x", 0, 1, 1},
       "?\t" + kGuo2 + "<br>x\t" + kGuo2 + "\tx\t\t1\t0\t1" + tags,
       "?\t" + kGuo2 + "\tx\tx\t1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildCharTable({c.row});
    EXPECT_EQ(AnkiLine(CharTable[0]), EntryGuid(CharTable[0]) + "\t" + c.anki);
    EXPECT_EQ(MnemosyneLine(CharTable[0]), c.mnemosyne);
  }
}

// Where each field of a note type takes its text from: the column (from 1)
// whose name is the field's, a column the headers give the guid or the tags
// aside; 0 for none.
std::vector<int> FieldColumns(const AnkiFile& file, const std::vector<std::string>& fields) {
  std::vector<int> mapped;
  for (const std::string& field : fields) {
    int column = 0;
    for (std::size_t i = 0; i < file.columns.size(); ++i) {
      const int number = static_cast<int>(i) + 1;
      if (file.columns[i] == field && number != file.guid_column && number != file.tags_column) {
        column = number;
      }
    }
    mapped.push_back(column);
  }
  return mapped;
}

TEST_F(Export, TheAnkiFileFillsTheBasicNoteTypeAsAnkiReadsIt) {
  BuildCharTable({{kZhong, "zhong1", "__" + kGuo + "=China", 5, 2, 3},
                  {kHao, "hao4", "__", 0, 1, 1},
                  {kGuo, "guo2", "\"__\" & <b>=to say \"a<b\" & more", 1, 2, 7}});
  const AnkiFile file = ReadAnkiFile(ExportText(ExportFormat::kAnki, "MYWORDS"));
  EXPECT_EQ(file.separator, '\t');
  EXPECT_EQ(file.html, "true");
  EXPECT_EQ(file.notetype, "Basic");
  EXPECT_EQ(file.deck, "MYWORDS");
  EXPECT_EQ(file.guid_column, 1);
  EXPECT_EQ(file.tags_column, 10);
  ASSERT_EQ(file.columns.size(), 10u);
  EXPECT_EQ(file.columns[file.guid_column - 1], "guid");
  EXPECT_EQ(file.columns[file.tags_column - 1], "tags");
  // Basic's fields by the columns' names; the rest of the columns are
  // Tavilu's own and map to no field.
  const std::vector<int> basic = FieldColumns(file, {"Front", "Back"});
  ASSERT_EQ(basic, (std::vector<int>{2, 3}));

  struct Note {
    std::string front;
    std::string back;
    std::vector<std::string> tavilu;  // reading, phrase, meaning, lesson, right, wrong
    std::set<std::string> tags;
  } const notes[] = {
      {kZhongU,
       kZhong1 + "<br>" + kZhongU + kGuoU + "<br>China",
       {kZhong1, kZhongU + kGuoU, "China", "3", "5", "2"},
       {"lesson::3", "tavilu"}},
      {kHaoU, kHao4 + "<br>" + kHaoU, {kHao4, kHaoU, "", "1", "0", "1"}, {"lesson::1", "tavilu"}},
      {kGuoU,
       kGuo2 + "<br>\"" + kGuoU + "\" &amp; &lt;b&gt;<br>to say \"a&lt;b\" &amp; more",
       {kGuo2, "\"" + kGuoU + "\" & <b>", "to say \"a<b\" & more", "7", "1", "2"},
       {"lesson::7", "tavilu"}},
  };
  ASSERT_EQ(file.records.size(), std::size(notes));
  for (std::size_t i = 0; i < std::size(notes); ++i) {
    SCOPED_TRACE(i);
    const std::vector<std::string>& record = file.records[i];
    ASSERT_EQ(record.size(), file.columns.size());
    EXPECT_EQ(record[file.guid_column - 1], EntryGuid(CharTable[i]));
    EXPECT_EQ(record[basic[0] - 1], notes[i].front);
    EXPECT_EQ(record[basic[1] - 1], notes[i].back);
    EXPECT_EQ(std::vector<std::string>(record.begin() + 3, record.begin() + 9), notes[i].tavilu);
    std::istringstream words(record[file.tags_column - 1]);
    std::set<std::string> tags;
    for (std::string tag; words >> tag;) tags.insert(tag);
    EXPECT_EQ(tags, notes[i].tags);
  }
}

// The note's id is the entry's: the same after more quizzing, another for
// another reading or text, and one of its own for each of two same entries.
TEST_F(Export, TheGuidStaysWithTheEntry) {
  BuildCharTable({{kZhong, "zhong1", "__" + kGuo + "=China", 5, 2, 3},
                  {kZhong, "zhong4", "__" + kGuo + "=China", 5, 2, 3},
                  {kZhong, "zhong1", "__=China", 5, 2, 3},
                  {kGuo, "guo2", "x", 0, 1, 1},
                  {kGuo, "guo2", "x", 0, 1, 1}});
  auto guids = [] {
    std::vector<std::string> all;
    for (const auto& record : ReadAnkiFile(ExportText(ExportFormat::kAnki, "D")).records) {
      all.push_back(record[0]);
    }
    return all;
  };
  const std::vector<std::string> before = guids();
  ASSERT_EQ(before.size(), 5u);
  for (const std::string& guid : before) {
    EXPECT_EQ(guid.size(), 7u + 16u) << guid;
    EXPECT_EQ(guid.rfind("tavilu-", 0), 0u) << guid;
    EXPECT_EQ(guid.find_first_not_of("0123456789abcdef", 7), std::string::npos) << guid;
  }
  EXPECT_EQ(std::set<std::string>(before.begin(), before.end()).size(), before.size());

  for (int i = 0; i < Header.EntryCount; ++i) {
    CharTable[i].RightCount = static_cast<std::int16_t>(CharTable[i].RightCount + 7);
    CharTable[i].WrongCount = static_cast<std::int16_t>(CharTable[i].WrongCount + 1);
  }
  EXPECT_EQ(guids(), before);
}

// What the import makes of each format: the same character, reading, text
// and lesson for every entry, in order.
TEST_F(Export, TheImportReadsTheSameEntriesBack) {
  std::string long_text;
  while (long_text.size() < 70) long_text += kGuo;
  long_text += "=abcdefgh";  // 78 bytes
  const std::vector<TableRow> rows = {
      {kZhong, "zhong1", "__" + kGuo + "__=China, middle", 5, 2, 3},
      {kZhong, "zhong4", "__=hit the mark", 0, 1, 4},
      {kHao, "hao3", "", 0, 1, 1},
      {kHao, "hao3", "__" + kZhong, 0, 1, 1},
      {kGuo, "guo2", "=country", 0, 1, 12},
      {kLv, "lu:4", "a=b=c", 0, 1, 2},
      {kGuo, "guo2", "\"__\"=\"", 0, 1, 1},
      {kGuo, "guo2", "__\"\"x=to call it \"...\"", 0, 1, 1},
      {kHao, "hao4", long_text.substr(0, 78), 0, 1, 2},
  };
  BuildCharTable(rows);
  for (const ExportFormat format : {ExportFormat::kAnki, ExportFormat::kMnemosyne}) {
    SCOPED_TRACE(format == ExportFormat::kAnki ? "anki" : "mnemosyne");
    const std::string text = ExportText(format, "MINE");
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
}

TEST_F(Export, AnEmptyDataset) {
  BuildCharTable({});
  EXPECT_EQ(ExportText(ExportFormat::kAnki, "MINE"), AnkiHeader("MINE"));
  EXPECT_EQ(ExportText(ExportFormat::kMnemosyne, "MINE"), "");
}

// A file whose characters are all no hanzi may be GB2312 as well as UTF-8
// ("á", C3 A1, is a hanzi's pair in GB2312): the Anki file says it is UTF-8
// with a byte-order mark, so the import reads the same characters. A hanzi
// before a tab never pairs up so; a file holding one needs no mark.
TEST_F(Export, AByteOrderMarkWhereTheAnkiFileCouldBeGb2312) {
  const TableRow letter = {"\xA8\xA2", "", "x", 0, 1, 1, 0, 0, 4000};  // á
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    std::vector<TableRow> rows;
    bool mark;
  } const cases[] = {
      {{letter}, true},
      {{letter, {kGuo, "guo2", "x", 0, 1, 1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows.size());
    BuildCharTable(c.rows);
    const std::string text = ExportText(ExportFormat::kAnki, "MINE");
    EXPECT_EQ(text.rfind(c.mark ? bom + AnkiHeader("MINE") : AnkiHeader("MINE"), 0), 0u);
    std::size_t skip = 0;
    EXPECT_EQ(DetectImportEncoding(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                   &skip),
              ImportEncoding::kUtf8);
    // Mnemosyne would keep a mark as part of the first character.
    EXPECT_NE(ExportText(ExportFormat::kMnemosyne, "MINE").rfind(bom, 0), 0u);
  }
}

TEST(ExportNames, DeckAndFormat) {
  struct Case {
    std::string dataset;
    std::string deck;
  } const cases[] = {
      {"MYWORDS.DAT", "MYWORDS"}, {"words/MYWORDS.DAT", "MYWORDS"},
      {"/a.b/LIST", "LIST"},      {"mine.dat", "mine.dat"},
      {"X.DAT.DAT", "X.DAT"},     {".DAT", ""},
      {"A\tB\nC.DAT", "A B C"},   {"\xE4\xB8\xAD.DAT", "\xE4\xB8\xAD"},
      {"\xD6\xD0x.DAT", "??x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataset);
    EXPECT_EQ(DeckName(c.dataset), c.deck);
  }
  ExportFormat format = ExportFormat::kAnki;
  EXPECT_TRUE(ExportFormatNamed("mnemosyne", &format));
  EXPECT_EQ(format, ExportFormat::kMnemosyne);
  EXPECT_TRUE(ExportFormatNamed("anki", &format));
  EXPECT_EQ(format, ExportFormat::kAnki);
  for (const char* other : {"", "Anki", "tsv", "mnemosyne "}) {
    EXPECT_FALSE(ExportFormatNamed(other, &format)) << other;
  }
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
