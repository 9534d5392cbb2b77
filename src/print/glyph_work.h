// What the three printer drivers share: the glyph work area, reading a record
// of a printer font, the transpositions between the fonts' column and row
// layouts, and the characters of a line as the drivers print them.
#pragma once

#include <cstdint>

#include "data/gb_text.h"
#include "platform/files.h"

// A font record as read (up to 72 bytes), then its transposed copy.
constexpr int kGlyphWorkBytes = 144;
constexpr int kGlyphRecordMax = 72;
extern std::uint8_t GlyphWorkArea[kGlyphWorkBytes];

// Record sizes of the printer fonts.
constexpr int kChinese24RecordBytes = 72;  // 24 columns of 3 bytes
constexpr int kAscii24RecordBytes = 36;    // 12 columns of 3 bytes
constexpr int kAscii16RecordBytes = 16;    // 8 columns of 2 bytes

// Reads record `number` of a font file of `records` records into out, with
// one seek and one read. A record outside the file, or bytes a failed read
// did not deliver, are blank: nothing outside the font is ever used.
void ReadPrinterRecord(DosFile* file, std::int32_t records, std::int32_t number, int size,
                       std::uint8_t* out);

// The number of records of `size` bytes an open font file holds.
std::int32_t RecordsOf(DosFile* file, int size);

// A 24-dot column glyph (3 bytes a column, most significant bit the top dot
// of its eight) of `columns` columns into 24 rows of row_bytes bytes each,
// the leftmost column in the most significant bit. rows is cleared first.
void TransposeColumnsToRows(const std::uint8_t* record, int columns, std::uint8_t* rows,
                            int row_bytes);

// A 16x16 row glyph (2 bytes a row, most significant bit leftmost) into 16
// columns of 2 bytes: rows 0..7, then rows 8..15, the top row in the most
// significant bit. columns (32 bytes) is cleared first.
void TransposeRowsToColumns(const std::uint8_t* glyph, std::uint8_t* columns);

// One character of a line as a driver prints it.
struct PrintChar {
  bool wide;                 // a two-byte character (a Chinese cell), else an ASCII cell
  std::int32_t glyph;        // record of the ASCII font (byte - 32); for a wide cell 0 when
                             // the code is GB2312; -1 prints a blank cell
  const std::uint8_t* code;  // the two bytes of a wide character
};

// Calls visit(ch) for each character of the line, as ForEachMixedChar walks
// it; stops when visit returns false. A byte below 0x80 is an ASCII cell
// (bytes below 32 blank); a pair is a wide cell, blank unless both are GB2312
// bytes.
template <typename Visit>
void ForEachPrintChar(const char* line, Visit visit) {
  ForEachMixedChar(line, [&](int i, int bytes) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(line) + i;
    if (bytes == 1) return visit(PrintChar{false, s[0] < 32 ? -1 : s[0] - 32, nullptr});
    return visit(PrintChar{true, IsGbPair(s) ? 0 : -1, s});
  });
}

// Sends bytes through the job's ByteWriter: 0, or 1 when it failed.
int Send(const std::uint8_t* bytes, int count);
int Send(const char* bytes, int count);
