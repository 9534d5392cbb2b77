// The buffer the printer drivers render a line into: 50 units of 80 bytes,
// obtained once at start-up and kept for the whole run.
#pragma once

#include <cstdint>

constexpr int kPrinterBufferBytes = 50 * 80;
extern std::uint8_t* PrinterBuffer;

// false when the memory is not there.
bool AllocatePrinterBuffer();
void ReleasePrinterBuffer();
