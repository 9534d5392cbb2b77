// Finding and loading the program's modules (see modules.h).
#include "platform/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/files.h"

#ifndef TAVILU_MODULE_SUBDIR
#define TAVILU_MODULE_SUBDIR "lib/tavilu"
#endif
#ifndef TAVILU_INSTALL_MODULE_DIR
#define TAVILU_INSTALL_MODULE_DIR ""
#endif

void* LoadModule(const char* name, std::string* why) {
  const std::string folder = ProgramFolder();
  std::vector<std::string> places;
  if (!folder.empty()) {
    places.push_back(folder + "/" + name);
    places.push_back(folder + "/../" TAVILU_MODULE_SUBDIR "/" + name);
  }
  if (TAVILU_INSTALL_MODULE_DIR[0] != '\0') {
    places.push_back(std::string(TAVILU_INSTALL_MODULE_DIR) + "/" + name);
  }
  std::string reasons;
  for (const std::string& place : places) {
    if (access(place.c_str(), F_OK) != 0) continue;
    // Lazily bound: of a library's thousands of functions (the window
    // library's) only the few called are ever looked up.
    void* module = dlopen(place.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module != nullptr) return module;
    reasons += std::string("\n  ") + dlerror();
  }
  *why = std::string(name) + ": not found or not loadable beside " + folder + reasons;
  return nullptr;
}
