// A backend that shows nothing and has no keys of its own: once the queued
// keys (QueueKeys) are used up, the next key read is a quit request, which
// ends the operation under test with QuitRequest and leaves the screen as it
// was while the operation waited.
#pragma once

#include <string>

#include "platform/backend.h"

class NoKeysBackend : public Backend {
 public:
  void Start(const std::string&, const Framebuffer&) override {}
  void Present(const Framebuffer&) override {}
  int WaitKey() override { return kQuit; }
  bool Pause(int) override { return true; }
  void Wake() override {}
  void Stop() override {}
};
