// The text-cell operations, pixel by pixel.
#include <gtest/gtest.h>

#include <vector>

#include "screen_fixture.h"

// Runs the cell drawing, clearing and cursor operations on a VGA screen and compares the
// framebuffer with the expected pixels. The screen is painted in 7 first, a colour that is neither
// foreground 15, background 1 nor highlight 14, so drawn, cleared and untouched pixels can be told
// apart. Cells are 8 pixels wide and 16 high, which turns cell positions into the pixel rectangles
// checked here. The row inversion tests use the plain fixture instead, because they start their
// own adapters and colours.
class TextCellsTest : public ScreenTest {
 protected:
  void SetUp() override {
    // The base must run first: it resets Header, which StartOn then fills with the colours.
    ScreenTest::SetUp();
    StartOn(Adapter::kVga, 15, 1, 14);
    Paint(7);
  }
};

TEST_F(TextCellsTest, CharactersAndTextDrawOnlyTheirInk) {
  DrawCharAt(3, 2, 'A');
  EXPECT_TRUE(CharShownAt(3, 2, 'A', 15, 7));
  DrawTextAt(10, 5, "Ok!");
  EXPECT_TRUE(CharShownAt(10, 5, 'O', 15, 7));
  EXPECT_TRUE(CharShownAt(11, 5, 'k', 15, 7));
  EXPECT_TRUE(CharShownAt(12, 5, '!', 15, 7));
  EXPECT_TRUE(AreaIs(104, 80, 111, 95, 7));  // cell 13 untouched
  // The bottom text row of the screen.
  DrawCharAt(0, MessageRow, 'Z');
  EXPECT_TRUE(CharShownAt(0, MessageRow, 'Z', 15, 7));
}

TEST_F(TextCellsTest, HotkeyStandsOutInHighlightOrUnderlined) {
  DrawHotkeyAt(4, 3, 'E');  // highlight 14, foreground 15
  EXPECT_TRUE(CharShownAt(4, 3, 'E', 14, 7));
  EXPECT_EQ(getcolor(), 15);

  // With the highlight equal to the foreground, colour can no longer mark the letter, so the
  // underline takes over.
  Header.HighlightColor = 15;
  DrawHotkeyAt(8, 3, 'Q');
  // The letter, then a 9-pixel underline at pixel row 13 of the cell.
  for (int r = 0; r < 16; ++r) {
    // Row 13 lies below the letter's rows 4..11 and belongs to the underline, checked separately
    // below.
    if (r == 13) continue;
    for (int c = 0; c < 8; ++c) {
      const bool ink =
          r >= 4 && r < 12 && ((kFont8x8[static_cast<std::uint8_t>('Q')][r - 4] >> (7 - c)) & 1);
      ASSERT_EQ(Px(64 + c, 48 + r), ink ? 15 : 7) << c << ", " << r;
    }
  }
  // Column 8 starts at x = 64 and row 13 of cell row 3 is y = 48 + 13 = 61. Nine pixels end at x =
  // 72, one pixel into the next cell.
  EXPECT_TRUE(AreaIs(64, 61, 72, 61, 15));
  EXPECT_EQ(Px(63, 61), 7);
  EXPECT_EQ(Px(73, 61), 7);
  EXPECT_EQ(Px(72, 60), 7);
  EXPECT_EQ(getcolor(), 15);
}

TEST_F(TextCellsTest, ClearLineFromFillsToTheRightEdge) {
  ClearLineFrom(20, 4);
  EXPECT_TRUE(AreaIs(160, 64, 639, 79, 1));
  EXPECT_TRUE(AreaIs(0, 64, 159, 79, 7));
  EXPECT_TRUE(AreaIs(0, 63, 639, 63, 7));
  EXPECT_TRUE(AreaIs(0, 80, 639, 80, 7));
  EXPECT_EQ(getcolor(), 15);
}

TEST_F(TextCellsTest, ClearRowsFromFillsToTheBottomRightCorner) {
  ClearRowsFrom(25);
  EXPECT_TRUE(AreaIs(0, 400, 639, 479, 1));
  EXPECT_TRUE(AreaIs(0, 0, 639, 399, 7));
  EXPECT_EQ(getcolor(), 15);
}

TEST_F(TextCellsTest, MixedStringTakesOneCellPerAsciiAndTwoPerPair) {
  OpenFixtureFonts();
  DrawMixedAt(5, 3, "pq\xB0\xA1r");
  EXPECT_TRUE(AreaIs(0, 48, 39, 63, 7));  // left of the string
  EXPECT_TRUE(CharShownAt(5, 3, 'p', 15, 1));
  EXPECT_TRUE(CharShownAt(6, 3, 'q', 15, 1));
  // The pair 0xB0A1 is glyph (0xB0 - 0xA9) x 94 + 0 = 658 of the main font. It fills cells 7 and
  // 8, which puts the "r" in cell 9.
  EXPECT_TRUE(GlyphShownAt(56, 48, FixtureGlyph(kJianti, 658), 15, 1));
  EXPECT_TRUE(CharShownAt(9, 3, 'r', 15, 1));
  EXPECT_TRUE(AreaIs(80, 48, 639, 63, 1));  // cleared to the edge
  EXPECT_TRUE(AreaIs(0, 47, 639, 47, 7));
  EXPECT_TRUE(AreaIs(0, 64, 639, 64, 7));

  // A pair cut short by the terminator: drawing stops there.
  DrawMixedAt(5, 3, "ab\xB1");
  EXPECT_TRUE(CharShownAt(5, 3, 'a', 15, 1));
  EXPECT_TRUE(CharShownAt(6, 3, 'b', 15, 1));
  // The glyph and the "r" of the longer string drawn before must be gone too.
  EXPECT_TRUE(AreaIs(56, 48, 639, 63, 1));

  // An empty string draws nothing but still clears from its column, 30 x 8 = 240, to the edge.
  DrawMixedAt(30, 3, "");
  EXPECT_TRUE(AreaIs(0, 48, 39, 63, 7));
  EXPECT_TRUE(AreaIs(240, 48, 639, 63, 1));
}

TEST_F(TextCellsTest, MoveCursorErasesTheOldMarkAndDrawsTheNew) {
  MoveCursor(20, 6, 1);
  // The mark lies on the first pixel row below the cell, 6 x 16 + 16 = 112, and is 8 x width + 1
  // pixels long: 9 here, 17 for width 2.
  EXPECT_TRUE(AreaIs(160, 112, 168, 112, 14));
  EXPECT_EQ(Px(169, 112), 7);
  EXPECT_EQ(CursorColumn, 20);
  EXPECT_EQ(CursorRow, 6);

  MoveCursor(10, 4, 2);
  // The old mark is erased over a wide cursor's length, whatever its width.
  EXPECT_TRUE(AreaIs(160, 112, 176, 112, 1));
  EXPECT_EQ(Px(177, 112), 7);
  EXPECT_TRUE(AreaIs(80, 80, 96, 80, 14));
  EXPECT_EQ(Px(79, 80), 7);
  EXPECT_EQ(Px(97, 80), 7);
  EXPECT_TRUE(AreaIs(80, 79, 96, 79, 7));
  EXPECT_EQ(CursorColumn, 10);
  EXPECT_EQ(CursorRow, 4);
  EXPECT_EQ(getcolor(), 15);
}

using InvertRowTest = ScreenTest;

TEST_F(InvertRowTest, InvertingTwiceRestoresTheRow) {
  struct Case {
    const char* name;
    Adapter adapter;
    int fg, bg;
    bool memory;
    int inverted_width;  // pixels from the left that change
    int toggle;          // what every changed pixel value is exclusive-ored with
  };
  // Without RowImage the row is covered by whole 16-pixel tiles: 79 / 2 = 39 tiles make 624
  // pixels, so the last 16 stay as they are. The toggle is foreground ^ background on 16 colours,
  // such as 9 ^ 1 = 8, but 3 on the EGA64, whose tile is all ones.
  const Case cases[] = {
      {"VGA with RowImage", Adapter::kVga, 14, 1, true, 640, 15},
      {"VGA with RowImage, x = 6", Adapter::kVga, 3, 5, true, 640, 6},
      {"VGA without RowImage", Adapter::kVga, 14, 1, false, 624, 15},
      {"EGA without RowImage, x = 8", Adapter::kEga, 9, 1, false, 624, 8},
      {"EGA without RowImage, x = 3", Adapter::kEga, 2, 1, false, 624, 3},
      {"EGA64", Adapter::kEga64, 3, 1, true, 624, 3},
      {"CGA", Adapter::kCga, 1, 0, true, 624, 1},
      {"Hercules", Adapter::kHerc, 1, 0, true, 704, 1},  // 44 tiles of 89 columns
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.memory) SetMemoryLimit(0);
    StartOn(c.adapter, c.fg, c.bg, c.fg);
    // Only the start-up has to run short of memory; the limit is lifted so that the next case can
    // allocate.
    SetMemoryLimit(saved_memory_);
    // Makes sure the case takes the path its name promises.
    ASSERT_EQ(RowImageReady, c.memory && MaxColor == 15);
    const int row = 5;
    // One extra pixel line above and below the row would reveal an inversion that spills over.
    PaintPattern(16 * row - 1, 16 * row + 16);
    const std::vector<std::uint8_t> before = CurrentFramebuffer().pixels;

    InvertRow(row);
    for (int y = 16 * row - 1; y <= 16 * row + 16; ++y) {
      for (int x = 0; x <= getmaxx(); ++x) {
        const bool changes = y >= 16 * row && y < 16 * row + 16 && x < c.inverted_width;
        const int want = changes ? PatternColor(x, y) ^ c.toggle : PatternColor(x, y);
        ASSERT_EQ(Px(x, y), want) << x << ", " << y;
      }
    }
    InvertRow(row);
    EXPECT_TRUE(CurrentFramebuffer().pixels == before);
    StopGraphics();
  }
}

TEST_F(InvertRowTest, InvertedTextSwapsForegroundAndBackground) {
  OpenFixtureFonts();
  // 14 ^ 1 = 15, so the toggle turns 14 into 1 and 1 into 14. The swap works because DrawMixedAt
  // from column 0 leaves only these two colours in the row.
  StartOn(Adapter::kVga, 14, 1, 14);
  DrawMixedAt(0, 2, "Hello \xB0\xA1");
  InvertRow(2);
  EXPECT_TRUE(CharShownAt(0, 2, 'H', 1, 14));
  EXPECT_TRUE(GlyphShownAt(48, 32, FixtureGlyph(kJianti, 658), 1, 14));
  EXPECT_TRUE(AreaIs(64, 32, 639, 47, 14));
}
