// What the window system tells beyond SDL's own calls. Apart from the
// backend, since the X11 headers that SDL_syswm.h brings in define names
// (None, Status, Bool) that nothing else should see.
#pragma once

#include <SDL.h>

// A function of a library that SDL has already loaded (`soname`), looked up
// there rather than linked, as SDL itself does; null when the library is not
// loaded or has no such function.
void* LoadedSymbol(const char* soname, const char* name);

// Whether a window manager runs on the window's display: without one (a bare
// X server) nobody answers a request for full screen, and the window has to
// cover the display itself. true also when it cannot be told (Wayland, whose
// compositor handles full screen).
bool WindowManagerRuns(SDL_Window* window);

// Whether the window is on Wayland and the compositor's connection broke:
// SDL then reports a quit, which alone cannot be told from the learner
// closing the window.
bool WaylandConnectionBroken(SDL_Window* window);
