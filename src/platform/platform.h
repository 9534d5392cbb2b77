// Starting and ending the platform layer, and its settings. The settings come
// from environment variables that describe the emulated PC; they are not the
// system's configuration, which stays in the dataset header.
//
//   TAVILU_VIDEO    window | sdl | headless   (window when DISPLAY or
//                   WAYLAND_DISPLAY is set, else headless; sdl is another name
//                   of the window, which is SDL's)
//   TAVILU_ADAPTER  vga | ega | ega64 | cga | herc | none   (vga)
//   TAVILU_KEYS     key script of the headless backend
//   TAVILU_SHOTS    folder for screenshots (the current directory)
//   TAVILU_CLOCK    start of the virtual clock, YYYY-MM-DDTHH:MM:SS (1992-03-07T09:00:00)
//   TAVILU_MEMORY   bytes of free memory (plenty)
//   TAVILU_SHARE    folder of the data files missing from the current directory
//   TAVILU_PRINTER  where printer port 0 goes: a path, or |command (no printer)
//   TAVILU_SPEECH   on | off: whether readings are spoken (on)
//   TAVILU_SOUND    headless: the folder each utterance goes to as a numbered
//                   WAV file (none: a headless run is silent)
//   TAVILU_PRINTER_FAULTS  for tests: init and byte numbers, comma-separated
//                          (printer.h: initialise errors, off line before a byte)
//   TAVILU_RENDERER how the sdl window draws: surface, or an SDL renderer's
//                   name (surface; read by the window module itself)
//
// Settings for tests only, read on the first WriteFile (files.h):
//   TAVILU_FAIL_WRITE_AFTER=N  once N bytes in all have gone through WriteFile,
//                              every further WriteFile fails with ENOSPC, as on
//                              a full disk
//   TAVILU_FAIL_WRITE_UNTIL=PATH  every WriteFile fails with ENOSPC, as on a
//                              full disk, until the file PATH exists (looked at
//                              in each WriteFile): making it frees the disk
//                              during the run (a key script's <shot NAME> makes
//                              NAME.png in the shots folder)
#pragma once

#include <string>

#include "platform/backend.h"

struct PlatformSettings {
  std::string video;           // "window", "sdl" or "headless"
  std::string adapter;         // as TAVILU_ADAPTER
  std::string keys;            // key script path, empty for none
  std::string shots;           // screenshot folder
  std::string clock;           // virtual clock start
  std::string memory;          // free bytes, empty for plenty
  std::string share;           // data folder, empty for the built-in ones
  std::string printer;         // printer destination, empty for none
  std::string printer_faults;  // TAVILU_PRINTER_FAULTS, empty for none
  std::string speech = "on";   // TAVILU_SPEECH: "on" or "off"
  std::string sound;           // TAVILU_SOUND: WAV folder of a headless run, empty for none
};

// The settings as the environment gives them, with the defaults filled in.
PlatformSettings SettingsFromEnvironment();

// Applies the settings: adapter, clock, memory, share folder, printer, and the
// backend that graphics will use: for a window, the one `window` opens (null:
// this build has none), so that a display that cannot be opened is a start-up
// error. Returns an error text, or empty on success.
std::string StartPlatform(const PlatformSettings& settings, BackendFactory window);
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
// Where the quit request came from: the window (closed, its display gone, a
// key script's <close>, any wait the backend ended) or a quit signal. A
// signal outranks a close: once one came, the request stays a signal's.
enum class QuitCause { kNone, kClose, kSignal };
QuitCause QuitRequestCause();
void RequestQuit(QuitCause cause = QuitCause::kClose);  // thread-safe
// Forgets a quit request (tests that request one and go on).
void ClearQuitRequest();
// Forgets a close request, so that the run can go on (the save it asked for
// failed and the learner is still there); a signal's request stays. true when
// no request is left.
bool ForgetCloseRequest();

// The backend in use (headless when none was started); used by the graphics
// and keyboard layers.
Backend& CurrentBackend();
// Replaces the backend in use (tests install a headless one with a script),
// ending the speaking thread first. Not while graphics are running.
void UseBackend(std::unique_ptr<Backend> backend);
