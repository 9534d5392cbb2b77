// The pages of print-preview as files: a PDF of US-letter sheets (cairo's PDF
// surface, each sheet one 1-bit image of its page at the printer's
// resolution, placed and scaled as the layout says, so that no dot of it is
// lost) and one PNG per sheet (the sheet the layout draws: black dots on
// white, a dot per pixel; the 9-pin's dots twice as wide as they are tall on
// the grid, so that the picture keeps its shape).
#pragma once

#include <memory>
#include <string>

#include "decoder.h"
#include "layout.h"

namespace preview {

class PdfWriter {
 public:
  PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;
  // Starts the PDF; false with a message when it cannot be written.
  bool Open(const std::string& path, Printer printer, std::string* error);
  bool AddPage(const PlacedPage& page, std::string* error);
  // Finishes the file; false when cairo reports an error.
  bool Close(std::string* error);
  ~PdfWriter();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Horizontal repeat of each dot in the PNG of a sheet.
int PngRepeatX(Printer printer);

bool WritePng(const std::string& path, const Page& page, Printer printer, std::string* error);

}  // namespace preview
