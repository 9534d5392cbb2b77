// Whether a window manager runs on the window's display: without one (a bare
// X server) nobody answers a request for full screen, and the window has to
// cover the display itself.
#pragma once

#include <SDL.h>

// true also when it cannot be told (another window system than X11).
bool WindowManagerRuns(SDL_Window* window);
