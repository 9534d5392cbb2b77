// What the window system tells beyond SDL's own calls (see window_system.h).
#include "platform/sdl/window_system.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

void* LoadedSymbol(const char* soname, const char* name) {
  void* library = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  void* symbol = dlsym(library, name);
  // SDL holds the library: the symbol stays valid while SDL runs.
  dlclose(library);
  return symbol;
}

bool WindowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;  // another window system: its compositor handles full screen
  }
  // The X library's functions, from the one SDL loaded.
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                    unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto intern_atom = reinterpret_cast<InternAtom>(LoadedSymbol("libX11.so.6", "XInternAtom"));
  auto get_property =
      reinterpret_cast<GetWindowProperty>(LoadedSymbol("libX11.so.6", "XGetWindowProperty"));
  auto x_free = reinterpret_cast<Free>(LoadedSymbol("libX11.so.6", "XFree"));
  if (intern_atom == nullptr || get_property == nullptr || x_free == nullptr) return true;
  Display* display = info.info.x11.display;
  // A window manager that follows the desktop conventions names its own
  // window in this property of the root window.
  const Atom check = intern_atom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = get_property(display, DefaultRootWindow(display), check, 0, 1, False,
                                  AnyPropertyType, &type, &format, &items, &after, &data);
  const bool named = status == Success && data != nullptr && items == 1;
  if (data != nullptr) x_free(data);
  return named;
}

bool WaylandConnectionBroken(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
    return false;
  }
  // The Wayland library SDL loaded.
  using GetError = int (*)(void*);
  auto get_error =
      reinterpret_cast<GetError>(LoadedSymbol("libwayland-client.so.0", "wl_display_get_error"));
  return get_error != nullptr && get_error(info.info.wl.display) != 0;
}
