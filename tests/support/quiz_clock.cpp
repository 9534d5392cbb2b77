#include "support/quiz_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "platform/clock.h"
#include "platform/random.h"

std::string ClockForQuizKind(int kind) {
  for (int minute = 0; minute < 24 * 60; ++minute) {
    char text[32];
    std::snprintf(text, sizeof text, "1993-05-%02dT%02d:%02d:17", 1 + minute % 28, minute / 60,
                  minute % 60);
    std::int64_t seconds = 0;
    if (!ParseClock(text, &seconds)) continue;
    SeedRandom(static_cast<std::uint32_t>(seconds));
    if (RandomBelow(6) == kind) return text;
  }
  ADD_FAILURE() << "no clock for kind " << kind;
  return "";
}
