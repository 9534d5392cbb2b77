#include "support/wayland_server.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/x_server.h"

bool WestonInstalled() { return access("/usr/bin/weston", X_OK) == 0; }

OwnWeston::OwnWeston(const std::string& x_display, int width, int height, int scale) {
  std::string folder = (std::filesystem::temp_directory_path() / "tavilu-weston-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return;
  runtime_dir_ = folder;
  chmod(runtime_dir_.c_str(), 0700);
  const std::string socket_name = "wayland-test";
  // Weston draws its own pointer into the output, starting where it finds
  // the X pointer (the middle of the X screen, over the picture of a test,
  // now and then) or at a place of its own (100, 100, also over it where
  // the pointer is outside). In the top-left corner, it is on the panel.
  Xdotool(x_display, "mousemove 1 1");
  pid_ = fork();
  if (pid_ == 0) {
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    setenv("DISPLAY", x_display.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime_dir_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    std::vector<std::string> words = {"weston",
                                      "--no-config",
                                      "--backend=x11-backend.so",
                                      "--use-pixman",
                                      "--socket=" + socket_name,
                                      "--width=" + std::to_string(width),
                                      "--height=" + std::to_string(height),
                                      "--scale=" + std::to_string(scale),
                                      "--idle-time=0"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv("/usr/bin/weston", argv.data());
    _exit(127);
  }
  // Ready once its socket is there and its output window is on the X server.
  const std::string socket = runtime_dir_ + "/" + socket_name;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    if (output_window_.empty()) output_window_ = Xdotool(x_display, "search --class weston");
    if (!output_window_.empty() && access(socket.c_str(), F_OK) == 0) {
      socket_ = socket;
      // The shell's own clients (panel, background) come up on their own time.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

OwnWeston::~OwnWeston() {
  End();
  if (!runtime_dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(runtime_dir_, ignored);
  }
}

void OwnWeston::End() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}
