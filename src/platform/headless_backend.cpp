// The headless backend. It shows nothing: Present only remembers which
// framebuffer is on the screen, for the screenshots a script asks for.
#include "platform/headless_backend.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/screenshot.h"
#include "platform/wav.h"

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend(std::vector<KeyEvent> script, std::string shots_folder, std::string sound_folder)
      : script_(std::move(script)),
        shots_(std::move(shots_folder)),
        sound_(std::move(sound_folder)) {}

  void Start(const std::string& /*title*/, const Framebuffer& screen) override { shown_ = &screen; }
  void Present(const Framebuffer& screen) override { shown_ = &screen; }

  int WaitKey() override { return NextKey(-1); }

  // The script's next key; an <idle> times a timed wait out (the virtual
  // clock moving on by its time) and is passed over by a plain one.
  int WaitKeyFor(int milliseconds) override { return NextKey(milliseconds < 0 ? 0 : milliseconds); }

  bool Pause(int seconds) override {
    AdvanceVirtualClock(seconds);
    return !QuitRequested();
  }

  void Wake() override {
    // Taking the lock orders this after a waiter's look at the quit flag.
    std::lock_guard<std::mutex> lock(mutex_);
    woken_.notify_all();
  }

  void Stop() override { shown_ = nullptr; }

  void PlaySound(const std::vector<std::int16_t>& samples, int rate) override {
    if (sound_.empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "/sound-%03d.wav", ++sounds_);
    std::string error;
    if (!SaveWav(sound_ + name, samples, rate, &error)) std::fprintf(stderr, "%s\n", error.c_str());
  }

 private:
  // `timeout_ms` < 0: a plain wait.
  int NextKey(int timeout_ms) {
    while (next_ < script_.size()) {
      const KeyEvent& event = script_[next_++];
      switch (event.kind) {
        case KeyEvent::kByte:
          return event.byte;
        case KeyEvent::kShot:
          SaveShot(event.name);
          break;
        case KeyEvent::kClose:
          return kQuit;
        case KeyEvent::kHold: {
          std::unique_lock<std::mutex> lock(mutex_);
          woken_.wait(lock, [] { return QuitRequested(); });
          return kQuit;
        }
        case KeyEvent::kIdle:
          if (timeout_ms < 0) break;
          idle_ms_ += timeout_ms;
          AdvanceVirtualClock(static_cast<int>(idle_ms_ / 1000));
          idle_ms_ %= 1000;
          return kTimedOut;
      }
    }
    if (shown_ != nullptr) SaveShot("end");
    std::fprintf(stderr, "key script ended\n");
    std::fflush(nullptr);
    // Straight out: no destructors, no exit handlers, nothing saved.
    std::_Exit(kKeyScriptEndedStatus);
  }

  void SaveShot(const std::string& name) {
    if (shown_ == nullptr) {
      std::fprintf(stderr, "shot %s: no graphics screen to save\n", name.c_str());
      return;
    }
    std::string error;
    const std::string folder = shots_.empty() ? "." : shots_;
    if (!SaveScreenshot(*shown_, folder + "/" + name + ".png", &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
    }
  }

  std::vector<KeyEvent> script_;
  std::size_t next_ = 0;
  std::string shots_;
  std::string sound_;  // the WAV folder, empty for none
  int sounds_ = 0;     // WAV files written
  long idle_ms_ = 0;   // idle time below a whole second of the virtual clock
  const Framebuffer* shown_ = nullptr;
  std::mutex mutex_;
  std::condition_variable woken_;
};

std::unique_ptr<Backend> CreateHeadlessBackend(std::vector<KeyEvent> script,
                                               std::string shots_folder, std::string sound_folder) {
  return std::make_unique<HeadlessBackend>(std::move(script), std::move(shots_folder),
                                           std::move(sound_folder));
}

std::unique_ptr<Backend> CreateHeadlessBackend() { return CreateHeadlessBackend({}, "."); }
