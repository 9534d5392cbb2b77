// The two destinations of a print job's bytes.
#pragma once

#include <cstdint>

// Through the printer services of port 0, in blocks as the port takes them:
// before each block the status is read; while the printer is not selected (or
// a byte did not go out, the port having taken nothing for a few seconds),
// "Printer not on-line, Try again? (Yes/Cancel)" is shown on the help row, C
// gives up at once (1, the rest unsent, PrintOutputFailed set) and any other
// key tries the same byte again. 0 when every byte went out once. After a C
// nothing more is sent in the job (1 at once).
int WriteToPrinter(const std::uint8_t* bytes, int count);

// The bytes to the printer only if it takes them all at once, without a
// prompt and without waiting; whether it did.
bool SendToPrinterNow(const std::uint8_t* bytes, int count);

// To PrintFile, unchanged. 1 (PrintOutputFailed set) when the file is gone or
// a byte could not be written; the bytes after it are not written.
int WriteToFile(const std::uint8_t* bytes, int count);
