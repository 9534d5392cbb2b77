#include "edit/edit_text.h"

#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"

std::string ShownText(const CharEntry& entry) {
  std::string shown;
  if (entry.Text == nullptr) return shown;
  const auto* t = reinterpret_cast<const std::uint8_t*>(entry.Text);
  for (int i = 0; t[i] != 0;) {
    const int n = MixedCharBytes(t + i);
    if (n == 0) break;  // a first byte without its pair ends the text
    if (n == 2) {
      shown.append(entry.Text + i, 2);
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

int FirstSoundAlikeOf(const char* text) {
  const auto* t = reinterpret_cast<const std::uint8_t*>(text);
  int i = 0;
  while (t[i] >= 1 && t[i] <= 127) ++i;
  if (!IsGbPair(t + i)) return 0;
  return SoundAlikeReading(FindCharacterReading(t + i));
}
