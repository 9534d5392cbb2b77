// Graphics start-up, the screen metrics every screen lays itself out by, the
// validation of the dataset's colours, and the colour masks and exclusive-or
// images that glyph drawing and row inversion use.
#pragma once

#include <cstdint>

// Screen metrics, set once by StartGraphics.
extern std::int16_t ScreenColumns;  // maximum x / 8: 79 on a 640-pixel mode, 89 on 720
extern std::int16_t MessageRow;     // maximum y / 16 - 1: messages, prompts, pinyin entry
extern std::int16_t HelpRow;        // MessageRow - 1: key help and footers
extern std::int16_t MenuSpacing;    // 3 when HelpRow > 25, 2 when HelpRow > 10, else 1
extern std::int16_t MaxColor;       // getmaxcolor

// Colour masks, one word per colour bit 3, 2, 1, 0 (index 0 is bit 3):
// 0xFFFF where that bit of the colour is set.
extern std::uint16_t ForegroundMask[4];
extern std::uint16_t BackgroundMask[4];

// Planar images in putimage's layout (graphics.h).
constexpr int kGlyphImageBytes = 4 + 128;
constexpr int kRowImageBytes = 5124;
extern std::uint8_t GlyphImage[kGlyphImageBytes];  // 16x16 work image of the glyph blits
extern std::uint8_t TileImage[kGlyphImageBytes];   // 16x16 exclusive-or tile
extern std::uint8_t* RowImage;                     // full-width exclusive-or image, or null
extern bool RowImageReady;

// The glyph drawing routine chosen for the adapter: puts a 32-byte glyph with
// its top-left corner at pixel (x, y).
using GlyphBlitRoutine = void (*)(int x, int y, const std::uint8_t* glyph);
extern GlyphBlitRoutine GlyphBlit;

// What StartGraphics got from initgraph: the driver number that detection
// stored (CGA, EGA, EGA64, HERCMONO, VGA) and the graphresult code.
extern int GraphicsDriver;
extern int GraphicsResult;

// Starts graphics by autodetection, prints the library's result text, sets the
// metrics, validates the colours and runs SetUpColors. true when initgraph
// reported success.
bool StartGraphics();

// Replaces the header's foreground, background and highlight colours by
// MaxColor, 1 (0 on a two-colour screen) and MaxColor when the foreground or
// the background lies outside 0..MaxColor or the two are equal: the check of
// the graphics start, run again by the configuration screen on what was
// typed. The replaced values are what the dataset keeps when it is saved.
void ValidateColors();

// Installs the colours of the dataset header as drawing colour, background and
// fill, and rebuilds the masks and the exclusive-or images.
void SetUpColors();

// Ends graphics (the shutdown of the program).
void StopGraphics();
