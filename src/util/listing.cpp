// The on-screen listing of a range of the CharTable, page by page, and the
// printed line of one entry (the print job formats its lines with it).
#include "util/listing.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/entry_keys.h"
#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "screen/glyph_fonts.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

// Bytes of a text shown on the first row of its entry, from column 12.
static constexpr int kFirstRowTextBytes = 68;
static constexpr int kTextColumn = 12;

void ListLine(const CharEntry& entry, char* out) {
  const char* line = ReadingSyllable(entry.Reading);
  const char* tab = std::strchr(line, '\t');
  const int length = static_cast<int>(tab != nullptr ? tab - line : std::strlen(line));
  const char* text = entry.Text != nullptr ? entry.Text : "";
  // Formatted in a buffer with room for any lesson, then cut to the line's
  // size between characters.
  char full[kListLineBytes + 16 + kMaxTextBytes];
  std::snprintf(full, sizeof full, "#%3d %c%c  %.*s%.*s%s", entry.Lesson,
                static_cast<char>(entry.Code[0]), static_cast<char>(entry.Code[1]), length, line,
                8 - length, "         ", text);
  CutMixedText(full, kListLineBytes - 1);
  std::memcpy(out, full, std::strlen(full) + 1);
}

int ListingRows(const CharEntry& entry) {
  return entry.Text != nullptr && std::strlen(entry.Text) > kFirstRowTextBytes ? 2 : 1;
}

void ListingPage(int p, int last, int last_row, int* end, int* rows) {
  int r = 0;
  int k = p;
  while (k <= last && k < Header.EntryCount) {
    const int n = ListingRows(CharTable[k]);
    // A two-row entry that would reach the prompt's row waits for the next
    // page (unless it is the page's first).
    if (r + n - 1 > last_row && r > 0) break;
    r += n;
    ++k;
  }
  *end = k;
  *rows = r;
}

static void DrawListedEntry(const CharEntry& entry, int row) {
  if (IsGbPair(entry.Code)) DrawGlyphAt(0, row, entry.Code);
  char syllable[16];
  CopyReadingSyllable(entry.Reading, syllable, sizeof syllable);
  DrawTextAt(3, row, syllable);
  const char* text = entry.Text != nullptr ? entry.Text : "";
  const int head = MixedFitLength(text, kFirstRowTextBytes);
  char part[kFirstRowTextBytes + 1];
  std::memcpy(part, text, head);
  part[head] = '\0';
  DrawMixedAt(kTextColumn, row, part);
  if (text[head] != '\0') DrawMixedAt(kTextColumn, row + 1, text + head);
}

// The first entry of the page shown: the one F6 says and F8 shows.
static int page_first = -1;
static int PageFirstEntry() { return page_first; }

void ShowListing(int first, int last) {
  if (first < 0) first = 0;
  CurrentEntryScope current_entry(PageFirstEntry);
  std::vector<int> starts;  // the starts of the pages shown before this one
  int p = first;
  for (;;) {
    page_first = p < Header.EntryCount ? p : -1;
    cleardevice();
    int k = p;
    int rows = 0;
    ListingPage(p, last, HelpRow, &k, &rows);
    for (int i = p, r = 0; i < k; ++i) {
      DrawListedEntry(CharTable[i], r);
      r += ListingRows(CharTable[i]);
    }
    if (k > last || k >= Header.EntryCount) {
      DrawTextAt(0, MessageRow, "Press Any key to continue");
      WaitAnyKey();
      return;
    }
    DrawTextAt(3, MessageRow, "% More (Y/N/P)?");
    DrawTextAt(25, MessageRow, kEntryKeysHelp);
    const long passed = static_cast<long>(k - first) * 100 / (last - first);
    char share[16];
    std::snprintf(share, sizeof share, "%ld", passed);
    DrawTextAt(0, MessageRow, share);
    std::uint8_t scan;
    const int key = std::toupper(ReadWholeKey(&scan));
    if (key == 'N') return;
    if (key == 'P') {
      if (!starts.empty()) {
        p = starts.back();
        starts.pop_back();
      }
    } else {
      starts.push_back(p);
      p = k;
    }
  }
}
