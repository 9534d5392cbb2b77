// Drawing a character's strokes (data/strokes.h) into the screen: each
// stroke's outline filled, the grid of kStrokeGrid units mapped onto a square
// of the screen, and the points of its centre line mapped the same way.
#pragma once

#include "data/strokes.h"

// Where the character's square is on the screen, in pixels: its top-left
// corner, its width and its height. The two differ where the mode's pixels
// are not square (every mode is shown at 4:3, so that a square on the
// monitor is 640x480 pixels' worth on VGA but fewer rows on CGA).
struct StrokeSquare {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

enum class StrokeFill {
  kSolid,   // every pixel of the stroke
  kDotted,  // every other pixel, in a checkerboard: the stroke being written on
            // the two-colour modes
};

// Fills the stroke's outline in `color` (modulo the mode's colours), clipped
// to the screen. Grid point (gx, gy) lies at (left + gx * width / kStrokeGrid,
// top + gy * height / kStrokeGrid); curves
// are cut into lines within 1/16 pixel of them. A pixel is inside when its
// centre is (non-zero winding); a centre on the outline counts below a level
// edge and right of any other, so that strokes sharing an edge meet without
// gaps or overlaps of their own. Dotted pixels are those whose x + y is even
// on the screen, whatever the square. The current colour and fill are left
// as they are. A square of no width or height, an outline of no area, or one
// wholly off the screen draws nothing.
void FillStroke(const CharacterStroke& stroke, const StrokeSquare& square, int color,
                StrokeFill fill);

// A point of the grid on the screen: the pixel it lies in, whose centre is
// the nearest, left + floor(grid_x * width / kStrokeGrid) (and top +
// floor(grid_y * height / kStrokeGrid)). Grid 0 is the square's first pixel,
// kStrokeGrid the first past it.
int StrokeScreenX(const StrokeSquare& square, int grid_x);
int StrokeScreenY(const StrokeSquare& square, int grid_y);
