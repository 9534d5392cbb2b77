// A Wayland compositor of a test's own: Debian's weston with its X11 backend,
// nested in an X server of the test's own (Xvfb). Its output is an X window,
// so xdotool's keys reach the Wayland windows inside it and their pixels can
// be read back from the X server. (Weston's headless backend has no seat, no
// keyboard, which SDL does not survive.)
#pragma once

#include <string>

// Whether weston is there (tools/install-deps installs it).
bool WestonInstalled();

class OwnWeston {
 public:
  // An output of width x height points at `scale` pixels a point, in the X
  // server `x_display`.
  OwnWeston(const std::string& x_display, int width, int height, int scale = 1);
  ~OwnWeston();
  OwnWeston(const OwnWeston&) = delete;
  OwnWeston& operator=(const OwnWeston&) = delete;

  // WAYLAND_DISPLAY for a client (the socket's whole path), empty when the
  // compositor did not start.
  const std::string& socket() const { return socket_; }
  // XDG_RUNTIME_DIR for a client.
  const std::string& runtime_dir() const { return runtime_dir_; }
  // The id of the output's X window.
  const std::string& output_window() const { return output_window_; }
  void End();

 private:
  int pid_ = -1;
  std::string runtime_dir_;
  std::string socket_;
  std::string output_window_;
};
