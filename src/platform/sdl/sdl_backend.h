// The window backend: a real SDL2 window. This folder is the only place that
// includes SDL headers; it is built as the module tavilu-sdl.so, which the
// program loads only when a window is wanted (platform/window_module.h).
#pragma once

#include "platform/window_module.h"

// The module's entry (kWindowModuleEntry): starts SDL's video (a missing
// display fails here) and returns the backend, which opens its window when
// graphics start. null, with the reason on stderr, when SDL cannot start.
extern "C" Backend* TaviluOpenWindow(const WindowHost* host);
