// Mixed strings: NUL-terminated bytes in which a byte below 0x80 is one ASCII
// character and a byte 0x80 or above is the first of a two-byte GB2312 code.
// Text positions step one byte over ASCII and two over a pair. A first byte
// right before the terminator has no pair and ends the text: no walk ever
// reads past the terminator.
#pragma once

#include <cstdint>

// A byte of a GB2312 code: 0xA1..0xFE.
constexpr bool IsGbByte(std::uint8_t b) { return b >= 0xA1 && b <= 0xFE; }

// A GB2312 code: both bytes 0xA1..0xFE. Only such a code may be drawn from
// the fonts or stored as an entry's character.
constexpr bool IsGbPair(const std::uint8_t* p) { return IsGbByte(p[0]) && IsGbByte(p[1]); }
inline bool IsGbPair(const char* p) { return IsGbPair(reinterpret_cast<const std::uint8_t*>(p)); }

constexpr bool SameCode(const std::uint8_t* a, const std::uint8_t* b) {
  return a[0] == b[0] && a[1] == b[1];
}

// The place of a GB2312 code in code order, 0 for 0xA1A1 up to
// kGbCodeCount - 1 for 0xFEFE, and the code at a place: the slot of a table
// with one cell a code.
constexpr int kGbCodeCount = 94 * 94;
constexpr int GbCodePosition(const std::uint8_t* code) {
  return (code[0] - 0xA1) * 94 + (code[1] - 0xA1);
}
constexpr void GbCodeAt(int position, std::uint8_t* code) {
  code[0] = static_cast<std::uint8_t>(0xA1 + position / 94);
  code[1] = static_cast<std::uint8_t>(0xA1 + position % 94);
}

// The bytes of the character at s: 1 for ASCII, 2 for a pair, 0 at the
// terminator and at a first byte that has no second one.
constexpr int MixedCharBytes(const std::uint8_t* s) {
  if (s[0] == 0) return 0;
  if (s[0] < 0x80) return 1;
  return s[1] == 0 ? 0 : 2;
}
inline int MixedCharBytes(const char* s) {
  return MixedCharBytes(reinterpret_cast<const std::uint8_t*>(s));
}

// The bytes of the whole characters of s that fit in limit bytes: a pair is
// never cut in two.
int MixedFitLength(const char* s, int limit);

// The same over the first `length` bytes of s, which need no terminator (a
// NUL among them counts as ASCII).
int MixedFitLength(const std::uint8_t* s, int length, int limit);

// Ends text after the whole characters that fit in limit bytes.
void CutMixedText(char* text, int limit);

// Calls visit(position, bytes) for each character of s in order, bytes 1 or
// 2; stops early when visit returns false. Returns the position it stopped
// at: the end of the text, or the character visit refused.
template <typename Visit>
int ForEachMixedChar(const char* s, Visit visit) {
  int i = 0;
  for (int n; (n = MixedCharBytes(s + i)) != 0; i += n) {
    if (!visit(i, n)) break;
  }
  return i;
}
