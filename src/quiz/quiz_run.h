// One quiz: QuizSize questions of one kind on entries chosen by the mode,
// every answer scored into the asked entry's statistics.
#pragma once

// mode 2..6 (random, by percentage, by oldest, by lesson, not yet known),
// kind 0..5 (question_kinds.h). QuizCounter rises by one whatever happens;
// the statistics, KnownCount and the order the selection leaves stay in
// memory for the save. A quit request (the window closed, a quit signal)
// leaves by QuitRequest with every answer given so far counted.
void RunQuiz(int mode, int kind);

// The lesson number at the start of a typed text: optional spaces and sign,
// then digits, taken as a 16-bit value; 0 when there is none.
int LessonNumberOf(const char* typed);

// What a quiz says when fewer than two entries can be asked.
constexpr char kTooFewEntries[] = "Too few entries for a quiz!!";
constexpr char kTooFewPhrases[] = "Too few entries with \"=\" and a meaning for this quiz!!";
