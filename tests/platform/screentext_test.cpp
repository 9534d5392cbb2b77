// screentext: the text of a screen read back as a user would read it.
#include "screentext/screentext.h"

#include "platform/screenshot.h"
#include "platform_fixture.h"

// A sparse bitmap of its own for each code: about a quarter of the pixels
// are ink, as in a real glyph.
static std::string TestGlyph(int code) {
  std::string glyph(32, '\0');
  std::uint32_t state = static_cast<std::uint32_t>(code) * 2654435761u;
  for (char& byte : glyph) {
    state = state * 1103515245u + 12345u;
    const std::uint32_t a = state >> 16;
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(a & (state >> 16));
  }
  return glyph;
}

// A font file of `glyphs` glyphs holding the test glyph of each code listed
// at the glyph number the program's mapping gives it in such a file.
static void WriteFont(const std::string& path, int glyphs, const std::vector<int>& codes) {
  std::string bytes(static_cast<std::size_t>(glyphs) * 32, '\0');
  const int offset = (glyphs * 32 - 237632) / 32;
  for (int code : codes) {
    const int index = ((code >> 8) - 0xA9) * 94 + ((code & 0xFF) - 0xA1);
    const int g = index < 0 ? index + 752 : index + offset;
    bytes.replace(static_cast<std::size_t>(g) * 32, 32, TestGlyph(code));
  }
  WriteBytes(path, bytes);
}

class ScreenTextTest : public PlatformTest {
 protected:
  // Cells as the text-cell operations draw them.
  static void Text(int col, int row, const char* text) { outtextxy(8 * col, 16 * row + 4, text); }
  // A glyph over cells col and col + 1: ink in fg, the rest of the square in bg.
  static void Glyph(int col, int row, int code, int fg, int bg) {
    const std::string glyph = TestGlyph(code);
    std::vector<std::vector<int>> pixels(16, std::vector<int>(16));
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool ink = static_cast<unsigned char>(glyph[y * 2 + x / 8]) & (0x80 >> (x % 8));
        pixels[y][x] = ink ? fg : bg;
      }
    }
    const int planes = getmaxcolor() == 15 ? 4 : getmaxcolor() == 3 ? 2 : 1;
    putimage(8 * col, 16 * row, PlanarImage(pixels, planes).data(), COPY_PUT);
  }
  // Exchanges two colours over a text row, as an exclusive-or highlight bar.
  static void Invert(int row, int x) {
    std::vector<std::vector<int>> pixels(16, std::vector<int>(getmaxx() + 1, x));
    putimage(0, 16 * row, PlanarImage(pixels, 4).data(), XOR_PUT);
  }
  static std::vector<std::string> Read(const std::string& folder = "") {
    std::string error;
    std::vector<std::string> rows = ReadFramebufferText(CurrentFramebuffer(), folder, &error);
    EXPECT_EQ(error, "");
    return rows;
  }
  static std::string PrintableAscii(int from, int to) {
    std::string text;
    for (int c = from; c <= to; ++c) text += static_cast<char>(c);
    return text;
  }
};

TEST_F(ScreenTextTest, EveryPrintableLetterReadsBackOnEachAdapter) {
  const std::string first = PrintableAscii(32, 90);
  const std::string second = PrintableAscii(91, 126);
  struct Case {
    Adapter adapter;
    std::size_t rows;
  } cases[] = {
      {Adapter::kVga, 30}, {Adapter::kEga, 21},  {Adapter::kEga64, 21},
      {Adapter::kCga, 12}, {Adapter::kHerc, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeOf(c.adapter).name);
    StartGraphicsOn(c.adapter);
    Text(2, 1, "Hello, World!");
    Text(0, 3, first.c_str());
    Text(10, c.rows - 1, second.c_str());
    std::vector<std::string> expected(c.rows);
    expected[1] = "  Hello, World!";
    expected[3] = std::string(" ").append(first, 1);
    expected[c.rows - 1] = std::string(10, ' ') + second;
    EXPECT_EQ(Read(), expected);
    closegraph();
  }
}

TEST_F(ScreenTextTest, ColoursHotKeysCursorsAndInvertedRowsReadAsText) {
  StartGraphicsOn(Adapter::kVga);
  setbkcolor(1);
  setfillstyle(SOLID_FILL, 1);
  bar(0, 0, getmaxx(), getmaxy());
  setcolor(15);
  Text(5, 2, "1.  dit Characters");  // a hot-key letter in its own colour
  setcolor(14);
  Text(8, 2, "E");
  setcolor(15);
  Text(5, 3, "2.  uiz");  // the same colour: underlined two rows below
  Text(8, 3, "Q");
  line(64, 16 * 3 + 13, 72, 16 * 3 + 13);
  Text(5, 4, "Inverted row");
  Invert(4, 15 ^ 1);
  Text(5, 5, "Cursor");
  line(80, 16 * 5, 96, 16 * 5);  // the cursor of the row above, on this row's top
  setcolor(12);
  Text(0, 6, "red");
  setcolor(2);
  Text(3, 6, "green");
  const std::vector<std::string> rows = Read();
  EXPECT_EQ(rows[2], "     1. Edit Characters");
  EXPECT_EQ(rows[3], "     2. Quiz");
  EXPECT_EQ(rows[4], "     Inverted row");
  EXPECT_EQ(rows[5], "     Cursor");
  EXPECT_EQ(rows[6], "redgreen");
  EXPECT_EQ(rows[0], "");
}

TEST_F(ScreenTextTest, CellsThatAreNoLetterReadAsQuestionMarks) {
  StartGraphicsOn(Adapter::kEga);
  Text(0, 1, "ab cd");
  setfillstyle(SOLID_FILL, 4);
  bar(8 * 3 + 2, 16 + 5, 8 * 3 + 4, 16 + 7);  // a blot in the blank cell
  setcolor(15);
  line(8 * 4, 16 + 2, 8 * 4, 16 + 2);  // a dot above the letter d
  Text(0, 2, "x");
  line(0, 32 + 4, 7, 32 + 4);  // a stroke through x
  const std::vector<std::string> rows = Read();
  EXPECT_EQ(rows[1], "ab ??");
  EXPECT_EQ(rows[2], "?");
}

TEST_F(ScreenTextTest, GlyphsOfBothFontsReadAsUtf8) {
  TempFolder fonts;
  constexpr int kA = 0xB0A1;       // 啊, level-1 characters
  constexpr int kMiddle = 0xD6D0;  // 中
  constexpr int kWideA = 0xA3C1;   // Ａ, a symbol row
  constexpr int kUnknown = 0xC4E3;
  // The main font of 7426 glyphs, the secondary one of the full 8178; the
  // secondary font draws 中 differently (its test glyph of another number).
  WriteFont(fonts / "CCLIB.16", 7426, {kA, kMiddle});
  WriteFont(fonts / "CCLIBF.16", 8178, {kWideA});
  std::string secondary = ReadBytes(fonts / "CCLIBF.16");
  const int middle_glyph = (0xD6 - 0xA9) * 94 + (0xD0 - 0xA1) + 752;
  secondary.replace(middle_glyph * 32, 32, TestGlyph(kMiddle + 1));
  WriteBytes(fonts / "CCLIBF.16", secondary);

  StartGraphicsOn(Adapter::kVga);
  setcolor(15);
  Text(0, 1, "a");
  Glyph(1, 1, kA, 15, 0);
  Text(3, 1, "b[");
  Glyph(5, 1, kMiddle + 1, 15, 0);  // the secondary form, as "[" + glyph + "]"
  Text(7, 1, "]");
  Glyph(8, 1, kWideA, 14, 1);  // in colour, on its own background
  Glyph(10, 1, kUnknown, 15, 0);
  Glyph(20, 3, kMiddle, 15, 1);
  Text(22, 3, "x");
  Invert(3, 15 ^ 1);
  Glyph(30, 5, kA, 15, 0);
  line(8 * 30, 16 * 5, 8 * 30 + 16, 16 * 5);  // a wide cursor over its top row
  const std::vector<std::string> rows = Read(fonts.path());
  EXPECT_EQ(rows[1], "a啊b[中]Ａ??");
  EXPECT_EQ(rows[3], std::string(20, ' ') + "中x");
  EXPECT_EQ(rows[5], std::string(30, ' ') + "啊");
  // Without the fonts the same glyphs are unreadable, cell by cell.
  EXPECT_EQ(Read()[1], "a??b[??]????");
}

TEST_F(ScreenTextTest, AScreenshotReadsAsItsFramebuffer) {
  TempFolder folder;
  StartGraphicsOn(Adapter::kHerc);
  Text(88, 20, "Z!");  // the last cells of a 720-pixel screen
  ASSERT_TRUE(SaveScreenshot(CurrentFramebuffer(), folder / "shot.png", nullptr));
  std::string error;
  const std::vector<std::string> rows = ReadScreenText(folder / "shot.png", "", &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(rows, Read());
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_EQ(rows[20], std::string(88, ' ') + "Z!");
  EXPECT_TRUE(ReadScreenText(folder / "none.png", "", &error).empty());
  EXPECT_NE(error.find("none.png"), std::string::npos) << error;
}
