// The graphics library as the system calls it: BGI-shaped calls that draw
// into the indexed-colour framebuffer of the emulated adapter (framebuffer.h).
// Nothing is shown here: the framebuffer is presented where the program waits
// for a key or pauses (keyboard.h, clock.h).
//
// Call order: registerfarbgidriver for each linked driver, initgraph, then any
// drawing call, closegraph at the end. Drawing before initgraph succeeds, or
// after closegraph, does nothing.
#pragma once

#include <cstdint>

// Driver numbers, as detection stores them in the driver variable.
constexpr int DETECT = 0;
constexpr int CGA = 1;
constexpr int EGA = 3;
constexpr int EGA64 = 4;
constexpr int HERCMONO = 7;
constexpr int VGA = 9;

// The mode each driver starts in (the highest, the only one emulated).
constexpr int CGAHI = 4;
constexpr int EGAHI = 1;
constexpr int EGA64HI = 1;
constexpr int HERCMONOHI = 0;
constexpr int VGAHI = 2;

// Result codes of graphresult().
constexpr int grOk = 0;
constexpr int grNoInitGraph = -1;
constexpr int grNotDetected = -2;
constexpr int grFileNotFound = -3;
constexpr int grInvalidDriver = -4;
constexpr int grNoLoadMem = -5;
constexpr int grInvalidMode = -10;
constexpr int grError = -11;

// putimage operations.
constexpr int COPY_PUT = 0;
constexpr int XOR_PUT = 1;

// Fill patterns.
constexpr int EMPTY_FILL = 0;
constexpr int SOLID_FILL = 1;

// The drivers linked into the program. initgraph only starts an adapter whose
// driver was registered.
struct BgiDriver {
  const char* name;
  int driver_number;  // or -1 for the EGA/VGA driver, which serves EGA, EGA64 and VGA
};
extern const BgiDriver EgaVgaDriver;
extern const BgiDriver CgaDriver;
extern const BgiDriver HercDriver;

// Returns a driver number (>= 0), or grInvalidDriver.
int registerfarbgidriver(const BgiDriver* driver);

// With *driver == DETECT: detects the adapter (TAVILU_ADAPTER), stores its
// driver number in *driver and its highest mode in *mode. path is ignored
// (no driver file is read). The result is left for graphresult().
// A driver number other than DETECT must name the detected adapter's driver
// (else grNotDetected; an unknown number gives grInvalidDriver) and *mode its
// highest mode (else grInvalidMode). A detected adapter whose driver was not
// registered gives grFileNotFound, as the library does when it finds no
// driver file. On failure *driver holds the result code. On success the
// screen is cleared to 0, the palette is the mode's default, the drawing and
// fill colours are getmaxcolor() with a solid fill, and the backend starts.
void initgraph(int* driver, int* mode, const char* path);
// The result of the last call that sets one, then reset to grOk.
int graphresult();
// "No error", "Graphics hardware not detected", ...
const char* grapherrormsg(int code);
void closegraph();

int getmaxx();
int getmaxy();
int getmaxcolor();

void cleardevice();  // the whole screen to pixel value 0
void setcolor(int color);
int getcolor();
// On the 16- and 4-colour modes: palette entry 0 shows the given colour of the
// default palette. On the two-colour modes the palette stays black and white.
void setbkcolor(int color);
int getbkcolor();
// EMPTY_FILL fills with colour 0; every other pattern fills solid.
void setfillstyle(int pattern, int color);
// A filled rectangle in the fill colour, corners included (either corner may
// come first).
void bar(int left, int top, int right, int bottom);
// A one-pixel line in the current colour, both end points included.
void line(int x1, int y1, int x2, int y2);
// The string in the built-in 8x8 font, top-left at (x, y); only the set bits
// are drawn, in the current colour.
void outtextxy(int x, int y, const char* text);
// A planar image: a 16-bit width - 1, a 16-bit height - 1 (little-endian), then
// for each pixel row, for each colour plane from the highest bit down to bit 0,
// (width + 7) / 8 bytes, the leftmost pixel in the most significant bit.
// The mode's plane count: 4 (16 colours), 2 (4 colours) or 1 (2 colours).
// Drawing colours are taken modulo the mode's colour count, and every call
// draws only the pixels that lie on the screen. An op other than COPY_PUT or
// XOR_PUT draws nothing.
void putimage(int left, int top, const void* image, int op);
// The bytes a planar image of the rectangle (corners included) takes.
unsigned imagesize(int left, int top, int right, int bottom);
// The rectangle's pixels as a planar image into `image` (imagesize bytes),
// so that putimage with COPY_PUT at left, top puts them back. Pixels off the
// screen read as 0.
void getimage(int left, int top, int right, int bottom, void* image);

// Not a BGI call: the pixels left..right (both included) of row y in `color`,
// for fillers that work out their own rows (the stroke outlines). Clipped to
// the screen like every call; nothing when right < left. With `checkerboard`
// only the pixels whose x + y is even are drawn, so the pattern is fixed to the
// screen and spans drawn side by side or over each other keep it. The current
// colour and fill are left as they are.
void DrawSpan(int left, int right, int y, int color, bool checkerboard);
