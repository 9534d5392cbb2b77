// Screenshots: indexed PNG files whose pixels are the colour numbers and
// whose palette is the adapter's, read back here with libpng itself.
#include "platform/screenshot.h"

#include <png.h>

#include <cstdio>

#include "platform_fixture.h"

// Saves the screen of each adapter as a PNG and checks it twice: with a small libpng reader of its
// own, which collects what it finds in this struct, and with LoadScreenshot. The separate reader
// matters because a mistake shared by SaveScreenshot and LoadScreenshot would cancel out in a
// round trip. A second test gives both functions files and paths they must refuse. `read` stays
// false until the last row is in, so check it before the other fields.
struct PngFacts {
  bool read = false;
  int width = 0, height = 0, color_type = -1, bit_depth = 0;
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> pixels;  // one a byte
};

static PngFacts ReadWithLibpng(const std::string& path) {
  PngFacts facts;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return facts;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngFacts* out = &facts;
  // libpng reports an error by jumping back here with a nonzero value. The block is then skipped,
  // the cleanup below still runs, and `read` stays false.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    out->width = static_cast<int>(png_get_image_width(png, info));
    out->height = static_cast<int>(png_get_image_height(png, info));
    out->color_type = png_get_color_type(png, info);
    out->bit_depth = png_get_bit_depth(png, info);
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &entries, &count) != 0) {
      for (int i = 0; i < count; ++i) {
        out->palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
      }
    }
    // Spreads pixels of 1, 2 or 4 bits to one byte each without scaling them, so they stay palette
    // indexes and a row fills exactly `width` bytes. It must come before png_read_update_info,
    // which fixes the row layout.
    png_set_packing(png);
    png_read_update_info(png, info);
    out->pixels.resize(static_cast<std::size_t>(out->width) * out->height);
    for (int y = 0; y < out->height; ++y) png_read_row(png, &out->pixels[y * out->width], nullptr);
    out->read = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return facts;
}

class ScreenshotTest : public PlatformTest {};

TEST_F(ScreenshotTest, PixelsAreColourNumbersAndThePaletteIsTheAdapters) {
  // The expected depth is the smallest that holds the adapter's colours: 4 bits for 16, 2 bits for
  // 4, 1 bit for 2.
  struct Case {
    Adapter adapter;
    int bit_depth;
  } cases[] = {
      {Adapter::kVga, 4}, {Adapter::kEga, 4},  {Adapter::kEga64, 2},
      {Adapter::kCga, 1}, {Adapter::kHerc, 1},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeOf(c.adapter).name);
    StartGraphicsOn(c.adapter);
    // On EGA and VGA, BGI sets the background by changing palette entry 0, so the palette saved
    // there is no longer the one the mode started with.
    setbkcolor(1);
    for (int color = 0; color <= getmaxcolor(); ++color) {  // a band of each colour
      setfillstyle(SOLID_FILL, color);
      // Bands are 7 pixels wide, colour 0 at x 0 to 6 and colour 15 at 105 to 111, so their edges
      // fall inside the bytes of a packed row as well as between them.
      bar(color * 7, 0, color * 7 + 6, getmaxy());
    }
    setcolor(getmaxcolor());
    // The diagonal makes rows differ from each other; with the bands alone, rows saved in the
    // wrong order would go unnoticed.
    line(0, getmaxy(), getmaxx(), 0);
    const Framebuffer& screen = CurrentFramebuffer();
    const std::string path = folder / (std::string(ModeOf(c.adapter).name) + ".png");
    std::string error;
    ASSERT_TRUE(SaveScreenshot(screen, path, &error)) << error;
    const PngFacts png = ReadWithLibpng(path);
    ASSERT_TRUE(png.read);
    EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bit_depth, c.bit_depth);
    EXPECT_EQ(png.width, screen.width);
    EXPECT_EQ(png.height, screen.height);
    // Must hold before the loop, which indexes the PNG's palette up to the screen's number of
    // colours.
    ASSERT_EQ(png.palette.size(), static_cast<std::size_t>(screen.colors));
    for (int i = 0; i < screen.colors; ++i) {
      EXPECT_EQ(png.palette[i].r, screen.palette[i].r) << i;
      EXPECT_EQ(png.palette[i].g, screen.palette[i].g) << i;
      EXPECT_EQ(png.palette[i].b, screen.palette[i].b) << i;
    }
    EXPECT_TRUE(png.pixels == screen.pixels);

    Framebuffer loaded;
    ASSERT_TRUE(LoadScreenshot(path, &loaded, &error)) << error;
    EXPECT_EQ(loaded.width, screen.width);
    EXPECT_EQ(loaded.height, screen.height);
    EXPECT_EQ(loaded.colors, screen.colors);
    EXPECT_TRUE(loaded.pixels == screen.pixels);
    EXPECT_EQ(loaded.palette[0].b, screen.palette[0].b);
    // Ends this adapter's graphics before the next round starts another.
    closegraph();
  }
}

TEST_F(ScreenshotTest, FilesThatAreNoScreenshotAreRefusedWithAReason) {
  TempFolder folder;
  std::string error;
  Framebuffer loaded;
  EXPECT_FALSE(LoadScreenshot(folder / "missing.png", &loaded, &error));
  EXPECT_NE(error.find("missing.png"), std::string::npos) << error;

  WriteBytes(folder / "text.png", "not a PNG at all");
  EXPECT_FALSE(LoadScreenshot(folder / "text.png", &loaded, &error));

  // A true-colour PNG, written with libpng's simplified interface.
  png_image image{};
  // libpng's simplified interface needs the version set and the rest of the struct zeroed first,
  // which the empty braces above do.
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = PNG_FORMAT_RGB;
  // Two pixels of three bytes, one red and one green. The row stride of 0 in the call below means
  // rows without gaps.
  const std::uint8_t rgb[6] = {255, 0, 0, 0, 255, 0};
  ASSERT_TRUE(png_image_write_to_file(&image, (folder / "rgb.png").c_str(), 0, rgb, 0, nullptr));
  EXPECT_FALSE(LoadScreenshot(folder / "rgb.png", &loaded, &error));
  EXPECT_NE(error.find("not an indexed-colour PNG"), std::string::npos) << error;

  // With a real screen to save, the missing folder is the reason the first save fails; the second
  // has a usable path but an empty framebuffer.
  StartGraphicsOn(Adapter::kVga);
  EXPECT_FALSE(SaveScreenshot(CurrentFramebuffer(), folder / "no/such/folder.png", &error));
  EXPECT_FALSE(SaveScreenshot(Framebuffer{}, folder / "empty.png", &error));
}
