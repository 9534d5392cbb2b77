// The platform start and end, its settings, the quit request and the backend
// in use.
#include "platform/platform.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/framebuffer.h"
#include "platform/headless_backend.h"
#include "platform/key_script.h"
#include "platform/memory.h"
#include "platform/printer.h"
#include "platform/speech.h"

// The quit request: a QuitCause, kNone while there is none. It only ever
// rises (none, close, signal) until it is forgotten.
static std::atomic<int> quit_cause{static_cast<int>(QuitCause::kNone)};

// The backend in use. The mutex guards the pointer against the quit-signal
// thread, which wakes the backend from outside the main thread. A plain
// pointer, destroyed only by StopPlatform or a replacement: never from an
// exit handler, where a window whose display is gone could hang the exit.
static std::mutex backend_mutex;
static Backend* backend = nullptr;

static std::string& Title() {
  static std::string title = "Tavilu";
  return title;
}

// The variable's value, or fallback when it is unset or empty.
static std::string Environment(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

PlatformSettings SettingsFromEnvironment() {
  PlatformSettings settings;
  settings.video = Environment("TAVILU_VIDEO");
  if (settings.video.empty()) {
    const bool display = !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty();
    settings.video = display ? "window" : "headless";
  }
  settings.adapter = Environment("TAVILU_ADAPTER", "vga");
  settings.keys = Environment("TAVILU_KEYS");
  settings.shots = Environment("TAVILU_SHOTS", ".");
  settings.clock = Environment("TAVILU_CLOCK", "1992-03-07T09:00:00");
  settings.memory = Environment("TAVILU_MEMORY");
  settings.share = Environment("TAVILU_SHARE");
  settings.printer = Environment("TAVILU_PRINTER");
  settings.printer_faults = Environment("TAVILU_PRINTER_FAULTS");
  settings.speech = Environment("TAVILU_SPEECH", "on");
  settings.sound = Environment("TAVILU_SOUND");
  return settings;
}

static bool ReadWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  *text = bytes.str();
  return !in.bad();
}

// Empty when path is a folder; else what the setting's error says of it: the
// system's reason when it cannot be reached at all (a folder on the way that
// may not be entered, a missing name), "is not a folder" when it is something
// else.
static std::string FolderProblem(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return std::string("cannot be reached: ") + std::strerror(errno);
  return S_ISDIR(st.st_mode) ? "" : "is not a folder";
}

std::string StartPlatform(const PlatformSettings& settings, BackendFactory window) {
  // Everything is checked before anything is applied.
  Adapter adapter;
  if (!AdapterFromName(settings.adapter.c_str(), &adapter)) {
    return "TAVILU_ADAPTER: unknown adapter '" + settings.adapter +
           "' (vga, ega, ega64, cga, herc or none)";
  }
  // "sdl" names the same window as "window": the one window is SDL's.
  if (settings.video != "window" && settings.video != "sdl" && settings.video != "headless") {
    return "TAVILU_VIDEO: unknown video '" + settings.video + "' (window, sdl or headless)";
  }
  const bool headless = settings.video == "headless";
  std::int64_t clock_start = 0;
  if (!ParseClock(settings.clock.c_str(), &clock_start)) {
    return "TAVILU_CLOCK: '" + settings.clock + "' is not a time YYYY-MM-DDTHH:MM:SS";
  }
  std::size_t memory_bytes = 0;
  if (!settings.memory.empty()) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(settings.memory.c_str(), &end, 10);
    if (settings.memory[0] < '0' || settings.memory[0] > '9' || *end != '\0' || errno != 0 ||
        n > SIZE_MAX) {
      return "TAVILU_MEMORY: '" + settings.memory + "' is not a number of bytes";
    }
    memory_bytes = static_cast<std::size_t>(n);
  }
  if (!settings.share.empty()) {
    if (std::string problem = FolderProblem(settings.share); !problem.empty()) {
      return "TAVILU_SHARE: '" + settings.share + "' " + problem;
    }
  }
  if (!ValidPrinterFaults(settings.printer_faults)) {
    return "TAVILU_PRINTER_FAULTS: '" + settings.printer_faults +
           "' is not a comma-separated list of init and byte numbers";
  }
  std::vector<KeyEvent> script;
  if (headless && !settings.keys.empty()) {
    std::string text;
    if (!ReadWholeFile(settings.keys, &text)) {
      return "TAVILU_KEYS: cannot read '" + settings.keys + "': " + std::strerror(errno);
    }
    std::string error;
    if (!ParseKeyScript(text, &script, &error)) {
      return "TAVILU_KEYS: " + settings.keys + ": " + error;
    }
  }
  const std::string shots = settings.shots.empty() ? "." : settings.shots;
  if (headless) {
    if (std::string problem = FolderProblem(shots); !problem.empty()) {
      return "TAVILU_SHOTS: '" + shots + "' " + problem;
    }
  }
  if (settings.speech != "on" && settings.speech != "off") {
    return "TAVILU_SPEECH: '" + settings.speech + "' is neither on nor off";
  }
  if (headless && !settings.sound.empty()) {
    if (std::string problem = FolderProblem(settings.sound); !problem.empty()) {
      return "TAVILU_SOUND: '" + settings.sound + "' " + problem;
    }
  }
  std::unique_ptr<Backend> chosen;
  if (headless) {
    chosen = CreateHeadlessBackend(std::move(script), shots, settings.sound);
  } else if (window == nullptr) {
    return "TAVILU_VIDEO: this build of Tavilu has no window";
  } else if (chosen = window(); chosen == nullptr) {
    return "TAVILU_VIDEO: no window can be opened (TAVILU_VIDEO=headless runs without one)";
  }

  SelectAdapter(adapter);
  if (headless) {
    UseVirtualClock(clock_start);
  } else {
    UseRealClock();
  }
  if (!settings.memory.empty()) SetMemoryLimit(memory_bytes);
  SetShareFolder(settings.share);
  SetPrinterDestination(settings.printer);
  SetPrinterFaults(settings.printer_faults);
  UseBackend(std::move(chosen));
  // A window plays the sound beside the screen; a headless run writes it
  // where TAVILU_SOUND says, in the order it was said.
  StartSpeech(settings.speech == "on", !headless || !settings.sound.empty(), !headless);
  return "";
}

void StopPlatform() {
  StopSpeech();
  ClosePrinter();
  std::lock_guard<std::mutex> lock(backend_mutex);
  delete backend;
  backend = nullptr;
}

void SetWindowTitle(const std::string& title) { Title() = title; }
const std::string& WindowTitle() { return Title(); }

// Until CatchQuitSignals, a quit signal ends the program at once, as it
// would without us: there is no work to save yet.
static std::atomic<bool> signals_end_at_once{true};

static void EndBySignal(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(signal_number);
}

static void StartQuitSignalThread() {
  static std::once_flag started;
  std::call_once(started, [] {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // Blocked here, before any other thread starts, so that every thread
    // started from now on (the window library's too) inherits the mask and
    // only the waiting thread below ever takes these signals.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
      for (;;) {
        int signal_number = 0;
        if (sigwait(&signals, &signal_number) != 0) continue;
        if (signals_end_at_once.load()) {
          EndBySignal(signal_number);
        } else {
          RequestQuit(QuitCause::kSignal);
        }
      }
    }).detach();
  });
}

void HoldQuitSignals() { StartQuitSignalThread(); }

void CatchQuitSignals() {
  signals_end_at_once.store(false);
  StartQuitSignalThread();
}

bool QuitRequested() { return quit_cause.load() != static_cast<int>(QuitCause::kNone); }

QuitCause QuitRequestCause() { return static_cast<QuitCause>(quit_cause.load()); }

void RequestQuit(QuitCause cause) {
  // A close that follows a signal (the wait the signal ended answers as the
  // window does) leaves the signal's request as it is.
  int now = quit_cause.load();
  while (now < static_cast<int>(cause) &&
         !quit_cause.compare_exchange_weak(now, static_cast<int>(cause))) {
  }
  std::lock_guard<std::mutex> lock(backend_mutex);
  if (backend != nullptr) backend->Wake();
}

void ClearQuitRequest() { quit_cause.store(static_cast<int>(QuitCause::kNone)); }

bool ForgetCloseRequest() {
  int close = static_cast<int>(QuitCause::kClose);
  quit_cause.compare_exchange_strong(close, static_cast<int>(QuitCause::kNone));
  return !QuitRequested();
}

Backend& CurrentBackend() {
  std::lock_guard<std::mutex> lock(backend_mutex);
  if (backend == nullptr) backend = CreateHeadlessBackend().release();
  return *backend;
}

void UseBackend(std::unique_ptr<Backend> replacement) {
  // The speaking thread may be playing a sound on the old backend: it ends
  // first (outside the lock, which its CurrentBackend takes).
  StopSpeech();
  std::lock_guard<std::mutex> lock(backend_mutex);
  delete backend;
  backend = replacement.release();
}
