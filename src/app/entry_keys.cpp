// The keys of the screens that show an entry (see entry_keys.h).
#include "app/entry_keys.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/reading_aloud.h"
#include "data/dataset.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/speech.h"
#include "screen/graphics_setup.h"
#include "screen/stroke_order.h"
#include "screen/text_cells.h"

namespace {

CurrentEntryFunction current_entry = nullptr;

// The message row as it was before a note, put back at the next key.
std::vector<std::uint8_t> covered_row;

void PutRowBack() {
  if (covered_row.empty()) return;
  putimage(0, MessageRow * 16, covered_row.data(), COPY_PUT);
  covered_row.clear();
}

// A line on the message row until the next key (F7's, or why F8 shows
// nothing), the row put back as it was then.
void ShowNote(const char* text) {
  if (covered_row.empty()) {
    const int top = MessageRow * 16;
    const int right = getmaxx();
    covered_row.resize(imagesize(0, top, right, top + 15));
    getimage(0, top, right, top + 15, covered_row.data());
  }
  ClearLineFrom(0, MessageRow);
  DrawMixedAt(0, MessageRow, text);
}

// The slot of the current entry, -1 for none.
int CurrentSlot() {
  if (current_entry == nullptr || CharTable == nullptr) return -1;
  const int slot = current_entry();
  return slot >= 0 && slot < Header.EntryCount ? slot : -1;
}

bool EntryKey(std::uint8_t scan) {
  switch (scan) {
    case kScanF6:
      if (const int slot = CurrentSlot(); slot >= 0) SayEntry(slot);
      return true;
    case kScanF7:
      SetSpeechOn(!SpeechOn());
      ShowNote(SpeechOn() ? "Speech on (F7 turns it off)" : "Speech off (F7 turns it on)");
      return true;
    case kScanF8:
      if (const int slot = CurrentSlot(); slot >= 0 && !ShowStrokeOrder(CharTable[slot])) {
        const std::uint8_t* code = CharTable[slot].Code;
        const std::string note =
            kNoStrokesNote + std::string(reinterpret_cast<const char*>(code), 2);
        ShowNote(note.c_str());
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

void StartEntryKeys() { SetExtendedKeyHook(EntryKey, PutRowBack); }

void StopEntryKeys() {
  SetExtendedKeyHook(nullptr, nullptr);
  covered_row.clear();
  current_entry = nullptr;
}

void SetCurrentEntry(CurrentEntryFunction current) { current_entry = current; }
