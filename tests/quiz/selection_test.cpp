// Choosing the entries of a quiz: the gathering, the smallest-first order and
// its keys, and each mode's walk.
#include "quiz/selection.h"

#include <algorithm>
#include <cstring>

#include "quiz/quiz_run.h"
#include "quiz_fixture.h"

namespace {

class SelectionTest : public QuizTest {};

bool Marked(const CharEntry& e) { return e.Text[0] == '+'; }

TEST_F(SelectionTest, GatherPutsEachFoundEntryInARandomEarlierPlace) {
  BuildCharTable({{MA, "ma1", "+a"}, {MA, "ma1", "-b"}, {MA, "ma1", "+c"}, {MA, "ma1", "+d"}});
  // The draws of the three found entries: RandomBelow(0), (1), (2).
  SeedRandom(77);
  RandomBelow(0);
  RandomBelow(1);
  const int third = RandomBelow(2);
  SeedRandom(77);

  EXPECT_EQ(GatherToFront(Marked, 4), 3);
  // a stays; c takes place 0 and pushes a to 1 and b to 2; d takes place
  // `third` and pushes the entry there to place 2, b to place 3.
  const std::vector<std::string> expected = third == 0
                                                ? std::vector<std::string>{"+d", "+a", "+c", "-b"}
                                                : std::vector<std::string>{"+c", "+d", "+a", "-b"};
  EXPECT_EQ(TableTexts(), expected);
}

TEST_F(SelectionTest, GatherKeepsEveryEntryAndOnlyLooksAtTheCount) {
  std::vector<TableRow> rows;
  for (int i = 0; i < 40; ++i)
    rows.push_back({MA, "ma1", (i % 3 == 0 ? "+" : "-") + std::to_string(i)});
  rows.push_back({MA, "ma1", "+outside"});
  BuildCharTable(rows);
  std::vector<std::string> before = TableTexts();

  EXPECT_EQ(GatherToFront(Marked, 40), 14);
  std::vector<std::string> after = TableTexts();
  for (int i = 0; i < 40; ++i) EXPECT_EQ(after[i][0] == '+', i < 14) << i << ": " << after[i];
  EXPECT_EQ(after[40], "+outside") << "past the count nothing moves";
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
}

TEST_F(SelectionTest, SuccessKeyIn16BitArithmetic) {
  struct Case {
    int right, wrong;
    std::uint16_t key;
  } cases[] = {
      {0, 1, 0},          // a new entry
      {5, 1, 500},        //
      {3, 2, 150},        // truncated
      {700, 1, 4464},     // 70000 wraps to 4464: a small key
      {400, 2, 52768},    // 40000 wraps to -25536, / 2 = -12768: a very large key
      {8192, -1, 32768},  // -32768 / -1, which a 16-bit division cannot hold
      {-5, 3, 65370},     // -166 taken unsigned
      {10, 0, 65535},     // never wrong: the largest key, asked last
      {0, 0, 65535},
  };
  for (const Case& c : cases) {
    CharEntry e{};
    e.RightCount = static_cast<std::int16_t>(c.right);
    e.WrongCount = static_cast<std::int16_t>(c.wrong);
    EXPECT_EQ(SuccessKey(e), c.key) << c.right << " right, " << c.wrong << " wrong";
  }
}

TEST_F(SelectionTest, SmallestFirstTakesTheLastOfEqualKeys) {
  Header.QuizSize = 3;
  BuildCharTable({{MA, "ma1", "a", 0, 1},
                  {MA, "ma1", "b", 5, 1},
                  {MA, "ma1", "c", 0, 1},
                  {MA, "ma1", "d", 1, 2},
                  {MA, "ma1", "e", 0, 3},
                  {MA, "ma1", "f", 700, 1}});
  SelectSmallestFirst(SuccessKey, 6);
  // Keys a 0, b 500, c 0, d 50, e 0, f 4464: e, then a (moved to the end by
  // the first swap), then c; the rest as the swaps left them.
  EXPECT_EQ(TableTexts(), (std::vector<std::string>{"e", "a", "c", "d", "b", "f"}));
}

TEST_F(SelectionTest, ByOldestComparesTheRawByteAfterTheCounterWraps) {
  Header.QuizSize = 2;
  // Answered in quiz 250, and in quiz 259 (stamp 3) after the wrap.
  BuildCharTable({{MA, "ma1", "old", 1, 1, 1, 250}, {MA, "ma1", "recent", 1, 1, 1, 3}});
  EXPECT_EQ(SelectForMode(kModeByOldest, 2), 0);
  EXPECT_EQ(TableTexts(), (std::vector<std::string>{"recent", "old"}));
}

TEST_F(SelectionTest, SmallestFirstOrdersNoMoreThanTheCandidates) {
  Header.QuizSize = 10;
  // No spare slot: a pass past the candidate set would leave the table.
  BuildCharTable({{MA, "ma1", "x", 9, 1}, {MA, "ma1", "y", 1, 1}, {MA, "ma1", "z", 0, 1}}, 0);
  SelectSmallestFirst(SuccessKey, 2);
  EXPECT_EQ(TableTexts(), (std::vector<std::string>{"y", "x", "z"}));
}

TEST_F(SelectionTest, NotKnownModeGathersTheUnknownFirst) {
  BuildCharTable({{MA, "ma1", "known1", 20, 1},
                  {MA, "ma1", "new1", 0, 1},
                  {MA, "ma1", "known2", 30, 2},
                  {MA, "ma1", "new2", 3, 1}});
  EXPECT_EQ(SelectForMode(kModeNotKnown, 4), 0);
  const std::vector<std::string> texts = TableTexts();
  EXPECT_EQ(texts[0].substr(0, 3), "new");
  EXPECT_EQ(texts[1].substr(0, 3), "new");

  // Every candidate known: nothing moves, and the walk starts at 0.
  BuildCharTable({{MA, "ma1", "a", 20, 1}, {MA, "ma1", "b", 20, 1}});
  EXPECT_EQ(SelectForMode(kModeNotKnown, 2), 0);
  EXPECT_EQ(TableTexts(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(SelectionTest, WalksOfEachMode) {
  BuildCharTable({{MA, "ma1", "a", 0, 1, 4},
                  {MA, "ma1", "b", 0, 1, 4},
                  {MA, "ma1", "c", 0, 1, 4},
                  {MA, "ma1", "d", 0, 1, 7}});
  struct Case {
    int mode, count, lesson;
    std::vector<int> walk;  // from entry 0
  } cases[] = {
      {kModeByPercentage, 4, 0, {1, 2, 3, 0, 1}},  // again from 0 at the end
      {kModeByOldest, 2, 0, {1, 0, 1, 0}},         // a candidate set smaller than QuizSize
      {kModeNotKnown, 3, 0, {1, 2, 0}},
      {kModeByLesson, 4, 4, {1, 2, 0, 1}},  // back at the first entry of another lesson
      {kModeByLesson, 2, 4, {1, 0}},        // or at the end of the candidate set
  };
  for (const Case& c : cases) {
    int p = 0;
    for (int expected : c.walk) {
      p = NextQuizEntry(c.mode, p, c.count, c.lesson);
      EXPECT_EQ(p, expected) << "mode " << c.mode << ", count " << c.count;
    }
  }
  for (int i = 0; i < 200; ++i) {
    const int p = NextQuizEntry(kModeRandom, 0, 3, 0);
    ASSERT_TRUE(p >= 0 && p < 3) << p;
  }
}

TEST_F(SelectionTest, LessonGatherAndTheTypedLessonNumber) {
  BuildCharTable({{MA, "ma1", "a", 0, 1, 2}, {MA, "ma1", "b", 0, 1, 3}, {MA, "ma1", "c", 0, 1, 3}});
  EXPECT_EQ(GatherLesson(3, 3), 2);
  EXPECT_EQ(CharTable[0].Lesson, 3);
  EXPECT_EQ(CharTable[1].Lesson, 3);
  EXPECT_EQ(GatherLesson(9, 3), 0);

  struct Case {
    const char* typed;
    int lesson;
  } cases[] = {{"12", 12}, {"", 0}, {"x3", 0}, {"7b", 7}, {" 5", 5}, {"-2", -2}, {"99999", -31073}};
  for (const Case& c : cases) EXPECT_EQ(LessonNumberOf(c.typed), c.lesson) << c.typed;
}

}  // namespace
