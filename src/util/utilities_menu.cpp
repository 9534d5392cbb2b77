// The Utilities menu: listing the dataset on the screen, printing such a
// list, and reading new entries from a text file.
#include "util/utilities_menu.h"

#include <cctype>
#include <cstdint>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "print/print_job.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"
#include "util/import.h"
#include "util/listing.h"
#include "util/ordering.h"

// The program's title, 青松, as on the main menu.
static constexpr char kTitle[] = "\xC7\xE0\xCB\xC9";

static void DrawUtilitiesMenu() {
  const int s = MenuSpacing;
  cleardevice();
  DrawMixedAt(30, 0, kTitle);
  DrawTextAt(35, 0, "Utilities Menu");
  DrawTextAt(20, 2 * s, "1.  ist characters on screen");
  DrawHotkeyAt(23, 2 * s, 'L');
  DrawTextAt(20, 3 * s, "2.  rint list");
  DrawHotkeyAt(23, 3 * s, 'P');
  DrawTextAt(20, 4 * s, "3. Read from  ile");
  DrawHotkeyAt(33, 4 * s, 'F');
  DrawTextAt(20, 7 * s, "9.  eturn to main menu");
  DrawHotkeyAt(23, 7 * s, 'R');
}

// The menu digit of a key, 0 when it means nothing here. An extended key is
// read whole and ignored, so its scan code is never taken for a letter.
static int UtilitiesChoice() {
  for (;;) {
    std::uint8_t scan;
    const std::uint8_t key = ReadWholeKey(&scan);
    if (key == 0) continue;
    const int upper = std::toupper(key);
    if (upper >= '1' && upper <= '9') return upper - '0';
    switch (upper) {
      case 'L':
        return 1;
      case 'P':
        return 2;
      case 'F':
        return 3;
      case 'R':
      case kKeyEsc:
        return 9;
      default:
        break;
    }
  }
}

// Utilities item 2: one ListLine a line over the chosen range, in table
// order, until a line fails. A job is started and ended even for an empty
// range; one that was cancelled or did not start needs no end.
static void PrintRange(int first, int last) {
  if (StartPrintJob() != 0) return;
  char line[kListLineBytes];
  for (int k = first; k <= last && k < Header.EntryCount; ++k) {
    ListLine(CharTable[k], line);
    if (PrintLine(line) != 0) break;
  }
  EndPrintJob();
}

void RunUtilitiesMenu() {
  for (;;) {
    DrawUtilitiesMenu();
    const int choice = UtilitiesChoice();
    int first = 0;
    int last = -1;
    switch (choice) {
      case 1:
        if (RunOrderingStep(1, &first, &last)) ShowListing(first, last);
        break;
      case 2:
        if (RunOrderingStep(2, &first, &last)) PrintRange(first, last);
        break;
      case 3:
        ImportGbFile();
        break;
      case 9:
        return;
      default:
        break;  // 4 to 8: the menu again
    }
  }
}
