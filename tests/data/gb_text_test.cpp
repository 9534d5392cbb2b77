// The GB2312 text helpers: what a pair is, how a mixed string is walked and
// where it may be cut.
#include "data/gb_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(GbText, PairsAreTwoBytesOfTheRowsA1ToFE) {
  struct Case {
    const char* bytes;
    bool pair;
  };
  const Case cases[] = {
      {"\xB0\xA1", true},  {"\xA1\xA1", true},  {"\xFE\xFE", true},  {"\xA0\xA1", false},
      {"\xB0\xA0", false}, {"\xFF\xA1", false}, {"\xB0\x41", false}, {"AB", false},
      {"\x80\xA1", false}, {"\xB0", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsGbPair(c.bytes), c.pair) << std::string(c.bytes);
}

TEST(GbText, WalkStepsOverAsciiAndPairsAndStopsAtALoneFirstByte) {
  struct Case {
    std::string text;
    std::vector<int> steps;  // the bytes of each character visited
    int end;
  };
  const Case cases[] = {
      {"", {}, 0},
      {"ab", {1, 1}, 2},
      {"\xB0\xA1=x", {2, 1, 1}, 4},
      {"a\xB0\xA1\xB0\xA2", {1, 2, 2}, 5},
      {"ab\xB0", {1, 1}, 2},     // a first byte before the terminator
      {"\x80\x41z", {2, 1}, 3},  // any byte from 0x80 leads a pair
      {"__\xC4\xE3", {1, 1, 2}, 4},
  };
  for (const Case& c : cases) {
    std::vector<int> steps;
    const int end = ForEachMixedChar(c.text.c_str(), [&](int, int n) {
      steps.push_back(n);
      return true;
    });
    EXPECT_EQ(steps, c.steps) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
  }
  // Stopping early gives the position of the refused character.
  EXPECT_EQ(ForEachMixedChar("\xB0\xA1\xB0\xA2x", [](int, int n) { return n == 2; }), 4);
}

TEST(GbText, CutsOnlyBetweenCharacters) {
  struct Case {
    std::string text;
    int limit;
    std::string kept;
  };
  const Case cases[] = {
      {"abc", 5, "abc"},
      {"abc", 2, "ab"},
      {"a\xB0\xA1", 2, "a"},  // the pair does not fit whole
      {"a\xB0\xA1", 3, "a\xB0\xA1"},
      {"\xB0\xA1\xB0\xA2", 3, "\xB0\xA1"},
      {"ab\xB0", 9, "ab"},  // a lone first byte at the end is no character
      {"abc", 0, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(MixedFitLength(text.c_str(), c.limit), static_cast<int>(c.kept.size())) << c.text;
    CutMixedText(text.data(), c.limit);
    EXPECT_EQ(std::string(text.c_str()), c.kept) << c.text;
  }
  // Over counted bytes without a terminator: a first byte in the last place
  // has no pair, and a NUL is a byte like any other.
  const std::uint8_t bytes[] = {'a', 0, 0xB0, 0xA1, 0xB0};
  EXPECT_EQ(MixedFitLength(bytes, 5, 80), 4);
  EXPECT_EQ(MixedFitLength(bytes, 3, 80), 2);
  EXPECT_EQ(MixedFitLength(bytes, 5, 3), 2);
}
