// The Utilities menu on the real binary, headless, with the real data files:
// the ordering menu, listings by reading, by character and by lesson with
// their pages, and the order the dataset is saved in afterwards; the import
// of GB2312 and UTF-8 files, and the export read back by the import.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "data/pinyin_dictionary.h"
#include "screen/glyph_fonts.h"
#include "support/anki_file.h"
#include "support/dataset_bytes.h"
#include "support/gb_utf8.h"
#include "support/harness.h"
#include "support/pinyin_keys.h"
#include "util/import.h"

namespace {

struct Row {
  std::string code;
  int reading;
  int lesson;
  std::string text;
};

// New entries of the rows, each row a character of its own.
std::string DatasetBytes(const std::vector<Row>& rows) {
  const int count = static_cast<int>(rows.size());
  std::string bytes = HeaderBytes({.entries = count, .characters = count});
  for (const Row& r : rows) {
    bytes += EntryBytes({.code = r.code, .reading = r.reading, .text = r.text, .lesson = r.lesson});
  }
  return bytes;
}

// The entries of a saved dataset, in file order.
std::vector<Row> SavedRows(const std::string& bytes) {
  std::vector<Row> rows;
  for (const EntrySpec& e : ParseDatasetBytes(bytes).entries) {
    rows.push_back({e.code, e.reading, e.lesson, e.text});
  }
  return rows;
}

class UtilitiesEndToEnd : public RealPinyinTest, protected RunsInTestFolder {
 protected:
  using RunsInTestFolder::Run;  // not ::testing::Test's own
  // The first character of a line.
  static std::string FirstCharacter(int line) { return std::string(ReadingCharacters(line), 2); }

  // The row a listing shows for an entry.
  static std::string Listed(const Row& r) {
    std::string syllable = Syllable(r.reading);
    syllable.resize(9, ' ');
    return GbToUtf8(r.code) + " " + syllable + r.text;
  }
};

// 40 entries of 40 readings spread over the dictionary, stored in reverse.
std::vector<Row> SpreadRows(int step) {
  std::vector<Row> rows;
  for (int i = 39; i >= 0; --i) {
    const int line = 5 + i * step;
    char text[16];
    std::snprintf(text, sizeof text, "__=n%02d", i);
    rows.push_back({std::string(ReadingCharacters(line), 2), line, 1 + i % 3, text});
  }
  return rows;
}

TEST_F(UtilitiesEndToEnd, ListingByReadingPagesAndKeepsTheOrder) {
  const std::vector<Row> rows = SpreadRows(30);
  WriteWholeFile(dir_.File("MINE.DAT"), DatasetBytes(rows));
  const RunResult run =
      Run("8<shot menu>l<shot order>y<shot bounds><Enter><Enter><shot page1>P<shot again>"
          "Y<shot page2><Enter><shot back>99");
  ASSERT_EQ(run.exit_code, 0) << run.err;

  std::vector<std::string> shot = Shot("menu");
  EXPECT_EQ(shot[0], std::string(30, ' ') + "青松 Utilities Menu");
  EXPECT_EQ(shot[6], std::string(20, ' ') + "1. List characters on screen");
  EXPECT_EQ(shot[9], std::string(20, ' ') + "2. Print list");
  EXPECT_EQ(shot[12], std::string(20, ' ') + "3. Read from File");
  EXPECT_EQ(shot[21], std::string(20, ' ') + "9. Return to main menu");

  shot = Shot("order");
  EXPECT_EQ(shot[7], std::string(25, ' ') + "1. Order by pinYin");
  EXPECT_EQ(shot[8], std::string(25, ' ') + "2. Order by Character");
  EXPECT_EQ(shot[9], std::string(25, ' ') + "3. Order by Lesson");
  EXPECT_EQ(shot[10], "");
  EXPECT_EQ(shot[11], std::string(25, ' ') + "5. Return to utility menu");

  EXPECT_EQ(Shot("bounds")[8], std::string(25, ' ') + "List from:");

  // Sorted by reading, the first 28 on rows 0..27, then the share passed.
  std::vector<Row> sorted(rows.rbegin(), rows.rend());
  for (const char* name : {"page1", "again"}) {
    shot = Shot(name);
    ASSERT_EQ(shot.size(), 30u);
    for (int k = 0; k < 28; ++k) EXPECT_EQ(shot[k], Listed(sorted[k])) << name << " " << k;
    EXPECT_EQ(shot[28], "71 % More (Y/N/P)?       F6=Say F7=Speech F8=Strokes") << "28 x 100 / 39";
  }
  shot = Shot("page2");
  for (int k = 0; k < 12; ++k) EXPECT_EQ(shot[k], Listed(sorted[28 + k])) << k;
  EXPECT_EQ(shot[12], "");
  EXPECT_EQ(shot[28], "Press Any key to continue");
  EXPECT_EQ(Shot("back")[0], std::string(30, ' ') + "青松 Utilities Menu");

  // Saved in the order of the listing.
  const std::vector<Row> saved = SavedRows(ReadWholeFile(dir_.File("MINE.DAT")));
  ASSERT_EQ(saved.size(), sorted.size());
  for (std::size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(saved[i].text, sorted[i].text) << i;
}

TEST_F(UtilitiesEndToEnd, ReadingBoundsAndAnUnknownSyllable) {
  const std::vector<Row> rows = SpreadRows(30);
  WriteWholeFile(dir_.File("MINE.DAT"), DatasetBytes(rows));
  // From the reading of the 3rd entry up to that of the 5th, the upper bound
  // first typed as a syllable the dictionary lacks.
  const std::string from = Syllable(5 + 2 * 30);
  const std::string to = Syllable(5 + 4 * 30);
  const RunResult run = Run("81" + std::string("1") + from + "<Enter>qqq<Enter><shot unknown>" +
                            to + "<Enter><shot list><Enter>99");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> shot = Shot("unknown");
  EXPECT_EQ(shot[28], "Not in the dictionary: qqq");
  EXPECT_EQ(shot[8], std::string(25, ' ') + "List from: " + from +
                         std::string(9 - from.size(), ' ') + "To:");
  std::vector<Row> sorted(rows.rbegin(), rows.rend());
  shot = Shot("list");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(shot[k], Listed(sorted[2 + k])) << k;
  EXPECT_EQ(shot[3], "");
  EXPECT_EQ(shot[28], "Press Any key to continue");
}

TEST_F(UtilitiesEndToEnd, ListingByCharacterBetweenTwoCharacters) {
  const std::vector<Row> rows = SpreadRows(30);
  WriteWholeFile(dir_.File("MINE.DAT"), DatasetBytes(rows));
  std::vector<Row> by_code(rows);
  std::sort(by_code.begin(), by_code.end(), [](const Row& a, const Row& b) {
    return std::pair(CodeIndex(a.code.c_str()), a.reading) <
           std::pair(CodeIndex(b.code.c_str()), b.reading);
  });
  // From the 5th character in code order to the 9th; then, in a second
  // listing, no lower bound (Enter) up to the 2nd.
  const Row& low = by_code[4];
  const Row& high = by_code[8];
  const RunResult run = Run("81c" + PickKeys(low.reading, low.code) +
                            PickKeys(high.reading, high.code) + "<shot list><Enter>" + "12<Enter>" +
                            PickKeys(by_code[1].reading, by_code[1].code) + "<shot open><Enter>99");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> shot = Shot("list");
  for (int k = 0; k < 5; ++k) EXPECT_EQ(shot[k], Listed(by_code[4 + k])) << k;
  EXPECT_EQ(shot[5], "");
  EXPECT_EQ(shot[28], "Press Any key to continue");
  shot = Shot("open");
  for (int k = 0; k < 2; ++k) EXPECT_EQ(shot[k], Listed(by_code[k])) << k;
  EXPECT_EQ(shot[2], "");
}

TEST_F(UtilitiesEndToEnd, ListingByLessonOnVgaAndCga) {
  const int line = 100;
  const std::string c = FirstCharacter(line);
  const std::vector<Row> rows = {{c, line + 3, 7, "__=seven"},
                                 {c, line + 2, 5, "__=five b"},
                                 {c, line, 3, "__=three"},
                                 {c, line + 1, 5, "__=five a"}};
  for (const char* adapter : {"vga", "cga"}) {
    WriteWholeFile(dir_.File("MINE.DAT"), DatasetBytes(rows));
    const RunResult run =
        Run("8<shot menu>1<shot order>35<Enter><shot five><Enter>1l6<Enter><shot six><Enter>"
            "1<Esc><shot esc>99",
            adapter);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const bool cga = std::string(adapter) == "cga";
    const int message_row = cga ? 11 : 28;
    std::vector<std::string> shot = Shot("menu");
    const int s = cga ? 1 : 3;
    EXPECT_EQ(shot[2 * s], std::string(20, ' ') + "1. List characters on screen") << adapter;
    EXPECT_EQ(shot[7 * s], std::string(20, ' ') + "9. Return to main menu") << adapter;
    shot = Shot("order");
    EXPECT_EQ(shot[2 * s + 5], std::string(25, ' ') + "5. Return to utility menu") << adapter;
    shot = Shot("five");
    EXPECT_EQ(shot[0], Listed(rows[3])) << adapter;
    EXPECT_EQ(shot[1], Listed(rows[1])) << adapter;
    EXPECT_EQ(shot[2], "") << adapter;
    EXPECT_EQ(shot[message_row], "Press Any key to continue") << adapter;
    shot = Shot("six");
    EXPECT_EQ(shot[0], "") << adapter;
    EXPECT_EQ(shot[message_row], "Press Any key to continue") << adapter;
    // Esc in the ordering menu: the Utilities menu again.
    EXPECT_EQ(Shot("esc")[2 * s], std::string(20, ' ') + "1. List characters on screen");

    // Saved by lesson, ties by reading.
    const std::vector<Row> saved = SavedRows(ReadWholeFile(dir_.File("MINE.DAT")));
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[0].text, "__=three");
    EXPECT_EQ(saved[1].text, "__=five a");
    EXPECT_EQ(saved[2].text, "__=five b");
    EXPECT_EQ(saved[3].text, "__=seven");
  }
}

TEST_F(UtilitiesEndToEnd, GoingBackSortsNothingAndPagesOnCga) {
  const std::vector<Row> rows = SpreadRows(30);
  const std::string before = DatasetBytes(rows);
  WriteWholeFile(dir_.File("MINE.DAT"), before);
  // 5, R and Esc go back; 4, P and the keys that mean nothing are ignored.
  RunResult run =
      Run("81x4p5"
          "2r"
          "1<Esc>"
          "<F1>99",
          "cga");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The entries as they were (the colours of the header are those of the
  // two-colour screen).
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT")).substr(40), before.substr(40)) << "nothing sorted";

  // On CGA a page holds rows 0..10 and the prompt stands on row 11.
  run = Run("811<Enter><Enter><shot page1>y<shot page2>n<shot back>99", "cga");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<Row> sorted(rows.rbegin(), rows.rend());
  std::vector<std::string> shot = Shot("page1");
  ASSERT_EQ(shot.size(), 12u);
  for (int k = 0; k < 11; ++k) EXPECT_EQ(shot[k], Listed(sorted[k])) << k;
  EXPECT_EQ(shot[11], "28 % More (Y/N/P)?       F6=Say F7=Speech F8=Strokes") << "11 x 100 / 39";
  shot = Shot("page2");
  EXPECT_EQ(shot[0], Listed(sorted[11]));
  EXPECT_EQ(shot[11], "56 % More (Y/N/P)?       F6=Say F7=Speech F8=Strokes");
  EXPECT_EQ(Shot("back")[2], std::string(20, ' ') + "1. List characters on screen");
}

// The same vocabulary list in GB2312 and in UTF-8 (tone marks, a byte-order
// mark, CR LF, a header line). Each asks the same questions: a character of
// two readings given none (1 picks hao3), a line that starts with no
// character (a key), a reading not listed for the character (N takes the one
// the dictionary lists).
struct ImportList {
  std::string gb, utf8;
};
ImportList VocabularyList() {
  std::string long_gb = "\xB5\xC4\xC8\xB7";  // 的确
  std::string long_utf8 = "\xE7\x9A\x84\xE7\xA1\xAE";
  for (int i = 0; i < 45; ++i) {
    long_gb += "\xB9\xFA";  // 国
    long_utf8 += "\xE5\x9B\xBD";
  }
  ImportList list;
  list.gb =
      "\xD6\xD0 zhong1,\xD6\xD0\xB9\xFA=China\n"      // 中 中国
      "\xB9\xFA\tguo2,\xB9\xFA\xBC\xD2=country\n"     // 国 国家
      "\n"                                            //
      "\xBA\xC3 ,\xBA\xC3\xC8\xCB=good person\n"      // 好 好人
      "\xD0\xD0 xing2,\xD0\xD0\xC8\xCB=pedestrian\n"  // 行 行人
      "ab ,x\n"                                       //
      "\xA3\xAC ma1,x\n"                              // ，
      "\xC2\xE8 ma3,\xC2\xE8\xC2\xE8=mum\n"           // 妈 妈妈
      "\xC2\xCC lu:4,\xC2\xCC\xC9\xAB=green\n"        // 绿 绿色
      "\xD6\xD0 zhong1,\xD6\xD0\xD0\xC4=centre\n"     // 中 中心
      "\xB5\xC4 de5," +
      long_gb + "\n" +              // 的 的确国国...
      "\xB0\xA1 a1,\xB0\xA1=ah\n";  // 啊 a1, the first line of TONEPY.DIC
  list.utf8 =
      "\xEF\xBB\xBF# character, pinyin, text\r\n"
      "\xE4\xB8\xAD zh\xC5\x8Dng,\xE4\xB8\xAD\xE5\x9B\xBD=China\r\n"
      "\xE5\x9B\xBD\tgu\xC3\xB3,\xE5\x9B\xBD\xE5\xAE\xB6=country\r\n"
      "\r\n"
      "\xE5\xA5\xBD ,\xE5\xA5\xBD\xE4\xBA\xBA=good person\r\n"
      "\xE8\xA1\x8C X\xC3\x8DNG,\xE8\xA1\x8C\xE4\xBA\xBA=pedestrian\r\n"
      "ab ,x\r\n"
      "\xE5\x9C\x8B gu\xC3\xB3,x\r\n"  // 國
      "\xE5\xA6\x88 m\xC7\x8E,\xE5\xA6\x88\xE5\xA6\x88=mum\r\n"
      "\xE7\xBB\xBF l\xC7\x9C,\xE7\xBB\xBF\xE8\x89\xB2=green\r\n"
      "\xE4\xB8\xAD Zh\xC5\x8Dng,\xE4\xB8\xAD\xE5\xBF\x83=centre\r\n"
      "\xE7\x9A\x84 de," +
      long_utf8 + "\r\n" + "\xE5\x95\x8A \xC4\x81,\xE5\x95\x8A=ah\r\n";
  return list;
}

TEST_F(UtilitiesEndToEnd, ImportOfTheSameListInGb2312AndUtf8) {
  const std::string guo = "\xB9\xFA";
  const Row existing = {guo, FindSyllable("guo2\t"), 1, "__=state"};
  const ImportList list = VocabularyList();
  std::vector<Row> saved_by[2];
  for (int utf8 = 0; utf8 < 2; ++utf8) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "GB2312");
    WriteWholeFile(dir_.File("MINE.DAT"), DatasetBytes({existing}));
    WriteWholeFile(dir_.File("words.gb"), utf8 ? list.utf8 : list.gb);
    const RunResult run =
        Run("83<shot name>words<Enter><shot lesson>5<Enter><shot choose>1<shot refused>x<shot "
            "refused2>x"
            "<shot anyway>n<shot first>1<shot done>x99");
    ASSERT_EQ(run.exit_code, 0) << run.err;

    std::vector<std::string> shot = Shot("name");
    EXPECT_EQ(shot[13], std::string(25, ' ') + "File name to read:");
    shot = Shot("lesson");
    EXPECT_EQ(shot[14], std::string(25, ' ') + "Lesson number for new entries (1):");
    shot = Shot("choose");
    EXPECT_EQ(shot[0], "Adding: \xE4\xB8\xAD,\xE5\x9B\xBD,\xE5\xA5\xBD,");
    EXPECT_EQ(shot[1], "__\xE4\xBA\xBA=good person");
    EXPECT_EQ(shot[3], "This character found several times in dictionary.  Please pick right one.");
    EXPECT_EQ(shot[4], "     1  hao3");
    EXPECT_EQ(shot[5], "     2  hao4");
    EXPECT_EQ(Shot("refused")[2], std::string("Line ") + (utf8 ? "7" : "6") +
                                      ": no GB2312 character at its start, skipped. Press a key.");
    EXPECT_EQ(Shot("refused2")[2],
              utf8 ? "Line 8: a character GB2312 lacks, skipped. Press a key."
                   : "Line 7: no GB2312 character at its start, skipped. Press a key.");
    EXPECT_EQ(Shot("anyway")[2],
              "Pinyin from file, 'ma3' not listed for this character.  Use Anyway? (Y/N)");
    // 啊 a1 is the first line, which stands for no reading: picked, it adds
    // nothing.
    shot = Shot("first");
    EXPECT_EQ(shot[4], "     1  a1");
    EXPECT_EQ(shot[8], "     5  a5");
    shot = Shot("done");
    EXPECT_EQ(shot[28],
              utf8 ? "File read as UTF-8 text (converted to GB2312); 3 lines added nothing."
                   : "File read as GB2312 text; 3 lines added nothing.");
    EXPECT_EQ(shot[27], "6 new characters and 8 new phrases added!")
        << "中 zhong1 twice, 国 guo2 there before";

    saved_by[utf8] = SavedRows(ReadWholeFile(dir_.File("MINE.DAT")));
  }

  std::string cut = "__\xC8\xB7";  // __确 and 37 of 国: 78 bytes
  for (int i = 0; i < 37; ++i) cut += guo;
  const std::vector<Row> expected = {
      existing,
      {"\xD6\xD0", FindSyllable("zhong1\t"), 5, "__" + guo + "=China"},
      {guo, FindSyllable("guo2\t"), 5, "__\xBC\xD2=country"},
      {"\xBA\xC3", FindSyllable("hao3\t"), 5, "__\xC8\xCB=good person"},
      {"\xD0\xD0", FindSyllable("xing2\t"), 5, "__\xC8\xCB=pedestrian"},
      {"\xC2\xE8", FindSyllable("ma1\t"), 5, "____=mum"},
      {"\xC2\xCC", FindSyllable("lu:4\t"), 5, "__\xC9\xAB=green"},
      {"\xD6\xD0", FindSyllable("zhong1\t"), 5, "__\xD0\xC4=centre"},
      {"\xB5\xC4", FindSyllable("de5\t"), 5, cut},
  };
  for (int utf8 = 0; utf8 < 2; ++utf8) {
    ASSERT_EQ(saved_by[utf8].size(), expected.size()) << utf8;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(std::to_string(utf8) + " " + std::to_string(i));
      EXPECT_EQ(saved_by[utf8][i].code, expected[i].code);
      EXPECT_EQ(saved_by[utf8][i].reading, expected[i].reading);
      EXPECT_EQ(saved_by[utf8][i].lesson, expected[i].lesson);
      EXPECT_EQ(saved_by[utf8][i].text, expected[i].text);
    }
  }
}

TEST_F(UtilitiesEndToEnd, AMissingOrBinaryFileAddsNothing) {
  const std::vector<Row> rows = SpreadRows(30);
  const std::string before = DatasetBytes(rows);
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131 + 7) % 256);
  WriteWholeFile(dir_.File("a.out"), binary);
  for (const char* name : {"nosuch", "a.out"}) {
    SCOPED_TRACE(name);
    WriteWholeFile(dir_.File("MINE.DAT"), before);
    const RunResult run = Run("83" + std::string(name) + "<Enter><shot done>x<shot back>99");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> shot = Shot("done");
    EXPECT_EQ(shot[28], std::string(31, ' ') + (std::string(name) == "nosuch"
                                                    ? "File not found!!"
                                                    : "Not a GB2312 or UTF-8 text file!!"));
    EXPECT_EQ(shot[27], "0 new characters and 0 new phrases added!");
    EXPECT_EQ(Shot("back")[0], std::string(30, ' ') + "\xE9\x9D\x92\xE6\x9D\xBE Utilities Menu");
    EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT")), before) << "the dataset as it was";
  }
}

// `count` entries over the dictionary's readings (the first character of each
// line), of texts "__=n0", "__=n1", ...
std::vector<Row> ManyRows(int count) {
  std::vector<Row> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int line = 1 + i % (PinyinLineCount - 1);
    rows.push_back(
        {std::string(ReadingCharacters(line), 2), line, 1 + i % 15, "__=n" + std::to_string(i)});
  }
  return rows;
}

// The table grows as the list is read, up to the 32767 entries a dataset
// holds; there the import stops and says at which line, so that the learner
// can go on from it.
TEST_F(UtilitiesEndToEnd, TheImportStopsAtTheDatasetsLimitAndSaysAtWhichLine) {
  const std::vector<Row> rows = ManyRows(32760);
  WriteWholeFile(dir_.File("MINE.DAT"), DatasetBytes(rows));
  std::string list;
  for (int i = 0; i < 10; ++i) list += "\xB9\xFA guo2,m" + std::to_string(i) + "\n";
  WriteWholeFile(dir_.File("many.gb"), list);
  const RunResult run = Run("83many<Enter><Enter><shot full>x<shot done>x99");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> full = Shot("full");
  EXPECT_EQ(full[2], "Stopped at line 8: it and the lines after it were not added.");
  EXPECT_EQ(full[27], "     32767 ENTRIES, THE MOST A DATASET HOLDS: NOTHING MORE CAN BE ADDED");
  EXPECT_NE(Shot("done")[27].find(" and 7 new phrases added!"), std::string::npos)
      << Shot("done")[27];
  const std::vector<Row> saved = SavedRows(ReadWholeFile(dir_.File("MINE.DAT")));
  ASSERT_EQ(saved.size(), 32767u);
  EXPECT_EQ(saved.back().text, "m6");
}

// A list far longer than the 100 free slots a loaded table once had is read
// in one run; read again, every line is one the dataset holds already, and
// the count says so.
TEST_F(UtilitiesEndToEnd, ALongListIsReadInOneRunAndAgainAddsNothing) {
  const std::vector<Row> rows = SpreadRows(30);
  WriteWholeFile(dir_.File("MINE.DAT"), DatasetBytes(rows));
  std::string list;
  for (int i = 0; i < 1000; ++i) list += "\xE5\x9B\xBD gu\xC3\xB3,m" + std::to_string(i) + "=x\n";
  WriteWholeFile(dir_.File("list.txt"), list);
  const std::string keys = "83list.txt<Enter><Enter><shot done>x99";
  RunResult run = Run(keys);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(Shot("done")[27].find(" and 1000 new phrases added!"), std::string::npos)
      << Shot("done")[27];
  run = Run(keys);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Shot("done")[27], "0 new characters and 0 new phrases added! 1000 were there already.");
  EXPECT_EQ(SavedRows(ReadWholeFile(dir_.File("MINE.DAT"))).size(), rows.size() + 1000);
}

// A syllable written without a tone mark is the neutral tone; where the
// dictionary has no line for it, the character's own reading with that
// syllable is taken, and the import says so.
TEST_F(UtilitiesEndToEnd, ANeutralToneThatTheDictionaryLacksTakesTheCharactersReading) {
  WriteWholeFile(dir_.File("MINE.DAT"), DatasetBytes({}));
  // 候 hou in 时候, 来 lai in 起来, 子 zi in 孩子, 的 de (de5 is a line).
  WriteWholeFile(dir_.File("neutral.txt"),
                 "\xE7\x9A\x84 de,\xE7\x9A\x84=of\n"
                 "\xE5\x80\x99 hou,\xE6\x97\xB6\xE5\x80\x99=time\n"
                 "\xE6\x9D\xA5 lai,\xE8\xB5\xB7\xE6\x9D\xA5=to get up\n"
                 "\xE5\xAD\x90 zi,\xE5\xAD\xA9\xE5\xAD\x90=child\n");
  const RunResult run = Run("83neutral.txt<Enter><Enter><shot done>x99");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> done = Shot("done");
  EXPECT_EQ(done[2], "No zi5 in the dictionary: read as zi3, this character's own reading.");
  EXPECT_EQ(done[27], "4 new characters and 4 new phrases added!");
  const std::vector<Row> saved = SavedRows(ReadWholeFile(dir_.File("MINE.DAT")));
  ASSERT_EQ(saved.size(), 4u);
  const char* readings[] = {"de5", "hou4", "lai2", "zi3"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(saved[i].reading, FindSyllable((std::string(readings[i]) + "\t").c_str()))
        << readings[i];
  }
  EXPECT_EQ(saved[1].text, "\xCA\xB1__=time");  // 时__
}

// The editor adds entries past the 100 free slots a loaded table once had.
TEST_F(UtilitiesEndToEnd, TheEditorAddsMoreThanAHundredEntries) {
  WriteWholeFile(dir_.File("MINE.DAT"), DatasetBytes({}));
  std::string keys = "1hao30";
  for (int i = 0; i < 120; ++i) keys += "<F1>=x<Enter>";
  const RunResult run = Run(keys + "<Esc><Esc>9");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Row> saved = SavedRows(ReadWholeFile(dir_.File("MINE.DAT")));
  ASSERT_EQ(saved.size(), 120u);
  EXPECT_EQ(saved.back().text, "=x");
}

// A dataset of the most entries it can hold: loaded, quizzed by percentage
// (the whole table ordered), listed, and saved; loaded and saved again, the
// file comes back byte for byte.
TEST_F(UtilitiesEndToEnd, AFullSizeDatasetIsQuizzedListedAndSaved) {
  const std::vector<Row> rows = ManyRows(32767);
  WriteWholeFile(dir_.File("MINE.DAT"), DatasetBytes(rows));
  std::string answers;
  for (int i = 0; i < 30; ++i) answers += "<Enter>";  // wrong three times, ten questions
  RunResult run = Run("3" + answers + "<shot menu>8ly<Enter><Enter><shot list>N<shot back>99");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(JoinRows(Shot("menu")).find("Words: 32767"), std::string::npos);
  EXPECT_NE(Shot("list")[1].find("__=n"), std::string::npos) << JoinRows(Shot("list"));
  const std::string saved = ReadWholeFile(dir_.File("MINE.DAT"));
  const DatasetContents contents = ParseDatasetBytes(saved);
  ASSERT_EQ(contents.entries.size(), 32767u);
  EXPECT_EQ(contents.header[2], 1) << "one quiz";
  int wrong_answers = 0;
  for (const EntrySpec& e : contents.entries) wrong_answers += e.wrong - 1;
  EXPECT_EQ(wrong_answers, 30);

  run = Run("9");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(ReadWholeFile(dir_.File("MINE.DAT")) == saved);
}

TEST_F(UtilitiesEndToEnd, AQuitDuringAnImportSavesWhatWasAddedWithItsCounts) {
  const std::string guo = "\xB9\xFA";
  WriteWholeFile(dir_.File("MINE.DAT"), DatasetBytes({{guo, FindSyllable("guo2\t"), 1, "__"}}));
  // Two new characters, then the window is closed at the choice of 好's reading.
  WriteWholeFile(dir_.File("words.gb"),
                 "\xD6\xD0 zhong1,\xD6\xD0\xB9\xFA=China\n"      // 中 中国
                 "\xD0\xD0 xing2,\xD0\xD0\xC8\xCB=pedestrian\n"  // 行 行人
                 "\xBA\xC3 ,\xBA\xC3\xC8\xCB=good person\n");    // 好 好人
  const RunResult run = Run("83words<Enter><Enter><shot choose><close>");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Shot("choose")[3],
            "This character found several times in dictionary.  Please pick right one.");
  const std::string saved = ReadWholeFile(dir_.File("MINE.DAT"));
  EXPECT_EQ(HeaderWord(saved, 0), 3) << "the entries added before the close";
  EXPECT_EQ(HeaderWord(saved, 1), 3) << "and the characters they are";
}

TEST_F(UtilitiesEndToEnd, ExportedListImportsAsTheSameEntries) {
  const ImportList list = VocabularyList();
  WriteWholeFile(dir_.File("MINE.DAT"),
                 DatasetBytes({{"\xB9\xFA", FindSyllable("guo2\t"), 2, "=state"}}));
  WriteWholeFile(dir_.File("words.gb"), list.gb);
  ASSERT_EQ(Run("83words<Enter>5<Enter>1xxn1x99").exit_code, 0);
  const std::vector<Row> original = SavedRows(ReadWholeFile(dir_.File("MINE.DAT")));
  ASSERT_EQ(original.size(), 9u);

  // Both formats, each read back into a new dataset (an empty file) with no
  // question asked, as the same entries.
  const struct {
    std::vector<std::string> args;
    std::string head;  // the file's start
    std::string line;  // the line of 妈 mā 妈妈 mum
  } formats[] = {
      {{"--export", "cards.tsv", "MINE"},
       "#separator:tab\n#html:true\n#notetype:Basic\n#deck:MINE\n#guid column:1\n"
       "#tags column:10\n"
       "#columns:guid\tFront\tBack\treading\tphrase\tmeaning\tlesson\tright\twrong\ttags\n",
       "\t\xE5\xA6\x88\tm\xC4\x81<br>\xE5\xA6\x88\xE5\xA6\x88<br>mum\tm\xC4\x81\t"
       "\xE5\xA6\x88\xE5\xA6\x88\tmum\t5\t0\t1\tlesson::5 tavilu\n"},
      {{"--export", "cards.tsv", "--format", "mnemosyne", "MINE"},
       "",
       "\n\xE5\xA6\x88\tm\xC4\x81\tmum\t\xE5\xA6\x88\xE5\xA6\x88\t5\n"},
  };
  for (const auto& format : formats) {
    SCOPED_TRACE(format.args[2]);
    RunResult run = RunTavilu(OptionsIn(dir_, format.args));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "9 entries of MINE.DAT written to cards.tsv\n");
    const std::string cards = ReadWholeFile(dir_.File("cards.tsv"));
    EXPECT_EQ(cards.substr(0, format.head.size()), format.head);
    EXPECT_NE(("\n" + cards).find(format.line), std::string::npos) << cards;

    WriteWholeFile(dir_.File("NEW.DAT"), "");
    run = RunTavilu(OptionsIn(dir_, {"NEW"}, "83cards.tsv<Enter><Enter><shot done>x99"));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Shot("done")[27], "7 new characters and 9 new phrases added!");
    const std::vector<Row> back = SavedRows(ReadWholeFile(dir_.File("NEW.DAT")));
    ASSERT_EQ(back.size(), original.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(back[i].code, original[i].code);
      EXPECT_EQ(back[i].reading, original[i].reading);
      EXPECT_EQ(back[i].lesson, original[i].lesson);
      EXPECT_EQ(back[i].text, original[i].text);
    }
  }

  // A quiz later (other counts), the notes' ids are the same.
  auto ids = [this] {
    std::vector<std::string> found;
    for (const auto& record : ReadAnkiFile(ReadWholeFile(dir_.File("cards.tsv"))).records) {
      found.push_back(record[0]);
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  ASSERT_EQ(RunTavilu(OptionsIn(dir_, {"--export", "cards.tsv", "MINE"})).exit_code, 0);
  const std::vector<std::string> before = ids();
  ASSERT_EQ(before.size(), 9u);
  std::string answers;
  for (int i = 0; i < 30; ++i) answers += "<Enter>";
  ASSERT_EQ(Run("3" + answers + "9").exit_code, 0);
  ASSERT_EQ(RunTavilu(OptionsIn(dir_, {"--export", "cards.tsv", "MINE"})).exit_code, 0);
  EXPECT_EQ(ids(), before);
  EXPECT_NE(ReadWholeFile(dir_.File("cards.tsv")).find("\t0\t4\tlesson::"), std::string::npos)
      << "the counts changed";

  RunResult run;
  // A file that cannot be written: status 1, a message, the old file intact.
  run = RunTavilu(OptionsIn(dir_, {"--export", "no/such/folder/cards.tsv", "MINE"}));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Can't write no/such/folder/cards.tsv"), std::string::npos) << run.err;
  run = RunTavilu(OptionsIn(dir_, {"--export", "MINE.DAT", "MINE"}));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(SavedRows(ReadWholeFile(dir_.File("MINE.DAT"))).size(), 9u) << "never over the dataset";
}

}  // namespace
