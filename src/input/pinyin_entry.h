// Choosing a Chinese character by typing its pinyin and tone on the message
// row and picking it from the characters the dictionary lists for it.
#pragma once

#include <cstdint>

// The PinyinTable line found by the latest successful lookup; after Ctrl+R,
// the line the repeated character was chosen from.
extern std::int16_t ChosenReading;
// The code chosen last from a candidate list; Ctrl+R repeats it. 0 0 until
// a character has been chosen.
extern std::uint8_t LastChosenCharacter[2];

// Called with the line found each time a tone digit completes a syllable the
// dictionary lists (reading aloud says the syllable, in every pinyin entry
// but a quiz's, which sets it null while it runs); null for none.
extern void (*ReadingTyped)(int reading);

// Results of PinyinEntry besides the key codes it hands back.
constexpr int kPinyinEsc = 0;        // Esc with nothing typed
constexpr int kPinyinChosen = 1;     // out holds the chosen code
constexpr int kPinyinExtended = 2;   // an extended key; its scan code is still to be read
constexpr int kPinyinBackspace = 8;  // Backspace with nothing typed
constexpr int kPinyinEnter = 13;

// out points to 2 bytes; out[0] is 0 unless a character was chosen. Returns
// one of the results above, or any other key that ended the entry: a
// printable key or a byte of 0x7F and above. Control keys other than
// Backspace, Enter, Esc and Ctrl+R are ignored, so a returned key is never
// taken for a result (Ctrl+A is byte 1, Ctrl+B byte 2).
int PinyinEntry(std::uint8_t* out);
inline int PinyinEntry(char* out) { return PinyinEntry(reinterpret_cast<std::uint8_t*>(out)); }
