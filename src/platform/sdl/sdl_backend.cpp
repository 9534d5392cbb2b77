// The SDL2 window. The picture is the framebuffer through the adapter's
// palette, scaled by a whole number where the window allows (2x for the
// 640-pixel modes at the start) and always shown at 4:3, as a PC monitor
// showed every mode. Waiting for a key blocks in SDL_WaitEvent: no polling.
//
// Keys become the PC's bytes: printable ASCII from the text input, Enter 13,
// Esc 27, Backspace 8, Tab 9, Ctrl+letter 1..26, and the extended keys as 0
// followed by their scan codes. Alt+Enter switches full screen on and off.
// Keys typed during a pause are kept for the next key reads, as the PC's
// keyboard buffer kept them.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <cstdio>
#include <deque>
#include <vector>

#include "platform/keyboard.h"
#include "platform/platform.h"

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

class SdlBackend : public Backend {
 public:
  SdlBackend(SDL_Window* window, SDL_Renderer* renderer, Uint32 wake_event)
      : window_(window), renderer_(renderer), wake_event_(wake_event) {}

  ~SdlBackend() override {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  void Start(const std::string& title, const Framebuffer& screen) override {
    SDL_SetWindowTitle(window_, title.c_str());
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 screen.width, screen.height);
    if (texture_ == nullptr) std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    int scale = 2;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable) == 0) {
      while (scale > 1 &&
             (screen.width * scale > usable.w || screen.width * scale * 3 / 4 > usable.h)) {
        --scale;
      }
    }
    SDL_SetWindowSize(window_, screen.width * scale, screen.width * scale * 3 / 4);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    SDL_StartTextInput();
    Present(screen);
  }

  void Present(const Framebuffer& screen) override {
    shown_ = &screen;
    Repaint();
  }

  int WaitKey() override {
    while (pending_.empty()) {
      SDL_Event event;
      if (SDL_WaitEvent(&event) == 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return kQuit;
      }
      if (!Handle(event)) return kQuit;
    }
    const int key = pending_.front();
    pending_.pop_front();
    return key;
  }

  bool Pause(int seconds) override {
    const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(seconds) * 1000;
    for (;;) {
      const Uint64 now = SDL_GetTicks64();
      if (now >= deadline) return true;
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(deadline - now)) != 0 && !Handle(event)) {
        return false;
      }
    }
  }

  void Wake() override {
    SDL_Event event{};
    event.type = wake_event_;
    SDL_PushEvent(&event);
  }

  void Stop() override {
    shown_ = nullptr;
    SDL_StopTextInput();
    SDL_HideWindow(window_);
  }

 private:
  // One event: keys go to pending_, the window is repainted when it needs it.
  // false when the event ends the program (the window closed, or a wake-up
  // that carries a quit request).
  bool Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Repaint();
        }
        return true;
      case SDL_KEYDOWN:
        KeyDown(event.key.keysym);
        return true;
      case SDL_TEXTINPUT:
        for (const char* p = event.text.text; *p != '\0'; ++p) {
          const auto byte = static_cast<unsigned char>(*p);
          if (byte >= 32 && byte < 127) Deliver(byte);
        }
        return true;
      default:
        if (event.type == wake_event_) return !QuitRequested();
        return true;
    }
  }

  void KeyDown(const SDL_Keysym& key) {
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    switch (key.sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        if (alt) {
          ToggleFullScreen();
        } else {
          Deliver(kKeyEnter);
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
    if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) {
      Deliver(key.sym - SDLK_a + 1);
      return;
    }
    const int scan = ScanCodeOf(key.sym);
    if (scan >= 0 && pending_.size() + 2 <= kTypeAheadBytes) {
      pending_.push_back(0);
      pending_.push_back(scan);
    }
  }

  void Deliver(int byte) {
    if (pending_.size() < kTypeAheadBytes) pending_.push_back(byte);
  }

  void ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Repaint();
  }

  // The framebuffer through its palette into the texture, then onto the
  // largest 4:3 area of the window, a whole multiple of the mode's width
  // when one fits.
  void Repaint() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (shown_ != nullptr && texture_ != nullptr && !shown_->pixels.empty()) {
      const Framebuffer& s = *shown_;
      argb_.resize(s.pixels.size());
      for (std::size_t i = 0; i < s.pixels.size(); ++i) {
        const Rgb& c = s.palette[s.pixels[i] & 15];
        argb_[i] = 0xFF000000u | (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b;
      }
      SDL_UpdateTexture(texture_, nullptr, argb_.data(), s.width * 4);
      int out_w = 0;
      int out_h = 0;
      SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
      int scale = 1;
      while (s.width * (scale + 1) <= out_w && s.width * (scale + 1) * 3 / 4 <= out_h) ++scale;
      SDL_Rect target;
      if (s.width * scale <= out_w && s.width * scale * 3 / 4 <= out_h) {
        target.w = s.width * scale;
      } else {
        target.w = out_w * 3 <= out_h * 4 ? out_w : out_h * 4 / 3;
      }
      target.h = target.w * 3 / 4;
      target.x = (out_w - target.w) / 2;
      target.y = (out_h - target.h) / 2;
      SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  Uint32 wake_event_;
  const Framebuffer* shown_ = nullptr;
  std::deque<int> pending_;
  std::vector<Uint32> argb_;
};

std::unique_ptr<Backend> CreateSdlBackend() {
  // Our own thread takes SIGINT, SIGTERM and SIGHUP (CatchQuitSignals).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return nullptr;
  }
  const Uint32 wake_event = SDL_RegisterEvents(1);
  SDL_Window* window = SDL_CreateWindow("Tavilu", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        1280, 960, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (wake_event == static_cast<Uint32>(-1) || renderer == nullptr) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<SdlBackend>(window, renderer, wake_event);
}
