// The date, the time of day and pauses: the host's clock, or a virtual one
// that starts where TAVILU_CLOCK says and moves only when a pause moves it.
// The virtual clock counts seconds since 1970 of the time as given, without
// any time zone, so a given start always shows the same date and time.
#include "platform/clock.h"

#include <ctime>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

// 1992-03-07T09:00:00 until the platform start says otherwise.
static bool clock_virtual = true;
static std::int64_t clock_virtual_now = 699958800;

void UseVirtualClock(std::int64_t start_seconds) {
  clock_virtual = true;
  clock_virtual_now = start_seconds;
}

void UseRealClock() { clock_virtual = false; }

void AdvanceVirtualClock(int seconds) {
  if (clock_virtual && seconds > 0) clock_virtual_now += seconds;
}

// The broken-down time of the clock: the virtual one as given, the real one
// in local time.
static std::tm Now() {
  std::tm parts{};
  if (clock_virtual) {
    const auto t = static_cast<std::time_t>(clock_virtual_now);
    gmtime_r(&t, &parts);
  } else {
    const std::time_t t = std::time(nullptr);
    localtime_r(&t, &parts);
  }
  return parts;
}

DosDate SystemDate() {
  const std::tm parts = Now();
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

std::int32_t TimeOfDaySeconds() {
  const std::tm parts = Now();
  return parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
}

std::int64_t ClockSeconds() {
  return clock_virtual ? clock_virtual_now : static_cast<std::int64_t>(std::time(nullptr));
}

void PauseSeconds(int seconds) {
  if (QuitRequested()) throw QuitRequest{};
  Backend& backend = CurrentBackend();
  const Framebuffer& screen = CurrentFramebuffer();
  if (screen.active) backend.Present(screen);
  if (seconds > 0 && !backend.Pause(seconds)) {
    RequestQuit();
    throw QuitRequest{};
  }
  if (QuitRequested()) throw QuitRequest{};
}

bool ParseClock(const char* text, std::int64_t* seconds) {
  // Fixed layout: digits at every place but the separators.
  static constexpr char kLayout[] = "dddd-dd-ddTdd:dd:dd";
  for (int i = 0; kLayout[i] != '\0'; ++i) {
    const char c = text[i];
    if (kLayout[i] == 'd' ? (c < '0' || c > '9') : c != kLayout[i]) return false;
  }
  if (text[sizeof kLayout - 1] != '\0') return false;
  auto number = [text](int at, int digits) {
    int n = 0;
    for (int i = 0; i < digits; ++i) n = n * 10 + (text[at + i] - '0');
    return n;
  };
  std::tm parts{};
  parts.tm_year = number(0, 4) - 1900;
  parts.tm_mon = number(5, 2) - 1;
  parts.tm_mday = number(8, 2);
  parts.tm_hour = number(11, 2);
  parts.tm_min = number(14, 2);
  parts.tm_sec = number(17, 2);
  std::tm given = parts;
  const std::time_t t = timegm(&parts);
  // timegm normalises out-of-range fields; a valid time comes back unchanged.
  if (parts.tm_year != given.tm_year || parts.tm_mon != given.tm_mon ||
      parts.tm_mday != given.tm_mday || parts.tm_hour != given.tm_hour ||
      parts.tm_min != given.tm_min || parts.tm_sec != given.tm_sec) {
    return false;
  }
  *seconds = static_cast<std::int64_t>(t);
  return true;
}
