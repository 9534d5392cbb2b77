#include "quiz/quiz_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/entry_keys.h"
#include "app/reading_aloud.h"
#include "data/dataset.h"
#include "input/input_field.h"
#include "input/pinyin_entry.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "quiz/choices.h"
#include "quiz/question_kinds.h"
#include "quiz/selection.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

namespace {

constexpr int kMessagePause_s = 2;
constexpr int kAnswerPause_s = 1;
constexpr int kLastWrongPause_s = 3;
constexpr int kAttempts = 3;

// A phrase entry: its text has "=" and, after the first one, a meaning. A
// word taken from the suggestions and left without its meaning ("__国=")
// would be asked with nothing to go on, or offered as a blank choice.
bool HasMeaning(const CharEntry& e) {
  const char* meaning = MeaningOf(e);
  return meaning[std::strspn(meaning, " \t")] != '\0';
}

// A line said over the caller's screen where the lesson prompt goes, for two
// seconds.
void SayAndReturn(int row, const char* message) {
  DrawMixedAt(20, row, message);
  PauseSeconds(kMessagePause_s);
}

// The score line, and the entry keys right of it (every other row is the
// question's or the prompt's).
void DrawScore(const char* line) {
  DrawMixedAt(30, 0, line);
  DrawTextAt(ScreenColumns + 1 - static_cast<int>(sizeof kEntryKeysHelp - 1), 0, kEntryKeysHelp);
}

void DrawFrame(int kind) {
  const int u = MenuSpacing;
  cleardevice();
  DrawScore("Right:  0   Wrong:  0");
  DrawTextAt(0, 2 * u, "Character:");
  DrawTextAt(0, 4 * u, "Pronunciation:");
  DrawTextAt(0, 5 * u, "Meaning");
  DrawTextAt(25, PromptRow(kind), KindPrompt(kind));
}

// The entry of the question judged last: F6 says it again, F8 shows its
// strokes.
int last_judged = -1;
int LastJudged() { return last_judged; }

void SayJudged(int slot) {
  last_judged = slot;
  SayEntry(slot);
}

// While a quiz runs: its current entry, and no syllable said as it is typed
// in the pinyin entry, which would give the answer away (the pinyin entry's
// hook is put back at the end).
struct QuizSpeaks {
  CurrentEntryScope current_entry{LastJudged};
  void (*reading_typed)(int) = ReadingTyped;
  QuizSpeaks() {
    last_judged = -1;
    ReadingTyped = nullptr;
  }
  ~QuizSpeaks() { ReadingTyped = reading_typed; }
  QuizSpeaks(const QuizSpeaks&) = delete;
  QuizSpeaks& operator=(const QuizSpeaks&) = delete;
};

struct Score {
  int right = 0;  // questions right at the first attempt
  int wrong = 0;  // questions whose first attempt was wrong
};

// One question about entry p, up to three attempts, each scored at once, so
// that a quit request in a pause or a key wait finds every answer counted.
void AskQuestion(Question& question, Score& score) {
  const int u = MenuSpacing;
  CharEntry& entry = CharTable[question.p];
  if (IsKnown(entry)) Header.KnownCount--;
  try {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      const bool right = AskAttempt(question, attempt);
      if (right) {
        DrawTextAt(35, u, "CORRECT");
        entry.RightCount++;
        entry.LastRight = static_cast<std::uint8_t>(Header.QuizCounter & 0xFF);
        if (attempt == 0) score.right++;
      } else {
        DrawTextAt(35, u, "WRONG");
        entry.WrongCount++;
        if (attempt == 0) score.wrong++;
      }
      // The question is over (the answer shown after the last wrong one):
      // now it may be heard.
      if (right || attempt == kAttempts - 1) SayJudged(question.p);
      PauseSeconds(right ? kAnswerPause_s
                         : (attempt == kAttempts - 1 ? kLastWrongPause_s : kAnswerPause_s));
      ClearLineFrom(35, u);
      if (question.kind == kTypeReading) {
        ClearLineFrom(16, 4 * u);
        ClearLineFrom(16, 4 * u + 1);
      }
      if (right) break;
    }
  } catch (const QuitRequest&) {
    if (IsKnown(entry)) Header.KnownCount++;
    throw;
  }
  char line[40];
  std::snprintf(line, sizeof line, "Right: %2d   Wrong: %2d", score.right, score.wrong);
  DrawScore(line);
  ClearQuestionArea(question.kind);
  if (IsKnown(entry)) Header.KnownCount++;
}

}  // namespace

int LessonNumberOf(const char* typed) {
  int i = 0;
  while (typed[i] == ' ') ++i;
  bool negative = false;
  if (typed[i] == '-' || typed[i] == '+') negative = typed[i++] == '-';
  long value = 0;
  for (; typed[i] >= '0' && typed[i] <= '9' && value < 100000000; ++i) {
    value = value * 10 + (typed[i] - '0');
  }
  if (negative) value = -value;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

void RunQuiz(int mode, int kind) {
  const int u = MenuSpacing;
  QuizSpeaks speaks;
  Header.QuizCounter++;
  if (kind < 0 || kind >= kQuestionKinds) kind = 0;

  const int count =
      AsksPhrases(kind) ? GatherToFront(HasMeaning, Header.EntryCount) : Header.EntryCount;
  // Nothing to ask, or nothing to choose from: said, and no entry is shown.
  if (count < 2) {
    ClearRowsFrom(3 * u + 4);
    // The phrases' message only where the entries would do for another kind.
    const bool phrases_lack = AsksPhrases(kind) && Header.EntryCount >= 2;
    SayAndReturn(3 * u + 4, phrases_lack ? kTooFewPhrases : kTooFewEntries);
    return;
  }

  int p = 0;
  int lesson = 0;
  if (mode == kModeByLesson) {
    ClearRowsFrom(3 * u + 4);
    DrawMixedAt(20, 3 * u + 4, "Enter lesson to use for quizzing: ");
    char typed[7] = {};
    InputField(57, 3 * u + 4, typed, sizeof typed);
    lesson = LessonNumberOf(typed);
    if (GatherLesson(lesson, count) == 0) {
      char message[60];
      std::snprintf(message, sizeof message, "No entries found for lesson %d!!", lesson);
      SayAndReturn(3 * u + 5, message);
      return;
    }
  } else {
    p = SelectForMode(mode, count);
  }

  Question question;
  question.kind = kind;
  question.candidate_count = count;
  question.choice_count = std::min(count - 1, kMaxChoices);
  // PickMeaning's meanings stand one a row from row 6u, above the prompt.
  if (kind == kPickMeaning) {
    question.choice_count = std::max(1, std::min<int>(question.choice_count, MessageRow - 6 * u));
  }

  // The phrase kinds score every candidate's phrase at each question: its
  // sounds are taken once, for the whole quiz (also when it is left by a
  // quit request).
  struct HeldSounds {
    explicit HeldSounds(bool hold, int n) {
      if (hold) HoldPhraseSounds(n);
    }
    ~HeldSounds() { DropPhraseSounds(); }
  } held(kind == kPickPhrase || kind == kPickMeaning, count);

  DrawFrame(kind);
  Score score;
  for (int q = 0; q < Header.QuizSize; ++q) {
    question.p = p;
    AskQuestion(question, score);
    p = NextQuizEntry(mode, p, count, lesson);
  }
}
