// The real binary in each of its windows (the X11 one of its own and SDL's)
// on an X server of the test's own (Xvfb) that runs no window manager: the
// picture is the framebuffer pixel for pixel; Alt+Enter still gives full
// screen and back; closing the window or SIGTERM saves and ends; a display
// that does not answer is refused at start-up; and one the X11 window cannot
// draw on is left to SDL's.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/screenshot.h"
#include "support/dataset_bytes.h"
#include "support/harness.h"
#include "support/x_server.h"

namespace {

// The parameter is the window, as TAVILU_VIDEO names it.
class Window : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!XToolsInstalled()) GTEST_SKIP() << "Xvfb and xdotool are needed (tools/install-deps)";
    if (access(WindowModulePath(GetParam()).c_str(), R_OK) != 0) {
      GTEST_SKIP() << "a build without the " << GetParam() << " window";
    }
  }

  // A run of MINE in dir, in this window on the display.
  RunOptions WindowRun(const TempDir& dir, const std::string& display) const {
    RunOptions options = OptionsIn(dir, {"MINE"});
    options.env = {{"TAVILU_VIDEO", GetParam()}, {"DISPLAY", display}};
    if (GetParam() == "sdl") options.env["SDL_VIDEODRIVER"] = "x11";
    options.timeout_s = 60;
    return options;
  }
};

INSTANTIATE_TEST_SUITE_P(Videos, Window, ::testing::Values("x11", "sdl"),
                         [](const auto& info) { return info.param; });

// A dataset of four entries of 好, with the reading the starter dataset gives it.
std::string FourEntriesOfGood() {
  const std::string good = "\xBA\xC3";
  int reading = -1;
  for (const EntrySpec& entry :
       ParseDatasetBytes(ReadWholeFile(SharePath("STARTER.DAT"))).entries) {
    if (entry.code == good) reading = entry.reading;
  }
  EXPECT_GE(reading, 0) << "no 好 in the starter dataset";
  std::string entries;
  for (const char* text :
       {"__=good", "__\xC8\xCB=a good person", "__\xBF\xB4=good-looking", "\xC4\xE3__=hello"}) {
    EntrySpec entry;
    entry.code = good;
    entry.reading = reading;
    entry.text = text;
    entries += EntryBytes(entry);
  }
  HeaderSpec header;
  header.entries = 4;
  header.characters = 1;
  return DatasetBytes(header, entries);
}

// Waits for the window named MINE.DAT; on none, ends the run and fails.
#define WAIT_FOR_WINDOW(window, display, running)                                  \
  const std::string window = WaitForWindow(display, "MINE.DAT", 30);               \
  if (window.empty()) {                                                            \
    kill(running.pid, SIGKILL);                                                    \
    FAIL() << "no window appeared; the program said: " << WaitTavilu(running).err; \
  }

TEST_P(Window, ThePictureIsTheFramebufferDoubledPixelForPixel) {
  // The X11 window also on a server without shared memory, where the
  // picture goes through the connection.
  std::vector<std::vector<std::string>> servers = {{}};
  if (GetParam() == "x11") servers.push_back({"-extension", "MIT-SHM"});
  for (const std::vector<std::string>& options : servers) {
    SCOPED_TRACE(options.empty() ? "with MIT-SHM" : "without MIT-SHM");
    // 1600x1200: the window opens at 1280x960 in the middle, at (160, 120).
    OwnXServer server("1600x1200x24", options);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    if (ScreenPixel(server.display(), 0, 0) < 0) GTEST_SKIP() << "tests built without Xlib";
    const std::string& display = server.display();

    // The editor on 好 with four entries of it, the highlight moved down (a
    // redraw of a few rows, their margins from the highlight's colour to the
    // screen's): first headless, for the framebuffer as a screenshot.
    TempDir dir;
    const std::string dataset = FourEntriesOfGood();
    WriteWholeFile(dir.File("MINE.DAT"), dataset);
    // Then back to the menu, and the screen's colours changed (the margins of
    // every row of text from one colour to another).
    const std::string editor_keys = "1hao30<Down>";
    const std::string colour_keys =
        "<Esc><Esc>7<Enter><Enter>3<Enter>14<Enter>4<Enter><Enter>1<Enter>1<Enter>";
    const RunResult headless = RunTavilu(
        OptionsIn(dir, {"MINE"}, editor_keys + "<shot editor>" + colour_keys + "<shot menu>"));
    ASSERT_EQ(headless.exit_code, 3) << headless.err;
    Framebuffer editor;
    Framebuffer menu;
    std::string error;
    ASSERT_TRUE(LoadScreenshot(dir.File("editor.png"), &editor, &error)) << error;
    ASSERT_TRUE(LoadScreenshot(dir.File("menu.png"), &menu, &error)) << error;
    ASSERT_EQ(editor.width, 640);
    ASSERT_EQ(editor.height, 480);
    ASSERT_NE(menu.palette[menu.At(0, 0)], editor.palette[editor.At(0, 0)]) << "no new colours";

    WriteWholeFile(dir.File("MINE.DAT"), dataset);
    RunningTavilu running = StartTavilu(WindowRun(dir, display));
    WAIT_FOR_WINDOW(window, display, running);
    Xdotool(display, "mousemove 0 0");  // the pointer out of the picture
    Xdotool(display, "windowfocus --sync " + window);

    // The window's pixels until they settle on the picture (the keys take
    // their time): each framebuffer pixel as a 2x2 block of its colour.
    const int left = 160, top = 120, width = 1280, height = 960;
    auto wrong_pixels = [&](const Framebuffer& expected, std::string* first_wrong) {
      int wrong = -1;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (wrong != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::vector<long> shown = ScreenArea(display, left, top, width, height);
        if (shown.size() != static_cast<std::size_t>(width) * height) return -1;
        wrong = 0;
        first_wrong->clear();
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            const Rgb& c = expected.palette[expected.At(x / 2, y / 2) & 15];
            const long want = (long{c.r} << 16) | (long{c.g} << 8) | c.b;
            const long got = shown[static_cast<std::size_t>(y) * width + x];
            if (got != want && wrong++ == 0) {
              *first_wrong = "at window pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                             "): " + std::to_string(got) + " instead of " + std::to_string(want);
            }
          }
        }
      }
      return wrong;
    };
    std::string first_wrong;
    Xdotool(display, "type --delay 30 1hao30");
    Xdotool(display, "key Down");
    EXPECT_EQ(wrong_pixels(editor, &first_wrong), 0) << "the editor " << first_wrong;
    Xdotool(display,
            "key --delay 30 Escape Escape 7 Return Return 3 Return 1 4 Return 4 Return Return 1 "
            "Return 1 Return");
    EXPECT_EQ(wrong_pixels(menu, &first_wrong), 0) << "the menu in new colours " << first_wrong;
    // Black around the window.
    EXPECT_EQ(ScreenPixel(display, left - 1, top + 100), 0);
    EXPECT_EQ(ScreenPixel(display, left + width, top + height - 1), 0);

    kill(running.pid, SIGTERM);
    const RunResult run = WaitTavilu(running);
    EXPECT_EQ(run.exit_code, 0) << run.err;
  }
}

TEST_P(Window, FullScreenWithoutAWindowManagerCoversTheDisplayAndComesBack) {
  // 2000x1500: the window opens at 1280x960 (640x480 doubled) in the middle,
  // full screen shows the picture at 1920x1440.
  OwnXServer server("2000x1500x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  if (ScreenPixel(server.display(), 0, 0) < 0) GTEST_SKIP() << "tests built without Xlib";

  TempDir dir;
  WriteWholeFile(dir.File("MINE.DAT"), DatasetBytes({}, ""));
  const std::string& display = server.display();
  RunningTavilu running = StartTavilu(WindowRun(dir, display));
  WAIT_FOR_WINDOW(window, display, running);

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

TEST_P(Window, ClosingTheWindowOrSigtermSavesWhatWasTypedAndEnds) {
  OwnXServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  if (ScreenPixel(server.display(), 0, 0) < 0) GTEST_SKIP() << "tests built without Xlib";
  const std::string& display = server.display();

  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "the window's close request");
    TempDir dir;
    WriteWholeFile(dir.File("MINE.DAT"), DatasetBytes({}, ""));
    RunningTavilu running = StartTavilu(WindowRun(dir, display));
    WAIT_FOR_WINDOW(window, display, running);
    // The editor, 好 by its pinyin, a new entry, and a text being typed.
    Xdotool(display, "windowfocus --sync " + window);
    Xdotool(display, "type --delay 30 1hao30");
    Xdotool(display, "key --delay 30 F1");
    Xdotool(display, "type --delay 30 '=closed'");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    if (by_signal) {
      kill(running.pid, SIGTERM);
    } else {
      ASSERT_TRUE(RequestWindowClose(display, window));
    }
    const RunResult run = WaitTavilu(running);
    EXPECT_EQ(run.signal, 0) << run.err;
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string saved = ReadWholeFile(dir.File("MINE.DAT"));
    ASSERT_GE(saved.size(), 40u);
    EXPECT_EQ(saved.substr(0, 2), Word(1));  // one entry
    EXPECT_NE(saved.find("=closed\n"), std::string::npos) << saved.substr(40);
  }
}

TEST(WindowStart, ADisplayThatCannotBeOpenedIsRefusedAtStartUp) {
  if (!XToolsInstalled()) GTEST_SKIP() << "Xvfb and xdotool are needed (tools/install-deps)";
  // A display that was there and is gone: its number answers no more.
  OwnXServer server;
  const std::string gone = server.display();
  ASSERT_FALSE(gone.empty()) << "Xvfb did not start";
  server.End();

  const struct {
    const char* video;
    std::vector<std::string> said;
  } cases[] = {
      {"x11",
       {"X11: no display can be opened (DISPLAY=" + gone + ")\n",
        "TAVILU_VIDEO: the x11 window cannot be opened"}},
      {"sdl",
       {"SDL: no display can be opened (DISPLAY=" + gone + ")\n",
        "TAVILU_VIDEO: the sdl window cannot be opened"}},
      // The default: the X11 window, then SDL's.
      {"window",
       {"X11: no display can be opened", "SDL: no display can be opened",
        "TAVILU_VIDEO: no window can be opened"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.video);
    const std::string video = c.video;
    const bool built = video == "window" ? access(WindowModulePath("x11").c_str(), R_OK) == 0 &&
                                               access(WindowModulePath("sdl").c_str(), R_OK) == 0
                                         : access(WindowModulePath(video).c_str(), R_OK) == 0;
    if (!built) continue;
    TempDir dir;
    const std::string stored = DatasetBytes({}, "");
    WriteWholeFile(dir.File("MINE.DAT"), stored);
    RunOptions options = OptionsIn(dir, {"MINE"});
    options.env = {{"TAVILU_VIDEO", c.video}, {"DISPLAY", gone}};
    options.timeout_s = 30;
    const RunResult run = RunTavilu(options);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    for (const std::string& part : c.said) {
      EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT")), stored);
  }
}

TEST(WindowStart, ADisplayWithoutXRenderIsLeftToSdlsWindow) {
  if (!XToolsInstalled()) GTEST_SKIP() << "Xvfb and xdotool are needed (tools/install-deps)";
  if (access(WindowModulePath("x11").c_str(), R_OK) != 0 ||
      access(WindowModulePath("sdl").c_str(), R_OK) != 0) {
    GTEST_SKIP() << "a build without both windows";
  }
  OwnXServer server("1024x768x24", {"-extension", "RENDER"});
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string& display = server.display();
  TempDir dir;
  const std::string stored = DatasetBytes({}, "");
  WriteWholeFile(dir.File("MINE.DAT"), stored);

  // Asked for by name, the X11 window refuses such a display.
  RunOptions options = OptionsIn(dir, {"MINE"});
  options.env = {{"TAVILU_VIDEO", "x11"}, {"DISPLAY", display}};
  options.timeout_s = 30;
  const RunResult refused = RunTavilu(options);
  EXPECT_EQ(refused.exit_code, 1) << refused.err;
  EXPECT_NE(refused.err.find("X11: the display lacks the XRender extension\n"), std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT")), stored);

  // By default SDL's window takes it: the menu, and 9 saves and ends.
  options.env = {{"TAVILU_VIDEO", "window"}, {"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"}};
  RunningTavilu running = StartTavilu(options);
  WAIT_FOR_WINDOW(window, display, running);
  Xdotool(display, "windowfocus --sync " + window);
  Xdotool(display, "key 9");
  const RunResult run = WaitTavilu(running);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "X11: the display lacks the XRender extension\n");
}

}  // namespace
