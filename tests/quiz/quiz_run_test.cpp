// The quiz run on queued keys, with graphics on a backend that keeps what each
// key wait and each pause showed: the frame, the feedback and its pauses, the
// statistics, KnownCount and QuizCounter, the lesson prompt, too few entries,
// and a quit in the middle of a quiz.
#include "quiz/quiz_run.h"

#include <cstring>
#include <memory>

#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "quiz/choices.h"
#include "quiz/question_kinds.h"
#include "quiz/selection.h"
#include "quiz_fixture.h"
#include "screen/dual_display.h"
#include "screen/graphics_setup.h"
#include "screentext/screentext.h"

namespace {

// What the screen said at one wait of the program.
struct Wait {
  bool pause = false;
  int seconds = 0;
  std::vector<std::string> rows;
};

// Queued keys first; once they are used up the next key read is a quit
// request. Every key wait and pause keeps the screen's text.
class RecordingBackend : public Backend {
 public:
  explicit RecordingBackend(std::vector<Wait>* waits) : waits_(waits) {}
  static inline bool read_text = true;  // the screen's text at each wait
  void Start(const std::string&, const Framebuffer&) override {}
  void Present(const Framebuffer& screen) override { shown_ = &screen; }
  int WaitKey() override {
    Record(false, 0);
    return kQuit;
  }
  bool Pause(int seconds) override {
    Record(true, seconds);
    return true;
  }
  void Wake() override {}
  void Stop() override { shown_ = nullptr; }

 private:
  void Record(bool pause, int seconds) {
    Wait wait;
    wait.pause = pause;
    wait.seconds = seconds;
    if (shown_ != nullptr && read_text) wait.rows = ReadFramebufferText(*shown_, "/nonexistent");
    waits_->push_back(wait);
  }
  std::vector<Wait>* waits_;
  const Framebuffer* shown_ = nullptr;
};

class QuizRunTest : public QuizTest {
 protected:
  void SetUp() override {
    QuizTest::SetUp();
    Start(Adapter::kVga);
  }
  void TearDown() override {
    RecordingBackend::read_text = true;
    ClearQueuedKeys();
    ClearQuitRequest();
    StopGraphics();
    UseBackend(CreateHeadlessBackend());
    QuizTest::TearDown();
  }

  void Start(Adapter adapter) {
    StopGraphics();
    waits_.clear();
    UseBackend(std::make_unique<RecordingBackend>(&waits_));
    SelectAdapter(adapter);
    Header.ForegroundColor = 15;
    Header.BackgroundColor = 1;
    Header.HighlightColor = 14;
    Header.DifferenceLevel = 4;
    ::testing::internal::CaptureStdout();
    const bool started = StartGraphics();
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
  }

  // Runs one quiz on the keys; true when it ended by itself (not by running
  // out of keys).
  bool Run(int mode, int kind, const std::string& keys) {
    ClearQueuedKeys();
    ClearQuitRequest();
    QueueKeys(keys.data(), static_cast<int>(keys.size()));
    try {
      RunQuiz(mode, kind);
    } catch (const QuitRequest&) {
      return false;
    }
    return true;
  }

  std::vector<Wait> Pauses() const {
    std::vector<Wait> pauses;
    for (const Wait& w : waits_) {
      if (w.pause) pauses.push_back(w);
    }
    return pauses;
  }

  static std::string Row(const Wait& w, int row) {
    return row < static_cast<int>(w.rows.size()) ? w.rows[row] : "";
  }

  static int KnownNow() {
    int known = 0;
    for (int i = 0; i < Header.EntryCount; ++i) known += IsKnown(CharTable[i]) ? 1 : 0;
    return known;
  }

  std::vector<Wait> waits_;
};

TEST_F(QuizRunTest, RightFirstWrongThriceAndRightAtTheThird) {
  Header.QuizSize = 3;
  Header.QuizCounter = 0x1FF;  // the quiz is number 0x200: stamp 0x00
  BuildCharTable({{MA, "ma1", "a", 2, 1, 1, 10},
                  {BA, "ba1", "b", 2, 1, 1, 20},
                  {SHI, "shi1", "c", 2, 1, 1, 30}});
  // By oldest: a, b, c. TypeReading: the syllable and Enter.
  ASSERT_TRUE(Run(kModeByOldest, kTypeReading,
                  "ma1\r"
                  "x\r"
                  "Ma1\r"
                  "ba1 \r"
                  "x\r"
                  "\r"
                  "shi1\r"));

  EXPECT_EQ(Header.QuizCounter, 0x200);
  const CharEntry& a = CharTable[0];
  const CharEntry& b = CharTable[1];
  const CharEntry& c = CharTable[2];
  EXPECT_EQ(std::string(a.Text) + b.Text + c.Text, "abc");
  EXPECT_EQ(a.RightCount, 3);
  EXPECT_EQ(a.WrongCount, 1);
  EXPECT_EQ(a.LastRight, 0x00);
  EXPECT_EQ(b.RightCount, 2);
  EXPECT_EQ(b.WrongCount, 4) << "a capital letter and a trailing space are wrong";
  EXPECT_EQ(b.LastRight, 20) << "not stamped";
  EXPECT_EQ(c.RightCount, 3);
  EXPECT_EQ(c.WrongCount, 3);
  EXPECT_EQ(c.LastRight, 0x00);

  const std::vector<Wait> pauses = Pauses();
  ASSERT_EQ(pauses.size(), 7u);
  const char* feedback[] = {"CORRECT", "WRONG", "WRONG", "WRONG", "WRONG", "WRONG", "CORRECT"};
  const int seconds[] = {1, 1, 1, 3, 1, 1, 1};
  const int u = MenuSpacing;
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(Row(pauses[i], u), std::string(35, ' ') + feedback[i]) << "pause " << i;
    EXPECT_EQ(pauses[i].seconds, seconds[i]) << "pause " << i;
  }
  // The third wrong answer shows the reading during its pause.
  EXPECT_EQ(Row(pauses[3], 4 * u).substr(0, 19), "Pronunciation:  ba1");
  // The score after each question, at the next question's first pause.
  EXPECT_EQ(Row(pauses[0], 0),
            std::string(30, ' ') + "Right:  0   Wrong:  0  F6=Say F7=Speech F8=Strokes");
  EXPECT_EQ(Row(pauses[1], 0),
            std::string(30, ' ') + "Right:  1   Wrong:  0  F6=Say F7=Speech F8=Strokes");
  EXPECT_EQ(Row(pauses[4], 0),
            std::string(30, ' ') + "Right:  1   Wrong:  1  F6=Say F7=Speech F8=Strokes");
}

TEST_F(QuizRunTest, KnownCountFollowsEntriesCrossingTheRule) {
  Header.QuizSize = 1;
  Header.QuizCounter = 10;
  // a is known (16 right, 5 wrong) and stays so at one wrong and one right
  // answer; b (15 right, 1 wrong) becomes known at a right one; a stops being
  // known after three wrong ones.
  BuildCharTable({{MA, "ma1", "a", 16, 5, 1, 1}, {BA, "ba1", "b", 15, 1, 1, 2}});
  ASSERT_EQ(Header.KnownCount, 1);
  ASSERT_TRUE(Run(kModeByOldest, kTypeReading, "x\rma1\r"));
  EXPECT_EQ(CharTable[0].WrongCount, 6);
  EXPECT_EQ(Header.KnownCount, 1);
  // b is the oldest now (a was stamped 11).
  ASSERT_TRUE(Run(kModeByOldest, kTypeReading, "ba1\r"));
  EXPECT_EQ(Header.KnownCount, KnownNow());
  EXPECT_EQ(Header.KnownCount, 2);
  ASSERT_TRUE(Run(kModeByOldest, kTypeReading, "x\rx\rx\r"));
  EXPECT_EQ(Header.KnownCount, KnownNow());
  EXPECT_EQ(Header.KnownCount, 1);
}

TEST_F(QuizRunTest, FewerThanTwoCandidatesAskNothing) {
  struct Case {
    int kind;
    std::vector<TableRow> rows;
    const char* message;
  } cases[] = {
      {kTypeCharacter, {}, kTooFewEntries},
      {kTypeReading, {{MA, "ma1", "__=one"}}, kTooFewEntries},
      {kPickMeaning, {{MA, "ma1", "__=one"}, {BA, "ba1", "no meaning"}}, kTooFewPhrases},
      {kPickPhrase, {}, kTooFewEntries},  // no entries at all: not a matter of meanings
      // A word left without its meaning, or with blanks only, is no phrase
      // entry: it would be asked with no meaning, or shown as a blank choice.
      {kPickMeaning, {{MA, "ma1", "__=one"}, {BA, "ba1", "__\xB0\xCB="}}, kTooFewPhrases},
      {kPickPhrase, {{MA, "ma1", "__=one"}, {BA, "ba1", "__= \t"}}, kTooFewPhrases},
      {kPickFill, {{MA, "ma1", "__="}, {BA, "ba1", "__=two"}}, kTooFewPhrases},
  };
  for (const Case& c : cases) {
    BuildCharTable(c.rows);
    waits_.clear();
    const int counter = Header.QuizCounter;
    ASSERT_TRUE(Run(kModeRandom, c.kind, "")) << "no key is read";
    EXPECT_EQ(Header.QuizCounter, counter + 1);
    ASSERT_EQ(waits_.size(), 1u);
    EXPECT_EQ(waits_[0].seconds, 2);
    EXPECT_EQ(Row(waits_[0], 3 * MenuSpacing + 4), std::string(20, ' ') + c.message);
  }
}

TEST_F(QuizRunTest, ALessonWithoutEntries) {
  BuildCharTable(
      {{MA, "ma1", "a", 0, 1, 2}, {BA, "ba1", "b=2", 0, 1, 3}, {SHI, "shi1", "c=3", 0, 1, 3}});
  const std::vector<std::string> before = TableTexts();
  ASSERT_TRUE(Run(kModeByLesson, kTypeReading, "9\r"));
  EXPECT_EQ(TableTexts(), before) << "nothing moved";
  ASSERT_EQ(Pauses().size(), 1u);
  EXPECT_EQ(Pauses()[0].seconds, 2);
  EXPECT_EQ(Row(Pauses()[0], 3 * MenuSpacing + 5),
            std::string(20, ' ') + "No entries found for lesson 9!!");

  // Lesson 2 has an entry, but no phrase entry.
  waits_.clear();
  ASSERT_TRUE(Run(kModeByLesson, kPickFill, "2\r"));
  EXPECT_EQ(Row(Pauses()[0], 3 * MenuSpacing + 5),
            std::string(20, ' ') + "No entries found for lesson 2!!");
  EXPECT_NE(std::strchr(CharTable[0].Text, '='), nullptr) << "the phrases stay gathered";
  EXPECT_NE(std::strchr(CharTable[1].Text, '='), nullptr);
}

TEST_F(QuizRunTest, AQuitKeepsTheAnswersGivenSoFar) {
  Header.QuizSize = 5;
  BuildCharTable({{MA, "ma1", "a", 16, 5, 1, 1}, {BA, "ba1", "b", 0, 1, 1, 2}});
  // Right for a, one wrong answer for b, then the window is closed.
  EXPECT_FALSE(Run(kModeByOldest, kTypeReading, "ma1\rx\r"));
  EXPECT_EQ(CharTable[0].RightCount, 17);
  EXPECT_EQ(CharTable[1].WrongCount, 2);
  EXPECT_EQ(Header.KnownCount, KnownNow()) << "the entry being asked is counted again";
  EXPECT_EQ(Header.KnownCount, 1);
}

TEST_F(QuizRunTest, AnExtendedKeyIsOneWrongAnswer) {
  Header.QuizSize = 1;
  BuildCharTable({{MA, "ma1", "a"}, {BA, "ba1", "b", 0, 1, 1, 9}});
  // TypeCharacter: F1 ends the pinyin entry, its scan code goes with it.
  ASSERT_TRUE(Run(kModeByOldest, kTypeCharacter, std::string("\0;", 2) + "ma10"));
  EXPECT_EQ(CharTable[0].WrongCount, 2);
  EXPECT_EQ(CharTable[0].RightCount, 1);

  // PickCharacter: a key sending 0 then the code of the right digit is one
  // wrong answer, not a right one.
  BuildCharTable({{MA, "ma1", "a"}, {BA, "ba1", "b", 0, 1, 1, 9}, {SHI, "shi1", "c", 0, 1, 1, 9}});
  SeedRandom(11);
  const int right = CharacterChoices(0, 2, 3).RightPosition;
  SeedRandom(11);
  const char digit = static_cast<char>('1' + right);
  EXPECT_FALSE(Run(kModeByOldest, kPickCharacter, std::string(1, '\0') + digit))
      << "the second attempt waits for a key";
  EXPECT_EQ(CharTable[0].WrongCount, 2);
  EXPECT_EQ(CharTable[0].RightCount, 0);
}

// Whatever keys come, every kind's quiz goes on to its end: each attempt ends
// at some key, nothing is counted twice or lost, and KnownCount stays true.
TEST_F(QuizRunTest, AnyKeysLetEveryKindGoOnToItsEnd) {
  const std::string alphabet[] = {"1",
                                  "2",
                                  "3",
                                  "4",
                                  "5",
                                  "6",
                                  "7",
                                  "8",
                                  "9",
                                  "0",
                                  "\r",
                                  "\x1B",
                                  "\b",
                                  "m",
                                  "a",
                                  "x",
                                  "u:",
                                  ".",
                                  ",",
                                  "<",
                                  ">",
                                  std::string("\0H", 2),
                                  std::string("\0;", 2),
                                  "\x12",
                                  " "};
  RecordingBackend::read_text = false;  // only the pauses are counted
  for (int kind = 0; kind < kQuestionKinds; ++kind) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
      Header.QuizSize = 3;
      std::vector<TableRow> rows;
      for (int i = 0; i < 8; ++i) {
        rows.push_back({kQuizCodes[i], i % 2 ? "ma1" : "shi4",
                        "__" + std::string(kQuizCodes[7 - i]) + "=m" + std::to_string(i), 14 + i,
                        1 + i % 3, 1 + i % 2});
      }
      BuildCharTable(rows);
      int answers_before = 0;
      for (int i = 0; i < 8; ++i)
        answers_before += CharTable[i].RightCount + CharTable[i].WrongCount;
      std::uint32_t h = seed * 2654435761u;
      std::string keys;
      for (int k = 0; k < 600; ++k) {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        keys += alphabet[h % std::size(alphabet)];
      }
      SeedRandom(seed);
      waits_.clear();
      ASSERT_TRUE(Run(seed % 2 ? kModeRandom : kModeByPercentage, kind, keys))
          << "kind " << kind << ", seed " << seed << ": the keys ran out";
      int answers = 0;
      for (int i = 0; i < 8; ++i) answers += CharTable[i].RightCount + CharTable[i].WrongCount;
      EXPECT_GE(answers - answers_before, 3) << "kind " << kind << ", seed " << seed;
      EXPECT_LE(answers - answers_before, 9) << "kind " << kind << ", seed " << seed;
      EXPECT_EQ(static_cast<int>(Pauses().size()), answers - answers_before)
          << "one pause an answer";
      EXPECT_EQ(Header.KnownCount, KnownNow()) << "kind " << kind << ", seed " << seed;
    }
  }
}

// With the other form beside every character a choice line continues on the
// next row; no choice's digit may stand on one row and its character or
// phrase on the next.
TEST_F(QuizRunTest, ChoiceLinesKeepEachChoiceOnOneRow) {
  Header.DifferenceLevel = 0;  // both forms of every character
  std::vector<TableRow> rows;
  for (int i = 0; i < 8; ++i)
    rows.push_back({kQuizCodes[i], "ma1", "__" + std::string(kQuizCodes[7 - i]) + "=m"});
  BuildCharTable(rows);
  struct Case {
    int kind;
    ChoiceLineBuilder line;
    int col;
  } cases[] = {{kPickCharacter, CharacterLine, 5}, {kPickPhrase, PhraseLine, 11}};
  for (const Case& c : cases) {
    Question q;
    q.kind = c.kind;
    q.p = 0;
    q.choices.count = 7;
    for (int k = 0; k < 7; ++k) {
      q.choices.slots[k].entry = k;
      std::memcpy(q.choices.slots[k].code, CharTable[k].Code, 2);
    }
    int items = 0;
    const std::string line = c.line(q, 7, &items);
    ASSERT_EQ(items, 7);
    ASSERT_GT(DualDisplayRows(c.col, line.c_str()), 1) << "the line continues on a second row";
    auto row_after = [&](std::size_t bytes) {
      return DualDisplayRows(c.col, line.substr(0, bytes).c_str()) - 1;
    };
    for (int k = 0; k < 7; ++k) {
      const std::size_t digit = line.find(std::string(1, static_cast<char>('1' + k)) + ". ");
      ASSERT_NE(digit, std::string::npos) << line;
      // The digit's row is that of the first character of its choice.
      EXPECT_EQ(row_after(digit), row_after(digit + 3))
          << "kind " << c.kind << ", choice " << k + 1;
    }
  }
}

TEST_F(QuizRunTest, FrameAndMeaningsOnEveryAdapter) {
  struct Case {
    Adapter adapter;
    int spacing;
    int meanings;  // PickMeaning's lines: up to seven, above the message row
  } cases[] = {{Adapter::kVga, 3, 7}, {Adapter::kEga, 2, 7}, {Adapter::kCga, 1, 5}};
  for (const Case& c : cases) {
    Start(c.adapter);
    ASSERT_EQ(MenuSpacing, c.spacing);
    Header.QuizSize = 1;
    std::vector<TableRow> rows;
    for (int i = 0; i < 8; ++i)
      rows.push_back({kQuizCodes[i], "ma1", "__=meaning " + std::to_string(i)});
    BuildCharTable(rows);
    EXPECT_FALSE(Run(kModeRandom, kPickMeaning, ""));
    ASSERT_FALSE(waits_.empty());
    const Wait& w = waits_.back();
    const int u = c.spacing;
    EXPECT_EQ(Row(w, 2 * u).substr(0, 10), "Character:");
    EXPECT_EQ(Row(w, 4 * u), "Pronunciation:");
    EXPECT_EQ(Row(w, 5 * u), "Meaning");
    EXPECT_EQ(Row(w, MessageRow), std::string(25, ' ') + "Pick correct meaning for this phrase");
    for (int k = 0; k < c.meanings; ++k) {
      EXPECT_EQ(Row(w, 6 * u + k).substr(0, 13), " " + std::to_string(k + 1) + ".  meaning ")
          << "adapter spacing " << u << ", line " << k;
    }
    EXPECT_EQ(Row(w, 6 * u + c.meanings), c.meanings == 7 ? "" : Row(w, MessageRow));
  }
}

}  // namespace
