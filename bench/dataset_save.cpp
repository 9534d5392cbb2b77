// The save of a large dataset against its load: 30,000 entries (the
// starter's, repeated), in a folder on the disk ($TMPDIR or /tmp). The save is
// the whole of it, as at the end of a run: the new file written, synced and
// renamed into place, with the backup kept. tools/measure-speed prints the
// ratio of the two.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../tools/make-dataset/grow_dataset.h"

namespace {

constexpr int kEntries = 30000;

// A folder of its own with the grown dataset saved once in it.
const std::string& DatasetPath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/tavilu-save-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    const std::string dataset = pattern + "/BIG.DAT";
    const std::string starter = std::string(TAVILU_SHARE_DIR) + "/STARTER.DAT";
    if (!GrowDatasetFrom(starter.c_str(), kEntries) || !SaveDataset(dataset.c_str())) std::abort();
    return dataset;
  }();
  return path;
}

void BM_LoadDataset(benchmark::State& state) {
  const std::string& path = DatasetPath();
  for (auto _ : state) {
    DosFile* file = OpenFile(path.c_str(), OpenMode::kRead);
    const int failed = file == nullptr ? 1 : LoadDataset(file);
    CloseFile(file);
    if (failed != 0 || Header.EntryCount != kEntries) {
      state.SkipWithError("the dataset did not load whole");
      break;
    }
  }
}
BENCHMARK(BM_LoadDataset)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveDataset(benchmark::State& state) {
  const std::string& path = DatasetPath();
  for (auto _ : state) {
    if (!SaveDataset(path.c_str())) {
      state.SkipWithError("the save failed");
      break;
    }
  }
}
BENCHMARK(BM_SaveDataset)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
