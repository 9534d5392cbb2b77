#include "edit/edit_text.h"

#include "data/pinyin_dictionary.h"

std::string ShownText(const CharEntry& entry) {
  std::string shown;
  if (entry.Text == nullptr) return shown;
  const auto* t = reinterpret_cast<const std::uint8_t*>(entry.Text);
  for (int i = 0; t[i] != 0;) {
    if (t[i] >= 0x80) {
      // A first byte right before the terminator has no pair: it ends the text.
      if (t[i + 1] == 0) break;
      shown += static_cast<char>(t[i]);
      shown += static_cast<char>(t[i + 1]);
      i += 2;
    } else if (t[i] == '_' && t[i + 1] == '_') {
      shown += static_cast<char>(entry.Code[0]);
      shown += static_cast<char>(entry.Code[1]);
      i += 2;
    } else {
      shown += static_cast<char>(t[i]);
      i += 1;
    }
  }
  return shown;
}

static bool IsGbByte(std::uint8_t b) { return b >= 0xA1 && b <= 0xFE; }

int FirstSoundAlikeOf(const char* text) {
  const auto* t = reinterpret_cast<const std::uint8_t*>(text);
  int i = 0;
  while (t[i] >= 1 && t[i] <= 127) ++i;
  if (!IsGbByte(t[i]) || !IsGbByte(t[i + 1])) return 0;
  return SoundAlikeReading(FindCharacterReading(t + i));
}
