// Drawing on the grid of text cells, 8 pixels wide and 16 high. Every screen
// draws its text through these operations. Coordinates are cells; nothing is
// clipped here (the graphics library clips at the screen edge).
#pragma once

#include <cstdint>

void DrawCharAt(int col, int row, char ch);
void DrawHotkeyAt(int col, int row, char ch);
void DrawTextAt(int col, int row, const char* text);
// Clears the rest of the row from col, then draws the mixed ASCII/GB2312 string.
void DrawMixedAt(int col, int row, const char* text);
void ClearLineFrom(int col, int row);
void ClearRowsFrom(int row);
void InvertRow(int row);
// Removes the previous underline cursor and draws one under cell (col, row):
// two cells wide when width is 2, else one.
void MoveCursor(int col, int row, int width);

// The cell of the last cursor drawn ((0, 0) at program start).
extern std::int16_t CursorColumn;
extern std::int16_t CursorRow;
