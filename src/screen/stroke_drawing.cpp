// Filling a stroke: its outline flattened into a polygon in screen
// coordinates, then filled row by row at the pixel centres with the non-zero
// winding rule, one DrawSpan for each run of inside pixels.
//
// Grid point (gx, gy) lies at (left + gx * width / kStrokeGrid, top + gy *
// height / kStrokeGrid) on the screen. Pixel
// (x, y) is the unit square from (x, y) to (x + 1, y + 1), its centre at
// (x + 0.5, y + 0.5). A centre exactly on the outline belongs to the side
// below a horizontal edge and to the right of any other edge, so two strokes
// that share an edge (drawn in opposite directions, as neighbours do) share no
// pixel and leave none out between them.
#include "screen/stroke_drawing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/graphics.h"

namespace {

// How far the flattened outline may stray from its curves, in pixels: only a
// pixel whose centre is that close to a curve can come out other than the
// true curve would have it.
constexpr double kFlatness = 0.0625;
// The most lines a curve is cut into, however large the square: beyond it
// the outline is coarser, never slower or unsafe.
constexpr int kMaxCurveLines = 1024;

struct Point {
  double x;
  double y;
};

// Grid units to screen coordinates. Exact in a double for every square and
// every 16-bit grid value: left + grid * width / 1024 has at most 37 bits
// before the point and 10 after it.
struct GridToScreen {
  double left;
  double top;
  double scale_x;  // pixels per grid unit across
  double scale_y;  // and down
  Point operator()(double gx, double gy) const { return {left + gx * scale_x, top + gy * scale_y}; }
};

bool Before(StrokePoint a, StrokePoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }

// The points of the quadratic curve from `from` through `control` to `to`
// after `from`, `to` last, with lines between them no further than
// kFlatness from the curve. Chords of n equal steps of t stray at most
// |from - 2 control + to| / (4 n^2) from a quadratic. The points are worked
// out from whichever end comes first in (x, y) order, so that the neighbour
// that draws the same curve the other way gets the very same points.
void AddCurve(const GridToScreen& map, StrokePoint from, StrokePoint control, StrokePoint to,
              std::vector<Point>* points) {
  const double bend_x = (from.x - 2.0 * control.x + to.x) * map.scale_x;
  const double bend_y = (from.y - 2.0 * control.y + to.y) * map.scale_y;
  const double bend_px = std::hypot(bend_x, bend_y);
  const double steps = std::ceil(std::sqrt(bend_px / (4 * kFlatness)));
  const int n = steps < 1 ? 1 : steps > kMaxCurveLines ? kMaxCurveLines : static_cast<int>(steps);
  const bool reversed = Before(to, from);
  const StrokePoint a = reversed ? to : from;
  const StrokePoint b = reversed ? from : to;
  for (int i = 1; i < n; ++i) {
    const double t = static_cast<double>(reversed ? n - i : i) / n;
    const double u = 1 - t;
    const double gx = a.x * u * u + 2.0 * control.x * t * u + b.x * t * t;
    const double gy = a.y * u * u + 2.0 * control.y * t * u + b.y * t * t;
    points->push_back(map(gx, gy));
  }
  points->push_back(map(to.x, to.y));
}

// The first of `count` rows (or columns) whose centre is at v or beyond;
// count when there is none, 0 when every one is.
int FirstCentreFrom(double v, int count) {
  const double c = std::ceil(v - 0.5);
  if (!(c > 0)) return 0;
  if (c >= count) return count;
  return static_cast<int>(c);
}

// An outline edge that crosses the centres of rows first_row..end_row - 1 of
// the screen, oriented downward: y0 < y1.
struct Edge {
  double x0, y0, dx, dy;
  int winding;  // +1 where the outline runs down the screen, -1 up
  int first_row, end_row;
};

struct Crossing {
  double x;
  int winding;
};

// The pixel a grid point lies in, the one whose centre is nearest it:
// origin + floor(grid * size / kStrokeGrid).
int GridToPixel(int origin, int size, int grid) {
  const std::int64_t offset = static_cast<std::int64_t>(grid) * size;
  std::int64_t pixels = offset / kStrokeGrid;
  if (offset % kStrokeGrid < 0) --pixels;
  return static_cast<int>(std::clamp<std::int64_t>(origin + pixels, INT_MIN, INT_MAX));
}

}  // namespace

int StrokeScreenX(const StrokeSquare& square, int grid_x) {
  return GridToPixel(square.left, square.width, grid_x);
}

int StrokeScreenY(const StrokeSquare& square, int grid_y) {
  return GridToPixel(square.top, square.height, grid_y);
}

void FillStroke(const CharacterStroke& stroke, const StrokeSquare& square, int color,
                StrokeFill fill) {
  const Framebuffer& screen = CurrentFramebuffer();
  if (!screen.active || square.width <= 0 || square.height <= 0 || stroke.outline.empty()) {
    return;
  }
  const int width = screen.width;
  const int height = screen.height;
  const GridToScreen map{static_cast<double>(square.left), static_cast<double>(square.top),
                         static_cast<double>(square.width) / kStrokeGrid,
                         static_cast<double>(square.height) / kStrokeGrid};

  // The polygon: the start, then each segment's points; it closes back to
  // the start.
  std::vector<Point> points;
  points.reserve(stroke.outline.size() * 8 + 1);
  points.push_back(map(stroke.start.x, stroke.start.y));
  StrokePoint at = stroke.start;
  for (const OutlineSegment& segment : stroke.outline) {
    if (segment.curve) {
      AddCurve(map, at, segment.control, segment.to, &points);
    } else {
      points.push_back(map(segment.to.x, segment.to.y));
    }
    at = segment.to;
  }

  // The edges that cross a row centre of the screen. An edge wholly right of
  // the screen changes the winding only right of every pixel: it is left out,
  // and a run still open at the end of a row runs to the screen's edge.
  std::vector<Edge> edges;
  edges.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    Point p = points[i];
    Point q = points[i + 1 < points.size() ? i + 1 : 0];
    if (p.y == q.y || (p.x >= width && q.x >= width)) continue;
    int winding = 1;
    if (p.y > q.y) {
      std::swap(p, q);
      winding = -1;
    }
    const int first_row = FirstCentreFrom(p.y, height);
    const int end_row = FirstCentreFrom(q.y, height);
    if (first_row >= end_row) continue;
    edges.push_back({p.x, p.y, q.x - p.x, q.y - p.y, winding, first_row, end_row});
  }
  std::sort(edges.begin(), edges.end(),
            [](const Edge& a, const Edge& b) { return a.first_row < b.first_row; });

  const bool dotted = fill == StrokeFill::kDotted;
  std::vector<const Edge*> active;
  std::vector<Crossing> crossings;
  std::size_t next = 0;
  int row = 0;
  while (next < edges.size() || !active.empty()) {
    if (active.empty()) row = std::max(row, edges[next].first_row);
    while (next < edges.size() && edges[next].first_row <= row) active.push_back(&edges[next++]);

    // Where the edges cross the row's centre line, left to right. The
    // crossing is worked out from the edge's own ends (not stepped from row
    // to row), so a centre on the edge is found exactly on it.
    const double yc = row + 0.5;
    crossings.clear();
    for (const Edge* e : active) {
      crossings.push_back({e->x0 + (yc - e->y0) * e->dx / e->dy, e->winding});
    }
    for (std::size_t i = 1; i < crossings.size(); ++i) {
      const Crossing c = crossings[i];
      std::size_t j = i;
      for (; j > 0 && crossings[j - 1].x > c.x; --j) crossings[j] = crossings[j - 1];
      crossings[j] = c;
    }

    // The pixels from a crossing where the winding leaves 0 up to the one
    // where it comes back: those whose centre is at or right of the first and
    // left of the second.
    int winding = 0;
    double run_start = 0;
    for (const Crossing& c : crossings) {
      const int before = winding;
      winding += c.winding;
      if (before == 0 && winding != 0) {
        run_start = c.x;
      } else if (before != 0 && winding == 0) {
        const int first = FirstCentreFrom(run_start, width);
        const int end = FirstCentreFrom(c.x, width);
        if (first < end) DrawSpan(first, end - 1, row, color, dotted);
      }
    }
    if (winding != 0) {
      const int first = FirstCentreFrom(run_start, width);
      if (first < width) DrawSpan(first, width - 1, row, color, dotted);
    }

    ++row;
    active.erase(std::remove_if(active.begin(), active.end(),
                                [row](const Edge* e) { return e->end_row <= row; }),
                 active.end());
  }
}
