// The X11 window. The picture is the framebuffer through the adapter's
// palette, at the framebuffer's own size in a pixmap of the X server, which
// the server scales into the window (XRender, nearest pixel): 2x for the
// 640-pixel modes at the start, less where the display is smaller, and
// always shown at 4:3, as a PC monitor showed every mode. Each Present turns
// only the rows that changed since the last picture into the server's pixels
// (through shared memory where the server is on this machine) and has the
// server scale that band; an expose is answered from the pixmap, with no
// work on our side.
//
// Quick to appear: the window is mapped first, with no background for the
// server to fill, as soon as graphics start; the picture's pixmap and memory
// are made while the server maps it, and the first picture goes as soon as
// the program waits (the exposure the server made before it is not drawn a
// second time). Rows of one colour, and the plain margins of the other rows,
// are filled by the server: only what lies between is turned into pixels,
// sent and scaled. The input method and the pointer come after the first
// picture.
//
// Waiting for a key blocks in poll() on the display's connection and on an
// eventfd that Wake() writes: no polling, no thread of ours.
//
// This file is the module tavilu-x11.so (platform/window_module.h): it uses
// nothing of the program but what the WindowHost hands it.
//
// Keys become the PC's bytes as x11_keys.h says; the input method makes the
// compose sequences. Alt+Enter switches full screen on and off. Keys typed
// during a pause are kept for the next key reads, as the PC's keyboard
// buffer kept them.
#include "platform/x11/x11_backend.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/display_guard.h"
#include "platform/window_picture.h"
#include "platform/x11/x11_keys.h"

// Last, for the names they define as macros (None, Bool, Status, ...).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>

// As many bytes as the PC's keyboard buffer held keys; more are dropped.
static constexpr std::size_t kTypeAheadBytes = 32;

// Xlib's IO error handler: back to the backend call that was in the library
// (platform/display_guard.h).
static int DisplayConnectionLost(Display* /*display*/) { DisplayGuard::JumpBack(); }

// A request the server refused. Xlib's own handler would end the program
// (and lose the learner's work) for what is at worst a picture not shown;
// the one refusal acted on is of the shared memory (MIT-SHM's requests: a
// server that cannot reach our memory, in another machine or container).
static int shm_opcode = -1;
static std::atomic<bool> shm_refused{false};
static int NoteXError(Display* /*display*/, XErrorEvent* error) {
  if (error->request_code == shm_opcode) shm_refused = true;
  return 0;
}

static double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A colour channel of 8 bits placed in a visual's mask.
static std::uint32_t Channel(std::uint8_t value, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const std::uint32_t scaled = bits >= 8 ? static_cast<std::uint32_t>(value) << (bits - 8)
                                         : static_cast<std::uint32_t>(value) >> (8 - bits);
  return scaled << shift;
}

namespace {

using Rect = PictureArea;

enum AtomName {
  kWmProtocols,
  kWmDeleteWindow,
  kNetWmName,
  kUtf8String,
  kNetWmState,
  kNetWmStateFullscreen,
  kNetSupportingWmCheck,
  kNetWorkarea,
  kNetWmPid,
  kAtomCount
};
const char* const kAtomNames[kAtomCount] = {"WM_PROTOCOLS",
                                            "WM_DELETE_WINDOW",
                                            "_NET_WM_NAME",
                                            "UTF8_STRING",
                                            "_NET_WM_STATE",
                                            "_NET_WM_STATE_FULLSCREEN",
                                            "_NET_SUPPORTING_WM_CHECK",
                                            "_NET_WORKAREA",
                                            "_NET_WM_PID"};

// Where the graphics contexts of a window whose display went away stay
// (X11Backend::KeepAfterLoss): plain storage, which no exit handler frees,
// and volatile, since nothing reads it again.
GC volatile kept_after_loss[3] = {};

class X11Backend : public Backend {
 public:
  X11Backend(const WindowHost& host, Display* display, XRenderPictFormat* format, bool use_shm,
             int wake_fd)
      : host_(host),
        display_(display),
        screen_(DefaultScreen(display)),
        visual_(DefaultVisual(display, DefaultScreen(display))),
        depth_(DefaultDepth(display, DefaultScreen(display))),
        format_(format),
        wake_fd_(wake_fd),
        use_shm_(use_shm) {}

  ~X11Backend() override {
    if (!guard_.lost()) {
      guard_.Run([this] { Release(); });
    } else {
      KeepAfterLoss();
    }
    if (segment_attached_) shmdt(segment_.shmaddr);
    close(wake_fd_);
  }

  void Start(const std::string& title, const Framebuffer& screen) override {
    const char* title_text = title.c_str();
    guard_.Run([&] {
      OpenWindow(title_text, screen);
      if (screen.width > 0 && screen.height > 0) MakePicture(screen.width, screen.height);
    });
  }

  void Present(const Framebuffer& screen) override {
    shown_ = &screen;
    guard_.Run([this] { Draw(); });
  }

  int WaitKey() override {
    while (pending_.empty()) {
      if (!WaitForEvents(-1)) return kQuit;
    }
    const int key = pending_.front();
    pending_.pop_front();
    return key;
  }

  bool Pause(int seconds) override {
    const double deadline = NowMs() + seconds * 1000.0;
    for (;;) {
      const double left = deadline - NowMs();
      if (left <= 0) return !guard_.lost();
      if (!WaitForEvents(static_cast<int>(left) + 1)) return false;
    }
  }

  void Wake() override {
    const std::uint64_t one = 1;
    // Only a full counter (never reached) fails, and then a wake-up is due anyway.
    [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);
  }

  void Stop() override {
    shown_ = nullptr;
    guard_.Run([this] {
      if (window_ != 0) {
        XUnmapWindow(display_, window_);
        XFlush(display_);
      }
    });
  }

  bool DisplayLost() const override { return guard_.lost(); }

 private:
  // Handles the events that are there; when there are none, waits up to
  // timeout_ms (-1: for ever) for one or for a wake-up. false when the
  // program is to end: the window was closed, a wake-up carried a quit
  // request, or the display went away.
  bool WaitForEvents(int timeout_ms) {
    bool go_on = true;
    bool handled = false;
    guard_.Run([&] {
      while (go_on && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        handled = true;
        go_on = Handle(event);
      }
    });
    if (guard_.lost() || !go_on) return false;
    if (handled) return true;
    // The input method once the first picture is on its way: opening it
    // reads the locale's files and the compose table, and the learner sees
    // the menu sooner without waiting for that.
    if (!im_tried_ && exposed_ && uploaded_) {
      guard_.Run([this] {
        OpenInputMethod();
        // The usual arrow over the window (a bare X server's own is a cross).
        XDefineCursor(display_, window_, XCreateFontCursor(display_, XC_left_ptr));
      });
      if (guard_.lost()) return false;
    }
    pollfd waits[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (poll(waits, 2, timeout_ms) > 0 && (waits[1].revents & POLLIN) != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t got = read(wake_fd_, &count, sizeof count);
      if (host_.quit_requested()) return false;
    }
    return true;
  }

  void OpenWindow(const char* title, const Framebuffer& screen) {
    XInternAtoms(display_, const_cast<char**>(kAtomNames), kAtomCount, False, atoms_);
    const Window root = RootWindow(display_, screen_);
    // The whole display, or the part of it a desktop leaves to windows.
    Rect usable{0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
    {
      // Gone before the next call into Xlib (see DisplayGuard::Run).
      const std::vector<long> area = RootProperty(atoms_[kNetWorkarea], XA_CARDINAL, 4);
      if (area.size() == 4 && area[2] > 0 && area[3] > 0) {
        usable = {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                  static_cast<int>(area[3])};
      }
    }
    int scale = 2;
    const int width = std::max(screen.width, 1);
    while (scale > 1 && (width * scale > usable.w || width * scale * 3 / 4 > usable.h)) --scale;
    const int w = width * scale;
    const int h = w * 3 / 4;
    const int x = usable.x + std::max(0, (usable.w - w) / 2);
    const int y = usable.y + std::max(0, (usable.h - h) / 2);

    // No background: the window is all ours to paint (the picture, black
    // around it), and the server spends no time filling it before the first
    // picture comes. What it showed is dropped when its size changes, and an
    // expose asks for it again.
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.bit_gravity = ForgetGravity;
    attributes.event_mask = KeyPressMask | ExposureMask | StructureNotifyMask | FocusChangeMask;
    window_ = XCreateWindow(display_, root, x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), 0, depth_, InputOutput, visual_,
                            CWBackPixmap | CWBorderPixel | CWBitGravity | CWEventMask, &attributes);
    XGCValues black{};
    black.foreground = BlackPixel(display_, screen_);
    black.graphics_exposures = False;
    window_gc_ = XCreateGC(display_, window_, GCForeground | GCGraphicsExposures, &black);
    window_w_ = w;
    window_h_ = h;
    event_mask_ = attributes.event_mask;

    XSizeHints size_hints{};
    size_hints.flags = PPosition | PSize;
    size_hints.x = x;
    size_hints.y = y;
    size_hints.width = w;
    size_hints.height = h;
    XWMHints wm_hints{};
    wm_hints.flags = InputHint | StateHint;
    wm_hints.input = True;
    wm_hints.initial_state = NormalState;
    char class_name[] = "tavilu";
    char class_class[] = "Tavilu";
    XClassHint class_hint{class_name, class_class};
    XSetWMNormalHints(display_, window_, &size_hints);
    XSetWMHints(display_, window_, &wm_hints);
    XSetClassHint(display_, window_, &class_hint);
    // The title as bytes, without the locale's converters (loading them costs
    // more than the window): ASCII as the old convention's STRING, anything
    // else as UTF-8, which is what a file name holds here.
    const bool ascii = std::all_of(title, title + std::strlen(title),
                                   [](char c) { return static_cast<unsigned char>(c) < 128; });
    SetText(XA_WM_NAME, ascii ? XA_STRING : atoms_[kUtf8String], title);
    SetText(XA_WM_ICON_NAME, ascii ? XA_STRING : atoms_[kUtf8String], title);
    SetText(atoms_[kNetWmName], atoms_[kUtf8String], title);
    // Who owns the window, as the desktop conventions name it.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) SetText(XA_WM_CLIENT_MACHINE, XA_STRING, host);
    const long pid = getpid();
    XChangeProperty(display_, window_, atoms_[kNetWmPid], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // Closing the window is a quit request, not the end of the connection.
    XSetWMProtocols(display_, window_, &atoms_[kWmDeleteWindow], 1);
    XMapRaised(display_, window_);
    XFlush(display_);
  }

  void SetText(Atom property, Atom type, const char* text) {
    XChangeProperty(display_, window_, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text),
                    static_cast<int>(std::strlen(text)));
  }

  // The root window's property of `type` as up to `count` numbers; empty
  // when it is not there.
  std::vector<long> RootProperty(Atom property, Atom type, long count) {
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool got =
        XGetWindowProperty(display_, RootWindow(display_, screen_), property, 0, count, False, type,
                           &actual, &format, &items, &after, &data) == Success &&
        data != nullptr && format == 32;
    // Made after the call: a lost display jumps out of it (see DisplayGuard::Run).
    std::vector<long> values;
    if (got) {
      const long* numbers = reinterpret_cast<const long*>(data);
      values.assign(numbers, numbers + items);
    }
    if (data != nullptr) XFree(data);
    return values;
  }

  // The input method, for compose sequences and the keyboard's layout. It is
  // opened in the learner's locale, as the input method expects, and the
  // program's own locale is put back. Without one, keys go through the
  // keyboard's layout alone.
  void OpenInputMethod() {
    im_tried_ = true;
    UseOurComposeTable();
    const char* was = std::setlocale(LC_CTYPE, nullptr);
    // A buffer, not a string: a lost display jumps out of this frame.
    char program_locale[256] = "C";
    if (was != nullptr) std::snprintf(program_locale, sizeof program_locale, "%s", was);
    if (std::setlocale(LC_CTYPE, "") == nullptr || !XSupportsLocale()) {
      std::setlocale(LC_CTYPE, "C");
    }
    XSetLocaleModifiers("");
    im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    if (im_ == nullptr) {
      XSetLocaleModifiers("@im=none");
      im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    }
    std::setlocale(LC_CTYPE, program_locale);
    if (im_ == nullptr) return;
    ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                    window_, XNFocusWindow, window_, nullptr);
    if (ic_ == nullptr) return;
    // The window has the focus by now, as a rule; the next focus change
    // corrects it otherwise.
    XSetICFocus(ic_);
    long wanted = 0;
    if (XGetICValues(ic_, XNFilterEvents, &wanted, nullptr) == nullptr && (wanted & ~event_mask_)) {
      event_mask_ |= wanted;
      XSelectInput(display_, window_, event_mask_);
    }
  }

  // The input method reads its compose table when it opens: the locale's has
  // thousands of sequences, which cost more than all the rest of the start;
  // ours holds those that give ASCII, all the window takes. (Set here, on
  // the program's thread, not at the module's entry, which may run beside
  // the program's start-up.)
  void UseOurComposeTable() {
    if (host_.compose_file != nullptr) setenv("XCOMPOSEFILE", host_.compose_file, 1);
  }

  // The pixmap that holds the picture at the framebuffer's size, the image
  // it is filled from, and the pictures XRender scales between.
  void MakePicture(int width, int height) {
    ReleasePicture();
    picture_w_ = width;
    picture_h_ = height;
    image_ = nullptr;
    if (use_shm_) image_ = SharedImage(width, height);
    if (image_ == nullptr) {
      image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
      if (image_ == nullptr) return;
      image_->data = static_cast<char*>(
          std::calloc(static_cast<std::size_t>(image_->bytes_per_line) * height, 1));
    }
    pixmap_ = XCreatePixmap(display_, window_, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), static_cast<unsigned>(depth_));
    gc_ = XCreateGC(display_, pixmap_, 0, nullptr);
    fill_gc_ = XCreateGC(display_, pixmap_, 0, nullptr);
    source_ = XRenderCreatePicture(display_, pixmap_, format_, 0, nullptr);
    XRenderSetPictureFilter(display_, source_, const_cast<char*>(FilterNearest), nullptr, 0);
    if (window_picture_ == 0) {
      window_picture_ = XRenderCreatePicture(display_, window_, format_, 0, nullptr);
    }
    Retarget();
    shown_picture_.Forget();  // every row is to be sent
    uploaded_ = false;
  }

  // An image in memory shared with the server, or null when there is none.
  // Whether the server can attach it is told by the first picture (Draw):
  // no round trip stands between the window's mapping and its first picture.
  XImage* SharedImage(int width, int height) {
    XImage* image =
        XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                        &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr) return nullptr;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                            IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
      XDestroyImage(image);
      return nullptr;
    }
    segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
      shmctl(segment_.shmid, IPC_RMID, nullptr);
      XDestroyImage(image);
      return nullptr;
    }
    image->data = segment_.shmaddr;
    segment_.readOnly = False;
    XShmAttach(display_, &segment_);
    segment_attached_ = true;
    attach_unconfirmed_ = true;
    return image;
  }

  // The picture's place in the window and the server's scale to it.
  void Retarget() {
    if (source_ == 0) return;
    target_ = PictureAreaIn(picture_w_, window_w_, window_h_);
    // The transform takes a point of the window to the picture's.
    XTransform to_picture{};
    to_picture.matrix[0][0] = XDoubleToFixed(static_cast<double>(picture_w_) / target_.w);
    to_picture.matrix[1][1] = XDoubleToFixed(static_cast<double>(picture_h_) / target_.h);
    to_picture.matrix[2][2] = XDoubleToFixed(1);
    XRenderSetPictureTransform(display_, source_, &to_picture);
  }

  // One event: keys go to pending_, the window is drawn where it needs it.
  // false when the event ends the program (the window was closed).
  bool Handle(XEvent& event) {
    // The input method's share of the events (a compose sequence under way).
    if (XFilterEvent(&event, 0)) return true;
    switch (event.type) {
      case Expose: {
        const XExposeEvent& e = event.xexpose;
        exposed_ = true;
        // An exposure the server made before it drew the whole picture that
        // followed (the first map, when the first picture was already on its
        // way) needs the picture no more, only what is around it.
        const bool drawn_since = whole_picture_ && e.serial < whole_picture_serial_;
        Show({e.x, e.y, e.width, e.height}, !drawn_since);
        return true;
      }
      case ConfigureNotify:
        if (event.xconfigure.width != window_w_ || event.xconfigure.height != window_h_) {
          window_w_ = event.xconfigure.width;
          window_h_ = event.xconfigure.height;
          whole_picture_ = false;  // the server dropped what the window showed
          Retarget();
        }
        return true;
      case KeyPress:
        // A key before the first picture: the input method is wanted now.
        if (!im_tried_) OpenInputMethod();
        if (TakeKey(event.xkey)) ToggleFullScreen();
        return true;
      case FocusIn:
        if (ic_ != nullptr) XSetICFocus(ic_);
        return true;
      case FocusOut:
        if (ic_ != nullptr) XUnsetICFocus(ic_);
        return true;
      case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        return true;
      case ClientMessage:
        return !(event.xclient.message_type == atoms_[kWmProtocols] &&
                 static_cast<Atom>(event.xclient.data.l[0]) == atoms_[kWmDeleteWindow]);
      default:
        return true;
    }
  }

  // The key's bytes into pending_; true for the switch to or from full
  // screen. (The switch is made by the caller, once the key's text is gone:
  // a call into Xlib may jump out of this frame.)
  bool TakeKey(XKeyEvent& press) {
    char text[64];
    KeySym sym = NoSymbol;
    int length = 0;
    if (ic_ != nullptr) {
      Status status = 0;
      length = Xutf8LookupString(ic_, &press, text, sizeof text, &sym, &status);
      if (status != XLookupKeySym && status != XLookupBoth) sym = NoSymbol;
      if (status != XLookupChars && status != XLookupBoth) length = 0;
    } else {
      length = XLookupString(&press, text, sizeof text, &sym, nullptr);
    }
    const PcKey key = PcKeyOf(sym, press.state, std::string(text, std::max(length, 0)));
    if (key.bytes.size() == 2 && key.bytes[0] == '\0') {
      // An extended key goes whole or not at all.
      if (pending_.size() + 2 <= kTypeAheadBytes) {
        pending_.push_back(0);
        pending_.push_back(static_cast<unsigned char>(key.bytes[1]));
      }
    } else {
      for (const char byte : key.bytes) {
        if (pending_.size() < kTypeAheadBytes) pending_.push_back(static_cast<unsigned char>(byte));
      }
    }
    return key.full_screen;
  }

  void ToggleFullScreen() {
    if (covering_ || !WindowManagerRuns()) {
      ToggleCovering();
      return;
    }
    // The window manager's conventions: a request to toggle the state.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window_;
    request.xclient.message_type = atoms_[kNetWmState];
    request.xclient.format = 32;
    request.xclient.data.l[0] = 2;  // toggle
    request.xclient.data.l[1] = static_cast<long>(atoms_[kNetWmStateFullscreen]);
    request.xclient.data.l[3] = 1;  // from an application
    XSendEvent(display_, RootWindow(display_, screen_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display_);
  }

  // A window manager that follows the desktop conventions names its own
  // window in this property of the root window.
  bool WindowManagerRuns() {
    return RootProperty(atoms_[kNetSupportingWmCheck], XA_WINDOW, 1).size() == 1;
  }

  // Full screen where no window manager would answer the request: the window
  // itself is moved over the whole display, and back to where it was.
  void ToggleCovering() {
    if (!covering_) {
      Window root = 0;
      int x = 0;
      int y = 0;
      unsigned w = 0;
      unsigned h = 0;
      unsigned border = 0;
      unsigned depth = 0;
      if (!XGetGeometry(display_, window_, &root, &x, &y, &w, &h, &border, &depth)) return;
      windowed_ = {x, y, static_cast<int>(w), static_cast<int>(h)};
      XMoveResizeWindow(display_, window_, 0, 0,
                        static_cast<unsigned>(DisplayWidth(display_, screen_)),
                        static_cast<unsigned>(DisplayHeight(display_, screen_)));
      XRaiseWindow(display_, window_);
    } else {
      XMoveResizeWindow(display_, window_, windowed_.x, windowed_.y,
                        static_cast<unsigned>(windowed_.w), static_cast<unsigned>(windowed_.h));
    }
    covering_ = !covering_;
    XFlush(display_);
  }

  // The rows of the framebuffer that changed, through the palette into the
  // server's pixmap, and that band scaled into the window.
  void Draw() {
    if (window_ == 0 || shown_ == nullptr || shown_->pixels.empty()) return;
    const Framebuffer& s = *shown_;
    if (source_ == 0 || s.width != picture_w_ || s.height != picture_h_) {
      MakePicture(s.width, s.height);
    }
    if (image_ == nullptr || image_->data == nullptr) return;
    int first = 0;
    int last = 0;
    if (!shown_picture_.ChangedRows(s, &first, &last)) return;
    // The server may still be reading the shared image of the last picture.
    if (segment_attached_ && put_pending_) XSync(display_, False);
    std::uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
      colours[i] = Channel(s.palette[i].r, visual_->red_mask) |
                   Channel(s.palette[i].g, visual_->green_mask) |
                   Channel(s.palette[i].b, visual_->blue_mask);
    }
    uploaded_ = true;
    // The whole picture from here on: the requests from this serial on draw it.
    if (first == 0 && last == s.height - 1) {
      whole_picture_ = true;
      whole_picture_serial_ = NextRequest(display_);
    }
    // Rows of one colour (most of a screen of text) are filled by the server
    // in the pixmap and in the window: nothing to turn into pixels, send or
    // scale for them. Where the window's rows are no whole multiple of the
    // picture's, every row is scaled, so that each window row shows the same
    // picture row as in an expose.
    const int row_scale = target_.h % s.height == 0 ? target_.h / s.height : 0;
    uniform_.resize(static_cast<std::size_t>(s.height));
    for (int y = first; y <= last; ++y) uniform_[y] = row_scale > 0 ? UniformColour(s, y) : -1;
    for (int y = first; y <= last;) {
      int end = y + 1;
      while (end <= last && uniform_[end] == uniform_[y]) ++end;
      if (uniform_[y] >= 0) {
        FillRows(y, end, 0, s.width, colours[uniform_[y]], row_scale);
      } else {
        SendRows(s, y, end, colours, row_scale);
      }
      y = end;
    }
    XFlush(display_);
    if (attach_unconfirmed_) ConfirmSharedMemory();
  }

  // The colour number of row y when the whole row has it, else -1.
  static int UniformColour(const Framebuffer& s, int y) {
    const std::uint8_t* in = s.pixels.data() + static_cast<std::size_t>(y) * s.width;
    for (int x = 1; x < s.width; ++x) {
      if (in[x] != in[0]) return -1;
    }
    return in[0] & 15;
  }

  // The picture's rows from..to and columns left..right (exclusive), all of
  // the colour `pixel`, filled in the pixmap and in the window, whose rows
  // and columns are row_scale times as many.
  void FillRows(int from, int to, int left, int right, std::uint32_t pixel, int row_scale) {
    const int x0 = left * target_.w / picture_w_;
    const int x1 = right * target_.w / picture_w_;
    XSetForeground(display_, fill_gc_, pixel);
    XFillRectangle(display_, pixmap_, fill_gc_, left, from, static_cast<unsigned>(right - left),
                   static_cast<unsigned>(to - from));
    XFillRectangle(display_, window_, fill_gc_, target_.x + x0, target_.y + from * row_scale,
                   static_cast<unsigned>(x1 - x0), static_cast<unsigned>((to - from) * row_scale));
  }

  // Picture rows from..to (exclusive) through the palette into the pixmap,
  // and scaled from there into the window. Where the window's rows and
  // columns are whole multiples of the picture's (row_scale), the columns at
  // either side that are all of the first pixel's colour in every row (the
  // margins of a screen of text) are filled like a row of one colour.
  void SendRows(const Framebuffer& s, int from, int to, const std::uint32_t* colours,
                int row_scale) {
    int left = 0;
    int right = s.width;
    const int column_scale = target_.w % s.width == 0 ? target_.w / s.width : 0;
    if (row_scale > 0 && column_scale > 0) {
      const std::uint8_t plain = s.pixels[static_cast<std::size_t>(from) * s.width];
      left = right;
      right = 0;
      for (int y = from; y < to; ++y) {
        const std::uint8_t* in = s.pixels.data() + static_cast<std::size_t>(y) * s.width;
        int x0 = 0;
        while (x0 < left && in[x0] == plain) ++x0;
        int x1 = s.width;
        while (x1 > right && in[x1 - 1] == plain) --x1;
        left = std::min(left, x0);
        right = std::max(right, x1);
      }
      if (right <= left) {  // every row of the first pixel's colour after all
        FillRows(from, to, 0, s.width, colours[plain & 15], row_scale);
        return;
      }
      if (left > 0) FillRows(from, to, 0, left, colours[plain & 15], row_scale);
      if (right < s.width) FillRows(from, to, right, s.width, colours[plain & 15], row_scale);
    }
    for (int y = from; y < to; ++y) {
      auto* out = reinterpret_cast<std::uint32_t*>(image_->data + static_cast<std::size_t>(y) *
                                                                      image_->bytes_per_line);
      const std::uint8_t* in = s.pixels.data() + static_cast<std::size_t>(y) * s.width;
      for (int x = left; x < right; ++x) out[x] = colours[in[x] & 15];
    }
    const auto columns = static_cast<unsigned>(right - left);
    const auto rows = static_cast<unsigned>(to - from);
    if (segment_attached_) {
      XShmPutImage(display_, pixmap_, gc_, image_, left, from, left, from, columns, rows, False);
      put_pending_ = true;
    } else {
      XPutImage(display_, pixmap_, gc_, image_, left, from, left, from, columns, rows);
    }
    // The window's part those picture rows and columns fill.
    const int top = from * target_.h / s.height;
    const int bottom = (to * target_.h + s.height - 1) / s.height;
    const int x0 = left * target_.w / s.width;
    const int x1 = (right * target_.w + s.width - 1) / s.width;
    Show({target_.x + x0, target_.y + top, x1 - x0, bottom - top});
  }

  // After the first picture has gone (the round trip costs it nothing): was
  // the shared memory attached? If not, the picture goes without it, again.
  void ConfirmSharedMemory() {
    XSync(display_, False);
    attach_unconfirmed_ = false;
    put_pending_ = false;
    // Gone from the system as soon as both sides have let it go.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!shm_refused) return;
    use_shm_ = false;
    MakePicture(picture_w_, picture_h_);
    Draw();
  }

  // The window's part `area`: the picture where it lies (unless with_picture
  // is false), black elsewhere (all of it black until there is a picture).
  void Show(const Rect& area, bool with_picture = true) {
    const bool picture = source_ != 0 && uploaded_;
    const Rect inside = picture ? target_ : Rect{};
    // Up to four bands of the area around the picture.
    const int top = std::clamp(inside.y, area.y, area.y + area.h);
    const int bottom = std::clamp(inside.y + inside.h, top, area.y + area.h);
    const int left = std::clamp(inside.x, area.x, area.x + area.w);
    const int right = std::clamp(inside.x + inside.w, left, area.x + area.w);
    XRectangle around[4];
    int count = 0;
    auto add = [&](int x, int y, int w, int h) {
      if (w > 0 && h > 0) {
        around[count++] = {static_cast<short>(x), static_cast<short>(y),
                           static_cast<unsigned short>(w), static_cast<unsigned short>(h)};
      }
    };
    if (bottom <= top || right <= left) {
      add(area.x, area.y, area.w, area.h);
    } else {
      add(area.x, area.y, area.w, top - area.y);
      add(area.x, bottom, area.w, area.y + area.h - bottom);
      add(area.x, top, left - area.x, bottom - top);
      add(right, top, area.x + area.w - right, bottom - top);
    }
    if (count > 0) XFillRectangles(display_, window_, window_gc_, around, count);
    if (!picture || !with_picture) return;
    const int x0 = std::max(area.x, target_.x);
    const int y0 = std::max(area.y, target_.y);
    const int x1 = std::min(area.x + area.w, target_.x + target_.w);
    const int y1 = std::min(area.y + area.h, target_.y + target_.h);
    if (x1 <= x0 || y1 <= y0) return;
    XRenderComposite(display_, PictOpSrc, source_, 0, window_picture_, x0 - target_.x,
                     y0 - target_.y, 0, 0, x0, y0, static_cast<unsigned>(x1 - x0),
                     static_cast<unsigned>(y1 - y0));
  }

  void ReleasePicture() {
    if (source_ != 0) XRenderFreePicture(display_, source_);
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    if (fill_gc_ != nullptr) XFreeGC(display_, fill_gc_);
    fill_gc_ = nullptr;
    if (pixmap_ != 0) XFreePixmap(display_, pixmap_);
    source_ = 0;
    gc_ = nullptr;
    pixmap_ = 0;
    if (image_ != nullptr) {
      if (segment_attached_) {
        if (attach_unconfirmed_) shmctl(segment_.shmid, IPC_RMID, nullptr);
        if (!shm_refused) XShmDetach(display_, &segment_);
        XSync(display_, False);
        shmdt(segment_.shmaddr);
        attach_unconfirmed_ = false;
        segment_attached_ = false;
        image_->data = nullptr;
      }
      XDestroyImage(image_);  // frees the data of an image of our own
      image_ = nullptr;
    }
    put_pending_ = false;
  }

  // The display is gone: Xlib's records of the graphics contexts can only be
  // let go by calls that write to the dead connection, so they stay, where
  // they can still be reached, for the little time left to the program. The
  // image is our memory alone.
  void KeepAfterLoss() {
    kept_after_loss[0] = gc_;
    kept_after_loss[1] = fill_gc_;
    kept_after_loss[2] = window_gc_;
    if (image_ != nullptr) {
      if (segment_attached_) image_->data = nullptr;  // the shared memory, let go below
      XDestroyImage(image_);
      image_ = nullptr;
    }
  }

  void Release() {
    ReleasePicture();
    if (window_picture_ != 0) XRenderFreePicture(display_, window_picture_);
    if (window_gc_ != nullptr) XFreeGC(display_, window_gc_);
    if (ic_ != nullptr) XDestroyIC(ic_);
    if (im_ != nullptr) XCloseIM(im_);
    if (window_ != 0) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  const WindowHost host_;
  Display* const display_;
  const int screen_;
  Visual* const visual_;
  const int depth_;
  XRenderPictFormat* const format_;
  const int wake_fd_;
  bool use_shm_;  // the picture goes through shared memory, until the server refuses it
  Atom atoms_[kAtomCount] = {};
  Window window_ = 0;
  GC window_gc_ = nullptr;  // black, for what is around the picture
  long event_mask_ = 0;
  int window_w_ = 0;
  int window_h_ = 0;
  bool im_tried_ = false;
  XIM im_ = nullptr;
  XIC ic_ = nullptr;
  bool exposed_ = false;  // the window has been shown
  // The whole picture was drawn into the window at its present size, by the
  // requests from whole_picture_serial_ on.
  bool whole_picture_ = false;
  unsigned long whole_picture_serial_ = 0;
  DisplayGuard guard_;
  const Framebuffer* shown_ = nullptr;
  std::deque<int> pending_;

  // The picture: the image filled here, the server's pixmap it goes to, and
  // the pictures the server scales from and into.
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool segment_attached_ = false;
  bool attach_unconfirmed_ = false;  // the server has not yet said whether it attached it
  bool put_pending_ = false;         // the server may not have read the shared image yet
  bool uploaded_ = false;            // the pixmap holds a picture
  Pixmap pixmap_ = 0;
  GC gc_ = nullptr;
  GC fill_gc_ = nullptr;  // fills rows of one colour, in the pixmap and the window
  Picture source_ = 0;
  Picture window_picture_ = 0;
  int picture_w_ = 0;
  int picture_h_ = 0;
  Rect target_;
  std::vector<int> uniform_;    // Draw: each row's one colour, or -1
  ShownPicture shown_picture_;  // the picture last sent
  // Full screen without a window manager: the window covers the display, and
  // windowed_ is where it was.
  bool covering_ = false;
  Rect windowed_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) Backend* TaviluOpenWindow(
    const WindowHost* host) {
  // A write to a broken display connection must not end the program before
  // the dataset is saved.
  signal(SIGPIPE, SIG_IGN);
  XSetErrorHandler(NoteXError);
  XSetIOErrorHandler(DisplayConnectionLost);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "X11: no display can be opened (DISPLAY=%s)\n",
                 name != nullptr ? name : "");
    return nullptr;
  }
  // The picture is made of 32-bit pixels of a TrueColor visual, which XRender
  // scales; a display without them is left to the SDL window.
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  bool pixels_of_32_bits = false;
  int format_count = 0;
  if (XPixmapFormatValues* formats = XListPixmapFormats(display, &format_count)) {
    for (int i = 0; i < format_count; ++i) {
      if (formats[i].depth == depth && formats[i].bits_per_pixel == 32) pixels_of_32_bits = true;
    }
    XFree(formats);
  }
  int event_base = 0;
  int error_base = 0;
  XRenderPictFormat* format = nullptr;
  const char* missing = nullptr;
  if (visual->c_class != TrueColor || !pixels_of_32_bits) {
    missing = "a TrueColor visual of 32-bit pixels";
  } else if (!XRenderQueryExtension(display, &event_base, &error_base) ||
             (format = XRenderFindVisualFormat(display, visual)) == nullptr) {
    missing = "the XRender extension";
  }
  if (missing != nullptr) {
    std::fprintf(stderr, "X11: the display lacks %s\n", missing);
    XCloseDisplay(display);
    return nullptr;
  }
  // Shared memory where the server runs on this machine (a local socket)
  // and has the extension.
  sockaddr_storage address{};
  socklen_t address_size = sizeof address;
  int shm_event = 0;
  int shm_error = 0;
  const bool use_shm = getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address),
                                   &address_size) == 0 &&
                       address.ss_family == AF_UNIX &&
                       XQueryExtension(display, "MIT-SHM", &shm_opcode, &shm_event, &shm_error);
  const int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0) {
    std::fprintf(stderr, "X11: eventfd: %s\n", std::strerror(errno));
    XCloseDisplay(display);
    return nullptr;
  }
  return new X11Backend(*host, display, format, use_shm, wake_fd);
}
