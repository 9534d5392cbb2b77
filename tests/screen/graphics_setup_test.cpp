// Graphics start-up: the metrics of each adapter, the colour validation, and
// the masks and exclusive-or images that SetUpColors builds.
#include <gtest/gtest.h>

#include "screen_fixture.h"

using GraphicsSetupTest = ScreenTest;

// Each pass starts one adapter with colours 1 on 0, a pair that even the two-colour screens can
// show, and stops it again before the next one starts.
TEST_F(GraphicsSetupTest, MetricsAndBlitFollowTheDetectedAdapter) {
  struct Case {
    Adapter adapter;
    const char* name;
    int driver, max_x, max_y;
    int columns, message_row, help_row, spacing, max_color;
    GlyphBlitRoutine blit;
  };
  // ScreenColumns is the highest column index, not the count: 640 / 8 - 1 = 79, and 720 / 8 - 1 =
  // 89 on the Hercules. HelpRow sits directly above MessageRow on each adapter. The four-plane
  // blit goes with 16 colours, the other routine with 4 or 2.
  const Case cases[] = {
      {Adapter::kVga, "VGA", VGA, 639, 479, 79, 28, 27, 3, 15, BlitFourPlanes},
      {Adapter::kEga, "EGA", EGA, 639, 349, 79, 20, 19, 2, 15, BlitFourPlanes},
      {Adapter::kEga64, "EGA64", EGA64, 639, 349, 79, 20, 19, 2, 3, BlitOneOrTwoPlanes},
      {Adapter::kHerc, "Hercules", HERCMONO, 719, 347, 89, 20, 19, 2, 1, BlitOneOrTwoPlanes},
      {Adapter::kCga, "CGA", CGA, 639, 199, 79, 11, 10, 1, 1, BlitOneOrTwoPlanes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOn(c.adapter, 1, 0, 1);
    // A successful start prints its result text too, with the line feed before the carriage
    // return.
    EXPECT_EQ(start_text_, std::string(grapherrormsg(grOk)) + "\n\r");
    EXPECT_EQ(GraphicsResult, grOk);
    EXPECT_EQ(GraphicsDriver, c.driver);
    EXPECT_EQ(getmaxx(), c.max_x);
    EXPECT_EQ(getmaxy(), c.max_y);
    EXPECT_EQ(ScreenColumns, c.columns);
    EXPECT_EQ(MessageRow, c.message_row);
    EXPECT_EQ(HelpRow, c.help_row);
    EXPECT_EQ(MenuSpacing, c.spacing);
    EXPECT_EQ(MaxColor, c.max_color);
    EXPECT_EQ(GlyphBlit, c.blit);
    StopGraphics();
  }
}

TEST_F(GraphicsSetupTest, NoGraphicsHardwareReportsFailureAndItsText) {
  // StartOn asserts that the start succeeds, so this failing start has to be captured by hand.
  SelectAdapter(Adapter::kNone);
  ::testing::internal::CaptureStdout();
  const bool started = StartGraphics();
  const std::string text = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(started);
  EXPECT_EQ(GraphicsResult, grNotDetected);
  EXPECT_EQ(text, std::string(grapherrormsg(grNotDetected)) + "\n\r");
  // The comparison above would still pass if grapherrormsg changed its wording; the literal pins
  // the words themselves.
  EXPECT_EQ(text, "Graphics hardware not detected\n\r");
}

// One unusable colour replaces all three. EGA64 with 2/4/3 has a usable foreground, but background
// 4 exceeds MaxColor 3, so the result is 3/1/3: foreground and highlight become MaxColor, the
// background 1, or 0 when there are only two colours.
TEST_F(GraphicsSetupTest, StoredColoursAreReplacedOnlyWhenTheyCannotShow) {
  struct Case {
    Adapter adapter;
    int fg, bg, hl;                 // stored
    int want_fg, want_bg, want_hl;  // after start-up
  };
  const Case cases[] = {
      {Adapter::kVga, 0, 0, 0, 15, 1, 15},    // a new dataset
      {Adapter::kHerc, 0, 0, 0, 1, 0, 1},     // a new dataset, two colours
      {Adapter::kCga, 0, 0, 0, 1, 0, 1},      //
      {Adapter::kEga64, 0, 0, 0, 3, 1, 3},    // four colours
      {Adapter::kVga, 5, 5, 7, 15, 1, 15},    // foreground = background
      {Adapter::kEga, 14, 1, 20, 14, 1, 20},  // valid: the highlight is not tested
      {Adapter::kCga, 15, 1, 15, 1, 0, 1},    // too many colours for the screen
      {Adapter::kEga64, 2, 4, 3, 3, 1, 3},    // background beyond MaxColor
      {Adapter::kEga64, 3, 2, 1, 3, 2, 1},    // valid
      {Adapter::kHerc, 0, 1, 1, 0, 1, 1},     // valid, dark on light
      {Adapter::kVga, -1, 1, 4, 15, 1, 15},   // negative colours never show
      {Adapter::kVga, 14, -3, 4, 15, 1, 15},  //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "adapter " << static_cast<int>(c.adapter) << " stored "
                                      << c.fg << "/" << c.bg << "/" << c.hl);
    StartOn(c.adapter, c.fg, c.bg, c.hl);
    EXPECT_EQ(Header.ForegroundColor, c.want_fg);
    EXPECT_EQ(Header.BackgroundColor, c.want_bg);
    EXPECT_EQ(Header.HighlightColor, c.want_hl);
    // The drawing state has to match the colours left in Header after the validation, not the
    // stored ones.
    EXPECT_EQ(getcolor(), c.want_fg);
    EXPECT_EQ(getbkcolor(), c.want_bg);
    StopGraphics();
  }
}

TEST_F(GraphicsSetupTest, MasksHoldOneWordPerColourBitHighestFirst) {
  StartOn(Adapter::kVga, 10, 5, 15);  // 1010 and 0101
  const std::uint16_t fg_want[4] = {0xFFFF, 0x0000, 0xFFFF, 0x0000};
  const std::uint16_t bg_want[4] = {0x0000, 0xFFFF, 0x0000, 0xFFFF};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ForegroundMask[i], fg_want[i]) << "word " << i;
    EXPECT_EQ(BackgroundMask[i], bg_want[i]) << "word " << i;
  }
  // Both new colours differ from the old ones in bits 2 and 1, so a mask left over from the first
  // pair would show in words 1 and 2.
  Header.ForegroundColor = 12;  // 1100
  Header.BackgroundColor = 3;   // 0011
  SetUpColors();
  const std::uint16_t fg2[4] = {0xFFFF, 0xFFFF, 0x0000, 0x0000};
  const std::uint16_t bg2[4] = {0x0000, 0x0000, 0xFFFF, 0xFFFF};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ForegroundMask[i], fg2[i]) << "word " << i;
    EXPECT_EQ(BackgroundMask[i], bg2[i]) << "word " << i;
  }
  EXPECT_EQ(getcolor(), 12);
  EXPECT_EQ(getbkcolor(), 3);
}

TEST_F(GraphicsSetupTest, RowImageHoldsTheExclusiveOrOfBothColoursPlaneByPlane) {
  struct Case {
    int fg, bg;
    std::uint8_t planes[4];  // fill of the plane rows of bit 3, 2, 1, 0
  };
  // Bits the two colours share cancel out: 12 ^ 4 is 1100 ^ 0100 = 1000, which fills only the
  // plane of bit 3.
  const Case cases[] = {
      {14, 1, {0xFF, 0xFF, 0xFF, 0xFF}},  // x = 15
      {12, 4, {0xFF, 0x00, 0x00, 0x00}},  // x = 8
      {3, 5, {0x00, 0xFF, 0xFF, 0x00}},   // x = 6
      {1, 0, {0x00, 0x00, 0x00, 0xFF}},   // x = 1
  };
  // One start serves all cases, because SetUpColors builds the image anew from Header each time.
  StartOn(Adapter::kVga, 15, 1, 15);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "colours " << c.fg << "/" << c.bg);
    Header.ForegroundColor = static_cast<std::int16_t>(c.fg);
    Header.BackgroundColor = static_cast<std::int16_t>(c.bg);
    SetUpColors();
    ASSERT_TRUE(RowImageReady);
    ASSERT_NE(RowImage, nullptr);
    // The image begins with width - 1 and height - 1 as 16-bit words, low byte first: 0x027F =
    // 639, then 15.
    EXPECT_EQ(RowImage[0], 0x7F);  // 639
    EXPECT_EQ(RowImage[1], 0x02);
    EXPECT_EQ(RowImage[2], 15);
    EXPECT_EQ(RowImage[3], 0);
    for (int i = 4; i < kRowImageBytes; ++i) {
      // A pixel row of 640 dots takes 80 bytes per plane, 320 for all four. Byte 84 gives 80 / 80
      // = plane 1; byte 324 wraps to plane 0 of the next row.
      const int plane = ((i - 4) % 320) / 80;
      ASSERT_EQ(RowImage[i], c.planes[plane]) << "byte " << i;
    }
  }
}

TEST_F(GraphicsSetupTest, StopGraphicsGivesBackTheRowImage) {
  // Measured before the start, so that the exact drop shows RowImage to be the only memory the
  // start-up keeps.
  const std::size_t free_before = FreeMemory();
  StartOn(Adapter::kVga, 15, 1, 15);
  EXPECT_EQ(FreeMemory(), free_before - kRowImageBytes);
  SetUpColors();  // the previous RowImage is given up, not kept
  EXPECT_EQ(FreeMemory(), free_before - kRowImageBytes);
  StopGraphics();
  EXPECT_EQ(FreeMemory(), free_before);
  EXPECT_EQ(RowImage, nullptr);
  EXPECT_FALSE(RowImageReady);
  EXPECT_FALSE(CurrentFramebuffer().active);
}

TEST_F(GraphicsSetupTest, WithoutMemoryTheTileTakesTheExclusiveOrPlanes) {
  // The limit must be in place before StartOn, since the start-up already tries to allocate
  // RowImage. The start itself still has to succeed.
  SetMemoryLimit(0);
  StartOn(Adapter::kVga, 10, 4, 15);  // x = 14: planes of bits 3, 2 and 1
  EXPECT_FALSE(RowImageReady);
  EXPECT_EQ(RowImage, nullptr);
  EXPECT_EQ(TileImage[0], 15);
  EXPECT_EQ(TileImage[1], 0);
  EXPECT_EQ(TileImage[2], 15);
  EXPECT_EQ(TileImage[3], 0);
  const std::uint8_t word_fill[4] = {0xFF, 0xFF, 0xFF, 0x00};
  for (int i = 4; i < kGlyphImageBytes; ++i) {
    // A tile row is 16 dots, so 2 bytes per plane and 8 per row. Byte 10 gives (6 % 8) / 2 = 3,
    // the plane of bit 0, which 14 leaves empty.
    ASSERT_EQ(TileImage[i], word_fill[((i - 4) % 8) / 2]) << "byte " << i;
  }
}

TEST_F(GraphicsSetupTest, FewerThanSixteenColoursUseAnAllOnesTile) {
  for (Adapter adapter : {Adapter::kEga64, Adapter::kCga, Adapter::kHerc}) {
    SCOPED_TRACE(static_cast<int>(adapter));
    // Memory is not limited here, so RowImage is absent because of the colour count alone. On the
    // EGA64, 1 ^ 0 = 1 has only its lowest bit set, yet the tile is all ones: its content does not
    // depend on the colours.
    StartOn(adapter, 1, 0, 1);
    EXPECT_FALSE(RowImageReady);
    EXPECT_EQ(RowImage, nullptr);
    for (int i = 4; i < kGlyphImageBytes; ++i) ASSERT_EQ(TileImage[i], 0xFF) << "byte " << i;
    StopGraphics();
  }
}
