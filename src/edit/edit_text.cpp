#include "edit/edit_text.h"

#include <cstdint>

#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"

int FirstSoundAlikeOf(const char* text) {
  const auto* t = reinterpret_cast<const std::uint8_t*>(text);
  int i = 0;
  while (t[i] >= 1 && t[i] <= 127) ++i;
  if (!IsGbPair(t + i)) return 0;
  return SoundAlikeReading(FindCharacterReading(t + i));
}
