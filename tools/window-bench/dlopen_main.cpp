// window-bench-dlopen scaled|scaled-shared WIDTH HEIGHT: the scaled windows
// of window-bench, from a program that is not linked to any X library and
// opens libX11, libXext and libXrender at run time, as a window module loaded
// on demand would bring them in.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scaled.h"

namespace {

// RTLD_NOW resolves the library's undefined symbols during the load, so an unmet one fails here,
// with dlerror's text, and not at a later call. RTLD_LOCAL keeps its names out of the global
// scope, so they are looked up through the returned handle.
void* Open(const char* name) {
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) std::fprintf(stderr, "window-bench-dlopen: %s\n", dlerror());
  return library;
}

// Call is deduced from the XCalls field passed in, so the cast takes on that function's exact
// signature. The compiler cannot check the name string against the field: the two must be kept
// matching by hand.
template <typename Call>
bool Find(void* library, const char* name, Call& call) {
  call = reinterpret_cast<Call>(dlsym(library, name));
  if (call == nullptr) std::fprintf(stderr, "window-bench-dlopen: no %s\n", name);
  return call != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const bool shared = argc == 4 && std::strcmp(argv[1], "scaled-shared") == 0;
  if (argc != 4 || (!shared && std::strcmp(argv[1], "scaled") != 0)) {
    std::fputs("usage: window-bench-dlopen scaled|scaled-shared WIDTH HEIGHT\n", stderr);
    return 2;
  }
  timespec before{};
  clock_gettime(CLOCK_MONOTONIC, &before);
  // All three are tried before the test, so one run reports every library that fails to open.
  void* x11 = Open("libX11.so.6");
  void* xext = Open("libXext.so.6");
  void* xrender = Open("libXrender.so.1");
  if (x11 == nullptr || xext == nullptr || xrender == nullptr) return 1;
  window_bench::XCalls x{};
  // The chain stops at the first name not found and leaves the later fields null, so Scaled must
  // not be reached unless found is true.
  const bool found =
      Find(x11, "XOpenDisplay", x.OpenDisplay) &&
      Find(x11, "XCreateSimpleWindow", x.CreateSimpleWindow) &&
      Find(x11, "XSelectInput", x.SelectInput) && Find(x11, "XMapWindow", x.MapWindow) &&
      Find(x11, "XCreateGC", x.CreateGC) && Find(x11, "XCreatePixmap", x.CreatePixmap) &&
      Find(x11, "XNextEvent", x.NextEvent) && Find(x11, "XSync", x.Sync) &&
      Find(xext, "XShmCreateImage", x.ShmCreateImage) && Find(xext, "XShmAttach", x.ShmAttach) &&
      Find(xext, "XShmPutImage", x.ShmPutImage) &&
      Find(xext, "XShmQueryVersion", x.ShmQueryVersion) &&
      Find(xext, "XShmPixmapFormat", x.ShmPixmapFormat) &&
      Find(xext, "XShmCreatePixmap", x.ShmCreatePixmap) &&
      Find(xrender, "XRenderFindVisualFormat", x.RenderFindVisualFormat) &&
      Find(xrender, "XRenderCreatePicture", x.RenderCreatePicture) &&
      Find(xrender, "XRenderSetPictureTransform", x.RenderSetPictureTransform) &&
      Find(xrender, "XRenderSetPictureFilter", x.RenderSetPictureFilter) &&
      Find(xrender, "XRenderComposite", x.RenderComposite);
  if (!found) return 1;
  if (std::getenv("WINDOW_BENCH_PHASES") != nullptr) {
    timespec after{};
    clock_gettime(CLOCK_MONOTONIC, &after);
    // The nanosecond difference may be negative: from 10 s 900000000 ns to 11 s 100000000 ns gives
    // 1000 - 800 = 200.00 ms.
    std::fprintf(stderr, "dlopen %.2f\n",
                 (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6);
  }
  // The libraries stay open because the pointers in x lead into them.
  return window_bench::Scaled(x, std::atoi(argv[2]), std::atoi(argv[3]), shared);
}
