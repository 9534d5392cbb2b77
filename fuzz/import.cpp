// An import file (Utilities item 3), GB2312 or UTF-8: ImportReader over any
// bytes, then what the import makes of each line: the file's pinyin, the text
// with "__", the candidate readings (the one-pass index giving the same), a
// neutral tone's reading (one of the candidates). Every line taken is a
// character the fonts hold with a rest of at most 159 bytes; every text fits
// the dataset's text line and is whole characters; every reading is a line of
// the table.
#include "util/import.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"
#include "fuzz_target.h"

// A few lines of TONEPY.DIC: 中 zhong1 zhong4, 国 guo2, 好 hao3 hao4, 绿 lu:4.
static const char kDictionary[] =
    "a1\t\xB0\xA1\r\n"
    "guo2\t\xB9\xFA\r\n"
    "hao3\t\xBA\xC3\r\n"
    "hao4\t\xBA\xC3\r\n"
    "lu:4\t\xC2\xCC\r\n"
    "zhong1\t\xD6\xD0\r\n"
    "zhong4\t\xD6\xD0\xB9\xFA\r\n";

// Lines looked at per input: enough for every path, few enough to keep a
// run short.
static constexpr int kMaxLines = 2000;

TAVILU_FUZZ_TARGET(import) {
  DosFile* dictionary = OpenFuzzFile(
      "TONEPY.DIC", reinterpret_cast<const std::uint8_t*>(kDictionary), sizeof kDictionary - 1);
  FUZZ_CHECK(LoadPinyinDictionary(dictionary) == 0);
  CloseFile(dictionary);

  const CandidateIndex index;
  ImportReader reader(data, size);
  ImportLine line;
  int previous_line = 0;
  for (int n = 0; n < kMaxLines && reader.Next(&line); ++n) {
    FUZZ_CHECK(line.line_number >= previous_line && line.line_number >= 1);
    previous_line = line.line_number;
    if (line.problem != ImportProblem::kNone) continue;

    FUZZ_CHECK(IsImportableCharacter(line.code));
    FUZZ_CHECK(line.rest.size() <= static_cast<std::size_t>(kImportRestBytes));
    FUZZ_CHECK(line.rest.empty() || (line.rest.back() != '\r' && line.rest.back() != '\n'));

    const FilePinyin pinyin = CheckFilePinyin(line.rest);
    FUZZ_CHECK(pinyin.reading >= -1 && pinyin.reading < PinyinLineCount);
    FUZZ_CHECK(pinyin.reading < 0 || (pinyin.given && !pinyin.bad));

    // A text the dataset can hold: at most 78 bytes of whole characters,
    // no control byte, and the character only as "__".
    const std::string text = ImportText(line.rest, line.code);
    FUZZ_CHECK(text.size() <= static_cast<std::size_t>(kMaxTextBytes));
    FUZZ_CHECK(std::strlen(text.c_str()) == text.size());
    ForEachMixedChar(text.c_str(), [&](int i, int bytes) {
      const auto* c = reinterpret_cast<const std::uint8_t*>(text.c_str() + i);
      if (bytes == 1) {
        FUZZ_CHECK(c[0] >= 0x20 && c[0] < 0x7F);
      } else {
        FUZZ_CHECK(IsGbPair(c));
        FUZZ_CHECK(!SameCode(c, line.code));
      }
      return true;
    });
    FUZZ_CHECK(MixedFitLength(text.c_str(), kMaxTextBytes) == static_cast<int>(text.size()));

    const std::vector<int> candidates = CandidateReadings(line.code);
    FUZZ_CHECK(candidates.size() <= 20);
    for (int c : candidates) FUZZ_CHECK(c >= 0 && c < PinyinLineCount);
    FUZZ_CHECK(index.Of(line.code) == candidates);
    // A neutral tone's reading is one of the character's own.
    const int neutral = NeutralToneReading(pinyin.text, line.code, candidates);
    FUZZ_CHECK(neutral == -1 ||
               std::find(candidates.begin(), candidates.end(), neutral) != candidates.end());
    int reading = -1;
    const int kept = pinyin.reading;
    const ReadingDecision decision = DecideReading(kept, candidates, pinyin.bad, &reading);
    if (decision == ReadingDecision::kUse) FUZZ_CHECK(reading >= 0 && reading < PinyinLineCount);
  }
  ReleasePinyinDictionary();
  return 0;
}
