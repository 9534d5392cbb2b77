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

// Lays text out as a dual display from col: at(c, n, k, line, cells) for
// each character (its n bytes at c, from cell k of row `line`, counted from
// 0, taking `cells` cells), then next_line(line) each time the display goes
// on to the next row. Room is kept for one more character in both forms; the
// test follows the last character too, so a string that ends at the limit
// goes on to one more row. Returns the rows it takes.
template <typename At, typename NextLine>
static int LayOutDual(int col, const char* text, At at, NextLine next_line) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text);
  int line = 0;
  int k = col;  // the next free cell
  for (int i = 0, n; (n = MixedCharBytes(s + i)) != 0; i += n) {
    const int cells = DualCells(s + i, n);
    at(s + i, n, k, line, cells);
    k += cells;
    if (k >= ScreenColumns - 6) {
      next_line(++line);
      k = col;
    }
  }
  return line + 1;
}

int DualDisplayRows(int col, const char* text) {
  return LayOutDual(
      col, text, [](const std::uint8_t*, int, int, int, int) {}, [](int) {});
}

void DrawDualAt(int col, int row, const char* text) {
  ClearLineFrom(col, row);
  LayOutDual(
      col, text,
      [row](const std::uint8_t* c, int n, int k, int line, int cells) {
        if (n == 1) {
          DrawCharAt(k, row + line, static_cast<char>(c[0]));
          return;
        }
        DrawGlyphAt(k, row + line, c);
        if (cells == 6) DrawSecondaryGlyphAt(k + 2, row + line, c);
      },
      [col, row](int line) { ClearLineFrom(col, row + line); });
}
