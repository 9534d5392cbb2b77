// The platform settings and the platform start.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/printer.h"
#include "platform_fixture.h"

class PlatformStartTest : public PlatformTest {
 protected:
  void TearDown() override {
    StopPlatform();
    SetMemoryLimit(saved_memory_);
    SetShareFolder("");
    SelectAdapter(Adapter::kVga);
    UseVirtualClock(699958800);
    PlatformTest::TearDown();
  }
  static PlatformSettings Headless() {
    PlatformSettings s;
    s.video = "headless";
    s.adapter = "vga";
    s.shots = ".";
    s.clock = "1992-03-07T09:00:00";
    return s;
  }
  std::size_t saved_memory_ = FreeMemory();
};

TEST_F(PlatformStartTest, SettingsComeFromTheEnvironmentWithDefaults) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        for (const char* name :
             {"TAVILU_VIDEO", "TAVILU_ADAPTER", "TAVILU_KEYS", "TAVILU_SHOTS", "TAVILU_CLOCK",
              "TAVILU_MEMORY", "TAVILU_SHARE", "TAVILU_PRINTER", "DISPLAY", "WAYLAND_DISPLAY"}) {
          unsetenv(name);
        }
        const PlatformSettings plain = SettingsFromEnvironment();
        setenv("WAYLAND_DISPLAY", "wayland-0", 1);
        const std::string with_wayland = SettingsFromEnvironment().video;
        unsetenv("WAYLAND_DISPLAY");
        setenv("DISPLAY", ":0", 1);
        const std::string with_x = SettingsFromEnvironment().video;
        setenv("TAVILU_VIDEO", "headless", 1);
        setenv("TAVILU_ADAPTER", "herc", 1);
        setenv("TAVILU_MEMORY", "4096", 1);
        setenv("TAVILU_PRINTER", "|lp -o raw", 1);
        const PlatformSettings set = SettingsFromEnvironment();
        const bool ok = plain.video == "headless" && plain.adapter == "vga" && plain.keys.empty() &&
                        plain.shots == "." && plain.clock == "1992-03-07T09:00:00" &&
                        plain.memory.empty() && plain.share.empty() && plain.printer.empty() &&
                        with_wayland == "window" && with_x == "window" && set.video == "headless" &&
                        set.adapter == "herc" && set.memory == "4096" &&
                        set.printer == "|lp -o raw";
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

static std::unique_ptr<Backend> NoWindow() { return nullptr; }

// A stand-in for a window backend; every key read gives `key`.
template <int key = 'w'>
class FakeWindow : public Backend {
 public:
  void Start(const std::string&, const Framebuffer&) override {}
  void Present(const Framebuffer&) override {}
  int WaitKey() override { return key; }
  bool Pause(int) override { return true; }
  void Wake() override {}
  void Stop() override {}
};

template <int key = 'w'>
std::unique_ptr<Backend> MakeFakeWindow() {
  return std::make_unique<FakeWindow<key>>();
}

TEST_F(PlatformStartTest, AnUnusableSettingIsAnErrorNamingItsVariable) {
  TempFolder folder;
  WriteBytes(folder / "bad.keys", "ab\n<Bogus>");
  struct Case {
    std::string variable;
    std::string value;
    BackendFactory window;
    std::string error_part;
  } cases[] = {
      {"adapter", "mda", {}, "TAVILU_ADAPTER: unknown adapter 'mda'"},
      {"adapter", "", {}, "TAVILU_ADAPTER"},
      {"video", "wayland", {}, "TAVILU_VIDEO: unknown video 'wayland' (window, sdl or headless)"},
      // The window of its own on X11 is gone: SDL's is the one window.
      {"video", "x11", MakeFakeWindow<>,
       "TAVILU_VIDEO: unknown video 'x11' (window, sdl or headless)"},
      {"video", "window", {}, "TAVILU_VIDEO: this build of Tavilu has no window"},
      {"video", "sdl", {}, "TAVILU_VIDEO: this build of Tavilu has no window"},
      {"video", "window", NoWindow, "TAVILU_VIDEO: no window can be opened"},
      {"video", "sdl", NoWindow, "TAVILU_VIDEO: no window can be opened"},
      {"clock", "1992-03-07", {}, "TAVILU_CLOCK: '1992-03-07'"},
      {"memory", "12k", {}, "TAVILU_MEMORY: '12k'"},
      {"memory", "-1", {}, "TAVILU_MEMORY"},
      {"memory", "99999999999999999999999", {}, "TAVILU_MEMORY"},
      // A folder that cannot be reached says why; anything else there is no
      // folder.
      {"share",
       folder / "missing",
       {},
       "TAVILU_SHARE: '" + folder / "missing" + "' cannot be reached: No such file or directory"},
      {"shots",
       folder / "missing",
       {},
       "TAVILU_SHOTS: '" + folder / "missing" + "' cannot be reached: No such file or directory"},
      {"share", folder / "bad.keys/share", {}, "cannot be reached: Not a directory"},
      {"share",
       folder / "bad.keys",
       {},
       "TAVILU_SHARE: '" + folder / "bad.keys" + "' is not a folder"},
      {"shots",
       folder / "bad.keys",
       {},
       "TAVILU_SHOTS: '" + folder / "bad.keys" + "' is not a folder"},
      {"keys", folder / "missing.keys", {}, "TAVILU_KEYS: cannot read"},
      {"keys", folder / "bad.keys", {}, "line 2: unknown key <Bogus>"},
  };
  for (const Case& c : cases) {
    PlatformSettings s = Headless();
    if (c.variable == "adapter") s.adapter = c.value;
    if (c.variable == "video") s.video = c.value;
    if (c.variable == "clock") s.clock = c.value;
    if (c.variable == "memory") s.memory = c.value;
    if (c.variable == "share") s.share = c.value;
    if (c.variable == "shots") s.shots = c.value;
    if (c.variable == "keys") s.keys = c.value;
    const std::string error = StartPlatform(s, c.window);
    EXPECT_NE(error.find(c.error_part), std::string::npos)
        << c.variable << "=" << c.value << " gave: " << error;
  }
}

TEST_F(PlatformStartTest, AFolderThatMayNotBeEnteredIsReportedWithTheSystemsReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder folder;
  const std::string locked = folder / "locked";
  const std::string share = locked + "/share";
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(share.c_str(), 0755), 0);
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  EXPECT_EXIT(
      {
        // Root enters any folder: the start runs as an ordinary user.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0)) {
          std::_Exit(2);
        }
        PlatformSettings s = Headless();
        s.share = share;
        std::fprintf(stderr, "[%s]\n", StartPlatform(s, NoWindow).c_str());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "cannot be reached: Permission denied]");
  chmod(locked.c_str(), 0755);
}

TEST_F(PlatformStartTest, AHeadlessStartAppliesEverySetting) {
  TempFolder folder;
  WriteBytes(folder / "run.keys", "q<Enter>");
  PlatformSettings s = Headless();
  s.adapter = "ega64";
  s.keys = folder / "run.keys";
  s.clock = "2003-10-01T12:30:05";
  s.memory = "5000";
  s.share = folder.path();
  s.printer = folder / "printed";
  ASSERT_EQ(StartPlatform(s, NoWindow), "");
  EXPECT_EQ(SelectedAdapter(), Adapter::kEga64);
  EXPECT_EQ(FreeMemory(), 5000u);
  EXPECT_EQ(ShareFolder(), folder.path());
  EXPECT_EQ(SystemDate().year, 2003);
  EXPECT_EQ(TimeOfDaySeconds(), 12 * 3600 + 30 * 60 + 5);
  EXPECT_EQ(PrinterStatus(), kPrinterSelected | kPrinterNotBusy);
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_EQ(ReadKey(), kKeyEnter);
}

TEST_F(PlatformStartTest, AWindowStartUsesTheWindowsBackendAndTheRealClock) {
  for (const char* video : {"window", "sdl"}) {
    PlatformSettings s = Headless();
    s.video = video;
    s.clock = "1980-01-01T00:00:00";
    ASSERT_EQ(StartPlatform(s, MakeFakeWindow<'s'>), "") << video;
    EXPECT_EQ(ReadKey(), 's') << video;
    EXPECT_GT(SystemDate().year, 2000);
  }
}

TEST_F(PlatformStartTest, ASignalsQuitRequestOutranksACloseAndStays) {
  RequestQuit();
  EXPECT_EQ(QuitRequestCause(), QuitCause::kClose);
  EXPECT_TRUE(ForgetCloseRequest());
  EXPECT_FALSE(QuitRequested());
  // A signal, then the close its ended wait answers with: still a signal's.
  RequestQuit(QuitCause::kSignal);
  RequestQuit(QuitCause::kClose);
  EXPECT_EQ(QuitRequestCause(), QuitCause::kSignal);
  EXPECT_FALSE(ForgetCloseRequest());
  EXPECT_TRUE(QuitRequested());
  ClearQuitRequest();
  EXPECT_EQ(QuitRequestCause(), QuitCause::kNone);
}
