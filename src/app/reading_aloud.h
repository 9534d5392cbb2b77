// Reading aloud: the learner hears the readings. The character editor says a
// syllable as soon as its tone digit is typed in the pinyin entry; a quiz
// says the asked entry once the question is over (after "CORRECT", or with
// the answer after the third wrong one), never while attempts remain; F6
// says the current entry again on every screen that shows one (the editor's
// highlighted entry, a listing's first entry on the page, a quiz's entry last
// judged); F7 turns speech off and on, with a line on the message row until
// the next key. The speech itself is platform/speech.h's.
#pragma once

// Installs the keys and the editor's syllables (start-up, once graphics run).
void StartReadingAloud();
void StopReadingAloud();

// The entry F6 says: a function of the screen showing one, giving its slot
// (-1: none at the moment); null when the screen shows none.
using CurrentEntryFunction = int (*)();
void SetCurrentEntry(CurrentEntryFunction current);

// Says the entry of the slot: its reading, then its phrase (data/spoken.h).
void SayEntry(int slot);

// Whether a syllable typed in the pinyin entry is said: not in a quiz, where
// it would give the answer away.
void SaySyllablesTyped(bool on);

// The help row's words for the two keys, for the screens that show an entry.
constexpr char kSpeechKeysHelp[] = "F6=Say F7=Speech";
