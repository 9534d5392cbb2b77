// Loading the window module (see window_module.h).
#include "platform/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"

#ifndef TAVILU_MODULE_SUBDIR
#define TAVILU_MODULE_SUBDIR "lib/tavilu"
#endif
#ifndef TAVILU_INSTALL_MODULE_DIR
#define TAVILU_INSTALL_MODULE_DIR ""
#endif

static bool HostQuitRequested() { return QuitRequested(); }

// The learner's own compose sequences (XCOMPOSEFILE, or ~/.XCompose), which
// stay in force over ours.
static bool HasOwnComposeFile() {
  if (std::getenv("XCOMPOSEFILE") != nullptr) return true;
  const char* home = std::getenv("HOME");
  return home != nullptr && access((std::string(home) + "/.XCompose").c_str(), F_OK) == 0;
}

std::unique_ptr<Backend> OpenWindowModule(const char* name) {
  const std::string folder = ProgramFolder();
  std::vector<std::string> places;
  if (!folder.empty()) {
    places.push_back(folder + "/" + name);
    places.push_back(folder + "/../" TAVILU_MODULE_SUBDIR "/" + name);
  }
  if (TAVILU_INSTALL_MODULE_DIR[0] != '\0') {
    places.push_back(std::string(TAVILU_INSTALL_MODULE_DIR) + "/" + name);
  }
  void* module = nullptr;
  std::string reasons;
  for (const std::string& place : places) {
    if (access(place.c_str(), F_OK) != 0) continue;
    // Never closed: the window library must outlive every call into it.
    // Lazily bound: of the window library's thousands of functions only the
    // few called are ever looked up.
    module = dlopen(place.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module != nullptr) break;
    reasons += std::string("\n  ") + dlerror();
  }
  if (module == nullptr) {
    std::fprintf(stderr, "%s: not found or not loadable beside %s%s\n", name, folder.c_str(),
                 reasons.c_str());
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
