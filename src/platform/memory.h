// Memory as the system knows it: zero-filled blocks, their release, and the
// amount free. TAVILU_MEMORY sets the free amount, so that tests can take the
// low-memory paths; without it there is plenty.
#pragma once

#include <cstddef>

// nullptr when the free memory does not cover the block.
void* AllocZeroed(std::size_t bytes);
void Release(void* block);  // nullptr is allowed
std::size_t FreeMemory();
// Sets the free amount (the platform start does it from TAVILU_MEMORY).
void SetMemoryLimit(std::size_t bytes);
