// The layout of print-preview: each page of a print on a US-letter sheet of
// its own, whole, within the part of the sheet a home printer prints on.
//
// The decoder draws the paper as the printer moves it; the layout decides
// where each page of the print begins and how it goes on a sheet. A Tavilu
// print job prints LinesPerPage lines on its first page (56 on the
// LaserJet, 50 on the Epsons) and the header line and LinesPerPage + 1 lines
// on every later page (after a page break it counts the lines on from 0).
// The LaserJet ejects a sheet at every page break and the 24-pin feeds one,
// so their sheets are the pages. The 9-pin sends no page break: its lines run
// on down the continuous paper (its 50 lines take some 13.2 inches), so its
// pages are found by counting its lines, each line being the bands printed
// one below the other that overlap (the two passes of a line overlap by a
// row; the next line starts below them).
//
// All the pages of a print are drawn at one scale, the largest up to 1 at
// which the widest and the tallest page fit the printable area, so that the
// text is as large on every sheet. A page keeps the place the printer gave it
// on its sheet as far as the margins let it; across, the same on every sheet.
//
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "decoder.h"

namespace preview {

// The printable part of a sheet, in dots of the printer's grid: all but 1/4
// inch along each edge (right and bottom: the first dot past it).
struct PrintableArea {
  int left;
  int top;
  int right;
  int bottom;
};

PrintableArea PrintableAreaOf(Printer printer);

// A page put on its sheet: `paper` holds the page's rows content_top up to
// content_bottom, the full width of the paper; dot (c, r) of it lands at
// (x + scale * c, y + scale * r) of the sheet.
struct PlacedPage {
  Page paper;
  double scale = 1;
  double x = 0;
  double y = 0;
};

using PlacedSink = std::function<bool(const PlacedPage& page, std::string* error)>;

// The sheet a placed page makes, on the printer's grid: each dot of the page
// goes to the sheet dot its centre falls on. Scaled down, dots that meet in
// one sheet dot make it black, so no stroke is lost; at scale 1 the page's
// dots are copied as they are.
Page SheetOf(const PlacedPage& placed, Printer printer);

struct LayoutResult {
  Printer printer = Printer::kLaserJet;
  int sheets = 0;
  double scale = 1;
};

// Lays out a whole print file: the decoder's first pass finds the pages, the
// second draws them; each placed page goes to `sink`, in order. false with
// the decoder's message for a file it refuses (nothing has gone to the sink
// then), or with the sink's.
bool LayOutPrintFile(const std::uint8_t* bytes, std::size_t size, const PlacedSink& sink,
                     LayoutResult* result, std::string* error);

}  // namespace preview
