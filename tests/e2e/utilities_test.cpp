// The Utilities menu on the real binary, headless, with the real data files:
// the ordering menu, listings by reading, by character and by lesson with
// their pages, and the order the dataset is saved in afterwards.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/pinyin_dictionary.h"
#include "platform/files.h"
#include "support/harness.h"

namespace {

std::string Word(int value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

struct Row {
  std::string code;
  int reading;
  int lesson;
  std::string text;
};

std::string EntryBytes(const Row& r) {
  return r.code + '\0' + Word(r.reading) + Word(0) + Word(1) + Word(r.lesson) + Word(0) + r.text +
         "\n";
}

std::string DatasetBytes(const std::vector<Row>& rows) {
  int words[20] = {};
  words[0] = static_cast<int>(rows.size());
  words[1] = static_cast<int>(rows.size());
  words[3] = 10;
  words[4] = 1;
  words[8] = 15;
  words[9] = 1;
  words[10] = 14;
  words[11] = 11;
  std::string bytes;
  for (int w : words) bytes += Word(w);
  for (const Row& r : rows) bytes += EntryBytes(r);
  return bytes;
}

// The entries of a saved dataset, in file order.
std::vector<Row> SavedRows(const std::string& bytes) {
  std::vector<Row> rows;
  if (bytes.size() < 40) return rows;
  const int count = static_cast<std::uint8_t>(bytes[0]) | static_cast<std::uint8_t>(bytes[1]) << 8;
  std::size_t at = 40;
  auto word = [&bytes](std::size_t i) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                     static_cast<std::uint8_t>(bytes[i + 1]) << 8);
  };
  for (int i = 0; i < count && at + 13 <= bytes.size(); ++i) {
    Row r{bytes.substr(at, 2), word(at + 3), word(at + 9), ""};
    const std::size_t end = bytes.find('\n', at + 13);
    r.text = bytes.substr(at + 13, end - at - 13);
    rows.push_back(r);
    at = end + 1;
  }
  return rows;
}

// GB2312 text as UTF-8, as the screen reads back.
std::string Utf8(const std::string& gb) {
  iconv_t cd = iconv_open("UTF-8", "GB2312");
  std::string in = gb;
  std::string out(gb.size() * 3 + 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  iconv(cd, &inp, &in_left, &outp, &out_left);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

class UtilitiesEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DosFile* file = OpenFile(SharePath("TONEPY.DIC").c_str(), OpenMode::kRead);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(LoadPinyinDictionary(file), 0);
    CloseFile(file);
  }
  static void TearDownTestSuite() { ReleasePinyinDictionary(); }

  static std::string Syllable(int line) {
    char s[16];
    CopyReadingSyllable(line, s, sizeof s);
    return s;
  }
  // The first character of a line.
  static std::string FirstCharacter(int line) { return std::string(ReadingCharacters(line), 2); }

  // The keys that choose code from the candidates of its reading line.
  static std::string Pick(int line, const std::string& code) {
    const char* chars = ReadingCharacters(line);
    for (int j = 0; chars[2 * j] != 0; ++j) {
      if (std::memcmp(chars + 2 * j, code.data(), 2) == 0) {
        return Syllable(line) + std::string(j / 10, '>') + std::to_string(j % 10);
      }
    }
    ADD_FAILURE() << "not on line " << line;
    return "";
  }

  static int CodeIndexOf(const std::string& code) {
    return (static_cast<std::uint8_t>(code[0]) - 0xA9) * 94 +
           (static_cast<std::uint8_t>(code[1]) - 0xA1);
  }

  RunResult Run(const std::string& keys, const std::string& adapter = "vga") {
    RunOptions options;
    options.args = {"MINE"};
    options.keys = keys;
    options.workdir = dir_.path();
    options.env["TAVILU_ADAPTER"] = adapter;
    return RunTavilu(options);
  }

  std::vector<std::string> Shot(const std::string& name) {
    return ShotText(dir_.File(name + ".png"));
  }

  // The row a listing shows for an entry.
  static std::string Listed(const Row& r) {
    std::string syllable = Syllable(r.reading);
    syllable.resize(9, ' ');
    return Utf8(r.code) + " " + syllable + r.text;
  }

  TempDir dir_;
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
    EXPECT_EQ(shot[28], "71 % More (Y/N/P)?") << "28 x 100 / 39";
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
    return CodeIndexOf(a.code) != CodeIndexOf(b.code) ? CodeIndexOf(a.code) < CodeIndexOf(b.code)
                                                      : a.reading < b.reading;
  });
  // From the 5th character in code order to the 9th; then, in a second
  // listing, no lower bound (Enter) up to the 2nd.
  const Row& low = by_code[4];
  const Row& high = by_code[8];
  const RunResult run = Run("81c" + Pick(low.reading, low.code) + Pick(high.reading, high.code) +
                            "<shot list><Enter>" + "12<Enter>" +
                            Pick(by_code[1].reading, by_code[1].code) + "<shot open><Enter>99");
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
  EXPECT_EQ(shot[11], "28 % More (Y/N/P)?") << "11 x 100 / 39";
  shot = Shot("page2");
  EXPECT_EQ(shot[0], Listed(sorted[11]));
  EXPECT_EQ(shot[11], "56 % More (Y/N/P)?");
  EXPECT_EQ(Shot("back")[2], std::string(20, ' ') + "1. List characters on screen");
}

}  // namespace
