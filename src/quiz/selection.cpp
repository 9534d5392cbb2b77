#include "quiz/selection.h"

#include <algorithm>
#include <utility>

#include "platform/random.h"

int GatherToFront(const std::function<bool(const CharEntry&)>& predicate, int count) {
  int k = 0;
  for (int i = 0; i < count; ++i) {
    if (!predicate(CharTable[i])) continue;
    const int r = RandomBelow(k);
    // The found entry goes to r, the one at r to the end of the block (k),
    // the one at k into the found entry's place. When i, k and r are not all
    // different this is the same three-way move with fewer entries.
    const CharEntry held = CharTable[i];
    CharTable[i] = CharTable[k];
    CharTable[k] = CharTable[r];
    CharTable[r] = held;
    ++k;
  }
  return k;
}

void SelectSmallestFirst(EntryKey key, int count) {
  // Places past the candidate set, or past the table, are left alone.
  const int places = std::min<int>(Header.QuizSize, count);
  for (int i = 0; i < places; ++i) {
    int best = i;
    std::uint16_t least = 65535;
    for (int j = i; j < count; ++j) {
      const std::uint16_t k = key(CharTable[j]);
      if (k <= least) {
        best = j;
        least = k;
      }
    }
    std::swap(CharTable[i], CharTable[best]);
  }
}

std::uint16_t SuccessKey(const CharEntry& entry) {
  if (entry.WrongCount == 0) return 65535;
  const auto product = static_cast<std::int16_t>(100 * entry.RightCount);
  // In int, so that -32768 / -1 gives 32768 (taken as 0x8000) instead of
  // trapping as a 16-bit division would.
  const int quotient = product / entry.WrongCount;
  return static_cast<std::uint16_t>(quotient);
}

std::uint16_t LastRightKey(const CharEntry& entry) { return entry.LastRight; }

int SelectForMode(int mode, int count) {
  switch (mode) {
    case kModeRandom:
      return RandomBelow(count);
    case kModeByPercentage:
      SelectSmallestFirst(SuccessKey, count);
      return 0;
    case kModeByOldest:
      SelectSmallestFirst(LastRightKey, count);
      return 0;
    case kModeNotKnown:
      // How many are not known does not matter: the walk goes on into the
      // known ones when there are fewer than QuizSize.
      GatherToFront([](const CharEntry& e) { return !IsKnown(e); }, count);
      return 0;
    default:
      return 0;
  }
}

int GatherLesson(int lesson, int count) {
  return GatherToFront([lesson](const CharEntry& e) { return e.Lesson == lesson; }, count);
}

int NextQuizEntry(int mode, int p, int count, int lesson) {
  if (mode == kModeRandom) return RandomBelow(count);
  ++p;
  if (mode == kModeByLesson && (p >= count || CharTable[p].Lesson != lesson)) p = 0;
  if (p >= count) p = 0;
  return p;
}
