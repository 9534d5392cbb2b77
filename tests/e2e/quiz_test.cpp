// Quizzes on the real binary, headless, with the real data files: each kind
// answered wrong three times, then (the same run again: same dataset, keys and
// clock give the same quiz) right, wrong three times and right at the third
// attempt, the screens read back and the saved statistics and order checked;
// a quiz-only run of two lesson quizzes; a lesson without entries; an empty
// dataset; and the window closed or a signal in the middle of a quiz.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/pinyin_dictionary.h"
#include "support/dataset_bytes.h"
#include "support/gb_utf8.h"
#include "support/harness.h"
#include "support/pinyin_keys.h"
#include "support/quiz_clock.h"

namespace {

constexpr int kQuizSize = 3;

// A row as the learner reads it without the other forms: "[" + one
// character + "]" after each character is dropped.
std::string MainForms(const std::string& row) {
  std::string out;
  for (std::size_t i = 0; i < row.size();) {
    if (row[i] == '[' && i + 4 < row.size() && static_cast<std::uint8_t>(row[i + 1]) >= 0xE0 &&
        row[i + 4] == ']') {
      i += 5;
      continue;
    }
    out += row[i++];
  }
  return out;
}

// The phrase of a text: up to "=", "__" as the character.
std::string PhraseOf(const EntrySpec& e) {
  std::string phrase = e.text.substr(0, e.text.find('='));
  for (std::size_t at; (at = phrase.find("__")) != std::string::npos;)
    phrase.replace(at, 2, e.code);
  return phrase;
}

// The digit of the choice that shows `wanted` in text of items "d. item".
char DigitOf(const std::string& text, const std::string& wanted) {
  for (char d = '1'; d <= '7'; ++d) {
    const std::string item = std::string(1, d) + ". " + wanted;
    for (std::size_t at = text.find(item); at != std::string::npos; at = text.find(item, at + 1)) {
      const std::size_t after = at + item.size();
      if (after == text.size() || text[after] == ' ' ||
          (text[after] >= '1' && text[after] <= '7')) {
        return d;
      }
    }
  }
  return 0;
}

const char* const kPrompts[] = {
    "Enter pinyin and choose right character", "Choose character from list.",
    "Enter pinyin for this character",         "Pick correct phrase for this meaning",
    "Pick correct phrase for this meaning",    "Pick correct meaning for this phrase",
};

class QuizEndToEnd : public RealPinyinTest {
 protected:
  // The starter dataset, asking kQuizSize questions a quiz.
  static std::string Starter() {
    std::string bytes = ReadWholeFile(SharePath("STARTER.DAT"));
    return bytes.replace(6, 2, Word(kQuizSize));
  }

  RunResult Run(const std::vector<std::string>& args, const std::string& keys,
                const std::string& clock = "", const std::string& adapter = "vga") {
    RunOptions options = OptionsIn(dir_, args, keys);
    if (!clock.empty()) options.env["TAVILU_CLOCK"] = clock;
    options.env["TAVILU_ADAPTER"] = adapter;
    return RunTavilu(options);
  }

  std::vector<std::string> Shot(const std::string& name) {
    return ShotText(dir_.File(name + ".png"));
  }

  TempDir dir_;
};

class QuizKindEndToEnd : public QuizEndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(QuizKindEndToEnd, WrongRightAndRightAtTheThirdAttempt) {
  const int kind = GetParam();
  const std::string clock = ClockForQuizKind(kind);
  const std::string start = Starter();
  constexpr int u = 3;                       // VGA
  constexpr const char* kWrong = "<Enter>";  // a wrong answer of every kind

  // Wrong three times at each question.
  WriteWholeFile(dir_.File("MINE.DAT"), start);
  std::string keys;
  for (int q = 1; q <= kQuizSize; ++q)
    keys += "<shot q" + std::to_string(q) + ">" + kWrong + kWrong + kWrong;
  RunResult run = Run({"-q4", "MINE"}, keys, clock);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const DatasetContents wrong = ParseDatasetBytes(ReadWholeFile(dir_.File("MINE.DAT")));
  const DatasetContents before = ParseDatasetBytes(start);
  EXPECT_EQ(wrong.header[2], before.header[2] + 1) << "QuizCounter";
  // By oldest: the asked entries are at the front, in the order asked.
  std::vector<std::vector<std::string>> screens;
  for (int q = 0; q < kQuizSize; ++q) {
    const EntrySpec& e = wrong.entries[q];
    EXPECT_EQ(e.wrong, 1 + 3) << "question " << q + 1;
    EXPECT_EQ(e.right, 0);
    EXPECT_EQ(e.last_right, 0);
    screens.push_back(Shot("q" + std::to_string(q + 1)));
    ASSERT_GT(screens.back().size(), 28u);
    if (kind == 0) {
      // The prompt stands on HelpRow, crossed by the rule of the pinyin
      // entry below it, which screentext does not read through.
      EXPECT_EQ(screens.back()[28].rfind("拼音", 0), 0u) << screens.back()[28];
    } else {
      EXPECT_EQ(screens.back()[28].find(kPrompts[kind]), 25u) << screens.back()[28];
    }
    EXPECT_EQ(screens.back()[2 * u].rfind("Character:", 0), 0u);
  }
  for (std::size_t i = kQuizSize; i < wrong.entries.size(); ++i) {
    EXPECT_EQ(wrong.entries[i].wrong, 1) << "entry " << i << " was not asked";
  }

  // The right answer of each question, from what its screen showed.
  std::vector<std::string> right;
  for (int q = 0; q < kQuizSize; ++q) {
    const EntrySpec& e = wrong.entries[q];
    const std::vector<std::string>& rows = screens[q];
    std::string answer;
    if (kind == 0) {
      answer = PickKeys(e.reading, e.code);
    } else if (kind == 2) {
      answer = Syllable(e.reading) + "<Enter>";
    } else {
      std::string text;
      std::string wanted;
      if (kind == 1) {
        for (int r = 3 * u; r < 4 * u; ++r) text += rows[r].size() > 5 ? rows[r].substr(5) : "";
        wanted = GbToUtf8(e.code);
      } else if (kind == 3 || kind == 4) {
        for (int r = 2 * u; r < 4 * u; ++r) text += rows[r].size() > 11 ? rows[r].substr(11) : "";
        wanted = GbToUtf8(PhraseOf(e));
      } else {
        for (int r = 6 * u; r < 28; ++r)
          text += (rows[r].size() > 1 ? rows[r].substr(1) : "") + " ";
        const std::string meaning = e.text.substr(e.text.find('=') + 1);
        wanted = meaning.substr(0, 40);
        // "d.  meaning": one space more than the other kinds' items.
        for (std::size_t at; (at = text.find(".  ")) != std::string::npos;)
          text.replace(at, 3, ". ");
      }
      const char digit = DigitOf(MainForms(text), wanted);
      ASSERT_NE(digit, 0) << "question " << q + 1 << ": " << wanted << " not in " << text;
      answer = std::string(1, digit);
    }
    right.push_back(answer);
  }

  // The same quiz: right, wrong three times, right at the third attempt.
  WriteWholeFile(dir_.File("MINE.DAT"), start);
  keys = "<shot p1>" + right[0] + "<shot p2>" + kWrong + kWrong + kWrong + "<shot p3>" + kWrong +
         kWrong + right[2];
  run = Run({"-q4", "MINE"}, keys, clock);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const DatasetContents saved = ParseDatasetBytes(ReadWholeFile(dir_.File("MINE.DAT")));
  EXPECT_EQ(Shot("p1"), screens[0]) << "the same dataset, keys and clock give the same quiz";
  EXPECT_EQ(Shot("p2")[0],
            "                              Right:  1   Wrong:  0  F6=Say F7=Speech F8=Strokes");
  EXPECT_EQ(Shot("p3")[0],
            "                              Right:  1   Wrong:  1  F6=Say F7=Speech F8=Strokes");
  for (int q = 0; q < kQuizSize; ++q) EXPECT_EQ(saved.entries[q].code, wrong.entries[q].code);
  const int stamp = saved.header[2] & 0xFF;
  EXPECT_EQ(saved.entries[0].right, 1);
  EXPECT_EQ(saved.entries[0].wrong, 1);
  EXPECT_EQ(saved.entries[0].last_right, stamp);
  EXPECT_EQ(saved.entries[1].right, 0);
  EXPECT_EQ(saved.entries[1].wrong, 4);
  EXPECT_EQ(saved.entries[1].last_right, 0);
  EXPECT_EQ(saved.entries[2].right, 1);
  EXPECT_EQ(saved.entries[2].wrong, 3);
  EXPECT_EQ(saved.entries[2].last_right, stamp);
  EXPECT_EQ(saved.header[7], 0) << "KnownCount";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, QuizKindEndToEnd, ::testing::Range(0, 6));

TEST_F(QuizEndToEnd, TwoLessonQuizzesFromTheCommandLine) {
  WriteWholeFile(dir_.File("MINE.DAT"), Starter());
  std::string answers;
  for (int i = 0; i < 3 * kQuizSize; ++i) answers += "<Enter>";
  const RunResult run = Run({"-q5", "-n2", "MINE"}, "3<Enter>" + answers + "3<Enter>" + answers);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const DatasetContents saved = ParseDatasetBytes(ReadWholeFile(dir_.File("MINE.DAT")));
  EXPECT_EQ(saved.header[2], 2) << "two quizzes";
  int wrong_answers = 0;
  for (const EntrySpec& e : saved.entries) {
    if (e.wrong > 1) {
      EXPECT_EQ(e.lesson, 3) << "only lesson 3 was asked";
    }
    wrong_answers += e.wrong - 1;
  }
  EXPECT_EQ(wrong_answers, 2 * 3 * kQuizSize);
}

TEST_F(QuizEndToEnd, ALessonWithoutEntriesAsksNothing) {
  const std::string start = Starter();
  WriteWholeFile(dir_.File("MINE.DAT"), start);
  // A kind of the whole table, so that no phrase gathering moves entries.
  const RunResult run = Run({"MINE"},
                            "5"
                            "99<Enter>"
                            "<shot menu>"
                            "9",
                            ClockForQuizKind(2));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string saved = ReadWholeFile(dir_.File("MINE.DAT"));
  EXPECT_EQ(HeaderWord(saved, 2), 1) << "QuizCounter";
  EXPECT_EQ(saved.substr(kHeaderBytes), start.substr(kHeaderBytes)) << "no entry moved or scored";
  EXPECT_EQ(Shot("menu")[3].find("1. Edit Characters"), 20u) << "back at the menu";
}

TEST_F(QuizEndToEnd, AnEmptyDatasetAsksNothing) {
  std::string empty(kHeaderBytes, '\0');
  empty.replace(6, 2, Word(10));
  empty.replace(8, 2, Word(1));
  empty.replace(22, 2, Word(11));
  for (int kind : {0, 4}) {
    WriteWholeFile(dir_.File("EMPTY.DAT"), empty);
    const RunResult run = Run({"-q2", "EMPTY"}, "", ClockForQuizKind(kind));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string saved = ReadWholeFile(dir_.File("EMPTY.DAT"));
    EXPECT_EQ(HeaderWord(saved, 0), 0);
    EXPECT_EQ(HeaderWord(saved, 2), 1) << "QuizCounter rises all the same";
  }
}

TEST_F(QuizEndToEnd, ClosingOrASignalInAQuizSavesTheAnswersSoFar) {
  struct Case {
    const char* what;
    const char* keys;
    int signal;
  } cases[] = {
      {"closing the window", "ma<BS><BS><Enter><close>", 0},
      {"SIGTERM", "x<Enter><shot waiting><hold>", SIGTERM},
  };
  const std::string start = Starter();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteWholeFile(dir.File("MINE.DAT"), start);
    RunOptions options = OptionsIn(dir, {"-q4", "MINE"}, c.keys);
    options.env["TAVILU_CLOCK"] = ClockForQuizKind(2);  // TypeReading: Enter ends each attempt
    const RunResult run =
        c.signal != 0 ? RunTaviluSignalledAt(options, "waiting", c.signal) : RunTavilu(options);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const DatasetContents saved = ParseDatasetBytes(ReadWholeFile(dir.File("MINE.DAT")));
    EXPECT_EQ(saved.header[2], 1) << "QuizCounter";
    EXPECT_EQ(saved.entries[0].wrong, 2) << "the one answer given";
    int answers = 0;
    for (const EntrySpec& e : saved.entries) answers += e.right + e.wrong - 1;
    EXPECT_EQ(answers, 1);
  }
}

}  // namespace
