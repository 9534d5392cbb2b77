// Zero-filled blocks against a budget of free memory. Each block carries its
// size in a header in front of it, so that Release can give the bytes back.
#include "platform/memory.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// "Plenty": more than the program ever asks for, and still a positive 32-bit
// number for code that keeps sizes in 32 bits.
static constexpr std::size_t kPlentyBytes = std::size_t{1} << 30;

static std::size_t memory_free = kPlentyBytes;

struct alignas(std::max_align_t) BlockHeader {
  std::size_t bytes;
};

void* AllocZeroed(std::size_t bytes) {
  if (bytes > memory_free || bytes > SIZE_MAX - sizeof(BlockHeader)) {
    errno = ENOMEM;
    return nullptr;
  }
  void* raw = std::calloc(1, sizeof(BlockHeader) + bytes);
  if (raw == nullptr) return nullptr;
  static_cast<BlockHeader*>(raw)->bytes = bytes;
  memory_free -= bytes;
  return static_cast<BlockHeader*>(raw) + 1;
}

void Release(void* block) {
  if (block == nullptr) return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  memory_free += header->bytes;
  std::free(header);
}

std::size_t FreeMemory() { return memory_free; }

void SetMemoryLimit(std::size_t bytes) { memory_free = bytes; }
