// The clock: the date, the time of day and whole-second pauses. With the
// headless backend the clock is virtual: it starts at TAVILU_CLOCK and a
// pause moves it on without taking real time.
#pragma once

#include <cstdint>

struct DosDate {
  int year;   // 1992
  int month;  // 1..12
  int day;    // 1..31
};

DosDate SystemDate();
// Seconds since midnight of the (possibly virtual) clock.
std::int32_t TimeOfDaySeconds();
// Seconds since 1970 of the (possibly virtual) clock; the random seed.
std::int64_t ClockSeconds();

// Shows the screen, then waits whole seconds. A quit request (window closed,
// SIGTERM) ends the wait early by throwing QuitRequest (keyboard.h).
void PauseSeconds(int seconds);

// Used by the platform start: a virtual clock starting at the given time
// (seconds since 1970, local time as given), or the real clock.
void UseVirtualClock(std::int64_t start_seconds);
void UseRealClock();
// Moves the virtual clock on (headless pauses).
void AdvanceVirtualClock(int seconds);
// Reads a TAVILU_CLOCK value, YYYY-MM-DDTHH:MM:SS, into seconds since 1970 of
// that time as given; false when it is not a valid date and time.
bool ParseClock(const char* text, std::int64_t* seconds);
