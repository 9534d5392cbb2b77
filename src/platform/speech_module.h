// Speech lives in a module of its own, tavilu-espeak.so (libespeak-ng), loaded
// only when the first utterance is wanted, so that the program runs, silent,
// where the library is missing, and runs that speak nothing never load it.
//
// A module exports one C function, kSpeechModuleEntry, of the type
// SpeechModuleEntry. It takes nothing from the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A voice that reads pinyin syllables with their tones.
class Synthesizer {
 public:
  virtual ~Synthesizer() = default;
  // The syllables ("ma1", "lu:4", "de5": TONEPY.DIC's spelling with its tone
  // digit, 5 the neutral tone) spoken one after another, as 16-bit mono
  // samples at SampleRate(), appended to *samples; false when the voice
  // cannot say them (nothing appended then). Not thread-safe: one caller at
  // a time.
  virtual bool Synthesize(const std::vector<std::string>& syllables,
                          std::vector<std::int16_t>* samples) = 0;
  virtual int SampleRate() const = 0;
};

constexpr const char kSpeechModuleName[] = "tavilu-espeak.so";
constexpr const char kSpeechModuleEntry[] = "TaviluOpenSpeech";

// Starts the speech library and returns the voice, or null with the reason
// on stderr (the library or its Mandarin voice missing).
using SpeechModuleEntry = Synthesizer* (*)();

// Loads tavilu-espeak.so from where the window module is found (beside the
// program, else <prefix>/<libdir>/tavilu) and opens the voice through it;
// null, with the reason in *why, when either fails.
std::unique_ptr<Synthesizer> OpenSpeechModule(std::string* why);
