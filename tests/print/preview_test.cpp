// print-preview against the print job: the sheets its decoder draws from a
// print file of each printer type hold exactly the dots of the printer fonts'
// glyphs, where the printer puts them; each page of a print goes whole on a
// sheet of its own, within the margins a home printer prints; a print file
// that is damaged or cut short is refused with a message, and the program
// leaves no PDF behind.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "decoder.h"
#include "layout.h"
#include "print_fixture.h"
#include "screen/glyph_fonts.h"
#include "screen/screen_fixture.h"

namespace {

// A sheet of the printer's size with the dots one line must leave at the
// first line position: for each cell of the line (an ASCII byte or a
// two-byte code) and each dot of its glyph in the printer font, where the
// printer's commands put it on the sheet's grid.
preview::Page ExpectedSheet(int type, const std::string& line) {
  const preview::Printer printer = type == kPrinterLaserJet  ? preview::Printer::kLaserJet
                                   : type == kPrinterEpson24 ? preview::Printer::kEpson24
                                                             : preview::Printer::kEpson9;
  const preview::Geometry g = preview::GeometryOf(printer);
  preview::Page page;
  page.width = g.width;
  page.height = g.height;
  // Dot (x, r) of the line's image: x from the left of the image, r its row.
  auto dot = [&](int x, int r) {
    switch (type) {
      case kPrinterLaserJet:
        // 150 dots per inch on the 300-dot grid, from the cursor the set-up
        // puts at (240, 180) of the logical page, which starts 75 dots in.
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) page.Set(75 + 240 + 2 * x + dx, 150 + 180 + 2 * r + dy);
        }
        break;
      case kPrinterEpson24:
        // After the set-up's line feed (32/180 inch) from the top of form,
        // 112 dots from the head's leftmost place; both 1/4 inch in.
        page.Set(45 + 112 + x, 45 + 32 + r);
        break;
      default:
        // After the set-up's line feed (1/216 inch) from the top of form,
        // from the head's leftmost place, both 1/4 inch in; each pin 3 rows
        // of the grid tall, the lower pass 23 rows below the upper one.
        for (int dy = 0; dy < 3; ++dy) {
          page.Set(30 + x, 54 + (r < 8 ? 1 + 3 * r + dy : 24 + 3 * (r - 8) + dy));
        }
        break;
    }
  };
  int x = 0;
  for (std::size_t i = 0; i < line.size();) {
    const auto b = static_cast<std::uint8_t>(line[i]);
    if (b < 0x80) {
      if (type == kPrinterEpson9) {
        const auto record = FixtureRecord(kAscii16Salt, b - 32, 16);
        for (int c = 0; c < 8; ++c) {
          for (int r = 0; r < 16; ++r) {
            if ((record[static_cast<std::size_t>(2 * c + r / 8)] >> (7 - r % 8)) & 1) dot(x + c, r);
          }
        }
        x += 8;
      } else {
        const auto record = FixtureRecord(kAscii24Salt, b - 32, 36);
        const int left = type == kPrinterLaserJet ? 2 : 0;  // the HP's 16-dot cell
        for (int c = 0; c < 12; ++c) {
          for (int r = 0; r < 24; ++r) {
            if (ColumnDot(record, c, r)) dot(x + left + c, r);
          }
        }
        x += type == kPrinterLaserJet ? 16 : 12;
      }
      i += 1;
    } else {
      const std::string code = line.substr(i, 2);
      if (type == kPrinterEpson9) {
        const auto glyph = FixtureGlyph(kJianti, CodeIndex(code.c_str()));
        for (int c = 0; c < 16; ++c) {
          for (int r = 0; r < 16; ++r) {
            if (RowGlyphDot(glyph, c, r)) dot(x + c, r);
          }
        }
        x += 16;
      } else {
        const auto record = FixtureRecord(kChinese24Salt, Record24Of(code), 72);
        for (int c = 0; c < 24; ++c) {
          for (int r = 0; r < 24; ++r) {
            if (ColumnDot(record, c, r)) dot(x + c, r);
          }
        }
        x += 24;
      }
      i += 2;
    }
  }
  return page;
}

struct Decoded {
  bool ok = false;
  std::string error;
  preview::DecodeResult result;
  std::vector<preview::Page> pages;
};

Decoded Decode(const std::string& bytes) {
  Decoded d;
  auto sink = [&d](const preview::Page& page, std::string*) {
    d.pages.push_back(page);
    return true;
  };
  d.ok = preview::DecodePrintFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                  sink, &d.result, &d.error);
  return d;
}

const char* const kNames[] = {"HP LaserJet", "Epson 24-pin", "Epson 9-pin"};

struct LaidOut {
  bool ok = false;
  std::string error;
  preview::LayoutResult result;
  std::vector<preview::PlacedPage> pages;
  std::vector<preview::Page> sheets;  // what each page makes of its sheet
};

LaidOut LayOut(const std::string& bytes) {
  LaidOut l;
  auto sink = [&l](const preview::PlacedPage& page, std::string*) {
    l.pages.push_back(page);
    return true;
  };
  l.ok = preview::LayOutPrintFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                  sink, &l.result, &l.error);
  for (const preview::PlacedPage& page : l.pages) {
    l.sheets.push_back(preview::SheetOf(page, l.result.printer));
  }
  return l;
}

// 120 lines: three pages on every printer (56, header and 57, header and 7 on
// the HP; 50, header and 51, header and 19 on the Epsons).
std::vector<std::string> ThreePagesOfLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 120; ++i) lines.push_back("#  " + std::to_string(i) + " " + Char(i));
  return lines;
}

// The header of page n of MINE.DAT printed on 7 March 1992, up to its page
// number (its LF CR print as blank cells).
std::string HeaderText(int n) {
  std::string text = "Tavilu Database: MINE.DAT       3/7/92";
  text.resize(60, ' ');
  const std::string number = std::to_string(n);
  return text + "Page " + (number.size() < 2 ? " " : "") + number;
}

// A text line on the paper, by printer: the rows its dots span, and where
// the first line of a sheet starts (ExpectedSheet's place).
struct LineShape {
  int rows;
  int first_top;
};
LineShape LineShapeOf(int type) {
  switch (type) {
    case kPrinterLaserJet:
      return {48, 150 + 180};  // 24 raster rows of 2 dots
    case kPrinterEpson24:
      return {24, 45 + 32};
    default:
      return {47, 54 + 1};  // two passes 23 rows apart, 24 rows each
  }
}

// The runs of rows of a sheet that hold dots, as (first row, rows).
std::vector<std::pair<int, int>> InkBands(const std::vector<bool>& row_has_ink) {
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < static_cast<int>(row_has_ink.size()); ++y) {
    if (!row_has_ink[static_cast<std::size_t>(y)]) continue;
    if (!bands.empty() && bands.back().first + bands.back().second == y) {
      ++bands.back().second;
    } else {
      bands.push_back({y, 1});
    }
  }
  return bands;
}

// The dots of a sheet (a PNG of it, or a page of the PDF drawn by poppler)
// lie within the printable area, and its `lines` text lines are whole: on
// the Epsons one band of dots a line, all as tall; the LaserJet's lines
// follow each other without a gap, one band for them all. A line of `rows`
// rows drawn at `scale` spans scale x (rows - 1) + 1 rows of the sheet, give
// or take `slack` (1 for a sheet the layout draws, where each dot goes whole
// to one sheet row).
void ExpectWholeLinesWithin(int type, const std::string& what, int width, int height,
                            const std::function<bool(int, int)>& ink,
                            const preview::PrintableArea& area, double scale, int lines,
                            double slack) {
  std::vector<bool> row_has_ink(static_cast<std::size_t>(height), false);
  int outside = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!ink(x, y)) continue;
      row_has_ink[static_cast<std::size_t>(y)] = true;
      if ((x < area.left || x >= area.right || y < area.top || y >= area.bottom) &&
          ++outside <= 3) {
        ADD_FAILURE() << what << ": a dot at " << x << "," << y << ", outside the margins";
      }
    }
  }
  EXPECT_EQ(outside, 0) << what;
  const auto bands = InkBands(row_has_ink);
  const LineShape shape = LineShapeOf(type);
  if (type == kPrinterLaserJet) {
    ASSERT_EQ(bands.size(), 1u) << what;
    EXPECT_NEAR(bands[0].second, scale * (shape.rows * lines - 1) + 1, slack) << what;
    return;
  }
  ASSERT_EQ(static_cast<int>(bands.size()), lines) << what;
  for (const auto& [top, rows] : bands) {
    EXPECT_NEAR(rows, scale * (shape.rows - 1) + 1, slack) << what << ": the line at row " << top;
  }
}

// A binary PGM (P5, 8 bits) as pdftoppm -gray writes it; width 0 when the
// file is missing or not one.
struct Gray {
  int width = 0;
  int height = 0;
  std::string pixels;
  bool Dark(int x, int y) const {
    return static_cast<std::uint8_t>(pixels[static_cast<std::size_t>(y) * width + x]) < 128;
  }
};
Gray ReadPgm(const std::string& path) {
  Gray g;
  const std::string bytes = ReadWholeFile(path);
  int maxval = 0;
  int used = 0;
  if (std::sscanf(bytes.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &maxval, &used) != 3 ||
      maxval != 255 ||
      bytes.size() < static_cast<std::size_t>(used) + 1 + std::size_t{1} * g.width * g.height) {
    return Gray{};
  }
  g.pixels = bytes.substr(static_cast<std::size_t>(used) + 1);
  return g;
}

// Lines on each of the three sheets of ThreePagesOfLines, by printer.
constexpr int kLinesOnSheet[3][3] = {{56, 58, 8}, {50, 52, 20}, {50, 52, 20}};

class Preview : public PrintTest {
 protected:
  // A print file of the printer type holding these lines, made by the job.
  std::string PrintFileOf(int type, const std::vector<std::string>& lines) {
    const std::string name = "PREVIEW" + std::to_string(type);
    std::remove((name + ".OUT").c_str());
    EXPECT_TRUE(StartFileJob(type, name));
    for (const std::string& line : lines) EXPECT_EQ(PrintLine(line.c_str()), 0);
    EXPECT_EQ(EndPrintJob(), 0);
    return FileBytes(name + ".OUT");
  }
};

// One line of ASCII and Chinese characters: the decoder tells the printer by
// its set-up and draws one sheet holding the glyphs' dots and nothing else.
TEST_F(Preview, ASheetHoldsTheDotsOfTheFontGlyphs) {
  const std::string line = "A" + Char(3) + "z~" + Char(200) + "0";
  for (int type = 0; type < 3; ++type) {
    const Decoded d = Decode(PrintFileOf(type, {line}));
    ASSERT_TRUE(d.ok) << kNames[type] << ": " << d.error;
    EXPECT_EQ(static_cast<int>(d.result.printer), type) << kNames[type];
    ASSERT_EQ(d.pages.size(), 1u) << kNames[type];
    const preview::Page want = ExpectedSheet(type, line);
    ASSERT_EQ(d.pages[0].width, want.width);
    ASSERT_EQ(d.pages[0].height, want.height);
    int differing = 0;
    for (int y = 0; y < want.height; ++y) {
      for (int x = 0; x < want.width; ++x) {
        if (d.pages[0].Ink(x, y) != want.Ink(x, y) && ++differing <= 3) {
          ADD_FAILURE() << kNames[type] << ": dot " << x << "," << y << " is "
                        << (want.Ink(x, y) ? "missing" : "extra");
        }
      }
    }
    EXPECT_EQ(differing, 0) << kNames[type];
  }
}

// 120 lines: the HP ejects a sheet at each page break, the 24-pin feeds one;
// the 9-pin's continuous paper breaks every 11 inches. Three sheets each, and
// the first line of every later sheet on the HP and the 24-pin is the header.
TEST_F(Preview, PageBreaksGiveSheets) {
  const std::vector<std::string> lines = ThreePagesOfLines();
  Decoded decoded[3];
  for (int type = 0; type < 3; ++type) {
    const Decoded& d = decoded[type] = Decode(PrintFileOf(type, lines));
    ASSERT_TRUE(d.ok) << kNames[type] << ": " << d.error;
    ASSERT_EQ(d.pages.size(), 3u) << kNames[type];
    for (const preview::Page& page : d.pages) EXPECT_FALSE(page.Blank()) << kNames[type];
  }
  // The top line of the second sheet: the header, whose first character is
  // "T". The HP starts the sheet where it started the first; the 24-pin's
  // form feed is followed by a line feed, then the set-up's.
  for (int type : {kPrinterLaserJet, kPrinterEpson24}) {
    const Decoded& d = decoded[type];
    ASSERT_EQ(d.pages.size(), 3u);
    const preview::Page want = ExpectedSheet(type, "T");
    const int down = type == kPrinterEpson24 ? 32 : 0;
    const int right =
        type == kPrinterEpson24 ? 45 + 112 + 12 : 75 + 240 + 2 * 16;  // the first cell
    int ink = 0;
    const int bottom =
        type == kPrinterEpson24 ? 45 + 32 + 24 : 150 + 180 + 2 * 24;  // the first line
    for (int y = 0; y < bottom; ++y) {
      for (int x = 0; x < right; ++x) {
        ink += want.Ink(x, y);
        ASSERT_EQ(d.pages[1].Ink(x, y + down), want.Ink(x, y))
            << kNames[type] << " " << x << "," << y;
      }
    }
    EXPECT_GT(ink, 0);
  }
}

// Three pages of a print make three sheets, each page whole on its own
// sheet within 1/4 inch of the edges, starting at the top with its header
// from page 2 on. The LaserJet's and the 24-pin's pages fit their sheets as
// the printer prints them, dot for dot; the 9-pin's run on down the paper and
// are drawn smaller, all at one scale.
TEST_F(Preview, EachPageIsWholeOnASheetOfItsOwn) {
  for (int type = 0; type < 3; ++type) {
    const std::string bytes = PrintFileOf(type, ThreePagesOfLines());
    const LaidOut l = LayOut(bytes);
    ASSERT_TRUE(l.ok) << kNames[type] << ": " << l.error;
    ASSERT_EQ(l.sheets.size(), 3u) << kNames[type];
    EXPECT_EQ(l.result.sheets, 3) << kNames[type];
    const preview::PrintableArea area = preview::PrintableAreaOf(l.result.printer);
    for (int s = 0; s < 3; ++s) {
      const preview::Page& sheet = l.sheets[static_cast<std::size_t>(s)];
      ExpectWholeLinesWithin(
          type, std::string(kNames[type]) + " sheet " + std::to_string(s + 1), sheet.width,
          sheet.height, [&sheet](int x, int y) { return sheet.Ink(x, y); }, area, l.result.scale,
          kLinesOnSheet[type][s], 1);
    }
    if (type == kPrinterEpson9) {
      // Its tallest page, 52 lines of 57 rows (but the last line's gap), into
      // the 10.5 inches (2268 rows) between the margins.
      EXPECT_LE(l.result.scale, 2268.0 / (52 * 57 - 10)) << kNames[type];
      EXPECT_GT(l.result.scale, 0.9 * 2268.0 / (52 * 57 - 10)) << kNames[type];
    } else {
      EXPECT_EQ(l.result.scale, 1.0) << kNames[type];
      const Decoded d = Decode(bytes);
      ASSERT_EQ(d.pages.size(), 3u) << kNames[type];
      for (int s = 0; s < 3; ++s) {
        EXPECT_TRUE(l.sheets[static_cast<std::size_t>(s)].bits ==
                    d.pages[static_cast<std::size_t>(s)].bits)
            << kNames[type] << " sheet " << s + 1 << " is not the printer's";
      }
    }
    // Pages 2 and 3 start with their header: the first line of the page's
    // paper holds its dots (and nothing else), where the printer puts a
    // sheet's first line across.
    const LineShape shape = LineShapeOf(type);
    for (int n = 2; n <= 3; ++n) {
      const preview::Page& paper = l.pages[static_cast<std::size_t>(n - 1)].paper;
      const preview::Page want = ExpectedSheet(type, HeaderText(n));
      int differing = 0;
      int ink = 0;
      for (int y = 0; y < shape.rows; ++y) {
        for (int x = 0; x < want.width; ++x) {
          ink += want.Ink(x, shape.first_top + y);
          if (paper.Ink(x, y) != want.Ink(x, shape.first_top + y) && ++differing <= 3) {
            ADD_FAILURE() << kNames[type] << " page " << n << ": header dot " << x << "," << y
                          << " is " << (paper.Ink(x, y) ? "extra" : "missing");
          }
        }
      }
      EXPECT_EQ(differing, 0) << kNames[type] << " page " << n;
      EXPECT_GT(ink, 1000) << kNames[type];
    }
  }
}

// Every shortened print file is refused (cut short, or without its closing
// sequence), as is one with a byte changed into something no printer here
// knows; none of them crashes the decoder.
TEST_F(Preview, DamagedOrCutShortFilesAreRefusedWithAMessage) {
  for (int type = 0; type < 3; ++type) {
    const std::string bytes = PrintFileOf(type, {"ab" + Char(1)});
    ASSERT_TRUE(Decode(bytes).ok) << kNames[type];
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      const Decoded d = Decode(bytes.substr(0, size));
      EXPECT_FALSE(d.ok) << kNames[type] << " cut to " << size;
      EXPECT_FALSE(d.error.empty()) << kNames[type] << " cut to " << size;
    }
    // The first ESC after the set-up changed into a letter.
    std::string damaged = bytes;
    const std::size_t at = damaged.find('\x1b', type == kPrinterLaserJet ? 28 : 10);
    ASSERT_NE(at, std::string::npos);
    damaged[at] = 'Q';
    const Decoded d = Decode(damaged);
    EXPECT_FALSE(d.ok) << kNames[type];
    EXPECT_NE(d.error.find("byte " + std::to_string(at)), std::string::npos)
        << kNames[type] << ": " << d.error;
  }
  const Decoded none = Decode("hello");
  EXPECT_FALSE(none.ok);
  EXPECT_NE(none.error.find("not a Tavilu print file"), std::string::npos) << none.error;
}

// The program: a good print file gives a PDF and PNGs; a cut one, a folder
// or a missing file an error that names it, status 1, and no PDF.
TEST_F(Preview, TheProgramWritesAPdfOrSaysWhatIsWrong) {
  const std::string bytes = PrintFileOf(kPrinterEpson9, {"ab" + Char(1)});
  std::FILE* f = std::fopen("CUT.OUT", "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size() - 3, f);
  std::fclose(f);
  ASSERT_TRUE(std::filesystem::create_directory("pages"));

  auto run = [](const std::vector<std::string>& args, std::string* err) {
    std::vector<std::string> command = {PRINT_PREVIEW_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    const RunResult r = RunCommand(command, 60);
    *err = r.err;
    return r.exit_code;
  };
  std::string err;
  EXPECT_EQ(run({"PREVIEW2.OUT"}, &err), 0) << err;
  EXPECT_EQ(FileBytes("PREVIEW2.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(run({"PREVIEW2.OUT", "named.pdf", "--png", "pages"}, &err), 0) << err;
  EXPECT_EQ(FileBytes("named.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(FileBytes("pages/page-001.png").substr(1, 3), "PNG");
  EXPECT_EQ(FileBytes("pages/page-002.png"), "<missing>");

  EXPECT_EQ(run({"CUT.OUT"}, &err), 1);
  EXPECT_EQ(err.rfind("print-preview: CUT.OUT: ", 0), 0u) << err;
  EXPECT_NE(err.find("cut short"), std::string::npos) << err;
  EXPECT_EQ(FileBytes("CUT.pdf"), "<missing>");
  EXPECT_EQ(FileBytes("CUT.pdf.part"), "<missing>");

  // A folder, or no file at all, is no print file either.
  EXPECT_EQ(run({"pages"}, &err), 1);
  EXPECT_EQ(err, "print-preview: pages: a folder, not a print file\n");
  EXPECT_EQ(run({"NONE.OUT"}, &err), 1);
  EXPECT_EQ(err, "print-preview: NONE.OUT: No such file or directory\n");
}

// The real program on three pages of each printer, its PDF drawn by poppler
// (pdftoppm) at 100 pixels an inch: three US-letter pages, each page of the
// print whole within 1/4 inch of the edges, and a PNG for each.
TEST_F(Preview, ThePdfPrintsEachPageWholeOnItsSheet) {
  for (int type = 0; type < 3; ++type) {
    const std::string bytes = PrintFileOf(type, ThreePagesOfLines());
    const std::string name = "PREVIEW" + std::to_string(type);
    const std::string pngs = "pngs" + std::to_string(type);
    ASSERT_TRUE(std::filesystem::create_directory(pngs));
    const RunResult made =
        RunCommand({PRINT_PREVIEW_BINARY, name + ".OUT", name + ".pdf", "--png", pngs}, 60);
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_NE(made.out.find(std::string(kNames[type]) + ", 3 pages"), std::string::npos)
        << made.out;
    EXPECT_EQ(FileBytes(pngs + "/page-003.png").substr(1, 3), "PNG") << kNames[type];
    EXPECT_EQ(FileBytes(pngs + "/page-004.png"), "<missing>") << kNames[type];

    const RunResult drawn = RunCommand({"pdftoppm", "-r", "100", "-gray", name + ".pdf", name}, 60);
    if (drawn.exit_code == 127) GTEST_SKIP() << "pdftoppm (Debian's poppler-utils) is missing";
    ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
    const preview::Geometry g = preview::GeometryOf(static_cast<preview::Printer>(type));
    const double scale = LayOut(bytes).result.scale * 100 / g.dpi_y;  // pixels a row of the grid
    for (int n = 1; n <= 3; ++n) {
      const std::string what = std::string(kNames[type]) + " PDF page " + std::to_string(n);
      const Gray page = ReadPgm(name + "-" + std::to_string(n) + ".pgm");
      ASSERT_EQ(page.width, 850) << what;
      ASSERT_EQ(page.height, 1100) << what;
      ExpectWholeLinesWithin(
          type, what, page.width, page.height, [&page](int x, int y) { return page.Dark(x, y); },
          {25, 25, 825, 1075}, scale, kLinesOnSheet[type][n - 1], 2);
    }
    EXPECT_FALSE(PathExists(name + "-4.pgm")) << kNames[type];
  }
}

}  // namespace
