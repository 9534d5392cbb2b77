// A backend that has no keys of its own: once the queued keys (QueueKeys) are
// used up, the next key read is a quit request, which ends the operation
// under test with QuitRequest. It keeps the screen as it was shown at that
// wait (Shown), since an operation may draw more on its way out.
#pragma once

#include <string>

#include "platform/backend.h"

class NoKeysBackend : public Backend {
 public:
  void Start(const std::string&, const Framebuffer&) override {}
  void Present(const Framebuffer& screen) override { shown_ = screen; }
  int WaitKey() override { return kQuit; }
  bool Pause(int) override { return true; }
  void Wake() override {}
  void Stop() override {}

  const Framebuffer& Shown() const { return shown_; }

 private:
  Framebuffer shown_;
};
