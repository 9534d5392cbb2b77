// A whole run on a dataset of any bytes: StartUp loads it with the share
// folder's data files on the adapter the input names, the main menu and every
// screen it leads to take the input's keys, and SaveDatasetFile saves it. The
// settings the header holds (quiz size, lesson, main font, difference level,
// colours, printer type) and the entries' fields reach every screen that
// shows or uses them. The run must start, end by saving, and leave a sound
// dataset and its backup. Before the run, --export writes the same file as
// UTF-8 text, one line an entry the load keeps, which the run's import (item
// 8, then 3) may read back.
//
// Input: 1 byte the adapter (taken modulo 5: VGA, EGA, EGA 64 KB, CGA,
// Hercules), 1 byte n, n keys, then the dataset file. Each "/" key is typed as
// "_": a file name typed at a prompt (an import, a print file) stays in the
// run's own folder. A FormatVersion below 11, which start-up refuses, is read
// as 11.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/startup.h"
#include "data/dataset.h"
#include "fuzz_target.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "util/export.h"

namespace {

constexpr Adapter kAdapters[] = {Adapter::kVga, Adapter::kEga, Adapter::kEga64, Adapter::kCga,
                                 Adapter::kHerc};

// The run's folder: its current directory, emptied after every run.
const std::string& RunFolder() {
  static const std::string folder = [] {
    std::string path = FuzzFolder() + "/run";
    std::filesystem::create_directory(path);
    return path;
  }();
  return folder;
}

// Whether the bytes are UTF-8: each sequence the shortest form of a code
// point up to U+10FFFF and no surrogate.
bool IsUtf8(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned c = *p++;
    if (c < 0x80) continue;
    const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
    if (more < 0 || c > 0xF4 || end - p < more) return false;
    unsigned code = c & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      code = code << 6 | (p[k] & 0x3F);
    }
    p += more;
    const unsigned least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  }
  return true;
}

std::string ReadAll(const char* name) {
  std::string text;
  std::FILE* in = std::fopen(name, "rb");
  FUZZ_CHECK(in != nullptr);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  std::fclose(in);
  return text;
}

void EmptyRunFolder() {
  for (const auto& file : std::filesystem::directory_iterator(RunFolder())) {
    std::filesystem::remove_all(file.path());
  }
}

}  // namespace

TAVILU_FUZZ_TARGET(session) {
  StartFuzzGraphics();
  FuzzInput input(data, size);
  const Adapter adapter = kAdapters[input.Take(1) % 5];
  std::size_t key_count = 0;
  const std::uint8_t* key_bytes = input.TakeBytes(input.Take(1), &key_count);
  std::vector<std::uint8_t> keys(key_bytes, key_bytes + key_count);
  for (auto& key : keys) {
    if (key == '/') key = '_';
  }
  std::vector<std::uint8_t> dataset(input.rest(), input.rest() + input.rest_size());
  constexpr std::size_t kVersionAt = 2 * 11;
  if (dataset.size() >= 40) {
    const int version = dataset[kVersionAt] | (dataset[kVersionAt + 1] << 8);
    if (static_cast<std::int16_t>(version) < kFormatVersion) {
      dataset[kVersionAt] = kFormatVersion;
      dataset[kVersionAt + 1] = 0;
    }
  }

  const std::string folder = RunFolder();
  char back[4096];
  FUZZ_CHECK(getcwd(back, sizeof back) != nullptr);
  FUZZ_CHECK(chdir(folder.c_str()) == 0);
  {
    std::FILE* out = std::fopen("FUZZ.DAT", "wb");
    FUZZ_CHECK(out != nullptr);
    FUZZ_CHECK(std::fwrite(dataset.data(), 1, dataset.size(), out) == dataset.size());
    FUZZ_CHECK(std::fclose(out) == 0);
  }
  const DatasetHeader saved_header = Header;
  SetShareFolder("");  // the build's own data files
  UseVirtualClock(700000000);
  SelectAdapter(adapter);

  FUZZ_CHECK(RunExport("EXPORT.TSV", "FUZZ.DAT") == 0);
  const std::string exported = ReadAll("EXPORT.TSV");

  const StartUpResult started = StartUp("FUZZ.DAT");
  FUZZ_CHECK(started.ok);
  // The header lines, then one line an entry.
  FUZZ_CHECK(IsUtf8(exported));
  FUZZ_CHECK(std::count(exported.begin(), exported.end(), '\n') == 7 + Header.EntryCount);
  ClearQueuedKeys();
  QueueKeys(reinterpret_cast<const char*>(keys.data()), static_cast<int>(keys.size()));
  try {
    RunMainMenu();
  } catch (const QuitRequest&) {
    // The keys ran out: saved as at a closed window.
  }
  ClearQueuedKeys();
  ClearQuitRequest();
  FUZZ_CHECK(SaveDatasetFile());
  EndRun();

  // The saved dataset loads whole, and the version before it is kept.
  DosFile* again = OpenFile("FUZZ.DAT", OpenMode::kRead);
  FUZZ_CHECK(again != nullptr);
  FUZZ_CHECK(LoadDataset(again) == 0);
  CloseFile(again);
  FUZZ_CHECK(!LoadRepairs.Any());
  ReleaseCharTable();
  // A damaged dataset goes to a dated backup beside the .bak it leaves alone.
  FUZZ_CHECK(FileExists("FUZZ.DAT.bak") || !LastDatedBackup().empty());

  EmptyRunFolder();
  FUZZ_CHECK(chdir(back) == 0);
  SetShareFolder(FuzzFolder());
  Header = saved_header;
  RestartFuzzGraphics();
  return 0;
}
