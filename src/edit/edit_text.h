// An entry's text as the editor shows and stores it. In the table the
// entry's own character is written "__"; on the screen it is the character.
#pragma once

#include <cstdint>
#include <string>

#include "data/dataset.h"

// The text with every "__" shown as the entry's own character.
std::string ShownText(const CharEntry& entry);

// The FirstSoundAlike of a text: SoundAlikeReading of the reading of its
// first Chinese character, 0 when the first byte that is not ASCII is no
// GB2312 character (or the text is all ASCII).
int FirstSoundAlikeOf(const char* text);
