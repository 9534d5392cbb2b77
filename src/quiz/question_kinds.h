// The six question kinds: what each attempt shows, how the answer is entered
// and judged, and what the third wrong attempt reveals. The frame, the
// feedback, the pauses and the statistics are the quiz run's.
#pragma once

#include <string>

#include "quiz/choices.h"

constexpr int kTypeCharacter = 0;
constexpr int kPickCharacter = 1;
constexpr int kTypeReading = 2;
constexpr int kPickFill = 3;
constexpr int kPickPhrase = 4;
constexpr int kPickMeaning = 5;
constexpr int kQuestionKinds = 6;

// Kinds 3 to 5 ask only entries whose Text has "=".
constexpr bool AsksPhrases(int kind) { return kind >= kPickFill; }

// The prompt of a kind, and the row it stands on (kind 0 keeps the message
// row for its pinyin entry).
const char* KindPrompt(int kind);
int PromptRow(int kind);

// One question about entry p: what its first attempt built, for the later
// attempts to judge against.
struct Question {
  int kind = 0;
  int p = 0;
  int candidate_count = 0;  // the candidate set is entries 0..candidate_count-1
  int choice_count = 0;     // ChoiceCount: the choices a list may offer
  ChoiceList choices;
  std::string reading;  // the reading text of p (kind 2)
};

// Draws what attempt 0, 1 or 2 needs, reads the answer and judges it; on a
// wrong attempt 2 shows the right answer before returning.
bool AskAttempt(Question& question, int attempt);

bool TypeCharacter(Question& question, int attempt);
bool PickCharacter(Question& question, int attempt);
bool TypeReading(Question& question, int attempt);
bool PickFill(Question& question, int attempt);
bool PickPhrase(Question& question, int attempt);
bool PickMeaning(Question& question, int attempt);

// The choice lines as drawn: PickCharacter's "1. X  2. Y" of the first
// `shown` choices, and the phrase line of PickFill and PickPhrase (items
// added while the line is shorter than 80 bytes, without its first space).
// *items is set to the choices the line holds.
using ChoiceLineBuilder = std::string (*)(const Question& question, int shown, int* items);
std::string CharacterLine(const Question& question, int shown, int* items);
std::string PhraseLine(const Question& question, int shown, int* items);
// The phrase a choice of PickFill or PickPhrase shows.
std::string ChoicePhrase(const Question& question, int k);

// Shortens the list to the choices whose line fits `rows` rows from column
// col (at least one), keeping the asked entry among them.
void FitChoices(Question& question, ChoiceLineBuilder line, int col, int rows);

// DrawDualAt of the longest start of text (whole characters) that stays
// within `rows` rows.
void DrawDualWithin(int col, int row, const std::string& text, int rows);

// Clears what the questions draw, leaving the frame.
void ClearQuestionArea(int kind);
