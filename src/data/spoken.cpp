// What is said for an entry (see spoken.h).
#include "data/spoken.h"

#include <cstring>
#include <numeric>

#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"
#include "platform/files.h"

std::vector<std::string> SpokenReading(int reading) {
  char syllable[16];
  CopyReadingSyllable(reading, syllable, sizeof syllable);
  if (syllable[0] == '\0') return {};
  return {syllable};
}

// "yin2hang2" as its syllables; empty when it is no run of syllables.
static std::vector<std::string> SplitPinyin(const std::string& pinyin) {
  std::vector<std::string> syllables;
  std::string current;
  for (const char c : pinyin) {
    if ((c >= 'a' && c <= 'z') || c == ':') {
      current += c;
    } else if (c >= '1' && c <= '5' && !current.empty()) {
      syllables.push_back(current + c);
      current.clear();
    } else {
      return {};
    }
  }
  if (!current.empty()) return {};
  return syllables;
}

std::vector<std::string> WordPinyin(const std::string& word) {
  if (word.empty()) return {};
  DosFile* file = OpenDataFile("WORD.DIC");
  if (file == nullptr) return {};
  // Lines "PINYIN WORD\n", read a block at a time; a line that runs over a
  // block's end is carried to the next.
  const std::string wanted = " " + word + "\n";
  std::vector<std::string> found;
  std::string carried;
  char block[65536];
  for (;;) {
    const std::size_t got = ReadFile(file, block, sizeof block);
    std::string text = carried + std::string(block, got);
    if (got == 0) text += "\n";
    std::size_t at = 0;
    while (found.empty()) {
      const std::size_t hit = text.find(wanted, at);
      if (hit == std::string::npos) break;
      const std::size_t start = text.rfind('\n', hit);
      const std::size_t line = start == std::string::npos ? 0 : start + 1;
      // The pinyin is the whole of the line before the space.
      if (text.find(' ', line) == hit) {
        found = SplitPinyin(text.substr(line, hit - line));
        if (found.size() * 2 != word.size()) found.clear();
      }
      at = hit + 1;
    }
    if (!found.empty() || got == 0) break;
    const std::size_t last = text.rfind('\n');
    carried = last == std::string::npos ? text : text.substr(last + 1);
  }
  CloseFile(file);
  return found;
}

int CommonestReading(const std::uint8_t* code) {
  std::vector<int> lines(static_cast<std::size_t>(PinyinLineCount));
  std::iota(lines.begin(), lines.end(), 0);
  return EarliestListing(lines, code);
}

std::vector<std::string> SpokenEntry(const CharEntry& entry) {
  std::vector<std::string> said = SpokenReading(entry.Reading);
  if (said.empty() || entry.Text == nullptr) return said;
  // The phrase: the text as shown, before its "=", its Chinese characters
  // only: the entry's own character and the hanzi (rows 0xB0 on); full-width
  // punctuation says nothing.
  std::string shown = ShownText(entry);
  shown = shown.substr(0, shown.find('='));
  std::string phrase;
  ForEachMixedChar(shown.c_str(), [&](int i, int n) {
    const auto* c = reinterpret_cast<const std::uint8_t*>(shown.c_str() + i);
    if (n == 2 && (c[0] >= 0xB0 || SameCode(c, entry.Code))) phrase.append(shown.c_str() + i, 2);
    return true;
  });
  if (phrase.size() < 4) return said;  // none, or the character alone
  std::vector<std::string> words = WordPinyin(phrase);
  if (words.empty()) {
    for (std::size_t i = 0; i < phrase.size(); i += 2) {
      const auto* code = reinterpret_cast<const std::uint8_t*>(phrase.data() + i);
      const int reading = SameCode(code, entry.Code) ? entry.Reading : CommonestReading(code);
      const std::vector<std::string> one = SpokenReading(reading);
      if (one.empty()) return said;  // a character no line reads: no phrase
      words.push_back(one[0]);
    }
  }
  said.insert(said.end(), words.begin(), words.end());
  return said;
}
