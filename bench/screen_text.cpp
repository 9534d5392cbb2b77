// DrawMixedAt of one full 79-cell row of mixed ASCII and GB2312 text on VGA,
// with the main font in the GlyphCache (and, for comparison, read from the
// file). Uses the real share/ fonts when they are there, else generated ones.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/dataset.h"
#include "platform/framebuffer.h"
#include "platform/memory.h"
#include "screen/glyph_fonts.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

static void WriteGeneratedFont(const char* name, int salt) {
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) return;
  std::uint32_t h = 12345u + static_cast<std::uint32_t>(salt);
  for (int i = 0; i < kCacheGlyphs * kGlyphBytes; ++i) {
    h = h * 1103515245u + 12345u;
    std::fputc(static_cast<int>(h >> 16) & 0xFF, f);
  }
  std::fclose(f);
}

static std::filesystem::path font_dir;
static bool share_fonts = true;

static void RemoveFontDir() {
  std::error_code error;
  std::filesystem::current_path("/", error);
  std::filesystem::remove_all(font_dir, error);
}

// A folder holding CCLIB.16 and CCLIBF.16, made the current one.
static void PrepareFonts() {
  if (!font_dir.empty()) return;
  char pattern[] = "/tmp/tavilu-bench-screen-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  font_dir = pattern;
  std::atexit(RemoveFontDir);
  const std::filesystem::path& dir = font_dir;
  const std::filesystem::path share = TAVILU_SHARE_DIR;
  int salt = 0;
  for (const char* name : {"CCLIB.16", "CCLIBF.16"}) {
    std::error_code error;
    if (!std::filesystem::copy_file(share / name, dir / name, error)) {
      WriteGeneratedFont((dir / name).c_str(), salt);
      share_fonts = false;
    }
    ++salt;
  }
  std::filesystem::current_path(dir);
}

// 26 times an ASCII letter and a level-1 character, then one letter: 79 cells.
static std::string FullRow() {
  std::string row;
  for (int i = 0; i < 26; ++i) {
    row += static_cast<char>('a' + i);
    row += static_cast<char>(0xB0 + i);
    row += static_cast<char>(0xA1 + 3 * i);
  }
  row += 'z';
  return row;
}

// Runs a start-up step with the console texts it prints sent nowhere, so
// they do not break up the benchmark table.
template <typename Step>
static auto Quietly(Step step) {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  std::FILE* null = std::fopen("/dev/null", "w");
  if (null != nullptr) dup2(fileno(null), STDOUT_FILENO);
  auto result = step();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  if (null != nullptr) std::fclose(null);
  return result;
}

static void StartScreen(bool cache) {
  PrepareFonts();
  Header = DatasetHeader{};
  Header.ForegroundColor = 15;
  Header.BackgroundColor = 1;
  Header.HighlightColor = 14;
  const std::size_t memory = FreeMemory();
  if (!cache) SetMemoryLimit(0);
  if (!Quietly([] { return OpenFonts(nullptr); }).empty()) std::abort();
  SetMemoryLimit(memory);
  SelectAdapter(Adapter::kVga);
  if (!Quietly([] { return StartGraphics(); })) std::abort();
}

static void StopScreen() {
  StopGraphics();
  CloseFonts();
}

static void BM_DrawMixedAtFullRow(benchmark::State& state) {
  const bool cache = state.range(0) != 0;
  StartScreen(cache);
  if (CacheLoaded != cache) state.SkipWithError("cache state not as asked");
  const std::string row = FullRow();
  for (auto _ : state) {
    DrawMixedAt(0, 10, row.c_str());
    benchmark::DoNotOptimize(CurrentFramebuffer().pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * 79);
  state.SetLabel(share_fonts ? "share/ fonts" : "generated fonts");
  StopScreen();
}
BENCHMARK(BM_DrawMixedAtFullRow)->Arg(1)->Arg(0)->ArgName("cache");

BENCHMARK_MAIN();
