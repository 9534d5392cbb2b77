// The pseudo-random generator of the standard library the system was built
// with: values 0..32767, seeded once at start-up with the time of day.
#pragma once

#include <cstdint>

void SeedRandom(std::uint32_t seed);
int RandomNumber();  // 0..32767

// An integer chosen uniformly from 0..n-1: (RandomNumber() * n) / 32768.
// 0 when n is 0 or less. Every call draws one number, whatever n is.
int RandomBelow(int n);
