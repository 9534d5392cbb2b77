#include "data/entries.h"

#include "data/dataset.h"
#include "platform/memory.h"

static const char* no_room_message = kTableFullMessage;

bool TableHasRoom() {
  if (CharTable != nullptr && Header.EntryCount < Capacity) return true;
  switch (GrowCharTable()) {
    case TableGrowth::kGrown:
      return Header.EntryCount < Capacity;
    case TableGrowth::kFull:
      no_room_message = kDatasetFullMessage;
      return false;
    case TableGrowth::kNoMemory:
      break;
  }
  no_room_message = kTableFullMessage;
  return false;
}

const char* NoRoomMessage() { return no_room_message; }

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
