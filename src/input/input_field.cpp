// Short ASCII fields: a number, a file name, a yes/no answer. Characters are
// typed at the end and Backspace takes the last one back; Enter ends.
#include "input/input_field.h"

#include <cstdint>

#include "platform/keyboard.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

void InputField(int col, int row, char* buffer, int size) {
  if (size < 1) return;  // no room even for the terminator
  ClearLineFrom(col, row);
  int i = 0;
  std::uint8_t k = 0;
  do {
    MoveCursor(col + i, row, 1);
    k = ReadKey();
    // Taken as a signed byte: 31 up to 'z', so bytes 0x80 and above are not.
    const auto c = static_cast<std::int8_t>(k);
    if (k == kKeyBackspace) {
      if (i > 0) --i;
      ClearLineFrom(col + i, row);
    } else if (c >= 31 && c <= 122) {
      // Once the field is full the character stands at the cursor without
      // counting: the terminator replaces it.
      DrawCharAt(col + i, row, static_cast<char>(k));
      buffer[i] = static_cast<char>(k);
      if (col + i < ScreenColumns - 1 && i < size - 1) ++i;
    }
  } while (k != kKeyEnter);
  buffer[i] = '\0';
}

int FieldNumber(const char* text) {
  const char* p = text;
  while (*p == ' ') ++p;
  int sign = 1;
  if (*p == '-' || *p == '+') {
    if (*p == '-') sign = -1;
    ++p;
  }
  long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value <= INT16_MAX) value = value * 10 + (*p - '0');
  }
  value *= sign;
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<int>(value);
}

bool FieldIsEmpty(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != ' ') return false;
  }
  return true;
}
