// Entries of the CharTable shown a page at a time, and the line of one entry
// as a printed list has it.
#pragma once

#include "data/dataset.h"

// Bytes ListLine needs: the longest line is 95 bytes and its terminator.
constexpr int kListLineBytes = 96;

// The printed line of an entry, "#%3d %c%c  %.*s%.*s%s": the lesson, the
// character, its syllable padded with blanks to 8 columns, the text. out has
// room for kListLineBytes; a line that would be longer (a lesson of more than
// three digits with a full text) is cut between characters.
void ListLine(const CharEntry& entry, char* out);

// Rows an entry takes on a listing page: 2 when its text is longer than 68
// bytes (the rest goes on the second row), else 1.
int ListingRows(const CharEntry& entry);

// The page that starts at entry p of the range first..last: *end is the entry
// after the last one shown, *rows the rows it took. A page fills rows 0 to
// `last_row`.
void ListingPage(int p, int last, int last_row, int* end, int* rows);

// Shows entries first..last a page at a time. Between pages "% More (Y/N/P)?"
// with the share of the range passed: N ends, P shows the page before, any
// other key the next one. After the last page "Press Any key to continue".
void ShowListing(int first, int last);
