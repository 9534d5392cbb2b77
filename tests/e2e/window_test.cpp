// The real binary in its window on an X server of the test's own (Xvfb) that
// runs no window manager: the window's size on screens small and large; the
// picture, the framebuffer pixel for pixel, at the largest whole multiple
// that fits, also after a resize; full screen and back, once a press of
// Alt+Enter however long it is held; keys as the keyboard layout types them;
// no desktop input method takes a key; the syllable typed is played; closing the window or SIGTERM
// saves and ends; a display that does not answer is refused at start-up, and a headless run loads
// no window library.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "window_fixture.h"

namespace {

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XToolsInstalled()) GTEST_SKIP() << "Xvfb and xdotool are needed (tools/install-deps)";
    if (access(WindowModulePath().c_str(), R_OK) != 0) GTEST_SKIP() << "a build without a window";
  }
};

// The picture is where it should be once the window's corners inside it show
// the menu's blue and the screen just outside them is black.
void ExpectMenuFills(const std::string& display, int x, int y, int w, int h) {
  EXPECT_TRUE(WaitForPixel(display, x + w / 2, y + h / 2, false, 20)) << "the menu was not drawn";
  EXPECT_EQ(ScreenPixel(display, x, y), kMenuBlue);
  EXPECT_EQ(ScreenPixel(display, x + w - 1, y + h - 1), kMenuBlue);
  if (x > 0) {
    EXPECT_EQ(ScreenPixel(display, x - 1, y), 0);
  }
  if (y > 0) {
    EXPECT_EQ(ScreenPixel(display, x + w - 1, y - 1), 0);
  }
}

TEST_F(Window, OpensAtTheLargestWholeMultipleThatTheScreenHolds) {
  const struct {
    const char* screen;
    int w, h;
  } cases[] = {
      {"1024x768x24", 640, 480},     // no room for double
      {"1600x1200x24", 1280, 960},   // doubled
      {"3840x2160x24", 2560, 1920},  // four times on 4K
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    OWN_X_SERVER(server, c.screen);
    const std::string& display = server.display();
    TempDir dir;
    WriteWholeFile(dir.File("MINE.DAT"), DatasetBytes({}, ""));
    RunningTavilu running = StartTavilu(WindowRun(dir, display));
    WAIT_FOR_WINDOW(window, display, running);
    WindowGeometry geometry;
    ASSERT_TRUE(GetWindowGeometry(display, window, &geometry));
    EXPECT_EQ(geometry.w, c.w);
    EXPECT_EQ(geometry.h, c.h);
    ExpectMenuFills(display, geometry.x, geometry.y, c.w, c.h);
    kill(running.pid, SIGTERM);
    const RunResult run = WaitTavilu(running);
    EXPECT_EQ(run.exit_code, 0) << run.err;
  }
}

TEST_F(Window, ThePictureIsTheFramebufferPixelForPixelAlsoAfterAResize) {
  // The editor on 好 with four entries of it, the highlight moved down (a
  // redraw of a few rows); then back to the menu with the screen's colours
  // changed (every row from one colour to another). First headless, for the
  // framebuffers.
  const std::string dataset = FourEntriesOfGood();
  const std::string editor_keys = "1hao30<Down>";
  const std::string colour_keys =
      "<Esc><Esc>7<Enter><Enter>3<Enter>14<Enter>4<Enter><Enter>1<Enter>1<Enter>";
  TempDir headless;
  const Framebuffer editor = HeadlessScreen(headless, dataset, editor_keys);
  const Framebuffer menu = HeadlessScreen(headless, dataset, editor_keys + colour_keys);
  ASSERT_EQ(editor.width, 640);
  ASSERT_EQ(editor.height, 480);
  ASSERT_NE(menu.palette[menu.At(0, 0)], editor.palette[editor.At(0, 0)]) << "no new colours";

  // With and without the X server's shared memory, which SDL uses when the
  // server has it: without, the picture goes through the connection.
  for (const bool shared_memory : {true, false}) {
    SCOPED_TRACE(shared_memory ? "with MIT-SHM" : "without MIT-SHM");
    // 1600x1200: the window opens at 1280x960 in the middle, at (160, 120).
    OWN_X_SERVER(server, "1600x1200x24",
                 shared_memory ? std::vector<std::string>{}
                               : std::vector<std::string>{"-extension", "MIT-SHM"});
    const std::string& display = server.display();

    TempDir dir;
    WriteWholeFile(dir.File("MINE.DAT"), dataset);
    RunningTavilu running = StartTavilu(WindowRun(dir, display));
    WAIT_FOR_WINDOW(window, display, running);
    Xdotool(display, "mousemove 0 0");  // the pointer out of the picture
    Xdotool(display, "windowfocus --sync " + window);

    std::string first_wrong;
    Xdotool(display, "type --delay 30 1hao30");
    Xdotool(display, "key Down");
    EXPECT_EQ(PixelsOffPicture(display, editor, 160, 120, 2, &first_wrong), 0)
        << "the editor " << first_wrong;
    Xdotool(display,
            "key --delay 30 Escape Escape 7 Return Return 3 Return 1 4 Return 4 Return Return 1 "
            "Return 1 Return");
    EXPECT_EQ(PixelsOffPicture(display, menu, 160, 120, 2, &first_wrong), 0)
        << "the menu in new colours " << first_wrong;
    // Black around the window.
    EXPECT_EQ(ScreenPixel(display, 159, 220), 0);
    EXPECT_EQ(ScreenPixel(display, 160 + 1280, 120 + 959), 0);

    // Resized: the largest whole multiple that fits, in the middle, on black.
    const struct { int w, h, scale; } sizes[] = {{1000, 900, 1}, {1400, 1000, 2}};
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
      Xdotool(display,
              "windowsize " + window + " " + std::to_string(size.w) + " " + std::to_string(size.h));
      ASSERT_TRUE(WaitForWindowSize(display, window, size.w, size.h, 20));
      WindowGeometry at;
      ASSERT_TRUE(GetWindowGeometry(display, window, &at));
      const int left = at.x + (size.w - 640 * size.scale) / 2;
      const int top = at.y + (size.h - 480 * size.scale) / 2;
      EXPECT_EQ(PixelsOffPicture(display, menu, left, top, size.scale, &first_wrong), 0)
          << first_wrong;
      EXPECT_EQ(ScreenPixel(display, at.x, at.y), 0);
      EXPECT_EQ(ScreenPixel(display, left - 1, top + 5), 0);
      EXPECT_EQ(ScreenPixel(display, at.x + size.w - 1, at.y + size.h - 1), 0);
    }

    kill(running.pid, SIGTERM);
    const RunResult run = WaitTavilu(running);
    EXPECT_EQ(run.exit_code, 0) << run.err;
  }
}

TEST_F(Window, FullScreenWithoutAWindowManagerCoversTheDisplayAndComesBack) {
  const struct {
    const char* screen;
    int screen_w, screen_h;
    // The picture at full screen: the whole multiple where it covers three
    // quarters of the screen, else the largest 4:3 area.
    int x, y, w, h;
  } cases[] = {
      {"1600x1200x24", 1600, 1200, 0, 0, 1600, 1200},    // doubled would be 51%: 2.5 times
      {"1920x1080x24", 1920, 1080, 240, 0, 1440, 1080},  // doubled would be 59%: 2.25 times
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    OWN_X_SERVER(server, c.screen);
    TempDir dir;
    WriteWholeFile(dir.File("MINE.DAT"), DatasetBytes({}, ""));
    const std::string& display = server.display();
    RunningTavilu running = StartTavilu(WindowRun(dir, display));
    WAIT_FOR_WINDOW(window, display, running);
    WindowGeometry windowed;
    ASSERT_TRUE(GetWindowGeometry(display, window, &windowed));
    ExpectMenuFills(display, windowed.x, windowed.y, windowed.w, windowed.h);

    Xdotool(display, "windowfocus --sync " + window);
    Xdotool(display, "key alt+Return");
    ASSERT_TRUE(WaitForWindowSize(display, window, c.screen_w, c.screen_h, 20)) << "no full screen";
    ExpectMenuFills(display, c.x, c.y, c.w, c.h);

    Xdotool(display, "key alt+Return");
    ASSERT_TRUE(WaitForWindowSize(display, window, windowed.w, windowed.h, 20))
        << "full screen stayed";
    EXPECT_TRUE(WaitForPixel(display, c.x + 2, c.y + 2, true, 20)) << "the full picture stayed";
    ExpectMenuFills(display, windowed.x, windowed.y, windowed.w, windowed.h);

    Xdotool(display, "key 9");
    const RunResult run = WaitTavilu(running);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(Window, AHeldAltEnterSwitchesFullScreenOncePerPress) {
  OWN_X_SERVER(server, "1600x1200x24");
  const std::string& display = server.display();
  TempDir dir;
  WriteWholeFile(dir.File("MINE.DAT"), DatasetBytes({}, ""));
  RunningTavilu running = StartTavilu(WindowRun(dir, display));
  WAIT_FOR_WINDOW(window, display, running);
  Xdotool(display, "windowfocus --sync " + window);
  // Held for longer than the X server's repeat delay (660 ms), so that the
  // key repeats a dozen times before it is let go.
  for (const bool full : {true, false, true}) {
    SCOPED_TRACE(full ? "to full screen" : "back");
    Xdotool(display, "keydown alt+Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    Xdotool(display, "keyup alt+Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(WaitForWindowSize(display, window, full ? 1600 : 1280, full ? 1200 : 960, 10));
  }
  kill(running.pid, SIGTERM);
  const RunResult run = WaitTavilu(running);
  EXPECT_EQ(run.exit_code, 0) << run.err;
}

// In the text of a new entry of 好 (the editor, 好 by its pinyin, F1): a
// space, then the keys at their places on the keyboard (X keycodes, the same
// on every layout), Esc back to pinyin and Ctrl+ the key that types R, which
// repeats 好 ("__" in the text), and Enter. The bytes that arrive are those
// the layout types, ASCII only; Ctrl+letter follows the layout's letters, or
// the key's place where the layout has none.
TEST_F(Window, KeysComeAsTheKeyboardLayoutTypesThem) {
  const struct {
    const char* layout;
    const char* variant;
    const char* keys;
    const char* text;
  } cases[] = {
      // y z, Shift+7 & ; Ctrl+R where R is.
      {"us", "", "29 52 shift+16 Escape ctrl+27", " yz&__"},
      // QWERTZ: z y, Shift+7 /, the dead ^ and a space ^, ü dropped.
      {"de", "", "29 52 shift+16 49 space 34 Escape ctrl+27", " zy/^__"},
      // AZERTY: a at Q's place, & unshifted, 1 shifted.
      {"fr", "", "24 10 shift+10 Escape ctrl+27", " a&1__"},
      // Cyrillic letters dropped, digits kept; Ctrl+R at R's place.
      {"ru", "", "38 39 10 shift+10 Escape ctrl+27", " 1!__"},
      // Dvorak: p at R's place, and Ctrl+ that key is Ctrl+P, which adds
      // nothing; Ctrl+R is at O's place.
      {"us", "dvorak", "27 Escape ctrl+32 Escape ctrl+27", " p__"},
  };
  OWN_X_SERVER(server, "1600x1200x24");
  const std::string& display = server.display();
  if (!SetKeyboardLayout(display, "us")) GTEST_SKIP() << "no setxkbmap (x11-xkb-utils)";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.variant);
    ASSERT_TRUE(SetKeyboardLayout(display, "us"));
    TempDir dir;
    WriteWholeFile(dir.File("MINE.DAT"), DatasetBytes({}, ""));
    RunningTavilu running = StartTavilu(WindowRun(dir, display));
    WAIT_FOR_WINDOW(window, display, running);
    Xdotool(display, "windowfocus --sync " + window);
    Xdotool(display, "type --delay 30 1hao30");
    Xdotool(display, "key --delay 30 F1");
    // The layout changes while the program runs, as a learner switches it.
    ASSERT_TRUE(SetKeyboardLayout(display, c.layout, c.variant));
    Xdotool(display, "key --delay 40 space " + std::string(c.keys) + " Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(running.pid, SIGTERM);
    const RunResult run = WaitTavilu(running);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> texts = SavedTexts(dir);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], c.text);
  }
  SetKeyboardLayout(display, "us");
}

TEST_F(Window, ClosingTheWindowOrSigtermSavesWhatWasTypedAndEnds) {
  OWN_X_SERVER(server);
  const std::string& display = server.display();

  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "the window's close request");
    TempDir dir;
    WriteWholeFile(dir.File("MINE.DAT"), DatasetBytes({}, ""));
    RunningTavilu running = StartTavilu(WindowRun(dir, display));
    WAIT_FOR_WINDOW(window, display, running);
    // The editor, 好 by its pinyin, a new entry, and a text being typed.
    Xdotool(display, "windowfocus --sync " + window);
    TypeNewEntry(display, "=closed");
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

// The syllable typed in the editor is played through SDL's sound (its disk
// driver, writing the device's samples to a file), beside the keys: the text
// typed straight after it is all there.
TEST_F(Window, TheTypedSyllableIsPlayedBesideTheKeys) {
  if (access(SpeechModulePath().c_str(), R_OK) != 0) {
    GTEST_SKIP() << "a build without the speech module";
  }
  OWN_X_SERVER(server);
  const std::string& display = server.display();
  TempDir dir;
  WriteWholeFile(dir.File("MINE.DAT"), DatasetBytes({}, ""));
  RunOptions options = WindowRun(dir, display);
  options.env["SDL_AUDIODRIVER"] = "disk";
  options.env["SDL_DISKAUDIOFILE"] = dir.File("played.raw");
  RunningTavilu running = StartTavilu(options);
  WAIT_FOR_WINDOW(window, display, running);
  Xdotool(display, "windowfocus --sync " + window);
  TypeNewEntry(display, "=heard");  // hao3 said as its tone digit is typed
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(running.pid, SIGTERM);
  const RunResult run = WaitTavilu(running);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.find("Sound:"), std::string::npos) << run.err;
  EXPECT_EQ(SavedTexts(dir), std::vector<std::string>{"=heard"});
  // 16-bit samples at the voice's rate, silence where nothing was queued:
  // the sound is a run of a few thousand samples (a syllable lasts a third
  // of a second or more).
  const std::string played = ReadWholeFile(dir.File("played.raw"));
  std::size_t first = std::string::npos;
  std::size_t last = 0;
  for (std::size_t i = 0; i + 1 < played.size(); i += 2) {
    if (played[i] != 0 || played[i + 1] != 0) {
      if (first == std::string::npos) first = i / 2;
      last = i / 2;
    }
  }
  ASSERT_NE(first, std::string::npos) << "nothing played";
  EXPECT_GT(last - first, 5000u);
}

// A session bus and IBus of the test's own on the display, with IBus's
// pinyin engine switched on: a program that lets IBus see its keys gets
// Chinese for "nihao", and none of the letters.
class OwnInputMethod {
 public:
  explicit OwnInputMethod(const std::string& display) {
    FILE* bus = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (bus == nullptr) return;
    char line[512] = {};
    if (std::fgets(line, sizeof line, bus) != nullptr) address_ = line;
    if (std::fgets(line, sizeof line, bus) != nullptr) bus_pid_ = std::atoi(line);
    pclose(bus);
    while (!address_.empty() && address_.back() == '\n') address_.pop_back();
    if (address_.empty()) return;
    environment_ = "DBUS_SESSION_BUS_ADDRESS='" + address_ + "' DISPLAY=" + display + " ";
    std::system((environment_ + "ibus-daemon --daemonize --replace --xim >/dev/null 2>&1").c_str());
    // Ready once the engine can be chosen and says it is in use.
    for (int attempt = 0; attempt < 100 && !ready_; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::system((environment_ + "ibus engine libpinyin >/dev/null 2>&1").c_str());
      FILE* engine = popen((environment_ + "ibus engine 2>/dev/null").c_str(), "r");
      if (engine == nullptr) continue;
      char name[128] = {};
      ready_ = std::fgets(name, sizeof name, engine) != nullptr &&
               std::string(name).rfind("libpinyin", 0) == 0;
      pclose(engine);
    }
  }
  ~OwnInputMethod() {
    if (!environment_.empty()) std::system((environment_ + "ibus exit >/dev/null 2>&1").c_str());
    if (bus_pid_ > 0) kill(bus_pid_, SIGTERM);
  }
  OwnInputMethod(const OwnInputMethod&) = delete;
  OwnInputMethod& operator=(const OwnInputMethod&) = delete;

  bool ready() const { return ready_; }
  const std::string& address() const { return address_; }

 private:
  std::string address_;
  std::string environment_;
  int bus_pid_ = -1;
  bool ready_ = false;
};

TEST_F(Window, ADesktopInputMethodNeverTakesTheKeys) {
  if (access("/usr/bin/ibus-daemon", X_OK) != 0 ||
      access("/usr/libexec/ibus-engine-libpinyin", X_OK) != 0 ||
      access("/usr/bin/dbus-daemon", X_OK) != 0) {
    GTEST_SKIP() << "IBus with its pinyin engine is needed (tools/install-deps)";
  }
  OwnXServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string& display = server.display();
  OwnInputMethod input_method(display);
  ASSERT_TRUE(input_method.ready()) << "IBus did not start with its pinyin engine";

  TempDir dir;
  WriteWholeFile(dir.File("MINE.DAT"), DatasetBytes({}, ""));
  RunOptions options = WindowRun(dir, display);
  // As a desktop that runs IBus sets them.
  options.env["DBUS_SESSION_BUS_ADDRESS"] = input_method.address();
  options.env["XMODIFIERS"] = "@im=ibus";
  options.env["GTK_IM_MODULE"] = "ibus";
  options.env["QT_IM_MODULE"] = "ibus";
  RunningTavilu running = StartTavilu(options);
  WAIT_FOR_WINDOW(window, display, running);
  Xdotool(display, "windowfocus --sync " + window);
  TypeNewEntry(display, "=nihao ime");
  Xdotool(display, "key Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  kill(running.pid, SIGTERM);
  const RunResult run = WaitTavilu(running);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(SavedTexts(dir), std::vector<std::string>{"=nihao ime"});
}

TEST(WindowStart, ADisplayThatCannotBeOpenedIsRefusedAtStartUp) {
  if (!XToolsInstalled()) GTEST_SKIP() << "Xvfb and xdotool are needed (tools/install-deps)";
  if (access(WindowModulePath().c_str(), R_OK) != 0) GTEST_SKIP() << "a build without a window";
  // A display that was there and is gone: its number answers no more.
  OwnXServer server;
  const std::string gone = server.display();
  ASSERT_FALSE(gone.empty()) << "Xvfb did not start";
  server.End();

  for (const char* video : {"window", "sdl"}) {
    SCOPED_TRACE(video);
    TempDir dir;
    const std::string stored = DatasetBytes({}, "");
    WriteWholeFile(dir.File("MINE.DAT"), stored);
    RunOptions options = OptionsIn(dir, {"MINE"});
    options.env = {{"TAVILU_VIDEO", video}, {"DISPLAY", gone}};
    options.timeout_s = 30;
    const RunResult run = RunTavilu(options);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("SDL: no display can be opened (DISPLAY=" + gone + "): "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("TAVILU_VIDEO: no window can be opened"), std::string::npos) << run.err;
    EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT")), stored);
  }
}

// The libraries mapped into the running program, one path a line.
std::string MappedLibraries(int pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string libraries;
  std::string line;
  while (std::getline(maps, line)) {
    const auto slash = line.find('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
      libraries += line.substr(slash) + "\n";
    }
  }
  return libraries;
}

TEST(WindowStart, AHeadlessRunLoadsNoWindowLibrary) {
  TempDir dir;
  WriteWholeFile(dir.File("MINE.DAT"), DatasetBytes({}, ""));
  RunningTavilu running = StartTavilu(OptionsIn(dir, {"MINE"}, "<shot menu><hold>"));
  ASSERT_TRUE(WaitForFile(dir.File("menu.png"), 30)) << "the menu never came";
  const std::string libraries = MappedLibraries(running.pid);
  kill(running.pid, SIGTERM);
  const RunResult run = WaitTavilu(running);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("SDL"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("tavilu-sdl"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libX11"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("wayland"), std::string::npos) << libraries;
}

}  // namespace
