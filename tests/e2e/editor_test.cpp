// The character editor on the real binary, headless, with the real data
// files: adding with F1 and F2, editing, deleting, paging, and the dataset
// that item 9 saves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/pinyin_dictionary.h"
#include "support/dataset_bytes.h"
#include "support/harness.h"
#include "support/pinyin_keys.h"

// An entry never right and wrong once, as the editor makes them.
static std::string Entry(const std::string& code, int last_right, int reading, int lesson,
                         int sound_alike, const std::string& text) {
  return EntryBytes({.code = code,
                     .reading = reading,
                     .text = text,
                     .lesson = lesson,
                     .last_right = last_right,
                     .sound_alike = sound_alike});
}

static const std::string kHao = "\xBA\xC3";  // 好
static const std::string kDa = "\xB4\xF3";   // 大
static const std::string kRen = "\xC8\xCB";  // 人
static const std::string kBu = "\xB2\xBB";   // 不

class EditorEndToEnd : public RealPinyinTest {
 protected:
  TempDir dir_;
};

// The help row with F3 and F4 as the page calls for them.
static std::string HelpRow(bool previous, bool more) {
  std::string row(80, ' ');
  auto put = [&row](std::size_t col, const std::string& text) {
    row.replace(col, text.size(), text);
  };
  put(0, "F1=Add character   F2=Suggest words");
  if (previous) put(40, "F3=Previous");
  if (more) put(55, "F4=More");
  put(65, "F5=Delete");
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

static std::string Own(int n) {
  return "  " + std::string(1, static_cast<char>('A' + n % 26)) + ". ";
}

static std::string Number(int n) { return (n < 10 ? "=n0" : "=n") + std::to_string(n); }

TEST_F(EditorEndToEnd, AddEditDeletePageAndSave) {
  const int hao3 = Line("hao3");
  const int da4 = Line("da4");
  // 30 entries of 好 (hao3), "__=n00" to "__=n29", then one of 大.
  std::string table;
  for (int i = 0; i < 30; ++i) table += Entry(kHao, 3, hao3, 1, 7, "__" + Number(i));
  table += Entry(kDa, 3, da4, 1, 7, "__=big");
  WriteWholeFile(
      dir_.File("MINE.DAT"),
      HeaderBytes({.entries = 31, .characters = 2, .quiz_counter = 0x0105, .lesson = 4}) + table);

  std::string downs;
  for (int i = 0; i < 26; ++i) downs += "<Down>";
  const std::string keys =
      "1"
      "hao30<shot page1>"     // 好: its 30 entries, A to Z on the first page
      "<F4><shot page2><F3>"  // the last 4, and back
      + downs +
      "<shot turned>"               // Down on the last row turns the page
      "<Up><Enter>!<Enter>"         // Up turns back onto Z, which Enter edits
      "<F1><shot new>"              // a new entry, being edited
      "hao30ren20=good man<Enter>"  // 好人 by pinyin, then the meaning
      "<F2><shot suggest>B"         // the second word WORD.DIC offers
      "<Esc>bad<Enter><shot added>"
      "<F3><F5><shot confirm>Y<shot deleted>"  // the first item goes
      "<F4><shot page2b>"
      "<Esc><Esc><shot menu>9";
  const RunResult run = RunTavilu(OptionsIn(dir_, {"MINE"}, keys));
  ASSERT_EQ(run.exit_code, 0) << run.err;

  const std::string prompt = "     Enter character to edit: 好[好]  hao3";

  std::vector<std::string> rows = ShotText(dir_.File("page1.png"));
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[0], prompt);
  for (int k = 0; k < 26; ++k) EXPECT_EQ(rows[k + 1], Own(k) + "好" + Number(k)) << k;
  EXPECT_EQ(rows[27], HelpRow(false, true));

  for (const char* shot : {"page2.png", "turned.png"}) {
    rows = ShotText(dir_.File(shot));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(rows[k + 1], Own(k) + "好" + Number(26 + k)) << shot;
    EXPECT_EQ(rows[5], "") << shot;
    EXPECT_EQ(rows[27], HelpRow(true, false)) << shot;
  }

  rows = ShotText(dir_.File("new.png"));
  EXPECT_EQ(rows[0], prompt + "    Percentage: 0/1    Less. #4");
  EXPECT_EQ(rows[28], "拼音");

  rows = ShotText(dir_.File("suggest.png"));
  ASSERT_EQ(rows[1].rfind("A  ", 0), 0u) << rows[1];
  EXPECT_NE(rows[1].find("B  不好"), std::string::npos) << rows[1];

  rows = ShotText(dir_.File("added.png"));
  EXPECT_EQ(rows[5], Own(4) + "好人=good man");
  EXPECT_EQ(rows[6], Own(5) + "不好=bad");

  rows = ShotText(dir_.File("confirm.png"));
  EXPECT_EQ(rows[27], "Delete? (Y/N)");

  // The first item gone: the list moves up, and the last entry of the table
  // (不好, now in the first slot) keeps its place at the end of the list.
  rows = ShotText(dir_.File("deleted.png"));
  for (int k = 0; k < 26; ++k) {
    const std::string bang = k + 1 == 25 ? "!" : "";
    EXPECT_EQ(rows[k + 1], Own(k) + "好" + Number(k + 1) + bang) << k;
  }
  rows = ShotText(dir_.File("page2b.png"));
  EXPECT_EQ(rows[1], Own(0) + "好=n27");
  EXPECT_EQ(rows[4], Own(3) + "好人=good man");
  EXPECT_EQ(rows[5], Own(4) + "不好=bad");

  rows = ShotText(dir_.File("menu.png"));
  EXPECT_EQ(rows[25], "                         Total characters: 2, Words: 32 (Known 0)");

  // The saved dataset: the entry of 不好 in slot 0, n25 edited, 好人 last.
  // New entries: LastRight from QuizCounter 0x105, 0 right and 1 wrong,
  // lesson 4, FirstSoundAlike of their first Chinese character.
  const int sound_bu =
      SoundAlikeReading(FindCharacterReading(reinterpret_cast<const std::uint8_t*>(kBu.data())));
  std::string expected =
      HeaderBytes({.entries = 32, .characters = 2, .quiz_counter = 0x0105, .lesson = 4});
  expected += Entry(kHao, 5, hao3, 4, sound_bu, kBu + "__=bad");
  for (int i = 1; i < 30; ++i) {
    expected += i == 25 ? Entry(kHao, 3, hao3, 1, 0, "__=n25!")
                        : Entry(kHao, 3, hao3, 1, 7, "__" + Number(i));
  }
  expected += Entry(kDa, 3, da4, 1, 7, "__=big");
  expected += Entry(kHao, 5, hao3, 4, hao3, "__" + kRen + "=good man");
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT")), expected);
}
