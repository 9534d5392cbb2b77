// From process start to the first main-menu frame: the real binary, headless,
// on the real data files, with a key script that leaves at the first key (so
// the run is start-up, one menu frame and the save of an empty dataset).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_support.h"

namespace {

void BM_StartUpToMainMenu(benchmark::State& state) {
  const std::string dir = NewBenchFolder();
  std::ofstream(dir + "/keys.txt") << "9";
  const std::string dataset = dir + "/BENCH.DAT";
  BinaryRun run(dir, dataset, dir + "/keys.txt", false);
  for (auto _ : state) {
    std::ofstream(dataset, std::ios::trunc).close();  // an empty dataset each time
    if (const char* error = run.Once(); error != nullptr) {
      state.SkipWithError(error);
      break;
    }
  }
  std::system(("rm -rf " + dir).c_str());
}
BENCHMARK(BM_StartUpToMainMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
