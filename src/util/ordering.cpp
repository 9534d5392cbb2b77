// The ordering step of listing and printing: the ordering menu, the sort of
// the whole CharTable in the order chosen, and the bounds that pick the range
// of entries to show.
#include "util/ordering.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"
#include "input/input_field.h"
#include "input/pinyin_entry.h"
#include "platform/keyboard.h"
#include "screen/glyph_fonts.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

int CompareByReading(const CharEntry* a, const CharEntry* b) { return a->Reading - b->Reading; }

int CompareByCode(const CharEntry* a, const CharEntry* b) {
  const int difference = CodeIndex(a->Code) - CodeIndex(b->Code);
  return difference != 0 ? difference : CompareByReading(a, b);
}

int CompareByLesson(const CharEntry* a, const CharEntry* b) {
  const int difference = a->Lesson - b->Lesson;
  return difference != 0 ? difference : CompareByReading(a, b);
}

// Quicksort over entries[lo..hi] with the median of three as the pivot. The
// smaller side is sorted by recursion and the larger one by the loop, so the
// depth stays below log2 of the count whatever the order of the input.
static void QuickSort(CharEntry* entries, int lo, int hi, EntryComparator compare) {
  while (hi - lo >= 1) {
    const int mid = lo + (hi - lo) / 2;
    if (compare(&entries[mid], &entries[lo]) < 0) std::swap(entries[mid], entries[lo]);
    if (compare(&entries[hi], &entries[lo]) < 0) std::swap(entries[hi], entries[lo]);
    if (compare(&entries[hi], &entries[mid]) < 0) std::swap(entries[hi], entries[mid]);
    const CharEntry pivot = entries[mid];
    int i = lo;
    int j = hi;
    while (i <= j) {
      while (compare(&entries[i], &pivot) < 0) ++i;
      while (compare(&entries[j], &pivot) > 0) --j;
      if (i <= j) {
        std::swap(entries[i], entries[j]);
        ++i;
        --j;
      }
    }
    // Now lo..j compare at most equal to the pivot and i..hi at least equal.
    if (j - lo < hi - i) {
      QuickSort(entries, lo, j, compare);
      lo = i;
    } else {
      QuickSort(entries, i, hi, compare);
      hi = j;
    }
  }
}

void SortEntries(CharEntry* entries, int count, EntryComparator compare) {
  if (entries != nullptr && count > 1) QuickSort(entries, 0, count - 1, compare);
}

static int ReadingKey(const CharEntry& e) { return e.Reading; }
static int CodeKey(const CharEntry& e) { return CodeIndex(e.Code); }
static int LessonKey(const CharEntry& e) { return e.Lesson; }

// The block of the sorted table whose key lies in low..high.
static void RangeByKey(int (*key)(const CharEntry&), int low, int high, int* first, int* last) {
  const int count = Header.EntryCount;
  int f = 0;
  while (f < count && key(CharTable[f]) < low) ++f;
  int l = count - 1;
  while (l >= 0 && key(CharTable[l]) > high) --l;
  *first = f;
  *last = l;
}

void RangeByReading(int low, int high, int* first, int* last) {
  RangeByKey(ReadingKey, low, high, first, last);
}
void RangeByCode(int low, int high, int* first, int* last) {
  RangeByKey(CodeKey, low, high, first, last);
}
void RangeByLesson(int low, int high, int* first, int* last) {
  RangeByKey(LessonKey, low, high, first, last);
}

// The typed syllable as the dictionary spells it: lower case, "v" as "u:",
// blanks dropped.
static std::string DictionarySpelling(const char* typed) {
  std::string s;
  for (const char* p = typed; *p != '\0'; ++p) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    if (c == ' ' || c == '\t') continue;
    if (c == 'v') {
      s += "u:";
    } else {
      s += c;
    }
  }
  return s;
}

// The first and last lines that the typed syllable stands for: the line of
// that exact syllable; else the lines of that syllable in any tone; else the
// lines whose syllable begins with it. false when there is none.
static bool ReadingLines(const char* typed, int* first_line, int* last_line) {
  const std::string s = DictionarySpelling(typed);
  if (s.empty()) return false;
  char syllable[80];
  for (int pass = 0; pass < 3; ++pass) {
    int first = -1;
    int last = -1;
    for (int line = 0; line < PinyinLineCount; ++line) {
      CopyReadingSyllable(line, syllable, sizeof syllable);
      const std::size_t n = std::strlen(syllable);
      bool match = false;
      if (pass == 0) {
        match = s == syllable;
      } else if (pass == 1) {
        match = n == s.size() + 1 && std::strncmp(syllable, s.c_str(), s.size()) == 0 &&
                std::isdigit(static_cast<unsigned char>(syllable[n - 1]));
      } else {
        match = n > s.size() && std::strncmp(syllable, s.c_str(), s.size()) == 0;
      }
      if (match) {
        if (first < 0) first = line;
        last = line;
      }
    }
    if (first >= 0) {
      *first_line = first;
      *last_line = last;
      return true;
    }
  }
  return false;
}

// A bound typed as a syllable: an empty text is open (the first line below,
// past the last line above); else the first or the last line it stands for.
static bool ReadingBound(const char* typed, bool upper, int* bound) {
  if (FieldIsEmpty(typed)) {
    *bound = upper ? PinyinLineCount : 0;
    return true;
  }
  int first = 0;
  int last = 0;
  if (!ReadingLines(typed, &first, &last)) return false;
  *bound = upper ? last : first;
  return true;
}

bool LowerReadingBound(const char* typed, int* bound) { return ReadingBound(typed, false, bound); }
bool UpperReadingBound(const char* typed, int* bound) { return ReadingBound(typed, true, bound); }

// The ordering menu's choice for a key, 0 when it means nothing here. P (the
// fourth choice, which the menu does not show) is ignored like any other key.
static int OrderingChoice(std::uint8_t key) {
  switch (std::toupper(key)) {
    case '1':
    case 'Y':
      return 1;
    case '2':
    case 'C':
      return 2;
    case '3':
    case 'L':
      return 3;
    case '5':
    case 'R':
    case kKeyEsc:
      return 5;
    default:
      return 0;
  }
}

static void ShowBoundMessage(const char* text) {
  ClearLineFrom(0, MessageRow);
  DrawTextAt(0, MessageRow, text);
}

// A syllable bound read at col: asked again, with the syllable shown as not
// in the dictionary, until the dictionary has it or the field is left empty.
static int ReadReadingBound(int col, int row, bool upper) {
  for (;;) {
    char typed[9] = {};
    InputField(col, row, typed, sizeof typed);
    int bound = 0;
    if (ReadingBound(typed, upper, &bound)) {
      ClearLineFrom(0, MessageRow);
      return bound;
    }
    const std::string message = std::string("Not in the dictionary: ") + typed;
    ShowBoundMessage(message.c_str());
  }
}

// A character bound: one PinyinEntry; the character chosen is drawn at col.
// Without a character the bound is open. Returns whether one was chosen.
static bool ReadCharacterBound(int col, int row, std::uint8_t* code) {
  const int result = PinyinEntry(code);
  if (result == kPinyinExtended) ReadKey();  // the scan code PinyinEntry left
  if (result != kPinyinChosen || !IsGbPair(code)) return false;
  DrawGlyphAt(col, row, code);
  return true;
}

bool RunOrderingStep(int item, int* first, int* last) {
  const int s = MenuSpacing;
  const int b = (item + 1) * s;
  ClearRowsFrom(b + 1);
  DrawTextAt(25, b + 1, "1. Order by pin in");
  DrawHotkeyAt(40, b + 1, 'Y');
  DrawTextAt(25, b + 2, "2. Order by  haracter");
  DrawHotkeyAt(37, b + 2, 'C');
  DrawTextAt(25, b + 3, "3. Order by  esson");
  DrawHotkeyAt(37, b + 3, 'L');
  DrawTextAt(25, b + 5, "5.  eturn to utility menu");
  DrawHotkeyAt(28, b + 5, 'R');

  int choice = 0;
  while (choice == 0) {
    std::uint8_t scan;
    const std::uint8_t key = ReadWholeKey(&scan);
    if (key != 0) choice = OrderingChoice(key);
  }
  if (choice == 5) return false;

  ClearRowsFrom(b + choice + 1);
  DrawTextAt(30, MessageRow, "SORTING");
  static constexpr EntryComparator kOrders[] = {CompareByReading, CompareByCode, CompareByLesson};
  SortEntries(CharTable, Header.EntryCount, kOrders[choice - 1]);
  ClearLineFrom(0, MessageRow);

  switch (choice) {
    case 1: {
      const int row = b + 2;
      DrawTextAt(25, row, "List from: ");
      const int low = ReadReadingBound(36, row, false);
      DrawTextAt(45, row, "To:");
      const int high = ReadReadingBound(49, row, true);
      RangeByReading(low, high, first, last);
      break;
    }
    case 2: {
      const int row = b + 3;
      DrawTextAt(25, row, "List from:");
      std::uint8_t code[2] = {};
      const int low = ReadCharacterBound(36, row, code) ? CodeIndex(code) : INT16_MIN;
      DrawTextAt(39, row, "To:");
      const int high = ReadCharacterBound(43, row, code) ? CodeIndex(code) : INT16_MAX;
      RangeByCode(low, high, first, last);
      break;
    }
    default: {
      const int row = b + 4;
      DrawTextAt(25, row, "List Lesson number:");
      char typed[5] = {};
      InputField(48, row, typed, sizeof typed);
      if (FieldIsEmpty(typed)) {
        RangeByLesson(INT16_MIN, INT16_MAX, first, last);  // every lesson
      } else {
        const int lesson = FieldNumber(typed);
        RangeByLesson(lesson, lesson, first, last);
      }
      break;
    }
  }
  return true;
}
