// TONEPY.DIC: LoadPinyinDictionary on any bytes, then the lookups on what it
// loaded, as pinyin entry, the displays and the quiz's choices make them.
// Every lookup stays inside the table, and finds what the table holds.
#include "data/pinyin_dictionary.h"

#include <cstring>
#include <string>

#include "fuzz_target.h"

// Lines and characters looked up per input: enough for every path, few
// enough to keep each run short.
static constexpr int kLinesLookedUp = 400;
static constexpr int kCodesPerLine = 16;

TAVILU_FUZZ_TARGET(pinyin_dictionary) {
  DosFile* file = OpenFuzzFile("TONEPY.DIC", data, size);
  const int result = LoadPinyinDictionary(file);
  CloseFile(file);
  FUZZ_CHECK(result == 0 || result == 1 || result == 2);
  if (result != 0) {
    FUZZ_CHECK(PinyinLineCount == 0);
  } else {
    FUZZ_CHECK(PinyinLineCount > 0);
  }
  const int count = PinyinLineCount;

  // Readings outside the table (a dataset made with another dictionary).
  for (const int index : {-1, count, 32767, -32768}) {
    FUZZ_CHECK(std::strcmp(ReadingSyllable(index), "\t") == 0);
    FUZZ_CHECK(*ReadingCharacters(index) == '\0');
    FUZZ_CHECK(SoundAlikeReading(index) == index);
    char out[4];
    CopyReadingSyllable(index, out, sizeof out);
    FUZZ_CHECK(out[0] == '\0');
  }

  for (int i = 0; i < count && i < kLinesLookedUp; ++i) {
    const char* line = ReadingSyllable(i);
    const char* tab = std::strchr(line, '\t');
    FUZZ_CHECK(tab != nullptr);
    FUZZ_CHECK(ReadingCharacters(i) == tab + 1);

    char syllable[12];
    CopyReadingSyllable(i, syllable, sizeof syllable);
    FUZZ_CHECK(std::strlen(syllable) < sizeof syllable);

    const int alike = SoundAlikeReading(i);
    FUZZ_CHECK(alike >= 0 && alike < count);

    // The syllable as pinyin entry looks it up: a line with that syllable
    // when the search finds one.
    const std::string key = std::string(line, tab) + "\t";
    const int found = FindSyllable(key.c_str());
    FUZZ_CHECK(found >= -1 && found < count);
    if (found >= 0) FUZZ_CHECK(ComparePinyinKeys(key.c_str(), ReadingSyllable(found)) == 0);

    // The characters of the line: each is found on this line or an earlier
    // one (the first that lists it).
    const auto* chars = reinterpret_cast<const std::uint8_t*>(tab + 1);
    for (int k = 0; k < kCodesPerLine && chars[0] >= 0x80 && chars[1] >= 0x80; ++k, chars += 2) {
      const int reading = FindCharacterReading(chars);
      FUZZ_CHECK(reading >= 0 && reading <= i);
    }
  }

  // Codes made of any two bytes of the input, the last one too.
  for (std::size_t at = 0; at < size && at < 64; ++at) {
    const std::uint8_t code[2] = {data[size - 1 - at],
                                  at + 1 < size ? data[size - 2 - at] : std::uint8_t{0}};
    const int reading = FindCharacterReading(code);
    FUZZ_CHECK(reading >= 0 && (count == 0 ? reading == 0 : reading < count));
  }
  ReleasePinyinDictionary();
  return 0;
}
