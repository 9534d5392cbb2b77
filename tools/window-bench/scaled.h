// The scaled yardstick of window-bench: a window that shows a picture of half
// its width and height, which the X server scales up 2x (XRender, nearest
// filter). It reaches Xlib, XShm and XRender only through a table of calls,
// so that the same code runs linked to those libraries (window-bench) or on
// the libraries opened at run time, as a window module would open them
// (window-bench-dlopen).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>

namespace window_bench {

struct XCalls {
  decltype(&::XOpenDisplay) OpenDisplay;
  decltype(&::XCreateSimpleWindow) CreateSimpleWindow;
  decltype(&::XSelectInput) SelectInput;
  decltype(&::XMapWindow) MapWindow;
  decltype(&::XCreateGC) CreateGC;
  decltype(&::XCreatePixmap) CreatePixmap;
  decltype(&::XNextEvent) NextEvent;
  decltype(&::XSync) Sync;
  decltype(&::XShmCreateImage) ShmCreateImage;
  decltype(&::XShmAttach) ShmAttach;
  decltype(&::XShmPutImage) ShmPutImage;
  decltype(&::XShmQueryVersion) ShmQueryVersion;
  decltype(&::XShmPixmapFormat) ShmPixmapFormat;
  decltype(&::XShmCreatePixmap) ShmCreatePixmap;
  decltype(&::XRenderFindVisualFormat) RenderFindVisualFormat;
  decltype(&::XRenderCreatePicture) RenderCreatePicture;
  decltype(&::XRenderSetPictureTransform) RenderSetPictureTransform;
  decltype(&::XRenderSetPictureFilter) RenderSetPictureFilter;
  decltype(&::XRenderComposite) RenderComposite;
};

// Opens the window of WIDTH x HEIGHT in the middle of the screen and shows
// the picture at every expose; the picture is made, filled row by row and
// uploaded at the first one (SHARED: the picture's memory is itself the
// server's pixmap, no upload). Returns only on a failure (1).
int Scaled(const XCalls& x, int width, int height, bool shared);

}  // namespace window_bench
