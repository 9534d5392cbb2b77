// The character editor: the character prompt, the list of the entries that
// concern the character, and the keys that page it, edit an entry's text, add
// entries (empty, or from a word of WORD.DIC) and delete them. Every change
// goes to the CharTable at once; the dataset file is written at exit.
#include "edit/character_editor.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/entry_keys.h"
#include "data/dataset.h"
#include "data/entries.h"
#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"
#include "data/word_dictionary.h"
#include "edit/edit_list.h"
#include "edit/edit_text.h"
#include "input/line_editor.h"
#include "input/pinyin_entry.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "screen/glyph_fonts.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

// The character being edited and the page of its list on the screen.
struct EditorRecord {
  std::uint8_t code[2];  // the current character
  int reading;           // its reading as chosen at the prompt
  int top;               // EditList index of the first item shown
  int sel;               // row of the bar on the page, 0-based
};

static EditorRecord Editor;

static constexpr char kAddHelp[] = "F1=Add character   F2=Suggest words";

// Items on a page: rows 1 to HelpRow - 1.
static int PageSize() { return HelpRow - 1; }

// Items shown on the page from top on.
static int ShownCount() {
  const int left = EditItemCount() - Editor.top;
  if (left <= 0) return 0;
  return left < PageSize() ? left : PageSize();
}

static bool MoreFollow() { return Editor.top + ShownCount() < EditItemCount(); }

static void DrawEditList() {
  ClearRowsFrom(1);
  ClearLineFrom(45, 0);
  const int m = ShownCount();
  for (int k = 0; k < m; ++k) {
    const EditItem& item = EditList.items[Editor.top + k];
    std::string line = item.other ? "*" : " ";
    line += static_cast<char>('A' + k);
    line += ". ";
    line += ShownText(CharTable[item.entry]);
    DrawMixedAt(1, k + 1, line.c_str());
  }
  DrawTextAt(0, HelpRow, kAddHelp);
  if (MoreFollow()) DrawTextAt(55, HelpRow, "F4=More");
  if (Editor.top > 0) DrawTextAt(40, HelpRow, "F3=Previous");
  // The entry keys on the message row, which the list leaves free.
  DrawTextAt(0, MessageRow, kEntryKeysHelp);
  if (m > 0) {
    DrawTextAt(65, HelpRow, "F5=Delete");
    InvertRow(Editor.sel + 1);
  }
}

static void MoveBar(int sel) {
  InvertRow(Editor.sel + 1);
  Editor.sel = sel;
  InvertRow(Editor.sel + 1);
}

// Deletes the entry of list item j: the last entry of the table moves into
// its slot, and the item that listed it follows it there.
static void DeleteItem(int j) {
  const int old_count = EditItemCount();
  const int e = EditList.items[j].entry;
  const int moved_from = DeleteEntry(e);
  if (moved_from != e) RetargetEditItem(moved_from, e);
  RemoveEditItem(j);
  const int count = EditItemCount();
  if (count == 0) Header.CharacterCount--;

  if (j == old_count - 1) Editor.sel--;
  // The bar stays on a listed item, also when a letter deleted an item above
  // it on the last page.
  if (Editor.top + Editor.sel >= count) Editor.sel = count - 1 - Editor.top;
  if (Editor.sel < 0) {
    if (Editor.top < 1) {
      Editor.sel = 0;
    } else {
      Editor.top -= PageSize();
      Editor.sel = PageSize() - 1;
    }
  }
  DrawEditList();
}

// Edits the text of own item j on its row, then stores what the line editor
// returns: an emptied text deletes the entry at once.
static void EditOwnItem(int j) {
  const int e = EditList.items[j].entry;
  char numbers[40];
  std::snprintf(numbers, sizeof numbers, "Percentage: %d/%d", CharTable[e].RightCount,
                CharTable[e].WrongCount);
  DrawTextAt(46, 0, numbers);
  std::snprintf(numbers, sizeof numbers, "Less. #%d", CharTable[e].Lesson);
  DrawTextAt(65, 0, numbers);

  if (CharTable[e].Text == nullptr && !SetEntryText(CharTable[e], "")) {
    DrawEditList();
    return;
  }
  char* text = EditTextLine(5, j - Editor.top + 1, CharTable[e].Text);
  if (text != CharTable[e].Text) {
    Release(CharTable[e].Text);
    CharTable[e].Text = text;
  }
  if (text[0] == '\0') {
    DeleteItem(j);
    return;
  }
  CharTable[e].FirstSoundAlike = static_cast<std::int16_t>(FirstSoundAlikeOf(text));
  MarkOwnCharacter(text, Editor.code);
  DrawEditList();
}

static void ChooseItem(int j) {
  if (EditList.items[j].other) return;
  EditOwnItem(j);
}

// The table has no free slot (or no memory for a new text): the message
// stays on the help row until a key.
static void RefuseAddition(const char* message) {
  ClearLineFrom(0, HelpRow);
  DrawTextAt(5, HelpRow, message);
  WaitAnyKey();
  DrawEditList();
}

// F1 (suggest false) and F2: a new entry of the current character with its
// reading in slot EntryCount, edited at once.
static void AddEntry(bool suggest) {
  const int m = ShownCount();
  if (!TableHasRoom()) {
    RefuseAddition(NoRoomMessage());
    return;
  }
  const int slot = Header.EntryCount;
  CharEntry& entry = CharTable[slot];
  if (suggest) {
    if (SuggestWords(slot, Editor.code) == 0) {
      DrawEditList();
      return;
    }
    ClearRowsFrom(1);
  } else if (!SetEntryText(entry, "")) {
    RefuseAddition(kTableFullMessage);
    return;
  }
  CompleteNewEntry(Editor.code, Editor.reading, Header.CurrentLesson);

  const bool was_empty = EditItemCount() == 0;
  const int index = AppendOwnItem(slot);
  if (m == PageSize()) {
    Editor.top = index / PageSize() * PageSize();
    ClearRowsFrom(1);
  }
  if (was_empty) Header.CharacterCount++;
  Editor.sel = index - Editor.top;
  EditOwnItem(index);
}

static void ConfirmDelete() {
  ClearLineFrom(0, HelpRow);
  DrawTextAt(0, HelpRow, "Delete? (Y/N)");
  std::uint8_t scan;
  const std::uint8_t key = ReadWholeKey(&scan);
  if (key == 'Y' || key == 'y') {
    DeleteItem(Editor.top + Editor.sel);
  } else {
    DrawEditList();
  }
}

// The keys of the list. Returns when a key without a meaning here leaves the
// list for the character prompt.
static void RunEditList() {
  for (;;) {
    std::uint8_t scan;
    const std::uint8_t key = ReadWholeKey(&scan);
    const int m = ShownCount();
    const int page = PageSize();
    if (key == 0) {
      switch (scan) {
        case kScanUp:
          if (Editor.sel > 0) {
            MoveBar(Editor.sel - 1);
          } else if (Editor.top > 0) {
            Editor.top -= page;
            Editor.sel = page - 1;
            DrawEditList();
          }
          break;
        case kScanDown:
          if (Editor.sel < m - 1) {
            MoveBar(Editor.sel + 1);
          } else if (MoreFollow() && Editor.sel == page - 1) {
            Editor.sel = 0;
            Editor.top += page;
            DrawEditList();
          }
          break;
        case kScanF3:
          if (Editor.top > 0) {
            Editor.top -= page;
            Editor.sel = 0;
            DrawEditList();
          }
          break;
        case kScanF4:
          if (MoreFollow()) {
            Editor.top += page;
            Editor.sel = 0;
            DrawEditList();
          }
          break;
        case kScanF1:
          AddEntry(false);
          break;
        case kScanF2:
          AddEntry(true);
          break;
        case kScanF5:
          if (m > 0) ConfirmDelete();
          break;
        default:
          break;  // other function and cursor keys
      }
      continue;
    }
    const int upper = std::toupper(key);
    if (upper >= 'A' && upper < 'A' + m) {
      ChooseItem(Editor.top + (upper - 'A'));
    } else if (key == kKeyEnter && m > 0) {
      ChooseItem(Editor.top + Editor.sel);
    } else {
      return;
    }
  }
}

// The WORD.DIC reading buffer is the editor's while it runs, also when a
// quit request ends it from inside a key read.
struct WordBufferHold {
  WordBufferHold() { OpenWordBuffer(); }
  ~WordBufferHold() { ReleaseWordBuffer(); }
  WordBufferHold(const WordBufferHold&) = delete;
  WordBufferHold& operator=(const WordBufferHold&) = delete;
};

// The entry F6 says and F8 shows: the highlighted one, while the list is
// shown.
static bool list_shown = false;
static int HighlightedEntry() {
  const int j = Editor.top + Editor.sel;
  if (!list_shown || j < 0 || j >= EditItemCount()) return -1;
  return EditList.items[j].entry;
}

void EditCharacters() {
  WordBufferHold word_buffer;
  CurrentEntryScope current_entry(HighlightedEntry);
  for (;;) {
    list_shown = false;
    cleardevice();
    DrawTextAt(5, 0, "Enter character to edit: ");
    std::uint8_t code[2] = {0, 0};
    const int entered = PinyinEntry(code);
    // An extended key leaves the prompt whole: its scan code is no key of
    // the main menu (Down would read as P, Del as S).
    if (entered == kPinyinExtended) ReadKey();
    if (entered != kPinyinChosen || !IsGbPair(code)) return;

    Editor = EditorRecord{{code[0], code[1]}, ChosenReading, 0, 0};
    DrawGlyphAt(30, 0, code);
    DrawSecondaryGlyphAt(32, 0, code);
    char syllable[81];
    CopyReadingSyllable(Editor.reading, syllable, sizeof syllable);
    DrawTextAt(38, 0, syllable);

    BuildEditList(code, Editor.reading);
    list_shown = true;
    DrawEditList();
    RunEditList();
  }
}
