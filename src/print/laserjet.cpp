// Characters are laid side by side in rows of 140 bytes: an ASCII glyph
// (12x24) in a 16-dot cell, two blank dots on each side; a Chinese glyph in
// 24 dots. Characters are added while a row holds fewer than 137 bytes.
#include "print/laserjet.h"

#include <cstdio>
#include <cstring>

#include "print/glyph_work.h"
#include "print/print_job.h"
#include "print/printer_buffer.h"
#include "screen/glyph_fonts.h"

static constexpr int kRowStride = 140;
static constexpr int kRows = 24;
static constexpr int kWidthLimit = 137;

int RenderLaserJet(const char* line) {
  std::uint8_t* buffer = PrinterBuffer;
  std::memset(buffer, 0, kRows * kRowStride);
  std::uint8_t* record = GlyphWorkArea;
  std::uint8_t* rows = GlyphWorkArea + kGlyphRecordMax;
  int w = 0;
  ForEachPrintChar(line, [&](const PrintChar& ch) {
    if (w >= kWidthLimit) return false;
    if (!ch.wide) {
      ReadPrinterRecord(Ascii24File, Ascii24Records, ch.glyph, kAscii24RecordBytes, record);
      TransposeColumnsToRows(record, 12, rows, 2);
      for (int r = 0; r < kRows; ++r) {
        const int v = ((rows[2 * r] << 8) | rows[2 * r + 1]) >> 2;
        buffer[r * kRowStride + w] = static_cast<std::uint8_t>(v >> 8);
        buffer[r * kRowStride + w + 1] = static_cast<std::uint8_t>(v & 0xFF);
      }
      w += 2;
    } else {
      const std::int32_t number = ch.glyph < 0 ? -1 : GlyphNumberOf(ch.code, GlyphOffset24);
      ReadPrinterRecord(Chinese24File, Chinese24Records, number, kChinese24RecordBytes, record);
      TransposeColumnsToRows(record, 24, rows, 3);
      for (int r = 0; r < kRows; ++r) std::memcpy(buffer + r * kRowStride + w, rows + 3 * r, 3);
      w += 3;
    }
    return true;
  });
  char command[16];
  const int command_bytes = std::snprintf(command, sizeof command, "\x1b*b%dW", w);
  for (int r = 0; r < kRows; ++r) {
    if (Send(command, command_bytes) != 0) return 1;
    if (Send(buffer + r * kRowStride, w) != 0) return 1;
  }
  return 0;
}
