// The real binary in a window on an X server of the test's own (Xvfb) that
// runs no window manager: Alt+Enter still gives full screen and back; and a
// display that does not answer is refused at start-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "support/dataset_bytes.h"
#include "support/harness.h"
#include "support/x_server.h"

namespace {

TEST(Window, FullScreenWithoutAWindowManagerCoversTheDisplayAndComesBack) {
  if (!XToolsInstalled()) GTEST_SKIP() << "Xvfb and xdotool are needed (tools/install-deps)";
  if (access(WindowModulePath().c_str(), R_OK) != 0) GTEST_SKIP() << "a build without the window";
  // 2000x1500: the window opens at 1280x960 (640x480 doubled) in the middle,
  // full screen shows the picture at 1920x1440.
  OwnXServer server("2000x1500x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  if (ScreenPixel(server.display(), 0, 0) < 0) GTEST_SKIP() << "tests built without Xlib";

  TempDir dir;
  WriteWholeFile(dir.File("MINE.DAT"), DatasetBytes({}, ""));
  RunOptions options = OptionsIn(dir, {"MINE"});
  options.env = {
      {"TAVILU_VIDEO", "sdl"}, {"DISPLAY", server.display()}, {"SDL_VIDEODRIVER", "x11"}};
  RunningTavilu running = StartTavilu(options);
  const std::string& display = server.display();
  const std::string window = WaitForWindow(display, "MINE.DAT", 30);
  if (window.empty()) {
    kill(running.pid, SIGKILL);
    FAIL() << "no window appeared; the program said: " << WaitTavilu(running).err;
  }

  // The middle is in the picture at every size; the corner only at full screen.
  const int middle_x = 1000, middle_y = 750, corner_x = 60, corner_y = 1440;
  EXPECT_TRUE(WaitForPixel(display, middle_x, middle_y, false, 20)) << "the menu was not drawn";
  EXPECT_TRUE(WaitForPixel(display, corner_x, corner_y, true, 0));

  Xdotool(display, "windowfocus --sync " + window);
  Xdotool(display, "key alt+Return");
  EXPECT_TRUE(WaitForPixel(display, corner_x, corner_y, false, 20)) << "no full screen";
  EXPECT_TRUE(WaitForPixel(display, middle_x, middle_y, false, 0));

  Xdotool(display, "key alt+Return");
  EXPECT_TRUE(WaitForPixel(display, corner_x, corner_y, true, 20)) << "full screen stayed";
  EXPECT_TRUE(WaitForPixel(display, middle_x, middle_y, false, 20)) << "the window stayed black";

  Xdotool(display, "key 9");
  const RunResult run = WaitTavilu(running);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST(Window, ADisplayThatCannotBeOpenedIsRefusedAtStartUp) {
  if (!XToolsInstalled()) GTEST_SKIP() << "Xvfb and xdotool are needed (tools/install-deps)";
  if (access(WindowModulePath().c_str(), R_OK) != 0) GTEST_SKIP() << "a build without the window";
  // A display that was there and is gone: its number answers no more.
  OwnXServer server;
  const std::string gone = server.display();
  ASSERT_FALSE(gone.empty()) << "Xvfb did not start";
  server.End();

  TempDir dir;
  const std::string stored = DatasetBytes({}, "");
  WriteWholeFile(dir.File("MINE.DAT"), stored);
  RunOptions options = OptionsIn(dir, {"MINE"});
  options.env = {{"TAVILU_VIDEO", "sdl"}, {"DISPLAY", gone}};
  options.timeout_s = 30;
  const RunResult run = RunTavilu(options);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("SDL: no display can be opened (DISPLAY=" + gone + ")\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("TAVILU_VIDEO: the sdl window cannot be opened"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT")), stored);
}

}  // namespace
