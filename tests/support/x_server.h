// An X server of a test's own (Xvfb), driven by xdotool and read back pixel
// by pixel, for tests of the real binary in a window.
#pragma once

#include <string>
#include <vector>

// Whether Xvfb and xdotool are there (tools/install-deps installs them).
bool XToolsInstalled();

// The window module of `video` ("x11" or "sdl") beside the binary; absent in
// a build without that window.
std::string WindowModulePath(const std::string& video = "sdl");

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
