// The emulated adapters and their framebuffer: one byte a pixel holding the
// colour number, and the palette that the adapter shows them with.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

enum class Adapter {
  kVga,    // 640x480, 16 colours (driver 9)
  kEga,    // 640x350, 16 colours (driver 3)
  kEga64,  // EGA with 64 KB: 640x350, 4 colours (driver 4)
  kCga,    // 640x200, 2 colours (driver 1)
  kHerc,   // Hercules 720x348, 2 colours (driver 7)
  kNone,   // no graphics hardware: initgraph fails with grNotDetected
};

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

struct Framebuffer {
  int width = 0;
  int height = 0;
  int colors = 0;                    // 16, 4 or 2
  std::vector<std::uint8_t> pixels;  // width x height colour numbers, rows from the top
  std::array<Rgb, 16> palette{};     // how each colour number is shown now
  bool active = false;               // between a successful initgraph and closegraph

  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// What each adapter's highest mode looks like: the size, the colour count,
// and the driver and mode numbers initgraph reports for it.
struct AdapterMode {
  int width;
  int height;
  int colors;
  int driver;        // graphics.h: VGA, EGA, EGA64, CGA, HERCMONO; 0 for kNone
  int mode;          // VGAHI, EGAHI, EGA64HI, CGAHI, HERCMONOHI
  const char* name;  // as TAVILU_ADAPTER spells it
};
AdapterMode ModeOf(Adapter adapter);
// TAVILU_ADAPTER's spelling ("vga", "ega", "ega64", "cga", "herc", "none");
// false for anything else.
bool AdapterFromName(const char* name, Adapter* adapter);

// The palette a mode starts with. 16 colours: the standard 16 PC colours.
// 4 colours: black, blue, yellow, white. 2 colours: black, white. Entries past
// the mode's colour count are black.
std::array<Rgb, 16> DefaultPalette(int colors);

// The adapter that initgraph will detect (the platform start sets it from
// TAVILU_ADAPTER; tests set it directly).
void SelectAdapter(Adapter adapter);
Adapter SelectedAdapter();

// The framebuffer as drawn so far.
const Framebuffer& CurrentFramebuffer();
