#include "print/glyph_work.h"

#include <cstring>

#include "print/print_job.h"
#include "screen/glyph_fonts.h"

std::uint8_t GlyphWorkArea[kGlyphWorkBytes] = {};

void ReadPrinterRecord(DosFile* file, std::int32_t records, std::int32_t number, int size,
                       std::uint8_t* out) {
  std::memset(out, 0, static_cast<std::size_t>(size));
  if (file == nullptr || number < 0 || number >= records) return;
  if (!SeekFile(file, std::int64_t{number} * size)) return;
  // ReadFile moves only the bytes it returns: the rest stays blank.
  ReadFile(file, out, static_cast<std::size_t>(size));
}

std::int32_t RecordsOf(DosFile* file, int size) { return GlyphCountOf(FileLength(file), size); }

void TransposeColumnsToRows(const std::uint8_t* record, int columns, std::uint8_t* rows,
                            int row_bytes) {
  std::memset(rows, 0, static_cast<std::size_t>(24 * row_bytes));
  for (int s = 0; s < 3 * columns; ++s) {
    const int c = s / 3;
    for (int j = 0; j < 8; ++j) {
      if ((record[s] >> j) & 1) {
        const int r = 8 * (s % 3) + 7 - j;
        rows[r * row_bytes + c / 8] |= static_cast<std::uint8_t>(0x80 >> (c % 8));
      }
    }
  }
}

void TransposeRowsToColumns(const std::uint8_t* glyph, std::uint8_t* columns) {
  std::memset(columns, 0, 32);
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      if ((glyph[2 * r + c / 8] >> (7 - c % 8)) & 1) {
        columns[2 * c + r / 8] |= static_cast<std::uint8_t>(0x80 >> (r % 8));
      }
    }
  }
}

int Send(const std::uint8_t* bytes, int count) { return ByteWriter(bytes, count) != 0 ? 1 : 0; }

int Send(const char* bytes, int count) {
  return Send(reinterpret_cast<const std::uint8_t*>(bytes), count);
}
