// The choices of the multiple-choice questions: characters whose readings
// sound alike, the characters that follow the asked one in code order,
// phrases whose readings sound alike, and random entries. Sound likeness is
// measured on reading lines after SoundAlikeReading has moved confusable
// initials onto each other.
#pragma once

#include <cstdint>
#include <string>

#include "data/dataset.h"

constexpr int kMaxChoices = 7;
constexpr int kNoEntry = -1;

// One choice: the entry it offers, with the character it shows. A neighbour
// of PickFill is a character only (entry kNoEntry).
struct Choice {
  int entry = kNoEntry;
  std::uint8_t code[2] = {0, 0};
};

// The choices of one question, built at its first attempt and judged at every
// attempt. Every slot below count is filled; slot RightPosition holds the
// asked entry.
struct ChoiceList {
  int count = 0;
  Choice slots[kMaxChoices];
  int RightPosition = 0;
};

// The phrase of an entry: its Text up to the first "=", each "__" written as
// the two bytes of code. The meaning: the Text after the first "=" (empty
// when there is none).
std::string PhraseOf(const CharEntry& entry, const std::uint8_t* code);
inline std::string PhraseOf(const CharEntry& entry) { return PhraseOf(entry, entry.Code); }
const char* MeaningOf(const CharEntry& entry);
// Whether the Text has "__" before its "=".
bool PhraseHasBlank(const CharEntry& entry);

// Fills list[0..m-1] with the entries of the whole table whose readings sound
// nearest to `reading`, nearest first, one per character, never one with the
// asked entry's Code. Among equal distances the entry met first stays ahead.
// Returns how many slots were filled (the first ones); the rest hold
// kNoEntry.
int NearestSoundAlikes(int* list, int reading, int asked, int m);

// The sound-alike readings of the first five characters of the asked entry's
// phrase ("__" counts as its own character), up to the first byte that is
// neither a GB2312 byte nor "_".
struct PhraseKey {
  int length = 0;
  int reading[8] = {};  // 5..7 stay 0
};
PhraseKey PhraseSoundKey(int asked);

// How unlike the candidate's phrase sounds from the asked one: 15000 less, for
// each position both phrases have a character at (at most the key's five),
// 1302 less the distance of the two sounds. The candidate's first GB2312
// character is taken from its FirstSoundAlike. Smaller is more alike.
std::uint16_t PhraseDistance(int candidate, int asked, const PhraseKey& key);

// The phrase sounds of entries 0..count-1, made once when a quiz of phrases
// starts (its entries and their texts do not change while it runs), so that
// each question's NearestPhrases takes a few subtractions an entry instead of
// a walk over its text. NearestPhrases over exactly that count uses them;
// without them (or without the memory for them) it walks the texts, with the
// same result.
void HoldPhraseSounds(int count);
void DropPhraseSounds();

// Fills list[0..m-1] with the entries of 0..count-1, the asked one excepted,
// of the smallest PhraseDistance, smallest first (ties: the entry met first).
// An entry whose phrase or meaning is that of the asked entry or of an entry
// already kept is passed over, so that no two choices read the same. Returns
// the slots filled.
int NearestPhrases(int* list, int asked, const PhraseKey& key, int count, int m);

// list[from..n-1] = random distinct entries of 0..count-1, none the asked one
// and each one that `differs` accepts (it reads differently from the asked
// entry and from list[0..k-1]). Returns the slots filled: n unless the table
// has too few such entries.
using ChoiceTest = bool (*)(int candidate, int asked, const int* list, int k);
int RandomFill(int* list, int from, int n, int asked, int count, ChoiceTest differs);

// For k = 0..n-1, list[k] and list[RandomBelow(n)] change places.
void ShuffleChoices(int* list, int n);

// Whether a code has a character to show: a GB2312 code of a row up to 0xF7
// whose main-font glyph is not blank. A slot, so that tests without fonts can
// give their own.
extern bool (*NeighbourHasGlyph)(const std::uint8_t* code);
bool MainFontHasGlyph(const std::uint8_t* code);

// The characters that follow the asked code: 1 or 2 places after it, then 1
// or 2 places after that, and so on, each passing over codes that have no
// glyph or that one of the `taken` choices already shows. When they run past
// the last character they continue below the asked code, downwards. Fills
// codes[0..wanted-1]; returns how many were found.
int NeighbourCodes(const std::uint8_t* asked_code, std::uint8_t (*codes)[2], int wanted,
                   const Choice* taken, int taken_count);

// The lists of the four choice kinds; n is the quiz's ChoiceCount (1..7) and
// count its CandidateCount.
ChoiceList CharacterChoices(int asked, int n, int count);  // PickCharacter
ChoiceList FillChoices(int asked, int n);                  // PickFill
ChoiceList PhraseChoices(int asked, int n, int count);     // PickPhrase
ChoiceList MeaningChoices(int asked, int n, int count);    // PickMeaning
