// Speech: pinyin syllables said aloud, beside the screen, never holding up a
// key. The voice is the speech module's (speech_module.h), loaded at the
// first utterance; the samples go to the backend's sound (a window plays
// them, a headless run writes them as WAV files where TAVILU_SOUND names a
// folder). Where there is no voice or no sound, the program is silent and
// says so once on the console.
//
// A window run speaks on a thread of its own: Say returns at once, and an
// utterance cuts short the one before it (one that was waiting is dropped).
// A headless run speaks in the caller's thread, every utterance in order, so
// that its WAV files follow the key script.
#pragma once

#include <string>
#include <vector>

// Whether utterances are spoken: TAVILU_SPEECH=off starts a run silent; the
// learner turns speech off and on (F7). Speech is on by default.
bool SpeechOn();
void SetSpeechOn(bool on);

// How the platform start sets speech up: `sound` is true where the backend
// gives the samples somewhere (a window, or headless with TAVILU_SOUND), and
// `beside` where utterances are spoken on a thread of their own (a window).
void StartSpeech(bool on, bool sound, bool beside);
// Ends the speaking thread; before the backend goes.
void StopSpeech();

// Says the syllables ("ma1", "lu:4", "de5") one after another, when speech
// is on and there is somewhere to play them.
void Say(std::vector<std::string> syllables);

// Waits until what was said so far is handed to the backend (tests).
void WaitUntilSaid();
