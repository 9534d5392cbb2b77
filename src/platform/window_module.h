// The window backend lives in a module of its own, tavilu-sdl.so (SDL2: a
// native window on Wayland and on X11), loaded only when a window is wanted,
// so that runs without one (key scripts, tests, a terminal without a display)
// never load SDL and its shared libraries.
//
// A module exports one C function, kWindowModuleEntry, of the type
// WindowModuleEntry. It takes no symbol from the program: what it needs of it
// comes in the WindowHost.
#pragma once

#include <memory>

#include "platform/backend.h"

struct WindowHost {
  bool (*quit_requested)();  // QuitRequested()
  // share/ASCII.COMPOSE for the input method, or null when it is not there or
  // the learner has compose sequences of their own.
  const char* compose_file;
};

constexpr const char kSdlModuleName[] = "tavilu-sdl.so";
constexpr const char kWindowModuleEntry[] = "TaviluOpenWindow";

// Opens the window system and returns the window backend (still without a
// window: Start makes it), or null with the reason on stderr.
using WindowModuleEntry = Backend* (*)(const WindowHost* host);

// Loads the module `name` from beside the program (a build), else from
// <prefix>/<libdir>/tavilu beside the installed program, else from the
// configured installation folder, and opens the window system through it.
// null, with the reason on stderr, when either fails.
std::unique_ptr<Backend> OpenWindowModule(const char* name);

// The window's BackendFactory: tavilu-sdl.so through OpenWindowModule.
std::unique_ptr<Backend> OpenSdlWindow();
