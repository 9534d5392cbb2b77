// The pinyin lookups over the real TONEPY.DIC: a syllable by binary search, a
// character by the byte scan of the whole block, and the sound-alike line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/pinyin_dictionary.h"
#include "platform/files.h"

// Loads share/TONEPY.DIC once; false (with a message) when it is not there.
static bool LoadRealDictionary(benchmark::State& state) {
  const bool loaded = TonepyLoaded();
  if (!loaded) state.SkipWithError("share/TONEPY.DIC is not there yet");
  return loaded;
}

// The key of every line: its syllable with the tone and a tab, or without
// the tone.
static std::vector<std::string> Keys(bool with_tone) {
  std::vector<std::string> keys;
  for (int i = 0; i < PinyinLineCount; ++i) {
    char syllable[80];
    CopyReadingSyllable(i, syllable, sizeof syllable);
    std::string key = syllable;
    if (!with_tone && !key.empty()) key.pop_back();
    keys.push_back(key + "\t");
  }
  return keys;
}

static void BM_FindSyllable(benchmark::State& state) {
  if (!LoadRealDictionary(state)) return;
  const std::vector<std::string> keys = Keys(state.range(0) != 0);
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindSyllable(keys[k].c_str()));
    if (++k == keys.size()) k = 0;
  }
  state.SetLabel(state.range(0) != 0 ? "toned keys of every line" : "keys without tone");
}
BENCHMARK(BM_FindSyllable)->Arg(1)->Arg(0);

// Every character of the dictionary in turn (each found at its first line),
// or a character on no line (the whole block scanned).
static void BM_FindCharacterReading(benchmark::State& state) {
  if (!LoadRealDictionary(state)) return;
  std::vector<std::string> codes;
  if (state.range(0) != 0) {
    for (int i = 0; i < PinyinLineCount; ++i) {
      const std::string chars = ReadingCharacters(i);
      for (std::size_t c = 0; c + 1 < chars.size(); c += 2) codes.push_back(chars.substr(c, 2));
    }
  } else {
    codes.push_back("\xF7\xFE");
  }
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        FindCharacterReading(reinterpret_cast<const std::uint8_t*>(codes[k].data())));
    if (++k == codes.size()) k = 0;
  }
  state.SetLabel(state.range(0) != 0 ? "every listed character" : "a character on no line");
}
BENCHMARK(BM_FindCharacterReading)->Arg(1)->Arg(0);

static void BM_SoundAlikeReading(benchmark::State& state) {
  if (!LoadRealDictionary(state)) return;
  int index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SoundAlikeReading(index));
    if (++index == PinyinLineCount) index = 0;
  }
  state.SetLabel("every line in turn");
}
BENCHMARK(BM_SoundAlikeReading);

BENCHMARK_MAIN();
