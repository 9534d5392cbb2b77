// Graphics start-up, the screen metrics, the validation of the stored colours
// and the colour masks and exclusive-or images of glyph drawing and row
// inversion.
#include "screen/graphics_setup.h"

#include <cstring>

#include "data/dataset.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/memory.h"
#include "screen/glyph_fonts.h"

std::int16_t ScreenColumns = 0;
std::int16_t MessageRow = 0;
std::int16_t HelpRow = 0;
std::int16_t MenuSpacing = 1;
std::int16_t MaxColor = 0;

std::uint16_t ForegroundMask[4] = {};
std::uint16_t BackgroundMask[4] = {};

// Both 16x16 images carry the header width - 1 = 15, height - 1 = 15 for the
// whole run; only their data bytes are rewritten.
std::uint8_t GlyphImage[kGlyphImageBytes] = {15, 0, 15, 0};
std::uint8_t TileImage[kGlyphImageBytes] = {15, 0, 15, 0};
std::uint8_t* RowImage = nullptr;
bool RowImageReady = false;

GlyphBlitRoutine GlyphBlit = BlitFourPlanes;

int GraphicsDriver = DETECT;
int GraphicsResult = grNoInitGraph;

// Bytes of one plane row of RowImage: 640 pixels.
static constexpr int kRowImagePlaneBytes = 80;
static constexpr int kRowImageRowBytes = 4 * kRowImagePlaneBytes;
static constexpr int kRowImageWidestX = 8 * kRowImagePlaneBytes - 1;

static bool ColorIsValid(int color) { return color >= 0 && color <= MaxColor; }

void ValidateColors() {
  const int fg = Header.ForegroundColor;
  const int bg = Header.BackgroundColor;
  if (!ColorIsValid(fg) || !ColorIsValid(bg) || fg == bg) {
    Header.ForegroundColor = MaxColor;
    Header.BackgroundColor = MaxColor == 1 ? 0 : 1;
    Header.HighlightColor = MaxColor;
  }
}

bool StartGraphics() {
  registerfarbgidriver(&EgaVgaDriver);
  registerfarbgidriver(&CgaDriver);
  registerfarbgidriver(&HercDriver);

  int driver = DETECT;
  int mode = 0;
  initgraph(&driver, &mode, "");
  GraphicsDriver = driver;
  GraphicsResult = graphresult();
  ConsoleOut("%s\n\r", grapherrormsg(GraphicsResult));

  const int max_x = getmaxx();
  const int max_y = getmaxy();
  MessageRow = static_cast<std::int16_t>(max_y / 16 - 1);
  HelpRow = static_cast<std::int16_t>(max_y / 16 - 2);
  ScreenColumns = static_cast<std::int16_t>(max_x / 8);
  MenuSpacing = HelpRow > 25 ? 3 : HelpRow > 10 ? 2 : 1;
  MaxColor = static_cast<std::int16_t>(getmaxcolor());

  ValidateColors();
  SetUpColors();

  GlyphBlit = (driver == EGA || driver == VGA) ? BlitFourPlanes : BlitOneOrTwoPlanes;
  return GraphicsResult == grOk;
}

void SetUpColors() {
  const int fg = Header.ForegroundColor;
  const int bg = Header.BackgroundColor;
  setcolor(fg);
  setbkcolor(bg);
  setfillstyle(SOLID_FILL, bg);

  // Index 0 is colour bit 3, index 3 is bit 0.
  for (int bit = 0; bit < 4; ++bit) {
    ForegroundMask[3 - bit] = ((fg >> bit) & 1) ? 0xFFFF : 0x0000;
    BackgroundMask[3 - bit] = ((bg >> bit) & 1) ? 0xFFFF : 0x0000;
  }

  RowImageReady = false;
  const int x = fg ^ bg;

  // Fewer than 16 colours: one tile of all ones toggles every plane.
  if (MaxColor < 15) {
    std::memset(TileImage + 4, 0xFF, kGlyphImageBytes - 4);
    return;
  }

  Release(RowImage);
  RowImage = static_cast<std::uint8_t*>(AllocZeroed(kRowImageBytes));
  if (RowImage == nullptr) {
    // Rows are then inverted tile by tile: per pixel row, one word per plane,
    // bit 3 first.
    for (int r = 0; r < 16; ++r) {
      for (int plane = 0; plane < 4; ++plane) {
        const std::uint8_t fill = ((x >> (3 - plane)) & 1) ? 0xFF : 0x00;
        TileImage[4 + 8 * r + 2 * plane] = fill;
        TileImage[4 + 8 * r + 2 * plane + 1] = fill;
      }
    }
    return;
  }

  // The width field is the maximum x coordinate. The image holds 640 pixels a
  // row, so the field never claims more than that, whatever the mode.
  const int width_field = getmaxx() < kRowImageWidestX ? getmaxx() : kRowImageWidestX;
  RowImage[0] = static_cast<std::uint8_t>(width_field & 0xFF);
  RowImage[1] = static_cast<std::uint8_t>(width_field >> 8);
  RowImage[2] = 15;
  RowImage[3] = 0;
  for (int r = 0; r < 16; ++r) {
    std::uint8_t* row = RowImage + 4 + kRowImageRowBytes * r;
    for (int plane = 0; plane < 4; ++plane) {
      const std::uint8_t fill = ((x >> (3 - plane)) & 1) ? 0xFF : 0x00;
      std::memset(row + kRowImagePlaneBytes * plane, fill, kRowImagePlaneBytes);
    }
  }
  RowImageReady = true;
}

void StopGraphics() {
  closegraph();
  Release(RowImage);
  RowImage = nullptr;
  RowImageReady = false;
}
