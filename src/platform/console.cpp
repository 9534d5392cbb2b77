// The text console before graphics: printf-style output, flushed at once so
// that messages and prompts appear in the order the program wrote them.
#include "platform/console.h"

#include <cstdarg>
#include <cstdio>

void ConsoleOut(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
}

void ConsoleError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
}

int ConsoleReadKey() {
  std::fflush(stdout);
  const int c = std::getchar();
  return c == EOF ? -1 : c;
}
