// The two 16x16 glyph fonts, the mapping from a GB2312 code to a glyph, the
// cache of the main font and the two glyph blits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

// (row byte - 0xA9) x 94 + (cell byte - 0xA1): negative for the symbol rows
// 0xA1..0xA8, 0..7425 for the rows 0xA9..0xF7.
std::int16_t CodeIndex(const std::uint8_t* code);
inline std::int16_t CodeIndex(const char* code) {
  return CodeIndex(reinterpret_cast<const std::uint8_t*>(code));
}

constexpr int kGlyphBytes = 32;

// The glyph number of a code in a font file with the given GlyphOffset.
std::int32_t GlyphNumberOf(const std::uint8_t* code, std::int32_t offset);
// (file length - 237632) / 32, truncating toward zero.
std::int32_t GlyphOffsetOf(std::int64_t file_length_bytes);
// The same for a font whose rows 0xA9..0xF7 are its last tail_bytes, in
// glyphs of glyph_bytes (the 24x24 printer fonts: 534672 and 72).
std::int32_t GlyphOffsetOf(std::int64_t file_length_bytes, std::int64_t tail_bytes,
                           int glyph_bytes);
// How many whole glyphs of glyph_bytes a font file of that length holds (0
// for an empty or unreadable one, at most the largest 32-bit count).
std::int32_t GlyphCountOf(std::int64_t file_length_bytes, int glyph_bytes = kGlyphBytes);

constexpr int kCacheGlyphs = 7426;

// Font state for the whole run.
extern DosFile* MainFontFile;
extern DosFile* SecondaryFontFile;
extern std::int32_t MainGlyphOffset;
extern std::int32_t SecondaryGlyphOffset;
extern std::int32_t MainGlyphCount;  // glyphs the main file holds
extern std::int32_t SecondaryGlyphCount;
extern std::uint8_t* GlyphCache;  // kCacheGlyphs x 32 bytes, or null
extern bool CacheLoaded;
extern std::uint8_t GlyphBuffer[kGlyphBytes];

// Opens the main font (CCLIBF.16 when MainFont is non-zero, else CCLIB.16),
// fills the GlyphCache when memory allows, and opens the secondary font.
// seed_random runs between opening the main font and filling the cache.
// Returns an empty text on success, else the start-up failure message.
std::string OpenFonts(void (*seed_random)());
void CloseFonts();

// The 32 bytes of a code's main-font glyph (from the cache or the file), or of
// a blank glyph when the code lies outside the font.
const std::uint8_t* MainGlyph(const std::uint8_t* code);

// Main-font glyph of the code over cells col and col + 1.
void DrawGlyphAt(int col, int row, const std::uint8_t* code);
inline void DrawGlyphAt(int col, int row, const char* code) {
  DrawGlyphAt(col, row, reinterpret_cast<const std::uint8_t*>(code));
}
// "[" at col, the secondary-font glyph over col + 1 and col + 2, "]" at col + 3.
void DrawSecondaryGlyphAt(int col, int row, const std::uint8_t* code);
inline void DrawSecondaryGlyphAt(int col, int row, const char* code) {
  DrawSecondaryGlyphAt(col, row, reinterpret_cast<const std::uint8_t*>(code));
}

// Makes the secondary font the main one and back, reloading the cache.
void SwapFonts();

// The glyph blits chosen by StartGraphics (GlyphBlit).
void BlitFourPlanes(int x, int y, const std::uint8_t* glyph);
void BlitOneOrTwoPlanes(int x, int y, const std::uint8_t* glyph);
