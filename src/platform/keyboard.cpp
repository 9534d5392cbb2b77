// The keyboard: keys queued by the program's own tests first, then the
// backend's. The screen is presented before the program blocks, so what the
// user looks at while deciding on a key is always the current picture.
#include "platform/keyboard.h"

#include <algorithm>
#include <deque>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"

static std::deque<std::uint8_t>& Queue() {
  static std::deque<std::uint8_t> queue;
  return queue;
}

// The next byte: a queued one, else the backend's; -1 once `milliseconds`
// pass without one (-1: waits for ever).
static int NextByte(int milliseconds = -1) {
  std::deque<std::uint8_t>& queue = Queue();
  if (!queue.empty()) {
    const std::uint8_t key = queue.front();
    queue.pop_front();
    return key;
  }
  if (QuitRequested()) throw QuitRequest{};
  Backend& backend = CurrentBackend();
  const Framebuffer& screen = CurrentFramebuffer();
  if (screen.active) backend.Present(screen);
  const int key = milliseconds < 0 ? backend.WaitKey() : backend.WaitKeyFor(milliseconds);
  if (key == Backend::kTimedOut) return -1;
  if (key < 0 || key > 255) {
    RequestQuit();
    throw QuitRequest{};
  }
  return key;
}

static ExtendedKeyHook extended_key_hook = nullptr;
static void (*before_key_hook)() = nullptr;
// The scan code of an extended key the hook did not take: the byte after
// its 0.
static int pending_scan = -1;
// A key the hook took: the screen is put back before the next key goes on.
static bool hook_took_key = false;

void SetExtendedKeyHook(ExtendedKeyHook hook, void (*before_key)()) {
  extended_key_hook = hook;
  before_key_hook = before_key;
  pending_scan = -1;
  hook_took_key = false;
}

// Whether the hook takes the key. While it runs (a screen of its own that
// reads keys), the hook is off, so that its keys are that screen's.
static bool TakenByHook(std::uint8_t scan) {
  struct Off {
    ExtendedKeyHook hook = extended_key_hook;
    Off() { extended_key_hook = nullptr; }
    ~Off() { extended_key_hook = hook; }
    Off(const Off&) = delete;
    Off& operator=(const Off&) = delete;
  } off;
  return off.hook(scan);
}

// After a key the hook took: the screen put back, once.
static void PutBackAfterHook() {
  hook_took_key = false;
  if (before_key_hook != nullptr) before_key_hook();
}

std::uint8_t ReadKey() {
  if (pending_scan >= 0) {
    const auto scan = static_cast<std::uint8_t>(pending_scan);
    pending_scan = -1;
    return scan;
  }
  for (;;) {
    std::uint8_t key = 0;
    try {
      key = static_cast<std::uint8_t>(NextByte());
    } catch (const QuitRequest&) {
      // A quit request in the wait: the screen is put back now, so that the
      // one the quit leads to (the menu again, after a save that failed) is
      // not drawn over at its first key.
      if (hook_took_key) PutBackAfterHook();
      throw;
    }
    if (hook_took_key) PutBackAfterHook();
    if (key != 0 || extended_key_hook == nullptr) return key;
    const auto scan = static_cast<std::uint8_t>(NextByte());
    if (TakenByHook(scan)) {
      hook_took_key = true;
      continue;
    }
    pending_scan = scan;
    return 0;
  }
}

int ReadWholeKeyWithin(int milliseconds, std::uint8_t* scan) {
  *scan = 0;
  const int key = NextByte(std::max(0, milliseconds));
  if (key == 0) *scan = static_cast<std::uint8_t>(NextByte());
  return key;
}

std::uint8_t ReadWholeKey(std::uint8_t* scan) {
  const std::uint8_t key = ReadKey();
  *scan = key == 0 ? ReadKey() : 0;
  return key;
}

void WaitAnyKey() {
  std::uint8_t scan;
  ReadWholeKey(&scan);
}

void QueueKeys(const char* bytes, int count) {
  for (int i = 0; i < count; ++i) Queue().push_back(static_cast<std::uint8_t>(bytes[i]));
}

void QueueKey(std::uint8_t byte) { Queue().push_back(byte); }

void ClearQueuedKeys() {
  Queue().clear();
  pending_scan = -1;
}

int QueuedKeyCount() { return static_cast<int>(Queue().size()); }
