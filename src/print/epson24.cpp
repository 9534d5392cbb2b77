#include "print/epson24.h"

#include <cstring>

#include "print/glyph_work.h"
#include "print/print_job.h"
#include "print/printer_buffer.h"
#include "screen/glyph_fonts.h"

// 3 bytes a column: the buffer holds 1333 whole columns.
static constexpr int kMaxColumns = kPrinterBufferBytes / 3;
static constexpr int kClearedBytes = 3060;

int RenderEpson24(const char* line) {
  std::uint8_t* buffer = PrinterBuffer;
  std::memset(buffer, 0, kClearedBytes);
  int n = 0;
  ForEachPrintChar(line, [&](const PrintChar& ch) {
    const int columns = ch.wide ? 24 : 12;
    if (n + columns > kMaxColumns) return false;
    if (!ch.wide) {
      ReadPrinterRecord(Ascii24File, Ascii24Records, ch.glyph, kAscii24RecordBytes, buffer + 3 * n);
    } else {
      const std::int32_t number = ch.glyph < 0 ? -1 : GlyphNumberOf(ch.code, GlyphOffset24);
      ReadPrinterRecord(Chinese24File, Chinese24Records, number, kChinese24RecordBytes,
                        buffer + 3 * n);
    }
    n += columns;
    return true;
  });
  // ESC \ 112 0 (a left margin after the carriage return), ESC * 39 nL nH.
  const std::uint8_t command[9] = {27,
                                   92,
                                   112,
                                   0,
                                   27,
                                   '*',
                                   39,
                                   static_cast<std::uint8_t>(n % 256),
                                   static_cast<std::uint8_t>(n / 256)};
  if (Send(command, 9) != 0) return 1;
  if (Send(buffer, 3 * n) != 0) return 1;
  Send("\r\n", 2);
  return 0;
}
