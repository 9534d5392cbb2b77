// Choosing the entries a quiz asks: gathering the entries that qualify at the
// front of the CharTable, ordering its first QuizSize places by a key, and
// the walk from one question's entry to the next for each mode. Entries are
// moved in place, as whole records; the order a quiz leaves is the order the
// next quiz, the editor and the save see.
#pragma once

#include <cstdint>
#include <functional>

#include "data/dataset.h"

// The quiz modes, as the main menu numbers them.
constexpr int kModeRandom = 2;
constexpr int kModeByPercentage = 3;
constexpr int kModeByOldest = 4;
constexpr int kModeByLesson = 5;
constexpr int kModeNotKnown = 6;

// Moves the entries among 0..count-1 for which the predicate holds to
// positions 0..k-1 and returns k. Each newly found one takes a random earlier
// place (RandomBelow(k)) and pushes the entry there to the end of the gathered
// block; the other entries follow from position k.
int GatherToFront(const std::function<bool(const CharEntry&)>& predicate, int count);

// Puts the QuizSize entries of 0..count-1 with the smallest keys, smallest
// first, into positions 0..QuizSize-1: one pass a position, the last of equal
// keys in table order winning. Keys are compared unsigned.
using EntryKey = std::uint16_t (*)(const CharEntry&);
void SelectSmallestFirst(EntryKey key, int count);

// (100 x RightCount) / WrongCount in 16-bit arithmetic (the product wraps as
// a signed 16-bit value), taken as unsigned. A WrongCount of 0 (never made by
// the system) gives the largest key, 65535: never answered wrong, so asked
// last.
std::uint16_t SuccessKey(const CharEntry& entry);
// LastRight as 0..255.
std::uint16_t LastRightKey(const CharEntry& entry);

// Selection for modes 2, 3, 4 and 6 over the candidate set 0..count-1; the
// first entry to ask. Mode 5 gathers its lesson with GatherLesson instead.
int SelectForMode(int mode, int count);
// Gathers the entries of the lesson among 0..count-1 to the front; their
// number.
int GatherLesson(int lesson, int count);

// The entry asked after entry p: a random candidate in mode 2; otherwise
// p + 1, back to 0 at the end of the candidate set and, in mode 5, at the
// first entry of another lesson.
int NextQuizEntry(int mode, int p, int count, int lesson);
