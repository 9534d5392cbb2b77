// make-starter LIST TONEPY.DIC OUT.DAT: makes the starter dataset from a
// GB2312 list in the import-file line format, one entry a line: the
// character, a blank, its syllable with the tone digit (or nothing), a comma,
// then the text with the character itself in it (学 xue2,学生=student).
//
// Entry i goes into lesson i / 20 + 1 as the character editor would have made
// it: the reading is the TONEPY.DIC line of the syllable (which must list the
// character; with no syllable, the character's first line), the text has the
// character written "__", FirstSoundAlike is the editor's, 0 right and 1
// wrong. The header is a new dataset's with the two counts, except that a
// learner's first start looks as a set-up one would: the other form of a
// character is shown only where the two forms differ (level 2 as the
// configuration shows it), and white on blue with yellow hot keys (a screen
// with fewer colours replaces them at start-up, as for any dataset). Any line
// that cannot be placed ends the run with a message and no dataset.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/dataset.h"
#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"
#include "edit/edit_text.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

constexpr int kLessonSize = 20;
constexpr int kMaxPinyinBytes = 7;
// The longest list line: character, blank, pinyin, comma, text, line end.
constexpr int kMaxLineBytes = 2 + 1 + kMaxPinyinBytes + 1 + kMaxTextBytes + 2;

struct ListEntry {
  int line_number;
  std::uint8_t code[2];
  std::string pinyin;  // empty: the character's first line
  std::string text;    // with the character itself
};

// Whether the characters of TONEPY.DIC line `line` hold the code as one of
// their pairs.
bool LineLists(int line, const std::uint8_t* code) {
  const auto* c = reinterpret_cast<const std::uint8_t*>(ReadingCharacters(line));
  for (; c[0] != 0 && c[1] != 0; c += 2) {
    if (c[0] == code[0] && c[1] == code[1]) return true;
  }
  return false;
}

// Nothing but GB2312 pairs and printable ASCII.
bool IsTextLine(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b >= 0x20 && b <= 0x7E) continue;
    if (!IsGbByte(b) || i + 1 >= text.size() || !IsGbByte(static_cast<std::uint8_t>(text[i + 1])))
      return false;
    ++i;
  }
  return true;
}

bool IsSyllable(const std::string& pinyin) {
  if (pinyin.size() < 2 || pinyin.size() > static_cast<std::size_t>(kMaxPinyinBytes)) return false;
  const char tone = pinyin.back();
  if (tone < '1' || tone > '5') return false;
  for (std::size_t i = 0; i + 1 < pinyin.size(); ++i) {
    const char c = pinyin[i];
    if (c >= 'a' && c <= 'z') continue;
    if (c == ':' && i > 0 && pinyin[i - 1] == 'u') continue;
    return false;
  }
  return true;
}

// One list line (without its line end) as an entry; the reason when it is
// not one.
bool ParseLine(const std::string& line, ListEntry* entry, std::string* why) {
  const std::size_t comma = line.find(',', 3);
  if (line.size() < 4 || !IsGbByte(static_cast<std::uint8_t>(line[0])) ||
      !IsGbByte(static_cast<std::uint8_t>(line[1])) || line[2] != ' ' ||
      comma == std::string::npos) {
    *why = "not \"character blank pinyin,text\"";
    return false;
  }
  entry->code[0] = static_cast<std::uint8_t>(line[0]);
  entry->code[1] = static_cast<std::uint8_t>(line[1]);
  entry->pinyin = line.substr(3, comma - 3);
  entry->text = line.substr(comma + 1);
  if (!entry->pinyin.empty() && !IsSyllable(entry->pinyin)) {
    *why = "\"" + entry->pinyin + "\" is no syllable with a tone digit";
    return false;
  }
  if (entry->text.size() > static_cast<std::size_t>(kMaxTextBytes)) {
    *why = "the text is longer than " + std::to_string(kMaxTextBytes) + " bytes";
    return false;
  }
  if (!IsTextLine(entry->text)) {
    *why = "the text holds bytes that are neither GB2312 pairs nor printable ASCII";
    return false;
  }
  if (entry->text.find('=') == std::string::npos) {
    *why = "the text has no \"=\" before its meaning";
    return false;
  }
  return true;
}

// The entry's reading: the line of its syllable, or the character's first
// line; -1 (with the reason) when that line does not list the character.
int ReadingOf(const ListEntry& entry, std::string* why) {
  int line;
  if (entry.pinyin.empty()) {
    line = FindCharacterReading(entry.code);
  } else {
    line = FindSyllable((entry.pinyin + "\t").c_str());
    if (line < 0) {
      *why = "TONEPY.DIC has no syllable " + entry.pinyin;
      return -1;
    }
  }
  if (!LineLists(line, entry.code)) {
    *why = entry.pinyin.empty() ? std::string("no TONEPY.DIC line lists the character")
                                : "TONEPY.DIC does not list the character under " + entry.pinyin;
    return -1;
  }
  return line;
}

bool ReadList(const char* path, std::vector<ListEntry>* entries) {
  DosFile* file = OpenFile(path, OpenMode::kRead);
  if (file == nullptr) {
    std::fprintf(stderr, "make-starter: %s: %s\n", path, SystemErrorText());
    return false;
  }
  bool ok = true;
  char buffer[kMaxLineBytes + 2];
  for (int number = 1;; ++number) {
    const std::size_t got = ReadLine(file, buffer, sizeof buffer);
    if (got == 0) break;
    std::string line(buffer, got);
    if (line.back() != '\n') {
      std::fprintf(stderr, "make-starter: %s:%d: the line is longer than %d bytes or unended\n",
                   path, number, kMaxLineBytes);
      ok = false;
      break;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    ListEntry entry{};
    entry.line_number = number;
    std::string why;
    if (!ParseLine(line, &entry, &why)) {
      std::fprintf(stderr, "make-starter: %s:%d: %s\n", path, number, why.c_str());
      ok = false;
      continue;
    }
    entries->push_back(std::move(entry));
  }
  CloseFile(file);
  return ok;
}

bool LoadDictionary(const char* path) {
  DosFile* file = OpenFile(path, OpenMode::kRead);
  if (file == nullptr) {
    std::fprintf(stderr, "make-starter: %s: %s\n", path, SystemErrorText());
    return false;
  }
  const int result = LoadPinyinDictionary(file);
  CloseFile(file);
  if (result != 0) {
    std::fprintf(stderr, "make-starter: %s is not a pinyin dictionary\n", path);
    return false;
  }
  return true;
}

// Fills Header and CharTable with the entries; false (after the messages)
// when a line cannot be placed.
bool FillTable(const char* list_path, const std::vector<ListEntry>& entries) {
  if (entries.empty()) {
    std::fprintf(stderr, "make-starter: %s holds no entries\n", list_path);
    return false;
  }
  if (entries.size() > 32767 - kSpareSlots) {
    std::fprintf(stderr, "make-starter: %s holds more entries than a dataset can\n", list_path);
    return false;
  }
  const int count = static_cast<int>(entries.size());
  CharTable = static_cast<CharEntry*>(AllocZeroed(sizeof(CharEntry) * count));
  if (CharTable == nullptr) {
    std::fprintf(stderr, "make-starter: no memory for %d entries\n", count);
    return false;
  }
  Capacity = count;
  SetNewDatasetHeader();
  Header.DifferenceLevel = 1;
  Header.ForegroundColor = 15;
  Header.BackgroundColor = 1;
  Header.HighlightColor = 14;

  bool ok = true;
  std::set<std::pair<int, int>> characters;  // code, reading
  for (int i = 0; i < count; ++i) {
    const ListEntry& from = entries[i];
    std::string why;
    const int reading = ReadingOf(from, &why);
    std::string text = from.text;
    MarkOwnCharacter(text.data(), from.code);
    if (reading >= 0 && text == from.text) why = "the text does not hold the character";
    if (!why.empty()) {
      std::fprintf(stderr, "make-starter: %s:%d: %s\n", list_path, from.line_number, why.c_str());
      ok = false;
      continue;
    }
    CharEntry& entry = CharTable[Header.EntryCount];
    entry.Code[0] = from.code[0];
    entry.Code[1] = from.code[1];
    entry.LastRight = static_cast<std::uint8_t>(Header.QuizCounter & 0xFF);
    entry.Reading = static_cast<std::int16_t>(reading);
    entry.RightCount = 0;
    entry.WrongCount = 1;
    entry.Lesson = static_cast<std::int16_t>(i / kLessonSize + 1);
    entry.FirstSoundAlike = static_cast<std::int16_t>(FirstSoundAlikeOf(text.c_str()));
    if (!SetEntryText(entry, text.c_str())) {
      std::fprintf(stderr, "make-starter: no memory for the texts\n");
      return false;
    }
    Header.EntryCount++;
    characters.insert({(from.code[0] << 8) | from.code[1], reading});
  }
  Header.CharacterCount = static_cast<std::int16_t>(characters.size());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make-starter LIST TONEPY.DIC OUT.DAT\n");
    return 2;
  }
  const char* list_path = argv[1];
  const char* dictionary_path = argv[2];
  const char* out_path = argv[3];

  std::vector<ListEntry> entries;
  const bool list_ok = ReadList(list_path, &entries);
  if (!LoadDictionary(dictionary_path)) return 1;
  if (!FillTable(list_path, entries) || !list_ok) return 1;

  DosFile* out = OpenFile(out_path, OpenMode::kCreate);
  if (out == nullptr) {
    std::fprintf(stderr, "make-starter: %s: %s\n", out_path, SystemErrorText());
    return 1;
  }
  const bool written = WriteDatasetTo(out) && SyncFile(out);
  const char* error = written ? "" : SystemErrorText();
  CloseFile(out);
  if (!written) {
    std::fprintf(stderr, "make-starter: writing %s: %s\n", out_path, error);
    DeleteFile(out_path);
    return 1;
  }
  std::printf("%d entries, %d characters, %d lessons\n", Header.EntryCount, Header.CharacterCount,
              (Header.EntryCount + kLessonSize - 1) / kLessonSize);
  ReleaseCharTable();
  ReleasePinyinDictionary();
  return 0;
}
