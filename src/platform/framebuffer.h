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
};

struct Framebuffer {
  int width = 0;
  int height = 0;
  int colors = 0;                      // 16, 4 or 2
  std::vector<std::uint8_t> pixels;    // width x height colour numbers, rows from the top
  std::array<Rgb, 16> palette{};       // how each colour number is shown now
  bool active = false;                 // between a successful initgraph and closegraph

  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The adapter that initgraph will detect (the platform start sets it from
// TAVILU_ADAPTER; tests set it directly).
void SelectAdapter(Adapter adapter);
Adapter SelectedAdapter();

// The framebuffer as drawn so far.
const Framebuffer& CurrentFramebuffer();
