#include "output.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>

namespace preview {

namespace {

constexpr double kSheetWidthPoints = 8.5 * 72;
constexpr double kSheetHeightPoints = 11 * 72;

bool CairoOk(cairo_status_t status, const std::string& what, std::string* error) {
  if (status == CAIRO_STATUS_SUCCESS) return true;
  *error = what + ": " + cairo_status_to_string(status);
  return false;
}

// The sheet as a cairo A1 surface (cairo keeps the bits of A1 in the
// machine's word order, so they are set one by one).
cairo_surface_t* MaskOf(const Page& page) {
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, page.width, page.height);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) return mask;
  cairo_surface_flush(mask);
  unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  std::memset(data, 0, static_cast<std::size_t>(stride) * page.height);
  if (!page.Blank()) {
    for (int y = 0; y < page.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      for (int x = 0; x < page.width; ++x) {
        if (!page.Ink(x, y)) continue;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        row[x / 32] |= std::uint32_t{1} << (x % 32);
#else
        row[x / 32] |= std::uint32_t{1} << (31 - x % 32);
#endif
      }
    }
  }
  cairo_surface_mark_dirty(mask);
  return mask;
}

}  // namespace

struct PdfWriter::State {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  Printer printer = Printer::kLaserJet;
  std::string path;
};

PdfWriter::PdfWriter() = default;

PdfWriter::~PdfWriter() {
  if (state_ == nullptr) return;
  if (state_->cr != nullptr) cairo_destroy(state_->cr);
  if (state_->surface != nullptr) cairo_surface_destroy(state_->surface);
}

bool PdfWriter::Open(const std::string& path, Printer printer, std::string* error) {
  state_ = std::make_unique<State>();
  state_->printer = printer;
  state_->path = path;
  state_->surface = cairo_pdf_surface_create(path.c_str(), kSheetWidthPoints, kSheetHeightPoints);
  if (!CairoOk(cairo_surface_status(state_->surface), path, error)) return false;
  cairo_pdf_surface_set_metadata(state_->surface, CAIRO_PDF_METADATA_CREATOR,
                                 "Tavilu print-preview");
  state_->cr = cairo_create(state_->surface);
  return CairoOk(cairo_status(state_->cr), path, error);
}

bool PdfWriter::AddPage(const PlacedPage& placed, std::string* error) {
  cairo_t* cr = state_->cr;
  const Page& page = placed.paper;
  if (!page.Blank()) {
    const Geometry g = GeometryOf(state_->printer);
    cairo_surface_t* mask = MaskOf(page);
    if (!CairoOk(cairo_surface_status(mask), state_->path, error)) {
      cairo_surface_destroy(mask);
      return false;
    }
    cairo_save(cr);
    cairo_scale(cr, 72.0 / g.dpi_x, 72.0 / g.dpi_y);
    cairo_translate(cr, placed.x, placed.y);
    cairo_scale(cr, placed.scale, placed.scale);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
    // Dots stay dots (no smoothing that would spread them past the image's
    // edges); whatever prints the PDF draws them at its own resolution.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_mask(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
  }
  cairo_show_page(cr);
  return CairoOk(cairo_status(cr), state_->path, error);
}

bool PdfWriter::Close(std::string* error) {
  cairo_destroy(state_->cr);
  state_->cr = nullptr;
  cairo_surface_finish(state_->surface);
  const cairo_status_t status = cairo_surface_status(state_->surface);
  cairo_surface_destroy(state_->surface);
  state_->surface = nullptr;
  return CairoOk(status, state_->path, error);
}

int PngRepeatX(Printer printer) { return printer == Printer::kEpson9 ? 2 : 1; }

bool WritePng(const std::string& path, const Page& page, Printer printer, std::string* error) {
  const int repeat = PngRepeatX(printer);
  const int width = page.width * repeat;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, page.height);
  if (!CairoOk(cairo_surface_status(image), path, error)) {
    cairo_surface_destroy(image);
    return false;
  }
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < page.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) row[x] = page.Ink(x / repeat, y) ? 0x000000 : 0xFFFFFF;
  }
  cairo_surface_mark_dirty(image);
  const cairo_status_t status = cairo_surface_write_to_png(image, path.c_str());
  cairo_surface_destroy(image);
  return CairoOk(status, path, error);
}

}  // namespace preview
