// The simplified/traditional difference table and the drawing of strings with
// the other form of a character beside it.
#pragma once

#include <cstdint>
#include <string>

constexpr int kDiffTableBytes = 1857;
extern std::uint8_t DiffTable[kDiffTableBytes];

// Reads DIFFE.DIC into the DiffTable. Empty text on success, else the message.
std::string LoadDiffTable();

// 0..3 for a code of the rows 0xA9..0xF7; 0 for any other code.
int DifferenceValue(const std::uint8_t* code);
bool ShowsBothForms(const std::uint8_t* code);

// The mixed string from cell (col, row), each Chinese character followed by
// its other form in brackets where ShowsBothForms holds, wrapping onto the
// following rows.
void DrawDualAt(int col, int row, const char* text);

// The rows DrawDualAt(col, row, text) touches: the first, and one more for
// every time it continues on the next row (also the row it clears after a
// string that ends at the limit).
int DualDisplayRows(int col, const char* text);
