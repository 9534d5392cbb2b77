// The decoder of print-preview: reads the bytes Tavilu sends to a printer (a
// print file) and draws the pages the printer would print, dot by dot. It is
// written apart from Tavilu's printer drivers, from the printers' command
// sets, so that each checks the other.
//
// Three printers, told apart by the set-up sequence a file starts with:
//   HP LaserJet (PCL): ESC E, ESC *t#R, ESC *p#Y, ESC *p#X, ESC *r#A,
//     ESC *b#W rows, ESC *rB, ESC &l#H (ejects the page), on a 300-dot grid.
//   Epson 24-pin (ESC/P): ESC @, ESC ! n, ESC 3 n (n/180 inch), ESC \ (1/180
//     inch), ESC * 39 (24-dot columns, 180 dots per inch), ESC J n, CR, LF, FF,
//     on a 180 x 180 grid.
//   Epson 9-pin (ESC/P): the same with ESC 3 and ESC J in 1/216 inch, ESC \ in
//     1/120 inch and ESC L (8-dot columns, 120 dots per inch, dots 1/72 inch
//     apart), on a 120 x 216 grid.
// Paper is US letter, 8.5 x 11 inches; the Epsons' continuous paper breaks
// into sheets every 11 inches as well as at a form feed. Every printer's
// leftmost dot (the LaserJet's logical page, the Epsons' print head at the
// left margin) stands 1/4 inch in from the paper's edge; the Epsons' top of
// form 1/4 inch below the top of the sheet (the LaserJet's is 1/2 inch).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace preview {

enum class Printer { kLaserJet, kEpson24, kEpson9 };

const char* PrinterName(Printer printer);

// One sheet (or a stretch of paper): width x height dots, one bit a dot,
// rows of (width + 7) / 8 bytes, the leftmost dot in the most significant
// bit. A sheet nothing was printed on holds no bits at all.
struct Page {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bits;  // empty for a blank sheet

  bool Ink(int x, int y) const;
  void Set(int x, int y);
  bool Blank() const { return bits.empty(); }
  int Stride() const { return (width + 7) / 8; }
};

// The grid of a printer's sheets.
struct Geometry {
  int dpi_x;
  int dpi_y;
  int width;   // dots across the sheet
  int height;  // dots down the sheet
};
Geometry GeometryOf(Printer printer);

// The printer whose set-up sequence the bytes start with; false for none.
bool DetectPrinter(const std::uint8_t* bytes, std::size_t size, Printer* printer);

// Called with each finished sheet, in order; returning false stops the
// decoding (the error text is then the sink's).
using PageSink = std::function<bool(const Page& page, std::string* error)>;

// A bit image as it landed on the paper: an Epson's band (ESC * 39 or ESC L,
// an empty one of no columns too) or one LaserJet raster row. Rows count
// from the top of the first sheet, the sheets laid end to end (the k-th sheet
// handed on, from 0, starts at row k x height); columns from the paper's left
// edge. Both are cut to the paper; on the Epsons' continuous paper a band may
// run on past the foot of a sheet onto the next. A raster row that falls
// wholly off its sheet left nothing and is not reported.
struct Imprint {
  std::int64_t top = 0;
  std::int64_t bottom = 0;  // the row after its last
  std::int64_t left = 0;
  std::int64_t ink_right = 0;  // the column after its rightmost dot; `left` when it has none
};

// Called with each bit image, in the order printed (down the paper).
using ImprintSink = std::function<void(const Imprint& imprint)>;

struct DecodeResult {
  Printer printer = Printer::kLaserJet;
  int pages = 0;
};

// Decodes a whole print file: the sheets to `sink`, and, when given, every
// bit image to `imprints`. false with a message (what is wrong and at which
// byte) for a file that is not a print of the three printers, holds a
// command they do not know, is damaged or cut short.
bool DecodePrintFile(const std::uint8_t* bytes, std::size_t size, const PageSink& sink,
                     DecodeResult* result, std::string* error,
                     const ImprintSink& imprints = nullptr);

// At most this many sheets: more is taken for a damaged file.
constexpr int kMaxPages = 5000;

}  // namespace preview
