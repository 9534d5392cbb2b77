// What is said for an entry: its reading, then the phrase of its text, each
// character with the reading it has in that phrase. The syllables are
// TONEPY.DIC's ("ma1", "lu:4"), as the speech module takes them.
#pragma once

#include <string>
#include <vector>

#include "data/dataset.h"

// The syllable of a TONEPY.DIC line; empty for a line the table lacks.
std::vector<std::string> SpokenReading(int reading);

// The reading, then the phrase (the text before its "=", the entry's own
// character in place of "__") when it holds more than the character alone:
// a phrase WORD.DIC lists takes that line's pinyin (银行 yin2hang2); else the
// entry's own character its reading, and every other one its commonest.
std::vector<std::string> SpokenEntry(const CharEntry& entry);

// The pinyin of WORD.DIC's line for a GB2312 word, as syllables; empty when
// the word is none of its lines (or WORD.DIC is not there). Reads the file
// through a descriptor of its own, so any thread may ask.
std::vector<std::string> WordPinyin(const std::string& word);

// The reading a character has most often: of the lines that list it, the one
// that lists it earliest (lines rank their characters by how often they are
// read so); -1 when no line lists it.
int CommonestReading(const std::uint8_t* code);
