#include "decoder.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace preview {

namespace {

// The set-up sequences that open a print, and the closing ones that end it.
const std::string kLaserJetSetUp(
    "\x1b"
    "E\x1b*t150R\x1b*p180Y\x1b*p240X\x1b*r1A");
const std::string kEpson24SetUp(
    "\x1b@\x1b!\x10\x1b"
    "3\x20\r\n");
const std::string kEpson9SetUp(
    "\x1b@\x1b!\x10\x1b"
    "3\x01\r\n");
const std::string kLaserJetClosing(
    "\x1b*rB\x1b&l1H\x1b"
    "E");
const std::string kEpsonClosing("\x1b@\f\n");

bool StartsWith(const std::uint8_t* bytes, std::size_t size, const std::string& prefix) {
  return size >= prefix.size() && std::memcmp(bytes, prefix.data(), prefix.size()) == 0;
}

bool EndsWith(const std::uint8_t* bytes, std::size_t size, const std::string& suffix) {
  return size >= suffix.size() &&
         std::memcmp(bytes + size - suffix.size(), suffix.data(), suffix.size()) == 0;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// A byte as the message shows it: the character when printable, else hex.
std::string Shown(std::uint8_t b) {
  if (b > 0x20 && b < 0x7F) return Format("'%c'", b);
  return Format("0x%02X", b);
}

// What both decoders share: the input, the position, the sheets handed on.
class Decoder {
 public:
  Decoder(const std::uint8_t* bytes, std::size_t size, const PageSink& sink,
          const ImprintSink& imprints, std::string* error)
      : bytes_(bytes), size_(size), sink_(sink), imprints_(imprints), error_(error) {}

  int pages() const { return pages_; }

 protected:
  bool Fail(std::size_t at, const std::string& what) {
    *error_ = Format("byte %zu: ", at) + what;
    return false;
  }
  bool CutShort(std::size_t at) { return Fail(at, "the file ends inside a command (cut short)"); }
  // The next byte of the command that started at `start`.
  bool Next(std::size_t start, std::uint8_t* b) {
    if (pos_ >= size_) return CutShort(start);
    *b = bytes_[pos_++];
    return true;
  }
  // `count` bytes of data for the command at `start`.
  bool Data(std::size_t start, std::size_t count, const char* command) {
    if (count > size_ - pos_) {
      return Fail(start, Format("%s needs %zu bytes of dot data, the file has %zu left (cut short)",
                                command, count, size_ - pos_));
    }
    return true;
  }
  bool Emit(const Page& page) {
    if (++pages_ > kMaxPages) {
      return Fail(pos_, Format("more than %d sheets: the file is damaged", kMaxPages));
    }
    if (sink_ && !sink_(page, error_)) return false;
    return true;
  }
  // A bit image `rows` tall from (left, top), on paper `width` dots wide;
  // `ink_right` the column after its rightmost dot put on the paper (`left`
  // or less for none).
  void Report(std::int64_t top, std::int64_t rows, std::int64_t left, std::int64_t ink_right,
              int width) {
    if (!imprints_) return;
    Imprint imprint;
    imprint.top = top;
    imprint.bottom = top + rows;
    imprint.left = left < 0 ? 0 : (left > width ? width : left);
    imprint.ink_right = ink_right > imprint.left ? ink_right : imprint.left;
    imprints_(imprint);
  }

  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t pos_ = 0;
  const PageSink& sink_;
  const ImprintSink& imprints_;
  std::string* error_;
  int pages_ = 0;
};

// PCL: positions in units of 1/300 inch from the logical page, which lies 1/4
// inch in from the left edge of the sheet and starts at the 1/2-inch top
// margin. Raster rows go down from where raster graphics started.
class LaserJetDecoder : public Decoder {
 public:
  using Decoder::Decoder;

  bool Run() {
    NewSheet();
    while (pos_ < size_) {
      const std::size_t start = pos_;
      const std::uint8_t b = bytes_[pos_++];
      if (b != 0x1B) {
        return Fail(start, Format("%s outside a command: an HP print holds only PCL commands and "
                                  "raster rows",
                                  Shown(b).c_str()));
      }
      std::uint8_t c = 0;
      if (!Next(start, &c)) return false;
      if (c == 'E') {
        if (!Reset()) return false;
        continue;
      }
      if (c < 0x21 || c > 0x2F)
        return Fail(start, "ESC " + Shown(c) + " is no PCL command Tavilu sends");
      std::uint8_t group = 0;
      if (!Next(start, &group)) return false;
      if (group < 0x60 || group > 0x7E) return Fail(start, "malformed PCL command");
      // One or more parameters, each a value and a letter; a lower-case letter
      // combines the next parameter into the same command.
      for (bool last = false; !last;) {
        bool relative = false;
        bool negative = false;
        std::int64_t value = 0;
        int digits = 0;
        std::uint8_t p = 0;
        if (!Next(start, &p)) return false;
        if (p == '+' || p == '-') {
          relative = true;
          negative = p == '-';
          if (!Next(start, &p)) return false;
        }
        while (p >= '0' && p <= '9') {
          if (++digits > 9) return Fail(start, "a PCL value with more than 9 digits");
          value = 10 * value + (p - '0');
          if (!Next(start, &p)) return false;
        }
        if (p == '.') {  // a fraction: the whole part is what counts here
          if (!Next(start, &p)) return false;
          while (p >= '0' && p <= '9') {
            if (!Next(start, &p)) return false;
          }
        }
        std::uint8_t letter = 0;
        if (p >= 0x60 && p <= 0x7E) {
          letter = static_cast<std::uint8_t>(p - 0x20);
        } else if (p >= 0x40 && p <= 0x5E) {
          letter = p;
          last = true;
        } else {
          return Fail(start, "malformed PCL command");
        }
        if (!Execute(start, c, group, letter, negative ? -value : value, relative)) return false;
      }
    }
    if (marked_ && !Emit(sheet_)) return false;
    return true;
  }

 private:
  static constexpr int kLeftOffset = 75;  // 1/4 inch
  static constexpr int kTopMargin = 150;  // 1/2 inch
  static constexpr std::int64_t kFar = 1000000;

  void NewSheet() {
    const Geometry g = GeometryOf(Printer::kLaserJet);
    sheet_ = Page{};
    sheet_.width = g.width;
    sheet_.height = g.height;
    marked_ = false;
  }

  bool Eject() {
    if (marked_ && !Emit(sheet_)) return false;
    NewSheet();
    x_ = y_ = 0;
    raster_y_ = 0;
    return true;
  }

  bool Reset() {
    if (!Eject()) return false;
    resolution_ = 75;
    raster_ = false;
    raster_left_ = 0;
    return true;
  }

  static std::int64_t Clamp(std::int64_t v) { return v < -kFar ? -kFar : (v > kFar ? kFar : v); }

  bool Execute(std::size_t start, std::uint8_t c, std::uint8_t group, std::uint8_t letter,
               std::int64_t value, bool relative) {
    const std::string name =
        Format("ESC %c%c%lld%c", c, group, static_cast<long long>(value), letter);
    if (c == '*' && group == 't' && letter == 'R') {
      if (value != 75 && value != 100 && value != 150 && value != 300) {
        return Fail(start, name + ": no raster resolution of the LaserJet");
      }
      if (!raster_) resolution_ = static_cast<int>(value);
      return true;
    }
    if (c == '*' && group == 'p' && (letter == 'X' || letter == 'Y')) {
      std::int64_t& axis = letter == 'X' ? x_ : y_;
      axis = Clamp(relative ? axis + value : value);
      if (letter == 'Y' && !raster_) raster_y_ = y_;
      return true;
    }
    if (c == '*' && group == 'r' && letter == 'A') {
      raster_ = true;
      raster_left_ = value == 1 ? x_ : 0;
      raster_y_ = y_;
      return true;
    }
    if (c == '*' && group == 'r' && (letter == 'B' || letter == 'C')) {
      raster_ = false;
      return true;
    }
    if (c == '*' && group == 'b' && letter == 'M') {
      if (value != 0) return Fail(start, name + ": compressed raster rows are not Tavilu's");
      return true;
    }
    if (c == '*' && group == 'b' && letter == 'W') {
      if (relative || value < 0) return Fail(start, name + ": a row of a negative length");
      const auto count = static_cast<std::size_t>(value);
      if (!Data(start, count, name.c_str())) return false;
      if (!raster_) {  // an implicit start, at the left edge of the logical page
        raster_ = true;
        raster_left_ = 0;
        raster_y_ = y_;
      }
      DrawRow(bytes_ + pos_, count);
      pos_ += count;
      return true;
    }
    if (c == '&' && group == 'l' && letter == 'H') return Eject();
    return Fail(start, name + " is no PCL command Tavilu sends");
  }

  // One raster row at the current raster position; each dot is a square of
  // 300 / resolution units.
  void DrawRow(const std::uint8_t* row, std::size_t count) {
    const int size = 300 / resolution_;
    const std::int64_t row_left = kLeftOffset + raster_left_;
    const std::int64_t row_top = kTopMargin + raster_y_;
    std::int64_t ink_right = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (row[i] == 0) continue;
      for (int k = 0; k < 8; ++k) {
        if (((row[i] >> (7 - k)) & 1) == 0) continue;
        const std::int64_t left =
            kLeftOffset + raster_left_ + (8 * static_cast<std::int64_t>(i) + k) * size;
        const std::int64_t top = kTopMargin + raster_y_;
        for (int dy = 0; dy < size; ++dy) {
          for (int dx = 0; dx < size; ++dx) {
            const std::int64_t x = left + dx;
            const std::int64_t y = top + dy;
            if (x >= 0 && y >= 0 && x < sheet_.width && y < sheet_.height) {
              sheet_.Set(static_cast<int>(x), static_cast<int>(y));
              if (x + 1 > ink_right) ink_right = x + 1;
            }
          }
        }
      }
    }
    // The row as the sheet holds it: the part of it on the sheet, on the
    // sheet this one will be when it is ejected.
    if (row_top < sheet_.height && row_top + size > 0) {
      const std::int64_t top = row_top < 0 ? 0 : row_top;
      const std::int64_t bottom = row_top + size > sheet_.height ? sheet_.height : row_top + size;
      Report(static_cast<std::int64_t>(pages()) * sheet_.height + top, bottom - top, row_left,
             ink_right, sheet_.width);
    }
    marked_ = true;
    raster_y_ = Clamp(raster_y_ + size);
    y_ = raster_y_;
  }

  Page sheet_;
  bool marked_ = false;  // something was sent for this sheet: an eject prints it
  int resolution_ = 75;
  bool raster_ = false;
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
  std::int64_t raster_left_ = 0;
  std::int64_t raster_y_ = 0;
};

// ESC/P on continuous paper: the vertical position runs on from sheet to
// sheet; a band of dots may cross the perforation onto the next sheet, so two
// sheets are kept: the one the print position is on and the one after it.
class EpsonDecoder : public Decoder {
 public:
  EpsonDecoder(Printer printer, const std::uint8_t* bytes, std::size_t size, const PageSink& sink,
               const ImprintSink& imprints, std::string* error)
      : Decoder(bytes, size, sink, imprints, error),
        printer_(printer),
        geometry_(GeometryOf(printer)) {
    default_spacing_ = geometry_.dpi_y / 6;  // 1/6 inch
    spacing_ = default_spacing_;
    sheets_[0] = Blank();
    sheets_[1] = Blank();
  }

  bool Run() {
    while (pos_ < size_) {
      const std::size_t start = pos_;
      const std::uint8_t b = bytes_[pos_++];
      bool ok = true;
      switch (b) {
        case '\r':
          x_ = 0;
          break;
        case '\n':
          ok = Advance(spacing_);
          break;
        case '\f':
          ok = FormFeed();
          break;
        case 0x1B:
          ok = Command(start);
          break;
        default:
          return Fail(start, Format("%s: text or a control code; a Tavilu print holds only ESC/P "
                                    "commands and bit images",
                                    Shown(b).c_str()));
      }
      if (!ok) return false;
    }
    // The sheet under the print head comes out only when something is on it.
    if (!sheets_[0].Blank() || !sheets_[1].Blank()) {
      if (!Emit(sheets_[0])) return false;
      if (!sheets_[1].Blank() && !Emit(sheets_[1])) return false;
    }
    return true;
  }

 private:
  static constexpr std::int64_t kFarRight = 1000000;

  Page Blank() const {
    Page page;
    page.width = geometry_.width;
    page.height = geometry_.height;
    return page;
  }

  // Paper moves on by `dots` rows of the grid; sheets passed come out.
  bool Advance(std::int64_t dots) {
    y_ += dots;
    return CatchUp();
  }

  bool FormFeed() {
    y_ = (y_ / geometry_.height + 1) * geometry_.height;
    x_ = 0;
    return CatchUp();
  }

  bool CatchUp() {
    while (sheet_index_ < y_ / geometry_.height) {
      if (!Emit(sheets_[0])) return false;
      sheets_[0] = std::move(sheets_[1]);
      sheets_[1] = Blank();
      ++sheet_index_;
    }
    return true;
  }

  // The print head's leftmost place (column 0 of the margin) stands 1/4
  // inch in from the paper's edge, as the LaserJet's logical page does, and
  // the top of form 1/4 inch below the top of a sheet, so that a printer of
  // today cuts off neither the first column nor the first line.
  void Dot(std::int64_t column, std::int64_t row) {
    const std::int64_t x = column + geometry_.dpi_x / 4;
    const std::int64_t y = row + geometry_.dpi_y / 4;
    if (x < 0 || x >= geometry_.width) return;
    const std::int64_t sheet = y / geometry_.height - sheet_index_;
    if (sheet < 0 || sheet > 1) return;
    sheets_[sheet].Set(static_cast<int>(x), static_cast<int>(y % geometry_.height));
    if (x + 1 > ink_right_) ink_right_ = x + 1;
  }

  // A band, 24 rows of the grid tall, at the print position, once its dots
  // are on the paper.
  void ReportBand() {
    Report(y_ + geometry_.dpi_y / 4, 24, x_ + geometry_.dpi_x / 4, ink_right_, geometry_.width);
  }

  bool Command(std::size_t start) {
    std::uint8_t c = 0;
    if (!Next(start, &c)) return false;
    std::uint8_t n1 = 0;
    std::uint8_t n2 = 0;
    std::uint8_t n3 = 0;
    switch (c) {
      case '@':
        spacing_ = default_spacing_;
        return true;
      case '!':
        return Next(start, &n1);  // print mode: text only
      case '3':
        if (!Next(start, &n1)) return false;
        spacing_ = n1;  // n/180 inch on the 24-pin, n/216 on the 9-pin: rows of the grid
        return true;
      case 'J':
        if (!Next(start, &n1)) return false;
        return Advance(n1);
      case '\\': {
        if (!Next(start, &n1) || !Next(start, &n2)) return false;
        // Relative, in 1/180 inch (24-pin) or 1/120 inch (9-pin): dots of the
        // grid. A move to the left of the margin is ignored, as printers do.
        const auto move = static_cast<std::int16_t>(n1 | (n2 << 8));
        if (x_ + move >= 0) x_ = x_ + move > kFarRight ? kFarRight : x_ + move;
        return true;
      }
      case '*': {
        if (!Next(start, &n1) || !Next(start, &n2) || !Next(start, &n3)) return false;
        const int columns = n2 | (n3 << 8);
        if (printer_ != Printer::kEpson24 || n1 != 39) {
          return Fail(start, Format("ESC * %d: a bit-image mode Tavilu does not send to the %s", n1,
                                    PrinterName(printer_)));
        }
        if (!Data(start, 3 * static_cast<std::size_t>(columns), "ESC * 39")) return false;
        ink_right_ = 0;
        for (int i = 0; i < columns; ++i) {
          for (int k = 0; k < 3; ++k) {
            const std::uint8_t b = bytes_[pos_ + 3 * i + k];
            for (int j = 0; j < 8; ++j) {
              if ((b >> (7 - j)) & 1) Dot(x_ + i, y_ + 8 * k + j);
            }
          }
        }
        ReportBand();
        pos_ += 3 * static_cast<std::size_t>(columns);
        x_ += columns;
        return true;
      }
      case 'L': {
        if (!Next(start, &n1) || !Next(start, &n2)) return false;
        const int columns = n1 | (n2 << 8);
        if (printer_ != Printer::kEpson9) {
          return Fail(start, Format("ESC L: a bit-image mode Tavilu does not send to the %s",
                                    PrinterName(printer_)));
        }
        if (!Data(start, static_cast<std::size_t>(columns), "ESC L")) return false;
        // Pins 1/72 inch apart: 3 rows of the 1/216-inch grid, each dot as tall.
        ink_right_ = 0;
        for (int i = 0; i < columns; ++i) {
          const std::uint8_t b = bytes_[pos_ + i];
          for (int j = 0; j < 8; ++j) {
            if (((b >> (7 - j)) & 1) == 0) continue;
            for (int dy = 0; dy < 3; ++dy) Dot(x_ + i, y_ + 3 * j + dy);
          }
        }
        ReportBand();
        pos_ += static_cast<std::size_t>(columns);
        x_ += columns;
        return true;
      }
      default:
        return Fail(start, "ESC " + Shown(c) + " is no ESC/P command Tavilu sends");
    }
  }

  Printer printer_;
  Geometry geometry_;
  int default_spacing_ = 0;
  std::int64_t spacing_ = 0;
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;  // rows of the grid from the top of the first sheet
  std::int64_t sheet_index_ = 0;
  std::int64_t ink_right_ = 0;  // of the band being drawn
  Page sheets_[2];
};

}  // namespace

const char* PrinterName(Printer printer) {
  switch (printer) {
    case Printer::kLaserJet:
      return "HP LaserJet";
    case Printer::kEpson24:
      return "Epson 24-pin";
    case Printer::kEpson9:
      return "Epson 9-pin";
  }
  return "printer";
}

bool Page::Ink(int x, int y) const {
  if (bits.empty() || x < 0 || y < 0 || x >= width || y >= height) return false;
  return ((bits[static_cast<std::size_t>(y) * Stride() + x / 8] >> (7 - x % 8)) & 1) != 0;
}

void Page::Set(int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  if (bits.empty()) bits.assign(static_cast<std::size_t>(Stride()) * height, 0);
  bits[static_cast<std::size_t>(y) * Stride() + x / 8] |=
      static_cast<std::uint8_t>(0x80 >> (x % 8));
}

Geometry GeometryOf(Printer printer) {
  switch (printer) {
    case Printer::kLaserJet:
      return {300, 300, 2550, 3300};
    case Printer::kEpson24:
      return {180, 180, 1530, 1980};
    case Printer::kEpson9:
      return {120, 216, 1020, 2376};
  }
  return {300, 300, 2550, 3300};
}

bool DetectPrinter(const std::uint8_t* bytes, std::size_t size, Printer* printer) {
  if (StartsWith(bytes, size, kLaserJetSetUp)) {
    *printer = Printer::kLaserJet;
  } else if (StartsWith(bytes, size, kEpson24SetUp)) {
    *printer = Printer::kEpson24;
  } else if (StartsWith(bytes, size, kEpson9SetUp)) {
    *printer = Printer::kEpson9;
  } else {
    return false;
  }
  return true;
}

bool DecodePrintFile(const std::uint8_t* bytes, std::size_t size, const PageSink& sink,
                     DecodeResult* result, std::string* error, const ImprintSink& imprints) {
  Printer printer = Printer::kLaserJet;
  if (!DetectPrinter(bytes, size, &printer)) {
    *error =
        "not a Tavilu print file: it does not start with the set-up sequence of an HP LaserJet, "
        "an Epson 24-pin or an Epson 9-pin";
    return false;
  }
  result->printer = printer;
  bool ok = false;
  int pages = 0;
  if (printer == Printer::kLaserJet) {
    LaserJetDecoder decoder(bytes, size, sink, imprints, error);
    ok = decoder.Run();
    pages = decoder.pages();
  } else {
    EpsonDecoder decoder(printer, bytes, size, sink, imprints, error);
    ok = decoder.Run();
    pages = decoder.pages();
  }
  result->pages = pages;
  if (!ok) return false;
  const std::string& closing = printer == Printer::kLaserJet ? kLaserJetClosing : kEpsonClosing;
  if (!EndsWith(bytes, size, closing)) {
    *error =
        Format("byte %zu: the file ends without the printer's closing sequence (cut short)", size);
    return false;
  }
  return true;
}

}  // namespace preview
