// The layout of print-preview's pages on sheets (see layout.h).
#include "layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace preview {

PrintableArea PrintableAreaOf(Printer printer) {
  const Geometry g = GeometryOf(printer);
  return {g.dpi_x / 4, g.dpi_y / 4, g.width - g.dpi_x / 4, g.height - g.dpi_y / 4};
}

namespace {

// The lines of a Tavilu print's first page, and of each later page (the
// header line and LinesPerPage + 1 lines), on the 9-pin.
constexpr int kEpson9FirstPageLines = 50;
constexpr int kEpson9LaterPageLines = 50 + 2;

// A page's stretch of paper at most this many sheets long: more is taken for
// a damaged file (a Tavilu page is at most 1.3 sheets).
constexpr int kMaxPageSheets = 4;

// A page of the print on the paper (rows of the sheets laid end to end, as
// Imprint counts them).
struct PaperPage {
  std::int64_t top = 0;             // where the page starts
  std::int64_t content_top = 0;     // the first row of its first bit image
  std::int64_t content_bottom = 0;  // the row after its bit images; content_top for none
  double y = 0;                     // where content_top lands on the page's sheet
};

struct LayoutPlan {
  double scale = 1;  // sheet dots a dot of the paper, both ways
  double x = 0;      // where column 0 of the paper lands, on every sheet
  std::vector<PaperPage> pages;
};

// Gathers the pages of a print from its bit images (the decoder's first
// pass) and places them.
class PagePlanner {
 public:
  explicit PagePlanner(Printer printer) : printer_(printer), geometry_(GeometryOf(printer)) {}

  void AddImprint(const Imprint& imprint) {
    std::size_t page = 0;
    if (printer_ == Printer::kEpson9) {
      if (lines_ > 0 && imprint.top < line_bottom_) {
        line_bottom_ = std::max(line_bottom_, imprint.bottom);
      } else {
        const int line = lines_++;
        line_bottom_ = imprint.bottom;
        if (line == 0 || (line >= kEpson9FirstPageLines &&
                          (line - kEpson9FirstPageLines) % kEpson9LaterPageLines == 0)) {
          pages_.push_back(Content{line == 0 ? 0 : imprint.top});
        }
      }
      page = pages_.size() - 1;
    } else {
      // The sheet its top row is on.
      page = static_cast<std::size_t>(imprint.top / geometry_.height);
      if (page >= pages_.size()) {
        if (page >= static_cast<std::size_t>(kMaxPages)) return;  // a sheet never handed on
        while (pages_.size() <= page) {
          pages_.push_back(Content{static_cast<std::int64_t>(pages_.size()) * geometry_.height});
        }
      }
    }
    Content& c = pages_[page];
    if (!c.any) {
      c.any = true;
      c.top = imprint.top;
      c.bottom = imprint.bottom;
      c.left = imprint.left;
      c.ink_right = imprint.ink_right;
    } else {
      c.top = std::min(c.top, imprint.top);
      c.bottom = std::max(c.bottom, imprint.bottom);
      c.left = std::min(c.left, imprint.left);
      c.ink_right = std::max(c.ink_right, imprint.ink_right);
    }
  }

  // The plan of a print of `sheets` sheets handed on; false with a message
  // for a print whose pages cannot be laid out whole (a damaged file).
  bool Finish(std::size_t sheets, LayoutPlan* plan, std::string* error) {
    // The LaserJet's and the 24-pin's pages are the sheets handed on: images
    // on a sheet that never came out left no dot.
    if (printer_ != Printer::kEpson9) {
      if (pages_.size() > sheets) pages_.resize(sheets);
      while (pages_.size() < sheets) {
        pages_.push_back(Content{static_cast<std::int64_t>(pages_.size()) * geometry_.height});
      }
    }
    if (pages_.size() > static_cast<std::size_t>(kMaxPages)) {
      *error = "more than " + std::to_string(kMaxPages) + " pages: the file is damaged";
      return false;
    }
    // Across, the lines of all pages from the leftmost start of a bit image
    // to the rightmost dot (a line's blank cells at its end need no room).
    bool any = false;
    std::int64_t left = 0;
    std::int64_t ink_right = 0;
    for (const Content& c : pages_) {
      if (!c.any) continue;
      left = any ? std::min(left, c.left) : c.left;
      ink_right = any ? std::max(ink_right, c.ink_right) : c.ink_right;
      any = true;
    }
    const PrintableArea area = PrintableAreaOf(printer_);
    const double area_width = area.right - area.left;
    const double area_height = area.bottom - area.top;
    double scale = 1;
    if (ink_right > left) {
      scale = std::min(scale, area_width / static_cast<double>(ink_right - left));
    }
    for (const Content& c : pages_) {
      const std::int64_t height = c.any ? c.bottom - c.top : 0;
      if (height > static_cast<std::int64_t>(kMaxPageSheets) * geometry_.height) {
        *error = "a page runs on over more than " + std::to_string(kMaxPageSheets) +
                 " sheets of paper: the file is damaged";
        return false;
      }
      if (height > 0) scale = std::min(scale, area_height / static_cast<double>(height));
    }
    // Smaller, in whole percents (as the program reports it): the page then
    // keeps clear of the margins by a little more than a rounding.
    if (scale < 1) scale = std::floor(scale * 100) / 100;
    plan->scale = scale;
    // Across: where the printer put the lines, moved in only as far as the
    // margins need.
    plan->x = 0;
    if (any) {
      plan->x = Within(0, area.left - scale * static_cast<double>(left),
                       area.right - scale * static_cast<double>(ink_right));
    }
    // Down: where the printer put the page's lines on its sheet, moved in
    // only as far as the margins need (a 9-pin page's first line, which its
    // paper starts with, to the top margin).
    plan->pages.clear();
    for (const Content& c : pages_) {
      PaperPage page;
      page.top = c.page_top;
      page.content_top = c.any ? c.top : c.page_top;
      page.content_bottom = c.any ? c.bottom : c.page_top;
      const double height = scale * static_cast<double>(page.content_bottom - page.content_top);
      page.y = Within(scale * static_cast<double>(page.content_top - page.top), area.top,
                      area.bottom - height);
      plan->pages.push_back(page);
    }
    return true;
  }

 private:
  // What the bit images of a page cover.
  struct Content {
    std::int64_t page_top = 0;
    bool any = false;  // it has a bit image
    std::int64_t top = 0;
    std::int64_t bottom = 0;
    std::int64_t left = 0;
    std::int64_t ink_right = 0;
  };

  // v moved into [low, high]; low where the two cross by a rounding.
  static double Within(double v, double low, double high) {
    return std::max(low, std::min(v, high));
  }

  Printer printer_;
  Geometry geometry_;
  std::vector<Content> pages_;
  int lines_ = 0;  // the 9-pin's lines so far
  std::int64_t line_bottom_ = 0;
};

// Cuts the pages of the plan out of the sheets the decoder hands on (its
// second pass), in order, keeping only the sheets a page still needs.
class SheetAssembler {
 public:
  SheetAssembler(Printer printer, const LayoutPlan& plan, const PlacedSink& sink)
      : geometry_(GeometryOf(printer)), plan_(plan), sink_(sink) {}

  bool AddSheet(const Page& sheet, std::string* error) {
    sheets_.emplace_back(handed_on_++, sheet);
    return Flush(false, error);
  }

  // The pages not yet placed, with blank paper for the sheets that never came
  // out.
  bool Finish(std::string* error) { return Flush(true, error); }

 private:
  bool Flush(bool all, std::string* error) {
    const std::int64_t height = geometry_.height;
    while (next_ < plan_.pages.size()) {
      const PaperPage& page = plan_.pages[next_];
      if (!all && page.content_bottom > handed_on_ * height) break;
      if (!Place(next_, error)) return false;
      ++next_;
    }
    const std::int64_t needed =
        next_ < plan_.pages.size() ? plan_.pages[next_].content_top : handed_on_ * height;
    while (!sheets_.empty() && (sheets_.front().first + 1) * height <= needed) sheets_.pop_front();
    return true;
  }

  bool Place(std::size_t index, std::string* error) {
    const PaperPage& page = plan_.pages[index];
    PlacedPage placed;
    placed.paper.width = geometry_.width;
    placed.paper.height = static_cast<int>(page.content_bottom - page.content_top);
    placed.scale = plan_.scale;
    placed.x = plan_.x;
    placed.y = page.y;
    const std::size_t stride = static_cast<std::size_t>(placed.paper.Stride());
    for (int r = 0; r < placed.paper.height; ++r) {
      const std::int64_t row = page.content_top + r;
      const Page* sheet = SheetAt(row / geometry_.height);
      if (sheet == nullptr || sheet->Blank()) continue;
      const std::uint8_t* from =
          sheet->bits.data() + static_cast<std::size_t>(row % geometry_.height) * stride;
      if (std::all_of(from, from + stride, [](std::uint8_t b) { return b == 0; })) continue;
      if (placed.paper.bits.empty()) {
        placed.paper.bits.assign(stride * static_cast<std::size_t>(placed.paper.height), 0);
      }
      std::memcpy(placed.paper.bits.data() + static_cast<std::size_t>(r) * stride, from, stride);
    }
    return sink_(placed, error);
  }

  const Page* SheetAt(std::int64_t index) const {
    for (const auto& [at, sheet] : sheets_) {
      if (at == index) return &sheet;
    }
    return nullptr;
  }

  Geometry geometry_;
  const LayoutPlan& plan_;
  const PlacedSink& sink_;
  std::deque<std::pair<std::int64_t, Page>> sheets_;
  std::int64_t handed_on_ = 0;
  std::size_t next_ = 0;
};

}  // namespace

Page SheetOf(const PlacedPage& placed, Printer printer) {
  const Geometry g = GeometryOf(printer);
  Page sheet;
  sheet.width = g.width;
  sheet.height = g.height;
  const Page& paper = placed.paper;
  if (paper.Blank()) return sheet;
  auto at = [&placed](double offset, int i) {
    return static_cast<int>(std::floor(offset + placed.scale * (i + 0.5)));
  };
  std::vector<int> columns(static_cast<std::size_t>(paper.width));
  for (int c = 0; c < paper.width; ++c) columns[static_cast<std::size_t>(c)] = at(placed.x, c);
  const std::size_t stride = static_cast<std::size_t>(paper.Stride());
  for (int r = 0; r < paper.height; ++r) {
    const int y = at(placed.y, r);
    const std::uint8_t* row = paper.bits.data() + static_cast<std::size_t>(r) * stride;
    for (std::size_t i = 0; i < stride; ++i) {
      if (row[i] == 0) continue;
      for (int k = 0; k < 8; ++k) {
        const int c = static_cast<int>(8 * i) + k;
        if (c < paper.width && ((row[i] >> (7 - k)) & 1)) {
          sheet.Set(columns[static_cast<std::size_t>(c)], y);
        }
      }
    }
  }
  return sheet;
}

bool LayOutPrintFile(const std::uint8_t* bytes, std::size_t size, const PlacedSink& sink,
                     LayoutResult* result, std::string* error) {
  DecodeResult decoded;
  Printer printer = Printer::kLaserJet;
  if (!DetectPrinter(bytes, size, &printer)) {
    return DecodePrintFile(bytes, size, nullptr, &decoded, error);
  }
  PagePlanner planner(printer);
  const ImprintSink imprints = [&planner](const Imprint& imprint) { planner.AddImprint(imprint); };
  if (!DecodePrintFile(bytes, size, nullptr, &decoded, error, imprints)) return false;
  LayoutPlan plan;
  if (!planner.Finish(static_cast<std::size_t>(decoded.pages), &plan, error)) return false;

  SheetAssembler assembler(printer, plan, sink);
  const PageSink sheets = [&assembler](const Page& sheet, std::string* sink_error) {
    return assembler.AddSheet(sheet, sink_error);
  };
  if (!DecodePrintFile(bytes, size, sheets, &decoded, error)) return false;
  if (!assembler.Finish(error)) return false;
  result->printer = printer;
  result->sheets = static_cast<int>(plan.pages.size());
  result->scale = plan.scale;
  return true;
}

}  // namespace preview
