// Key scripts, the headless backend, and how ReadKey and PauseSeconds meet
// the backend and the quit request.
#include <signal.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/headless_backend.h"
#include "platform/key_script.h"
#include "platform_fixture.h"

static KeyEvent B(int byte) {
  KeyEvent event;
  event.byte = static_cast<std::uint8_t>(byte);
  return event;
}
static KeyEvent Shot(const char* name) {
  KeyEvent event;
  event.kind = KeyEvent::kShot;
  event.name = name;
  return event;
}
static KeyEvent Of(KeyEvent::Kind kind) {
  KeyEvent event;
  event.kind = kind;
  return event;
}

static std::string Describe(const std::vector<KeyEvent>& events) {
  std::string text;
  for (const KeyEvent& e : events) {
    if (e.kind == KeyEvent::kByte) text += std::to_string(e.byte) + " ";
    if (e.kind == KeyEvent::kShot) text += "shot(" + e.name + ") ";
    if (e.kind == KeyEvent::kClose) text += "close ";
    if (e.kind == KeyEvent::kHold) text += "hold ";
    if (e.kind == KeyEvent::kIdle) text += "idle ";
  }
  return text;
}

TEST(KeyScriptTest, TokensBecomeKeyBytesAndEvents) {
  struct Case {
    const char* script;
    std::vector<KeyEvent> events;
  } cases[] = {
      {"ab\r\nc\n", {B('a'), B('b'), B('c')}},
      {"> \t", {B('>'), B(' '), B('\t')}},
      {"<Enter><Esc><BS><Tab><lt>", {B(13), B(27), B(8), B(9), B('<')}},
      {"<C-a><C-z><C-Q>", {B(1), B(26), B(17)}},
      {"<F1><F10><Up><Down>", {B(0), B(0x3B), B(0), B(0x44), B(0), B(0x48), B(0), B(0x50)}},
      {"<Left><Right><Home><End>", {B(0), B(0x4B), B(0), B(0x4D), B(0), B(0x47), B(0), B(0x4F)}},
      {"<PgUp><PgDn><Ins><Del>", {B(0), B(0x49), B(0), B(0x51), B(0), B(0x52), B(0), B(0x53)}},
      {"<x00><xfF><xA1>", {B(0), B(255), B(0xA1)}},
      {"x<shot main menu>y", {B('x'), Shot("main menu"), B('y')}},
      {"<close><hold><idle>", {Of(KeyEvent::kClose), Of(KeyEvent::kHold), Of(KeyEvent::kIdle)}},
      {"\xB0\xA1", {B(0xB0), B(0xA1)}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<KeyEvent> events;
    std::string error;
    EXPECT_TRUE(ParseKeyScript(c.script, &events, &error)) << c.script << ": " << error;
    EXPECT_EQ(Describe(events), Describe(c.events)) << "script: " << c.script;
    EXPECT_TRUE(events == c.events) << "script: " << c.script;
  }
}

TEST(KeyScriptTest, UnknownOrUnfinishedTokensAreErrorsWithTheirLine) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"<Foo>", "line 1: unknown key <Foo>"},
      {"ab\n\n<F11>", "line 3: unknown key <F11>"},
      {"a\n<Enter", "line 2: '<' without '>'"},
      {"<Enter\n>", "line 1: '<' without '>'"},
      {"<x1G>", "line 1: unknown key <x1G>"},
      {"<C-1>", "line 1: unknown key <C-1>"},
      {"<shot >", "line 1: unknown key <shot >"},
      {"<shot ../up>", "line 1: unknown key <shot ../up>"},
      {"<enter>", "line 1: unknown key <enter>"},
  };
  for (const Case& c : cases) {
    std::vector<KeyEvent> events;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.script, &events, &error)) << c.script;
    EXPECT_EQ(error, c.error) << "script: " << c.script;
  }
}

class KeyboardTest : public PlatformTest {
 protected:
  static void UseScript(const std::string& script, const std::string& shots = ".") {
    std::vector<KeyEvent> events;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(script, &events, &error)) << error;
    UseBackend(CreateHeadlessBackend(events, shots));
  }
};

TEST_F(KeyboardTest, ScriptKeysArriveInOrderAndShotsAreTakenAtTheNextWait) {
  TempFolder shots;
  UseScript("a<shot first>b<F1><close>", shots.path());
  StartGraphicsOn(Adapter::kVga);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(std::filesystem::exists(shots / "first.png"));
  setfillstyle(SOLID_FILL, 4);
  bar(0, 0, 9, 9);  // drawn before the wait: in the shot
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_TRUE(std::filesystem::exists(shots / "first.png"));
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), kScanF1);
  EXPECT_THROW(ReadKey(), QuitRequest);
  EXPECT_TRUE(QuitRequested());
  EXPECT_THROW(ReadKey(), QuitRequest);  // and from then on
  EXPECT_THROW(PauseSeconds(1), QuitRequest);
}

TEST_F(KeyboardTest, QueuedKeysComeFirstEvenAfterAQuitRequest) {
  UseScript("z");
  QueueKeys("xy", 2);
  QueueKey(0);
  EXPECT_EQ(QueuedKeyCount(), 3);
  EXPECT_EQ(ReadKey(), 'x');
  RequestQuit();
  EXPECT_EQ(ReadKey(), 'y');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_THROW(ReadKey(), QuitRequest);
  ClearQuitRequest();
  EXPECT_EQ(ReadKey(), 'z');
  QueueKeys("abc", 3);
  ClearQueuedKeys();
  EXPECT_EQ(QueuedKeyCount(), 0);
}

TEST_F(KeyboardTest, HeadlessPausesMoveTheVirtualClockOnly) {
  std::int64_t start = 0;
  ASSERT_TRUE(ParseClock("1992-03-07T23:59:58", &start));
  UseVirtualClock(start);
  PauseSeconds(3600);  // an hour: a real wait would run into the test's time-out
  EXPECT_EQ(TimeOfDaySeconds(), 3598);
  const DosDate date = SystemDate();
  EXPECT_EQ(date.year, 1992);
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.day, 8);
  EXPECT_EQ(ClockSeconds(), start + 3600);
}

// A timed wait takes the keys typed, an <idle> as the time running out (the
// virtual clock moving on), and a queued key first; a plain wait passes over
// the <idle>.
TEST_F(KeyboardTest, ATimedWaitTimesOutAtAnIdleAndTakesWholeKeys) {
  std::int64_t start = 0;
  ASSERT_TRUE(ParseClock("1992-03-07T09:00:00", &start));
  UseVirtualClock(start);
  UseScript("<idle>a<idle><idle><F3><idle>b");
  std::uint8_t scan = 0xFF;
  EXPECT_EQ(ReadWholeKeyWithin(600, &scan), -1);
  EXPECT_EQ(scan, 0);
  QueueKey('q');
  EXPECT_EQ(ReadWholeKeyWithin(600, &scan), 'q');
  EXPECT_EQ(ReadWholeKeyWithin(600, &scan), 'a');
  EXPECT_EQ(ReadWholeKeyWithin(600, &scan), -1);
  EXPECT_EQ(ClockSeconds(), start + 1) << "1.2 seconds idle";
  EXPECT_EQ(ReadWholeKeyWithin(600, &scan), -1);
  EXPECT_EQ(ReadWholeKeyWithin(600, &scan), 0);
  EXPECT_EQ(scan, kScanF3);
  EXPECT_EQ(ReadKey(), 'b');
}

TEST_F(KeyboardTest, HoldWaitsForAQuitRequestFromAnotherThread) {
  UseScript("<hold>");
  std::thread requester([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    RequestQuit();
  });
  EXPECT_THROW(ReadKey(), QuitRequest);
  requester.join();
}

TEST_F(KeyboardTest, QuitSignalsEndTheProgramUntilTheyAreCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          HoldQuitSignals();
          kill(getpid(), signal_number);
          std::this_thread::sleep_for(std::chrono::seconds(5));
          std::_Exit(1);
        },
        ::testing::KilledBySignal(signal_number), "")
        << "signal " << signal_number;
  }
}

TEST_F(KeyboardTest, QuitSignalsEndAHoldAsAQuitRequest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          CatchQuitSignals();
          UseScript("<hold>");
          std::thread sender([signal_number] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            kill(getpid(), signal_number);
          });
          sender.detach();
          try {
            ReadKey();
          } catch (const QuitRequest&) {
            std::_Exit(7);
          }
          std::_Exit(1);
        },
        ::testing::ExitedWithCode(7), "")
        << "signal " << signal_number;
  }
}

TEST_F(KeyboardTest, ARunOutScriptSavesEndPngAndExitsWithStatusThree) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string shots = std::filesystem::current_path() / "keyboard_test_run_out";
  std::filesystem::remove_all(shots);
  std::filesystem::create_directory(shots);
  EXPECT_EXIT(
      {
        UseScript("a", shots);
        StartGraphicsOn(Adapter::kCga);
        if (ReadKey() != 'a') std::_Exit(1);
        ReadKey();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(kKeyScriptEndedStatus), "key script ended");
  EXPECT_TRUE(std::filesystem::exists(shots + "/end.png"));
  std::filesystem::remove_all(shots);
}

TEST_F(KeyboardTest, NoKeyScriptEndsTheRunAtTheFirstWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReadKey(), ::testing::ExitedWithCode(kKeyScriptEndedStatus), "key script ended");
}

// Records the calls the platform makes, to check when it presents.
class RecordingBackend : public Backend {
 public:
  explicit RecordingBackend(std::vector<std::string>* log, int key = 'k', bool pause_ok = true)
      : log_(log), key_(key), pause_ok_(pause_ok) {}
  void Start(const std::string& title, const Framebuffer&) override {
    log_->push_back("Start " + title);
  }
  void Present(const Framebuffer& screen) override {
    log_->push_back("Present " + std::to_string(screen.At(0, 0)));
  }
  int WaitKey() override {
    log_->push_back("WaitKey");
    return key_;
  }
  bool Pause(int seconds) override {
    log_->push_back("Pause " + std::to_string(seconds));
    return pause_ok_;
  }
  void Wake() override { log_->push_back("Wake"); }
  void Stop() override { log_->push_back("Stop"); }

 private:
  std::vector<std::string>* log_;
  int key_;
  bool pause_ok_;
};

TEST_F(KeyboardTest, TheScreenIsPresentedOnlyWhereTheProgramWaits) {
  std::vector<std::string> log;
  UseBackend(std::make_unique<RecordingBackend>(&log));
  SetWindowTitle("LESSONS");
  StartGraphicsOn(Adapter::kEga);
  setfillstyle(SOLID_FILL, 9);
  bar(0, 0, 5, 5);
  line(0, 0, 100, 100);
  EXPECT_EQ(ReadKey(), 'k');
  PauseSeconds(2);
  PauseSeconds(0);
  closegraph();
  ReadKey();  // after graphics: nothing to present
  EXPECT_EQ(log, (std::vector<std::string>{"Start LESSONS", "Present 15", "WaitKey", "Present 15",
                                           "Pause 2", "Present 15", "Stop", "WaitKey"}));
  SetWindowTitle("Tavilu");
}

TEST_F(KeyboardTest, AQuitFromTheBackendBecomesAQuitRequest) {
  std::vector<std::string> log;
  UseBackend(std::make_unique<RecordingBackend>(&log, Backend::kQuit));
  EXPECT_THROW(ReadKey(), QuitRequest);
  EXPECT_TRUE(QuitRequested());
  ClearQuitRequest();
  UseBackend(std::make_unique<RecordingBackend>(&log, 'k', false));
  EXPECT_THROW(PauseSeconds(3), QuitRequest);
  EXPECT_TRUE(QuitRequested());
}

// A key the extended-key hook took has the screen put back (before_key) once,
// before the next key goes on, or before a quit request from that wait does:
// the screen the quit leads to is never drawn over at its first key.
static int put_back_count = 0;

TEST_F(KeyboardTest, TheScreenIsPutBackOnceAfterATakenKeyAlsoWhenAQuitFollows) {
  UseScript("<F7>a<F7><close>b");
  put_back_count = 0;
  SetExtendedKeyHook([](std::uint8_t scan) { return scan == kScanF7; }, [] { ++put_back_count; });
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(put_back_count, 1);
  EXPECT_THROW(ReadKey(), QuitRequest);
  EXPECT_EQ(put_back_count, 2) << "put back before the quit goes on";
  ClearQuitRequest();
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_EQ(put_back_count, 2) << "and not again at the next key";
  SetExtendedKeyHook(nullptr, nullptr);
}
