// DIFFE.DIC: LoadDiffTable on any file (short, long, empty), the value of
// every code, and a text drawn with both forms at every difference level.
// The value of a code is its two bits of the file, 0 past the file's end.
#include <cstring>
#include <string>

#include "data/dataset.h"
#include "fuzz_target.h"
#include "screen/dual_display.h"
#include "screen/glyph_fonts.h"

TAVILU_FUZZ_TARGET(difference_table) {
  StartFuzzGraphics();
  WriteFuzzFile("DIFFE.DIC", data, size);
  FUZZ_CHECK(LoadDiffTable().empty());

  for (int row = 0xA0; row <= 0xFF; ++row) {
    for (int cell = 0xA0; cell <= 0xFF; ++cell) {
      const std::uint8_t code[2] = {static_cast<std::uint8_t>(row),
                                    static_cast<std::uint8_t>(cell)};
      const int value = DifferenceValue(code);
      FUZZ_CHECK(value >= 0 && value <= 3);
      const bool has_value = row >= 0xA9 && row <= 0xF7 && cell >= 0xA1 && cell <= 0xFE;
      if (!has_value) {
        FUZZ_CHECK(value == 0);
        continue;
      }
      const int n = CodeIndex(code);
      const std::size_t byte = static_cast<std::size_t>(n / 4);
      const int stored = byte < size ? (data[byte] >> (2 * (n % 4))) & 3 : 0;
      FUZZ_CHECK(value == stored);
    }
  }

  // The file's own bytes as a text (an entry's text may hold any of them).
  const std::string text(reinterpret_cast<const char*>(data), size < 320 ? size : 320);
  const std::int16_t saved_level = Header.DifferenceLevel;
  Header.DifferenceLevel = static_cast<std::int16_t>(size % 5);
  DrawDualAt(0, 1, text.c_str());
  Header.DifferenceLevel = saved_level;
  return 0;
}
