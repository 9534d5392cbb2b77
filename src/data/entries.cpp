#include "data/entries.h"

#include "data/dataset.h"
#include "platform/memory.h"

// A table with a free slot has room; a full one grows, up to kMaxEntries
// (EntryCount never passes Capacity, so a grown table has a free slot).
bool TableHasRoom() {
  if (CharTable != nullptr && Header.EntryCount < Capacity) return true;
  return GrowCharTable() == TableGrowth::kGrown;
}

// A table that cannot grow is at kMaxEntries or had no memory for more.
const char* NoRoomMessage() {
  return Capacity >= kMaxEntries ? kDatasetFullMessage : kTableFullMessage;
}

std::string EntryKey(const std::uint8_t* code, int reading, const char* text) {
  std::string key(reinterpret_cast<const char*>(code), 2);
  key += static_cast<char>(reading & 0xFF);
  key += static_cast<char>((reading >> 8) & 0xFF);
  key += text != nullptr ? text : "";
  return key;
}

int CompleteNewEntry(const std::uint8_t* code, int reading, int lesson) {
  const int slot = Header.EntryCount;
  CharEntry& entry = CharTable[slot];
  entry.Code[0] = code[0];
  entry.Code[1] = code[1];
  entry.LastRight = static_cast<std::uint8_t>(Header.QuizCounter & 0xFF);
  entry.Reading = static_cast<std::int16_t>(reading);
  entry.RightCount = 0;
  entry.WrongCount = 1;
  entry.Lesson = static_cast<std::int16_t>(lesson);
  Header.EntryCount++;
  return slot;
}

int DeleteEntry(int e) {
  if (IsKnown(CharTable[e])) Header.KnownCount--;
  Release(CharTable[e].Text);
  CharTable[e].Text = nullptr;
  Header.EntryCount--;
  const int last = Header.EntryCount;
  if (e != last) {
    CharTable[e] = CharTable[last];
    // The text now belongs to slot e alone.
    CharTable[last].Text = nullptr;
  }
  return last;
}
