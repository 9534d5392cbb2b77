// The BGI calls on the emulated adapters, pixel by pixel.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/font8x8.h"
#include "platform_fixture.h"

// Draws through the BGI calls and checks the resulting Framebuffer, which holds one colour number
// per pixel and a palette. A test selects an adapter and starts graphics, either by initgraph
// itself or through StartGraphicsOn, then draws and compares a picture from Region or a count of
// pixels. Region gives one hexadecimal digit per pixel and '-' outside the screen, so clipping
// shows in the picture. The counts over the whole screen catch stray pixels that a small picture
// would miss. Drivers must be registered before initgraph, and registration lasts for the process.
class GraphicsTest : public PlatformTest {};

TEST_F(GraphicsTest, EachAdapterStartsInItsHighestModeWithItsDefaultPalette) {
  const std::vector<Rgb> pc16 = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                 {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                 {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                 {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  const std::vector<Rgb> four = {{0, 0, 0}, {0, 0, 170}, {255, 255, 85}, {255, 255, 255}};
  const std::vector<Rgb> two = {{0, 0, 0}, {255, 255, 255}};
  struct Case {
    Adapter adapter;
    int max_x, max_y, max_color, driver, mode;
    std::vector<Rgb> palette;
  } cases[] = {
      {Adapter::kVga, 639, 479, 15, VGA, VGAHI, pc16},
      {Adapter::kEga, 639, 349, 15, EGA, EGAHI, pc16},
      {Adapter::kEga64, 639, 349, 3, EGA64, EGA64HI, four},
      {Adapter::kCga, 639, 199, 1, CGA, CGAHI, two},
      {Adapter::kHerc, 719, 347, 1, HERCMONO, HERCMONOHI, two},
  };
  registerfarbgidriver(&EgaVgaDriver);
  registerfarbgidriver(&CgaDriver);
  registerfarbgidriver(&HercDriver);
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeOf(c.adapter).name);
    SelectAdapter(c.adapter);
    // DETECT asks initgraph to choose. It writes its choice back through both pointers, so the -1
    // in mode must be gone afterwards.
    int driver = DETECT;
    int mode = -1;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(driver, c.driver);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(getmaxx(), c.max_x);
    EXPECT_EQ(getmaxy(), c.max_y);
    EXPECT_EQ(getmaxcolor(), c.max_color);
    EXPECT_EQ(getcolor(), c.max_color);
    const Framebuffer& s = CurrentFramebuffer();
    EXPECT_TRUE(s.active);
    EXPECT_EQ(s.colors, c.max_color + 1);
    // One element per pixel, without packing into planes: VGA has 640 * 480 = 307200.
    ASSERT_EQ(s.pixels.size(), static_cast<std::size_t>((c.max_x + 1) * (c.max_y + 1)));
    EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), 0), static_cast<long>(s.pixels.size()));
    // Compares as many entries as the adapter has colours: 16, 4 or 2. Later entries are not
    // looked at.
    for (std::size_t i = 0; i < c.palette.size(); ++i) {
      EXPECT_TRUE(s.palette[i] == c.palette[i]) << "palette entry " << i;
    }
    closegraph();
    EXPECT_FALSE(CurrentFramebuffer().active);
  }
}

TEST_F(GraphicsTest, NoHardwareFailsDetectionAndDrawsNothing) {
  registerfarbgidriver(&EgaVgaDriver);
  SelectAdapter(Adapter::kNone);
  int driver = DETECT;
  int mode = 0;
  initgraph(&driver, &mode, "");
  EXPECT_EQ(driver, grNotDetected);
  // Kept in a variable because reading the result resets it to grOk, so a second call could not
  // supply the code for the message.
  const int result = graphresult();
  EXPECT_EQ(result, grNotDetected);
  EXPECT_STREQ(grapherrormsg(result), "Graphics hardware not detected");
  EXPECT_EQ(graphresult(), grOk);  // read once, then reset
  EXPECT_FALSE(CurrentFramebuffer().active);
  // The result was just reset to grOk, so the grNoInitGraph read below must come from this call.
  bar(0, 0, 10, 10);  // must not touch anything
  EXPECT_EQ(graphresult(), grNoInitGraph);
}

TEST_F(GraphicsTest, ErrorMessagesOfTheResultCodes) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {grOk, "No error"},
      {grNoInitGraph, "(BGI) graphics not installed"},
      {grNotDetected, "Graphics hardware not detected"},
      {grFileNotFound, "Device driver file not found"},
      {grInvalidDriver, "Invalid device driver file"},
      {grNoLoadMem, "Not enough memory to load driver"},
      {grInvalidMode, "Invalid graphics mode for selected driver"},
      {grError, "Graphics error"},
  };
  for (const Case& c : cases) EXPECT_STREQ(grapherrormsg(c.code), c.text) << c.code;
}

TEST_F(GraphicsTest, ExplicitDriverMustMatchTheHardware) {
  registerfarbgidriver(&EgaVgaDriver);
  registerfarbgidriver(&CgaDriver);
  SelectAdapter(Adapter::kVga);
  struct Case {
    int driver, mode, result;
  } cases[] = {
      {VGA, VGAHI, grOk},
      {VGA, 0, grInvalidMode},
      {CGA, CGAHI, grNotDetected},
      {5, 0, grInvalidDriver},
  };
  for (const Case& c : cases) {
    // Fresh copies for each case, because a failed initgraph overwrites the driver number with the
    // error code.
    int driver = c.driver;
    int mode = c.mode;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), c.result) << "driver " << c.driver << " mode " << c.mode;
    // CGA is registered above, so its grNotDetected comes from the VGA hardware selected, not from
    // a missing driver.
    EXPECT_EQ(driver, c.result == grOk ? c.driver : c.result);
    closegraph();
  }
}

TEST_F(GraphicsTest, AnUnregisteredDriverIsNotFound) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process: no driver registered yet.
  EXPECT_EXIT(
      {
        registerfarbgidriver(&EgaVgaDriver);
        SelectAdapter(Adapter::kCga);
        int driver = DETECT;
        int mode = 0;
        initgraph(&driver, &mode, "");
        std::exit(graphresult() == grFileNotFound && !CurrentFramebuffer().active ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // A null driver is reported twice, as the return value and through graphresult. This part runs
  // in the parent process and needs no graphics mode.
  EXPECT_EQ(registerfarbgidriver(nullptr), grInvalidDriver);
  EXPECT_EQ(graphresult(), grInvalidDriver);
}

TEST_F(GraphicsTest, BackgroundColourChangesPaletteEntryZero) {
  struct Case {
    Adapter adapter;
    int color;
    int stored;
    Rgb entry0;
  } cases[] = {
      {Adapter::kVga, 1, 1, {0, 0, 170}},
      {Adapter::kVga, 14, 14, {255, 255, 85}},
      {Adapter::kEga, 17, 1, {0, 0, 170}},  // taken modulo 16
      {Adapter::kEga64, 2, 2, {255, 255, 85}},
      {Adapter::kCga, 1, 1, {0, 0, 0}},  // two colours: stays black and white
      {Adapter::kHerc, 1, 1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ModeOf(c.adapter).name) + " colour " + std::to_string(c.color));
    StartGraphicsOn(c.adapter);
    // A copy, not a reference: setbkcolor changes the live palette, and entries 1 to 15 must be
    // compared with their earlier values.
    const std::array<Rgb, 16> before = CurrentFramebuffer().palette;
    setbkcolor(c.color);
    EXPECT_EQ(getbkcolor(), c.stored);
    // The new entry 0 is the adapter's own colour of that number. On kEga64 colour 2 is {255, 255,
    // 85}, not the {0, 170, 0} of the sixteen-colour table. With two colours getbkcolor reports 1
    // while the palette entry stays black.
    EXPECT_TRUE(CurrentFramebuffer().palette[0] == c.entry0);
    for (int i = 1; i < 16; ++i) EXPECT_TRUE(CurrentFramebuffer().palette[i] == before[i]) << i;
    closegraph();
  }
}

TEST_F(GraphicsTest, DrawingColoursAreTakenModuloTheColourCount) {
  struct Case {
    Adapter adapter;
    int color;
    int drawn;
  } cases[] = {
      {Adapter::kVga, 20, 4},
      {Adapter::kEga64, 7, 3},
      {Adapter::kCga, 3, 1},
      {Adapter::kHerc, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeOf(c.adapter).name);
    StartGraphicsOn(c.adapter);
    setcolor(c.color);
    // The colour is reduced when it is set, so getcolor already returns the remainder: 20 % 16 = 4
    // on VGA and 7 % 4 = 3 on EGA64.
    EXPECT_EQ(getcolor(), c.drawn);
    line(0, 0, 0, 0);
    // The fill colour is kept apart from the line colour, so the same reduction is checked a
    // second time through bar.
    setfillstyle(SOLID_FILL, c.color);
    bar(1, 0, 1, 0);
    EXPECT_EQ(CurrentFramebuffer().At(0, 0), c.drawn);
    EXPECT_EQ(CurrentFramebuffer().At(1, 0), c.drawn);
    closegraph();
  }
}

TEST_F(GraphicsTest, BarFillsInclusiveCornersInEitherOrder) {
  StartGraphicsOn(Adapter::kVga);
  const char* expected =
      "0000000\n"
      "0055500\n"
      "0055500\n"
      "0055500\n"
      "0000000\n";
  setfillstyle(SOLID_FILL, 5);
  bar(2, 1, 4, 3);
  EXPECT_EQ(Region(0, 0, 7, 5), expected);
  // Wipes the first bar, so the second comparison depends on the bar with swapped corners alone.
  cleardevice();
  bar(4, 3, 2, 1);
  EXPECT_EQ(Region(0, 0, 7, 5), expected);
  // An empty fill still writes pixels: it paints colour 0 and ignores the 5, which leaves a hole
  // at (3, 2).
  setfillstyle(EMPTY_FILL, 5);
  bar(3, 2, 3, 2);
  EXPECT_EQ(Region(0, 0, 7, 5),
            "0000000\n"
            "0055500\n"
            "0050500\n"
            "0055500\n"
            "0000000\n");
}

TEST_F(GraphicsTest, BarIsClippedAtTheScreenEdge) {
  StartGraphicsOn(Adapter::kCga);
  setfillstyle(SOLID_FILL, 1);
  // Columns 0 and 1 of row 0 remain, which is 2 pixels.
  bar(-5, -5, 1, 0);
  // Columns 637 to 639 on rows 198 and 199 remain, which is 6 pixels.
  bar(637, 198, 5000, 5000);
  bar(-100, 300, -50, 400);  // wholly off the screen
  bar(-100, 10, -50, 20);    // off to the left, on rows of the screen
  bar(700, 10, 800, 20);     // off to the right
  bar(10, -40, 20, -30);     // above
  bar(10, 250, 20, 260);     // below
  EXPECT_EQ(Region(-1, -1, 4, 3),
            "----\n"
            "-110\n"
            "-000\n");
  EXPECT_EQ(Region(636, 197, 5, 4),
            "0000-\n"
            "0111-\n"
            "0111-\n"
            "-----\n");
  // The whole screen is counted, so a bar lying off the screen that was wrongly pulled to an edge
  // would raise the total above 8.
  const auto& pixels = CurrentFramebuffer().pixels;
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 1), 2 + 6);
}

TEST_F(GraphicsTest, LinesIncludeBothEndPointsInEveryDirection) {
  StartGraphicsOn(Adapter::kVga);
  struct Case {
    int x1, y1, x2, y2;
    const char* picture;  // of the 5x3 area at (1, 1)
  } cases[] = {
      {1, 1, 5, 1, "FFFFF\n00000\n00000\n"}, {5, 2, 1, 2, "00000\nFFFFF\n00000\n"},
      {3, 3, 3, 1, "00F00\n00F00\n00F00\n"}, {1, 1, 3, 3, "F0000\n0F000\n00F00\n"},
      {5, 1, 3, 3, "0000F\n000F0\n00F00\n"}, {1, 1, 5, 3, "F0000\n0FF00\n000FF\n"},
      {5, 3, 1, 1, "F0000\n0FF00\n000FF\n"},  // the same pixels either way
      {1, 3, 2, 1, "0F000\nF0000\nF0000\n"}, {2, 1, 1, 3, "0F000\nF0000\nF0000\n"},
      {2, 2, 2, 2, "00000\n0F000\n00000\n"},
  };
  for (const Case& c : cases) {
    // Each case needs an empty screen, since the count below covers every pixel.
    cleardevice();
    line(c.x1, c.y1, c.x2, c.y2);
    // From (1, 1) to (5, 3) the exact row at x = 2 is 1.5, and the line takes row 2. The reverse
    // direction must settle such halves the same way, or a line redrawn backwards would miss some
    // of its pixels.
    EXPECT_EQ(Region(1, 1, 5, 3), c.picture)
        << "line " << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    const auto& pixels = CurrentFramebuffer().pixels;
    // A line has one pixel per step along its longer axis, both ends included: 4 across and 2 down
    // give 4 + 1 = 5. The count also catches pixels outside the 5x3 area.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 15),
              std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1);
  }
}

TEST_F(GraphicsTest, LinesAreClippedAtTheScreenEdge) {
  StartGraphicsOn(Adapter::kEga);
  const auto& pixels = CurrentFramebuffer().pixels;
  struct Case {
    int x1, y1, x2, y2;
    long on_screen;
  } cases[] = {
      {-10, 5, 10, 5, 11},
      {630, 340, 700, 410, 10},                  // diagonal off the bottom-right corner
      {-2000000000, 100, 2000000000, 100, 640},  // far-off end points
      {-100, -100, -10, -300, 0},                // wholly off the screen
      {320, -2000000000, 320, 2000000000, 350},
  };
  for (const Case& c : cases) {
    cleardevice();
    // The far-off cases span 4000000000, more than a 32-bit int holds, so the distance needs wider
    // arithmetic. The diagonal from (630, 340) stays on the screen for rows 340 to 349, which
    // gives 10 pixels.
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 15), c.on_screen)
        << "line " << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

// The picture outtextxy should leave: font bits in `ink`, the rest as before.
static std::string ExpectedText(const char* text, int x, int y, int x0, int y0, int width,
                                int height, char ink, char paper) {
  std::string picture;
  for (int py = y0; py < y0 + height; ++py) {
    for (int px = x0; px < x0 + width; ++px) {
      // Division rounds towards zero, so the seven columns left of the text also give index 0. The
      // px >= x test below is what keeps them as paper.
      const int index = (px - x) / 8;
      char c = paper;
      if (px >= x && py >= y && py < y + 8 && index < static_cast<int>(std::strlen(text))) {
        // The cast keeps bytes such as 0xB0 positive. With a signed char they would index before
        // the start of the font table.
        const std::uint8_t bits = kFont8x8[static_cast<unsigned char>(text[index])][py - y];
        // The top bit is the leftmost pixel, so column 0 tests 0x80 and column 7 tests 0x01.
        if (bits & (0x80 >> ((px - x) % 8))) c = ink;
      }
      picture += c;
    }
    picture += '\n';
  }
  return picture;
}

TEST_F(GraphicsTest, OuttextxyDrawsOnlyTheSetBitsOfTheFont) {
  StartGraphicsOn(Adapter::kVga);
  setfillstyle(SOLID_FILL, 1);
  // Fills more than the area compared below, so clear font bits must show this colour 1. Text
  // drawn with a solid background would fail.
  bar(0, 0, 40, 20);
  setcolor(14);
  outtextxy(3, 2, "Ag\xB0");  // 0xB0: a code-page-437 shade, byte taken unsigned
  EXPECT_EQ(Region(0, 0, 30, 12), ExpectedText("Ag\xB0", 3, 2, 0, 0, 30, 12, 'E', '1'));
  EXPECT_EQ(getcolor(), 14);
}

TEST_F(GraphicsTest, OuttextxyIsClippedAtTheScreenEdge) {
  StartGraphicsOn(Adapter::kHerc);
  outtextxy(-4, -3, "WM");
  // The text starts 4 columns left of the screen and 3 rows above it, so the right half of 'W' and
  // all columns of 'M' remain, on font rows 3 to 7.
  EXPECT_EQ(Region(0, 0, 12, 5), ExpectedText("WM", -4, -3, 0, 0, 12, 5, '1', '0'));
  cleardevice();
  outtextxy(714, 343, "MW");
  // The last column is 719 and the last row 347, so 6 columns and 5 rows of 'M' fit and the second
  // letter is lost completely.
  EXPECT_EQ(Region(714, 343, 6, 5), ExpectedText("MW", 714, 343, 714, 343, 6, 5, '1', '0'));
}

TEST_F(GraphicsTest, PutimageLayoutIsHighestPlaneFirstLeftmostPixelInTheTopBit) {
  StartGraphicsOn(Adapter::kVga);
  // One row of 8 pixels: planes bit 3, 2, 1, 0.
  const std::uint8_t image[] = {7, 0, 0, 0, 0x81, 0x41, 0x21, 0x11};
  // The first four bytes are width - 1 and height - 1, low byte first: 7 and 0 mean 8 by 1. The
  // first pixel has its top bit set in the first plane byte alone, giving 8; the last pixel has a
  // bit in all four, giving F.
  putimage(0, 0, image, COPY_PUT);
  EXPECT_EQ(Region(0, 0, 9, 1), "8421000F0\n");
  StartGraphicsOn(Adapter::kEga64);
  const std::uint8_t two_planes[] = {3, 0, 0, 0, 0xC0, 0xA0};  // bit 1, then bit 0
  // The same layout with two planes: 0xC0 supplies the twos and 0xA0 the ones, so the pixels are
  // 2+1, 2, 1 and 0.
  putimage(0, 0, two_planes, COPY_PUT);
  EXPECT_EQ(Region(0, 0, 5, 1), "32100\n");
}

TEST_F(GraphicsTest, PutimageCopiesAndXorsOnEachPlaneCount) {
  struct Case {
    Adapter adapter;
    int planes;
    std::vector<std::vector<int>> image;  // 10 wide: two bytes per plane row
  } cases[] = {
      {Adapter::kVga, 4, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 15}, {15, 14, 13, 12, 11, 10, 9, 8, 7, 0}}},
      {Adapter::kEga64, 2, {{0, 1, 2, 3, 0, 1, 2, 3, 3, 2}, {3, 3, 0, 0, 1, 1, 2, 2, 0, 1}}},
      {Adapter::kCga, 1, {{0, 1, 0, 1, 1, 0, 0, 1, 1, 1}, {1, 0, 1, 0, 0, 1, 1, 0, 0, 0}}},
      {Adapter::kHerc, 1, {{1, 1, 1, 0, 0, 0, 1, 0, 1, 0}, {0, 0, 0, 1, 1, 1, 0, 1, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeOf(c.adapter).name);
    StartGraphicsOn(c.adapter);
    // The highest colour has every plane bit set, so exclusive-or with it flips each plane of the
    // left half.
    const int top = getmaxcolor();
    setfillstyle(SOLID_FILL, top);
    bar(5, 3, 9, 4);  // the left half of the target is already coloured
    const std::vector<std::uint8_t> image = PlanarImage(c.image, c.planes);
    auto expect = [&](bool xor_put) {
      std::string picture;
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 10; ++x) {
          int value = c.image[y][x];
          // On VGA, image value 3 over colour 15 gives 12, shown as 'C'. The right half lies on 0
          // and keeps the image value.
          if (xor_put) value ^= x < 5 ? top : 0;
          picture += "0123456789ABCDEF"[value];
        }
        picture += '\n';
      }
      return picture;
    };
    putimage(5, 3, image.data(), XOR_PUT);
    EXPECT_EQ(Region(5, 3, 10, 2), expect(true));
    putimage(5, 3, image.data(), XOR_PUT);  // a second exclusive-or restores
    const std::string before = std::string(5, "0123456789ABCDEF"[top]) + "00000\n";
    EXPECT_EQ(Region(5, 3, 10, 2), before + before);
    // The left half is coloured again at this point, so a copy that merged with the old pixels
    // instead of replacing them would show here.
    putimage(5, 3, image.data(), COPY_PUT);
    EXPECT_EQ(Region(5, 3, 10, 2), expect(false));
    EXPECT_EQ(Region(4, 2, 12, 1), "000000000000\n");  // nothing outside the image
    EXPECT_EQ(Region(4, 5, 12, 1), "000000000000\n");
    closegraph();
  }
}

TEST_F(GraphicsTest, PutimageIsClippedAtTheScreenEdge) {
  StartGraphicsOn(Adapter::kVga);
  const std::vector<std::vector<int>> rows = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  const std::vector<std::uint8_t> image = PlanarImage(rows, 4);
  putimage(-2, -1, image.data(), COPY_PUT);
  // Two columns and one row are cut off, so the rest must start in the middle of the image data:
  // 7, 8 and then 11, 12, shown as B and C.
  EXPECT_EQ(Region(0, 0, 3, 3), "780\nBC0\n000\n");
  putimage(638, 478, image.data(), COPY_PUT);
  EXPECT_EQ(Region(637, 477, 4, 4), "000-\n012-\n056-\n----\n");
  putimage(700, 10, image.data(), COPY_PUT);  // wholly off the screen
  putimage(10, -50, image.data(), COPY_PUT);
  const auto& pixels = CurrentFramebuffer().pixels;
  // The image holds no zero, so each pixel drawn is counted: 4 from each corner placement and none
  // from the two that miss the screen.
  EXPECT_EQ(std::count_if(pixels.begin(), pixels.end(), [](std::uint8_t v) { return v != 0; }),
            4 + 4);
}
