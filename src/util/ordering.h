// The ordering step that listing and printing share: the three orders of the
// CharTable, the in-place sort, and the range of entries between two bounds
// in the order chosen.
#pragma once

#include "data/dataset.h"

// The three orders, as the sort takes them: negative, zero or positive.
// By reading: the order of the TONEPY.DIC lines.
int CompareByReading(const CharEntry* a, const CharEntry* b);
// By CodeIndex of the character, ties by reading.
int CompareByCode(const CharEntry* a, const CharEntry* b);
// By lesson, ties by reading.
int CompareByLesson(const CharEntry* a, const CharEntry* b);

using EntryComparator = int (*)(const CharEntry* a, const CharEntry* b);

// Sorts entries 0..count-1 in place (a quicksort; entries that compare equal
// end in no particular order). Each entry moves with its text pointer.
void SortEntries(CharEntry* entries, int count, EntryComparator compare);

// The inclusive range [*first, *last] of the sorted table whose key lies
// between low and high, both inclusive: *first is the first entry whose key
// is at least low (EntryCount when none is), *last the last whose key is at
// most high (-1 when none is). *last < *first means an empty range.
void RangeByReading(int low, int high, int* first, int* last);
void RangeByCode(int low, int high, int* first, int* last);
void RangeByLesson(int low, int high, int* first, int* last);

// Bounds typed as syllables. A syllable with its tone digit is its own line;
// without one it stands for all the lines that begin with it, so a lower
// bound takes the first of them and an upper bound the last. "v" may stand
// for "u:". An empty text is open: the first line as a lower bound, past the
// last line as an upper one. Returns false when the dictionary has no such
// syllable.
bool LowerReadingBound(const char* typed, int* bound);
bool UpperReadingBound(const char* typed, int* bound);

// Utilities item 1 (listing) or 2 (printing): shows the ordering menu below
// the item's row, sorts the whole CharTable in the order chosen and asks for
// the bounds. true with the chosen range [*first, *last] (*last < *first when
// it is empty); false when the learner went back (5, R or Esc) without
// sorting.
bool RunOrderingStep(int item, int* first, int* last);
