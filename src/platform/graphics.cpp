// The BGI-shaped graphics calls over the indexed-colour framebuffer of the
// emulated adapter. Every call clips at the screen edge and masks colours to
// the mode's colour count, so no drawing can reach outside the pixels.
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/font8x8.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"

struct BgiState {
  Framebuffer screen;
  Adapter adapter = Adapter::kVga;
  int color = 0;
  int bk_color = 0;
  int fill_color = 0;
  int fill_pattern = SOLID_FILL;
  int result = grOk;
  bool ega_vga_registered = false;
  bool cga_registered = false;
  bool herc_registered = false;
  bool backend_started = false;
};

static BgiState& State() {
  static BgiState state;
  return state;
}

// False (and grNoInitGraph for graphresult) when graphics are not running.
static bool Active() {
  BgiState& g = State();
  if (!g.screen.active) {
    g.result = grNoInitGraph;
    return false;
  }
  return true;
}

static int Mask(int color) { return color & (State().screen.colors - 1); }

static void Plot(Framebuffer& s, int x, int y, int value) {
  if (x >= 0 && y >= 0 && x < s.width && y < s.height) {
    s.pixels[static_cast<std::size_t>(y) * s.width + x] = static_cast<std::uint8_t>(value);
  }
}

static bool DriverRegistered(int driver) {
  const BgiState& g = State();
  switch (driver) {
    case VGA:
    case EGA:
    case EGA64:
      return g.ega_vga_registered;
    case CGA:
      return g.cga_registered;
    case HERCMONO:
      return g.herc_registered;
    default:
      return false;
  }
}

static bool KnownDriver(int driver) {
  return driver == VGA || driver == EGA || driver == EGA64 || driver == CGA || driver == HERCMONO;
}

const BgiDriver EgaVgaDriver = {"EGAVGA", -1};
const BgiDriver CgaDriver = {"CGA", CGA};
const BgiDriver HercDriver = {"HERC", HERCMONO};

AdapterMode ModeOf(Adapter adapter) {
  switch (adapter) {
    case Adapter::kVga:
      return {640, 480, 16, VGA, VGAHI, "vga"};
    case Adapter::kEga:
      return {640, 350, 16, EGA, EGAHI, "ega"};
    case Adapter::kEga64:
      return {640, 350, 4, EGA64, EGA64HI, "ega64"};
    case Adapter::kCga:
      return {640, 200, 2, CGA, CGAHI, "cga"};
    case Adapter::kHerc:
      return {720, 348, 2, HERCMONO, HERCMONOHI, "herc"};
    case Adapter::kNone:
      break;
  }
  return {0, 0, 0, 0, 0, "none"};
}

bool AdapterFromName(const char* name, Adapter* adapter) {
  static constexpr Adapter kAll[] = {Adapter::kVga, Adapter::kEga,  Adapter::kEga64,
                                     Adapter::kCga, Adapter::kHerc, Adapter::kNone};
  for (Adapter a : kAll) {
    if (std::strcmp(name, ModeOf(a).name) == 0) {
      *adapter = a;
      return true;
    }
  }
  return false;
}

std::array<Rgb, 16> DefaultPalette(int colors) {
  std::array<Rgb, 16> palette{};
  if (colors == 16) {
    palette = {{{0, 0, 0},
                {0, 0, 170},
                {0, 170, 0},
                {0, 170, 170},
                {170, 0, 0},
                {170, 0, 170},
                {170, 85, 0},
                {170, 170, 170},
                {85, 85, 85},
                {85, 85, 255},
                {85, 255, 85},
                {85, 255, 255},
                {255, 85, 85},
                {255, 85, 255},
                {255, 255, 85},
                {255, 255, 255}}};
  } else if (colors == 4) {
    palette[1] = {0, 0, 170};
    palette[2] = {255, 255, 85};
    palette[3] = {255, 255, 255};
  } else if (colors == 2) {
    palette[1] = {255, 255, 255};
  }
  return palette;
}

void SelectAdapter(Adapter adapter) { State().adapter = adapter; }
Adapter SelectedAdapter() { return State().adapter; }
const Framebuffer& CurrentFramebuffer() { return State().screen; }

int registerfarbgidriver(const BgiDriver* driver) {
  BgiState& g = State();
  if (driver == nullptr) {
    g.result = grInvalidDriver;
    return grInvalidDriver;
  }
  switch (driver->driver_number) {
    case -1:
      g.ega_vga_registered = true;
      return VGA;
    case CGA:
      g.cga_registered = true;
      return CGA;
    case HERCMONO:
      g.herc_registered = true;
      return HERCMONO;
    default:
      g.result = grInvalidDriver;
      return grInvalidDriver;
  }
}

void initgraph(int* driver, int* mode, const char* /*path*/) {
  BgiState& g = State();
  if (g.screen.active) closegraph();
  const AdapterMode m = ModeOf(g.adapter);
  const int asked = driver != nullptr ? *driver : DETECT;
  int result = grOk;
  if (g.adapter == Adapter::kNone) {
    result = grNotDetected;
  } else if (asked != DETECT && !KnownDriver(asked)) {
    result = grInvalidDriver;
  } else if (asked != DETECT && asked != m.driver) {
    result = grNotDetected;
  } else if (asked != DETECT && mode != nullptr && *mode != m.mode) {
    result = grInvalidMode;
  } else if (!DriverRegistered(m.driver)) {
    result = grFileNotFound;
  }
  g.result = result;
  if (result != grOk) {
    if (driver != nullptr) *driver = result;
    return;
  }
  if (driver != nullptr) *driver = m.driver;
  if (mode != nullptr) *mode = m.mode;

  Framebuffer& s = g.screen;
  s.width = m.width;
  s.height = m.height;
  s.colors = m.colors;
  s.pixels.assign(static_cast<std::size_t>(m.width) * m.height, 0);
  s.palette = DefaultPalette(m.colors);
  s.active = true;
  g.color = m.colors - 1;
  g.bk_color = 0;
  g.fill_color = m.colors - 1;
  g.fill_pattern = SOLID_FILL;
  CurrentBackend().Start(WindowTitle(), s);
  g.backend_started = true;
}

int graphresult() {
  BgiState& g = State();
  const int result = g.result;
  g.result = grOk;
  return result;
}

const char* grapherrormsg(int code) {
  switch (code) {
    case grOk:
      return "No error";
    case grNoInitGraph:
      return "(BGI) graphics not installed";
    case grNotDetected:
      return "Graphics hardware not detected";
    case grFileNotFound:
      return "Device driver file not found";
    case grInvalidDriver:
      return "Invalid device driver file";
    case grNoLoadMem:
      return "Not enough memory to load driver";
    case -6:
      return "Out of memory in scan fill";
    case -7:
      return "Out of memory in flood fill";
    case -8:
      return "Font file not found";
    case -9:
      return "Not enough memory to load font";
    case grInvalidMode:
      return "Invalid graphics mode for selected driver";
    case grError:
      return "Graphics error";
    case -12:
      return "Graphics I/O error";
    case -13:
      return "Invalid font file";
    case -14:
      return "Invalid font number";
    default:
      return "Graphics error";
  }
}

void closegraph() {
  BgiState& g = State();
  if (!g.screen.active) return;
  g.screen.active = false;
  if (g.backend_started) {
    g.backend_started = false;
    CurrentBackend().Stop();
  }
}

int getmaxx() { return State().screen.active ? State().screen.width - 1 : 0; }
int getmaxy() { return State().screen.active ? State().screen.height - 1 : 0; }
int getmaxcolor() { return State().screen.active ? State().screen.colors - 1 : 0; }

void cleardevice() {
  if (!Active()) return;
  std::fill(State().screen.pixels.begin(), State().screen.pixels.end(), 0);
}

void setcolor(int color) {
  if (!Active()) return;
  State().color = Mask(color);
}

int getcolor() { return State().color; }

void setbkcolor(int color) {
  if (!Active()) return;
  BgiState& g = State();
  g.bk_color = Mask(color);
  if (g.screen.colors > 2) g.screen.palette[0] = DefaultPalette(g.screen.colors)[g.bk_color];
}

int getbkcolor() { return State().bk_color; }

void setfillstyle(int pattern, int color) {
  if (!Active()) return;
  State().fill_pattern = pattern;
  State().fill_color = Mask(color);
}

void bar(int left, int top, int right, int bottom) {
  if (!Active()) return;
  BgiState& g = State();
  Framebuffer& s = g.screen;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, s.width - 1);
  bottom = std::min(bottom, s.height - 1);
  if (left > right || top > bottom) return;  // wholly off the screen
  const auto value = static_cast<std::uint8_t>(g.fill_pattern == EMPTY_FILL ? 0 : g.fill_color);
  for (int y = top; y <= bottom; ++y) {
    std::uint8_t* row = &s.pixels[static_cast<std::size_t>(y) * s.width];
    std::fill(row + left, row + right + 1, value);
  }
}

// Far-off end points are first brought in to just outside the screen, so
// that a line costs at most a few thousand steps whatever its coordinates.
// Lines that stay within 16-bit coordinates, all the system draws, are
// stepped from their own end points and so come out pixel for pixel.
static bool ClipFarLine(double* x1, double* y1, double* x2, double* y2, int width, int height) {
  // Liang-Barsky against the screen with a margin of one pixel.
  const double left = -1, top = -1, right = width, bottom = height;
  const double dx = *x2 - *x1;
  const double dy = *y2 - *y1;
  double t0 = 0;
  double t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*x1 - left, right - *x1, *y1 - top, bottom - *y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const double ox = *x1;
  const double oy = *y1;
  *x1 = ox + t0 * dx;
  *y1 = oy + t0 * dy;
  *x2 = ox + t1 * dx;
  *y2 = oy + t1 * dy;
  return true;
}

void line(int x1, int y1, int x2, int y2) {
  if (!Active()) return;
  BgiState& g = State();
  Framebuffer& s = g.screen;
  auto far = [](int v) { return v < -32768 || v > 32767; };
  if (far(x1) || far(y1) || far(x2) || far(y2)) {
    double fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
    if (!ClipFarLine(&fx1, &fy1, &fx2, &fy2, s.width, s.height)) return;
    x1 = static_cast<int>(std::lround(fx1));
    y1 = static_cast<int>(std::lround(fy1));
    x2 = static_cast<int>(std::lround(fx2));
    y2 = static_cast<int>(std::lround(fy2));
  }
  // Bresenham: one pixel for each step along the longer axis, both end
  // points included. Always stepped in the same direction along that axis, so
  // that a line drawn either way covers the same pixels (and drawing it again
  // in the background colour erases it wholly).
  const bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
  if (x_major ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1;
  int y = y1;
  for (;;) {
    if (x >= 0 && y >= 0 && x < s.width && y < s.height) {
      s.pixels[static_cast<std::size_t>(y) * s.width + x] = static_cast<std::uint8_t>(g.color);
    }
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void outtextxy(int x, int y, const char* text) {
  if (!Active() || text == nullptr) return;
  BgiState& g = State();
  if (y >= g.screen.height || y <= -8) return;
  for (const char* p = text; *p != '\0'; ++p, x += 8) {
    if (x >= g.screen.width) break;
    if (x + 8 <= 0) continue;
    const std::uint8_t* glyph = kFont8x8[static_cast<unsigned char>(*p)];
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        if (glyph[r] & (0x80 >> c)) Plot(g.screen, x + c, y + r, g.color);
      }
    }
  }
}

// For each byte of a plane, its 8 bits spread one to a byte, leftmost pixel
// first in memory: or-ing the planes' spreads, each shifted by its bit,
// gives 8 pixel values at once (no value exceeds 15, so nothing carries
// from one byte into the next).
static const std::array<std::uint64_t, 256>& SpreadBits() {
  static const std::array<std::uint64_t, 256> table = [] {
    std::array<std::uint64_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
      std::uint8_t lanes[8];
      for (int i = 0; i < 8; ++i) lanes[i] = static_cast<std::uint8_t>((v >> (7 - i)) & 1);
      std::memcpy(&t[static_cast<std::size_t>(v)], lanes, 8);
    }
    return t;
  }();
  return table;
}

// The planes of an image in the mode: one for each bit of a colour number.
static int PlanesOf(const Framebuffer& s) { return s.colors == 16 ? 4 : s.colors == 4 ? 2 : 1; }

void putimage(int left, int top, const void* image, int op) {
  if (!Active() || image == nullptr || (op != COPY_PUT && op != XOR_PUT)) return;
  Framebuffer& s = State().screen;
  const auto* bytes = static_cast<const std::uint8_t*>(image);
  const int width = (bytes[0] | (bytes[1] << 8)) + 1;
  const int height = (bytes[2] | (bytes[3] << 8)) + 1;
  const int planes = PlanesOf(s);
  const int row_bytes = (width + 7) / 8;
  const std::uint8_t* data = bytes + 4;
  // The image columns and rows that land on the screen (64-bit: any int
  // position is allowed).
  const long long x_from = std::max(0LL, -static_cast<long long>(left));
  const long long x_to = std::min<long long>(width, static_cast<long long>(s.width) - left);
  const long long y_from = std::max(0LL, -static_cast<long long>(top));
  const long long y_to = std::min<long long>(height, static_cast<long long>(s.height) - top);
  if (x_from >= x_to || y_from >= y_to) return;
  const std::array<std::uint64_t, 256>& spread = SpreadBits();
  for (long long r = y_from; r < y_to; ++r) {
    const std::uint8_t* plane_rows = data + static_cast<std::size_t>(r) * planes * row_bytes;
    std::uint8_t* out = &s.pixels[static_cast<std::size_t>(top + r) * s.width];
    for (long long b = x_from / 8; b <= (x_to - 1) / 8; ++b) {
      std::uint64_t values = 0;
      for (int p = 0; p < planes; ++p)
        values = (values << 1) | spread[plane_rows[p * row_bytes + b]];
      std::uint8_t lanes[8];
      std::memcpy(lanes, &values, 8);
      const long long c_from = std::max(b * 8, x_from);
      const long long c_to = std::min(b * 8 + 8, x_to);
      std::uint8_t* pixel = out + (left + c_from);
      for (long long c = c_from; c < c_to; ++c, ++pixel) {
        const std::uint8_t value = lanes[c - b * 8];
        *pixel = op == XOR_PUT ? static_cast<std::uint8_t>(*pixel ^ value) : value;
      }
    }
  }
}

unsigned imagesize(int left, int top, int right, int bottom) {
  const Framebuffer& s = State().screen;
  const int planes = PlanesOf(s);
  const long long width = std::llabs(static_cast<long long>(right) - left) + 1;
  const long long height = std::llabs(static_cast<long long>(bottom) - top) + 1;
  return static_cast<unsigned>(4 + height * planes * ((width + 7) / 8));
}

void getimage(int left, int top, int right, int bottom, void* image) {
  if (image == nullptr) return;
  const Framebuffer& s = State().screen;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  const int planes = PlanesOf(s);
  const int row_bytes = (width + 7) / 8;
  auto* bytes = static_cast<std::uint8_t*>(image);
  bytes[0] = static_cast<std::uint8_t>((width - 1) & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(((width - 1) >> 8) & 0xFF);
  bytes[2] = static_cast<std::uint8_t>((height - 1) & 0xFF);
  bytes[3] = static_cast<std::uint8_t>(((height - 1) >> 8) & 0xFF);
  std::uint8_t* data = bytes + 4;
  std::memset(data, 0, static_cast<std::size_t>(height) * planes * row_bytes);
  // Without graphics the image stays blank (and graphresult says why).
  const bool active = Active();
  for (int r = 0; r < height; ++r) {
    const long long y = static_cast<long long>(top) + r;
    if (!active || y < 0 || y >= s.height) continue;
    std::uint8_t* plane_rows = data + static_cast<std::size_t>(r) * planes * row_bytes;
    for (int c = 0; c < width; ++c) {
      const long long x = static_cast<long long>(left) + c;
      if (x < 0 || x >= s.width) continue;
      const std::uint8_t value = s.pixels[static_cast<std::size_t>(y) * s.width + x];
      for (int p = 0; p < planes; ++p) {
        // Plane 0 holds the highest bit.
        if ((value >> (planes - 1 - p)) & 1) {
          plane_rows[p * row_bytes + c / 8] |= static_cast<std::uint8_t>(0x80 >> (c % 8));
        }
      }
    }
  }
}

void DrawSpan(int left, int right, int y, int color, bool checkerboard) {
  if (!Active()) return;
  Framebuffer& s = State().screen;
  if (y < 0 || y >= s.height) return;
  left = std::max(left, 0);
  right = std::min(right, s.width - 1);
  if (left > right) return;
  const auto value = static_cast<std::uint8_t>(Mask(color));
  std::uint8_t* row = &s.pixels[static_cast<std::size_t>(y) * s.width];
  if (!checkerboard) {
    std::fill(row + left, row + right + 1, value);
    return;
  }
  for (int x = left + ((left + y) & 1); x <= right; x += 2) row[x] = value;
}
