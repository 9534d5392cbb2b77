#include "print/epson9.h"

#include <cstring>

#include "print/glyph_work.h"
#include "print/print_job.h"
#include "print/printer_buffer.h"
#include "screen/glyph_fonts.h"

// Band 1 (the upper 8 dots of each column) is bytes 0..1019, band 2 (the
// lower 8) bytes 1020..2039. Characters are added while fewer than 1004
// columns are filled.
static constexpr int kBandBytes = 1020;
static constexpr int kColumnLimit = 1004;

int RenderEpson9(const char* line) {
  std::uint8_t* band1 = PrinterBuffer;
  std::uint8_t* band2 = PrinterBuffer + kBandBytes;
  std::memset(PrinterBuffer, 0, 2 * kBandBytes);
  std::uint8_t* record = GlyphWorkArea;
  std::uint8_t* columns = GlyphWorkArea + kGlyphRecordMax;
  int n = 0;
  ForEachPrintChar(line, [&](const PrintChar& ch) {
    if (n >= kColumnLimit) return false;
    if (!ch.wide) {
      ReadPrinterRecord(Ascii16File, Ascii16Records, ch.glyph, kAscii16RecordBytes, record);
      for (int i = 0; i < 8; ++i) {
        band1[n + i] = record[2 * i];
        band2[n + i] = record[2 * i + 1];
      }
      n += 8;
    } else {
      // The glyph as the screen takes it: MainGlyph is blank for a code that
      // is not GB2312 or lies outside the main font.
      std::memcpy(record, MainGlyph(ch.code), kGlyphBytes);
      TransposeRowsToColumns(record, columns);
      for (int c = 0; c < 16; ++c) {
        band1[n + c] = columns[2 * c];
        band2[n + c] = columns[2 * c + 1];
      }
      n += 16;
    }
    return true;
  });
  const std::uint8_t image[4] = {27, 'L', static_cast<std::uint8_t>(n % 256),
                                 static_cast<std::uint8_t>(n / 256)};
  static const std::uint8_t kFirstAdvance[4] = {0x1B, 0x4A, 0x15, 0x0A};   // ESC J 21, LF
  static const std::uint8_t kSecondAdvance[4] = {0x1B, 0x4A, 0x20, 0x0A};  // ESC J 32, LF
  if (Send(image, 4) != 0 || Send(band1, n) != 0 || Send("\r\n", 2) != 0 ||
      Send(kFirstAdvance, 4) != 0 || Send(image, 4) != 0 || Send(band2, n) != 0 ||
      Send("\r\n", 2) != 0 || Send(kSecondAdvance, 4) != 0) {
    return 1;
  }
  return 0;
}
