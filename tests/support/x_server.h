// An X server of a test's own (Xvfb), driven by xdotool and read back pixel
// by pixel, for tests of the real binary in a window.
#pragma once

#include <string>
#include <vector>

// Whether Xvfb and xdotool are there (tools/install-deps installs them).
bool XToolsInstalled();

// The window module beside the binary; absent in a build without a window.
std::string WindowModulePath();
// The speech module beside the binary; absent in a build without speech.
std::string SpeechModulePath();

// An Xvfb on a display number of its own, ended with the object (or earlier
// by End). The root is black. `options` go to Xvfb as they are (for instance
// "-extension", "MIT-SHM" for a server without shared memory).
class OwnXServer {
 public:
  explicit OwnXServer(const std::string& screen = "1600x1200x24",
                      const std::vector<std::string>& options = {});
  ~OwnXServer();
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& display() const { return display_; }
  void End();

 private:
  int pid_ = -1;
  std::string display_;
};

// Runs xdotool on the display; its first line of output.
std::string Xdotool(const std::string& display, const std::string& args);

// The id of the first window whose name holds `name`, waiting up to
// timeout_s for it; empty when none appeared.
std::string WaitForWindow(const std::string& display, const std::string& name, int timeout_s);

// The screen's pixel at (x, y) as 0xRRGGBB, or -1 when it cannot be read
// (no display, or a build of the tests without Xlib).
long ScreenPixel(const std::string& display, int x, int y);

// The screen's pixels of the area, row by row, as 0xRRGGBB; empty when they
// cannot be read.
std::vector<long> ScreenArea(const std::string& display, int x, int y, int w, int h);

// Asks the window to close as a window manager does (WM_DELETE_WINDOW); false
// when the request could not be sent.
bool RequestWindowClose(const std::string& display, const std::string& window);

// Waits up to timeout_s until the pixel at (x, y) is black (want_black) or
// not; true when it got there.
bool WaitForPixel(const std::string& display, int x, int y, bool want_black, int timeout_s);

// Where a window is on the screen and its size; false when it cannot be told.
struct WindowGeometry {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};
bool GetWindowGeometry(const std::string& display, const std::string& window,
                       WindowGeometry* geometry);

// Waits up to timeout_s until the window has the size w x h; true when it got there.
bool WaitForWindowSize(const std::string& display, const std::string& window, int w, int h,
                       int timeout_s);

// Sets the display's keyboard layout (setxkbmap, from Debian's x11-xkb-utils):
// "de", "ru", or "us" with the variant "dvorak"; false when it could not.
bool SetKeyboardLayout(const std::string& display, const std::string& layout,
                       const std::string& variant = "");

// Waits up to timeout_s until the screen's area at (left, top) shows the
// framebuffer `expected` with each of its pixels a scale x scale square of
// its colour; returns how many pixels were off at the end (-1 when the
// screen cannot be read), and where the first was in *first_wrong.
struct Framebuffer;
int PixelsOffPicture(const std::string& display, const Framebuffer& expected, int left, int top,
                     int scale, std::string* first_wrong, int timeout_s = 20);
