// The keyboard: keys queued by the program's own tests first, then the
// backend's. The screen is presented before the program blocks, so what the
// user looks at while deciding on a key is always the current picture.
#include "platform/keyboard.h"

#include <deque>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"

static std::deque<std::uint8_t>& Queue() {
  static std::deque<std::uint8_t> queue;
  return queue;
}

std::uint8_t ReadKey() {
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
  const int key = backend.WaitKey();
  if (key < 0 || key > 255) {
    RequestQuit();
    throw QuitRequest{};
  }
  return static_cast<std::uint8_t>(key);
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

void ClearQueuedKeys() { Queue().clear(); }

int QueuedKeyCount() { return static_cast<int>(Queue().size()); }
