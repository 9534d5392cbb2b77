#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "data/dataset.h"
#include "fuzz_target.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "screen/graphics_setup.h"

static std::map<std::string, FuzzFunction>& Registry() {
  static std::map<std::string, FuzzFunction> targets;
  return targets;
}

bool RegisterFuzzTarget(const char* name, FuzzFunction function) {
  Registry()[name] = function;
  return true;
}

FuzzFunction FindFuzzTarget(const std::string& name) {
  const auto found = Registry().find(name);
  return found != Registry().end() ? found->second : nullptr;
}

std::vector<std::string> FuzzTargetNames() {
  std::vector<std::string> names;
  for (const auto& [name, function] : Registry()) names.push_back(name);
  return names;
}

void FuzzCheckFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
  std::abort();
}

// The data files a reader looks for: one of them in the current directory
// would be read instead of the fuzzer's.
static const char* const kDataFiles[] = {"TONEPY.DIC", "WORD.DIC",   "DIFFE.DIC", "CCLIB.16",
                                         "CCLIBF.16",  "CCLIB.24",   "CCLIBF.24", "ASCII.24",
                                         "ASCII.16",   "STROKES.DIC"};

static std::string folder_made;

static void RemoveFuzzFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_made, ignored);
}

const std::string& FuzzFolder() {
  if (!folder_made.empty()) return folder_made;
  for (const char* name : kDataFiles) {
    struct stat st;
    if (stat(name, &st) == 0) {
      std::fprintf(stderr, "fuzz: the current directory holds %s; run from another one\n", name);
      std::exit(2);
    }
  }
  // In memory where the system has a memory folder: every input is written.
  const char* tmp = std::getenv("TMPDIR");
  struct stat shm;
  std::string pattern = tmp != nullptr && *tmp != '\0'                        ? tmp
                        : stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) ? "/dev/shm"
                                                                              : "/tmp";
  pattern += "/tavilu-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("fuzz: mkdtemp");
    std::exit(2);
  }
  folder_made = pattern;
  std::atexit(RemoveFuzzFolder);
  SetShareFolder(folder_made);
  return folder_made;
}

void WriteFuzzFile(const char* name, const std::uint8_t* data, std::size_t size,
                   std::int64_t length_bytes) {
  const std::string path = FuzzFolder() + "/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror(path.c_str());
    std::exit(2);
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) {
      std::perror(path.c_str());
      std::exit(2);
    }
    done += static_cast<std::size_t>(n);
  }
  if (length_bytes > static_cast<std::int64_t>(size) && ftruncate(fd, length_bytes) != 0) {
    std::perror(path.c_str());
    std::exit(2);
  }
  close(fd);
}

DosFile* OpenFuzzFile(const char* name, const std::uint8_t* data, std::size_t size) {
  WriteFuzzFile(name, data, size);
  DosFile* file = OpenFile((FuzzFolder() + "/" + name).c_str(), OpenMode::kRead);
  if (file == nullptr) {
    std::perror(name);
    std::exit(2);
  }
  return file;
}

std::uint8_t FuzzFont::At(std::int64_t p) const {
  if (p < 0 || p >= length || static_cast<std::uint64_t>(p) >= stored) return 0;
  return inverted ? static_cast<std::uint8_t>(~start[p]) : start[p];
}

FuzzFont MakeFuzzFont(std::int64_t length, const std::uint8_t* start, std::size_t size,
                      bool inverted) {
  const std::size_t stored =
      static_cast<std::int64_t>(size) < length ? size : static_cast<std::size_t>(length);
  return {length, start, stored, inverted};
}

void WriteFuzzFont(const char* name, const FuzzFont& font) {
  std::vector<std::uint8_t> bytes(font.start, font.start + font.stored);
  if (font.inverted) {
    for (auto& b : bytes) b = static_cast<std::uint8_t>(~b);
  }
  WriteFuzzFile(name, bytes.data(), bytes.size(), font.length);
}

namespace {

// No keys of its own: past the queued keys, every key read is a quit request.
class NoKeys : public Backend {
 public:
  void Start(const std::string&, const Framebuffer&) override {}
  void Present(const Framebuffer&) override {}
  int WaitKey() override { return kQuit; }
  bool Pause(int) override { return true; }
  void Wake() override {}
  void Stop() override {}
};

}  // namespace

void RestartFuzzGraphics() {
  SelectAdapter(Adapter::kVga);
  Header.ForegroundColor = 15;
  Header.BackgroundColor = 1;
  Header.HighlightColor = 14;
  if (!StartGraphics()) {
    std::fprintf(stderr, "fuzz: graphics do not start\n");
    std::exit(2);
  }
}

void StartFuzzGraphics() {
  static bool started = false;
  if (started) return;
  started = true;
  UseBackend(std::make_unique<NoKeys>());
  RestartFuzzGraphics();
}

std::uint64_t FuzzInput::Take(int n) {
  std::uint64_t value = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint64_t byte = at_ < size_ ? data_[at_++] : 0;
    value |= byte << (8 * i);
  }
  return value;
}

const std::uint8_t* FuzzInput::TakeBytes(std::size_t n, std::size_t* got) {
  const std::uint8_t* from = data_ + at_;
  *got = n < size_ - at_ ? n : size_ - at_;
  at_ += *got;
  return from;
}
