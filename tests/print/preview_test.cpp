// print-preview against the print job: the sheets its decoder draws from a
// print file of each printer type hold exactly the dots of the printer fonts'
// glyphs, where the printer puts them; a print file that is damaged or cut
// short is refused with a message, and the program leaves no PDF behind.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "decoder.h"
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
  std::vector<std::string> lines;
  for (int i = 0; i < 120; ++i) lines.push_back("#  " + std::to_string(i) + " " + Char(i));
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

  auto run = [](const std::string& args, std::string* err) {
    const std::string command =
        std::string("'") + PRINT_PREVIEW_BINARY + "' " + args + " 2>stderr.txt >/dev/null";
    const int status = std::system(command.c_str());
    *err = FileBytes("stderr.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string err;
  EXPECT_EQ(run("PREVIEW2.OUT", &err), 0) << err;
  EXPECT_EQ(FileBytes("PREVIEW2.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(run("PREVIEW2.OUT named.pdf --png pages", &err), 0) << err;
  EXPECT_EQ(FileBytes("named.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(FileBytes("pages/page-001.png").substr(1, 3), "PNG");
  EXPECT_EQ(FileBytes("pages/page-002.png"), "<missing>");

  EXPECT_EQ(run("CUT.OUT", &err), 1);
  EXPECT_EQ(err.rfind("print-preview: CUT.OUT: ", 0), 0u) << err;
  EXPECT_NE(err.find("cut short"), std::string::npos) << err;
  EXPECT_EQ(FileBytes("CUT.pdf"), "<missing>");
  EXPECT_EQ(FileBytes("CUT.pdf.part"), "<missing>");

  // A folder, or no file at all, is no print file either.
  EXPECT_EQ(run("pages", &err), 1);
  EXPECT_EQ(err, "print-preview: pages: a folder, not a print file\n");
  EXPECT_EQ(run("NONE.OUT", &err), 1);
  EXPECT_EQ(err, "print-preview: NONE.OUT: No such file or directory\n");
}

}  // namespace
