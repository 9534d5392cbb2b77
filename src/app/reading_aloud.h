// Reading aloud: the learner hears the readings. The character editor says a
// syllable as soon as its tone digit is typed in the pinyin entry; a quiz
// says the asked entry once the question is over (after "CORRECT", or with
// the answer after the third wrong one), never while attempts remain; F6
// (entry_keys.h) says the current entry again. The speech itself is
// platform/speech.h's.
#pragma once

// Has the pinyin entry's tone digit say its syllable (start-up), and stops.
void StartReadingAloud();
void StopReadingAloud();

// Says the entry of the slot: its reading, then its phrase (data/spoken.h).
void SayEntry(int slot);

// Whether a syllable typed in the pinyin entry is said: not in a quiz, where
// it would give the answer away.
void SaySyllablesTyped(bool on);
