// CCLIB.16 and CCLIBF.16: OpenFonts on two font files of any length (short,
// not a whole number of glyphs, far longer than a font), the cache filled or
// not, glyphs looked up before and after SwapFonts. A glyph comes from the
// font that holds it, the same from the cache as from the file, and a code
// outside a font gives the blank glyph.
//
// Input: 1 byte (bit 0 MainFont, bits 1-2 the swaps), 5 bytes the length of
// CCLIB.16, 5 bytes that of CCLIBF.16, 1 byte n (taken modulo 33), n codes of 2 bytes, then
// the first bytes of CCLIB.16 (CCLIBF.16 holds them inverted); the rest of
// each file is zeros.
#include "screen/glyph_fonts.h"

#include <cstring>

#include "data/dataset.h"
#include "fuzz_target.h"

namespace {

// The glyph MainGlyph gives is that of the main font at the code's glyph
// number, or blank outside the font.
void CheckMainGlyph(const std::uint8_t* code, const FuzzFont& main) {
  const std::uint8_t* glyph = MainGlyph(code);
  FUZZ_CHECK(glyph != nullptr);
  const bool gb = code[0] >= 0xA1 && code[0] <= 0xFE && code[1] >= 0xA1 && code[1] <= 0xFE;
  const std::int64_t g = gb ? GlyphNumberOf(code, MainGlyphOffset) : -1;
  const bool inside = g >= 0 && (g + 1) * kGlyphBytes <= main.length;
  for (int j = 0; j < kGlyphBytes; ++j) {
    FUZZ_CHECK(glyph[j] == (inside ? main.At(g * kGlyphBytes + j) : 0));
  }
}

}  // namespace

TAVILU_FUZZ_TARGET(glyph_fonts) {
  StartFuzzGraphics();
  FuzzInput input(data, size);
  const auto flags = static_cast<int>(input.Take(1));
  // Up to 2^40 bytes: far past any font, sparse on the disk.
  const auto jianti_length = static_cast<std::int64_t>(input.Take(5));
  const auto fanti_length = static_cast<std::int64_t>(input.Take(5));
  // Up to 32 codes: each costs reads of both files in every round.
  const auto code_count = static_cast<std::size_t>(input.Take(1) % 33);
  std::size_t code_bytes = 0;
  const std::uint8_t* codes = input.TakeBytes(2 * code_count, &code_bytes);
  const std::size_t stored = input.rest_size();
  const FuzzFont jianti = MakeFuzzFont(jianti_length, input.rest(), stored, false);
  const FuzzFont fanti = MakeFuzzFont(fanti_length, input.rest(), stored, true);
  WriteFuzzFont("CCLIB.16", jianti);
  WriteFuzzFont("CCLIBF.16", fanti);

  const std::int16_t saved_font = Header.MainFont;
  Header.MainFont = static_cast<std::int16_t>(flags & 1);
  const std::string failure = OpenFonts(nullptr);
  FUZZ_CHECK(failure.empty());
  bool fanti_main = (flags & 1) != 0;

  const int swaps = (flags >> 1) & 3;
  for (int round = 0; round <= swaps; ++round) {
    const FuzzFont& main = fanti_main ? fanti : jianti;
    for (std::size_t k = 0; k + 1 < code_bytes; k += 2) {
      CheckMainGlyph(codes + k, main);
      DrawGlyphAt(0, 1, codes + k);
      DrawSecondaryGlyphAt(2, 1, codes + k);
    }
    // The first and last glyph of the cache's rows, and a symbol.
    for (const auto* code : {"\xB0\xA1", "\xF7\xFE", "\xA1\xA1", "\xA9\xA1"}) {
      CheckMainGlyph(reinterpret_cast<const std::uint8_t*>(code), main);
    }
    if (round < swaps) {
      SwapFonts();
      fanti_main = !fanti_main;
    }
  }
  CloseFonts();
  Header.MainFont = saved_font;
  return 0;
}
