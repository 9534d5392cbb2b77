// Filling the strokes of the stroke-order screen: our own filler
// (FillStroke) against cairo doing the same work (the same path, no
// antialiasing, an A8 or A1 mask, then the mask copied into the framebuffer
// as runs), one stroke at a time and a whole character, in the VGA square
// (432 pixels) and the Hercules one (471x304, square on the monitor), on
// the heaviest characters of the built STROKES.DIC. The drawing of a whole
// character has to stay well inside a frame: under 2 ms.
//
// BM_CairoAgreement also counts the pixels where cairo's fill and ours differ.
// cairo is used only where pkg-config found it (TAVILU_BENCH_CAIRO).
#include "screen/stroke_drawing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/files.h"
#include "platform/framebuffer.h"
#include "platform/graphics.h"
#include "util/import.h"

#if TAVILU_BENCH_CAIRO
#include <cairo.h>

#include <bit>
#endif

namespace {

struct Character {
  const char* name;  // UTF-8
  std::vector<CharacterStroke> strokes;
};

// The characters of the most strokes and outline segments, and two common
// ones, from the share folder of the build; a character the file lacks is
// left out (and the benchmark's arguments with it).
const std::vector<Character>& Characters() {
  static const std::vector<Character> characters = [] {
    std::vector<Character> found;
    SetShareFolder(TAVILU_SHARE_DIR);
    if (!OpenStrokeFile().empty()) return found;
    for (const char* name : {"爨", "齉", "囔", "戆", "好", "我"}) {
      std::string gb;
      Character c{name, {}};
      if (Utf8ToGb2312(name, &gb) && gb.size() == 2 &&
          LoadStrokes(reinterpret_cast<const std::uint8_t*>(gb.data()), &c.strokes)) {
        found.push_back(std::move(c));
      }
    }
    return found;
  }();
  return characters;
}

// The modes measured: the square as the stroke-order screen places it.
struct Mode {
  Adapter adapter;
  StrokeSquare square;
  const char* name;
};
constexpr Mode kModes[] = {
    {Adapter::kVga, {0, 0, 432, 432}, "vga-432"},
    {Adapter::kHerc, {0, 0, 471, 304}, "herc-471x304"},
};

#if TAVILU_BENCH_CAIRO
// A mask of the square's size, reused stroke after stroke as the screen
// would: each stroke clears the box of its control points, fills its path
// there, and copies the box's runs into the framebuffer with DrawSpan.
class CairoFiller {
 public:
  CairoFiller(cairo_format_t format, int width, int height)
      : format_(format), width_(width), height_(height) {
    surface_ = cairo_image_surface_create(format, width, height);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    cairo_surface_flush(surface_);
    std::memset(cairo_image_surface_get_data(surface_), 0,
                static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) * height);
    cairo_surface_mark_dirty(surface_);
  }
  ~CairoFiller() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  CairoFiller(const CairoFiller&) = delete;
  CairoFiller& operator=(const CairoFiller&) = delete;

  void Fill(const CharacterStroke& stroke, const StrokeSquare& square, int color, bool dotted) {
    const double sx = static_cast<double>(square.width) / kStrokeGrid;
    const double sy = static_cast<double>(square.height) / kStrokeGrid;
    // The box of the outline's points, control points included, in mask
    // pixels: the fill stays inside it.
    double min_x = stroke.start.x, max_x = stroke.start.x;
    double min_y = stroke.start.y, max_y = stroke.start.y;
    auto widen = [&](StrokePoint p) {
      min_x = std::min<double>(min_x, p.x);
      max_x = std::max<double>(max_x, p.x);
      min_y = std::min<double>(min_y, p.y);
      max_y = std::max<double>(max_y, p.y);
    };
    for (const OutlineSegment& s : stroke.outline) {
      widen(s.to);
      if (s.curve) widen(s.control);
    }
    const int x0 = std::clamp(static_cast<int>(min_x * sx) - 1, 0, width_);
    const int x1 = std::clamp(static_cast<int>(max_x * sx) + 2, 0, width_);
    const int y0 = std::clamp(static_cast<int>(min_y * sy) - 1, 0, height_);
    const int y1 = std::clamp(static_cast<int>(max_y * sy) + 2, 0, height_);
    if (x0 >= x1 || y0 >= y1) return;

    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    ClearBox(data, stride, x0, x1, y0, y1);
    cairo_surface_mark_dirty(surface_);

    cairo_new_path(cr_);
    cairo_move_to(cr_, stroke.start.x * sx, stroke.start.y * sy);
    double at_x = stroke.start.x;
    double at_y = stroke.start.y;
    for (const OutlineSegment& s : stroke.outline) {
      if (s.curve) {
        // The quadratic as the cubic it is: controls 2/3 of the way to its
        // control point from each end.
        cairo_curve_to(cr_, (at_x + 2.0 * (s.control.x - at_x) / 3) * sx,
                       (at_y + 2.0 * (s.control.y - at_y) / 3) * sy,
                       (s.to.x + 2.0 * (s.control.x - s.to.x) / 3) * sx,
                       (s.to.y + 2.0 * (s.control.y - s.to.y) / 3) * sy, s.to.x * sx, s.to.y * sy);
      } else {
        cairo_line_to(cr_, s.to.x * sx, s.to.y * sy);
      }
      at_x = s.to.x;
      at_y = s.to.y;
    }
    cairo_close_path(cr_);
    cairo_fill(cr_);
    cairo_surface_flush(surface_);
    CopyBox(data, stride, x0, x1, y0, y1, square, color, dotted);
  }

 private:
  void ClearBox(unsigned char* data, int stride, int x0, int x1, int y0, int y1) const {
    for (int y = y0; y < y1; ++y) {
      unsigned char* row = data + static_cast<std::size_t>(y) * stride;
      if (format_ == CAIRO_FORMAT_A8) {
        std::memset(row + x0, 0, static_cast<std::size_t>(x1 - x0));
      } else {
        std::memset(row + 4 * (x0 / 32), 0,
                    static_cast<std::size_t>(4 * ((x1 + 31) / 32 - x0 / 32)));
      }
    }
  }

  void CopyBox(const unsigned char* data, int stride, int x0, int x1, int y0, int y1,
               const StrokeSquare& square, int color, bool dotted) const {
    for (int y = y0; y < y1; ++y) {
      const unsigned char* row = data + static_cast<std::size_t>(y) * stride;
      const int screen_y = square.top + y;
      if (format_ == CAIRO_FORMAT_A8) {
        int x = x0;
        while (x < x1) {
          while (x < x1 && row[x] < 128) ++x;
          const int start = x;
          while (x < x1 && row[x] >= 128) ++x;
          if (start < x)
            DrawSpan(square.left + start, square.left + x - 1, screen_y, color, dotted);
        }
      } else {
        // 32-bit words, the first pixel in the least significant bit (a
        // little-endian machine).
        const auto* words = reinterpret_cast<const std::uint32_t*>(row);
        int run_start = -1;
        for (int w = x0 / 32; w <= (x1 - 1) / 32; ++w) {
          std::uint32_t bits = words[w];
          int x = 32 * w;
          while (x < 32 * (w + 1)) {
            const int offset = x - 32 * w;
            const std::uint32_t rest = offset == 0 ? bits : bits >> offset;
            if (run_start < 0) {
              if (rest == 0) break;
              x += std::countr_zero(rest);
              run_start = x;
            } else {
              const std::uint32_t off = ~rest & (offset == 0 ? ~0u : (~0u >> offset));
              if (off == 0) break;
              x += std::countr_zero(off);
              DrawSpan(square.left + run_start, square.left + x - 1, screen_y, color, dotted);
              run_start = -1;
            }
          }
        }
        if (run_start >= 0) {
          DrawSpan(square.left + run_start, square.left + x1 - 1, screen_y, color, dotted);
        }
      }
    }
  }

  cairo_format_t format_;
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};
#endif

enum Filler { kOurs, kCairoA8, kCairoA1 };

// The filler of the benchmark's first argument, for strokes of the mode's
// square.
template <typename Body>
void WithFiller(Filler filler, const Mode& mode, Body body) {
  if (filler == kOurs) {
    body([&](const CharacterStroke& stroke, int color, bool dotted) {
      FillStroke(stroke, mode.square, color, dotted ? StrokeFill::kDotted : StrokeFill::kSolid);
    });
    return;
  }
#if TAVILU_BENCH_CAIRO
  CairoFiller cairo(filler == kCairoA8 ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_A1, mode.square.width,
                    mode.square.height);
  body([&](const CharacterStroke& stroke, int color, bool dotted) {
    cairo.Fill(stroke, mode.square, color, dotted);
  });
#endif
}

// Arguments: filler, character, mode, dotted. One stroke for each
// iteration, the character's strokes in turn.
void BM_OneStroke(benchmark::State& state) {
  const auto filler = static_cast<Filler>(state.range(0));
  const auto& character = Characters()[state.range(1)];
  const Mode& mode = kModes[state.range(2)];
  const bool dotted = state.range(3) != 0;
  StartOn(mode.adapter);
  WithFiller(filler, mode, [&](auto fill) {
    std::size_t i = 0;
    int color = 1;
    for (auto _ : state) {
      fill(character.strokes[i], color, dotted);
      if (++i == character.strokes.size()) {
        i = 0;
        color = color % getmaxcolor() + 1;
      }
    }
  });
  state.SetLabel(std::string(character.name) + " " + mode.name);
  closegraph();
}

// The same arguments; every stroke of the character for each iteration.
void BM_WholeCharacter(benchmark::State& state) {
  const auto filler = static_cast<Filler>(state.range(0));
  const auto& character = Characters()[state.range(1)];
  const Mode& mode = kModes[state.range(2)];
  const bool dotted = state.range(3) != 0;
  StartOn(mode.adapter);
  WithFiller(filler, mode, [&](auto fill) {
    int color = 1;
    for (auto _ : state) {
      for (const CharacterStroke& stroke : character.strokes) fill(stroke, color, dotted);
      color = color % getmaxcolor() + 1;
    }
  });
  state.SetLabel(std::string(character.name) + " " + mode.name + " " +
                 std::to_string(character.strokes.size()) + " strokes");
  closegraph();
}

void Arguments(benchmark::internal::Benchmark* b) {
  std::vector<Filler> fillers = {kOurs};
#if TAVILU_BENCH_CAIRO
  fillers.push_back(kCairoA8);
  fillers.push_back(kCairoA1);
#endif
  b->ArgNames({"filler", "char", "mode", "dotted"});
  for (int c = 0; c < static_cast<int>(Characters().size()); ++c) {
    for (int m = 0; m < 2; ++m) {
      for (Filler f : fillers) {
        b->Args({f, c, m, 0});
        if (kModes[m].adapter == Adapter::kHerc) b->Args({f, c, m, 1});
      }
    }
  }
}

BENCHMARK(BM_OneStroke)->Apply(Arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeCharacter)->Apply(Arguments)->Unit(benchmark::kMicrosecond);

#if TAVILU_BENCH_CAIRO
// Every stroke of every character filled by both, each on a clear screen:
// the pixels where they differ (cairo's unantialiased fill also takes the
// pixels whose centre is inside, so only centres on or within rounding of an
// outline may differ).
void BM_CairoAgreement(benchmark::State& state) {
  const Mode& mode = kModes[state.range(0)];
  StartOn(mode.adapter);
  CairoFiller cairo(CAIRO_FORMAT_A1, mode.square.width, mode.square.height);
  std::int64_t differing = 0;
  std::int64_t inked = 0;
  for (auto _ : state) {
    for (const auto& character : Characters()) {
      for (const CharacterStroke& stroke : character.strokes) {
        cleardevice();
        FillStroke(stroke, mode.square, 1, StrokeFill::kSolid);
        const std::vector<std::uint8_t> ours = CurrentFramebuffer().pixels;
        cleardevice();
        cairo.Fill(stroke, mode.square, 1, false);
        const std::vector<std::uint8_t>& theirs = CurrentFramebuffer().pixels;
        for (std::size_t i = 0; i < ours.size(); ++i) {
          differing += ours[i] != theirs[i];
          inked += ours[i] != 0;
        }
      }
    }
  }
  state.counters["inked"] = static_cast<double>(inked);
  state.counters["differing"] = static_cast<double>(differing);
  state.SetLabel(mode.name);
  closegraph();
}
BENCHMARK(BM_CairoAgreement)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
