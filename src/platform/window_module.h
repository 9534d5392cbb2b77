// The window backend lives in a module of its own (tavilu-sdl.so), loaded
// only when a window is wanted, so that runs without one (key scripts, tests,
// a terminal without a display) never load the window library and its many
// shared libraries.
//
// The module exports one C function, kWindowModuleEntry, of the type
// WindowModuleEntry. It takes no symbol from the program: what it needs of it
// comes in the WindowHost.
#pragma once

#include <memory>

#include "platform/backend.h"

struct WindowHost {
  bool (*quit_requested)();  // QuitRequested()
  const char* compose_file;  // share/ASCII.COMPOSE, or null when it is not there
};

constexpr const char kWindowModuleName[] = "tavilu-sdl.so";
constexpr const char kWindowModuleEntry[] = "TaviluOpenWindow";

// Opens the window system and returns the window backend (still without a
// window: Start makes it), or null with the reason on stderr.
using WindowModuleEntry = Backend* (*)(const WindowHost* host);

// The BackendFactory of the window: loads the module from beside the program
// (a build), else from <prefix>/<libdir>/tavilu beside the installed program,
// else from the configured installation folder, and opens the window system
// through it. null, with the reason on stderr, when either fails.
std::unique_ptr<Backend> OpenWindowModule();
