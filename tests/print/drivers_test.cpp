// The three printer drivers on small lines, against the bytes worked out here
// from the font records dot by dot.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "print/epson24.h"
#include "print/epson9.h"
#include "print/laserjet.h"
#include "print_fixture.h"
#include "screen/glyph_fonts.h"

namespace {

// One printed cell: an ASCII or a wide cell, and the record it prints (none
// for a blank cell).
struct Cell {
  bool wide;
  std::vector<std::uint8_t> record;
};

Cell Ascii24(char b) { return {false, FixtureRecord(kAscii24Salt, b - 32, 36)}; }
Cell Chinese24(const std::string& code, int salt = kChinese24Salt) {
  return {true, FixtureRecord(salt, Record24Of(code), 72)};
}
Cell Ascii16(char b) { return {false, FixtureRecord(kAscii16Salt, b - 32, 16)}; }
// The main 16x16 font of the fixtures holds 7426 glyphs: a code's glyph is its
// CodeIndex.
Cell Chinese16(const std::string& code) {
  return {true, FixtureGlyph(kJianti, CodeIndex(code.c_str()))};
}
Cell BlankCell(bool wide) { return {wide, {}}; }

std::string Packed(const std::vector<bool>& dots) {
  std::string bytes((dots.size() + 7) / 8, '\0');
  for (std::size_t d = 0; d < dots.size(); ++d) {
    if (dots[d]) bytes[d / 8] = static_cast<char>(bytes[d / 8] | (0x80 >> (d % 8)));
  }
  return bytes;
}

// HP: 24 raster rows; an ASCII cell is 16 dots with the 12 glyph columns in
// dots 2..13, a wide cell 24 dots.
std::string LaserJetBytes(const std::vector<Cell>& cells) {
  std::string out;
  for (int r = 0; r < 24; ++r) {
    std::vector<bool> dots;
    for (const Cell& cell : cells) {
      for (int d = 0; d < (cell.wide ? 24 : 16); ++d) {
        const int c = cell.wide ? d : d - 2;
        const bool in_glyph = cell.wide || (d >= 2 && d < 14);
        dots.push_back(!cell.record.empty() && in_glyph && ColumnDot(cell.record, c, r));
      }
    }
    const std::string row = Packed(dots);
    out += "\x1b*b" + std::to_string(row.size()) + "W" + row;
  }
  return out;
}

// Epson 24-pin: the records side by side, 12 or 24 columns of 3 bytes.
std::string Epson24Bytes(const std::vector<Cell>& cells) {
  std::string image;
  for (const Cell& cell : cells) {
    image += cell.record.empty() ? std::string(cell.wide ? 72 : 36, '\0') : Bytes(cell.record);
  }
  const int n = static_cast<int>(image.size()) / 3;
  return std::string("\x1b\x5c\x70\x00\x1b\x2a\x27", 7) + static_cast<char>(n % 256) +
         static_cast<char>(n / 256) + image + "\r\n";
}

// Epson 9-pin: band 1 the upper 8 dots of each column, band 2 the lower 8.
std::string Epson9Bytes(const std::vector<Cell>& cells) {
  std::string band1;
  std::string band2;
  for (const Cell& cell : cells) {
    const int columns = cell.wide ? 16 : 8;
    for (int c = 0; c < columns; ++c) {
      if (cell.record.empty()) {
        band1 += '\0';
        band2 += '\0';
      } else if (!cell.wide) {
        band1 += static_cast<char>(cell.record[static_cast<std::size_t>(2 * c)]);
        band2 += static_cast<char>(cell.record[static_cast<std::size_t>(2 * c + 1)]);
      } else {
        std::vector<bool> upper;
        std::vector<bool> lower;
        for (int r = 0; r < 8; ++r) upper.push_back(RowGlyphDot(cell.record, c, r));
        for (int r = 8; r < 16; ++r) lower.push_back(RowGlyphDot(cell.record, c, r));
        band1 += Packed(upper);
        band2 += Packed(lower);
      }
    }
  }
  const int n = static_cast<int>(band1.size());
  const std::string image =
      std::string("\x1bL") + static_cast<char>(n % 256) + static_cast<char>(n / 256);
  return image + band1 + "\r\n" + "\x1b\x4a\x15\x0a" + image + band2 + "\r\n" + "\x1b\x4a\x20\x0a";
}

class Drivers : public PrintTest {
 protected:
  void Start(int printer_type) {
    ASSERT_TRUE(StartFileJob(printer_type));
    Capture();
  }
};

TEST_F(Drivers, LaserJetRowsOfTwoAsciiAndOneChinese) {
  Start(kPrinterLaserJet);
  const std::string line = "ab" + Char(0);
  const std::string bytes = Render(RenderLaserJet, line);
  ASSERT_EQ(bytes.size(), 24u * 12u);
  for (int r = 0; r < 24; ++r) EXPECT_EQ(bytes.substr(12 * r, 5), "\x1b\x2a\x62\x37\x57") << r;
  EXPECT_EQ(Printable(bytes),
            Printable(LaserJetBytes({Ascii24('a'), Ascii24('b'), Chinese24(Char(0))})));
}

TEST_F(Drivers, LaserJetAsciiCellIsBlankInItsTwoOuterDotsOnEachSide) {
  Start(kPrinterLaserJet);
  for (int b = 32; b < 128; ++b) {
    const std::string bytes = Render(RenderLaserJet, std::string(1, static_cast<char>(b)));
    ASSERT_EQ(bytes.size(), 24u * 7u);
    for (int r = 0; r < 24; ++r) {
      const auto high = static_cast<std::uint8_t>(bytes[7 * r + 5]);
      const auto low = static_cast<std::uint8_t>(bytes[7 * r + 6]);
      EXPECT_EQ(high & 0xC0, 0) << "byte " << b << " row " << r;
      EXPECT_EQ(low & 0x03, 0) << "byte " << b << " row " << r;
    }
  }
  EXPECT_EQ(Printable(Render(RenderLaserJet, "~")), Printable(LaserJetBytes({Ascii24('~')})));
}

TEST_F(Drivers, Epson24FiveAsciiCharacters) {
  Start(kPrinterEpson24);
  const std::string bytes = Render(RenderEpson24, "Hello");
  ASSERT_EQ(bytes.size(), 9u + 180u + 2u);
  EXPECT_EQ(Printable(bytes.substr(0, 9)),
            Printable(std::string("\x1b\x5c\x70\x00\x1b\x2a\x27\x3c\x00", 9)));
  EXPECT_EQ(bytes.substr(189), "\r\n");
  EXPECT_EQ(Printable(bytes), Printable(Epson24Bytes({Ascii24('H'), Ascii24('e'), Ascii24('l'),
                                                      Ascii24('l'), Ascii24('o')})));
}

TEST_F(Drivers, Epson24TwelveChineseCharactersMake288Columns) {
  Start(kPrinterEpson24);
  const std::string bytes = Render(RenderEpson24, Chars(0, 12));
  ASSERT_EQ(bytes.size(), 9u + 864u + 2u);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[7]), 0x20);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[8]), 0x01);
  std::vector<Cell> cells;
  for (int n = 0; n < 12; ++n) cells.push_back(Chinese24(Char(n)));
  EXPECT_EQ(Printable(bytes), Printable(Epson24Bytes(cells)));
}

TEST_F(Drivers, Epson9OneChineseCharacter) {
  Start(kPrinterEpson9);
  const std::string bytes = Render(RenderEpson9, Char(3));
  const std::string head = std::string("\x1b\x4c\x10\x00", 4);
  ASSERT_EQ(bytes.size(), 4u + 16 + 2 + 4 + 4 + 16 + 2 + 4);
  EXPECT_EQ(Printable(bytes.substr(0, 4)), Printable(head));
  EXPECT_EQ(Printable(bytes.substr(20, 10)),
            Printable(std::string("\r\n\x1b\x4a\x15\x0a\x1b\x4c\x10\x00", 10)));
  EXPECT_EQ(Printable(bytes.substr(46)), Printable("\r\n\x1b\x4a\x20\x0a"));
  EXPECT_EQ(Printable(bytes), Printable(Epson9Bytes({Chinese16(Char(3))})));
}

TEST_F(Drivers, EmptyLinePrintsAnEmptyImage) {
  std::string hp;
  for (int r = 0; r < 24; ++r) hp += "\x1b\x2a\x62\x30\x57";
  const struct {
    int type;
    LineRendererRoutine renderer;
    std::string bytes;
  } cases[] = {
      {kPrinterLaserJet, RenderLaserJet, hp},
      {kPrinterEpson24, RenderEpson24, std::string("\x1b\x5c\x70\x00\x1b\x2a\x27\x00\x00\r\n", 11)},
      {kPrinterEpson9, RenderEpson9,
       std::string("\x1b\x4c\x00\x00\r\n\x1b\x4a\x15\x0a\x1b\x4c\x00\x00\r\n\x1b\x4a\x20\x0a", 20)},
  };
  for (const auto& c : cases) {
    Start(c.type);
    EXPECT_EQ(Printable(Render(c.renderer, "")), Printable(c.bytes)) << "printer type " << c.type;
    EndPrintJob();
  }
}

TEST_F(Drivers, LinesWiderThanThePrinterAreCut) {
  const struct {
    int type;
    LineRendererRoutine renderer;
    bool chinese;
    int typed;    // characters in the line
    int printed;  // characters that fit
  } cases[] = {
      {kPrinterLaserJet, RenderLaserJet, false, 100, 69},  // 2 bytes each while fewer than 137
      {kPrinterLaserJet, RenderLaserJet, true, 60, 46},    // 3 bytes each: 138
      {kPrinterEpson24, RenderEpson24, false, 150, 111},   // 12 columns each, at most 1333
      {kPrinterEpson24, RenderEpson24, true, 80, 55},      // 24 columns each: 1320
      {kPrinterEpson9, RenderEpson9, false, 200, 126},     // 8 columns while fewer than 1004
      {kPrinterEpson9, RenderEpson9, true, 90, 63},        // 16 columns each: 1008
  };
  for (const auto& c : cases) {
    Start(c.type);
    std::string line;
    std::vector<Cell> cells;
    for (int i = 0; i < c.typed; ++i) {
      const char ascii = static_cast<char>('A' + i % 26);
      line += c.chinese ? Char(i % 90) : std::string(1, ascii);
      if (i >= c.printed) continue;
      if (c.type == kPrinterEpson9) {
        cells.push_back(c.chinese ? Chinese16(Char(i % 90)) : Ascii16(ascii));
      } else {
        cells.push_back(c.chinese ? Chinese24(Char(i % 90)) : Ascii24(ascii));
      }
    }
    const std::string want = c.type == kPrinterLaserJet  ? LaserJetBytes(cells)
                             : c.type == kPrinterEpson24 ? Epson24Bytes(cells)
                                                         : Epson9Bytes(cells);
    EXPECT_EQ(Printable(Render(c.renderer, line)), Printable(want))
        << "printer type " << c.type << ", " << c.typed << (c.chinese ? " Chinese" : " ASCII");
    EndPrintJob();
  }
}

// A tab and the header's LF and CR print as blank ASCII cells, a pair that
// is not GB2312 (or lies past the font) as a blank wide cell, and a lead byte
// before the end ends the line.
TEST_F(Drivers, ControlBytesAndCodesOutsideTheFontPrintBlank) {
  const std::string line = std::string("a\tb\x80") + "Ac\n\r" + "\xF8\xA1" + "\xB0";
  const std::vector<Cell> fixed24 = {Ascii24('a'),     BlankCell(false), Ascii24('b'),
                                     BlankCell(true),  Ascii24('c'),     BlankCell(false),
                                     BlankCell(false), BlankCell(true)};
  const std::vector<Cell> cells16 = {Ascii16('a'),     BlankCell(false), Ascii16('b'),
                                     BlankCell(true),  Ascii16('c'),     BlankCell(false),
                                     BlankCell(false), BlankCell(true)};
  Start(kPrinterLaserJet);
  EXPECT_EQ(Printable(Render(RenderLaserJet, line)), Printable(LaserJetBytes(fixed24)));
  EndPrintJob();
  Start(kPrinterEpson24);
  EXPECT_EQ(Printable(Render(RenderEpson24, line)), Printable(Epson24Bytes(fixed24)));
  EndPrintJob();
  Start(kPrinterEpson9);
  EXPECT_EQ(Printable(Render(RenderEpson9, line)), Printable(Epson9Bytes(cells16)));
  EndPrintJob();
}

TEST_F(Drivers, TheFantiFontPrintsWhenItIsTheMainFont) {
  Header.MainFont = 1;
  Start(kPrinterEpson24);
  EXPECT_EQ(Printable(Render(RenderEpson24, Char(5))),
            Printable(Epson24Bytes({Chinese24(Char(5), kFanti24Salt)})));
}

// A 24x24 font of only the rows 0xA9..0xF7 has GlyphOffset24 0: the first
// level-1 character is its record 658.
TEST_F(Drivers, ShortChineseFontIsCountedFromItsEnd) {
  WritePrinterFont("CCLIB.24", 7426, 72, kChinese24Salt);
  Start(kPrinterEpson24);
  EXPECT_EQ(GlyphOffset24, 0);
  const Cell first{true, FixtureRecord(kChinese24Salt, 658, 72)};
  EXPECT_EQ(Printable(Render(RenderEpson24, Char(0))), Printable(Epson24Bytes({first})));
}

// 144 GiB and more (a sparse file): (length - 534672) / 72 with the last
// code's index no longer fits 32 bits. The record numbers stay inside them,
// and a glyph of the font's start still prints.
TEST_F(Drivers, AChineseFontTooLongForRecordNumbersKeepsThemIn32Bits) {
  WritePrinterFont("CCLIB.24", 8, 72, kChinese24Salt);
  for (const std::int64_t length : {std::int64_t{1} << 31, std::int64_t{1} << 34}) {
    ASSERT_EQ(truncate("CCLIB.24", length * 72), 0);
    Start(kPrinterEpson24);
    EXPECT_GT(GlyphOffset24, 0) << length;
    EXPECT_LE(std::int64_t{GlyphOffset24} + CodeIndex("\xFE\xFE"), INT32_MAX) << length;
    const std::string code = "\xA1\xA2";
    EXPECT_EQ(Printable(Render(RenderEpson24, code)), Printable(Epson24Bytes({Chinese24(code)})));
    EndPrintJob();
  }
}

TEST_F(Drivers, TheFirstFailedSendEndsTheLine) {
  const struct {
    int type;
    LineRendererRoutine renderer;
    int failing_call;
    std::size_t kept;  // bytes sent before the failed send
  } cases[] = {
      {kPrinterLaserJet, RenderLaserJet, 2, 5 + 3},       // row 1's command: row 0 went out
      {kPrinterEpson24, RenderEpson24, 1, 9},             // the image after its command
      {kPrinterEpson9, RenderEpson9, 4, 4 + 16 + 2 + 4},  // the second pass's command
  };
  for (const auto& c : cases) {
    Start(c.type);
    captured_.clear();
    failing_call_ = c.failing_call;
    EXPECT_EQ(c.renderer(Char(1).c_str()), 1) << "printer type " << c.type;
    EXPECT_EQ(captured_.size(), c.kept) << "printer type " << c.type;
    failing_call_ = -1;
    EndPrintJob();
  }
}

}  // namespace
