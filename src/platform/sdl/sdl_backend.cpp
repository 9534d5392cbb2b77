// The window, through SDL2: a native window on Wayland (where WAYLAND_DISPLAY
// is set, falling back to X11 when that fails) and on X11. The picture is the
// framebuffer through the adapter's palette, scaled by the largest whole
// number that fits and always shown at 4:3, as a PC monitor showed every
// mode (platform/window_picture.h). Waiting for a key blocks in
// SDL_WaitEvent: no polling.
//
// On X11 the picture goes straight into the window's surface: the CPU maps
// and scales the rows that changed since the last picture, and only those
// are sent to the X server. That is cheaper than any renderer on a machine
// without a graphics card, where SDL's default renderer (OpenGL) is a
// software rasteriser with a thread per core. On Wayland, where SDL2 has no
// window surface of its own (it would make one from a renderer's texture, at
// the window's size in points, which a scaled desktop then blurs), a
// renderer draws the framebuffer's texture at the window's size in pixels.
// TAVILU_RENDERER names an SDL renderer on either ("opengl", "opengles2",
// "software", ...), or `surface`.
//
// This file is the module tavilu-sdl.so (platform/window_module.h): it uses
// nothing of the program but what the WindowHost hands it.
//
// Keys become the PC's bytes: printable ASCII as the keyboard layout types
// it, Enter 13, Esc 27, Backspace 8, Tab 9, Ctrl+letter 1..26, and the
// extended keys as 0 followed by their scan codes. Alt+Enter switches full
// screen on and off, once a press. Keys typed during a pause are kept for the
// next key reads, as the PC's keyboard buffer kept them.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/sdl/display_guard.h"
#include "platform/sdl/window_system.h"
#include "platform/window_picture.h"

// As many bytes as the PC's keyboard buffer held keys; more are dropped.
static constexpr std::size_t kTypeAheadBytes = 32;

static int ScanCodeOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_F1:
      return kScanF1;
    case SDLK_F2:
      return kScanF2;
    case SDLK_F3:
      return kScanF3;
    case SDLK_F4:
      return kScanF4;
    case SDLK_F5:
      return kScanF5;
    case SDLK_F6:
      return kScanF6;
    case SDLK_F7:
      return kScanF7;
    case SDLK_F8:
      return kScanF8;
    case SDLK_F9:
      return kScanF9;
    case SDLK_F10:
      return kScanF10;
    case SDLK_UP:
      return kScanUp;
    case SDLK_DOWN:
      return kScanDown;
    case SDLK_LEFT:
      return kScanLeft;
    case SDLK_RIGHT:
      return kScanRight;
    case SDLK_HOME:
      return kScanHome;
    case SDLK_END:
      return kScanEnd;
    case SDLK_PAGEUP:
      return kScanPgUp;
    case SDLK_PAGEDOWN:
      return kScanPgDn;
    case SDLK_INSERT:
      return kScanIns;
    case SDLK_DELETE:
      return kScanDel;
    default:
      return -1;
  }
}

// Whether the keyboard layout in use types Latin letters (a German or French
// one does, a Russian or Greek one does not).
static bool LayoutHasLatinLetters() {
  for (int code = SDL_SCANCODE_A; code <= SDL_SCANCODE_Z; ++code) {
    const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(code));
    if (key >= SDLK_a && key <= SDLK_z) return true;
  }
  return false;
}

// Xlib's IO error handler: back to the backend call that was in the library
// (display_guard.h).
static int DisplayConnectionLost(void* /*display*/) { DisplayGuard::JumpBack(); }

// Installs the handler in the X library that SDL loaded (when SDL uses X11).
static void CatchDisplayLoss() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(LoadedSymbol("libX11.so.6", "XSetIOErrorHandler"));
  if (set != nullptr) set(DisplayConnectionLost);
}

// ALSA's library writes its own lines to stderr when it finds no sound card
// (SDL tries it where no sound server runs); the console is to hold the one
// line that says the program is silent. The library is the one SDL loads
// (the same soname), so its error handler is ours before SDL opens it.
static void SilentAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/,
                            int /*err*/, const char* /*format*/, ...) {}

static void QuietenAlsa() {
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;  // no ALSA: nothing to quieten; stays loaded otherwise
  auto set_handler =
      reinterpret_cast<int (*)(ErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set_handler != nullptr) set_handler(SilentAlsaError);
}

class SdlBackend : public Backend {
 public:
  SdlBackend(const WindowHost& host, Uint32 wake_event, std::string renderer)
      : host_(host), wake_event_(wake_event), renderer_name_(std::move(renderer)) {}

  ~SdlBackend() override {
    // The sound has nothing to do with the display: it is closed also when
    // the display is gone.
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (guard_.lost()) return;
    guard_.Run([this] {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
      if (window_ != nullptr) SDL_DestroyWindow(window_);
      SDL_Quit();
    });
  }

  void Start(const std::string& title, const Framebuffer& screen) override {
    const char* title_text = title.c_str();
    guard_.Run([&] { OpenWindow(title_text, screen); });
  }

  void Present(const Framebuffer& screen) override {
    shown_ = &screen;
    guard_.Run([this] { Repaint(false); });
  }

  int WaitKey() override { return WaitKeyUntil(std::nullopt); }

  int WaitKeyFor(int milliseconds) override {
    return WaitKeyUntil(SDL_GetTicks64() + static_cast<Uint64>(std::max(0, milliseconds)));
  }

  bool Pause(int seconds) override {
    bool go_on = true;
    guard_.Run([&] {
      const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(seconds) * 1000;
      for (;;) {
        const Uint64 now = SDL_GetTicks64();
        if (now >= deadline) return;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(deadline - now)) != 0 && !Handle(event)) {
          go_on = false;
          return;
        }
      }
    });
    return go_on && !guard_.lost();
  }

  void Wake() override {
    if (guard_.lost()) return;
    SDL_Event event{};
    event.type = wake_event_;
    SDL_PushEvent(&event);
  }

  void Stop() override {
    shown_ = nullptr;
    guard_.Run([this] {
      if (window_ != nullptr) SDL_HideWindow(window_);
    });
  }

  bool DisplayLost() const override { return guard_.lost(); }

  // The sound device is opened at the first sound, on the speaking thread;
  // a new sound clears what was still queued.
  void PlaySound(const std::vector<std::int16_t>& samples, int rate) override {
    std::lock_guard<std::mutex> lock(sound_mutex_);
    if (audio_ == 0 && !audio_failed_) OpenAudio(rate);
    if (audio_ == 0 || rate != audio_rate_) return;
    SDL_ClearQueuedAudio(audio_);
    SDL_QueueAudio(audio_, samples.data(), static_cast<Uint32>(samples.size() * 2));
  }

  // SDL keeps a block for every thread that calls it (its error text), freed
  // by itself only for the threads it made.
  void SoundThreadEnds() override { SDL_TLSCleanup(); }

 private:
  // The next key byte, kQuit, or (with a deadline, in SDL's ticks)
  // kTimedOut once the deadline passes without one.
  int WaitKeyUntil(std::optional<Uint64> deadline) {
    while (pending_.empty()) {
      int wait_ms = 0;
      if (deadline.has_value()) {
        const Uint64 now = SDL_GetTicks64();
        if (now >= *deadline) return kTimedOut;
        wait_ms = static_cast<int>(*deadline - now);
      }
      bool go_on = true;
      guard_.Run([&] {
        SDL_Event event;
        if (!deadline.has_value()) {
          if (SDL_WaitEvent(&event) == 0) {
            std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
            go_on = false;
            return;
          }
          go_on = Handle(event);
        } else if (SDL_WaitEventTimeout(&event, wait_ms) != 0) {
          go_on = Handle(event);
        }
      });
      if (!go_on || guard_.lost()) return kQuit;
    }
    const int key = pending_.front();
    pending_.pop_front();
    return key;
  }

  // The window at the largest whole multiple of the picture that fits the
  // usable area of the screen it opens on, in the middle of it.
  void OpenWindow(const char* title, const Framebuffer& screen) {
    const int display = 0;
    SDL_Rect usable{0, 0, screen.width, screen.width * 3 / 4};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) {
      SDL_GetDisplayBounds(display, &usable);
    }
    const int scale = std::max(1, WholeMultipleWithin(screen.width, usable.w, usable.h));
    // Made at its size and place and shown at once: every later change of
    // size or place waits on the window manager's answer.
    const int w = screen.width * scale;
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                               SDL_WINDOWPOS_CENTERED_DISPLAY(display), w, w * 3 / 4,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
      std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
      return;
    }
    // A scaled desktop (Wayland at 200%) counts the window in points of
    // several pixels each: the multiple is of the screen's pixels.
    int pixels_w = 0;
    int pixels_h = 0;
    SDL_GetWindowSizeInPixels(window_, &pixels_w, &pixels_h);
    if (pixels_w > w) {
      const double ratio = static_cast<double>(pixels_w) / w;
      const int sharp =
          std::max(1, WholeMultipleWithin(screen.width, static_cast<int>(usable.w * ratio),
                                          static_cast<int>(usable.h * ratio)));
      const int points_w = static_cast<int>(screen.width * sharp / ratio + 0.5);
      SDL_SetWindowSize(window_, points_w, points_w * 3 / 4);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                            SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool wayland = driver != nullptr && std::strcmp(driver, "wayland") == 0;
    if (!renderer_name_.empty() || wayland) {
      if (!renderer_name_.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer_name_.c_str());
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
      if (renderer_ != nullptr) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, screen.width, screen.height);
      }
      if (texture_ == nullptr) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
      }
    }
    SDL_RaiseWindow(window_);
    // The first picture goes with the first Present, when the program waits
    // with its first screen drawn, not the empty one of the start.
    shown_ = &screen;
  }

  // One event: keys go to pending_, the window is repainted when it needs it.
  // false when the event ends the program (the window closed, or a wake-up
  // that carries a quit request).
  bool Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        // A Wayland compositor that went away is a lost display, as a broken
        // X connection is; SDL makes no call into it after that.
        if (window_ != nullptr && WaylandConnectionBroken(window_)) guard_.MarkLost();
        return false;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) surface_ = nullptr;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Repaint(true);
        }
        return true;
      case SDL_KEYMAPCHANGED:
        latin_layout_.reset();
        return true;
      case SDL_KEYDOWN:
        KeyDown(event.key);
        return true;
      case SDL_TEXTINPUT:
        // Only ASCII: a byte of 0x80 or above would be read as half of a
        // GB2312 code. An accented letter or a Cyrillic one is dropped whole.
        for (const char* p = event.text.text; *p != '\0'; ++p) {
          const auto byte = static_cast<unsigned char>(*p);
          if (byte >= 32 && byte < 127) Deliver(byte);
        }
        return true;
      default:
        if (event.type == wake_event_) return !host_.quit_requested();
        return true;
    }
  }

  void KeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& key = event.keysym;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    switch (key.sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        if (!alt) {
          Deliver(kKeyEnter);
        } else if (event.repeat == 0) {
          // Once a press: a held Alt+Enter repeats, and must not flicker.
          ToggleFullScreen();
        }
        return;
      case SDLK_ESCAPE:
        Deliver(kKeyEsc);
        return;
      case SDLK_BACKSPACE:
        Deliver(kKeyBackspace);
        return;
      case SDLK_TAB:
        Deliver(kKeyTab);
        return;
      default:
        break;
    }
    if (ctrl && !alt) {
      if (const int letter = CtrlLetter(key); letter != 0) {
        Deliver(letter - 'a' + 1);
        return;
      }
    }
    const int scan = ScanCodeOf(key.sym);
    if (scan >= 0 && pending_.size() + 2 <= kTypeAheadBytes) {
      pending_.push_back(0);
      pending_.push_back(scan);
    }
  }

  // The letter of Ctrl+letter: the one the layout's key shows where the
  // layout has Latin letters (Ctrl+Z is Ctrl+Z on a German keyboard too), else
  // the one at the key's place on a US keyboard (Ctrl+R on a Russian one is
  // the key where R would be). 0 for a key that is no letter.
  int CtrlLetter(const SDL_Keysym& key) {
    if (!latin_layout_.has_value()) latin_layout_ = LayoutHasLatinLetters();
    if (*latin_layout_) return key.sym >= SDLK_a && key.sym <= SDLK_z ? key.sym : 0;
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
      return 'a' + (key.scancode - SDL_SCANCODE_A);
    }
    return 0;
  }

  void Deliver(int byte) {
    if (pending_.size() < kTypeAheadBytes) pending_.push_back(byte);
  }

  bool FullScreen() const {
    return covering_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  }

  void ToggleFullScreen() {
    if (covering_ || !WindowManagerRuns(window_)) {
      ToggleCovering();
      return;
    }
    SDL_SetWindowFullscreen(window_, FullScreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Repaint(true);
  }

  // Full screen where no window manager would answer the request (SDL would
  // then take the window for the display's size while it stays as it was,
  // and the picture would be cut): the window itself is moved over the whole
  // display, and back to where it was.
  void ToggleCovering() {
    if (!covering_) {
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) != 0) return;
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
    } else {
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    }
    covering_ = !covering_;
    Repaint(true);
  }

  SDL_Rect TargetIn(const Framebuffer& s, int out_w, int out_h) const {
    const PictureArea area = PictureAreaIn(s.width, out_w, out_h, FullScreen());
    return SDL_Rect{area.x, area.y, area.w, area.h};
  }

  // exposed: the window system lost what the window showed.
  void Repaint(bool exposed) {
    if (window_ == nullptr) return;
    if (renderer_ != nullptr) {
      RepaintWithRenderer(exposed);
    } else {
      RepaintSurface(exposed);
    }
  }

  // The picture straight into the window's surface: the rows that changed
  // since the last picture are mapped, scaled and sent; an expose sends the
  // surface again as it is, and a new surface size redoes all of it.
  void RepaintSurface(bool exposed) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    if (shown_ == nullptr || shown_->pixels.empty()) {
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
      SDL_UpdateWindowSurface(window_);
      surface_w_ = 0;  // the picture is to be drawn again in full
      return;
    }
    const Framebuffer& s = *shown_;
    const SDL_Rect target = TargetIn(s, surface->w, surface->h);
    if (surface->format->BytesPerPixel != 4) {
      BlitThroughArgb(surface, target);
      return;
    }
    // A new surface (SDL makes one after every change of the window's size,
    // even back to the same size) holds nothing yet.
    const bool resized = surface != surface_ || surface->w != surface_w_ ||
                         surface->h != surface_h_ || target.w != target_.w || target.h != target_.h;
    if (resized) {
      Prefault(surface);
      surface_ = surface;
      surface_w_ = surface->w;
      surface_h_ = surface->h;
      target_ = target;
      FillBorders(surface, target);
      x_map_.resize(static_cast<std::size_t>(target.w));
      for (int x = 0; x < target.w; ++x) x_map_[x] = x * s.width / target.w;
      shown_picture_.Forget();  // every row is to be drawn
    }
    int first = 0;
    int last = 0;
    const bool changed = shown_picture_.ChangedRows(s, &first, &last);
    int top = 0;
    int bottom = 0;
    if (changed) DrawRows(surface, s, target, first, last, &top, &bottom);
    if (resized || exposed) {
      SDL_UpdateWindowSurface(window_);
    } else if (changed) {
      const SDL_Rect band{target.x, target.y + top, target.w, bottom - top};
      SDL_UpdateWindowSurfaceRects(window_, &band, 1);
    }
  }

  // A new surface's memory (shared with the X server) is given its pages in
  // one call rather than a page fault at a time as the rows are drawn; a
  // kernel without the call leaves it to the faults.
  static void Prefault(SDL_Surface* surface) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(surface->pixels) & ~(page - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(surface->pixels) +
                    static_cast<std::uintptr_t>(surface->h) * surface->pitch;
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)surface;
#endif
  }

  // Black around the picture.
  static void FillBorders(SDL_Surface* surface, const SDL_Rect& t) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect borders[4] = {{0, 0, surface->w, t.y},
                                 {0, t.y + t.h, surface->w, surface->h - t.y - t.h},
                                 {0, t.y, t.x, t.h},
                                 {t.x + t.w, t.y, surface->w - t.x - t.w, t.h}};
    for (const SDL_Rect& r : borders) {
      if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, black);
    }
  }

  // Framebuffer rows first..last through the palette into the surface,
  // scaled to the target; *top and *bottom (exclusive) are the window rows
  // drawn, relative to the target.
  void DrawRows(SDL_Surface* surface, const Framebuffer& s, const SDL_Rect& target, int first,
                int last, int* top, int* bottom) {
    Uint32 colours[16];
    for (int i = 0; i < 16; ++i) {
      colours[i] = SDL_MapRGB(surface->format, s.palette[i].r, s.palette[i].g, s.palette[i].b);
    }
    *top = (first * target.h + s.height - 1) / s.height;
    *bottom = ((last + 1) * target.h + s.height - 1) / s.height;
    // A whole multiple of the width: each pixel repeated, no column map.
    const int whole_scale = target.w % s.width == 0 ? target.w / s.width : 0;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    auto* base = static_cast<std::uint8_t*>(surface->pixels);
    int previous_y = -1;
    const Uint32* previous_row = nullptr;
    for (int ty = *top; ty < *bottom; ++ty) {
      const int y = ty * s.height / target.h;
      auto* out = reinterpret_cast<Uint32*>(base + static_cast<std::size_t>(target.y + ty) *
                                                       surface->pitch) +
                  target.x;
      if (y == previous_y) {
        std::memcpy(out, previous_row, static_cast<std::size_t>(target.w) * 4);
        continue;
      }
      const std::uint8_t* in = s.pixels.data() + static_cast<std::size_t>(y) * s.width;
      if (whole_scale == 2) {
        for (int x = 0; x < s.width; ++x) out[2 * x] = out[2 * x + 1] = colours[in[x] & 15];
      } else if (whole_scale > 0) {
        for (int x = 0; x < s.width; ++x) {
          const Uint32 c = colours[in[x] & 15];
          for (int k = 0; k < whole_scale; ++k) out[x * whole_scale + k] = c;
        }
      } else {
        for (int x = 0; x < target.w; ++x) out[x] = colours[in[x_map_[x]] & 15];
      }
      previous_y = y;
      previous_row = out;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }

  // Framebuffer rows first..last through its palette as ARGB into argb_
  // (the framebuffer's size), for a renderer's texture or a surface of
  // another pixel size.
  void FillArgb(int first, int last) {
    const Framebuffer& s = *shown_;
    argb_.resize(s.pixels.size());
    Uint32 colours[16];
    for (int i = 0; i < 16; ++i) {
      const Rgb& c = s.palette[i];
      colours[i] = 0xFF000000u | (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b;
    }
    const std::size_t from = static_cast<std::size_t>(first) * s.width;
    const std::size_t to = static_cast<std::size_t>(last + 1) * s.width;
    for (std::size_t i = from; i < to; ++i) argb_[i] = colours[s.pixels[i] & 15];
  }

  void BlitThroughArgb(SDL_Surface* surface, SDL_Rect target) {
    const Framebuffer& s = *shown_;
    FillArgb(0, s.height - 1);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        argb_.data(), s.width, s.height, 32, s.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (picture == nullptr) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_BlitScaled(picture, nullptr, surface, &target);
    SDL_FreeSurface(picture);
    SDL_UpdateWindowSurface(window_);
  }

  // The framebuffer as the renderer's texture (only the rows that changed
  // are sent), drawn at the picture's place in the window's pixels.
  void RepaintWithRenderer(bool exposed) {
    bool changed = false;
    if (shown_ != nullptr && !shown_->pixels.empty()) {
      const Framebuffer& s = *shown_;
      int first = 0;
      int last = 0;
      changed = shown_picture_.ChangedRows(s, &first, &last);
      if (changed) {
        FillArgb(first, last);
        const SDL_Rect rows{0, first, s.width, last - first + 1};
        SDL_UpdateTexture(texture_, &rows, argb_.data() + static_cast<std::size_t>(first) * s.width,
                          s.width * 4);
      }
    }
    if (!changed && !exposed) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (shown_ != nullptr && !shown_->pixels.empty()) {
      int out_w = 0;
      int out_h = 0;
      SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
      const SDL_Rect target = TargetIn(*shown_, out_w, out_h);
      SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
  }

  void OpenAudio(int rate) {
    QuietenAlsa();
    audio_started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (audio_started_) {
      SDL_AudioSpec wanted{};
      wanted.freq = rate;
      wanted.format = AUDIO_S16SYS;
      wanted.channels = 1;
      wanted.samples = 1024;
      SDL_AudioSpec got{};
      audio_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
      if (audio_ != 0) {
        audio_rate_ = got.freq;
        SDL_PauseAudioDevice(audio_, 0);
        return;
      }
    }
    audio_failed_ = true;
    std::fprintf(stderr, "Sound: %s; Tavilu stays silent.\n", SDL_GetError());
  }

  const WindowHost host_;
  const Uint32 wake_event_;
  const std::string renderer_name_;  // empty: the window surface on X11
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  DisplayGuard guard_;
  const Framebuffer* shown_ = nullptr;
  std::deque<int> pending_;
  std::vector<Uint32> argb_;
  // Whether the keyboard layout types Latin letters; found at the first
  // Ctrl+key, again after the layout changes.
  std::optional<bool> latin_layout_;
  // The picture last sent to the window (its surface or the renderer's
  // texture), and the surface's size.
  ShownPicture shown_picture_;
  const SDL_Surface* surface_ = nullptr;  // the surface the picture was drawn into
  int surface_w_ = 0;
  int surface_h_ = 0;
  SDL_Rect target_{0, 0, 0, 0};
  std::vector<int> x_map_;  // window column -> framebuffer column
  // Full screen without a window manager: the window covers the display, and
  // windowed_ is where it was.
  bool covering_ = false;
  SDL_Rect windowed_{0, 0, 0, 0};
  // The sound device, opened at the first sound (0: not open).
  std::mutex sound_mutex_;
  SDL_AudioDeviceID audio_ = 0;
  int audio_rate_ = 0;
  bool audio_started_ = false;  // SDL's audio subsystem
  bool audio_failed_ = false;
};

// Environment variables that SDL's start reads, set for the start alone and
// put back as they were, so that nothing started later (the printer's
// command) inherits them. Set on the program's own thread before SDL starts
// any of its own.
class StartEnvironment {
 public:
  void Set(const char* name, const char* value) {
    const char* was = std::getenv(name);
    saved_.push_back({name, was != nullptr, was != nullptr ? was : ""});
    setenv(name, value, 1);
  }
  ~StartEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->was_set) {
        setenv(it->name, it->value.c_str(), 1);
      } else {
        unsetenv(it->name);
      }
    }
  }

 private:
  struct Saved {
    const char* name;
    bool was_set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

// SDL's video on `driver` (null: SDL's own choice); false, with SDL's
// reason kept, when it cannot start there.
static bool StartVideo(const char* driver) {
  if (driver != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  return SDL_Init(SDL_INIT_VIDEO) == 0;
}

extern "C" __attribute__((visibility("default"))) Backend* TaviluOpenWindow(
    const WindowHost* host) {
  // Our own thread takes SIGINT, SIGTERM and SIGHUP (CatchQuitSignals).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Closing the window is one request (its close event), not a second quit
  // event after it: a save that fails brings the menu back, and only the
  // learner's next close asks whether to leave.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // A write to a broken display connection must not end the program before
  // the dataset is saved.
  signal(SIGPIPE, SIG_IGN);
  const char* chosen = std::getenv("TAVILU_RENDERER");
  std::string renderer = chosen != nullptr ? chosen : "";
  if (renderer == "surface") renderer.clear();
  // The window surface as the window system gives it (X11: a shared-memory
  // image), not a texture of a renderer that SDL would otherwise put behind
  // it after probing OpenGL, which alone takes longer than all the rest of
  // the start and starts a rasteriser's threads.
  if (renderer.empty()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  {
    StartEnvironment start;
    // The X input method reads its compose table when the window system is
    // opened: the locale's has thousands of sequences, which cost more than
    // all the rest of the start; ours holds those that give ASCII, all the
    // window takes.
    if (host->compose_file != nullptr) start.Set("XCOMPOSEFILE", host->compose_file);
    // No desktop input method between the keys and the program (our own
    // pinyin entry does the Chinese): one would hold keys back while it
    // composes, or swallow them. XMODIFIERS keeps the X input method to
    // Xlib's own compose sequences; SDL_IM_MODULE, naming neither fcitx nor
    // anything else SDL knows, leaves it IBus, and IBUS_ADDRESS, a file that
    // is not there, leaves IBus unreachable.
    start.Set("XMODIFIERS", "@im=none");
    start.Set("SDL_IM_MODULE", "none");
    start.Set("IBUS_ADDRESS", "/nonexistent/ibus-address");
    // Without a session bus SDL would try to start one (a program run for
    // nothing on every start); an address that cannot be reached spares that.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
      start.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    }
    // A native Wayland window where the desktop is Wayland's, X11 where that
    // fails (or is all there is); SDL_VIDEODRIVER, when the learner sets it,
    // decides alone.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* display = std::getenv("DISPLAY");
    bool started = false;
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
      started = StartVideo(nullptr);
    } else {
      if (wayland != nullptr && *wayland != '\0') started = StartVideo("wayland");
      if (!started && (display != nullptr || wayland == nullptr)) started = StartVideo("x11");
    }
    if (!started) {
      std::string displays;
      for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        if (const char* value = std::getenv(name); value != nullptr) {
          displays += std::string(displays.empty() ? "" : ", ") + name + "=" + value;
        }
      }
      std::fprintf(
          stderr, "SDL: no display can be opened (%s): %s\n",
          displays.empty() ? "neither WAYLAND_DISPLAY nor DISPLAY is set" : displays.c_str(),
          SDL_GetError());
      return nullptr;
    }
  }
  // Text comes from the key events as the layout types them, not from a
  // desktop's input method: on Wayland, text input switched on would hand
  // the keys to the compositor's one.
  SDL_StopTextInput();
  SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
  const Uint32 wake_event = SDL_RegisterEvents(1);
  if (wake_event == static_cast<Uint32>(-1)) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    SDL_Quit();
    return nullptr;
  }
  CatchDisplayLoss();
  return new SdlBackend(*host, wake_event, renderer);
}
