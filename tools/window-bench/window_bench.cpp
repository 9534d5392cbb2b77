// window-bench: measures a window on an X display (tools/measure-speed runs
// it under an Xvfb of its own).
//
//   window-bench bare WIDTH HEIGHT
//       a bare Xlib window of that size in the middle of the screen, filled
//       with one colour at every expose; it stays until it is killed
//   window-bench image WIDTH HEIGHT
//       the same window, black, showing an image of its size through shared
//       memory (MIT-SHM), made and filled at the first expose, as a program
//       that presents pixels of its own does (built where XShm is there)
//   window-bench scaled WIDTH HEIGHT
//       the same window, black, showing a picture of half its width and
//       height that the X server scales up 2x (XRender, nearest filter): made,
//       filled row by row and uploaded through shared memory at the first
//       expose (built where XShm and XRender are there)
//   window-bench scaled-shared WIDTH HEIGHT
//       the same, the picture's shared memory being itself the server's
//       pixmap (no upload; where the server has shared pixmaps)
//   window-bench-dlopen scaled|scaled-shared WIDTH HEIGHT
//       the same on libX11, libXext and libXrender opened at run time
//   With WINDOW_BENCH_PHASES set, the scaled windows print the milliseconds
//   of their steps to the standard error.
//   window-bench first-paint X Y -- COMMAND [ARG...]
//       starts COMMAND and prints the milliseconds from its start until the
//       screen's pixel at (X, Y) is no longer black (the root is black with
//       Xvfb -br), the command's process id, and the milliseconds from its
//       start until a window of the screen was first mapped (-1 when none
//       was seen); the command keeps running
//
// All connect to $DISPLAY.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef WINDOW_BENCH_XSHM
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif
#ifdef WINDOW_BENCH_SCALED
#include "scaled.h"
#endif
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int Bare(int width, int height, bool image) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window-bench: no display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const int x = (DisplayWidth(display, screen) - width) / 2;
  const int y = (DisplayHeight(display, screen) - height) / 2;
  // The blue of the menu's background (VGA colour 1).
  const unsigned long blue = 0x0000AA;
  // The bare window is its own background; the image's window shows black
  // until the image is there.
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, width,
                                            height, 0, blue, image ? 0 : blue);
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  const GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, blue);
#ifdef WINDOW_BENCH_XSHM
  XImage* picture = nullptr;
  XShmSegmentInfo segment{};
#endif
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != Expose || event.xexpose.count != 0) continue;
    if (!image) {
      XFillRectangle(display, window, gc, 0, 0, width, height);
      XFlush(display);
      continue;
    }
#ifdef WINDOW_BENCH_XSHM
    if (picture == nullptr) {
      picture =
          XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                          ZPixmap, nullptr, &segment, width, height);
      if (picture == nullptr) return 1;
      segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(picture->bytes_per_line) * height,
                             IPC_CREAT | 0600);
      segment.shmaddr = picture->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
      segment.readOnly = False;
      XShmAttach(display, &segment);
      XSync(display, False);
      shmctl(segment.shmid, IPC_RMID, nullptr);
      for (int y = 0; y < height; ++y) {
        if (picture->bits_per_pixel == 32) {
          auto* row = reinterpret_cast<std::uint32_t*>(picture->data + y * picture->bytes_per_line);
          std::fill(row, row + width, static_cast<std::uint32_t>(blue));
        } else {
          for (int x = 0; x < width; ++x) XPutPixel(picture, x, y, blue);
        }
      }
    }
    XShmPutImage(display, window, gc, picture, 0, 0, 0, 0, width, height, False);
    XSync(display, False);
#endif
  }
}

int FirstPaint(int x, int y, char** command) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window-bench: no display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  auto pixel_at = [&] {
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = image != nullptr ? XGetPixel(image, 0, 0) : 0;
    if (image != nullptr) XDestroyImage(image);
    return pixel & 0xFFFFFF;
  };
  if (pixel_at() != 0) {
    std::fprintf(stderr, "window-bench: the screen is not black at %d,%d before the start\n", x, y);
    return 1;
  }
  // Every window mapped on the screen (a top-level window, or the window
  // manager's frame around it) is seen as a MapNotify on the root.
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  double mapped_at = -1;
  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    // The command's output is not ours to print: it would hold our caller's
    // pipe open for as long as the command runs.
    const int null_fd = open("/dev/null", O_WRONLY);
    if (std::getenv("WINDOW_BENCH_PHASES") != nullptr) {
      char launch[32];
      std::snprintf(launch, sizeof launch, "%.3f", start);
      setenv("WINDOW_BENCH_LAUNCH", launch, 1);
    }
    dup2(null_fd, 1);
    execvp(command[0], command);
    _exit(127);
  }
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && mapped_at < 0) mapped_at = NowMs() - start;
    }
    if (pixel_at() != 0) break;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "window-bench: the command ended before it painted\n");
      return 1;
    }
    if (NowMs() - start > 20000) {
      std::fprintf(stderr, "window-bench: nothing painted in 20 s\n");
      kill(pid, SIGKILL);
      return 1;
    }
    usleep(200);
  }
  const double painted_at = NowMs() - start;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && mapped_at < 0) mapped_at = painted_at;
  }
  std::printf("%.1f %d %.1f\n", painted_at, static_cast<int>(pid), mapped_at);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "bare") == 0) {
    return Bare(std::atoi(argv[2]), std::atoi(argv[3]), false);
  }
#ifdef WINDOW_BENCH_XSHM
  if (argc == 4 && std::strcmp(argv[1], "image") == 0) {
    return Bare(std::atoi(argv[2]), std::atoi(argv[3]), true);
  }
#endif
#ifdef WINDOW_BENCH_SCALED
  if (argc == 4 &&
      (std::strcmp(argv[1], "scaled") == 0 || std::strcmp(argv[1], "scaled-shared") == 0)) {
    const window_bench::XCalls calls{XOpenDisplay,
                                     XCreateSimpleWindow,
                                     XSelectInput,
                                     XMapWindow,
                                     XCreateGC,
                                     XCreatePixmap,
                                     XNextEvent,
                                     XSync,
                                     XShmCreateImage,
                                     XShmAttach,
                                     XShmPutImage,
                                     XShmQueryVersion,
                                     XShmPixmapFormat,
                                     XShmCreatePixmap,
                                     XRenderFindVisualFormat,
                                     XRenderCreatePicture,
                                     XRenderSetPictureTransform,
                                     XRenderSetPictureFilter,
                                     XRenderComposite};
    return window_bench::Scaled(calls, std::atoi(argv[2]), std::atoi(argv[3]),
                                std::strcmp(argv[1], "scaled-shared") == 0);
  }
#endif
  if (argc >= 6 && std::strcmp(argv[1], "first-paint") == 0 && std::strcmp(argv[4], "--") == 0) {
    return FirstPaint(std::atoi(argv[2]), std::atoi(argv[3]), argv + 5);
  }
  std::fputs("usage: window-bench bare WIDTH HEIGHT\n", stderr);
#ifdef WINDOW_BENCH_XSHM
  std::fputs("       window-bench image WIDTH HEIGHT\n", stderr);
#endif
#ifdef WINDOW_BENCH_SCALED
  std::fputs("       window-bench scaled WIDTH HEIGHT\n", stderr);
  std::fputs("       window-bench scaled-shared WIDTH HEIGHT\n", stderr);
#endif
  std::fputs("       window-bench first-paint X Y -- COMMAND [ARG...]\n", stderr);
  return 2;
}
