// The character editor driven by queued keys: the table and counters it
// leaves, and the screens it shows.
#include <string>
#include <vector>

#include "edit/edit_list.h"
#include "edit/edit_text.h"
#include "edit/editor_fixture.h"
#include "input/pinyin_entry.h"

// Strings placed at their columns on one text row, as the screen reads back.
static std::string At(std::vector<std::pair<int, std::string>> parts) {
  std::string row;
  int width = 0;  // cells so far
  for (const auto& [col, text] : parts) {
    row.append(static_cast<std::size_t>(col - width), ' ');
    row += text;
    width = col;
    for (unsigned char c : text) width += (c & 0xC0) != 0x80 ? 1 : 0;
    // A Chinese character (three UTF-8 bytes here) takes two cells.
    for (unsigned char c : text) width += c >= 0xE0 ? 1 : 0;
  }
  return row;
}

static std::string Help(bool previous, bool more, bool del) {
  std::vector<std::pair<int, std::string>> parts = {{0, "F1=Add character   F2=Suggest words"}};
  if (previous) parts.push_back({40, "F3=Previous"});
  if (more) parts.push_back({55, "F4=More"});
  if (del) parts.push_back({65, "F5=Delete"});
  return At(parts);
}

static const char kPrompt[] = "     Enter character to edit: ";

// Choosing 好 at the prompt: hao, tone 3, the first candidate.
static const std::string kHao = "hao30";

TEST_F(EditorTest, ListsOwnAndOtherEntriesByTheLeadingRun) {
  MakeTable({
      {DA, "da4", HAO "__=very good"},  // 好 in its leading run: other
      {HAO, "hao3", "__=good"},         // own
      {REN, "ren2", "__" HAO "=no"},    // "__" ends the run before 好
      {REN, "ren2", "x" HAO "=no"},     // ASCII first
      {XING, "xing2", DA HAO "=yes"},   // 好 later in the run: other
      {HAO, "hao3", "=second"},         // own
      {REN, "ren2", "=no"},
  });
  const std::vector<std::string> rows = ScreenAfter(kHao);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[0], std::string(kPrompt) + "好[好]  hao3");
  EXPECT_EQ(rows[1], " *A. 好大=very good");
  EXPECT_EQ(rows[2], "  B. 好=good");
  EXPECT_EQ(rows[3], " *C. 大好=yes");
  EXPECT_EQ(rows[4], "  D. =second");
  for (int row = 5; row < 27; ++row) EXPECT_EQ(rows[row], "") << "row " << row;
  EXPECT_EQ(rows[27], Help(false, false, true));
  EXPECT_EQ(rows[28], "F6=Say F7=Speech F8=Strokes");
  // The bar is on the first row.
  EXPECT_EQ(RowShade(1), 15);
  EXPECT_EQ(RowShade(2), 1);
}

TEST_F(EditorTest, AnotherReadingOfTheCharacterIsListedButNotEdited) {
  MakeTable({{XING, "hang2", "__=row"}, {XING, "xing2", "__=walk"}});
  // 行 as xing2 (the first candidate of xing, tone 2); A is the hang2 entry.
  const std::vector<std::string> rows = ScreenAfter("xing20A");
  EXPECT_EQ(rows[0], std::string(kPrompt) + "行[行]  xing2");
  EXPECT_EQ(rows[1], " *A. 行=row");
  EXPECT_EQ(rows[2], "  B. 行=walk");
  // The letter of an other item starts no editing.
  EXPECT_EQ(rows[27], Help(false, false, true));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"__=row", "__=walk"}));
}

TEST_F(EditorTest, EmptyListThenF1AddsTheFirstEntry) {
  MakeTable({{DA, "da4", "__=big"}});
  Header.CharacterCount = 1;
  std::vector<std::string> rows = ScreenAfter(kHao);
  for (int row = 1; row < 27; ++row) EXPECT_EQ(rows[row], "") << "row " << row;
  EXPECT_EQ(rows[27], Help(false, false, false));

  // While the new entry is edited: 0 right, 1 wrong, the current lesson.
  rows = ScreenAfter(kHao + kF1);
  EXPECT_EQ(rows[0], std::string(kPrompt) + "好[好]  hao3    Percentage: 0/1    Less. #3");

  MakeTable({{DA, "da4", "__=big"}});
  Header.CharacterCount = 1;
  Run(kHao + kF1 + "=good\r" + kLeave);
  EXPECT_EQ(Header.EntryCount, 2);
  EXPECT_EQ(Header.CharacterCount, 2);
  const CharEntry& added = CharTable[1];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(added.Code), 2), HAO);
  EXPECT_EQ(added.Reading, Line("hao3"));
  EXPECT_EQ(added.LastRight, 0x34);
  EXPECT_EQ(added.RightCount, 0);
  EXPECT_EQ(added.WrongCount, 1);
  EXPECT_EQ(added.Lesson, 3);
  EXPECT_EQ(added.FirstSoundAlike, 0);
  EXPECT_STREQ(added.Text, "=good");
}

TEST_F(EditorTest, F1ThenNothingTypedDeletesTheEntryAgain) {
  MakeTable({{DA, "da4", "__=big"}});
  Header.CharacterCount = 1;
  Run(kHao + kF1 + "\r" + kLeave);
  EXPECT_EQ(Header.EntryCount, 1);
  EXPECT_EQ(Header.CharacterCount, 1);
  EXPECT_EQ(CharTable[1].Text, nullptr);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"__=big"}));
}

// Closing the window while a new entry's line is typed keeps what was typed;
// a line with nothing typed goes as an emptied text does.
TEST_F(EditorTest, AQuitWhileTypingKeepsTheLine) {
  MakeTable({{DA, "da4", "__=big"}});
  Header.CharacterCount = 1;
  const std::string typed = kHao + kF1 + "=go";
  QueueKeys(typed.data(), static_cast<int>(typed.size()));
  EXPECT_THROW(EditCharacters(), QuitRequest);
  ClearQuitRequest();
  ASSERT_EQ(Header.EntryCount, 2);
  EXPECT_EQ(Header.CharacterCount, 2);
  EXPECT_STREQ(CharTable[1].Text, "=go");

  MakeTable({{DA, "da4", "__=big"}});
  Header.CharacterCount = 1;
  const std::string nothing = kHao + kF1;
  QueueKeys(nothing.data(), static_cast<int>(nothing.size()));
  EXPECT_THROW(EditCharacters(), QuitRequest);
  ClearQuitRequest();
  EXPECT_EQ(Header.EntryCount, 1);
  EXPECT_EQ(Header.CharacterCount, 1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"__=big"}));
}

TEST_F(EditorTest, F2TakesASuggestedWord) {
  MakeTable({});
  // WORD.DIC offers 好人 (A) and 好学生 (B); A is taken, then the meaning typed.
  Run(kHao + kF2 + "A" + "\x1b" + "good man\r" + kLeave);
  ASSERT_EQ(Header.EntryCount, 1);
  EXPECT_EQ(Header.CharacterCount, 1);
  EXPECT_STREQ(CharTable[0].Text, "__" REN "=good man");
  EXPECT_EQ(CharTable[0].Reading, Line("hao3"));
  EXPECT_EQ(CharTable[0].WrongCount, 1);
  // The first Chinese character of the text is 人 (ren2: no sound-alike).
  EXPECT_EQ(CharTable[0].FirstSoundAlike, Line("ren2"));

  // Esc on the suggestion screen adds nothing and shows the list again.
  const std::vector<std::string> rows = ScreenAfter(kHao + kF2 + "\x1b");
  EXPECT_EQ(rows[1], "  A. 好人=good man");
  EXPECT_EQ(Header.EntryCount, 1);
}

TEST_F(EditorTest, EditingStoresTheMarkAndTheFirstSoundAlike) {
  struct Case {
    const char* what;
    const char* old_text;
    std::string keys;  // typed at the end of the text
    const char* text;
    const char* sound_alike;  // syllable of FirstSoundAlike, or nullptr for 0
  };
  const Case cases[] = {
      // 习 xi2 sounds like shi2; 好 typed into its own entry becomes "__".
      {"a character and ASCII", "=",
       "\x1b"
       "study\x1b"
       "xi20"
       "hao30\r",
       "=study" XI "__", "shi2"},
      {"ASCII only", "__", "=big\r", "__=big", nullptr},
      {"the character only", "=a",
       "\x1b"
       "\x1b"
       "hao30\r",
       "=a__", "hao3"},
      {"typed over a shorter old text", "",
       "\x1b"
       "longer text\r",
       "longer text", nullptr},
  };
  for (const Case& c : cases) {
    MakeTable({{HAO, "hao3", c.old_text}});
    Run(kHao + "A" + c.keys + kLeave);
    ASSERT_EQ(Header.EntryCount, 1) << c.what;
    EXPECT_STREQ(CharTable[0].Text, c.text) << c.what;
    EXPECT_EQ(CharTable[0].FirstSoundAlike, c.sound_alike ? Line(c.sound_alike) : 0) << c.what;
  }
}

TEST_F(EditorTest, NewEntriesTakeTheReadingChosenAtThePrompt) {
  // Editing picks 好 (hao3) by pinyin, which changes ChosenReading; a later F1
  // still adds an entry of 行 read xing2.
  MakeTable({{XING, "xing2", "__=walk"}});
  Run("xing20A" + std::string("\x1b") + "\x1b" + "hao30\r" + kF1 + "=go\r" + kLeave);
  ASSERT_EQ(Header.EntryCount, 2);
  EXPECT_STREQ(CharTable[0].Text, "__=walk" HAO);
  EXPECT_EQ(CharTable[1].Reading, Line("xing2"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CharTable[1].Code), 2), XING);
}

// Ctrl+R at the prompt repeats the last character with the reading it was
// chosen with, also after a lookup of another syllable that was left without
// a choice.
TEST_F(EditorTest, CtrlRAtThePromptKeepsTheReadingOfTheRepeatedCharacter) {
  MakeTable({{HAO, "hao3", "__=a"}});
  const std::string repeat = kHao + "\x1b" + "da4\x1b" + "\x12";
  const std::vector<std::string> rows = ScreenAfter(repeat);
  EXPECT_EQ(rows[0], std::string(kPrompt) + "好[好]  hao3");
  EXPECT_EQ(rows[1], "  A. 好=a");

  Run(repeat + kF1 + "=b\r" + kLeave);
  ASSERT_EQ(Header.EntryCount, 2);
  EXPECT_EQ(CharTable[1].Reading, Line("hao3"));
}

TEST_F(EditorTest, DeletingMovesTheLastEntryAndItsItem) {
  // Two tables: the last entry of the table is listed (C), or it is not.
  const std::vector<Row> listed_last = {{HAO, "hao3", "__=a", 20, 2},
                                        {DA, "da4", HAO "__=b"},
                                        {REN, "ren2", "=x"},
                                        {HAO, "hao3", "__=c", 30, 1}};
  const std::vector<Row> unlisted_last = {{HAO, "hao3", "__=a", 20, 2},
                                          {DA, "da4", HAO "__=b"},
                                          {HAO, "hao3", "__=c", 30, 1},
                                          {REN, "ren2", "=x"}};
  struct Case {
    const char* what;
    const std::vector<Row>* table;
    std::string keys;  // after the prompt
    std::vector<std::string> texts;
    std::vector<std::string> rows;  // rows 1.. afterwards
    int known;
  };
  const std::vector<std::string> a_b_c = {"  A. 好=a", " *B. 好大=b", "  C. 好=c"};
  const Case cases[] = {
      {"F5 Y on A: the last entry moves into its slot and its item follows",
       &listed_last,
       kF5 + "Y",
       {"__=c", HAO "__=b", "=x"},
       {" *A. 好大=b", "  B. 好=c"},
       1},
      {"F5 Y on A: an unlisted last entry moves into its slot",
       &unlisted_last,
       kF5 + "Y",
       {"=x", HAO "__=b", "__=c"},
       {" *A. 好大=b", "  B. 好=c"},
       1},
      {"F5 Y on the last entry of the table",
       &listed_last,
       kDown + kDown + kF5 + "y",
       {"__=a", HAO "__=b", "=x"},
       {"  A. 好=a", " *B. 好大=b"},
       1},
      {"F5 Y on an other item",
       &listed_last,
       kDown + kF5 + "Y",
       {"__=a", "__=c", "=x"},
       {"  A. 好=a", "  B. 好=c"},
       2},
      {"a text emptied while editing goes without asking",
       &listed_last,
       "A" + Times("\b", 4) + "\r",
       {"__=c", HAO "__=b", "=x"},
       {" *A. 好大=b", "  B. 好=c"},
       1},
      {"F5 then N", &listed_last, kF5 + "N", {"__=a", HAO "__=b", "=x", "__=c"}, a_b_c, 2},
      {"F5 then an extended key",
       &listed_last,
       kF5 + kF1,
       {"__=a", HAO "__=b", "=x", "__=c"},
       a_b_c,
       2},
  };
  for (const Case& c : cases) {
    MakeTable(*c.table);
    Header.CharacterCount = 5;
    Header.KnownCount = 2;
    const std::vector<std::string> rows = ScreenAfter(kHao + c.keys);
    EXPECT_EQ(Texts(), c.texts) << c.what;
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(rows[k + 1], k < c.rows.size() ? c.rows[k] : "") << c.what << ", row " << k + 1;
    }
    EXPECT_EQ(rows[27], Help(false, false, true)) << c.what;
    EXPECT_EQ(Header.CharacterCount, 5) << c.what;
    EXPECT_EQ(Header.KnownCount, c.known) << c.what;
    // The slot the last entry left owns no text any more.
    if (c.texts.size() == 3) {
      EXPECT_EQ(CharTable[3].Text, nullptr) << c.what;
    }
  }
}

TEST_F(EditorTest, CharacterCountFollowsTheList) {
  MakeTable({{HAO, "hao3", "__=a"}, {DA, "da4", HAO "__=b"}});
  Header.CharacterCount = 2;
  // The only own item goes while the other item stays: no change.
  Run(kHao + kF5 + "Y" + kLeave);
  EXPECT_EQ(Header.CharacterCount, 2);
  EXPECT_EQ(Texts(), (std::vector<std::string>{HAO "__=b"}));
  // The list's last item goes: one character less.
  Run(kHao + kF5 + "Y" + kLeave);
  EXPECT_EQ(Header.CharacterCount, 1);
  EXPECT_EQ(Header.EntryCount, 0);
  EXPECT_EQ(CharTable[0].Text, nullptr);
}

TEST_F(EditorTest, TheBarStaysOnAListedItemAfterADeletionAboveIt) {
  // The bar on C; A emptied through its letter: the last entry (C) moves into
  // A's slot, two items are left, and the bar goes to the last of them.
  const std::string keys = kHao + kDown + kDown + "A" + "\b\b\r";
  MakeTable({{HAO, "hao3", "=a"}, {HAO, "hao3", "=b"}, {HAO, "hao3", "=c"}});
  const std::vector<std::string> rows = ScreenAfter(keys);
  EXPECT_EQ(rows[1], "  A. =b");
  EXPECT_EQ(rows[2], "  B. =c");
  EXPECT_EQ(rows[3], "");
  EXPECT_EQ(RowShade(1), 1);
  EXPECT_EQ(RowShade(2), 15);
  EXPECT_EQ(RowShade(3), 1);

  // Enter then edits the item under the bar.
  MakeTable({{HAO, "hao3", "=a"}, {HAO, "hao3", "=b"}, {HAO, "hao3", "=c"}});
  Run(keys + "\r!\r" + kLeave);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"=c!", "=b"}));
}

// 30 own entries "=0".."=29" of 好 on VGA (26 items a page).
class EditorPagingTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    std::vector<Row> rows;
    for (int i = 0; i < 30; ++i) texts_.push_back('=' + std::to_string(i));
    for (const std::string& text : texts_) rows.push_back({HAO, "hao3", text.c_str()});
    MakeTable(rows);
  }
  std::vector<std::string> texts_;
};

TEST_F(EditorPagingTest, PagesOfTwentySixItems) {
  std::vector<std::string> rows = ScreenAfter(kHao);
  for (int k = 0; k < 26; ++k) {
    EXPECT_EQ(rows[k + 1],
              std::string("  ") + static_cast<char>('A' + k) + ". =" + std::to_string(k));
  }
  EXPECT_EQ(rows[27], Help(false, true, true));

  rows = ScreenAfter(kHao + kF4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(rows[k + 1],
              std::string("  ") + static_cast<char>('A' + k) + ". =" + std::to_string(26 + k));
  }
  EXPECT_EQ(rows[5], "");
  EXPECT_EQ(rows[27], Help(true, false, true));
}

TEST_F(EditorPagingTest, KeysMoveTheBarAndTurnPages) {
  struct Case {
    const char* what;
    std::string keys;  // ending with Enter or a letter, which edits an item
    int edited;        // the entry edited
  };
  const Case cases[] = {
      {"no move", "\r", 0},
      {"Up on the first row of the first page", kUp + "\r", 0},
      {"F3 on the first page", kF3 + "\r", 0},
      {"Down to the last row", Times(kDown, 25) + "\r", 25},
      {"Down on the last row turns the page", Times(kDown, 26) + "\r", 26},
      {"Up on the first row turns back to the last row", Times(kDown, 26) + kUp + "\r", 25},
      {"F4", kF4 + "\r", 26},
      {"F4 on the last page", kF4 + kF4 + "\r", 26},
      {"Down stops at the last item", kF4 + Times(kDown, 6) + "\r", 29},
      {"F3 puts the bar on the first row", Times(kDown, 5) + kF4 + kF3 + "\r", 0},
      {"a letter on the first page", Times(kDown, 3) + "z", 25},
      {"a letter on the second page", kF4 + "d", 29},
  };
  for (const Case& c : cases) {
    std::vector<Row> table;
    for (const std::string& text : texts_) table.push_back({HAO, "hao3", text.c_str()});
    MakeTable(table);
    Run(kHao + c.keys + "!\r" + kLeave);
    std::vector<std::string> expected = texts_;
    expected[static_cast<std::size_t>(c.edited)] += "!";
    EXPECT_EQ(Texts(), expected) << c.what;
  }
}

TEST_F(EditorPagingTest, AddingToAFullPageShowsTheNewItemsPage) {
  std::vector<Row> table;
  for (int i = 0; i < 26; ++i) table.push_back({HAO, "hao3", texts_[i].c_str()});
  MakeTable(table);
  const std::vector<std::string> rows = ScreenAfter(kHao + kF1 + "=new\r");
  EXPECT_EQ(rows[1], "  A. =new");
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[27], Help(true, false, true));
  EXPECT_EQ(RowShade(1), 15);
  EXPECT_EQ(Header.EntryCount, 27);
}

TEST_F(EditorTest, EveryEntryOfACharacterWithMoreThanAHundredIsReachable) {
  std::vector<std::string> texts;
  for (int i = 0; i < 150; ++i) texts.push_back('=' + std::to_string(i));
  std::vector<Row> rows;
  for (int i = 0; i < 150; ++i) {
    rows.push_back({HAO, "hao3", texts[i].c_str()});
    if (i % 50 == 49) rows.push_back({DA, "da4", HAO "__=other"});
  }
  MakeTable(rows);
  ASSERT_EQ(Header.EntryCount, 153);
  // 153 items: the sixth page (from item 130) shows the last 23.
  std::vector<std::string> screen = ScreenAfter(kHao + Times(kF4, 5));
  EXPECT_EQ(screen[1], "  A. =128");
  EXPECT_EQ(screen[22], "  V. =149");
  EXPECT_EQ(screen[23], " *W. 好大=other");
  EXPECT_EQ(screen[27], Help(true, false, true));

  // The last own entry can be edited, and the last item deleted.
  Run(kHao + Times(kF4, 5) + "V!\r" + Times(kDown, 22) + kF5 + "Y" + kLeave);
  EXPECT_EQ(Header.EntryCount, 152);
  EXPECT_STREQ(CharTable[152 - 1].Text, "=149!");
  EXPECT_EQ(CharTable[152].Text, nullptr);
}

// A full table with no memory left for a larger one refuses a new entry.
TEST_F(EditorTest, AFullTableRefusesToAdd) {
  MakeTable({{HAO, "hao3", "__=a"}}, 0);
  Header.CharacterCount = 1;
  const std::size_t free = FreeMemory();
  SetMemoryLimit(64);
  const std::vector<std::string> rows = ScreenAfter(kHao + kF1);
  EXPECT_EQ(rows[27], "     NO MORE MEMORY TO ADD MORE CHARACTERS, SAVE AND RE-LOAD");
  // The key after the message only dismisses it.
  Run(kHao + kF2 + "A" + kLeave);
  EXPECT_EQ(Header.EntryCount, 1);
  EXPECT_EQ(Header.CharacterCount, 1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"__=a"}));
  SetMemoryLimit(free);
}

TEST_F(EditorTest, KeysWithoutAMeaningInTheListGoBackToThePrompt) {
  MakeTable({{HAO, "hao3", "__=a"}});
  for (const std::string& key : {std::string("x"), std::string("B"), std::string("\x1b")}) {
    const std::vector<std::string> rows = ScreenAfter(kHao + key);
    EXPECT_EQ(rows[0], "     Enter character to edit:") << key;
    for (int row = 1; row < 27; ++row) EXPECT_EQ(rows[row], "") << key << ", row " << row;
  }
  // Esc at the prompt leaves the editor, and so does an extended key, whose
  // scan code goes with it.
  Run(kHao + "x" + "\x1b");
  Run(kDown);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"__=a"}));
}
