// The printed line of an entry and the walk of a listing's pages.
#include "util/listing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/pinyin_dictionary.h"
#include "fixtures/tables.h"

namespace {

const std::string kZhuang = "\xD7\xB0";  // 装
const std::string kMa = "\xC2\xE8";      // 妈

class Listing : public ::testing::Test {
 protected:
  void SetUp() override { LoadPinyinLines({"ma3\t" + kMa, "zhuang1\t" + kZhuang}); }
  void TearDown() override {
    ReleaseCharTable();
    ReleasePinyinDictionary();
  }
  static std::string Line(int i) {
    char out[kListLineBytes + 8];
    std::memset(out, '@', sizeof out);
    ListLine(CharTable[i], out);
    EXPECT_EQ(out[kListLineBytes], '@') << "written past the line's bytes";
    return out;
  }
};

TEST_F(Listing, ListLineLayout) {
  const std::string chinese78 = [] {
    std::string s;
    for (int i = 0; i < 39; ++i) s += kMa;
    return s;
  }();
  BuildCharTable({{kZhuang, "zhuang1", "", 0, 1, 7},
                  {kMa, "ma3", "T", 0, 1, 12},
                  {kMa, "ma3", std::string(78, 'x'), 0, 1, 123},
                  {kMa, "ma3", chinese78, 0, 1, -12345},
                  {kMa, "", "z", 0, 1, 1, 0, 0, 5000}});
  EXPECT_EQ(Line(0), "#  7 " + kZhuang + "  zhuang1 ");
  EXPECT_EQ(Line(1), "# 12 " + kMa + "  ma3     T");
  const std::string longest = Line(2);
  EXPECT_EQ(longest.size(), 95u) << "the longest line of a three-digit lesson";
  EXPECT_EQ(longest, "#123 " + kMa + "  ma3     " + std::string(78, 'x'));
  // A lesson of more digits makes the line too long: it is cut before the
  // last whole character that fits, never inside a pair.
  const std::string cut = Line(3);
  EXPECT_EQ(cut.size(), 94u);
  EXPECT_EQ(cut, "#-12345 " + kMa + "  ma3     " + chinese78.substr(0, 74));
  // A reading the dictionary does not hold: an empty syllable, padded.
  EXPECT_EQ(Line(4), "#  1 " + kMa + "          z");
}

TEST_F(Listing, PagesFillTheRowsAboveThePrompt) {
  std::vector<TableRow> rows;
  for (int i = 0; i < 100; ++i) rows.push_back({kMa, "ma3", "e" + std::to_string(i)});
  // Entry 40 has a text of 69 bytes: two rows; 68 bytes take one.
  rows[40].text = std::string(69, 'a');
  rows[41].text = std::string(68, 'b');
  // Entry 83 is a two-row entry that would start on the page's last row.
  rows[83].text = std::string(70, 'c');
  BuildCharTable(rows);

  struct Case {
    const char* name;
    int p, last, last_row;
    int end, rows;
  };
  const Case cases[] = {
      {"28 entries on rows 0..27", 0, 99, 27, 28, 28},
      {"a range of 28 entries", 0, 27, 27, 28, 28},
      {"a range of one", 5, 5, 27, 6, 1},
      {"a two-row entry", 28, 99, 27, 55, 28},
      {"a two-row entry left for the next page", 56, 99, 27, 83, 27},
      {"it starts the next page", 83, 99, 27, 100, 18},
      {"the end of the table", 90, 200, 27, 100, 10},
      {"an empty range", 10, 9, 27, 10, 0},
      {"CGA rows 0..10", 0, 99, 10, 11, 11},
  };
  for (const Case& c : cases) {
    int end = -1, used = -1;
    ListingPage(c.p, c.last, c.last_row, &end, &used);
    EXPECT_EQ(end, c.end) << c.name;
    EXPECT_EQ(used, c.rows) << c.name;
  }
  EXPECT_EQ(ListingRows(CharTable[40]), 2);
  EXPECT_EQ(ListingRows(CharTable[41]), 1);
}

}  // namespace
