// InputField driven by queued keys: what ends up in the buffer, and that
// nothing is written past it.
#include "input/input_field.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "input_fixture.h"

using namespace std::string_view_literals;

class InputFieldTest : public InputTest {
 protected:
  static constexpr int kRow = 6;
  static constexpr char kGuard = 0x55;

  // Runs the field over a buffer of `size` bytes with guard bytes behind it
  // and gives the text read; *returned is false when the keys ran out first.
  std::string Read(int col, int size, std::string_view keys, bool* returned) {
    Queue(keys);
    buffer_.assign(static_cast<std::size_t>(size) + 8, kGuard);
    *returned = true;
    try {
      InputField(col, kRow, buffer_.data(), size);
    } catch (const QuitRequest&) {
      *returned = false;
      return "";
    }
    return std::string(buffer_.data());
  }

  bool GuardsIntact(int size) const {
    for (std::size_t i = static_cast<std::size_t>(size); i < buffer_.size(); ++i) {
      if (buffer_[i] != kGuard) return false;
    }
    return true;
  }

  std::vector<char> buffer_;
};

TEST_F(InputFieldTest, WhatEndsUpInTheBuffer) {
  struct Case {
    int col;
    int size;
    std::string_view keys;
    std::string text;
  };
  const Case cases[] = {
      {10, 10, "42\r", "42"},
      {10, 10, "123456789abc\r", "123456789"},  // at most size - 1
      {10, 10, "123456789abc\b\r", "12345678"},
      {10, 10, "\r", ""},
      {10, 10, "\0\x3B\r"sv, ";"},  // F1: the scan code is ';'
      {10, 10, "\0\x48\r"sv, "H"},  // Up: so is 'H'
      {10, 10, "\0\x50\r"sv, "P"},
      {10, 10, "y\x1b\r", "y"},    // Esc is ignored
      {10, 10, "\b\bab\r", "ab"},  // Backspace at the start keeps the start
      {10, 10, "abc\b\bd\r", "ad"},
      {10, 10, "a\xB0\xA1z\r", "az"},      // bytes 0x80 and above are not taken
      {10, 10, "\x1E\x1F{z~\r", "\x1Fz"},  // 31 up to 'z' only
      {10, 10, "\t\n\r", ""},
      {10, 1, "abc\r", ""},
      {10, 2, "abc\r", "a"},
      // The last column of the screen holds the cursor, not a character.
      {76, 10, "abcd\r", "ab"},
      {76, 10, "abcd\bx\r", "ax"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("col " + std::to_string(c.col) + ", size " + std::to_string(c.size) + ", keys " +
                 Printable(c.keys));
    bool returned = false;
    const std::string text = Read(c.col, c.size, c.keys, &returned);
    ASSERT_TRUE(returned);
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(GuardsIntact(c.size));
    EXPECT_EQ(QueuedKeyCount(), 0);
  }
}

TEST_F(InputFieldTest, FieldOnTheScreen) {
  DrawTextAt(10, kRow, "old answer");
  bool returned = true;
  Read(10, 10, "abc", &returned);
  ASSERT_FALSE(returned);
  EXPECT_EQ(RowText(kRow), std::string(10, ' ') + "abc");  // the old text was cleared
  EXPECT_TRUE(CursorShownAt(13, kRow, 1));
  ClearQuitRequest();

  // Backspace clears from the cell it goes back to, and at the start too.
  Read(10, 10, "abc\b", &returned);
  EXPECT_EQ(RowText(kRow), std::string(10, ' ') + "ab");
  EXPECT_TRUE(CursorShownAt(12, kRow, 1));
  ClearQuitRequest();
  Read(10, 10, "a\b\b", &returned);
  EXPECT_EQ(RowText(kRow), "");
  EXPECT_TRUE(CursorShownAt(10, kRow, 1));
  ClearQuitRequest();

  // Once the field is full the cursor stays on the cell of the last character.
  Read(10, 3, "abc", &returned);
  EXPECT_EQ(RowText(kRow), std::string(10, ' ') + "abc");
  EXPECT_TRUE(CursorShownAt(12, kRow, 1));
}
