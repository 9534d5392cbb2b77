// TONEPY.DIC, the pinyin dictionary: one line a syllable with its tone and the
// GB2312 characters read so. A reading is everywhere a line number of it.
#pragma once

#include <cstdint>
#include <vector>

#include "data/gb_text.h"
#include "platform/files.h"

// Slot i points to line i (without its CR LF, NUL-terminated), in one block.
// Slots 0..PinyinLineCount-1 exist; the count is that of the file's lines.
extern const char** PinyinTable;
extern int PinyinLineCount;

// Reads the open TONEPY.DIC from its start. 0 on success; 1 when the block
// cannot be allocated (after printing "Not enough memory for dictionary\n\r");
// 2 when the file is not a pinyin dictionary (empty, a line without its tab or
// CR LF, a NUL byte). On failure no dictionary is loaded.
int LoadPinyinDictionary(DosFile* file);
void ReleasePinyinDictionary();

// The syllable with its tone digit, followed by the tab and the characters:
// callers cut it at the tab. An index outside the table (a reading stored
// with another dictionary) reads as an empty syllable with no characters.
const char* ReadingSyllable(int index);
// The characters of the line, right after its tab.
const char* ReadingCharacters(int index);
// The place of a two-byte code among the characters of the line (0 for its
// first, the one read so most often); -1 when the line does not list it.
int CharacterPlace(int index, const std::uint8_t* code);
// Of the given lines, the one that lists the code earliest (the lowest
// CharacterPlace; the first of them on a tie): the reading it has most often
// among them. -1 when none of them lists it.
int EarliestListing(const std::vector<int>& lines, const std::uint8_t* code);
// The syllable of the line cut at its tab, at most size - 1 bytes, into out.
void CopyReadingSyllable(int index, char* out, int size);

// Byte-wise comparison of the parts of a and b before their first tab, over
// the shorter of the two.
int ComparePinyinKeys(const char* a, const char* b);
// The line whose syllable matches key (a syllable, with or without its tone
// digit, then a tab); -1 when none does.
int FindSyllable(const char* key);
// The first line in file order that lists the two-byte code; 0 when none.
// For a GB2312 code it is looked up in a table made at load.
int FindCharacterReading(const std::uint8_t* code);
// The same by a byte scan of the stored lines (what the table is made of).
int ScanCharacterReading(const std::uint8_t* code);
// A line whose syllable sounds close (x/sh, q/ch, j/zh, p/b, z/c), or index.
// When the rewritten syllable is not in the dictionary, a line next to where
// it would sort; always a line of the table.
// Looked up in a table of every line's sound-alike made at load.
int SoundAlikeReading(int index);
// The same by a binary search of the dictionary (what the table is made of).
int SearchSoundAlike(int index);

// SoundAlikeReading(FindCharacterReading(code)) of every GB2312 code, slot
// GbCodePosition(code), made at load for the quiz's
// phrase sounds; null when memory did not allow it.
extern const std::int16_t* CharacterSoundAlikes;
inline int CharacterSoundAlike(const std::uint8_t* code) {
  if (CharacterSoundAlikes != nullptr && IsGbPair(code)) {
    return CharacterSoundAlikes[GbCodePosition(code)];
  }
  return SoundAlikeReading(FindCharacterReading(code));
}
