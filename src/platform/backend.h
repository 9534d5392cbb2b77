// A backend presents the framebuffer and delivers keys. The window is SDL's
// (src/platform/sdl/); `headless` takes keys from a key script, keeps a
// virtual clock and writes screenshots.
//
// Call order: Start once when graphics start; then, any number of times,
// Present followed by WaitKey or Pause (the program is waiting); Wake from
// any thread, at any time after Start; Stop once when graphics close.
//
// A window whose display goes away (the window system ends, the connection
// breaks) answers the wait it was in, and every later wait, as a quit
// request, and from then on DisplayLost() is true: it makes no further call
// into the window library, not even when it is stopped or destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

class Backend {
 public:
  static constexpr int kQuit = -1;      // WaitKey: the user asked to end the program
  static constexpr int kTimedOut = -2;  // WaitKeyFor: no key within the time

  virtual ~Backend() = default;

  virtual void Start(const std::string& title, const Framebuffer& screen) = 0;
  virtual void Present(const Framebuffer& screen) = 0;
  // Blocks until a key byte (0..255; an extended key is 0, then its scan code
  // at the next call) or kQuit.
  virtual int WaitKey() = 0;
  // As WaitKey, but kTimedOut once `milliseconds` pass without a key. A
  // backend without a clock of its own waits as WaitKey does.
  virtual int WaitKeyFor(int milliseconds) {
    (void)milliseconds;
    return WaitKey();
  }
  // Waits whole seconds; false when a quit request ended the wait.
  virtual bool Pause(int seconds) = 0;
  // Thread-safe: makes a blocked WaitKey or Pause look at the quit request.
  virtual void Wake() = 0;
  virtual void Stop() = 0;
  virtual bool DisplayLost() const { return false; }
  // Plays 16-bit mono samples at `rate` per second, cutting short what was
  // playing; from any thread, and returns at once. The default drops them (a
  // backend with nowhere to play); a window whose sound device cannot be
  // opened drops them too, and says so once on stderr.
  virtual void PlaySound(const std::vector<std::int16_t>& samples, int rate) {
    (void)samples;
    (void)rate;
  }
  // The thread that called PlaySound ends: what the backend's library keeps
  // for that thread goes.
  virtual void SoundThreadEnds() {}
};

using BackendFactory = std::unique_ptr<Backend> (*)();

std::unique_ptr<Backend> CreateHeadlessBackend();
