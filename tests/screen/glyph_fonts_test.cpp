// The glyph fonts: the code-to-glyph mapping, opening the fonts, the cache
// against file reads, out-of-font codes, swapping the fonts and both blits.
#include <gtest/gtest.h>

#include <cstdio>

#include "screen_fixture.h"

using GlyphFontsTest = ScreenTest;

// The expected glyphs follow from two rules. From row 0xA9 on, the glyph is CodeIndex plus the
// file's offset; the symbol rows below it use CodeIndex + 752, whatever the file's length. For
// 0xB0A1, CodeIndex is (0xB0 - 0xA9) * 94 = 658. A file of 8178 glyphs has offset 8178 - 7426 =
// 752, which gives glyph 1410, while one of 6768 has offset -658 and gives glyph 0.
TEST(GlyphMapping, CodesMapToTheirGlyphInEachFileSize) {
  struct Case {
    std::uint8_t code[2];
    int code_index;
    std::int32_t file_glyphs;
    std::int32_t glyph;
  };
  const Case cases[] = {
      {{0xB0, 0xA1}, 658, 7426, 658},    // first level-1 character
      {{0xB0, 0xA1}, 658, 8178, 1410},   // full 87-row file
      {{0xB0, 0xA1}, 658, 7520, 752},    // rows 1..8 and 16..87
      {{0xB0, 0xA1}, 658, 6768, 0},      // rows 16..87 only
      {{0xA1, 0xA1}, -752, 7426, 0},     // symbol rows count from the start
      {{0xA1, 0xA1}, -752, 8178, 0},     //
      {{0xA1, 0xA1}, -752, 6768, 0},     //
      {{0xA8, 0xFE}, -1, 7426, 751},     //
      {{0xA8, 0xFE}, -1, 8178, 751},     //
      {{0xA9, 0xA1}, 0, 7426, 0},        //
      {{0xA9, 0xA1}, 0, 8178, 752},      //
      {{0xA9, 0xA1}, 0, 6768, -658},     // not in the file
      {{0xF7, 0xFE}, 7425, 7426, 7425},  // always the last glyph
      {{0xF7, 0xFE}, 7425, 8178, 8177},  //
      {{0xF7, 0xFE}, 7425, 7520, 7519},  //
      {{0xF7, 0xFE}, 7425, 6768, 6767},  //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "code " << int{c.code[0]} << int{c.code[1]}
                                      << std::dec << " in " << c.file_glyphs << " glyphs");
    EXPECT_EQ(CodeIndex(c.code), c.code_index);
    // GlyphOffsetOf takes a length in bytes, so the glyph count is multiplied by 32 first.
    EXPECT_EQ(GlyphNumberOf(c.code, GlyphOffsetOf(std::int64_t{32} * c.file_glyphs)), c.glyph);
  }
}

// The offset is (length - 237632) / 32, where 237632 is 7426 glyphs of 32 bytes. At 237599 the
// difference is -33 and the result -1; a shift or a floored division would give -2 there, and -1
// instead of 0 at 237631.
TEST(GlyphMapping, OffsetDividesTowardZero) {
  struct Case {
    std::int64_t length;
    std::int32_t offset;
  };
  const Case cases[] = {
      {237632, 0},  {261696, 752}, {240640, 94}, {216576, -658},
      {237631, 0},  // -1 / 32 truncates to 0, not -1
      {237600, -1}, {237599, -1},  {237664, 1},  {0, -7426},
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphOffsetOf(c.length), c.offset) << c.length;
}

TEST(GlyphMapping, AFontTooLongForGlyphNumbersKeepsThemInsideTheFile) {
  // 64 GiB and more: (length - 237632) / 32 no longer fits 32 bits.
  for (const std::int64_t length : {std::int64_t{1} << 36, std::int64_t{1} << 40, INT64_MAX}) {
    const std::int32_t offset = GlyphOffsetOf(length);
    EXPECT_GT(offset, 0) << length;
    // The last code of the cache's rows, and the last two-byte code of all.
    for (const char* code : {"\xF7\xFE", "\xFE\xFE"}) {
      const std::int32_t g = GlyphNumberOf(reinterpret_cast<const std::uint8_t*>(code), offset);
      // For 0xFEFE, CodeIndex is 85 * 94 + 93 = 8083. The offset must stay at least that far below
      // the 32-bit maximum, or this sum would overflow.
      EXPECT_EQ(g, offset + CodeIndex(code)) << length;
      // The product is taken in 64 bits because a glyph number this large times 32 does not fit an
      // int.
      EXPECT_LT(std::int64_t{g} * kGlyphBytes, length) << length;
    }
  }
}

// MainFont decides which file counts as the main one: 0 takes CCLIB.16 and 1 takes CCLIBF.16. The
// main font is reported first, so with both files missing its message is the one returned.
TEST_F(GlyphFontsTest, OpenFontsNamesTheMissingFile) {
  struct Case {
    bool jianti, fanti;  // which files exist
    int main_font;
    const char* message;
  };
  const Case cases[] = {
      {false, false, 0, "Problem loading main Font file CCLIB[F].16"},
      {false, true, 0, "Problem loading main Font file CCLIB[F].16"},
      {true, false, 0, "Secondary font file CCLIB[F].16"},
      {true, false, 1, "Problem loading main Font file CCLIB[F].16"},
      {false, true, 1, "Secondary font file CCLIB[F].16"},
      {true, true, 0, ""},
      {true, true, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "jianti " << c.jianti << " fanti " << c.fanti << " MainFont " << c.main_font);
    // Files of the preceding case would hide a missing font, so both are removed first. The result
    // is ignored since either may not exist.
    std::remove("CCLIB.16");
    std::remove("CCLIBF.16");
    if (c.jianti) WriteFont("CCLIB.16", 94, kJianti);
    if (c.fanti) WriteFont("CCLIBF.16", 94, kFanti);
    Header.MainFont = static_cast<std::int16_t>(c.main_font);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(OpenFonts(nullptr), c.message);
    ::testing::internal::GetCapturedStdout();
    // This also runs after a failed OpenFonts, so CloseFonts has to accept fonts that were opened
    // in part or not at all.
    CloseFonts();
  }
}

// The random seeding runs once the main font is open and before the cache is
// filled; a missing main font ends start-up before it.
static int seed_calls = 0;
// RecordSeed has no parameters and no result, so it leaves what it saw in these variables for the
// test to read once OpenFonts has returned.
static bool seed_saw_main_open = false;
static bool seed_saw_cache_empty = false;
static bool seed_saw_secondary_closed = false;
static void RecordSeed() {
  ++seed_calls;
  seed_saw_main_open = MainFontFile != nullptr;
  seed_saw_cache_empty = GlyphCache == nullptr && !CacheLoaded;
  seed_saw_secondary_closed = SecondaryFontFile == nullptr;
}

TEST_F(GlyphFontsTest, SeedingRunsBetweenOpeningTheMainFontAndFillingTheCache) {
  seed_calls = 0;
  // No font file has been written yet, so OpenFonts fails at the main font and must return without
  // calling RecordSeed.
  EXPECT_NE(OpenFonts(RecordSeed), "");
  EXPECT_EQ(seed_calls, 0);

  WriteFont("CCLIB.16", kCacheGlyphs, kJianti);
  WriteFont("CCLIBF.16", kCacheGlyphs, kFanti);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(OpenFonts(RecordSeed), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n\rReading font information into memory");
  EXPECT_EQ(seed_calls, 1);
  EXPECT_TRUE(seed_saw_main_open);
  EXPECT_TRUE(seed_saw_cache_empty);
  // The secondary font is opened after the seeding, so a missing secondary file is found only once
  // the random numbers have been seeded.
  EXPECT_TRUE(seed_saw_secondary_closed);
  EXPECT_TRUE(CacheLoaded);
  EXPECT_EQ(MainGlyphCount, kCacheGlyphs);

  const std::size_t free_open = FreeMemory();
  CloseFonts();
  // CloseFonts must give back exactly the cache, 7426 * 32 = 237632 bytes. A smaller difference
  // would mean that memory is lost each time the fonts are opened and closed.
  EXPECT_EQ(FreeMemory(), free_open + kCacheGlyphs * kGlyphBytes);
  EXPECT_EQ(MainFontFile, nullptr);
  EXPECT_EQ(SecondaryFontFile, nullptr);
  EXPECT_FALSE(CacheLoaded);
}

TEST_F(GlyphFontsTest, NoMemoryForTheCacheIsSilent) {
  WriteFont("CCLIB.16", kCacheGlyphs, kJianti);
  WriteFont("CCLIBF.16", kCacheGlyphs, kFanti);
  // One byte less than the cache needs is the largest limit at which it must fail. OpenFonts still
  // succeeds, and the progress message is left out because nothing is read into memory.
  SetMemoryLimit(kCacheGlyphs * kGlyphBytes - 1);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(OpenFonts(nullptr), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(CacheLoaded);
  EXPECT_EQ(GlyphCache, nullptr);
}

// Overwrites glyph g of a font file on disk, under the open file.
static void OverwriteGlyph(const char* name, std::int32_t g, int salt) {
  // Mode "r+b" changes bytes in place; "wb" would empty the file and lose the other glyphs.
  std::FILE* f = std::fopen(name, "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 32L * g, SEEK_SET);
  const auto bytes = FixtureGlyph(salt, g);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  // Closing flushes the new bytes to disk, where a later read through the font's own handle can
  // find them.
  std::fclose(f);
}

TEST_F(GlyphFontsTest, CachedGlyphsNeedNoFileAndUncachedOnesComeFromTheFile) {
  const std::uint8_t code[] = {0xB0, 0xA1};  // glyph 658
  for (bool memory : {true, false}) {
    SCOPED_TRACE(memory ? "cache" : "no memory for the cache");
    if (!memory) SetMemoryLimit(0);
    OpenFixtureFonts();
    EXPECT_EQ(CacheLoaded, memory);
    // Only the cache is meant to go without memory, so the limit is restored before graphics
    // start.
    SetMemoryLimit(saved_memory_);
    StartOn(Adapter::kVga, 14, 1, 15);

    // The file changes under the open font: only a file read can see it.
    OverwriteGlyph("CCLIB.16", 658, 3);
    DrawGlyphAt(4, 2, code);
    // The pattern tells where the glyph came from: kJianti was copied into the cache before the
    // file changed, and salt 3 exists only on disk. Cells are 8 by 16 pixels, so column 4, row 2
    // is the point 32, 32.
    EXPECT_TRUE(GlyphShownAt(32, 32, FixtureGlyph(memory ? kJianti : 3, 658), 14, 1));
    StopGraphics();
    CloseFonts();
  }
}

// With 6768 glyphs the file is shorter than the cache's 7426, so no cache is made even though
// memory is available. The offset -658 maps 0xB0A1 to glyph 0 and 0xF7FE to 7425 - 658 = 6767, the
// last one in the file.
TEST_F(GlyphFontsTest, ShortMainFontIsReadFromTheFile) {
  OpenFixtureFonts(6768);  // rows 16..87
  EXPECT_FALSE(CacheLoaded);
  EXPECT_EQ(GlyphCache, nullptr);
  EXPECT_EQ(MainGlyphOffset, -658);
  StartOn(Adapter::kVga, 14, 1, 15);
  const std::uint8_t first[] = {0xB0, 0xA1};
  const std::uint8_t last[] = {0xF7, 0xFE};
  DrawGlyphAt(0, 0, first);
  DrawGlyphAt(2, 0, last);
  EXPECT_TRUE(GlyphShownAt(0, 0, FixtureGlyph(kJianti, 0), 14, 1));
  EXPECT_TRUE(GlyphShownAt(16, 0, FixtureGlyph(kJianti, 6767), 14, 1));
}

TEST_F(GlyphFontsTest, GlyphsBeyondTheCacheOfALongFontComeFromTheFile) {
  OpenFixtureFonts(8178);
  ASSERT_TRUE(CacheLoaded);
  StartOn(Adapter::kVga, 14, 1, 15);
  struct Case {
    std::uint8_t code[2];
    std::int32_t glyph;
  };
  // The offset is 752 here, and the cases meet at the cache's edge: 0xEFFE has CodeIndex 70 * 94 +
  // 93 = 6673 and gives glyph 7425, the last cached one, while the next code, 0xF0A1, gives 7426.
  const Case cases[] = {
      {{0xA1, 0xA1}, 0},    {{0xB0, 0xA1}, 1410}, {{0xEF, 0xFE}, 7425},  // in the cache
      {{0xF0, 0xA1}, 7426}, {{0xF7, 0xFE}, 8177},                        // beyond it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glyph);
    ASSERT_EQ(FileGlyphOf(c.code[0], c.code[1], 8178), c.glyph);
    DrawGlyphAt(10, 5, c.code);
    EXPECT_TRUE(GlyphShownAt(80, 80, FixtureGlyph(kJianti, c.glyph), 14, 1));
  }
}

TEST_F(GlyphFontsTest, CodesOutsideTheFontDrawABlankSquare) {
  struct Case {
    std::int32_t main_glyphs;
    bool cache;
    std::uint8_t code[2];
  };
  // A range check on the glyph number catches some of these: 0xAFFE gives 657 - 658 = -1 in the
  // short file, and 0xF8A1 gives 7426, one past the end. The cell byte needs its own check,
  // because 0xB0FF would compute to 752, which is the glyph of 0xB1A1.
  const Case cases[] = {
      {6768, false, {0xA9, 0xA1}},          // row 9, before the file's start
      {6768, false, {0xAF, 0xFE}},          // row 15
      {kCacheGlyphs, true, {0xF8, 0xA1}},   // above row 0xF7
      {kCacheGlyphs, false, {0xFE, 0xFE}},  //
      {kCacheGlyphs, true, {0xB0, 0x41}},   // not a GB2312 cell byte
      {kCacheGlyphs, false, {0xB0, 0xFF}},  //
      {kCacheGlyphs, true, {0x80, 0xA1}},   // not a GB2312 row byte
      {100, false, {0xA8, 0xFE}},           // symbol beyond a tiny file's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << int{c.code[0]} << int{c.code[1]} << std::dec
                                      << " in " << c.main_glyphs << " glyphs");
    if (!c.cache) SetMemoryLimit(0);
    OpenFixtureFonts(c.main_glyphs, c.main_glyphs);
    EXPECT_EQ(CacheLoaded, c.cache);
    SetMemoryLimit(saved_memory_);
    StartOn(Adapter::kVga, 14, 1, 15);
    // Colour 7 differs from the background 1, so the checks below prove that the blank square was
    // painted and not just skipped.
    Paint(7);
    DrawGlyphAt(3, 3, c.code);
    EXPECT_TRUE(AreaIs(24, 48, 39, 63, 1));
    DrawSecondaryGlyphAt(10, 3, c.code);
    // The secondary glyph's square starts one cell after its column, behind the bracket: cell 11,
    // x = 88.
    EXPECT_TRUE(AreaIs(88, 48, 103, 63, 1));
    StopGraphics();
    CloseFonts();
  }
}

TEST_F(GlyphFontsTest, BlitsPaintTheWholeSquareInForegroundAndBackground) {
  struct Case {
    Adapter adapter;
    int fg, bg;
    GlyphBlitRoutine blit;
  };
  // In the four-plane cases the two colours are complements, such as 10 and 5 (1010 and 0101), so
  // each plane holds either the glyph or its inverse. The pair 1 and 3 covers a bit set in both
  // colours: plane 0 must be filled solid while plane 1 gets the inverse.
  const Case cases[] = {
      {Adapter::kVga, 14, 1, BlitFourPlanes},      {Adapter::kVga, 10, 5, BlitFourPlanes},
      {Adapter::kEga, 9, 6, BlitFourPlanes},       {Adapter::kEga, 0, 15, BlitFourPlanes},
      {Adapter::kEga64, 2, 1, BlitOneOrTwoPlanes}, {Adapter::kEga64, 1, 3, BlitOneOrTwoPlanes},
      {Adapter::kCga, 1, 0, BlitOneOrTwoPlanes},   {Adapter::kHerc, 0, 1, BlitOneOrTwoPlanes},
  };
  const std::int32_t glyphs[] = {0, 658, 4711};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "adapter " << static_cast<int>(c.adapter) << " colours "
                                      << c.fg << "/" << c.bg);
    StartOn(c.adapter, c.fg, c.bg, c.fg);
    ASSERT_EQ(GlyphBlit, c.blit);
    // A varied pattern lies under the squares, so a pixel the blit fails to overwrite, or one it
    // touches outside, can be noticed.
    PaintPattern(0, 63);
    for (int i = 0; i < 3; ++i) {
      const auto glyph = FixtureGlyph(5, glyphs[i]);
      GlyphBlit(40 + 24 * i, 24, glyph.data());
      EXPECT_TRUE(GlyphShownAt(40 + 24 * i, 24, glyph, c.fg, c.bg)) << "glyph " << glyphs[i];
    }
    // Nothing around the squares changed.
    for (int y = 16; y < 48; ++y) {
      for (int x = 32; x < 112; ++x) {
        // The squares start at x = 40, 64 and 88 and are 16 wide with gaps of 8. The test x >= 40
        // is needed because the remainder is negative to the left of them: at x = 32 it is -8,
        // which is less than 16.
        const bool in_square = y >= 24 && y < 40 && (x - 40) % 24 < 16 && x >= 40;
        if (!in_square) {
          ASSERT_EQ(Px(x, y), PatternColor(x, y)) << x << ", " << y;
        }
      }
    }
    StopGraphics();
  }
}

TEST_F(GlyphFontsTest, SecondaryGlyphStandsInBracketsOverFourCells) {
  OpenFixtureFonts();
  StartOn(Adapter::kVga, 14, 1, 15);
  Paint(7);
  const std::uint8_t code[] = {0xB0, 0xA1};
  DrawSecondaryGlyphAt(10, 2, code);
  // The brackets leave the screen's colour 7 behind them, whereas the glyph between them paints
  // its whole square with background 1.
  EXPECT_TRUE(CharShownAt(10, 2, '[', 14, 7));
  EXPECT_TRUE(GlyphShownAt(88, 32, FixtureGlyph(kFanti, 658), 14, 1));
  EXPECT_TRUE(CharShownAt(13, 2, ']', 14, 7));
  EXPECT_TRUE(AreaIs(72, 32, 79, 47, 7));    // cell 9
  EXPECT_TRUE(AreaIs(112, 32, 119, 47, 7));  // cell 14
  EXPECT_TRUE(AreaIs(72, 16, 119, 31, 7));   // the row above
  // The drawing colour must be the foreground again afterwards, since later text would otherwise
  // take on another colour.
  EXPECT_EQ(getcolor(), 14);
}

TEST_F(GlyphFontsTest, FantiMainFontComesFromCclibf) {
  // MainFont is read when the fonts are opened, so it has to be set before OpenFixtureFonts.
  Header.MainFont = 1;
  OpenFixtureFonts();
  StartOn(Adapter::kVga, 14, 1, 15);
  const std::uint8_t code[] = {0xB0, 0xA1};
  DrawGlyphAt(0, 1, code);
  EXPECT_TRUE(GlyphShownAt(0, 16, FixtureGlyph(kFanti, 658), 14, 1));
  DrawSecondaryGlyphAt(4, 1, code);
  EXPECT_TRUE(GlyphShownAt(40, 16, FixtureGlyph(kJianti, 658), 14, 1));
}

TEST_F(GlyphFontsTest, SwapFontsExchangesMainAndSecondary) {
  struct Case {
    const char* name;
    std::int32_t jianti_glyphs, fanti_glyphs;
    bool memory;
    bool cache_after_swap;
  };
  // In "long fanti" the offset has to change along with the file: 0xB0A1 is glyph 658 in the
  // jianti font but 1410 in the fanti font. In "short fanti" the cache is switched off while that
  // font is the main one.
  const Case cases[] = {
      {"cached", kCacheGlyphs, kCacheGlyphs, true, true},
      {"long fanti", kCacheGlyphs, 8178, true, true},
      {"no memory", kCacheGlyphs, kCacheGlyphs, false, false},
      // A fanti font too short for the cache must not leave jianti glyphs in it.
      {"short fanti", kCacheGlyphs, 6768, true, false},
  };
  const std::uint8_t code[] = {0xB0, 0xA1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.memory) SetMemoryLimit(0);
    OpenFixtureFonts(c.jianti_glyphs, c.fanti_glyphs);
    // The limit is lifted before the swaps, yet "no memory" still expects no cache, so SwapFonts
    // must not start one that OpenFonts could not get.
    SetMemoryLimit(saved_memory_);
    StartOn(Adapter::kVga, 14, 1, 15);
    const auto jianti = FixtureGlyph(kJianti, FileGlyphOf(0xB0, 0xA1, c.jianti_glyphs));
    const auto fanti = FixtureGlyph(kFanti, FileGlyphOf(0xB0, 0xA1, c.fanti_glyphs));

    SwapFonts();
    EXPECT_EQ(CacheLoaded, c.cache_after_swap);
    DrawGlyphAt(0, 0, code);
    EXPECT_TRUE(GlyphShownAt(0, 0, fanti, 14, 1));
    DrawSecondaryGlyphAt(4, 0, code);
    EXPECT_TRUE(GlyphShownAt(40, 0, jianti, 14, 1));

    SwapFonts();
    // Swapping back must refill the cache from the jianti font, also after "short fanti", where it
    // was off in between.
    EXPECT_EQ(CacheLoaded, c.memory);
    DrawGlyphAt(0, 0, code);
    EXPECT_TRUE(GlyphShownAt(0, 0, jianti, 14, 1));
    DrawSecondaryGlyphAt(4, 0, code);
    EXPECT_TRUE(GlyphShownAt(40, 0, fanti, 14, 1));
    StopGraphics();
    CloseFonts();
  }
}
