// The voice of tavilu-espeak.so: espeak-ng's Mandarin voice for pinyin
// (cmn-latn-pinyin), which takes a syllable with its tone digit ("ma3") and
// gives each tone a pitch shape of its own. The only place that includes
// espeak-ng.
//
// Each syllable is synthesized alone, at the pitch and pitch range of its
// tone, and the syllables are joined with a short gap. At the voice's own
// settings the four tones of ma lie within 4.6 semitones (level 95->98 Hz,
// rising 85->96, dipping 83->80->90, falling 94->76), which a learner hears as
// nearly flat; its widest range for all four spreads them to 7.3 semitones
// but makes the level tone rise too (ma1 98->108 Hz). The same settings per
// syllable in one synthesis of a phrase (espeak-ng's own pitch and range
// commands) are worse for a learner: the voice shortens the vowel of every
// syllable but the last by up to a third and says a third tone before
// another tone as a low fall without its rise (ta3 in "ta1 ta2 ta3 ta4":
// 77->69 Hz; said alone, 83->76->98).
#include <espeak-ng/espeak_ng.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/speech_module.h"

namespace {

constexpr const char kVoiceName[] = "cmn-latn-pinyin";

// How each tone is said: espeak-ng's pitch (its base, 0..100, 50 the voice's
// own) and pitch range (0..100, 50 the voice's own, 100 its widest). The
// level tone sits at the top with its range nearly shut, so that it stays
// level; the others take the widest range: the rising one from the middle to
// the top, the dipping one low, the falling one from the top. Measured on
// ma1..ma4 at kRate by the pitch tracker of tests/platform/speech_test.cpp
// (F0 of the vowel: start -> end, lowest, highest; how long it sounds):
//   ma1  118.5 -> 120.5 Hz, 118.5..121.2 (+0.3 semitones, 0.4 in all), 330 ms
//   ma2   96.3 -> 118.5 Hz (+3.6 semitones), 385 ms
//   ma3   84.5 -> 98.9 Hz, lowest 76.0 (1.8 semitones under its start), 395 ms
//   ma4  121.2 -> 91.9 Hz, highest 124.6 (-4.8 semitones), 330 ms
// Together they span 76.0..124.6 Hz, 8.5 semitones.
struct Prosody {
  int pitch;
  int range;
};
constexpr Prosody kToneProsody[] = {
    {0, 0},     // no tone 0
    {75, 10},   // 1: level, high
    {65, 100},  // 2: rising from the middle
    {55, 100},  // 3: dipping low, then rising
    {70, 100},  // 4: falling from the top
};

// The neutral tone is short and level, and its height follows the tone before
// it: half-low after the first, middle after the second, half-high after the
// third, low after the fourth (after a neutral tone, that one's height;
// alone, half-low). The pitch for each, at kNeutralRange; measured, ma5 alone
// and after ma1..ma4: 84, 85, 92, 102 and 77 Hz, about 225 ms.
constexpr int kNeutralRange = 20;
constexpr int kNeutralPitchAfter[] = {50, 50, 58, 66, 42};  // alone, after 1..4

// Words a minute: at espeak-ng's default (175) ma1 sounds for 210 ms; at
// this rate every tone of ma sounds for 330 ms or more, long enough to hear
// its shape.
constexpr int kRate = 130;
// The silence between two syllables.
constexpr int kGapMs = 60;

// Pinyin's initials, the two-letter ones first.
constexpr std::string_view kInitials[] = {"zh", "ch", "sh", "b", "p", "m", "f", "d",
                                          "t",  "n",  "l",  "g", "k", "h", "j", "q",
                                          "x",  "r",  "z",  "c", "s", "y", "w"};
// Its finals (u: is ü), and m, n and ng, which are syllables of their own
// (m2, ng2, hng5).
constexpr std::string_view kFinals[] = {
    "a",    "ai", "an",   "ang", "ao", "e",    "ei", "en",  "eng",  "er",  "i", "ia", "ian", "iang",
    "iao",  "ie", "in",   "ing", "io", "iong", "iu", "o",   "ong",  "ou",  "u", "ua", "uai", "uan",
    "uang", "ue", "ueng", "ui",  "un", "uo",   "u:", "u:e", "u:an", "u:n", "m", "n",  "ng"};

bool IsFinal(std::string_view text) {
  for (std::string_view final : kFinals) {
    if (text == final) return true;
  }
  return false;
}

// Each tone's pitch contour, as the voice's phonemes name it.
constexpr const char* kToneContours[] = {"", "55", "35", "214", "51", "11"};

// What the voice is given for a syllable: its text, or its phonemes.
struct Reading {
  std::string text;
  int tone = 0;
  bool phonemes = false;
};

// A syllable as TONEPY.DIC spells it ("ma1", "lu:4", "de5": an initial or
// none, a final, the tone digit 1..5) as the voice reads it: ü written v
// ("lv4": the voice reads "lu:4" as lu and the English word four), and the
// syllable m (呒 m2), which its text rules say as a blip of 25 ms, as the
// phonemes of a syllabic m with the tone's contour. Anything else is
// refused, so that the voice never says a stray word or digit in English;
// false then.
bool ReadSyllable(const std::string& syllable, Reading* reading) {
  if (syllable.size() < 2) return false;
  const char digit = syllable.back();
  if (digit < '1' || digit > '5') return false;
  const std::string_view letters = std::string_view(syllable).substr(0, syllable.size() - 1);
  bool known = IsFinal(letters);
  for (std::string_view initial : kInitials) {
    if (known) break;
    known = letters.substr(0, initial.size()) == initial && IsFinal(letters.substr(initial.size()));
  }
  if (!known) return false;
  reading->tone = digit - '0';
  reading->phonemes = letters == "m";
  if (reading->phonemes) {
    reading->text = std::string("[[m-") + kToneContours[reading->tone] + "]]";
    return true;
  }
  reading->text.clear();
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (letters[i] == 'u' && i + 1 < letters.size() && letters[i + 1] == ':') {
      reading->text += 'v';
      ++i;
    } else {
      reading->text += letters[i];
    }
  }
  reading->text += digit;
  return true;
}

// espeak-ng hands the samples of a synthesis here, in pieces; user_data is
// the vector that collects them.
int Collect(short* wav, int count, espeak_EVENT* events) {
  auto* into =
      static_cast<std::vector<std::int16_t>*>(events != nullptr ? events->user_data : nullptr);
  if (wav != nullptr && count > 0 && into != nullptr) into->insert(into->end(), wav, wav + count);
  return 0;  // go on
}

// espeak-ng's state is the library's own, one per process: it is started once,
// with the voice chosen then, and never stopped (the module is never
// unloaded). Synchronous: the samples come to Collect during espeak_Synth, and
// no sound device is ever opened. The sample rate, or 0 when it failed (said
// on stderr).
int StartEspeak() {
  static const int sample_rate = [] {
    espeak_ng_InitializePath(nullptr);  // ESPEAK_DATA_PATH, else its own
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    char message[256] = "";
    if (status != ENS_OK) {
      espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
      std::fprintf(stderr, "%s: espeak-ng did not start (its data, espeak-ng-data): %s\n",
                   kSpeechModuleName, message);
      return 0;
    }
    status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (status == ENS_OK) status = espeak_ng_SetVoiceByName(kVoiceName);
    if (status == ENS_OK) status = espeak_ng_SetParameter(espeakRATE, kRate, 0);
    if (status != ENS_OK) {
      espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
      std::fprintf(stderr, "%s: espeak-ng has no voice %s: %s\n", kSpeechModuleName, kVoiceName,
                   message);
      return 0;
    }
    espeak_SetSynthCallback(Collect);
    return espeak_ng_GetSampleRate();
  }();
  return sample_rate;
}

// Serves one caller at a time: espeak-ng's state (the voice, its parameters,
// the synthesis under way) is global to the process, so two calls at once,
// from this voice or another one opened beside it, would garble each other.
// The program's speech service calls it from its one speaking thread.
class EspeakVoice : public Synthesizer {
 public:
  explicit EspeakVoice(int sample_rate) : sample_rate_(sample_rate) {}

  bool Synthesize(const std::vector<std::string>& syllables,
                  std::vector<std::int16_t>* samples) override {
    if (syllables.empty()) return false;
    std::vector<Reading> readings(syllables.size());
    for (std::size_t i = 0; i < syllables.size(); ++i) {
      if (!ReadSyllable(syllables[i], &readings[i])) return false;
    }
    std::vector<std::int16_t> said;
    int neutral_pitch = kNeutralPitchAfter[0];
    for (std::size_t i = 0; i < readings.size(); ++i) {
      if (i > 0) said.insert(said.end(), static_cast<std::size_t>(sample_rate_ * kGapMs / 1000), 0);
      const int tone = readings[i].tone;
      const Prosody prosody =
          tone == 5 ? Prosody{neutral_pitch, kNeutralRange} : kToneProsody[tone];
      if (!Say(readings[i], prosody, &said)) return false;
      if (tone != 5) neutral_pitch = kNeutralPitchAfter[tone];
    }
    samples->insert(samples->end(), said.begin(), said.end());
    return true;
  }

  int SampleRate() const override { return sample_rate_; }

 private:
  // One syllable, appended to *into; false when the voice gave nothing.
  static bool Say(const Reading& reading, Prosody prosody, std::vector<std::int16_t>* into) {
    const std::size_t before = into->size();
    if (espeak_ng_SetParameter(espeakPITCH, prosody.pitch, 0) != ENS_OK ||
        espeak_ng_SetParameter(espeakRANGE, prosody.range, 0) != ENS_OK) {
      return false;
    }
    const unsigned int flags = espeakCHARS_UTF8 | (reading.phonemes ? espeakPHONEMES : 0);
    if (espeak_Synth(reading.text.c_str(), reading.text.size() + 1, 0, POS_CHARACTER, 0, flags,
                     nullptr, into) != EE_OK) {
      return false;
    }
    return into->size() > before;
  }

  int sample_rate_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) Synthesizer* TaviluOpenSpeech() {
  const int sample_rate = StartEspeak();
  if (sample_rate <= 0) return nullptr;
  return new EspeakVoice(sample_rate);
}
static_assert(std::is_same_v<decltype(&TaviluOpenSpeech), SpeechModuleEntry>);
