#include "data/gb_text.h"

int MixedFitLength(const char* s, int limit) {
  int fit = 0;
  ForEachMixedChar(s, [&](int i, int n) {
    if (i + n > limit) return false;
    fit = i + n;
    return true;
  });
  return fit;
}

void CutMixedText(char* text, int limit) { text[MixedFitLength(text, limit)] = '\0'; }

int MixedFitLength(const std::uint8_t* s, int length, int limit) {
  int n = 0;
  while (n < length) {
    const int step = s[n] < 0x80 ? 1 : 2;
    if (n + step > limit || n + step > length) break;
    n += step;
  }
  return n;
}
