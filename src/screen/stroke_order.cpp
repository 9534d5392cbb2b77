// The stroke-order screen (see stroke_order.h).
#include "screen/stroke_order.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"
#include "data/strokes.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "screen/dual_display.h"
#include "screen/graphics_setup.h"
#include "screen/stroke_drawing.h"
#include "screen/text_cells.h"

namespace {

constexpr char kHelp[] = "Space=Next stroke  R=Write again  Esc=Back";

// Where everything goes: the square from the top-left corner down to the
// help row, as wide as it must be to look square on the monitor (every mode
// was shown at 4:3, so a pixel is 4/width wide and 3/height high), and the
// reading and text in the columns right of it.
struct Layout {
  StrokeSquare square;
  int panel_col = 0;
  int panel_cols = 0;
};

Layout LayOut() {
  const int width = getmaxx() + 1;
  const int height = getmaxy() + 1;
  Layout layout;
  layout.square.height = HelpRow * 16;
  layout.square.width = layout.square.height * 3 * width / (4 * height);
  layout.panel_col = (layout.square.width + 7) / 8 + 2;
  layout.panel_cols = ScreenColumns + 1 - layout.panel_col;
  return layout;
}

// The colours of the screen. The newest stroke stands out by the highlight
// colour where the mode shows it apart from the text; else (two colours, or a
// highlight that comes out as the text's or the background's) it is dotted.
struct Colors {
  int text = 1;
  int background = 0;
  int newest = 1;
  StrokeFill newest_fill = StrokeFill::kSolid;
  int guide = 1;
};

Colors ColorsOfMode() {
  const int count = MaxColor + 1;
  Colors c;
  c.text = Header.ForegroundColor;
  c.background = Header.BackgroundColor;
  c.newest = Header.HighlightColor;
  const int text = c.text % count;
  const int newest = c.newest % count;
  if (count <= 2 || newest == text || newest == 0 || newest == c.background % count) {
    c.newest = c.text;
    c.newest_fill = StrokeFill::kDotted;
  }
  // Dark grey for the guides where it differs from both.
  constexpr int kDarkGrey = 8;
  c.guide = count == 16 && c.background != kDarkGrey && c.text != kDarkGrey ? kDarkGrey : c.text;
  return c;
}

void Fill(int left, int top, int right, int bottom, int color) {
  setfillstyle(SOLID_FILL, color);
  bar(left, top, right, bottom);
}

// A dashed line: 3 pixels on, 5 off.
void DashedLine(int x1, int y1, int x2, int y2) {
  const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
  for (int s = 0; s < steps; s += 8) {
    const int e = std::min(s + 2, steps);
    line(x1 + (x2 - x1) * s / steps, y1 + (y2 - y1) * s / steps, x1 + (x2 - x1) * e / steps,
         y1 + (y2 - y1) * e / steps);
  }
}

// The empty square: its frame, and the dashed middle lines and diagonals a
// learner writes a character between.
void DrawSquare(const Layout& layout, const Colors& colors) {
  const StrokeSquare& q = layout.square;
  const int right = q.left + q.width - 1;
  const int bottom = q.top + q.height - 1;
  Fill(q.left, q.top, right, bottom, colors.background);
  setcolor(colors.guide);
  DashedLine(q.left, q.top + q.height / 2, right, q.top + q.height / 2);
  DashedLine(q.left + q.width / 2, q.top, q.left + q.width / 2, bottom);
  DashedLine(q.left, q.top, right, bottom);
  DashedLine(q.left, bottom, right, q.top);
  setcolor(colors.text);
  line(q.left, q.top, right, q.top);
  line(right, q.top, right, bottom);
  line(right, bottom, q.left, bottom);
  line(q.left, bottom, q.left, q.top);
}

// The entry's text with its character in place of "__", cut into lines of
// at most `cols` columns, at a space where there is one.
std::vector<std::string> TextLines(const CharEntry& entry, int cols) {
  const std::string text = ShownText(entry);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size() && cols > 0) {
    int fit = MixedFitLength(text.c_str() + at, cols);
    if (fit <= 0) break;
    if (at + static_cast<std::size_t>(fit) < text.size()) {
      const std::size_t space = text.rfind(' ', at + fit);
      if (space != std::string::npos && space > at) fit = static_cast<int>(space - at) + 1;
    }
    std::string piece = text.substr(at, static_cast<std::size_t>(fit));
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    lines.push_back(piece);
    at += static_cast<std::size_t>(fit);
  }
  return lines;
}

// The character, its reading and its text right of the square, and the keys.
void DrawPanel(const Layout& layout, const CharEntry& entry) {
  const int col = layout.panel_col;
  const char character[3] = {static_cast<char>(entry.Code[0]), static_cast<char>(entry.Code[1]),
                             '\0'};
  DrawDualAt(col, 0, character);
  char syllable[16];
  CopyReadingSyllable(entry.Reading, syllable, sizeof syllable);
  DrawTextAt(col + 8, 0, syllable);
  int row = 2;
  for (const std::string& line : TextLines(entry, layout.panel_cols)) {
    if (row > HelpRow - 3) break;
    DrawMixedAt(col, row++, line.c_str());
  }
  DrawTextAt(0, HelpRow, kHelp);
}

void DrawCounter(const Layout& layout, int written, int count) {
  char text[32];
  std::snprintf(text, sizeof text, "Stroke %d of %d", written, count);
  DrawMixedAt(layout.panel_col, HelpRow - 1, text);
}

// The stroke's number at its start, just before it (against the way it is
// written), on a patch of background.
void DrawNumber(const Layout& layout, const CharacterStroke& stroke, int number, int color,
                int background) {
  const StrokeSquare& q = layout.square;
  const StrokePoint& start = stroke.median.front();
  double dx = 0;
  double dy = 0;
  if (stroke.median.size() > 1) {
    dx = stroke.median[1].x - start.x;
    dy = stroke.median[1].y - start.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length > 0) {
      dx /= length;
      dy /= length;
    }
  }
  char text[12];
  std::snprintf(text, sizeof text, "%d", number);
  const int w = 8 * static_cast<int>(std::char_traits<char>::length(text)) + 2;
  const int h = 10;
  const int x = StrokeScreenX(q, start.x) - static_cast<int>(dx * 10) - w / 2;
  const int y = StrokeScreenY(q, start.y) - static_cast<int>(dy * 10) - h / 2;
  const int left = std::clamp(x, q.left + 1, q.left + q.width - 1 - w);
  const int top = std::clamp(y, q.top + 1, q.top + q.height - 1 - h);
  Fill(left, top, left + w - 1, top + h - 1, background);
  setcolor(color);
  outtextxy(left + 1, top + 1, text);
}

// The screen after `written` strokes (the last of them the newest, unless
// `finished`), drawn from the one before: the stroke that was the newest
// in the text colour, the new one, then every number again (a stroke may
// have covered one).
void DrawStep(const Layout& layout, const Colors& colors,
              const std::vector<CharacterStroke>& strokes, int written, bool finished) {
  const int newest = finished ? -1 : written - 1;
  const int previous = finished ? written - 1 : written - 2;
  if (previous >= 0) FillStroke(strokes[previous], layout.square, colors.text, StrokeFill::kSolid);
  if (newest >= 0) FillStroke(strokes[newest], layout.square, colors.newest, colors.newest_fill);
  for (int i = 0; i < written; ++i) {
    DrawNumber(layout, strokes[i], i + 1, i == newest ? colors.newest : colors.text,
               colors.background);
  }
  DrawCounter(layout, written, static_cast<int>(strokes.size()));
}

}  // namespace

bool ShowStrokeOrder(const CharEntry& entry) {
  std::vector<CharacterStroke> strokes;
  if (!LoadStrokes(entry.Code, &strokes) || strokes.empty()) return false;

  const int right = getmaxx();
  const int bottom = getmaxy();
  std::vector<std::uint8_t> screen(imagesize(0, 0, right, bottom));
  getimage(0, 0, right, bottom, screen.data());

  const Layout layout = LayOut();
  const Colors colors = ColorsOfMode();
  cleardevice();
  DrawPanel(layout, entry);
  DrawSquare(layout, colors);
  const int count = static_cast<int>(strokes.size());
  int written = 1;  // strokes on the square, the first at once
  bool finished = false;
  DrawStep(layout, colors, strokes, written, finished);
  for (;;) {
    std::uint8_t scan = 0;
    // While strokes are to come, the next one comes after a while by itself.
    const int key = finished ? ReadWholeKey(&scan) : ReadWholeKeyWithin(kStrokeMilliseconds, &scan);
    if (key == kKeyEsc) break;
    if (key == 'r' || key == 'R') {
      DrawSquare(layout, colors);
      written = 1;
      finished = false;
      DrawStep(layout, colors, strokes, written, finished);
      continue;
    }
    if (finished) continue;
    if (written < count) {
      ++written;
    } else {
      finished = true;
    }
    DrawStep(layout, colors, strokes, written, finished);
  }

  putimage(0, 0, screen.data(), COPY_PUT);
  setcolor(Header.ForegroundColor);
  setfillstyle(SOLID_FILL, Header.BackgroundColor);
  return true;
}
