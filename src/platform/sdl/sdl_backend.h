// The window backend: a real SDL2 window. This folder is the only place that
// includes SDL headers; the program entry passes the factory to StartPlatform.
#pragma once

#include <memory>

#include "platform/backend.h"

// Opens the (still hidden) window; null, with the reason on stderr, when the
// window system cannot give one.
std::unique_ptr<Backend> CreateSdlBackend();
