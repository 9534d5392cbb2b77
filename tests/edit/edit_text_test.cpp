// The editor's text rules: whole characters only, never a pair made of the
// halves of two neighbours, and never a byte past the terminator.
#include "edit/edit_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data/dataset.h"
#include "edit/edit_list.h"
#include "edit/editor_fixture.h"

static const std::uint8_t kHaoCode[2] = {0xBA, 0xC3};

TEST(EditText, LeadingRunAndMarks) {
  struct Case {
    const char* text;
    bool listed;         // LeadingRunHolds for 好
    const char* shown;   // ShownText of an entry of 大 with the text
    const char* marked;  // after MarkOwnCharacter of 好
  };
  const Case cases[] = {
      {HAO "__=a", true, HAO DA "=a", "____=a"},
      {DA HAO, true, DA HAO, DA "__"},
      {"__" HAO, false, DA HAO, "____"},
      {"=" HAO, false, "=" HAO, "=__"},
      // B0BA C3A1: 好's bytes straddle the two characters.
      {"\xB0\xBA\xC3\xA1", false, "\xB0\xBA\xC3\xA1", "\xB0\xBA\xC3\xA1"},
      {"a\xB0\xBA\xC3\xA1", false, "a\xB0\xBA\xC3\xA1", "a\xB0\xBA\xC3\xA1"},
      // A first byte right before the terminator is no character.
      {"\xBA", false, "", "\xBA"},
      {DA "\xBA", false, DA, DA "\xBA"},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeadingRunHolds(c.text, kHaoCode), c.listed) << c.text;
    char stored[32];
    std::snprintf(stored, sizeof stored, "%s", c.text);
    CharEntry entry{};
    entry.Code[0] = 0xB4;  // 大
    entry.Code[1] = 0xF3;
    entry.Text = stored;
    EXPECT_EQ(ShownText(entry), c.shown) << c.text;
    MarkOwnCharacter(stored, kHaoCode);
    EXPECT_STREQ(stored, c.marked) << c.text;
  }
}

TEST_F(EditorTest, FirstSoundAlikeOfTexts) {
  struct Case {
    const char* text;
    const char* syllable;  // of the expected line; nullptr for 0
  };
  const Case cases[] = {
      {"=good", nullptr},         {"", nullptr},
      {"__" XI "=study", "shi2"},  // the "__" is ASCII: 习 xi2 comes first
      {"ab" DA XI, "da4"},        {"\xA1", nullptr},
      {"a\x80\xA1", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstSoundAlikeOf(c.text), c.syllable != nullptr ? Line(c.syllable) : 0) << c.text;
  }
}
