// The three orders, the in-place sort and the bounds of a range, on tables
// built from a few dictionary lines.
#include "util/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/pinyin_dictionary.h"
#include "fixtures/tables.h"
#include "screen/glyph_fonts.h"

namespace {

const std::string kYi = "\xD2\xBB";     // 一 (CodeIndex 3901)
const std::string kZhong = "\xD6\xD0";  // 中
const std::string kA = "\xB0\xA1";      // 啊 (the first level-1 code)
const std::string kMa = "\xC2\xE8";     // 妈
const std::string kComma = "\xA3\xAC";  // ， (a symbol row: CodeIndex below 0)

// A reading is the number of its dictionary line: a1 is 0, ma1 1, ma3 2, ma5 3, man2 4, yi1 5 and
// zhong1 6. The tests below write these numbers directly, so a line added or moved here changes
// what they expect.
class Ordering : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadPinyinLines({"a1\t" + kA, "ma1\t" + kMa, "ma3\t" + kMa, "ma5\t" + kMa, "man2\t" + kMa,
                     "yi1\t" + kYi, "zhong1\t" + kZhong});
  }
  void TearDown() override {
    ReleaseCharTable();
    ReleasePinyinDictionary();
  }
};

TEST_F(Ordering, ComparatorsBreakTiesByReading) {
  BuildCharTable({{kZhong, "zhong1", "a", 0, 1, 3},
                  {kMa, "ma3", "b", 0, 1, 3},
                  {kMa, "ma1", "c", 0, 1, 5},
                  {kComma, "ma1", "d", 0, 1, 3}});
  const CharEntry* t = CharTable;
  EXPECT_GT(CompareByReading(&t[0], &t[1]), 0);
  EXPECT_LT(CompareByReading(&t[2], &t[1]), 0);
  // Different characters and different lessons, yet equal: this comparison looks at the reading
  // alone.
  EXPECT_EQ(CompareByReading(&t[2], &t[3]), 0);
  // Same character: the reading decides; a symbol sorts before row 0xA9 on.
  EXPECT_GT(CompareByCode(&t[1], &t[2]), 0);
  EXPECT_LT(CompareByCode(&t[3], &t[2]), 0);
  EXPECT_GT(CompareByCode(&t[0], &t[1]), 0);
  // Same lesson: the reading decides.
  EXPECT_GT(CompareByLesson(&t[0], &t[1]), 0);
  // Lesson 5 comes after lesson 3 although ma1 is the lower reading; the reading counts only
  // within one lesson.
  EXPECT_GT(CompareByLesson(&t[2], &t[0]), 0);
  EXPECT_EQ(CompareByLesson(&t[3], &t[3]), 0);
}

// The ninth field sets the reading directly. 32767 minus -32768 is 65535, which as a 16-bit number
// is -1, so a comparison that subtracts in 16 bits would turn the order around.
TEST_F(Ordering, ExtremeFieldsDoNotOverflow) {
  BuildCharTable(
      {{kA, "", "", 0, 1, -32768, 0, 0, 32767}, {kA, "", "", 0, 1, 32767, 0, 0, -32768}});
  EXPECT_GT(CompareByReading(&CharTable[0], &CharTable[1]), 0);
  EXPECT_LT(CompareByLesson(&CharTable[0], &CharTable[1]), 0);
}

// Every record of the table as one string (its text, reading, lesson, count
// and character), in string order: the same set whatever order the table is in.
std::vector<std::string> SortedRecords() {
  std::vector<std::string> records;
  for (int i = 0; i < Header.EntryCount; ++i) {
    const CharEntry& e = CharTable[i];
    records.push_back(std::string(e.Text) + "/" + std::to_string(e.Reading) + "/" +
                      std::to_string(e.Lesson) + "/" + std::to_string(e.RightCount) + "/" +
                      std::string(reinterpret_cast<const char*>(e.Code), 2));
  }
  std::sort(records.begin(), records.end());
  return records;
}

// Sorts a table of many entries, each carrying its own text, and checks the
// order and that every record moved whole.
TEST_F(Ordering, SortKeepsEveryRecordWholeInEachOrder) {
  const std::string codes[] = {kYi, kZhong, kA, kMa, kComma};
  // With five characters and seven syllables the pairs repeat every 35 entries, so the 2000
  // entries hold many equal keys. The scattered lessons take only the values 0 to 22.
  const char* syllables[] = {"a1", "ma1", "ma3", "ma5", "man2", "yi1", "zhong1"};
  struct Case {
    const char* name;
    EntryComparator compare;
    int pattern;  // 0 scattered, 1 ascending, 2 descending, 3 all equal
  };
  const Case cases[] = {{"reading", CompareByReading, 0},
                        {"code", CompareByCode, 0},
                        {"lesson", CompareByLesson, 0},
                        {"lesson ascending", CompareByLesson, 1},
                        {"lesson descending", CompareByLesson, 2},
                        {"all equal", CompareByLesson, 3}};
  // Input already in order or reversed is where a partitioning sort with badly chosen pivots is
  // slowest. In the last case every lesson is 4, so the comparison falls back on the seven
  // readings.
  for (const Case& c : cases) {
    std::vector<TableRow> rows;
    for (int i = 0; i < 2000; ++i) {
      const int lesson = c.pattern == 1   ? i
                         : c.pattern == 2 ? 2000 - i
                         : c.pattern == 3 ? 4
                                          : (i * 7919) % 23;
      rows.push_back({codes[(i * 31) % 5], syllables[(i * 17) % 7], "t" + std::to_string(i), i % 9,
                      1, lesson});
    }
    BuildCharTable(rows);
    // What each text belonged to before the sort.
    const std::vector<std::string> before = SortedRecords();
    SortEntries(CharTable, Header.EntryCount, c.compare);
    for (int i = 1; i < Header.EntryCount; ++i) {
      // Checking neighbours is enough for the whole order. Zero is allowed, and entries with equal
      // keys may end in any sequence.
      EXPECT_LE(c.compare(&CharTable[i - 1], &CharTable[i]), 0) << c.name << " at " << i;
    }
    // The order alone would also hold if one entry had been copied over all others; the unique
    // texts reveal a lost or doubled record.
    EXPECT_EQ(before, SortedRecords()) << c.name;
  }
}

TEST_F(Ordering, SortOfNoneOrOneEntry) {
  BuildCharTable({});
  SortEntries(CharTable, 0, CompareByReading);
  BuildCharTable({{kA, "a1", "only"}});
  SortEntries(CharTable, 1, CompareByReading);
  EXPECT_EQ(TableTexts(), std::vector<std::string>{"only"});
}

// The table is ascending by lesson and by reading at once, so it serves both range functions. Both
// bounds are inclusive, and an empty range comes back with last one below first: lesson 6 would
// stand at index 3, which gives 3 and 2.
TEST_F(Ordering, RangesAreTheBlocksBetweenTheBounds) {
  BuildCharTable({{kA, "a1", "", 0, 1, 3},
                  {kMa, "ma1", "", 0, 1, 5},
                  {kMa, "ma3", "", 0, 1, 5},
                  {kZhong, "zhong1", "", 0, 1, 7}});
  struct Case {
    const char* name;
    void (*range)(int, int, int*, int*);
    int low, high, first, last;
  };
  const Case cases[] = {
      {"lesson 5", RangeByLesson, 5, 5, 1, 2},
      {"lesson 6: empty", RangeByLesson, 6, 6, 3, 2},
      {"lesson below all", RangeByLesson, 1, 1, 0, -1},
      {"lesson above all", RangeByLesson, 9, 9, 4, 3},
      {"every lesson", RangeByLesson, -32768, 32767, 0, 3},
      {"readings ma1..ma3", RangeByReading, 1, 2, 1, 2},
      {"last before first", RangeByReading, 2, 1, 2, 1},
      {"equal bounds", RangeByReading, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // No case expects -7, so both results must be written, also for an empty range.
    int first = -7, last = -7;
    c.range(c.low, c.high, &first, &last);
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
  }
}

TEST_F(Ordering, RangeByCodeAfterTheSortByCode) {
  BuildCharTable({{kZhong, "zhong1", ""},
                  {kComma, "ma1", ""},
                  {kMa, "ma3", ""},
                  {kA, "a1", ""},
                  {kMa, "ma1", ""},
                  {kYi, "yi1", ""}});
  // The range is a block only in a table sorted by the same key. The sort gives ， 啊 妈 (ma1) 妈
  // (ma3) 一 中, so 妈 to 一 is indexes 2 to 4.
  SortEntries(CharTable, Header.EntryCount, CompareByCode);
  int first, last;
  RangeByCode(CodeIndex(kMa.c_str()), CodeIndex(kYi.c_str()), &first, &last);
  ASSERT_EQ(last - first + 1, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CharTable[first].Code), 2), kMa);
  EXPECT_EQ(CharTable[first].Reading, ReadingOf("ma1")) << "ties by reading";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CharTable[last].Code), 2), kYi);
  // Symbols have an index below 0, so the lower bound must be negative to take in the comma.
  RangeByCode(-32768, 32767, &first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 5);
}

TEST_F(Ordering, ReadingBoundsFromTypedSyllables) {
  struct Case {
    const char* typed;
    bool found;
    int lower, upper;  // lines, -1 for past the last line
  };
  const Case cases[] = {
      {"ma3", true, 2, 2},  {"MA3", true, 2, 2},  {"ma", true, 1, 3},  {"m", true, 1, 4},
      {"man", true, 4, 4},  {"", true, 0, -1},    {"  ", true, 0, -1}, {"a1", true, 0, 0},
      {"xyz", false, 0, 0}, {"ma4", false, 0, 0},
  };
  for (const Case& c : cases) {
    int lower = -9, upper = -9;
    EXPECT_EQ(LowerReadingBound(c.typed, &lower), c.found) << c.typed;
    EXPECT_EQ(UpperReadingBound(c.typed, &upper), c.found) << c.typed;
    if (!c.found) continue;
    EXPECT_EQ(lower, c.lower) << c.typed;
    // Blank input leaves the range open at the top: the upper bound is the line count, 7, not the
    // last line, 6.
    EXPECT_EQ(upper, c.upper < 0 ? PinyinLineCount : c.upper) << c.typed;
  }
}

TEST(OrderingUmlaut, VStandsForUColon) {
  LoadPinyinLines({"lu4\t\xC2\xB7", "lu:4\t\xC2\xCC", "lu:e4\t\xC2\xD4"});
  int lower = -1, upper = -1;
  ASSERT_TRUE(LowerReadingBound("lv4", &lower));
  ASSERT_TRUE(UpperReadingBound("lv", &upper));
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 1) << "lv is lu:4 in any tone, not lu:e4";
  // This test loads its own three lines without the fixture, so it has to release them itself.
  ReleasePinyinDictionary();
}

}  // namespace
