// The loss of a window's display (the window system ends, the connection
// breaks). Xlib reports a broken connection to its IO error handler, which
// must not return: Xlib would end the process, and exit handlers would call
// into the dead connection. The handler here jumps back to the backend call
// that was in the window library when the connection broke; every call into
// the library is made under the guard (DisplayGuard::Run), and none after the
// loss.
#pragma once

#include <setjmp.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

class DisplayGuard {
 public:
  // Runs f, calls into the window library, unless the display is gone; when
  // it goes away during them, they end there and lost() is true from then
  // on. f's frames must own nothing that needs destroying: the jump skips
  // them.
  template <typename F>
  void Run(F&& f) {
    if (lost_) return;
    sigjmp_buf guard;
    sigjmp_buf* const outer = active_;
    if (sigsetjmp(guard, 0) != 0) {
      active_ = outer;
      lost_ = true;
      // The outer guard, if any, sees lost() when its own call returns.
      return;
    }
    active_ = &guard;
    f();
    active_ = outer;
  }

  bool lost() const { return lost_; }
  // The display went away without the IO error handler (a Wayland
  // compositor): no call into the window library from now on.
  void MarkLost() { lost_ = true; }

  // What the IO error handler does: back to the call in progress. Outside
  // any (only while the display is being opened, before there is work to
  // save) the program ends.
  [[noreturn]] static void JumpBack() {
    if (active_ != nullptr) siglongjmp(*active_, 1);
    std::fputs("The display went away.\n", stderr);
    std::_Exit(1);
  }

 private:
  static inline sigjmp_buf* active_ = nullptr;
  std::atomic<bool> lost_{false};
};
