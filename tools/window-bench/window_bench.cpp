// window-bench: measures a window on an X display (tools/measure-speed runs
// it under an Xvfb of its own).
//
//   window-bench bare WIDTH HEIGHT
//       a bare Xlib window of that size in the middle of the screen, filled
//       with one colour at every expose; it stays until it is killed
//   window-bench first-paint X Y -- COMMAND [ARG...]
//       starts COMMAND and prints the milliseconds from its start until the
//       screen's pixel at (X, Y) is no longer black (the root is black with
//       Xvfb -br) and the command's process id; the command keeps running
//
// All connect to $DISPLAY.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int Bare(int width, int height) {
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
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), x, y, width, height, 0, blue, blue);
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  const GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, blue);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != Expose || event.xexpose.count != 0) continue;
    XFillRectangle(display, window, gc, 0, 0, width, height);
    XFlush(display);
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
  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    // The command's output is not ours to print: it would hold our caller's
    // pipe open for as long as the command runs.
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    execvp(command[0], command);
    _exit(127);
  }
  while (pixel_at() == 0) {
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
  std::printf("%.1f %d\n", painted_at, static_cast<int>(pid));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "bare") == 0) {
    return Bare(std::atoi(argv[2]), std::atoi(argv[3]));
  }
  if (argc >= 6 && std::strcmp(argv[1], "first-paint") == 0 && std::strcmp(argv[4], "--") == 0) {
    return FirstPaint(std::atoi(argv[2]), std::atoi(argv[3]), argv + 5);
  }
  std::fputs("usage: window-bench bare WIDTH HEIGHT\n", stderr);
  std::fputs("       window-bench first-paint X Y -- COMMAND [ARG...]\n", stderr);
  return 2;
}
