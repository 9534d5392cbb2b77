// The import of a vocabulary list of 10,000 lines (UTF-8, tone marks, each
// line a new entry) into the starter dataset: the real binary, headless,
// from its start to the save; beside it the same run that imports nothing
// (the start, the menus and the save of the starter dataset), the yardstick
// the import's own cost is read against.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_support.h"

namespace {

constexpr int kLines = 10000;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Work {
  std::string dir;
  std::string starter;
};

Work MakeWork() {
  Work work{NewBenchFolder(), ReadWhole(std::string(TAVILU_SHARE_DIR) + "/STARTER.DAT")};
  // 国 guó, 中 zhōng, 好 hǎo, 人 rén in turn, each line a text of its own.
  const char* words[] = {"\xE5\x9B\xBD gu\xC3\xB3", "\xE4\xB8\xAD zh\xC5\x8Dng",
                         "\xE5\xA5\xBD h\xC7\x8Eo", "\xE4\xBA\xBA r\xC3\xA9n"};
  std::ofstream list(work.dir + "/list.txt", std::ios::binary);
  for (int i = 0; i < kLines; ++i)
    list << words[i % 4] << ",word " << i << "=meaning " << i << "\n";
  std::ofstream(work.dir + "/import.keys") << "83list.txt<Enter><Enter>x99";
  std::ofstream(work.dir + "/none.keys") << "899";
  return work;
}

// Runs the binary on a fresh copy of the starter dataset with the key script.
void RunWith(benchmark::State& state, const char* keys) {
  const Work work = MakeWork();
  const std::string dataset = work.dir + "/BENCH.DAT";
  BinaryRun run(work.dir, dataset, work.dir + "/" + keys, true);
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(dataset, std::ios::binary | std::ios::trunc) << work.starter;
    state.ResumeTiming();
    if (const char* error = run.Once(); error != nullptr) {
      state.SkipWithError(error);
      break;
    }
  }
  // The import added every line.
  const std::string saved = ReadWhole(dataset);
  if (saved.size() >= 2) {
    const int entries = static_cast<unsigned char>(saved[0]) | static_cast<unsigned char>(saved[1])
                                                                   << 8;
    state.SetLabel(std::to_string(entries) + " entries saved");
  }
  std::system(("rm -rf " + work.dir).c_str());
}

void BM_ImportTenThousandLines(benchmark::State& state) { RunWith(state, "import.keys"); }
void BM_StartAndSaveOnly(benchmark::State& state) { RunWith(state, "none.keys"); }

BENCHMARK(BM_ImportTenThousandLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartAndSaveOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
