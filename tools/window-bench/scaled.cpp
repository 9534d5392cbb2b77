#include "scaled.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>

namespace window_bench {
namespace {

// A screen of text-like cells: 8x16 cells with a glyph of scattered bits in
// light grey on the menu's blue, and a yellow top row. No pixel is black, so
// the first paint is seen wherever it is looked for.
std::uint32_t PixelAt(int x, int y) {
  constexpr std::uint32_t kBlue = 0x0000AA;
  constexpr std::uint32_t kGrey = 0xAAAAAA;
  constexpr std::uint32_t kYellow = 0xFFFF55;
  const int column = x / 8;
  const int row = y / 16;
  const int gx = x % 8;
  const int gy = y % 16;
  if (gx == 0 || gx == 7 || gy < 2 || gy > 13) return kBlue;
  const std::uint32_t glyph =
      static_cast<std::uint32_t>(column) * 2654435761u ^ static_cast<std::uint32_t>(row) * 40503u;
  if (((glyph >> ((gy * 6 + gx) % 29)) & 1) == 0) return kBlue;
  return row == 0 ? kYellow : kGrey;
}

}  // namespace

int Scaled(const XCalls& x, int width, int height) {
  Display* display = x.OpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window-bench: no display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const int left = (DisplayWidth(display, screen) - width) / 2;
  const int top = (DisplayHeight(display, screen) - height) / 2;
  const int picture_width = width / 2;
  const int picture_height = height / 2;
  // Black until the picture is there, as the image yardstick.
  const Window window =
      x.CreateSimpleWindow(display, RootWindow(display, screen), left, top, width, height, 0, 0, 0);
  x.SelectInput(display, window, ExposureMask);
  x.MapWindow(display, window);
  const GC gc = x.CreateGC(display, window, 0, nullptr);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  Picture source = None;
  Picture target = None;
  for (;;) {
    XEvent event;
    x.NextEvent(display, &event);
    if (event.type != Expose || event.xexpose.count != 0) continue;
    if (source == None) {
      XRenderPictFormat* format = x.RenderFindVisualFormat(display, visual);
      if (format == nullptr) {
        std::fprintf(stderr, "window-bench: no XRender format for the visual\n");
        return 1;
      }
      XShmSegmentInfo segment{};
      XImage* picture = x.ShmCreateImage(display, visual, depth, ZPixmap, nullptr, &segment,
                                         picture_width, picture_height);
      if (picture == nullptr) return 1;
      segment.shmid =
          shmget(IPC_PRIVATE, static_cast<size_t>(picture->bytes_per_line) * picture_height,
                 IPC_CREAT | 0600);
      if (segment.shmid < 0) return 1;
      segment.shmaddr = picture->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
      segment.readOnly = False;
      x.ShmAttach(display, &segment);
      x.Sync(display, False);
      shmctl(segment.shmid, IPC_RMID, nullptr);
      for (int y = 0; y < picture_height; ++y) {
        if (picture->bits_per_pixel == 32) {
          auto* row = reinterpret_cast<std::uint32_t*>(picture->data + y * picture->bytes_per_line);
          for (int column = 0; column < picture_width; ++column) row[column] = PixelAt(column, y);
        } else {
          for (int column = 0; column < picture_width; ++column) {
            XPutPixel(picture, column, y, PixelAt(column, y));
          }
        }
      }
      const Pixmap pixmap = x.CreatePixmap(display, window, picture_width, picture_height, depth);
      x.ShmPutImage(display, pixmap, gc, picture, 0, 0, 0, 0, picture_width, picture_height, False);
      source = x.RenderCreatePicture(display, pixmap, format, 0, nullptr);
      target = x.RenderCreatePicture(display, window, format, 0, nullptr);
      // The transform takes a point of the window to the picture's.
      XTransform half{};
      half.matrix[0][0] = XDoubleToFixed(0.5);
      half.matrix[1][1] = XDoubleToFixed(0.5);
      half.matrix[2][2] = XDoubleToFixed(1);
      x.RenderSetPictureTransform(display, source, &half);
      x.RenderSetPictureFilter(display, source, FilterNearest, nullptr, 0);
    }
    x.RenderComposite(display, PictOpSrc, source, None, target, 0, 0, 0, 0, 0, 0,
                      static_cast<unsigned>(picture_width * 2),
                      static_cast<unsigned>(picture_height * 2));
    x.Sync(display, False);
  }
}

}  // namespace window_bench
