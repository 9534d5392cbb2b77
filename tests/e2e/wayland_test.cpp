// The real binary on a Wayland desktop: a compositor of the test's own
// (weston, nested in an Xvfb, support/wayland_server.h) and no X display for
// the program. The window is Wayland's own: the picture is the framebuffer
// pixel for pixel, at the largest whole multiple of the desktop's pixels
// (also where the desktop draws each point as two pixels), full screen fills
// the output, keys arrive, and the compositor going away saves the work.
// Where the compositor cannot be reached, the window is X11's.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/wayland_server.h"
#include "window_fixture.h"

namespace {

class Wayland : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XToolsInstalled()) GTEST_SKIP() << "Xvfb and xdotool are needed (tools/install-deps)";
    if (!WestonInstalled()) GTEST_SKIP() << "weston is needed (tools/install-deps)";
    if (access(WindowModulePath().c_str(), R_OK) != 0) GTEST_SKIP() << "a build without a window";
  }

  // A run of MINE in dir on the compositor, with no X display to fall back to.
  static RunOptions WaylandRun(const TempDir& dir, const OwnWeston& weston) {
    RunOptions options = OptionsIn(dir, {"MINE"});
    options.env = {{"TAVILU_VIDEO", "window"},
                   {"WAYLAND_DISPLAY", weston.socket()},
                   {"XDG_RUNTIME_DIR", weston.runtime_dir()},
                   // Under the sanitizers: the OpenGL stack that SDL's
                   // Wayland renderer loads (Mesa, fontconfig) leaves
                   // allocations at exit that are none of ours.
                   {"ASAN_OPTIONS", "detect_leaks=0"}};
    options.timeout_s = 60;
    return options;
  }
};

// Where the picture's top-left pixel (the menu's blue) first shows in the
// area, row by row, waiting up to 20 s for it; false when it never does.
bool FindPicture(const std::string& display, int w, int h, int* x, int* y) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::vector<long> shown = ScreenArea(display, 0, 0, w, h);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] == kMenuBlue) {
        *x = static_cast<int>(i % static_cast<std::size_t>(w));
        *y = static_cast<int>(i / static_cast<std::size_t>(w));
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

// Waits for the picture to show; on none, ends the run and fails.
#define WAIT_FOR_PICTURE(x, y, display, w, h, running)                              \
  int x = 0, y = 0;                                                                 \
  if (!FindPicture(display, w, h, &x, &y)) {                                        \
    kill(running.pid, SIGKILL);                                                     \
    FAIL() << "no picture appeared; the program said: " << WaitTavilu(running).err; \
  }

TEST_F(Wayland, TheWindowIsWaylandsOwnAtTheLargestMultipleOfTheDesktopsPixels) {
  const struct {
    int points_w, points_h, scale;  // the output
    int picture_scale;              // framebuffer pixels to screen pixels
  } cases[] = {
      {1600, 1200, 1, 2},
      // Each point two pixels: 2000x1600 pixels hold three times 640x480;
      // a window counted in points would get twice.
      {1000, 800, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    OWN_X_SERVER(server, "2048x1700x24");
    const std::string& display = server.display();
    OwnWeston weston(display, c.points_w, c.points_h, c.scale);
    ASSERT_FALSE(weston.socket().empty()) << "weston did not start";

    TempDir dir;
    const Framebuffer menu = HeadlessScreen(dir, DatasetBytes({}, ""), "");
    WriteWholeFile(dir.File("MINE.DAT"), DatasetBytes({}, ""));
    RunningTavilu running = StartTavilu(WaylandRun(dir, weston));
    WAIT_FOR_PICTURE(x, y, display, c.points_w * c.scale, c.points_h * c.scale, running);
    std::string first_wrong;
    EXPECT_EQ(PixelsOffPicture(display, menu, x, y, c.picture_scale, &first_wrong), 0)
        << first_wrong;

    // Keys reach it: the editor, 好 by its pinyin, a new entry and its text.
    Xdotool(display, "windowfocus --sync " + weston.output_window());
    TypeNewEntry(display, "=wayland");
    Xdotool(display, "key Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(running.pid, SIGTERM);
    const RunResult run = WaitTavilu(running);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(SavedTexts(dir), std::vector<std::string>{"=wayland"});
  }
}

TEST_F(Wayland, FullScreenFillsTheOutputAndComesBack) {
  OWN_X_SERVER(server, "1600x1200x24");
  const std::string& display = server.display();
  OwnWeston weston(display, 1600, 1200);
  ASSERT_FALSE(weston.socket().empty()) << "weston did not start";
  TempDir dir;
  WriteWholeFile(dir.File("MINE.DAT"), DatasetBytes({}, ""));
  RunningTavilu running = StartTavilu(WaylandRun(dir, weston));
  WAIT_FOR_PICTURE(x, y, display, 1600, 1200, running);
  ASSERT_GT(x + y, 0) << "the window opened over the whole output";

  // 640 doubled would cover half of 1600x1200: full screen is 4:3 to the edges.
  Xdotool(display, "windowfocus --sync " + weston.output_window());
  // (The compositor's pointer is in the top-left corner.)
  Xdotool(display, "key alt+Return");
  const auto corners_blue = [&] {
    return ScreenPixel(display, 1599, 0) == kMenuBlue && ScreenPixel(display, 0, 1199) == kMenuBlue;
  };
  for (int i = 0; i < 100 && !corners_blue(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(corners_blue()) << "no full screen";

  Xdotool(display, "key alt+Return");
  int back_x = 0;
  int back_y = 0;
  for (int i = 0; i < 100 && corners_blue(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(corners_blue()) << "full screen stayed";
  ASSERT_TRUE(FindPicture(display, 1600, 1200, &back_x, &back_y));
  EXPECT_GT(back_x + back_y, 0);

  kill(running.pid, SIGTERM);
  const RunResult run = WaitTavilu(running);
  EXPECT_EQ(run.exit_code, 0) << run.err;
}

TEST_F(Wayland, TheCompositorGoingAwaySavesWhatWasTyped) {
  OWN_X_SERVER(server, "1600x1200x24");
  const std::string& display = server.display();
  OwnWeston weston(display, 1600, 1200);
  ASSERT_FALSE(weston.socket().empty()) << "weston did not start";
  TempDir dir;
  const std::string empty = DatasetBytes({}, "");
  WriteWholeFile(dir.File("MINE.DAT"), empty);
  RunningTavilu running = StartTavilu(WaylandRun(dir, weston));
  WAIT_FOR_PICTURE(x, y, display, 1600, 1200, running);
  Xdotool(display, "windowfocus --sync " + weston.output_window());
  TypeNewEntry(display, "=display lost");
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  weston.End();

  const RunResult run = WaitTavilu(running);
  EXPECT_EQ(run.signal, 0) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "The display went away: MINE.DAT is saved.\n");
  EXPECT_EQ(SavedTexts(dir), std::vector<std::string>{"=display lost"});
  EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT.bak")), empty);
}

TEST_F(Wayland, WithoutTheCompositorTheWindowIsX11s) {
  OWN_X_SERVER(server, "1600x1200x24");
  const std::string& display = server.display();
  TempDir dir;
  WriteWholeFile(dir.File("MINE.DAT"), DatasetBytes({}, ""));
  RunOptions options = OptionsIn(dir, {"MINE"});
  options.env = {{"TAVILU_VIDEO", "window"},
                 {"WAYLAND_DISPLAY", dir.File("no-compositor")},
                 {"DISPLAY", display}};
  options.timeout_s = 60;
  RunningTavilu running = StartTavilu(options);
  WAIT_FOR_WINDOW(window, display, running);
  Xdotool(display, "windowfocus --sync " + window);
  Xdotool(display, "key 9");
  const RunResult run = WaitTavilu(running);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

}  // namespace
