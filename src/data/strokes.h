// STROKES.DIC: the strokes of the GB2312 hanzi in writing order, each an
// outline (a closed path of lines and quadratic curves) and its centre line,
// on a square grid of kStrokeGrid units, y downward (0 at the top of the
// character's square). The file is looked up by code: opening it reads its
// header alone, and each lookup reads that character's record and no more.
// share/README.md describes the format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kStrokeGrid = 1024;

struct StrokePoint {
  std::int16_t x = 0;
  std::int16_t y = 0;
  bool operator==(const StrokePoint&) const = default;
};

// One segment of an outline: a straight line to `to`, or a quadratic curve
// through `control` to `to`. A line's `control` stays {0, 0}.
struct OutlineSegment {
  bool curve = false;
  StrokePoint control;
  StrokePoint to;
  bool operator==(const OutlineSegment&) const = default;
};

struct CharacterStroke {
  StrokePoint start;                    // where the outline begins
  std::vector<OutlineSegment> outline;  // back to `start` at its end
  std::vector<StrokePoint> median;      // the centre line as it is written, 1 point at least
  bool operator==(const CharacterStroke&) const = default;
};

// Opens STROKES.DIC where data files are looked for; empty on success, else
// why not. A missing file is no start-up failure: every lookup then finds
// nothing.
std::string OpenStrokeFile();
void CloseStrokeFile();

// The strokes of a two-byte GB2312 code, in writing order; false (with
// *strokes empty) when the file holds none for it, there is no file, or the
// record is damaged. Coordinates are within 0..kStrokeGrid - 1.
bool LoadStrokes(const std::uint8_t* code, std::vector<CharacterStroke>* strokes);
