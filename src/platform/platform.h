// Starting and ending the platform layer, and its settings. The settings come
// from environment variables that describe the emulated PC; they are not the
// system's configuration, which stays in the dataset header.
//
//   TAVILU_VIDEO    window | x11 | sdl | headless   (window when DISPLAY is set,
//                   else sdl when WAYLAND_DISPLAY is; window: x11 where it opens,
//                   else sdl)
//   TAVILU_ADAPTER  vga | ega | ega64 | cga | herc | none   (vga)
//   TAVILU_KEYS     key script of the headless backend
//   TAVILU_SHOTS    folder for screenshots (the current directory)
//   TAVILU_CLOCK    start of the virtual clock, YYYY-MM-DDTHH:MM:SS (1992-03-07T09:00:00)
//   TAVILU_MEMORY   bytes of free memory (plenty)
//   TAVILU_SHARE    folder of the data files missing from the current directory
//   TAVILU_PRINTER  where printer port 0 goes: a path, or |command (no printer)
//   TAVILU_PRINTER_FAULTS  for tests: init and byte numbers, comma-separated
//                          (printer.h: initialise errors, off line before a byte)
//   TAVILU_RENDERER how the sdl window draws: surface, or an SDL renderer's
//                   name (surface; read by the window module itself)
//
// A setting for tests only, read on the first WriteFile (files.h):
//   TAVILU_FAIL_WRITE_AFTER=N  once N bytes in all have gone through WriteFile,
//                              every further WriteFile fails with ENOSPC, as on
//                              a full disk
#pragma once

#include <string>

#include "platform/backend.h"

struct PlatformSettings {
  std::string video;           // "window", "x11", "sdl" or "headless"
  std::string adapter;         // as TAVILU_ADAPTER
  std::string keys;            // key script path, empty for none
  std::string shots;           // screenshot folder
  std::string clock;           // virtual clock start
  std::string memory;          // free bytes, empty for plenty
  std::string share;           // data folder, empty for the built-in ones
  std::string printer;         // printer destination, empty for none
  std::string printer_faults;  // TAVILU_PRINTER_FAULTS, empty for none
};

// The settings as the environment gives them, with the defaults filled in.
PlatformSettings SettingsFromEnvironment();

// The factories of the windows this build has (null: not built).
struct WindowFactories {
  BackendFactory x11 = nullptr;
  BackendFactory sdl = nullptr;
};

// Applies the settings: adapter, clock, memory, share folder, printer, and the
// backend that graphics will use (a window through its factory). Returns an
// error text, or empty on success.
//
// The X11 window (TAVILU_VIDEO window or x11) is opened beside what follows,
// on a thread of its own, so that opening it costs the start-up no time:
// WindowReady says whether it opened, and StartPlatform says nothing of it.
std::string StartPlatform(const PlatformSettings& settings, const WindowFactories& windows);
// Waits for the window StartPlatform is opening and takes it into use (SDL's
// where the X11 one could not be had and TAVILU_VIDEO is window); the error
// text when there is no window. Empty at once where no window is being opened.
// Call it before graphics start (the first need of the backend calls it too).
std::string WindowReady();
void StopPlatform();

// The window title (the dataset name); takes effect when graphics start.
void SetWindowTitle(const std::string& title);
const std::string& WindowTitle();  // "Tavilu" until set

// Takes SIGINT, SIGTERM and SIGHUP into a thread of its own; call it first,
// before any other thread starts. Until CatchQuitSignals they still end the
// program at once, as they normally do.
void HoldQuitSignals();
// From here on SIGINT, SIGTERM and SIGHUP, like closing the window, become a
// quit request: the next key read or pause throws QuitRequest.
void CatchQuitSignals();
bool QuitRequested();
void RequestQuit();  // thread-safe
// Forgets a quit request (tests that request one and go on).
void ClearQuitRequest();

// The backend in use (headless when none was started); used by the graphics
// and keyboard layers.
Backend& CurrentBackend();
// Replaces the backend in use (tests install a headless one with a script).
// Not while graphics are running.
void UseBackend(std::unique_ptr<Backend> backend);
