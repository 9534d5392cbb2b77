// EditTextLine driven by queued keys: pinyin mode and direct typing, the
// two-byte Backspace, F5, the storage of the result and the line's limits.
#include "input/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "input_fixture.h"

using namespace std::string_view_literals;

class LineEditorTest : public InputTest {
 protected:
  static constexpr int kRow = 4;

  void TearDown() override {
    for (char* block : blocks_) Release(block);
    InputTest::TearDown();
  }

  // The entry's text as the dataset keeps it: its own allocation.
  char* Stored(const std::string& text) {
    auto* block = static_cast<char*>(AllocZeroed(text.size() + 1));
    std::memcpy(block, text.data(), text.size());
    blocks_.push_back(block);
    return block;
  }

  // Runs the editor on the keys; the result, or nullptr when it was still
  // waiting once the keys ran out (the quit request that ends the keys ends
  // the line as Enter does, and stands).
  char* Edit(int col, char* text, std::string_view keys) {
    Queue(keys);
    char* result = nullptr;
    try {
      result = EditTextLine(col, kRow, text);
    } catch (const QuitRequest&) {
      return nullptr;
    }
    if (result != text) blocks_.push_back(result);
    return QuitRequested() ? nullptr : result;
  }

  std::vector<char*> blocks_;
};

TEST_F(LineEditorTest, StartsAtTheEndOfTheTextInPinyinMode) {
  char* text = Stored("0123456789");
  ASSERT_EQ(Edit(5, text, ""), nullptr);
  EXPECT_EQ(RowText(kRow), "     0123456789");
  EXPECT_TRUE(CursorShownAt(15, kRow, 2));
  EXPECT_EQ(RowText(HelpRow), std::string(60, ' ') + "F5=Delete word");
  EXPECT_EQ(RowText(MessageRow), kPinyinLabel);
}

// Choosing appends the character; space switches to direct typing, where
// letters are appended as ASCII; Esc goes back to pinyin mode; Enter ends.
TEST_F(LineEditorTest, ModesAlternateAndTheLineShowsWhatWasTyped) {
  char* text = Stored("0123456789");
  ASSERT_EQ(Edit(5, text, "ma13 xyz"), nullptr);
  EXPECT_EQ(RowText(kRow), "     0123456789" + Char(13) + " xyz");
  EXPECT_TRUE(CursorShownAt(5 + 16, kRow, 1));
  ClearQuitRequest();

  char* result = Edit(5, text,
                      "ma13 xyz\x1b"
                      "ma10\r");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(std::string(result), "0123456789" + Char(13) + " xyz" + Char(10));
  EXPECT_EQ(RowText(kRow), "     " + std::string(result));
  EXPECT_EQ(QueuedKeyCount(), 0);
}

TEST_F(LineEditorTest, ResultsOfKeySequences) {
  struct Case {
    std::string text;
    std::string_view keys;
    std::string result;
  };
  const Case cases[] = {
      {"abc", "\r", "abc"},
      {"abc", "ma13\r", "abc" + Char(13)},
      {"abc", "ma13ma14\r", "abc" + Char(13) + Char(14)},  // pinyin mode again after a choice
      // Backspace in pinyin mode starts direct typing with that Backspace.
      {"abc", "\b\r", "ab"},
      {"ab" + Char(0), "\b\r", "ab"},  // both bytes of a Chinese character
      {Char(0) + Char(1) + "x", "\b\b\r", Char(0)},
      {"abc", "\b\b\b\b\b\r", ""},  // past the start: nothing more goes
      {"", "\b\r", ""},
      {"abc", "ma1\b\b\b\b\r", "ab"},  // the pinyin first, then the text
      // A key pinyin entry does not take starts direct typing with it.
      {"abc", " x\r", "abc x"},
      {"abc", "?\r", "abc?"},    // '?' without the prefix is no F5
      {"abc", "\xB0\r", "abc"},  // a byte 0x80 or above is no ASCII
      {"abc", " \x01\t\x7F\r", "abc \x7F"},
      // Esc or another extended key: direct typing from the next key on.
      {"abc", "\x1bq\r", "abcq"},
      {"abc", "\0\x48q\r"sv, "abcq"},
      {"abc", " \0\x48q\r"sv, "abc q"},  // ignored in direct typing
      // Esc in direct typing goes back to pinyin mode.
      {"abc", " \x1bma13\r", "abc " + Char(13)},
      {"abc", " x\x1b\x1by\r", "abc xy"},
      // F5 in either mode, with pinyin typed or not.
      {"abc", "\0\x3F"sv, ""},
      {"abc", "ma\0\x3F"sv, ""},
      {"abc", " x\0\x3F"sv, ""},
      {"abc", "ma13 \0\x3F"sv, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text " + Printable(c.text) + ", keys " + Printable(c.keys));
    char* text = Stored(c.text);
    char* result = Edit(5, text, c.keys);
    ASSERT_NE(result, nullptr) << "still waiting";
    EXPECT_EQ(std::string(result), c.result);
    EXPECT_EQ(QueuedKeyCount(), 0);
    // The old storage when the text is not longer, a new block otherwise,
    // and then the old text is as it was.
    if (c.result.size() <= c.text.size()) {
      EXPECT_EQ(result, text);
    } else {
      EXPECT_NE(result, text);
      EXPECT_EQ(std::string(text), c.text);
    }
  }
}

// Direct typing refuses characters once the line reaches column 78 or the
// buffer is full; pinyin mode finishes the line there, and takes no
// character the buffer cannot hold. A text longer than the buffer is edited
// from the part that fits, and comes back whole when left as it was.
TEST_F(LineEditorTest, LineAndBufferLimits) {
  struct Case {
    int col;
    std::string text;
    std::string_view keys;
    std::string result;
  };
  const std::string a70(70, 'a');
  const std::string a80(80, 'a');
  const std::string a100(100, 'a');
  const std::string pairs41 = Chars(0, 41);  // 82 bytes
  const Case cases[] = {
      {5, a70, " bcdef\r", a70 + " bc"},             // cells 75..77
      {5, a70, " bcdef\b\bx\r", a70 + " x"},         // room again after Backspace
      {5, a70 + "a", "ma13", a70 + "a" + Char(13)},  // ends at column 78 by itself
      {5, a70 + "aa", " bc\x1b", a70 + "aa "},       // Esc at column 78 ends too
      {0, a80.substr(1), "ma13", a80.substr(1)},     // no room for two bytes
      {0, a80, "ma13", a80},
      {0, a100, "\r", a100},
      {0, a100, "ma13", a100},
      {0, a100, "\b\r", std::string(79, 'a')},
      {0, pairs41, "\b\r", Chars(0, 39)},
      {0, "a" + Chars(0, 40), "\b\r", "a" + Chars(0, 38)},  // no pair cut in two
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("col " + std::to_string(c.col) + ", text of " + std::to_string(c.text.size()) +
                 ", keys " + Printable(c.keys));
    char* text = Stored(c.text);
    char* result = Edit(c.col, text, c.keys);
    ASSERT_NE(result, nullptr) << "still waiting";
    EXPECT_EQ(std::string(result), c.result);
    EXPECT_EQ(QueuedKeyCount(), 0);
    if (c.result.size() <= c.text.size()) {
      EXPECT_EQ(result, text);
    }
  }
}

TEST_F(LineEditorTest, NoMemoryForTheLongerTextKeepsTheOld) {
  char* text = Stored("abc");
  SetMemoryLimit(0);
  char* result = Edit(5, text, "ma13\rk");
  ASSERT_EQ(result, text);
  EXPECT_EQ(std::string(result), "abc");
  EXPECT_EQ(RowText(HelpRow), std::string(30, ' ') + "Out of memory, save now!");
  EXPECT_EQ(QueuedKeyCount(), 0);  // the key after the message was read

  // An extended key there is read whole: no scan code is left for the
  // caller, which would take Up for the letter H.
  ASSERT_EQ(Edit(5, text, "ma13\r\0\x48"sv), text);
  EXPECT_EQ(QueuedKeyCount(), 0);
}

// Ctrl+A and Ctrl+B mean nothing in either mode: what was typed before and
// after them is kept, and Ctrl+B followed by '?' (the scan code of F5) is no
// request to delete the entry.
TEST_F(LineEditorTest, ControlKeysLeaveTheTextAlone) {
  struct Case {
    std::string_view keys;
    std::string result;
  };
  const Case cases[] = {
      {" abc\x01 xyz\r", "__ abc xyz"},
      {"\x01 xyz\r", "__ xyz"},
      {"ab\x1b\x01 xyz\r", "__ xyz"},
      {"\x02? xyz\r", "__? xyz"},
      {" abc\x1b\x02?\r", "__ abc?"},
      {"ma1\x01\x02"
       "3\r",
       "__" + Char(13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keys " + Printable(c.keys));
    char* text = Stored("__");
    char* result = Edit(5, text, c.keys);
    ASSERT_NE(result, nullptr) << "still waiting";
    EXPECT_EQ(std::string(result), c.result);
    EXPECT_EQ(QueuedKeyCount(), 0);
  }
}
