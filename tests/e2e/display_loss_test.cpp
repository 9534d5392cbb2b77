// The real binary in a window on an X server of the test's own (Xvfb): when
// that server goes away in the middle of the learner's typing, the program
// saves what was typed, says so, and ends, as on SIGHUP.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/harness.h"

namespace {

bool Executable(const char* path) { return access(path, X_OK) == 0; }

std::string WindowModule() {
  std::string binary = TAVILU_BINARY;
  return binary.substr(0, binary.rfind('/') + 1) + "tavilu-sdl.so";
}

// An X server on a display number it picks itself (-displayfd).
class OwnXServer {
 public:
  OwnXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24",
            "-nolisten", "tcp", "-br", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char number[32] = {};
    std::size_t got = 0;
    while (got < sizeof number - 1) {
      const ssize_t n = read(fds[0], number + got, sizeof number - 1 - got);
      if (n <= 0 || number[got + n - 1] == '\n') {
        if (n > 0) got += static_cast<std::size_t>(n);
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    close(fds[0]);
    if (got > 0) display_ = ":" + std::string(number, got - 1);
  }
  ~OwnXServer() { End(); }

  const std::string& display() const { return display_; }

  void End() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Runs xdotool on the display; its first line of output.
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

std::string Word(int value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

TEST(DisplayLoss, TheTypedTextIsSavedWhenTheXServerGoesAway) {
  if (!Executable("/usr/bin/Xvfb") || !Executable("/usr/bin/xdotool")) {
    GTEST_SKIP() << "Xvfb and xdotool are needed (tools/install-deps installs them)";
  }
  if (access(WindowModule().c_str(), R_OK) != 0) GTEST_SKIP() << "a build without the window";
  OwnXServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";

  TempDir dir;
  // An empty dataset whose colours the start keeps (15 on 1, highlight 14).
  int words[20] = {};
  words[3] = 10;
  words[4] = 1;
  words[8] = 15;
  words[9] = 1;
  words[10] = 14;
  words[11] = 11;
  std::string empty;
  for (int w : words) empty += Word(w);
  WriteWholeFile(dir.File("MINE.DAT"), empty);

  RunOptions options;
  options.args = {"MINE"};
  options.workdir = dir.path();
  options.env = {{"TAVILU_VIDEO", "sdl"}, {"DISPLAY", server.display()}};
  options.timeout_s = 60;
  RunningTavilu running = StartTavilu(options);

  std::string window;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (window.empty() && std::chrono::steady_clock::now() < deadline) {
    window = Xdotool(server.display(), "search --name MINE.DAT");
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(window.empty()) << "no window appeared";
  // The editor, 好 by its pinyin, a new entry, and a text being typed.
  Xdotool(server.display(), "windowfocus --sync " + window);
  Xdotool(server.display(), "type --delay 30 1hao30");
  Xdotool(server.display(), "key --delay 30 F1");
  Xdotool(server.display(), "type --delay 30 '=display lost'");
  // Every key has reached the program once it shows the text being typed.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  server.End();

  const RunResult run = WaitTavilu(running);
  EXPECT_EQ(run.signal, 0) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "The display went away: MINE.DAT is saved.\n");
  const std::string saved = ReadWholeFile(dir.File("MINE.DAT"));
  ASSERT_GE(saved.size(), 40u);
  EXPECT_EQ(saved.substr(0, 2), Word(1));  // one entry
  EXPECT_NE(saved.find(std::string("\xBA\xC3", 2)), std::string::npos);
  EXPECT_NE(saved.find("=display lost\n"), std::string::npos) << saved.substr(40);
  EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT.bak")), empty);
}

}  // namespace
