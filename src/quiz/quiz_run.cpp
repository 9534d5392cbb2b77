#include "quiz/quiz_run.h"

// The quiz screens are not built yet: a quiz returns at once.
void RunQuiz(int /*mode*/, int /*kind*/) {}
