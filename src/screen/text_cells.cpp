// The text-cell operations: ASCII in the built-in 8x8 font, hot-key letters,
// mixed ASCII/GB2312 strings, clearing, row inversion and the underline
// cursor. Between operations the drawing colour is the foreground colour.
#include "screen/text_cells.h"

#include <cstdint>

#include "data/dataset.h"
#include "data/gb_text.h"
#include "platform/graphics.h"
#include "screen/glyph_fonts.h"
#include "screen/graphics_setup.h"

std::int16_t CursorColumn = 0;
std::int16_t CursorRow = 0;

// An ASCII character stands in pixel rows 4..11 of its cell.
static int TextX(int col) { return 8 * col; }
static int TextY(int row) { return 16 * row + 4; }

void DrawCharAt(int col, int row, char ch) {
  const char text[2] = {ch, '\0'};
  outtextxy(TextX(col), TextY(row), text);
}

void DrawHotkeyAt(int col, int row, char ch) {
  if (Header.HighlightColor == Header.ForegroundColor) {
    // The highlight would not show: underline the letter instead.
    DrawCharAt(col, row, ch);
    line(8 * col, 16 * row + 13, 8 * col + 8, 16 * row + 13);
  } else {
    setcolor(Header.HighlightColor);
    DrawCharAt(col, row, ch);
    setcolor(Header.ForegroundColor);
  }
}

void DrawTextAt(int col, int row, const char* text) { outtextxy(TextX(col), TextY(row), text); }

void DrawMixedAt(int col, int row, const char* text) {
  ClearLineFrom(col, row);
  ForEachMixedChar(text, [&](int i, int n) {
    if (n == 1) {
      DrawCharAt(col + i, row, text[i]);
    } else {
      DrawGlyphAt(col + i, row, reinterpret_cast<const std::uint8_t*>(text + i));
    }
    return true;
  });
}

void ClearLineFrom(int col, int row) {
  setcolor(Header.BackgroundColor);
  bar(8 * col, 16 * row, getmaxx(), 16 * row + 15);
  setcolor(Header.ForegroundColor);
}

void ClearRowsFrom(int row) {
  setcolor(Header.BackgroundColor);
  bar(0, 16 * row, getmaxx(), getmaxy());
  setcolor(Header.ForegroundColor);
}

void InvertRow(int row) {
  if (RowImageReady) {
    putimage(0, 16 * row, RowImage, XOR_PUT);
    return;
  }
  // Tile by tile: on an odd number of columns the last cell stays as it is.
  for (int tile = 0; tile < ScreenColumns / 2; ++tile) {
    putimage(16 * tile, 16 * row, TileImage, XOR_PUT);
  }
}

void MoveCursor(int col, int row, int width) {
  // The old mark goes, wide or narrow, whichever field drew it.
  setcolor(Header.BackgroundColor);
  line(8 * CursorColumn, 16 * CursorRow + 16, 8 * CursorColumn + 16, 16 * CursorRow + 16);
  setcolor(Header.HighlightColor);
  CursorColumn = static_cast<std::int16_t>(col);
  CursorRow = static_cast<std::int16_t>(row);
  const int length = width == 2 ? 16 : 8;
  line(8 * col, 16 * row + 16, 8 * col + length, 16 * row + 16);
  setcolor(Header.ForegroundColor);
}
