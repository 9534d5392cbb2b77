// The two 16x16 glyph fonts: the code-to-glyph mapping, the GlyphCache of the
// main font, and the glyph blits that expand a glyph into GlyphImage and put
// it on the screen.
#include "screen/glyph_fonts.h"

#include <cstring>
#include <limits>
#include <utility>

#include "data/dataset.h"
#include "data/gb_text.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/memory.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

DosFile* MainFontFile = nullptr;
DosFile* SecondaryFontFile = nullptr;
std::int32_t MainGlyphOffset = 0;
std::int32_t SecondaryGlyphOffset = 0;
std::int32_t MainGlyphCount = 0;
std::int32_t SecondaryGlyphCount = 0;
std::uint8_t* GlyphCache = nullptr;
bool CacheLoaded = false;
std::uint8_t GlyphBuffer[kGlyphBytes] = {};

// 7426 glyphs: the rows 0xA9..0xF7, and the size of the GlyphCache.
static constexpr std::int64_t kCacheBytes = std::int64_t{kCacheGlyphs} * kGlyphBytes;
// Codes of the symbol rows 0xA1..0xA8 come before row 0xA9 in every file.
static constexpr int kSymbolGlyphs = 8 * 94;

static const std::uint8_t kBlankGlyph[kGlyphBytes] = {};

static const char kMainFontMissing[] = "Problem loading main Font file CCLIB[F].16";
static const char kSecondaryFontMissing[] = "Secondary font file CCLIB[F].16";

std::int16_t CodeIndex(const std::uint8_t* code) {
  return static_cast<std::int16_t>((code[0] - 0xA9) * 94 + (code[1] - 0xA1));
}

std::int32_t GlyphNumberOf(const std::uint8_t* code, std::int32_t offset) {
  const std::int32_t index = CodeIndex(code);
  return index < 0 ? index + kSymbolGlyphs : index + offset;
}

std::int32_t GlyphOffsetOf(std::int64_t file_length_bytes) {
  return GlyphOffsetOf(file_length_bytes, kCacheBytes, kGlyphBytes);
}

std::int32_t GlyphOffsetOf(std::int64_t file_length_bytes, std::int64_t tail_bytes,
                           int glyph_bytes) {
  // C++ division truncates toward zero, as the mapping wants. A file too long
  // for 32-bit glyph numbers (a 16x16 font of 64 GiB, a 24x24 one of 144 GiB
  // and more) keeps the offset at which the
  // numbers of the last code, 0xFEFE, still fit: GlyphNumberOf never
  // overflows, and the glyphs it names lie inside the file.
  constexpr std::int64_t kLargestIndex = (0xFE - 0xA9) * 94 + (0xFE - 0xA1);
  constexpr std::int64_t kLargestOffset = std::numeric_limits<std::int32_t>::max() - kLargestIndex;
  const std::int64_t offset = (file_length_bytes - tail_bytes) / glyph_bytes;
  return static_cast<std::int32_t>(offset < kLargestOffset ? offset : kLargestOffset);
}

std::int32_t GlyphCountOf(std::int64_t file_length_bytes, int glyph_bytes) {
  if (file_length_bytes <= 0) return 0;
  const std::int64_t count = file_length_bytes / glyph_bytes;
  return count > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                          : static_cast<std::int32_t>(count);
}

// Reads until the block is full or the file ends; the bytes read.
static std::int64_t ReadBlock(DosFile* file, std::uint8_t* buffer, std::int64_t bytes) {
  std::int64_t done = 0;
  while (done < bytes) {
    const std::size_t got = ReadFile(file, buffer + done, static_cast<std::size_t>(bytes - done));
    if (got == 0) break;
    done += static_cast<std::int64_t>(got);
  }
  return done;
}

// Fills the GlyphCache from the start of the main font file. true when all
// 7426 glyphs were read.
static bool FillCache() {
  if (!SeekFile(MainFontFile, 0)) return false;
  return ReadBlock(MainFontFile, GlyphCache, kCacheBytes) == kCacheBytes;
}

// Glyph g of an open font file of `count` glyphs, read into GlyphBuffer; the
// blank glyph when g lies outside the file or the read fails.
static const std::uint8_t* FileGlyph(DosFile* file, std::int32_t count, std::int32_t g) {
  if (file == nullptr || g < 0 || g >= count) return kBlankGlyph;
  if (!SeekFile(file, std::int64_t{g} * kGlyphBytes)) return kBlankGlyph;
  if (ReadBlock(file, GlyphBuffer, kGlyphBytes) != kGlyphBytes) return kBlankGlyph;
  return GlyphBuffer;
}

std::string OpenFonts(void (*seed_random)()) {
  CloseFonts();
  const bool fanti_main = Header.MainFont != 0;
  const char* main_name = fanti_main ? "CCLIBF.16" : "CCLIB.16";
  const char* secondary_name = fanti_main ? "CCLIB.16" : "CCLIBF.16";

  MainFontFile = OpenDataFile(main_name);
  if (MainFontFile == nullptr) return kMainFontMissing;
  const std::int64_t main_length = FileLength(MainFontFile);
  MainGlyphOffset = GlyphOffsetOf(main_length);
  MainGlyphCount = GlyphCountOf(main_length);

  if (seed_random != nullptr) seed_random();

  // No memory, or a main font shorter than the cache: glyphs come from the
  // file, without a word to the user.
  CacheLoaded = false;
  GlyphCache = static_cast<std::uint8_t*>(AllocZeroed(kCacheBytes));
  if (GlyphCache != nullptr) {
    ConsoleOut("\n\rReading font information into memory");
    CacheLoaded = FillCache();
    if (!CacheLoaded) {
      Release(GlyphCache);
      GlyphCache = nullptr;
    }
  }

  SecondaryFontFile = OpenDataFile(secondary_name);
  if (SecondaryFontFile == nullptr) return kSecondaryFontMissing;
  const std::int64_t secondary_length = FileLength(SecondaryFontFile);
  SecondaryGlyphOffset = GlyphOffsetOf(secondary_length);
  SecondaryGlyphCount = GlyphCountOf(secondary_length);
  return {};
}

void CloseFonts() {
  CloseFile(MainFontFile);
  CloseFile(SecondaryFontFile);
  MainFontFile = nullptr;
  SecondaryFontFile = nullptr;
  MainGlyphOffset = SecondaryGlyphOffset = 0;
  MainGlyphCount = SecondaryGlyphCount = 0;
  Release(GlyphCache);
  GlyphCache = nullptr;
  CacheLoaded = false;
}

const std::uint8_t* MainGlyph(const std::uint8_t* code) {
  if (!IsGbPair(code)) return kBlankGlyph;
  const std::int32_t g = GlyphNumberOf(code, MainGlyphOffset);
  // The cache holds the first 7426 glyphs of the file; a longer file's last
  // glyphs are read from the file.
  if (CacheLoaded && g >= 0 && g < kCacheGlyphs) return GlyphCache + std::int64_t{g} * kGlyphBytes;
  return FileGlyph(MainFontFile, MainGlyphCount, g);
}

static const std::uint8_t* SecondaryGlyph(const std::uint8_t* code) {
  if (!IsGbPair(code)) return kBlankGlyph;
  return FileGlyph(SecondaryFontFile, SecondaryGlyphCount,
                   GlyphNumberOf(code, SecondaryGlyphOffset));
}

void DrawGlyphAt(int col, int row, const std::uint8_t* code) {
  GlyphBlit(8 * col, 16 * row, MainGlyph(code));
}

void DrawSecondaryGlyphAt(int col, int row, const std::uint8_t* code) {
  const std::uint8_t* glyph = SecondaryGlyph(code);
  DrawCharAt(col, row, '[');
  GlyphBlit(8 * (col + 1), 16 * row, glyph);
  DrawCharAt(col + 3, row, ']');
}

void SwapFonts() {
  std::swap(MainFontFile, SecondaryFontFile);
  std::swap(MainGlyphOffset, SecondaryGlyphOffset);
  std::swap(MainGlyphCount, SecondaryGlyphCount);
  // The cache block exists only when the first main font filled it. A new
  // main font too short to fill it leaves the cache unused until a font that
  // fills it is swapped in, so no glyph of the old font is ever shown.
  if (GlyphCache != nullptr) CacheLoaded = FillCache();
}

// Writes the plane words of one glyph row into GlyphImage: for each plane,
// ink takes the foreground bit and the rest the background bit. The word
// keeps the glyph's byte order (first byte low), so every pixel stays put.
static void ExpandRow(std::uint8_t* out, const std::uint8_t* glyph_row, const int* planes,
                      int plane_count) {
  const std::uint16_t w = static_cast<std::uint16_t>(glyph_row[0] | (glyph_row[1] << 8));
  for (int p = 0; p < plane_count; ++p) {
    const int m = planes[p];
    const std::uint16_t v =
        static_cast<std::uint16_t>((w & ForegroundMask[m]) | (~w & BackgroundMask[m]));
    out[2 * p] = static_cast<std::uint8_t>(v & 0xFF);
    out[2 * p + 1] = static_cast<std::uint8_t>(v >> 8);
  }
}

static void Blit(int x, int y, const std::uint8_t* glyph, const int* planes, int plane_count) {
  for (int r = 0; r < 16; ++r) {
    ExpandRow(GlyphImage + 4 + 2 * plane_count * r, glyph + 2 * r, planes, plane_count);
  }
  putimage(x, y, GlyphImage, COPY_PUT);
}

// Mask indexes: 0 is colour bit 3, 3 is bit 0.
static const int kFourPlanes[] = {0, 1, 2, 3};
static const int kTwoPlanes[] = {2, 3};
static const int kOnePlane[] = {3};

void BlitFourPlanes(int x, int y, const std::uint8_t* glyph) { Blit(x, y, glyph, kFourPlanes, 4); }

void BlitOneOrTwoPlanes(int x, int y, const std::uint8_t* glyph) {
  if (MaxColor == 1) {
    Blit(x, y, glyph, kOnePlane, 1);
  } else {
    Blit(x, y, glyph, kTwoPlanes, 2);
  }
}
