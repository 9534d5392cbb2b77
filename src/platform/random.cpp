// The linear congruential generator of the C library of the system's day:
// a 32-bit state, each value the high half's low 15 bits.
#include "platform/random.h"

static std::uint32_t random_state = 1;

void SeedRandom(std::uint32_t seed) { random_state = seed; }

int RandomNumber() {
  random_state = random_state * 22695477u + 1u;
  return static_cast<int>((random_state >> 16) & 0x7FFF);
}

int RandomBelow(int n) {
  // Always one number drawn, as (rand() * n) / 32768 draws one, so that the
  // sequence does not depend on n. The system's 16-bit counts keep 32767 * n
  // within 32 bits; the product is taken in 64 bits so that larger n still
  // give 0..n-1 instead of overflowing.
  const std::int64_t value = (static_cast<std::int64_t>(RandomNumber()) * n) / 32768;
  return n <= 0 ? 0 : static_cast<int>(value);
}
