// What several benchmarks share: graphics started on an adapter, the real
// binary run headless to its end, and the build's TONEPY.DIC loaded once.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/pinyin_dictionary.h"
#include "platform/files.h"
#include "platform/framebuffer.h"
#include "platform/graphics.h"

// Starts graphics on the adapter with every driver registered.
inline void StartOn(Adapter adapter) {
  registerfarbgidriver(&EgaVgaDriver);
  registerfarbgidriver(&CgaDriver);
  registerfarbgidriver(&HercDriver);
  SelectAdapter(adapter);
  int driver = DETECT;
  int mode = 0;
  initgraph(&driver, &mode, "");
}

// A fresh folder under /tmp for a benchmark's files.
inline std::string NewBenchFolder() {
  char pattern[] = "/tmp/tavilu-bench-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (dir == nullptr) std::abort();
  return dir;
}

// The real binary (TAVILU_BINARY), headless on the build's data files, with
// the dataset `dataset`, the key script `keys` and its screenshots in
// `folder`, its output thrown away; its current directory is `folder` where
// `in_folder`, else the benchmark's. Set up once, then run as often as a
// benchmark likes.
class BinaryRun {
 public:
  BinaryRun(const std::string& folder, const std::string& dataset, const std::string& keys,
            bool in_folder)
      : env_strings_{"TAVILU_VIDEO=headless", std::string("TAVILU_SHARE=") + TAVILU_SHARE_DIR,
                     "TAVILU_KEYS=" + keys, "TAVILU_SHOTS=" + folder},
        binary_(TAVILU_BINARY),
        dataset_(dataset) {
    for (std::string& e : env_strings_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
    argv_[0] = binary_.data();
    argv_[1] = dataset_.data();
    argv_[2] = nullptr;
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
    if (in_folder) posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
  }
  ~BinaryRun() { posix_spawn_file_actions_destroy(&actions_); }
  BinaryRun(const BinaryRun&) = delete;
  BinaryRun& operator=(const BinaryRun&) = delete;

  // One run, waited for: null when it ended with status 0, else what went
  // wrong.
  const char* Once() {
    pid_t pid = 0;
    if (posix_spawn(&pid, argv_[0], &actions_, nullptr, argv_, envp_.data()) != 0) {
      return "cannot start the binary";
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the run did not end with status 0";
    return nullptr;
  }

 private:
  std::vector<std::string> env_strings_;
  std::vector<char*> envp_;
  std::string binary_;
  std::string dataset_;
  char* argv_[3];
  posix_spawn_file_actions_t actions_;
};

// The build's share/TONEPY.DIC, loaded once: true when it loaded; a failure
// is said once on stderr.
inline bool TonepyLoaded() {
  static const bool loaded = [] {
    const std::string path = std::string(TAVILU_SHARE_DIR) + "/TONEPY.DIC";
    DosFile* file = OpenFile(path.c_str(), OpenMode::kRead);
    const int result = file == nullptr ? 3 : LoadPinyinDictionary(file);
    CloseFile(file);
    if (result != 0) std::fprintf(stderr, "%s cannot be loaded (%d)\n", path.c_str(), result);
    return result == 0;
  }();
  return loaded;
}
