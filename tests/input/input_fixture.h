// Shared ground of the input tests: graphics on VGA (white on blue, yellow
// highlight), generated fonts and a tiny TONEPY.DIC in a temporary current
// folder, keys queued ahead of a backend that has none, and the text of a
// screen row read back cell by cell.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/pinyin_dictionary.h"
#include "input/pinyin_entry.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/font8x8.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "screen/screen_fixture.h"
#include "support/no_keys_backend.h"

// The n-th character of the tiny dictionary: row 0xB0 on, cell 0xA1 on.
inline std::string Char(int n) {
  return std::string{static_cast<char>(0xB0 + n / 94), static_cast<char>(0xA1 + n % 94)};
}
inline std::string Chars(int first, int count) {
  std::string s;
  for (int n = first; n < first + count; ++n) s += Char(n);
  return s;
}

inline const std::string kPinyinLabel = "\xC6\xB4\xD2\xF4";   // 拼音
inline const std::string kEnglishLabel = "\xD3\xA2\xCE\xC4";  // 英文

// Lines in dictionary order. ma1 has three pages (10, 10, 3), shi4 exactly
// one full page, and ma5 a damaged character part: one whole pair and a lone
// byte before the line end.
struct DictLine {
  const char* syllable;
  std::string characters;
};
inline const std::vector<DictLine>& TinyDictionary() {
  static const std::vector<DictLine> lines = {
      {"a1", Chars(0, 2)},        {"ma1", Chars(10, 23)},  {"ma3", Chars(40, 3)},
      {"ma5", Char(70) + "\xB1"}, {"shi4", Chars(50, 10)}, {"zhuang1", Chars(60, 2)},
  };
  return lines;
}
inline int LineOf(const char* syllable) {
  const auto& lines = TinyDictionary();
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    if (std::strcmp(lines[i].syllable, syllable) == 0) return i;
  }
  return -1;
}

// The text "0.XX  1.XX  ..." of candidates first.. of a line, count of them.
inline std::string Choices(int first, int count) {
  std::string s;
  for (int j = 0; j < count; ++j) {
    if (j > 0) s += "  ";
    s += std::string{static_cast<char>('0' + j), '.'} + Char(first + j);
  }
  return s;
}

// Keys as C++ text, with \xNN for everything that is not printable.
inline std::string Printable(std::string_view bytes) {
  std::string s;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      s += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      s += hex;
    }
  }
  return s;
}

class InputTest : public ScreenTest {
 protected:
  static constexpr int kFg = 15;
  static constexpr int kBg = 1;
  static constexpr int kHl = 14;

  void SetUp() override {
    ScreenTest::SetUp();
    UseBackend(std::make_unique<NoKeysBackend>());
    StartOn(Adapter::kVga, kFg, kBg, kHl);
    Paint(kBg);  // as a screen that cleared itself before asking
    OpenFixtureFonts();
    WriteDictionary();
    ClearQueuedKeys();
    LastChosenCharacter[0] = LastChosenCharacter[1] = 0;
    ChosenReading = kNoReading;
  }

  void TearDown() override {
    ClearQueuedKeys();
    ClearQuitRequest();
    ReleasePinyinDictionary();
    ScreenTest::TearDown();
    UseBackend(nullptr);
  }

  static constexpr std::int16_t kNoReading = -7;

  void WriteDictionary() {
    std::string file;
    for (const auto& line : TinyDictionary()) {
      file += std::string(line.syllable) + "\t" + line.characters + "\r\n";
    }
    WriteBytes("TONEPY.DIC", std::vector<std::uint8_t>(file.begin(), file.end()));
    DosFile* f = OpenFile("TONEPY.DIC", OpenMode::kRead);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(LoadPinyinDictionary(f), 0);
    CloseFile(f);
  }

  static void Queue(std::string_view keys) {
    QueueKeys(keys.data(), static_cast<int>(keys.size()));
  }

  // Codes whose glyphs a row may show: the labels and the dictionary's.
  static std::vector<std::string> KnownCodes() {
    std::vector<std::string> codes = {kPinyinLabel.substr(0, 2), kPinyinLabel.substr(2, 2),
                                      kEnglishLabel.substr(0, 2), kEnglishLabel.substr(2, 2)};
    for (const auto& line : TinyDictionary()) {
      for (std::size_t i = 0; i + 1 < line.characters.size(); i += 2) {
        codes.push_back(line.characters.substr(i, 2));
      }
    }
    return codes;
  }

  // Pixel rows 1..11 of a cell: the ASCII ink (rows 4..11) and most of a
  // glyph, clear of the cursor of the row above (row 0) and of the line
  // that separates the message row (row 12 of the help row).
  static bool CellShowsAscii(int col, int row, char ch) {
    const auto* bits = kFont8x8[static_cast<std::uint8_t>(ch)];
    for (int r = 1; r < 12; ++r) {
      for (int c = 0; c < 8; ++c) {
        const bool ink = r >= 4 && ((bits[r - 4] >> (7 - c)) & 1);
        if (Px(8 * col + c, 16 * row + r) != (ink ? kFg : kBg)) return false;
      }
    }
    return true;
  }
  static bool CellsShowGlyph(int col, int row, const std::string& code) {
    const auto b0 = static_cast<std::uint8_t>(code[0]);
    const auto b1 = static_cast<std::uint8_t>(code[1]);
    const auto glyph = FixtureGlyph(kJianti, (b0 - 0xA9) * 94 + (b1 - 0xA1));
    for (int r = 1; r < 12; ++r) {
      for (int c = 0; c < 16; ++c) {
        const bool ink = (glyph[2 * r + c / 8] >> (7 - c % 8)) & 1;
        if (Px(8 * col + c, 16 * row + r) != (ink ? kFg : kBg)) return false;
      }
    }
    return true;
  }

  // The row as text: ASCII for cells of the 8x8 font, the two code bytes for
  // a known glyph over two cells, '?' for anything else; trailing blanks cut.
  static std::string RowText(int row) {
    static const std::vector<std::string> codes = KnownCodes();
    std::string text;
    for (int col = 0; col < ScreenColumns; ++col) {
      char found = '?';
      for (int ch = 0x20; ch < 0x7F; ++ch) {
        if (CellShowsAscii(col, row, static_cast<char>(ch))) {
          found = static_cast<char>(ch);
          break;
        }
      }
      if (found == '?') {
        for (const auto& code : codes) {
          if (col + 1 < ScreenColumns && CellsShowGlyph(col, row, code)) {
            text += code;
            ++col;
            found = 0;
            break;
          }
        }
      }
      if (found != 0) text += found;
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // The underline cursor is a highlight line under cells col.. (2 or 1 wide).
  static bool CursorShownAt(int col, int row, int width) {
    const int y = 16 * row + 16;
    const int end = 8 * col + (width == 2 ? 16 : 8);
    for (int x = 8 * col; x <= end; ++x) {
      if (Px(x, y) != kHl) return false;
    }
    return Px(end + 1, y) != kHl;
  }
};
