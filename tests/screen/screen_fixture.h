// Shared ground of the screen tests: a temporary current folder, also made
// the share folder, for the data files a test writes, small generated fonts, graphics started on a
// chosen adapter, and pixel checks against the framebuffer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "platform/files.h"
#include "platform/font8x8.h"
#include "platform/framebuffer.h"
#include "platform/graphics.h"
#include "platform/memory.h"
#include "screen/dual_display.h"
#include "screen/glyph_fonts.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

// Glyph g of a generated font. Rows 0 and 1 name the glyph and the font (the
// salt), so no two glyphs of the fixtures are alike; the other rows are a
// scramble that sets bits all over the square.
inline std::vector<std::uint8_t> FixtureGlyph(int salt, std::int32_t g) {
  std::vector<std::uint8_t> bytes(kGlyphBytes);
  bytes[0] = static_cast<std::uint8_t>(g & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(((g >> 8) & 0x3F) | (salt << 6));
  std::uint32_t h =
      static_cast<std::uint32_t>(g) * 2654435761u + static_cast<std::uint32_t>(salt) * 40503u + 1u;
  for (int i = 2; i < kGlyphBytes; ++i) {
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    bytes[i] = static_cast<std::uint8_t>(h >> 8);
  }
  return bytes;
}

// A font file of `glyphs` generated glyphs.
inline void WriteFont(const char* name, std::int32_t glyphs, int salt) {
  std::FILE* f = std::fopen(name, "wb");
  ASSERT_NE(f, nullptr) << name;
  for (std::int32_t g = 0; g < glyphs; ++g) {
    const auto bytes = FixtureGlyph(salt, g);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
  }
  std::fclose(f);
}

inline void WriteBytes(const char* name, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(name, "wb");
  ASSERT_NE(f, nullptr) << name;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The glyph of a code in a file of `glyphs` glyphs, counted as the font
// layout puts it: the symbol rows 0xA1..0xA8 from the start of the file, the
// rows from 0xA9 on back from its end (the last glyph is 0xF7FE).
inline std::int32_t FileGlyphOf(std::uint8_t row, std::uint8_t cell, std::int32_t glyphs) {
  if (row < 0xA9) return (row - 0xA1) * 94 + (cell - 0xA1);
  return glyphs - 1 - ((0xF7 - row) * 94 + (0xFE - cell));
}

// Salts of the two generated fonts.
constexpr int kJianti = 0;  // CCLIB.16
constexpr int kFanti = 1;   // CCLIBF.16

inline std::uint8_t Px(int x, int y) { return CurrentFramebuffer().At(x, y); }

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_memory_ = FreeMemory();
    old_dir_ = std::filesystem::current_path();
    char pattern[] = "/tmp/tavilu-screen-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    // The data files are the ones a test writes here, never the shared ones.
    SetShareFolder(dir_.string());
    Header = DatasetHeader{};
    Header.FormatVersion = kFormatVersion;
  }

  void TearDown() override {
    StopGraphics();
    CloseFonts();
    SetMemoryLimit(saved_memory_);
    Header = DatasetHeader{};
    for (auto& b : DiffTable) b = 0;
    CursorColumn = CursorRow = 0;
    SetShareFolder("");
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }

  // Graphics on the adapter with the given stored colours.
  void StartOn(Adapter adapter, int fg, int bg, int hl) {
    SelectAdapter(adapter);
    Header.ForegroundColor = static_cast<std::int16_t>(fg);
    Header.BackgroundColor = static_cast<std::int16_t>(bg);
    Header.HighlightColor = static_cast<std::int16_t>(hl);
    ::testing::internal::CaptureStdout();
    const bool started = StartGraphics();
    start_text_ = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
  }

  // Both generated fonts of `glyphs` glyphs each, opened as the start-up does.
  void OpenFixtureFonts(std::int32_t main_glyphs = kCacheGlyphs,
                        std::int32_t secondary_glyphs = kCacheGlyphs) {
    const bool fanti_main = Header.MainFont != 0;
    WriteFont(fanti_main ? "CCLIBF.16" : "CCLIB.16", main_glyphs, fanti_main ? kFanti : kJianti);
    WriteFont(fanti_main ? "CCLIB.16" : "CCLIBF.16", secondary_glyphs,
              fanti_main ? kJianti : kFanti);
    ::testing::internal::CaptureStdout();
    const std::string failure = OpenFonts(nullptr);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(failure, "");
  }

  // Paints the whole screen through the platform alone, then puts back the
  // drawing state that SetUpColors installed.
  static void Paint(int color) {
    setfillstyle(SOLID_FILL, color);
    bar(0, 0, getmaxx(), getmaxy());
    setfillstyle(SOLID_FILL, Header.BackgroundColor);
    setcolor(Header.ForegroundColor);
  }

  // Every pixel its own colour: (x + 3y) mod the number of colours.
  static int PatternColor(int x, int y) { return (x + 3 * y) % (MaxColor + 1); }
  static void PaintPattern(int top, int bottom) {
    for (int y = top; y <= bottom; ++y) {
      for (int x = 0; x <= getmaxx(); ++x) {
        setcolor(PatternColor(x, y));
        line(x, y, x, y);
      }
    }
    setcolor(Header.ForegroundColor);
  }

  std::size_t saved_memory_ = 0;
  std::filesystem::path old_dir_;
  std::filesystem::path dir_;
  std::string start_text_;
};

// The 16x16 square at pixel (x, y) shows the glyph: ink in fg, the rest bg.
inline ::testing::AssertionResult GlyphShownAt(int x, int y, const std::vector<std::uint8_t>& glyph,
                                               int fg, int bg) {
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      const bool ink = (glyph[2 * r + c / 8] >> (7 - c % 8)) & 1;
      const int want = ink ? fg : bg;
      if (Px(x + c, y + r) != want) {
        return ::testing::AssertionFailure() << "pixel (" << x + c << ", " << y + r << ") is "
                                             << int{Px(x + c, y + r)} << ", want " << want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Cell (col, row) shows ch of the 8x8 font in pixel rows 4..11: its set bits
// in `color`, every other pixel of the cell `under`.
inline ::testing::AssertionResult CharShownAt(int col, int row, char ch, int color, int under) {
  const auto* bits = kFont8x8[static_cast<std::uint8_t>(ch)];
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 8; ++c) {
      const bool ink = r >= 4 && r < 12 && ((bits[r - 4] >> (7 - c)) & 1);
      const int want = ink ? color : under;
      const int x = 8 * col + c;
      const int y = 16 * row + r;
      if (Px(x, y) != want) {
        return ::testing::AssertionFailure()
               << "'" << ch << "' in cell (" << col << ", " << row << "): pixel (" << x << ", " << y
               << ") is " << int{Px(x, y)} << ", want " << want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Every pixel of the rectangle (corners included) has the colour.
inline ::testing::AssertionResult AreaIs(int left, int top, int right, int bottom, int color) {
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      if (Px(x, y) != color) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << int{Px(x, y)} << ", want " << color;
      }
    }
  }
  return ::testing::AssertionSuccess();
}
