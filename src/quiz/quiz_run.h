// One quiz: QuizSize questions of one kind on entries chosen by the mode.
#pragma once

// mode 2..6 (random, by percentage, by oldest, by lesson, not yet known),
// kind 0..5.
void RunQuiz(int mode, int kind);
