#include "support/x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/speech_module.h"

#ifdef TAVILU_TEST_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

bool XToolsInstalled() {
  return access("/usr/bin/Xvfb", X_OK) == 0 && access("/usr/bin/xdotool", X_OK) == 0;
}

// The folder of the binary, with its '/'.
static std::string BinaryFolder() {
  const std::string binary = TAVILU_BINARY;
  return binary.substr(0, binary.rfind('/') + 1);
}

std::string WindowModulePath() { return BinaryFolder() + "tavilu-sdl.so"; }

std::string SpeechModulePath() { return BinaryFolder() + kSpeechModuleName; }

// Started on a display number of its own choosing, drawn from far above the
// low numbers where every other server on the machine that picks its own
// (-displayfd) probes, taking over the probed numbers' socket files; a
// number already taken makes Xvfb end, and another is drawn.
OwnXServer::OwnXServer(const std::string& screen, const std::vector<std::string>& options) {
  std::mt19937 draw(
      static_cast<unsigned>(getpid()) * 7919u +
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
    const std::string number =
        std::to_string(std::uniform_int_distribution<int>(1000, 30000)(draw));
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int null_fd = open("/dev/null", O_WRONLY);
      dup2(null_fd, 2);
      std::vector<std::string> words = {"Xvfb", ":" + number, "-displayfd", fd, "-screen", "0",
                                        screen, "-nolisten", "tcp", "-br",
                                        // Not reset when its last client leaves: a
                                        // connection made during a reset is refused.
                                        "-noreset"};
      words.insert(words.end(), options.begin(), options.end());
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv("/usr/bin/Xvfb", argv.data());
      _exit(127);
    }
    close(fds[1]);
    // The number comes back once the server takes connections; nothing comes
    // when it ends first.
    char ready[32] = {};
    std::size_t got = 0;
    while (got < sizeof ready - 1) {
      const ssize_t n = read(fds[0], ready + got, sizeof ready - 1 - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
      if (ready[got - 1] == '\n') break;
    }
    close(fds[0]);
    if (got > 1 && ready[got - 1] == '\n') {
      display_ = ":" + std::string(ready, got - 1);
    } else {
      End();
    }
  }
}

OwnXServer::~OwnXServer() { End(); }

void OwnXServer::End() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string Xdotool(const std::string& display, const std::string& args) {
  const std::string command = "DISPLAY=" + display + " xdotool " + args + " 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return "";
  char line[256] = {};
  const bool got = std::fgets(line, sizeof line, out) != nullptr;
  pclose(out);
  std::string text = got ? line : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::string WaitForWindow(const std::string& display, const std::string& name, int timeout_s) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  for (;;) {
    std::string window = Xdotool(display, "search --name '" + name + "'");
    if (!window.empty() || std::chrono::steady_clock::now() >= deadline) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

long ScreenPixel(const std::string& display, int x, int y) {
#ifdef TAVILU_TEST_X11
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return -1;
  long pixel = -1;
  XImage* image =
      XGetImage(connection, DefaultRootWindow(connection), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image != nullptr) {
    pixel = static_cast<long>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
  }
  XCloseDisplay(connection);
  return pixel;
#else
  (void)display;
  (void)x;
  (void)y;
  return -1;
#endif
}

std::vector<long> ScreenArea(const std::string& display, int x, int y, int w, int h) {
  std::vector<long> pixels;
#ifdef TAVILU_TEST_X11
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return pixels;
  XImage* image = XGetImage(connection, DefaultRootWindow(connection), x, y,
                            static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (image != nullptr) {
    pixels.reserve(static_cast<std::size_t>(w) * h);
    for (int row = 0; row < h; ++row) {
      for (int column = 0; column < w; ++column) {
        pixels.push_back(static_cast<long>(XGetPixel(image, column, row) & 0xFFFFFF));
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(connection);
#else
  (void)display;
  (void)x;
  (void)y;
  (void)w;
  (void)h;
#endif
  return pixels;
}

bool RequestWindowClose(const std::string& display, const std::string& window) {
#ifdef TAVILU_TEST_X11
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = std::stoul(window);
  request.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
  request.xclient.data.l[1] = CurrentTime;
  const bool sent =
      XSendEvent(connection, request.xclient.window, False, NoEventMask, &request) != 0;
  XSync(connection, False);
  XCloseDisplay(connection);
  return sent;
#else
  (void)display;
  (void)window;
  return false;
#endif
}

bool WaitForPixel(const std::string& display, int x, int y, bool want_black, int timeout_s) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  for (;;) {
    const long pixel = ScreenPixel(display, x, y);
    if (pixel >= 0 && (pixel == 0) == want_black) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool GetWindowGeometry(const std::string& display, const std::string& window,
                       WindowGeometry* geometry) {
  const std::string command =
      "DISPLAY=" + display + " xdotool getwindowgeometry --shell " + window + " 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return false;
  int found = 0;
  char line[128];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    int value = 0;
    if (std::sscanf(line, "X=%d", &value) == 1) geometry->x = value, found |= 1;
    if (std::sscanf(line, "Y=%d", &value) == 1) geometry->y = value, found |= 2;
    if (std::sscanf(line, "WIDTH=%d", &value) == 1) geometry->w = value, found |= 4;
    if (std::sscanf(line, "HEIGHT=%d", &value) == 1) geometry->h = value, found |= 8;
  }
  pclose(out);
  return found == 15;
}

bool WaitForWindowSize(const std::string& display, const std::string& window, int w, int h,
                       int timeout_s) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  for (;;) {
    WindowGeometry geometry;
    if (GetWindowGeometry(display, window, &geometry) && geometry.w == w && geometry.h == h) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool SetKeyboardLayout(const std::string& display, const std::string& layout,
                       const std::string& variant) {
  std::string command = "setxkbmap -display " + display + " " + layout;
  if (!variant.empty()) command += " -variant " + variant;
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

int PixelsOffPicture(const std::string& display, const Framebuffer& expected, int left, int top,
                     int scale, std::string* first_wrong, int timeout_s) {
  const int width = expected.width * scale;
  const int height = expected.height * scale;
  int wrong = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  while (wrong != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::vector<long> shown = ScreenArea(display, left, top, width, height);
    if (shown.size() != static_cast<std::size_t>(width) * height) return -1;
    wrong = 0;
    first_wrong->clear();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Rgb& c = expected.palette[expected.At(x / scale, y / scale) & 15];
        const long want = (long{c.r} << 16) | (long{c.g} << 8) | c.b;
        const long got = shown[static_cast<std::size_t>(y) * width + x];
        if (got != want && wrong++ == 0) {
          *first_wrong = "at picture pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                         "): " + std::to_string(got) + " instead of " + std::to_string(want);
        }
      }
    }
  }
  return wrong;
}
