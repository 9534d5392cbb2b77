// The difference table and the display of both forms of a character.
#include <gtest/gtest.h>

#include <string>

#include "screen_fixture.h"

using DiffTableTest = ScreenTest;

TEST_F(DiffTableTest, EachCodeReadsItsOwnPairOfBits) {
  struct Case {
    std::uint8_t code[2];
    int byte, shift;
  };
  const Case cases[] = {
      {{0xA9, 0xA1}, 0, 0},     // CodeIndex 0
      {{0xA9, 0xA2}, 0, 2},     //
      {{0xA9, 0xA4}, 0, 6},     // CodeIndex 3
      {{0xA9, 0xA5}, 1, 0},     // CodeIndex 4
      {{0xB0, 0xA1}, 164, 4},   // CodeIndex 658
      {{0xF7, 0xFD}, 1856, 0},  // CodeIndex 7424
      {{0xF7, 0xFE}, 1856, 2},  // CodeIndex 7425
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << int{c.code[0]} << int{c.code[1]});
    for (int value = 0; value <= 3; ++value) {
      // The value in its own bits, every other bit of the table set.
      for (auto& b : DiffTable) b = 0xFF;
      DiffTable[c.byte] = static_cast<std::uint8_t>(~(3 << c.shift) | (value << c.shift));
      EXPECT_EQ(DifferenceValue(c.code), value);
      // Only its own bits count.
      for (auto& b : DiffTable) b = 0;
      DiffTable[c.byte] = static_cast<std::uint8_t>(value << c.shift);
      EXPECT_EQ(DifferenceValue(c.code), value);
    }
  }
}

TEST_F(DiffTableTest, CodesWithoutAnEntryHaveValueZero) {
  for (auto& b : DiffTable) b = 0xFF;
  const std::uint8_t codes[][2] = {{0xA1, 0xA1}, {0xA8, 0xFE}, {0xF8, 0xA1},
                                   {0xFE, 0xFE}, {0xB0, 0x41}, {0xB0, 0xFF}};
  for (const auto& code : codes) {
    EXPECT_EQ(DifferenceValue(code), 0) << std::hex << int{code[0]} << int{code[1]};
  }
}

TEST_F(DiffTableTest, BothFormsShowFromTheLevelUp) {
  // Values 0, 1, 2, 3 for the codes 0xB0A1..0xB0A4 (CodeIndex 658..661).
  DiffTable[164] = static_cast<std::uint8_t>((0 << 4) | (1 << 6));
  DiffTable[165] = static_cast<std::uint8_t>((2 << 0) | (3 << 2));
  const std::uint8_t codes[4][2] = {{0xB0, 0xA1}, {0xB0, 0xA2}, {0xB0, 0xA3}, {0xB0, 0xA4}};
  for (int v = 0; v < 4; ++v) ASSERT_EQ(DifferenceValue(codes[v]), v);
  for (int level = 0; level <= 4; ++level) {
    Header.DifferenceLevel = static_cast<std::int16_t>(level);
    for (int v = 0; v < 4; ++v) {
      EXPECT_EQ(ShowsBothForms(codes[v]), v >= level) << "level " << level << " value " << v;
    }
  }
}

TEST_F(DiffTableTest, LoadDiffTableReadsAtMostTheTable) {
  EXPECT_EQ(LoadDiffTable(), "File DIFFE.DIC not found");

  // A short file: the codes it does not reach have value 0, even over a table
  // that held other values.
  for (auto& b : DiffTable) b = 0xAA;
  WriteBytes("DIFFE.DIC", std::vector<std::uint8_t>(1000, 0xFF));
  EXPECT_EQ(LoadDiffTable(), "");
  const std::uint8_t before[] = {0xD3, 0xD4};  // CodeIndex 3999
  const std::uint8_t after[] = {0xD3, 0xD5};   // CodeIndex 4000
  ASSERT_EQ(CodeIndex(before), 3999);
  EXPECT_EQ(DifferenceValue(before), 3);
  EXPECT_EQ(DifferenceValue(after), 0);
  for (int i = 1000; i < kDiffTableBytes; ++i) ASSERT_EQ(DiffTable[i], 0) << i;

  // A long file: its first 1857 bytes, unchanged.
  std::vector<std::uint8_t> bytes(3000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  WriteBytes("DIFFE.DIC", bytes);
  EXPECT_EQ(LoadDiffTable(), "");
  for (int i = 0; i < kDiffTableBytes; ++i) ASSERT_EQ(DiffTable[i], bytes[i]) << i;
}

class DualDisplayTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    OpenFixtureFonts();
    StartOn(Adapter::kVga, 15, 1, 15);
    Paint(7);
    // 0xB0A1: value 1, 0xB0A2: value 2, 0xB0A3: value 3.
    DiffTable[164] = static_cast<std::uint8_t>((1 << 4) | (2 << 6));
    DiffTable[165] = 3;
  }

  static ::testing::AssertionResult MainAt(int col, int row, std::uint8_t cell) {
    return GlyphShownAt(8 * col, 16 * row, FixtureGlyph(kJianti, FileGlyphOf(0xB0, cell, 7426)), 15,
                        1);
  }
  static ::testing::AssertionResult BothAt(int col, int row, std::uint8_t cell) {
    auto main = MainAt(col, row, cell);
    if (!main) return main;
    auto open = CharShownAt(col + 2, row, '[', 15, 1);
    if (!open) return open;
    auto other = GlyphShownAt(8 * (col + 3), 16 * row,
                              FixtureGlyph(kFanti, FileGlyphOf(0xB0, cell, 7426)), 15, 1);
    if (!other) return other;
    return CharShownAt(col + 5, row, ']', 15, 1);
  }
};

TEST_F(DualDisplayTest, LevelDecidesWhichCharactersGetTheirOtherForm) {
  const char* s = "a\xB0\xA1\xB0\xA2z";  // values 1 and 2
  Header.DifferenceLevel = 2;
  DrawDualAt(3, 4, s);
  EXPECT_TRUE(AreaIs(0, 64, 23, 79, 7));
  EXPECT_TRUE(CharShownAt(3, 4, 'a', 15, 1));
  EXPECT_TRUE(MainAt(4, 4, 0xA1));  // value 1: alone
  EXPECT_TRUE(BothAt(6, 4, 0xA2));  // value 2: both, six cells
  EXPECT_TRUE(CharShownAt(12, 4, 'z', 15, 1));
  EXPECT_TRUE(AreaIs(104, 64, 639, 79, 1));

  Header.DifferenceLevel = 0;
  DrawDualAt(3, 4, s);
  EXPECT_TRUE(BothAt(4, 4, 0xA1));
  EXPECT_TRUE(BothAt(10, 4, 0xA2));
  EXPECT_TRUE(CharShownAt(16, 4, 'z', 15, 1));
  EXPECT_TRUE(AreaIs(136, 64, 639, 79, 1));

  Header.DifferenceLevel = 4;
  DrawDualAt(3, 4, s);
  EXPECT_TRUE(MainAt(4, 4, 0xA1));
  EXPECT_TRUE(MainAt(6, 4, 0xA2));
  EXPECT_TRUE(CharShownAt(8, 4, 'z', 15, 1));
  EXPECT_TRUE(AreaIs(72, 64, 639, 79, 1));
  EXPECT_TRUE(AreaIs(0, 80, 639, 95, 7));  // nothing wrapped
}

TEST_F(DualDisplayTest, WrapsBeforeTheNextFreeCellReachesTheLimit) {
  Header.DifferenceLevel = 0;
  std::string s;
  for (int i = 0; i < 13; ++i) s += "\xB0\xA3";
  DrawDualAt(5, 2, s.c_str());
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(BothAt(5 + 6 * i, 2, 0xA3)) << "character " << i;
  EXPECT_TRUE(AreaIs(616, 32, 639, 47, 1));  // cells 77..79 cleared
  EXPECT_TRUE(BothAt(5, 3, 0xA3));
  EXPECT_TRUE(AreaIs(0, 48, 39, 63, 7));  // the new row is cleared from col only
  EXPECT_TRUE(AreaIs(88, 48, 639, 63, 1));
  EXPECT_TRUE(AreaIs(0, 64, 639, 79, 7));

  // Twelve characters end at the limit: the following row is cleared anyway.
  Paint(7);
  s.resize(24);
  DrawDualAt(5, 2, s.c_str());
  EXPECT_TRUE(BothAt(71, 2, 0xA3));
  EXPECT_TRUE(AreaIs(0, 48, 39, 63, 7));
  EXPECT_TRUE(AreaIs(40, 48, 639, 63, 1));
  EXPECT_TRUE(AreaIs(0, 64, 639, 79, 7));

  // ASCII wraps by the same rule: after the letter in cell 72 the next free
  // cell is 73.
  Paint(7);
  const std::string letters(70, 'x');
  DrawDualAt(5, 2, letters.c_str());
  EXPECT_TRUE(CharShownAt(72, 2, 'x', 15, 1));
  EXPECT_TRUE(AreaIs(584, 32, 639, 47, 1));
  EXPECT_TRUE(CharShownAt(5, 3, 'x', 15, 1));
  EXPECT_TRUE(CharShownAt(6, 3, 'x', 15, 1));
  EXPECT_TRUE(AreaIs(56, 48, 639, 63, 1));
}

TEST_F(DualDisplayTest, EmptyOrCutStringsOnlyClear) {
  DrawDualAt(10, 6, "");
  EXPECT_TRUE(AreaIs(0, 96, 79, 111, 7));
  EXPECT_TRUE(AreaIs(80, 96, 639, 111, 1));
  EXPECT_TRUE(AreaIs(0, 112, 639, 127, 7));

  Header.DifferenceLevel = 0;
  DrawDualAt(10, 8, "\xB0\xA1\xB0");
  EXPECT_TRUE(BothAt(10, 8, 0xA1));
  EXPECT_TRUE(AreaIs(128, 128, 639, 143, 1));
}
