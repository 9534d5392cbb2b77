// Reading aloud (see reading_aloud.h).
#include "app/reading_aloud.h"

#include "data/dataset.h"
#include "data/spoken.h"
#include "input/pinyin_entry.h"
#include "platform/speech.h"

namespace {

void SayTypedReading(int reading) { Say(SpokenReading(reading)); }

}  // namespace

void StartReadingAloud() { ReadingTyped = SayTypedReading; }

void StopReadingAloud() { ReadingTyped = nullptr; }

void SayEntry(int slot) {
  if (slot < 0 || slot >= Header.EntryCount || CharTable == nullptr) return;
  Say(SpokenEntry(CharTable[slot]));
}
