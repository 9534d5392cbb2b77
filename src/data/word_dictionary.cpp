// The word dictionary: sizing the chunk buffer from the free memory, the
// search of WORD.DIC chunk by chunk, and the suggestion screen.
#include "data/word_dictionary.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "data/dataset.h"
#include "data/gb_text.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

DosFile* WordDictionaryFile = nullptr;
std::uint8_t* WordBuffer = nullptr;
std::int32_t WordChunkBytes = 0;
std::int32_t WordChunkCount = 0;

// The most a single block may take: the buffer is one far segment.
static constexpr std::size_t kMaxChunkBytes = 65535;

std::string OpenWordDictionary() {
  CloseWordDictionary();
  WordDictionaryFile = OpenDataFile("WORD.DIC");
  if (WordDictionaryFile == nullptr) return "File WORD.DIC not found";
  return "";
}

void CloseWordDictionary() {
  CloseFile(WordDictionaryFile);
  WordDictionaryFile = nullptr;
}

bool OpenWordBuffer() {
  ReleaseWordBuffer();
  if (WordDictionaryFile == nullptr) return false;
  const std::int64_t size = FileLength(WordDictionaryFile);
  std::size_t avail = FreeMemory();
  if (avail > kMaxChunkBytes) avail = kMaxChunkBytes;
  if (size <= 0 || avail == 0) return false;
  // As many equal chunks as the free memory needs; the search reads the file
  // to its end whatever the division leaves over.
  const double chunks = std::ceil(static_cast<double>(size) / static_cast<double>(avail));
  const double chunk = std::floor(static_cast<double>(size) / chunks);
  WordBuffer = static_cast<std::uint8_t*>(AllocZeroed(static_cast<std::size_t>(chunk)));
  if (WordBuffer == nullptr) return false;
  WordChunkCount = static_cast<std::int32_t>(chunks);
  WordChunkBytes = static_cast<std::int32_t>(chunk);
  return true;
}

void ReleaseWordBuffer() {
  Release(WordBuffer);
  WordBuffer = nullptr;
  WordChunkBytes = 0;
  WordChunkCount = 0;
}

// Searches the complete lines in [start, end) for the character and appends
// the lines that hold it to list from slot found on. Returns the new count.
static int SearchLines(const std::uint8_t* start, const std::uint8_t* end,
                       const std::uint8_t* character, SuggestionList& list, int found) {
  const std::uint8_t* p = start;
  while (p < end && found < kSuggestionSlots) {
    const auto* hit = static_cast<const std::uint8_t*>(std::memchr(p, character[0], end - p));
    if (hit == nullptr || hit + 1 >= end) break;
    p = hit + 1;
    if (hit[1] != character[1]) continue;
    // The line that holds the hit, and the nearest space before the hit in
    // it (or the line's start when it has none there).
    const std::uint8_t* line = hit;
    while (line > start && line[-1] != '\n') --line;
    const std::uint8_t* after_space = hit;
    while (after_space > line && after_space[-1] != ' ') --after_space;
    // An odd number of bytes from there means the hit straddles two
    // characters.
    if ((hit - after_space) % 2 != 0) continue;
    const auto* line_feed = static_cast<const std::uint8_t*>(std::memchr(hit, '\n', end - hit));
    const std::uint8_t* line_end = line_feed != nullptr ? line_feed : end;
    const auto kept = static_cast<std::size_t>(
        MixedFitLength(line, static_cast<int>(line_end - line), kSuggestionBytes - 1));
    std::memcpy(list[found], line, kept);
    list[found][kept] = '\0';
    ++found;
    // A line is taken once, however often it holds the character.
    p = line_feed != nullptr ? line_feed + 1 : end;
  }
  return found;
}

int SearchWords(const std::uint8_t* character, SuggestionList& list) {
  if (WordDictionaryFile == nullptr || WordBuffer == nullptr || WordChunkBytes <= 0) return 0;
  if (!SeekFile(WordDictionaryFile, 0)) return 0;
  const auto chunk = static_cast<std::size_t>(WordChunkBytes);
  int found = 0;
  // The incomplete line at the end of one read is moved to the buffer's start
  // and completed by the next, so no line is split between two searches.
  std::size_t carried = 0;
  bool at_end = false;
  while (found < kSuggestionSlots && !at_end) {
    const std::size_t wanted = chunk - carried;
    const std::size_t got = ReadFile(WordDictionaryFile, WordBuffer + carried, wanted);
    at_end = got < wanted;
    const std::size_t filled = carried + got;
    if (filled == 0) break;
    // The complete lines: up to the last line feed, or everything at the end
    // of the file (a last line without its line feed) and when the buffer
    // holds no line feed at all (a line longer than the buffer is searched in
    // pieces).
    std::size_t complete = filled;
    if (!at_end) {
      for (std::size_t i = filled; i > 0; --i) {
        if (WordBuffer[i - 1] == '\n') {
          complete = i;
          break;
        }
      }
    }
    found = SearchLines(WordBuffer, WordBuffer + complete, character, list, found);
    carried = filled - complete;
    std::memmove(WordBuffer, WordBuffer + complete, carried);
  }
  return found;
}

// From the line's first space (the space included), or the whole line when it
// has none.
static const char* PhraseOf(const char* line) {
  const char* space = std::strchr(line, ' ');
  return space != nullptr ? space : line;
}

// The text a chosen line gives: its phrase after the first space, cut at a
// whole character so that it and the "=" fit a text line, with "__" in place
// of every whole occurrence of the character.
static void BuildSuggestedText(const char* line, const std::uint8_t* character,
                               char (&text)[kMaxTextBytes + 1]) {
  const char* phrase = PhraseOf(line);
  if (*phrase == ' ') ++phrase;
  const int n = MixedFitLength(phrase, kMaxTextBytes - 1);
  std::memcpy(text, phrase, n);
  text[n] = '\0';
  MarkOwnCharacter(text, character);
  text[n] = '=';
  text[n + 1] = '\0';
}

// The suggestions of the last SuggestWords: the editor's suggestion area.
static SuggestionList suggestions;

int SuggestWords(int slot, const std::uint8_t* character) {
  const int found = SearchWords(character, suggestions);
  if (found == 0) {
    DrawTextAt(20, MessageRow, "No words found, Press any key to continue");
    WaitAnyKey();
    ClearLineFrom(0, MessageRow);
    return 0;
  }

  // Two to a row from row 1: the even ones at the left, the odd ones from
  // the middle of the screen.
  ClearRowsFrom(1);
  for (int k = 0; k < found; ++k) {
    const int row = k / 2 + 1;
    if (row > MessageRow) break;
    const int col = k % 2 == 0 ? 0 : ScreenColumns / 2;
    DrawCharAt(col, row, static_cast<char>('A' + k));
    DrawMixedAt(col + 2, row, PhraseOf(suggestions[k]));
  }

  int chosen = -1;
  while (chosen < 0) {
    std::uint8_t scan;
    const std::uint8_t key = ReadWholeKey(&scan);
    if (key == 0) continue;  // an extended key chooses nothing
    if (key == kKeyEsc || key == kKeyEnter) return 0;
    const int letter = std::toupper(key);
    if (letter >= 'A' && letter < 'A' + found) chosen = letter - 'A';
  }

  if (CharTable == nullptr || slot < 0 || slot >= Capacity) return 0;
  char text[kMaxTextBytes + 1];
  BuildSuggestedText(suggestions[chosen], character, text);
  return SetEntryText(CharTable[slot], text) ? 1 : 0;
}
