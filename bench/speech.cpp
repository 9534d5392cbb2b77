// The voice of tavilu-espeak.so: one syllable, and the phrase "zhong1 guo2
// ren2 min2", synthesized as the speech service asks for them (the target:
// under 1 ms a syllable). The module is this build's, opened as the program
// opens it (a link to it lies beside the benchmark); where it is not built,
// or its voice does not start, each benchmark says so and skips. And what
// the key's own thread does before it hands the syllables on: an entry's
// syllables, its phrase looked up in WORD.DIC (a word near the end of the
// file, and one on no line, read to the end).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/dataset.h"
#include "data/pinyin_dictionary.h"
#include "data/spoken.h"
#include "platform/files.h"
#include "platform/speech_module.h"

namespace {

// The voice, opened once (its first start, about 5 ms, is not measured) as
// the program opens it; null with the reason in *why.
Synthesizer* Voice(std::string* why) {
  static std::string reason;
  static const std::unique_ptr<Synthesizer> voice = OpenSpeechModule(&reason);
  *why = reason;
  return voice.get();
}

void Synthesize(benchmark::State& state, const std::vector<std::string>& syllables) {
  std::string why;
  Synthesizer* voice = Voice(&why);
  if (voice == nullptr) {
    state.SkipWithError(why.c_str());
    return;
  }
  std::vector<std::int16_t> samples;
  for (auto _ : state) {
    samples.clear();
    if (!voice->Synthesize(syllables, &samples)) {
      state.SkipWithError("the voice refused the syllables");
      return;
    }
    benchmark::DoNotOptimize(samples.data());
  }
  state.counters["syllables"] = benchmark::Counter(
      static_cast<double>(state.iterations() * syllables.size()), benchmark::Counter::kIsRate);
  state.counters["audio_ms"] = 1000.0 * static_cast<double>(samples.size()) / voice->SampleRate();
}

void BM_SpeechOneSyllable(benchmark::State& state) { Synthesize(state, {"ma3"}); }
BENCHMARK(BM_SpeechOneSyllable)->Unit(benchmark::kMillisecond);

void BM_SpeechFourSyllablePhrase(benchmark::State& state) {
  Synthesize(state, {"zhong1", "guo2", "ren2", "min2"});
}
BENCHMARK(BM_SpeechFourSyllablePhrase)->Unit(benchmark::kMillisecond);

// 人 (ren2) with a phrase of its text.
void SpokenEntryOf(benchmark::State& state, const char* text) {
  SetShareFolder(TAVILU_SHARE_DIR);
  if (!TonepyLoaded()) {
    state.SkipWithError("share/TONEPY.DIC cannot be loaded");
    return;
  }
  CharEntry entry{};
  entry.Code[0] = 0xC8;
  entry.Code[1] = 0xCB;
  entry.Reading = static_cast<std::int16_t>(FindSyllable("ren2\t"));
  std::string owned = text;
  entry.Text = owned.data();
  std::vector<std::string> said;
  for (auto _ : state) {
    said = SpokenEntry(entry);
    benchmark::DoNotOptimize(said.data());
  }
  state.SetLabel(std::to_string(said.size()) + " syllables");
}

void BM_SpokenEntryWithAWord(benchmark::State& state) {
  SpokenEntryOf(state, "\xD6\xD0\xB9\xFA__\xC3\xF1=the Chinese people");  // 中国人民
}
BENCHMARK(BM_SpokenEntryWithAWord)->Unit(benchmark::kMillisecond);

void BM_SpokenEntryWithNoWord(benchmark::State& state) {
  SpokenEntryOf(state, "__\xC8\xCB\xC8\xCB=no such word");  // 人人人
}
BENCHMARK(BM_SpokenEntryWithNoWord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
