// Filling stroke outlines, pixel by pixel: polygons against a point-in-polygon
// count of our own over every pixel of the screen, a circle of curves against
// the true circle, neighbouring strokes, the checkerboard, clipping, colours,
// and where grid points land.
#include "screen/stroke_drawing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "screen_fixture.h"

namespace {

StrokePoint P(int x, int y) { return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; }
OutlineSegment L(int x, int y) { return {false, {}, P(x, y)}; }
OutlineSegment Q(int cx, int cy, int x, int y) { return {true, P(cx, cy), P(x, y)}; }

// A stroke whose outline is the polygon through `corners`.
CharacterStroke Polygon(const std::vector<StrokePoint>& corners) {
  CharacterStroke stroke;
  stroke.start = corners.front();
  for (std::size_t i = 1; i < corners.size(); ++i)
    stroke.outline.push_back({false, {}, corners[i]});
  stroke.median = {corners.front()};
  return stroke;
}

// Whether the centre of pixel (x, y) is inside the polygon: its winding
// number, counted exactly in integers (units of 1/2048 pixel) over the edges
// that cross the row to the right of the centre. An edge's lower end (in
// screen y) belongs to it, its upper end does not, so a centre on the
// outline is inside on a left or top edge and outside on a right or bottom one.
bool CentreInside(const std::vector<StrokePoint>& corners, const StrokeSquare& square, int x,
                  int y) {
  using Wide = __int128;
  const Wide cx = (2 * Wide{x} + 1) * 1024;
  const Wide cy = (2 * Wide{y} + 1) * 1024;
  auto sx = [&](StrokePoint p) {
    return 2 * (Wide{square.left} * 1024 + Wide{p.x} * square.width);
  };
  auto sy = [&](StrokePoint p) {
    return 2 * (Wide{square.top} * 1024 + Wide{p.y} * square.height);
  };
  int winding = 0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const StrokePoint a = corners[i];
    const StrokePoint b = corners[(i + 1) % corners.size()];
    const Wide ax = sx(a), ay = sy(a), bx = sx(b), by = sy(b);
    const Wide side = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
    if (ay <= cy && by > cy && side > 0) ++winding;
    if (by <= cy && ay > cy && side < 0) --winding;
  }
  return winding != 0;
}

// Which pixels of the screen the stroke fills, drawn alone on a clear screen.
std::vector<bool> FilledAlone(const CharacterStroke& stroke, const StrokeSquare& square) {
  cleardevice();
  FillStroke(stroke, square, 1, StrokeFill::kSolid);
  std::vector<bool> filled;
  for (const std::uint8_t pixel : CurrentFramebuffer().pixels) filled.push_back(pixel != 0);
  return filled;
}

// A circle of 16 quadratic arcs (control points where the tangents meet),
// counter-clockwise on the screen unless `clockwise`.
CharacterStroke Circle(double cx, double cy, double r, bool clockwise) {
  constexpr int kArcs = 16;
  const double step = 2 * std::numbers::pi / kArcs * (clockwise ? 1 : -1);
  const double reach = r / std::cos(step / 2);
  auto at = [](double v) { return static_cast<int>(std::lround(v)); };
  CharacterStroke stroke;
  stroke.start = P(at(cx + r), at(cy));
  for (int i = 1; i <= kArcs; ++i) {
    const double mid = (i - 0.5) * step;
    const double end = i * step;
    stroke.outline.push_back(Q(at(cx + reach * std::cos(mid)), at(cy + reach * std::sin(mid)),
                               at(cx + r * std::cos(end)), at(cy + r * std::sin(end))));
  }
  stroke.outline.back().to = stroke.start;
  stroke.median = {stroke.start};
  return stroke;
}

using StrokeDrawingTest = ScreenTest;

TEST_F(StrokeDrawingTest, PolygonsFillExactlyThePixelsWhoseCentresAreInside) {
  const std::vector<StrokePoint> square = {P(256, 256), P(768, 256), P(768, 768), P(256, 768)};
  // At 448 pixels a side, grid 56 and 504 fall on pixel centres (24.5, 220.5).
  const std::vector<StrokePoint> on_centres = {P(56, 56), P(504, 56), P(504, 504), P(56, 504)};
  const std::vector<StrokePoint> triangle = {P(100, 900), P(512, 80), P(950, 700)};
  const std::vector<StrokePoint> reversed = {P(950, 700), P(512, 80), P(100, 900)};
  // Its middle is wound twice: inside by the non-zero rule (not by even-odd).
  const std::vector<StrokePoint> star = {P(512, 40), P(790, 900), P(60, 360), P(964, 360),
                                         P(234, 900)};
  // Corners far beyond the grid; its long side crosses the screen.
  const std::vector<StrokePoint> beyond = {P(32600, -32000), P(32767, 32767), P(-32000, 32600)};
  struct Case {
    const char* name;
    Adapter adapter;
    StrokeSquare square;
    const std::vector<StrokePoint>* outline;
    int color;
    StrokeFill fill;
    int shown;  // the pixel value the fill leaves
  };
  const Case cases[] = {
      {"square", Adapter::kVga, {96, 16, 448, 448}, &square, 14, StrokeFill::kSolid, 14},
      {"edges on centres",
       Adapter::kVga,
       {96, 16, 448, 448},
       &on_centres,
       14,
       StrokeFill::kSolid,
       14},
      {"triangle", Adapter::kVga, {96, 16, 448, 448}, &triangle, 12, StrokeFill::kSolid, 12},
      {"triangle the other way",
       Adapter::kVga,
       {96, 16, 448, 448},
       &reversed,
       12,
       StrokeFill::kSolid,
       12},
      {"star", Adapter::kVga, {96, 16, 448, 448}, &star, 9, StrokeFill::kSolid, 9},
      {"odd square, EGA", Adapter::kEga, {7, 3, 301, 301}, &triangle, 5, StrokeFill::kSolid, 5},
      // Squares on the monitor, of fewer rows than columns.
      {"square on CGA", Adapter::kCga, {40, 8, 356, 175}, &star, 1, StrokeFill::kSolid, 1},
      {"square on EGA, dotted", Adapter::kEga, {7, 3, 438, 319}, &star, 9, StrokeFill::kDotted, 9},
      {"dotted, Hercules", Adapter::kHerc, {201, 14, 320, 320}, &star, 1, StrokeFill::kDotted, 1},
      {"dotted, odd square",
       Adapter::kVga,
       {33, 7, 301, 301},
       &triangle,
       15,
       StrokeFill::kDotted,
       15},
      {"dotted, edges on centres",
       Adapter::kVga,
       {96, 16, 448, 448},
       &on_centres,
       3,
       StrokeFill::kDotted,
       3},
      {"off the top left",
       Adapter::kVga,
       {-300, -200, 900, 900},
       &triangle,
       11,
       StrokeFill::kSolid,
       11},
      {"across the right edge",
       Adapter::kVga,
       {400, 16, 448, 448},
       &triangle,
       11,
       StrokeFill::kSolid,
       11},
      {"off the bottom right",
       Adapter::kVga,
       {500, 300, 448, 448},
       &star,
       11,
       StrokeFill::kSolid,
       11},
      {"larger than the screen",
       Adapter::kCga,
       {-1000, -1200, 3000, 3000},
       &star,
       1,
       StrokeFill::kSolid,
       1},
      {"beyond the grid", Adapter::kVga, {96, 16, 448, 448}, &beyond, 10, StrokeFill::kSolid, 10},
      {"beyond the grid, dotted",
       Adapter::kEga64,
       {96, 16, 448, 448},
       &beyond,
       2,
       StrokeFill::kDotted,
       2},
      {"colour 3 on two colours",
       Adapter::kHerc,
       {201, 14, 320, 320},
       &triangle,
       3,
       StrokeFill::kSolid,
       1},
      {"colour 2 on two colours",
       Adapter::kCga,
       {96, 0, 200, 200},
       &triangle,
       2,
       StrokeFill::kSolid,
       0},
      {"colour -1 on two colours",
       Adapter::kHerc,
       {201, 14, 320, 320},
       &star,
       -1,
       StrokeFill::kSolid,
       1},
      {"colour 6 on four colours",
       Adapter::kEga64,
       {96, 16, 320, 320},
       &star,
       6,
       StrokeFill::kDotted,
       2},
      {"colour 17 on sixteen",
       Adapter::kVga,
       {96, 16, 448, 448},
       &triangle,
       17,
       StrokeFill::kSolid,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOn(c.adapter, 1, 0, 1);
    PaintPattern(0, getmaxy());
    FillStroke(Polygon(*c.outline), c.square, c.color, c.fill);
    int inside = 0;
    int wrong = 0;
    for (int y = 0; y <= getmaxy(); ++y) {
      for (int x = 0; x <= getmaxx(); ++x) {
        const bool in = CentreInside(*c.outline, c.square, x, y);
        const bool drawn = in && (c.fill == StrokeFill::kSolid || (x + y) % 2 == 0);
        const int want = drawn ? c.shown : PatternColor(x, y);
        inside += in;
        if (Px(x, y) != want && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{Px(x, y)} << ", want "
                        << want << (in ? " (inside)" : " (outside)");
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(inside, 1000);  // the case does draw
    // The drawing colour and the fill of area clears are left as they were.
    EXPECT_EQ(getcolor(), Header.ForegroundColor);
    bar(0, 0, 0, 0);
    EXPECT_EQ(Px(0, 0), Header.BackgroundColor);
    StopGraphics();
  }
}

TEST_F(StrokeDrawingTest, CurvedOutlineFollowsTheTrueCircle) {
  struct Case {
    const char* name;
    Adapter adapter;
    StrokeSquare square;
    double cx, cy, r;  // grid units
    bool clockwise;
  };
  const Case cases[] = {
      {"VGA", Adapter::kVga, {96, 16, 448, 448}, 512, 512, 400, false},
      {"VGA, clockwise", Adapter::kVga, {96, 16, 448, 448}, 512, 512, 400, true},
      {"Hercules", Adapter::kHerc, {200, 14, 320, 320}, 500, 530, 470, false},
      {"small", Adapter::kCga, {300, 50, 100, 100}, 512, 512, 300, true},
      {"larger than the screen", Adapter::kVga, {-2000, -3000, 8000, 8000}, 300, 400, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOn(c.adapter, 1, 0, 1);
    FillStroke(Circle(c.cx, c.cy, c.r, c.clockwise), c.square, 1, StrokeFill::kSolid);
    // Every pixel whose centre is more than a quarter of a pixel inside the
    // circle is filled, and none more than a quarter of a pixel outside it.
    const double scale = c.square.width / 1024.0;  // the squares here are square
    const double r = c.r * scale;
    int wrong = 0;
    int filled = 0;
    for (int y = 0; y <= getmaxy(); ++y) {
      for (int x = 0; x <= getmaxx(); ++x) {
        const double d = std::hypot(x + 0.5 - (c.square.left + c.cx * scale),
                                    y + 0.5 - (c.square.top + c.cy * scale));
        filled += Px(x, y) == 1;
        if (std::abs(d - r) <= 0.25) continue;
        const int want = d < r ? 1 : 0;
        if (Px(x, y) != want && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") at " << d - r << " from the circle";
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(filled, 1000);
    StopGraphics();
  }
}

TEST_F(StrokeDrawingTest, StrokesSharingAnEdgeNeitherOverlapNorLeaveAGap) {
  // The square 100..900 cut in two along a shared path from `from` to `to`:
  // one stroke is the path and then `one_side` back to `from`, the other the
  // path the other way and then `other_side` back to `to`.
  struct Case {
    const char* name;
    StrokePoint from, to;
    std::vector<OutlineSegment> path;
    std::vector<StrokePoint> one_side, other_side;
  };
  const std::vector<Case> cases = {
      {"upright, on pixel centres at 448",
       P(504, 100),
       P(504, 900),
       {L(504, 900)},
       {P(100, 900), P(100, 100)},
       {P(900, 100), P(900, 900)}},
      {"level, on pixel centres at 448",
       P(100, 504),
       P(900, 504),
       {L(900, 504)},
       {P(900, 100), P(100, 100)},
       {P(100, 900), P(900, 900)}},
      {"diagonal", P(100, 100), P(900, 900), {L(900, 900)}, {P(100, 900)}, {P(900, 100)}},
      {"curve and line",
       P(300, 100),
       P(600, 900),
       {Q(900, 500, 500, 700), L(600, 900)},
       {P(100, 900), P(100, 100)},
       {P(900, 100), P(900, 900)}},
      {"arch",
       P(100, 600),
       P(900, 600),
       {Q(500, 0, 900, 600)},
       {P(900, 100), P(100, 100)},
       {P(100, 900), P(900, 900)}},
      {"wave",
       P(100, 500),
       P(900, 500),
       {Q(300, 150, 500, 500), Q(700, 850, 900, 500)},
       {P(900, 100), P(100, 100)},
       {P(100, 900), P(900, 900)}},
  };
  const StrokeSquare squares[] = {
      {96, 16, 448, 448}, {7, 3, 301, 301}, {-50, -40, 333, 333}, {3, 9, 437, 319}};
  const CharacterStroke whole = Polygon({P(100, 100), P(900, 100), P(900, 900), P(100, 900)});
  StartOn(Adapter::kVga, 1, 0, 1);
  for (const Case& c : cases) {
    CharacterStroke one;
    one.start = c.from;
    one.outline = c.path;
    for (StrokePoint p : c.one_side) one.outline.push_back({false, {}, p});
    CharacterStroke other;
    other.start = c.to;
    // The path backwards: each segment from its end to its start.
    for (std::size_t i = c.path.size(); i-- > 0;) {
      other.outline.push_back(
          {c.path[i].curve, c.path[i].control, i > 0 ? c.path[i - 1].to : c.from});
    }
    for (StrokePoint p : c.other_side) other.outline.push_back({false, {}, p});
    for (const StrokeSquare& square : squares) {
      SCOPED_TRACE(::testing::Message()
                   << c.name << ", square " << square.left << ", " << square.top << ", "
                   << square.width << "x" << square.height);
      const auto one_pixels = FilledAlone(one, square);
      const auto other_pixels = FilledAlone(other, square);
      const auto whole_pixels = FilledAlone(whole, square);
      int in_both = 0;
      int wrong = 0;
      int one_count = 0;
      int other_count = 0;
      const int width = getmaxx() + 1;
      for (std::size_t i = 0; i < whole_pixels.size(); ++i) {
        one_count += one_pixels[i];
        other_count += other_pixels[i];
        const int x = static_cast<int>(i % width);
        const int y = static_cast<int>(i / width);
        if (one_pixels[i] && other_pixels[i] && ++in_both <= 3) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") in both strokes";
        }
        if ((one_pixels[i] || other_pixels[i]) != whole_pixels[i] && ++wrong <= 3) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is "
                        << (whole_pixels[i] ? "in neither stroke" : "outside the square");
        }
      }
      EXPECT_EQ(in_both, 0);
      EXPECT_EQ(wrong, 0);
      EXPECT_GT(one_count, 100);
      EXPECT_GT(other_count, 100);
    }
  }
}

TEST_F(StrokeDrawingTest, DegenerateOutlinesAndSquaresDrawNothing) {
  CharacterStroke no_outline;
  no_outline.start = P(500, 500);
  no_outline.median = {no_outline.start};
  const CharacterStroke one_point = Polygon({P(500, 500), P(500, 500), P(500, 500)});
  const CharacterStroke there_and_back = Polygon({P(100, 100), P(900, 800)});
  CharacterStroke curve_and_back;
  curve_and_back.start = P(100, 900);
  curve_and_back.outline = {Q(500, -200, 900, 900), Q(500, -200, 100, 900)};
  const CharacterStroke triangle = Polygon({P(100, 900), P(512, 80), P(950, 700)});
  struct Case {
    const char* name;
    const CharacterStroke* stroke;
    StrokeSquare square;
  };
  const Case cases[] = {
      {"no outline", &no_outline, {96, 16, 448, 448}},
      {"one point", &one_point, {96, 16, 448, 448}},
      {"a line there and back", &there_and_back, {96, 16, 448, 448}},
      {"a curve there and back", &curve_and_back, {96, 16, 448, 448}},
      {"a square of no size", &triangle, {96, 16, 0, 0}},
      {"a square of negative size", &triangle, {96, 16, -448, -448}},
      {"a square of no height", &triangle, {96, 16, 448, 0}},
      {"a square of no width", &triangle, {96, 16, 0, 448}},
      {"right of the screen", &triangle, {640, 16, 448, 448}},
      {"left of the screen", &triangle, {-448, 16, 448, 448}},
      {"above the screen", &triangle, {96, -448, 448, 448}},
      {"below the screen", &triangle, {96, 480, 448, 448}},
      {"far off", &triangle, {INT_MAX - 10, INT_MIN + 10, INT_MAX, INT_MAX}},
  };
  StartOn(Adapter::kVga, 1, 0, 1);
  PaintPattern(0, getmaxy());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillStroke(*c.stroke, c.square, 14, StrokeFill::kSolid);
    FillStroke(*c.stroke, c.square, 13, StrokeFill::kDotted);
  }
  for (int y = 0; y <= getmaxy(); ++y) {
    for (int x = 0; x <= getmaxx(); ++x) {
      ASSERT_EQ(Px(x, y), PatternColor(x, y)) << "pixel (" << x << ", " << y << ")";
    }
  }
}

TEST_F(StrokeDrawingTest, HugeOutlinesAroundTheScreenFillAllOfIt) {
  // Coordinates and squares at the ends of their ranges, curves cut into as
  // many lines as they may be: the screen is inside each outline.
  const CharacterStroke edges =
      Polygon({P(-32768, -32768), P(32767, -32768), P(32767, 32767), P(-32768, 32767)});
  const CharacterStroke circle = Circle(0, 0, 32000, false);
  struct Case {
    const char* name;
    const CharacterStroke* stroke;
    StrokeSquare square;
  };
  const Case cases[] = {
      {"grid's ends, largest square", &edges, {0, 0, INT_MAX, INT_MAX}},
      {"grid's ends, far left", &edges, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
      {"large circle", &circle, {0, 0, 448, 448}},
      {"huge circle", &circle, {300, 200, 1 << 24, 1 << 24}},
      {"largest circle", &circle, {0, 0, INT_MAX, INT_MAX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOn(Adapter::kHerc, 1, 0, 1);
    FillStroke(*c.stroke, c.square, 1, StrokeFill::kSolid);
    EXPECT_TRUE(AreaIs(0, 0, getmaxx(), getmaxy(), 1));
    StopGraphics();
  }
}

TEST_F(StrokeDrawingTest, GridPointsLandInThePixelTheyLieIn) {
  struct Case {
    StrokeSquare square;
    int grid;
    int x, y;
  };
  const Case cases[] = {
      {{96, 16, 448, 448}, 0, 96, 16},              // the top-left corner
      {{96, 16, 448, 448}, 1023, 543, 463},         // the last pixel of the square
      {{96, 16, 448, 448}, kStrokeGrid, 544, 464},  // the first pixel past it
      {{96, 16, 448, 448}, 512, 320, 240},
      {{96, 16, 448, 448}, 3, 97, 17},   // 1.3125 pixels in
      {{96, 16, 448, 448}, -1, 95, 15},  // before the corner, not at it
      {{200, 14, 320, 320}, 1023, 519, 333},
      {{-50, -40, 333, 333}, 1024, 283, 293},
      {{-50, -40, 333, 333}, 700, 177, 187},  // 227.6 pixels in
      {{0, 0, 512, 160}, 700, 350, 109},      // 350 across, 109.4 down
      {{0, 0, INT_MAX, INT_MAX}, 32767, INT_MAX, INT_MAX},
      {{0, 0, INT_MAX, INT_MAX}, -32768, INT_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "square " << c.square.left << ", " << c.square.top << ", " << c.square.width
                 << "x" << c.square.height << ", grid " << c.grid);
    EXPECT_EQ(StrokeScreenX(c.square, c.grid), c.x);
    EXPECT_EQ(StrokeScreenY(c.square, c.grid), c.y);
  }
}

}  // namespace
