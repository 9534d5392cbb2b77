// The text console before graphics start: formatted output on the standard
// output and error streams, and one key read with echo. Bytes go out as they
// are ("\n\r" included).
#pragma once

void ConsoleOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One byte from standard input (the terminal echoes it). -1 at the end of input.
int ConsoleReadKey();
