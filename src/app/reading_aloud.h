// Reading aloud: the learner hears the readings. A syllable is said as soon
// as its tone digit is typed in the pinyin entry (outside a quiz); a quiz
// says the asked entry once the question is over (after "CORRECT", or with
// the answer after the third wrong one), never while attempts remain; F6
// (entry_keys.h) says the current entry again. The speech itself is
// platform/speech.h's.
#pragma once

// Has the pinyin entry's tone digit say its syllable (start-up), and stops.
// A quiz takes the pinyin entry's hook away while it runs: a syllable said
// there would give the answer away.
void StartReadingAloud();
void StopReadingAloud();

// Says the entry of the slot: its reading, then its phrase (data/spoken.h).
void SayEntry(int slot);
