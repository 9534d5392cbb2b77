// TONEPY.DIC in memory: the lines back to back in one block, each without its
// CR LF and ended by a NUL, and the PinyinTable pointing at each of them. The
// sizes come from the file itself, so a dictionary with more or fewer lines,
// or longer ones, is taken whole.
#include "data/pinyin_dictionary.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "data/gb_text.h"
#include "platform/console.h"
#include "platform/memory.h"

const char** PinyinTable = nullptr;
int PinyinLineCount = 0;

// The block of stored lines; block_end is one past the NUL of the last line.
static char* block = nullptr;
static const char* block_end = nullptr;

// What an index outside the table reads as: an empty syllable and no
// characters (a reading stored by a dataset made with a longer dictionary).
static const char kNoLine[] = "\t";

static constexpr std::size_t kReadPieceBytes = 4096;

// Tables computed once at load, so that the quiz's choices cost a lookup per
// entry instead of a search of the dictionary: the sound-alike line of every
// line, and the first line of every GB2312 code (94 x 94 of them). Either is
// null when memory did not allow it; the searches then answer directly.
// CharacterSoundAlikes, the sound-alike of every code's first line, is made
// from the two.
static std::int16_t* sound_alike_lines = nullptr;
static std::int16_t* code_lines = nullptr;
static std::int16_t* code_sound_alikes = nullptr;
const std::int16_t* CharacterSoundAlikes = nullptr;
static constexpr std::int16_t kNoLineListed = -1;

static void BuildLookupTables();

// The lines of the file: one for each line feed. Reads the open file from its
// start; -1 when it cannot be read.
static long CountLines(DosFile* file) {
  if (!SeekFile(file, 0)) return -1;
  char piece[kReadPieceBytes];
  long lines = 0;
  for (;;) {
    const std::size_t got = ReadFile(file, piece, sizeof piece);
    if (got == 0) break;
    lines += std::count(piece, piece + got, '\n');
  }
  return lines;
}

// Copies the file's lines into the block, each without its CR LF and ended by
// a NUL, and points the table at them. false when the file is not a pinyin
// dictionary: a line without a tab before its CR LF, a line feed without the
// carriage return before it, a NUL byte, a last line without its line end, or
// more than the block holds.
static bool StoreLines(DosFile* file, char* out, std::size_t block_bytes, long lines) {
  if (!SeekFile(file, 0)) return false;
  char piece[kReadPieceBytes];
  std::size_t used = 0;        // bytes of the block filled
  std::size_t line_start = 0;  // where the current line begins in the block
  bool tab_seen = false;
  long line = 0;
  for (;;) {
    const std::size_t got = ReadFile(file, piece, sizeof piece);
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) {
      const char c = piece[i];
      if (c == '\n') {
        // The carriage return stored last becomes the line's NUL.
        if (used == line_start || out[used - 1] != '\r' || !tab_seen || line >= lines) return false;
        out[used - 1] = '\0';
        PinyinTable[line++] = out + line_start;
        line_start = used;
        tab_seen = false;
        continue;
      }
      if (used == block_bytes || c == '\0') return false;
      if (c == '\t') tab_seen = true;
      out[used++] = c;
    }
  }
  // Nothing may follow the last line end, and every line counted is there.
  return used == line_start && line == lines;
}

int LoadPinyinDictionary(DosFile* file) {
  ReleasePinyinDictionary();
  const std::int64_t length = FileLength(file);
  const long lines = length > 0 ? CountLines(file) : 0;
  if (lines <= 0) return 2;
  // Each line gives up its CR LF for one NUL.
  const auto block_bytes = static_cast<std::size_t>(length - lines);
  block = static_cast<char*>(AllocZeroed(block_bytes));
  PinyinTable = static_cast<const char**>(AllocZeroed(sizeof(const char*) * lines));
  if (block == nullptr || PinyinTable == nullptr) {
    ReleasePinyinDictionary();
    ConsoleOut("Not enough memory for dictionary\n\r");
    return 1;
  }
  if (!StoreLines(file, block, block_bytes, lines)) {
    ReleasePinyinDictionary();
    return 2;
  }
  PinyinLineCount = static_cast<int>(lines);
  block_end = block + block_bytes;
  BuildLookupTables();
  return 0;
}

void ReleasePinyinDictionary() {
  Release(sound_alike_lines);
  Release(code_lines);
  Release(code_sound_alikes);
  sound_alike_lines = nullptr;
  code_lines = nullptr;
  code_sound_alikes = nullptr;
  CharacterSoundAlikes = nullptr;
  Release(PinyinTable);
  Release(block);
  PinyinTable = nullptr;
  block = nullptr;
  block_end = nullptr;
  PinyinLineCount = 0;
}

const char* ReadingSyllable(int index) {
  if (index < 0 || index >= PinyinLineCount) return kNoLine;
  return PinyinTable[index];
}

int CharacterPlace(int index, const std::uint8_t* code) {
  const char* characters = ReadingCharacters(index);
  int place = 0;
  int found = -1;
  ForEachMixedChar(characters, [&](int i, int n) {
    if (n == 2 && SameCode(reinterpret_cast<const std::uint8_t*>(characters + i), code)) {
      found = place;
      return false;
    }
    ++place;
    return true;
  });
  return found;
}

int EarliestListing(const std::vector<int>& lines, const std::uint8_t* code) {
  int best = -1;
  int best_place = 0;
  for (const int line : lines) {
    const int found = CharacterPlace(line, code);
    if (found >= 0 && (best < 0 || found < best_place)) {
      best = line;
      best_place = found;
    }
  }
  return best;
}

const char* ReadingCharacters(int index) {
  const char* tab = std::strchr(ReadingSyllable(index), '\t');
  return tab + 1;  // every stored line has its tab
}

void CopyReadingSyllable(int index, char* out, int size) {
  if (size <= 0) return;
  const char* syllable = ReadingSyllable(index);
  int n = 0;
  while (n < size - 1 && syllable[n] != '\t' && syllable[n] != '\0') {
    out[n] = syllable[n];
    ++n;
  }
  out[n] = '\0';
}

// Bytes before the first tab (or the whole string when it has none).
static std::size_t SyllableLength(const char* s) { return std::strcspn(s, "\t"); }

int ComparePinyinKeys(const char* a, const char* b) {
  const std::size_t n = std::min(SyllableLength(a), SyllableLength(b));
  return std::memcmp(a, b, n);  // unsigned bytes
}

int FindSyllable(const char* key) {
  // With n lines left from line b, probe line b + n/2.
  int b = 0;
  int n = PinyinLineCount;
  while (n > 0) {
    const int probe = b + n / 2;
    const int c = ComparePinyinKeys(key, PinyinTable[probe]);
    if (c == 0) return probe;
    if (c < 0) {
      n = n / 2;
    } else {
      b = probe + 1;
      n = n - n / 2 - 1;
    }
  }
  return -1;
}

// The line that holds the byte at p: the last line starting at or before it.
static int LineHolding(const char* p) {
  const char** after = std::upper_bound(PinyinTable, PinyinTable + PinyinLineCount, p,
                                        [](const char* q, const char* line) { return q < line; });
  return static_cast<int>(after - PinyinTable) - 1;
}

int FindCharacterReading(const std::uint8_t* code) {
  if (code_lines != nullptr && IsGbPair(code)) {
    const std::int16_t line = code_lines[GbCodePosition(code)];
    return line == kNoLineListed ? 0 : line;
  }
  return ScanCharacterReading(code);
}

int ScanCharacterReading(const std::uint8_t* code) {
  if (block == nullptr) return 0;
  const char* p = block;
  for (;;) {
    const auto* hit = static_cast<const char*>(std::memchr(p, code[0], block_end - p));
    if (hit == nullptr || hit + 1 >= block_end) return 0;
    p = hit + 1;
    if (static_cast<std::uint8_t>(hit[1]) != code[1]) continue;
    // An aligned character of a line's character part has an even run of
    // high bytes between its line's tab and itself.
    std::ptrdiff_t back = hit - block - 1;
    while (back >= 0 && static_cast<std::uint8_t>(block[back]) >= 0x80) back -= 2;
    if (back >= 0 && block[back] == '\t') return LineHolding(hit);
  }
}

// The longest syllable SoundAlikeReading rewrites; real ones have at most 8
// bytes (six letters, a ":" and the tone digit).
static constexpr std::size_t kMaxSoundAlikeSyllable = 9;

int SoundAlikeReading(int index) {
  if (index < 0 || index >= PinyinLineCount) return index;
  if (sound_alike_lines != nullptr) return sound_alike_lines[index];
  return SearchSoundAlike(index);
}

int SearchSoundAlike(int index) {
  if (index < 0 || index >= PinyinLineCount) return index;
  const char* line = PinyinTable[index];
  const std::size_t length = SyllableLength(line);
  if (length == 0 || length > kMaxSoundAlikeSyllable) return index;

  // The key with its tab, and one free byte in front for the two-letter
  // initials.
  char buffer[1 + kMaxSoundAlikeSyllable + 2] = {};
  char* key = buffer + 1;
  std::memcpy(key, line, length + 1);  // the syllable and its tab
  switch (key[0]) {
    case 'p':
      key[0] = 'b';
      break;
    case 'x':
      --key;
      key[0] = 's';
      key[1] = 'h';
      break;
    case 'q':
      --key;
      key[0] = 'c';
      key[1] = 'h';
      break;
    case 'j':
      --key;
      key[0] = 'z';
      key[1] = 'h';
      break;
    case 'z':
      if (key[1] == 'h') return index;
      key[0] = 'c';
      break;
    default:
      return index;
  }
  const std::size_t key_length = std::strlen(key);

  // Only the exact syllable with the same tone matches. A key that sorts
  // after every line ends at the last line, one before every line at the
  // first: the search never leaves the table.
  const int count = PinyinLineCount;
  int lo = 0;
  int hi = count;
  int mid = 0;
  bool last = false;
  for (;;) {
    mid = (lo + hi) / 2;
    if (mid >= count) return count - 1;
    if (lo == hi) last = true;
    // strncmp stops at the line's NUL, so a short line is never read past.
    const int c = std::strncmp(PinyinTable[mid], key, key_length);
    if (c == 0 || last) break;
    if (c < 0) {
      lo = mid == lo ? lo + 1 : mid;
    } else {
      hi = mid;
    }
  }
  return mid;
}

// The tables hold what the searches give, line by line and code by code. A
// code's first line is the first line in which it stands aligned after a tab:
// a byte of a pair counts as aligned when every second byte between it and
// the tab is 0x80 or above, exactly the test of ScanCharacterReading.
static void BuildLookupTables() {
  // Line numbers must fit the 16-bit cells; a larger file keeps the searches.
  if (PinyinLineCount > 32767) return;
  sound_alike_lines =
      static_cast<std::int16_t*>(AllocZeroed(sizeof(std::int16_t) * PinyinLineCount));
  code_lines = static_cast<std::int16_t*>(AllocZeroed(sizeof(std::int16_t) * kGbCodeCount));
  if (sound_alike_lines == nullptr || code_lines == nullptr) {
    Release(sound_alike_lines);
    Release(code_lines);
    sound_alike_lines = nullptr;
    code_lines = nullptr;
    return;
  }
  for (int i = 0; i < PinyinLineCount; ++i) {
    sound_alike_lines[i] = static_cast<std::int16_t>(SearchSoundAlike(i));
  }
  std::fill(code_lines, code_lines + kGbCodeCount, kNoLineListed);
  for (int line = 0; line < PinyinLineCount; ++line) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(PinyinTable[line]);
    for (int tab = 0; s[tab] != 0; ++tab) {
      if (s[tab] != '\t') continue;
      for (int h = tab + 1; s[h] != 0; h += 2) {
        if (IsGbPair(s + h) && code_lines[GbCodePosition(s + h)] == kNoLineListed) {
          code_lines[GbCodePosition(s + h)] = static_cast<std::int16_t>(line);
        }
        if (s[h + 1] < 0x80) break;  // the next pair is no longer aligned (or the line ends)
      }
    }
  }
  code_sound_alikes = static_cast<std::int16_t*>(AllocZeroed(sizeof(std::int16_t) * kGbCodeCount));
  if (code_sound_alikes == nullptr) return;
  for (int slot = 0; slot < kGbCodeCount; ++slot) {
    std::uint8_t code[2];
    GbCodeAt(slot, code);
    code_sound_alikes[slot] =
        static_cast<std::int16_t>(SoundAlikeReading(FindCharacterReading(code)));
  }
  CharacterSoundAlikes = code_sound_alikes;
}
