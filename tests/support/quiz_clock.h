// Headless quizzes of a chosen kind: the random generator is seeded with the
// virtual clock, and a quiz's first draw is its kind.
#pragma once

#include <string>

// A start of the virtual clock (TAVILU_CLOCK) at which the run's first random
// draw, the question kind, gives `kind`; a test failure when none does.
std::string ClockForQuizKind(int kind);
