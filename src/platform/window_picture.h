// What every window does with the framebuffer, whatever draws it: where the
// picture goes in the window, and which rows changed since the picture last
// shown. Header-only, for the window modules, which link nothing of the
// program.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/framebuffer.h"

struct PictureArea {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// The largest whole multiple of a picture `width` pixels wide, shown at 4:3
// (a PC monitor showed every mode at 4:3), that fits out_w x out_h; 0 when
// not even the picture's own size fits.
inline int WholeMultipleWithin(int width, int out_w, int out_h) {
  int scale = 0;
  while (width * (scale + 1) <= out_w && width * (scale + 1) * 3 / 4 <= out_h) ++scale;
  return scale;
}

// Where a picture `width` pixels wide goes in a window of out_w x out_h
// pixels, centred on black: the largest whole multiple at 4:3 that fits, each
// pixel a square of the same size. Where none fits (a window smaller than the
// mode), and at full screen where the whole multiple would leave more than a
// quarter of the screen black (a 1600x1200 screen shows 640 doubled on half
// of it), the largest 4:3 area instead, each pixel taken from the nearest
// one of the picture.
inline PictureArea PictureAreaIn(int width, int out_w, int out_h, bool full_screen = false) {
  const int scale = WholeMultipleWithin(width, out_w, out_h);
  const long long whole_w = static_cast<long long>(width) * scale;
  const long long whole_area = whole_w * (whole_w * 3 / 4);
  const long long screen_area = static_cast<long long>(out_w) * out_h;
  PictureArea area;
  if (scale > 0 && (!full_screen || 4 * whole_area >= 3 * screen_area)) {
    area.w = static_cast<int>(whole_w);
  } else {
    area.w = out_w * 3 <= out_h * 4 ? out_w : out_h * 4 / 3;
  }
  area.h = area.w * 3 / 4;
  area.x = (out_w - area.w) / 2;
  area.y = (out_h - area.h) / 2;
  return area;
}

// The picture a window last showed, to find what the next one changes.
class ShownPicture {
 public:
  // The framebuffer's rows *first..*last (inclusive) that differ from the
  // picture last shown: all of them after Forget, a change of size or of
  // palette; false when none does. Remembers the framebuffer as shown.
  bool ChangedRows(const Framebuffer& s, int* first, int* last) {
    const bool same_shape = width_ == s.width && height_ == s.height && palette_ == s.palette &&
                            pixels_.size() == s.pixels.size();
    if (!same_shape) {
      *first = 0;
      *last = s.height - 1;
    } else {
      const std::uint8_t* now = s.pixels.data();
      const std::uint8_t* was = pixels_.data();
      const std::size_t row = static_cast<std::size_t>(s.width);
      int y0 = 0;
      while (y0 < s.height && std::memcmp(now + y0 * row, was + y0 * row, row) == 0) ++y0;
      if (y0 == s.height) return false;
      int y1 = s.height - 1;
      while (y1 > y0 && std::memcmp(now + y1 * row, was + y1 * row, row) == 0) --y1;
      *first = y0;
      *last = y1;
    }
    pixels_ = s.pixels;
    width_ = s.width;
    height_ = s.height;
    palette_ = s.palette;
    return true;
  }

  // The window lost what it showed: every row is to be drawn again.
  void Forget() { pixels_.clear(); }

 private:
  std::vector<std::uint8_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  std::array<Rgb, 16> palette_{};
};
