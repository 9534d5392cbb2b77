// The window backend on X11 itself, without a toolkit: the default window of
// the program where an X display is there. This folder is the only place
// that includes the X11 headers; it is built as the module tavilu-x11.so,
// which the program loads only when a window is wanted
// (platform/window_module.h).
#pragma once

#include "platform/window_module.h"

// The module's entry (kWindowModuleEntry): opens the display and checks that
// it can show the picture (a TrueColor visual, the XRender extension), and
// returns the backend, which makes its window when graphics start. null,
// with the reason on stderr, when it cannot.
extern "C" Backend* TaviluOpenWindow(const WindowHost* host);
