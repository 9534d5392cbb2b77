#include "scaled.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace window_bench {
namespace {

// Row Y of a screen of text-like cells: 8x16 cells with a glyph of scattered
// bits in light grey on the menu's blue, and a yellow top row, made a cell at
// a time as a program turns its own pixels into the window's. No pixel is
// black, so the first paint is seen wherever it is looked for.
void FillRow(std::uint32_t* out, int width, int y) {
  constexpr std::uint32_t kBlue = 0x0000AA;
  constexpr std::uint32_t kGrey = 0xAAAAAA;
  constexpr std::uint32_t kYellow = 0xFFFF55;
  const auto row = static_cast<std::uint32_t>(y / 16);
  const int gy = y % 16;
  const std::uint32_t ink = row == 0 ? kYellow : kGrey;
  for (int left = 0; left < width; left += 8) {
    std::uint32_t bits = 0;
    if (gy >= 2 && gy <= 13) {
      const std::uint32_t glyph = static_cast<std::uint32_t>(left / 8) * 2654435761u ^ row * 40503u;
      // The middle six of the cell's eight columns.
      bits = (glyph >> (gy * 5 % 23)) & 0x7E;
    }
    for (int gx = 0; gx < 8 && left + gx < width; ++gx) {
      out[left + gx] = (bits >> gx) & 1 ? ink : kBlue;
    }
  }
}

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int Scaled(const XCalls& x, int width, int height, bool shared) {
  // With WINDOW_BENCH_PHASES set, the milliseconds of each step go to the
  // standard error, the server's share of a step included (a round trip
  // ends it, which the untimed run does not make).
  const bool phases = std::getenv("WINDOW_BENCH_PHASES") != nullptr;
  double since = NowMs();
  // window-bench first-paint passes the time of the launch.
  if (phases && std::getenv("WINDOW_BENCH_LAUNCH") != nullptr) {
    std::fprintf(stderr, "launch %.2f\n", since - std::atof(std::getenv("WINDOW_BENCH_LAUNCH")));
  }
  Display* display = x.OpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window-bench: no display\n");
    return 1;
  }
  auto phase = [&](const char* name) {
    if (!phases) return;
    x.Sync(display, False);
    const double now = NowMs();
    std::fprintf(stderr, "%s %.2f\n", name, now - since);
    since = now;
  };
  phase("open-display");
  if (shared) {
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    if (!x.ShmQueryVersion(display, &major, &minor, &pixmaps) || !pixmaps ||
        x.ShmPixmapFormat(display) != ZPixmap) {
      std::fprintf(stderr, "window-bench: the server has no shared pixmaps\n");
      return 1;
    }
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
  phase("window");
  for (;;) {
    XEvent event;
    x.NextEvent(display, &event);
    if (event.type != Expose || event.xexpose.count != 0) continue;
    if (source == None) {
      phase("expose");
      XRenderPictFormat* format = x.RenderFindVisualFormat(display, visual);
      if (format == nullptr) {
        std::fprintf(stderr, "window-bench: no XRender format for the visual\n");
        return 1;
      }
      phase("render-formats");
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
      phase("shared-memory");
      std::vector<std::uint32_t> pixels(static_cast<size_t>(picture_width));
      for (int y = 0; y < picture_height; ++y) {
        if (picture->bits_per_pixel == 32) {
          FillRow(reinterpret_cast<std::uint32_t*>(picture->data + y * picture->bytes_per_line),
                  picture_width, y);
        } else {
          FillRow(pixels.data(), picture_width, y);
          for (int column = 0; column < picture_width; ++column) {
            XPutPixel(picture, column, y, pixels[column]);
          }
        }
      }
      phase("fill");
      Pixmap pixmap = None;
      if (shared) {
        pixmap = x.ShmCreatePixmap(display, window, picture->data, &segment, picture_width,
                                   picture_height, depth);
      } else {
        pixmap = x.CreatePixmap(display, window, picture_width, picture_height, depth);
        x.ShmPutImage(display, pixmap, gc, picture, 0, 0, 0, 0, picture_width, picture_height,
                      False);
      }
      phase("upload");
      source = x.RenderCreatePicture(display, pixmap, format, 0, nullptr);
      target = x.RenderCreatePicture(display, window, format, 0, nullptr);
      // The transform takes a point of the window to the picture's.
      XTransform half{};
      half.matrix[0][0] = XDoubleToFixed(0.5);
      half.matrix[1][1] = XDoubleToFixed(0.5);
      half.matrix[2][2] = XDoubleToFixed(1);
      x.RenderSetPictureTransform(display, source, &half);
      x.RenderSetPictureFilter(display, source, FilterNearest, nullptr, 0);
      phase("pictures");
    }
    x.RenderComposite(display, PictOpSrc, source, None, target, 0, 0, 0, 0, 0, 0,
                      static_cast<unsigned>(picture_width * 2),
                      static_cast<unsigned>(picture_height * 2));
    x.Sync(display, False);
    phase("scale");
  }
}

}  // namespace window_bench
