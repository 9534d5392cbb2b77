// PinyinEntry driven by queued keys: the candidate list and its pages, the
// keys inside and outside the list, and what it hands back.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "input_fixture.h"

using namespace std::string_literals;
using namespace std::string_view_literals;

class PinyinEntryTest : public InputTest {
 protected:
  // Runs one entry on the keys. true when it returned (result and code in
  // *result and out_), false when it was still waiting once the keys ran out.
  bool Run(std::string_view keys, int* result) {
    Queue(keys);
    out_[0] = out_[1] = 0x55;
    try {
      *result = PinyinEntry(out_);
      return true;
    } catch (const QuitRequest&) {
      return false;
    }
  }

  std::string Out() const {
    return std::string{static_cast<char>(out_[0]), static_cast<char>(out_[1])};
  }

  std::uint8_t out_[2] = {};
};

// The message row while a list waits for its key: the label, the typed
// pinyin from cell 4, the marks in cells 11 and 12 and the choices from 14.
TEST_F(PinyinEntryTest, CandidateListPagesAndMarks) {
  struct Case {
    std::string_view keys;
    std::string row;
  };
  const std::string ma1 = kPinyinLabel + "ma1    ";
  const Case cases[] = {
      {"ma1", ma1 + " > " + Choices(10, 10)},
      {"MA1", ma1 + " > " + Choices(10, 10)},
      {"ma1.", ma1 + "<> " + Choices(20, 10)},
      {"ma1>", ma1 + "<> " + Choices(20, 10)},
      {"ma1..", ma1 + "<  " + Choices(30, 3)},
      {"ma1...", ma1 + "<  " + Choices(30, 3)},  // no page after the last
      {"ma1..3", ma1 + "<  " + Choices(30, 3)},  // a digit with no choice
      {"ma1.,", ma1 + " > " + Choices(10, 10)},
      {"ma1.<", ma1 + " > " + Choices(10, 10)},
      {"ma1<", ma1 + " > " + Choices(10, 10)},  // no page before the first
      {"ma1,", ma1 + " > " + Choices(10, 10)},
      // Letters, other keys and Ctrl+R while the list is shown only show it again.
      {"ma1xy \x12", ma1 + " > " + Choices(10, 10)},
      // Exactly ten: one page, no '>'.
      {"shi4", kPinyinLabel + "shi4   " + "   " + Choices(50, 10)},
      {"shi4.", kPinyinLabel + "shi4   " + "   " + Choices(50, 10)},
      // A lone byte at the end of a line is no choice.
      {"ma5", kPinyinLabel + "ma5    " + "   " + Choices(70, 1)},
      {"ma51", kPinyinLabel + "ma5    " + "   " + Choices(70, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keys " + Printable(c.keys));
    int result = -1;
    ASSERT_FALSE(Run(c.keys, &result)) << "returned " << result;
    EXPECT_EQ(RowText(MessageRow), c.row);
    ClearQuitRequest();
  }
}

TEST_F(PinyinEntryTest, LabelAndSeparatingLineWhileTyping) {
  int result = -1;
  ASSERT_FALSE(Run("ma", &result));
  EXPECT_EQ(RowText(MessageRow), kPinyinLabel + "ma");
  EXPECT_TRUE(AreaIs(0, 16 * MessageRow - 4, 639, 16 * MessageRow - 4, kFg));
}

TEST_F(PinyinEntryTest, ChoosingHandsBackTheCodeAndItsReading) {
  struct Case {
    std::string_view keys;
    std::string code;
    const char* reading;
  };
  const Case cases[] = {
      {"ma13", Char(13), "ma1"},
      {"Ma13", Char(13), "ma1"},
      {"ma10", Char(10), "ma1"},
      {"ma1.9", Char(29), "ma1"},
      {"ma1..2", Char(32), "ma1"},
      {"ma1.,0", Char(10), "ma1"},
      {"ma1\b30", Char(40), "ma3"},  // the tone changed in the list
      {"ma1\x1b"
       "a11",
       Char(1), "a1"},  // the syllable retyped after Esc
      {"shi49", Char(59), "shi4"},
      {"ma50", Char(70), "ma5"},
      // A seventh letter is ignored; the tone after six still searches.
      {"zhuangx11", Char(61), "zhuang1"},
      {"ma231", Char(41), "ma3"},  // ma2 is not listed: its digit goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keys " + Printable(c.keys));
    int result = -1;
    ASSERT_TRUE(Run(c.keys, &result));
    EXPECT_EQ(result, kPinyinChosen);
    EXPECT_EQ(Out(), c.code);
    EXPECT_EQ(LastChosenCharacter[0], out_[0]);
    EXPECT_EQ(LastChosenCharacter[1], out_[1]);
    EXPECT_EQ(ChosenReading, LineOf(c.reading));
    EXPECT_EQ(RowText(MessageRow), kEnglishLabel);
    EXPECT_EQ(QueuedKeyCount(), 0);
  }
}

// Backspace and Esc inside and outside the list, the keys that end the entry
// and those that do nothing. A row of "" means the entry returned and left
// "英文" on the row; otherwise it was still waiting, showing the row.
TEST_F(PinyinEntryTest, EditingKeysAndReturnedKeys) {
  struct Case {
    std::string_view keys;
    int result;       // -1: still waiting
    std::string row;  // while waiting
  };
  const Case cases[] = {
      {"ma1\b", -1, kPinyinLabel + "ma"},  // the tone and the list go
      {"ma1\b\b", -1, kPinyinLabel + "m"},
      {"ma1\b\b\b\b", kPinyinBackspace, ""},
      {"ma1\x1b", -1, kPinyinLabel},  // the whole syllable goes
      {"ma1\x1b\x1b", kPinyinEsc, ""},
      {"ma1\0\x48"sv, -1, kPinyinLabel},  // an extended key in the list is Esc
      {"\b", kPinyinBackspace, ""},
      {"\x1b", kPinyinEsc, ""},
      {"ma\x1b", -1, kPinyinLabel},
      {"ma2", -1, kPinyinLabel + "ma"},   // no such reading: the digit goes
      {"ma2\b", -1, kPinyinLabel + "m"},  // and does not count as typed
      {"ma9", -1, kPinyinLabel + "ma"},   // a digit that is no tone
      {"ma6", -1, kPinyinLabel + "ma"},
      {"zhuangxyz", -1, kPinyinLabel + "zhuang"},
      {"ma:", -1, kPinyinLabel + "ma:"},
      {"ma ", ' ', ""},  // pinyin typed so far is dropped
      {"ma?", '?', ""},
      {"ma\r", kPinyinEnter, ""},
      {"ma1\b\r", kPinyinEnter, ""},
      {"\xB0", 0xB0, ""},
      {"ma\x7f", 0x7F, ""},
      // Control keys other than Backspace, Enter, Esc and Ctrl+R are ignored:
      // Ctrl+A and Ctrl+B are the bytes of the results "chosen" and "extended
      // key", and would read as those.
      {"ma\x01", -1, kPinyinLabel + "ma"},
      {"ma\x02", -1, kPinyinLabel + "ma"},
      {"\x01", -1, kPinyinLabel},
      {"\x02\x3f", '?', ""},
      {"ma\t\x1f\x03", -1, kPinyinLabel + "ma"},
      {"ma1\x01\x02", -1, kPinyinLabel + "ma1     > " + Choices(10, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keys " + Printable(c.keys));
    int result = -1;
    const bool returned = Run(c.keys, &result);
    if (c.result < 0) {
      ASSERT_FALSE(returned) << "returned " << result;
      EXPECT_EQ(RowText(MessageRow), c.row);
      ClearQuitRequest();
    } else {
      ASSERT_TRUE(returned);
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(out_[0], 0);
      EXPECT_EQ(RowText(MessageRow), kEnglishLabel);
      EXPECT_EQ(QueuedKeyCount(), 0);
    }
  }
}

TEST_F(PinyinEntryTest, ExtendedKeyLeavesItsScanCodeForTheCaller) {
  int result = -1;
  ASSERT_TRUE(Run("ma\0\x3F"sv, &result));
  EXPECT_EQ(result, kPinyinExtended);
  EXPECT_EQ(out_[0], 0);
  EXPECT_EQ(RowText(MessageRow), kEnglishLabel);
  ASSERT_EQ(QueuedKeyCount(), 1);
  EXPECT_EQ(ReadKey(), kScanF5);
}

TEST_F(PinyinEntryTest, FailedLookupKeepsTheEarlierReading) {
  int result = -1;
  ASSERT_FALSE(Run("ma2", &result));
  EXPECT_EQ(ChosenReading, kNoReading);
  ClearQuitRequest();
  // Found lines count as soon as they are shown, chosen from or not.
  ASSERT_TRUE(Run("shi4\x1b\x1b", &result));
  EXPECT_EQ(result, kPinyinEsc);
  EXPECT_EQ(ChosenReading, LineOf("shi4"));
}

TEST_F(PinyinEntryTest, CtrlRRepeatsTheLastChoiceWithoutLookup) {
  int result = -1;
  ASSERT_TRUE(Run("ma13", &result));
  ChosenReading = kNoReading;
  ASSERT_TRUE(Run("\x12", &result));
  EXPECT_EQ(result, kPinyinChosen);
  EXPECT_EQ(Out(), Char(13));
  // The reading comes with the character it was chosen with.
  EXPECT_EQ(ChosenReading, LineOf("ma1"));
  EXPECT_EQ(RowText(MessageRow), kPinyinLabel);  // the row is not redrawn
  // Typed letters do not hold it back.
  ASSERT_TRUE(Run("sh\x12", &result));
  EXPECT_EQ(result, kPinyinChosen);
  EXPECT_EQ(Out(), Char(13));
  // Nor does a syllable looked up and left without a choice.
  ASSERT_TRUE(Run("shi4\x1b\x12", &result));
  EXPECT_EQ(Out(), Char(13));
  EXPECT_EQ(ChosenReading, LineOf("ma1"));
}

// Before any choice there is no character to repeat: Ctrl+R is ignored and
// the entry goes on.
TEST_F(PinyinEntryTest, CtrlRBeforeAnyChoiceIsIgnored) {
  int result = -1;
  ASSERT_FALSE(
      Run("m\x12"
          "a",
          &result))
      << "returned " << result;
  EXPECT_EQ(RowText(MessageRow), kPinyinLabel + "ma");
  ClearQuitRequest();
  ASSERT_TRUE(Run("\x12\x1b", &result));
  EXPECT_EQ(result, kPinyinEsc);
  EXPECT_EQ(out_[0], 0);
  ASSERT_TRUE(Run("\x12ma13", &result));
  EXPECT_EQ(result, kPinyinChosen);
  EXPECT_EQ(Out(), Char(13));
}
