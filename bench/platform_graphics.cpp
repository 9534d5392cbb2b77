// The platform's share of a screen: a 16x16 glyph put in copy mode on each
// plane count, a row of text through outtextxy, a full-row exclusive-or,
// and the screenshot the headless backend writes at each <shot>.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/framebuffer.h"
#include "platform/graphics.h"
#include "platform/screenshot.h"

static void BM_PutimageGlyph(benchmark::State& state) {
  const Adapter adapter = static_cast<Adapter>(state.range(0));
  StartOn(adapter);
  const int planes = getmaxcolor() == 15 ? 4 : getmaxcolor() == 3 ? 2 : 1;
  std::vector<std::uint8_t> image(4 + 16 * planes * 2, 0x5A);
  image[0] = 15;
  image[1] = 0;
  image[2] = 15;
  image[3] = 0;
  int col = 0;
  for (auto _ : state) {
    putimage(8 * col, 16, image.data(), COPY_PUT);
    col = (col + 2) % 78;
  }
  state.SetLabel(ModeOf(adapter).name);
  closegraph();
}
BENCHMARK(BM_PutimageGlyph)
    ->Arg(static_cast<int>(Adapter::kVga))
    ->Arg(static_cast<int>(Adapter::kEga64))
    ->Arg(static_cast<int>(Adapter::kCga));

static void BM_OuttextxyRow(benchmark::State& state) {
  StartOn(Adapter::kVga);
  const std::string row(79, 'M');
  for (auto _ : state) outtextxy(0, 20, row.c_str());
  closegraph();
}
BENCHMARK(BM_OuttextxyRow);

static void BM_XorRow(benchmark::State& state) {
  StartOn(Adapter::kVga);
  std::vector<std::uint8_t> image(5124, 0xFF);
  image[0] = 639 & 0xFF;
  image[1] = 639 >> 8;
  image[2] = 15;
  image[3] = 0;
  for (auto _ : state) putimage(0, 32, image.data(), XOR_PUT);
  closegraph();
}
BENCHMARK(BM_XorRow);

static void BM_SaveScreenshotVga(benchmark::State& state) {
  StartOn(Adapter::kVga);
  setfillstyle(SOLID_FILL, 1);
  bar(0, 0, getmaxx(), getmaxy());
  for (int row = 0; row < 30; ++row) outtextxy(16, row * 16 + 4, "The quick brown fox 0123456789");
  const std::string path =
      (std::filesystem::temp_directory_path() / "tavilu-bench-shot.png").string();
  for (auto _ : state) SaveScreenshot(CurrentFramebuffer(), path, nullptr);
  std::filesystem::remove(path);
  closegraph();
}
BENCHMARK(BM_SaveScreenshotVga)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
