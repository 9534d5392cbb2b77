// What the window system tells beyond SDL's own calls (see window_system.h).
#include "platform/sdl/window_system.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

bool WindowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;  // another window system: its compositor handles full screen
  }
  // The X library SDL loaded; its functions are looked up there rather than
  // linked, as SDL itself does.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return true;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                    unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto intern_atom = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
  auto get_property = reinterpret_cast<GetWindowProperty>(dlsym(xlib, "XGetWindowProperty"));
  auto x_free = reinterpret_cast<Free>(dlsym(xlib, "XFree"));
  dlclose(xlib);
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
  // The Wayland library SDL loaded, looked up there as SDL itself does.
  void* client = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (client == nullptr) return false;
  using GetError = int (*)(void*);
  auto get_error = reinterpret_cast<GetError>(dlsym(client, "wl_display_get_error"));
  dlclose(client);
  return get_error != nullptr && get_error(info.info.wl.display) != 0;
}
