// Reading aloud (see reading_aloud.h).
#include "app/reading_aloud.h"

#include <vector>

#include "data/dataset.h"
#include "data/spoken.h"
#include "input/pinyin_entry.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/speech.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

namespace {

CurrentEntryFunction current_entry = nullptr;
bool syllables_typed_said = true;

// The message row as it was before the F7 line, put back at the next key.
std::vector<std::uint8_t> covered_row;

void SayTypedReading(int reading) {
  if (syllables_typed_said) Say(SpokenReading(reading));
}

void PutRowBack() {
  if (covered_row.empty()) return;
  putimage(0, MessageRow * 16, covered_row.data(), COPY_PUT);
  covered_row.clear();
}

bool SpeechKey(std::uint8_t scan) {
  if (scan == kScanF6) {
    if (current_entry != nullptr) SayEntry(current_entry());
    return true;
  }
  if (scan == kScanF7) {
    SetSpeechOn(!SpeechOn());
    if (covered_row.empty()) {
      const int top = MessageRow * 16;
      const int right = getmaxx();
      covered_row.resize(imagesize(0, top, right, top + 15));
      getimage(0, top, right, top + 15, covered_row.data());
    }
    ClearLineFrom(0, MessageRow);
    DrawTextAt(0, MessageRow,
               SpeechOn() ? "Speech on (F7 turns it off)" : "Speech off (F7 turns it on)");
    return true;
  }
  return false;
}

}  // namespace

void StartReadingAloud() {
  SetExtendedKeyHook(SpeechKey, PutRowBack);
  ReadingTyped = SayTypedReading;
}

void StopReadingAloud() {
  SetExtendedKeyHook(nullptr, nullptr);
  ReadingTyped = nullptr;
  covered_row.clear();
}

void SetCurrentEntry(CurrentEntryFunction current) { current_entry = current; }

void SayEntry(int slot) {
  if (slot < 0 || slot >= Header.EntryCount || CharTable == nullptr) return;
  Say(SpokenEntry(CharTable[slot]));
}

void SaySyllablesTyped(bool on) { syllables_typed_said = on; }
