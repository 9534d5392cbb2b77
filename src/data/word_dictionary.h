// WORD.DIC, the word dictionary: lines of a first field, a space and a word or
// phrase in GB2312, each ended by a line feed. It stays open from start-up to
// exit and is read in chunks through the WordBuffer, which the character
// editor holds while it runs. The F2 key of the editor offers the lines that
// hold the current character as the start of a new entry's text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

// The open WORD.DIC (nullptr before start-up opens it).
extern DosFile* WordDictionaryFile;

// Opens WORD.DIC where data files are looked for. Empty on success, else
// "File WORD.DIC not found".
std::string OpenWordDictionary();
void CloseWordDictionary();

// The chunk buffer, WordChunkBytes long, and the number of chunks of that size
// the file was divided into. The chunk is the file's size divided into as
// many equal parts as the free memory (at most 65535 bytes) needs.
extern std::uint8_t* WordBuffer;
extern std::int32_t WordChunkBytes;
extern std::int32_t WordChunkCount;

// Sizes and obtains the WordBuffer from the free memory. false when there is
// no buffer (no WORD.DIC open, or no memory): a search then finds nothing.
bool OpenWordBuffer();
void ReleaseWordBuffer();

// The lines found, without their line feeds, NUL-terminated.
constexpr int kSuggestionSlots = 20;
constexpr int kSuggestionBytes = 80;
using SuggestionList = char[kSuggestionSlots][kSuggestionBytes];

// Searches the whole of WORD.DIC for the lines that hold the two-byte
// character as a whole character of their phrase part, in file order, each
// line once, and stores up to kSuggestionSlots of them (a line longer than
// kSuggestionBytes - 1 bytes cut before the character that would pass that).
// Returns how many were stored.
int SearchWords(const std::uint8_t* character, SuggestionList& list);

// The suggestion screen of the character editor: shows the lines found for
// the character, lets the learner choose one by its letter, and gives the
// chosen phrase, with "__" in place of the character and "=" after it, to
// CharTable[slot] as its Text. 1 when the slot received a word, 0 otherwise.
// Nothing else of the slot changes.
int SuggestWords(int slot, const std::uint8_t* character);
