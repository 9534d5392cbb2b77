#include "app/main_menu.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/configuration.h"
#include "data/dataset.h"
#include "edit/character_editor.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "quiz/quiz_run.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"
#include "util/utilities_menu.h"

namespace {

// The program's title, 青松, as two GB2312 characters.
constexpr char kTitle[] = "\xC7\xE0\xCB\xC9";

struct MenuItem {
  int row_units;  // the row as a multiple of MenuSpacing, plus row_extra
  int row_extra;
  const char* caption;
  int hotkey_col;  // 0: no hot-key letter
  char hotkey;
};

constexpr MenuItem kItems[] = {
    {1, 0, "1.  dit Characters", 23, 'E'},
    {2, 0, "Quizzing", 0, 0},
    {3, 0, "  2.  andom", 25, 'R'},
    {3, 1, "  3. By  ercentage", 28, 'P'},
    {3, 2, "  4. By  ldest", 28, 'O'},
    {3, 3, "  5. By  esson number", 28, 'L'},
    {3, 4, "  6. From those  ot Known", 36, 'N'},
    {4, 4, "7.  onfig options", 23, 'C'},
    {5, 4, "8.  tilities", 23, 'U'},
    {6, 4, "9.  ave & Exit", 23, 'S'},
};

// The menu digit a key stands for, or 0 when it means nothing here.
int MenuChoice(std::uint8_t key) {
  const int upper = std::toupper(key);
  if (upper >= '1' && upper <= '9') return upper - '0';
  switch (upper) {
    case 'E':
      return 1;
    case 'R':
      return 2;
    case 'P':
      return 3;
    case 'O':
      return 4;
    case 'L':
      return 5;
    case 'N':
      return 6;
    case 'C':
      return 7;
    case 'U':
      return 8;
    case 'S':
      return 9;
    default:
      return 0;
  }
}

int ReadChoice() {
  for (;;) {
    // An extended key is ignored whole: its scan code is no menu letter (Del
    // would otherwise read as S and end the program).
    std::uint8_t scan;
    const std::uint8_t key = ReadWholeKey(&scan);
    if (key == 0) continue;
    if (const int choice = MenuChoice(key); choice != 0) return choice;
  }
}

// Puts a line on the message row, cut where the screen ends.
void ShowOnMessageRow(std::string text) {
  const auto columns = static_cast<std::size_t>(ScreenColumns + 1);
  if (text.size() > columns) text.resize(columns);
  ClearLineFrom(0, MessageRow);
  DrawTextAt(0, MessageRow, text.c_str());
}

}  // namespace

void DrawMainMenu() {
  const int s = MenuSpacing;
  cleardevice();
  DrawMixedAt(17, 0, kTitle);
  DrawTextAt(22, 0, "Chinese Learning System");
  for (const MenuItem& item : kItems) {
    const int row = item.row_units * s + item.row_extra;
    DrawTextAt(20, row, item.caption);
    if (item.hotkey_col != 0) DrawHotkeyAt(item.hotkey_col, row, item.hotkey);
  }
  char counts[80];
  std::snprintf(counts, sizeof counts, "Total characters: %d, Words: %d (Known %d)",
                Header.CharacterCount, Header.EntryCount, Header.KnownCount);
  DrawTextAt(25, 7 * s + 4, counts);
}

std::string SaveFailedNote(int save_error) {
  const bool full = save_error == ENOSPC || save_error == EDQUOT;
  return std::string("Not saved: ") + std::strerror(save_error) + "." +
         (full ? " Free some space, then 9 saves again." : " Put that right, then 9 saves again.");
}

bool AskLeaveWithoutSaving(int save_error) {
  DrawMainMenu();
  // The question goes to the end of the row, the reason is cut if need be.
  const std::string question = " Leave without saving? (Y/N)";
  std::string text = std::string("Not saved again: ") + std::strerror(save_error) + ".";
  const std::size_t room = static_cast<std::size_t>(ScreenColumns + 1) - question.size();
  if (text.size() > room) text.resize(room);
  ShowOnMessageRow(text + question);
  std::uint8_t scan;
  const std::uint8_t key = ReadWholeKey(&scan);
  return key == 'Y' || key == 'y';
}

void RunMainMenu(const std::string& note) {
  bool first = true;
  for (;;) {
    DrawMainMenu();
    if (first && !note.empty()) ShowOnMessageRow(note);
    first = false;
    const int choice = ReadChoice();
    switch (choice) {
      case 1:
        EditCharacters();
        break;
      case 7:
        EditConfiguration();
        break;
      case 8:
        RunUtilitiesMenu();
        break;
      case 9:
        return;
      default:
        RunQuiz(choice, RandomBelow(6));
        break;
    }
  }
}
