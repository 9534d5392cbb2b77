// One word search over the real WORD.DIC, read chunk by chunk through the
// WordBuffer: a common character (twenty lines found early) and a character
// on no line (the whole file read), with the buffer of plenty of memory and
// that of 40000 bytes free.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "data/word_dictionary.h"
#include "platform/files.h"
#include "platform/memory.h"

static void BM_WordSearch(benchmark::State& state) {
  SetShareFolder(TAVILU_SHARE_DIR);
  const std::string path = std::string(TAVILU_SHARE_DIR) + "/WORD.DIC";
  if (!FileExists(path.c_str())) {
    std::fprintf(stderr, "%s is not there yet\n", path.c_str());
    state.SkipWithError("share/WORD.DIC is not there yet");
    return;
  }
  const std::size_t saved_memory = FreeMemory();
  SetMemoryLimit(static_cast<std::size_t>(state.range(0)));
  if (!OpenWordDictionary().empty() || !OpenWordBuffer()) {
    state.SkipWithError("no word buffer");
    CloseWordDictionary();
    SetMemoryLimit(saved_memory);
    return;
  }
  const char* character = state.range(1) != 0 ? "\xB5\xC4" : "\xF7\xFE";
  SuggestionList list;
  int found = 0;
  for (auto _ : state) {
    found = SearchWords(reinterpret_cast<const std::uint8_t*>(character), list);
    benchmark::DoNotOptimize(found);
  }
  state.SetLabel(std::to_string(found) + " found, " + std::to_string(WordChunkCount) +
                 " chunks of " + std::to_string(WordChunkBytes) + " bytes");
  if (state.range(1) == 0)
    state.SetBytesProcessed(state.iterations() * FileLength(WordDictionaryFile));
  ReleaseWordBuffer();
  CloseWordDictionary();
  SetMemoryLimit(saved_memory);
}
BENCHMARK(BM_WordSearch)
    ->ArgNames({"free", "common"})
    ->Args({1 << 30, 1})
    ->Args({1 << 30, 0})
    ->Args({40000, 0})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
