// What is said for an entry (see spoken.h).
#include "data/spoken.h"

#include <cstring>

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
  int best = -1;
  int best_place = 0;
  for (int line = 0; line < PinyinLineCount; ++line) {
    const int found = CharacterPlace(line, code);
    if (found >= 0 && (best < 0 || found < best_place)) {
      best = line;
      best_place = found;
    }
  }
  return best;
}

std::vector<std::string> SpokenEntry(const CharEntry& entry) {
  std::vector<std::string> said = SpokenReading(entry.Reading);
  if (said.empty() || entry.Text == nullptr) return said;
  // The phrase: the text before its "=", the character in place of "__",
  // its Chinese characters only.
  std::string phrase;
  const std::string text = entry.Text;
  const std::string before = text.substr(0, text.find('='));
  for (std::size_t i = 0; i < before.size();) {
    if (before.compare(i, 2, "__") == 0) {
      phrase.append(reinterpret_cast<const char*>(entry.Code), 2);
      i += 2;
    } else if (static_cast<std::uint8_t>(before[i]) >= 0x80 && i + 1 < before.size()) {
      // A hanzi (rows 0xB0 on); full-width punctuation says nothing.
      if (static_cast<std::uint8_t>(before[i]) >= 0xB0) phrase.append(before, i, 2);
      i += 2;
    } else {
      ++i;
    }
  }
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
