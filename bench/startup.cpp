// From process start to the first main-menu frame: the real binary, headless,
// on the real data files, with a key script that leaves at the first key (so
// the run is start-up, one menu frame and the save of an empty dataset).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string MakeWorkFolder() {
  char pattern[] = "/tmp/tavilu-bench-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (dir == nullptr) std::abort();
  std::ofstream(std::string(dir) + "/keys.txt") << "9";
  return dir;
}

void BM_StartUpToMainMenu(benchmark::State& state) {
  const std::string dir = MakeWorkFolder();
  const std::string dataset = dir + "/BENCH.DAT";
  std::vector<std::string> env_strings = {
      "TAVILU_VIDEO=headless", std::string("TAVILU_SHARE=") + TAVILU_SHARE_DIR,
      "TAVILU_KEYS=" + dir + "/keys.txt", "TAVILU_SHOTS=" + dir};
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

  for (auto _ : state) {
    std::ofstream(dataset, std::ios::trunc).close();  // an empty dataset each time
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
  posix_spawn_file_actions_destroy(&actions);
  std::system(("rm -rf " + dir).c_str());
}
BENCHMARK(BM_StartUpToMainMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
