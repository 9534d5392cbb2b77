// The simplified/traditional difference table and DrawDualAt, which draws a
// mixed string with the other form of its characters beside them.
#include "screen/dual_display.h"

#include <cstring>

#include "data/dataset.h"
#include "data/gb_text.h"
#include "platform/files.h"
#include "screen/glyph_fonts.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

std::uint8_t DiffTable[kDiffTableBytes] = {};

std::string LoadDiffTable() {
  DosFile* file = OpenDataFile("DIFFE.DIC");
  if (file == nullptr) return "File DIFFE.DIC not found";
  // A short file leaves the codes it does not reach at value 0.
  std::memset(DiffTable, 0, sizeof DiffTable);
  std::size_t done = 0;
  while (done < sizeof DiffTable) {
    const std::size_t got = ReadFile(file, DiffTable + done, sizeof DiffTable - done);
    if (got == 0) break;
    done += got;
  }
  CloseFile(file);
  return {};
}

int DifferenceValue(const std::uint8_t* code) {
  // Only the rows 0xA9..0xF7 have values; symbols and anything else count as
  // having the same form in both fonts.
  if (code[0] < 0xA9 || code[0] > 0xF7 || code[1] < 0xA1 || code[1] > 0xFE) return 0;
  const int n = CodeIndex(code);
  return (DiffTable[n / 4] >> (2 * (n % 4))) & 3;
}

bool ShowsBothForms(const std::uint8_t* code) {
  return DifferenceValue(code) >= Header.DifferenceLevel;
}

// The cells a character of a dual display takes: 1 for ASCII, 2 for a
// Chinese character alone, 6 with its other form in brackets.
static int DualCells(const std::uint8_t* s, int bytes) {
  if (bytes == 1) return 1;
  return ShowsBothForms(s) ? 6 : 2;
}

int DualDisplayRows(int col, const char* text) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text);
  int rows = 1;
  int k = col;
  for (int i = 0, n; (n = MixedCharBytes(s + i)) != 0; i += n) {
    k += DualCells(s + i, n);
    if (k >= ScreenColumns - 6) {
      rows += 1;
      k = col;
    }
  }
  return rows;
}

void DrawDualAt(int col, int row, const char* text) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text);
  ClearLineFrom(col, row);
  int k = col;  // the next free cell
  int i = 0;
  for (int n; (n = MixedCharBytes(s + i)) != 0;) {
    if (n == 1) {
      DrawCharAt(k, row, static_cast<char>(s[i]));
      k += 1;
      i += 1;
    } else {
      DrawGlyphAt(k, row, s + i);
      const int cells = DualCells(s + i, 2);
      if (cells == 6) DrawSecondaryGlyphAt(k + 2, row, s + i);
      k += cells;
      i += 2;
    }
    // Room is kept for one more character in both forms; the test follows the
    // last character too, so a string that ends at the limit clears a row.
    if (k >= ScreenColumns - 6) {
      row += 1;
      k = col;
      ClearLineFrom(col, row);
    }
  }
}
