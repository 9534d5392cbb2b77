// The import of a vocabulary list of 10,000 lines (UTF-8, tone marks, each
// line a new entry) into the starter dataset: the real binary, headless,
// from its start to the save; beside it the same run that imports nothing
// (the start, the menus and the save of the starter dataset), the yardstick
// the import's own cost is read against.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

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
  char pattern[] = "/tmp/tavilu-bench-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (dir == nullptr) std::abort();
  Work work{dir, ReadWhole(std::string(TAVILU_SHARE_DIR) + "/STARTER.DAT")};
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
  std::vector<std::string> env_strings = {
      "TAVILU_VIDEO=headless", std::string("TAVILU_SHARE=") + TAVILU_SHARE_DIR,
      "TAVILU_KEYS=" + work.dir + "/" + keys, "TAVILU_SHOTS=" + work.dir};
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string binary = TAVILU_BINARY;
  std::string name = dataset;
  char* argv[] = {binary.data(), name.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, work.dir.c_str());

  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(dataset, std::ios::binary | std::ios::trunc) << work.starter;
    state.ResumeTiming();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()) != 0) {
      state.SkipWithError("cannot start the binary");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the run did not end with status 0");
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
  posix_spawn_file_actions_destroy(&actions);
  std::system(("rm -rf " + work.dir).c_str());
}

void BM_ImportTenThousandLines(benchmark::State& state) { RunWith(state, "import.keys"); }
void BM_StartAndSaveOnly(benchmark::State& state) { RunWith(state, "none.keys"); }

BENCHMARK(BM_ImportTenThousandLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartAndSaveOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
