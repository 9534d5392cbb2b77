// Loading the window module (see window_module.h).
#include "platform/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/modules.h"
#include "platform/platform.h"

static bool HostQuitRequested() { return QuitRequested(); }

// The learner's own compose sequences (XCOMPOSEFILE, or ~/.XCompose), which
// stay in force over ours.
static bool HasOwnComposeFile() {
  if (std::getenv("XCOMPOSEFILE") != nullptr) return true;
  const char* home = std::getenv("HOME");
  return home != nullptr && access((std::string(home) + "/.XCompose").c_str(), F_OK) == 0;
}

std::unique_ptr<Backend> OpenWindowModule(const char* name) {
  std::string why;
  void* module = LoadModule(name, &why);
  if (module == nullptr) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return nullptr;
  }
  auto entry = reinterpret_cast<WindowModuleEntry>(dlsym(module, kWindowModuleEntry));
  if (entry == nullptr) {
    std::fprintf(stderr, "%s: %s\n", name, dlerror());
    return nullptr;
  }
  static std::string compose;
  compose = DataFilePath("ASCII.COMPOSE");
  static WindowHost host;
  host.quit_requested = HostQuitRequested;
  host.compose_file =
      access(compose.c_str(), R_OK) == 0 && !HasOwnComposeFile() ? compose.c_str() : nullptr;
  return std::unique_ptr<Backend>(entry(&host));
}

std::unique_ptr<Backend> OpenSdlWindow() { return OpenWindowModule(kSdlModuleName); }
