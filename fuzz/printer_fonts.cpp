// The printer fonts CCLIB.24/CCLIBF.24 with ASCII.24 (HP LaserJet, Epson
// 24-pin) and ASCII.16 with the 16x16 screen font (Epson 9-pin), of any
// length (short, not a whole number of records, far longer than a font),
// through a whole print job to a print file: StartPrintJob, PrintLine past a
// page break, EndPrintJob. The file must decode as a print of its printer
// (print-preview's decoder, written apart from the drivers), and the dots of
// its first line are those of the fonts' records: a code's record of the
// file, blank outside it.
//
// Input: 1 byte (bits 0-1 the printer type, 3 one without a driver; bit 2
// MainFont), 5 bytes the length of the 24x24 Chinese font, 5 bytes that of
// the ASCII font, 1 byte the lines (taken modulo 64), 1 byte the length of
// the first line's text, the text (up to its first NUL), then the first bytes
// of the Chinese font (the ASCII font holds them inverted); the rest of each
// file is zeros.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/startup.h"
#include "data/dataset.h"
#include "data/gb_text.h"
#include "decoder.h"
#include "fuzz_target.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "print/print_job.h"
#include "print/printer_buffer.h"
#include "screen/glyph_fonts.h"

namespace {

// Byte i of record r of `size` bytes. Records past the file's end, and those
// past the 32-bit record numbers, are blank.
std::uint8_t RecordByte(const FuzzFont& font, std::int64_t r, int size, int i) {
  if (r < 0 || r >= font.length / size || r >= std::numeric_limits<std::int32_t>::max()) return 0;
  return font.At(r * size + i);
}

// A line's dots, column by column: bit r of a column is the dot of row r
// (row 0 on top).
using Columns = std::vector<std::uint32_t>;

// The record of a GB2312 code in a 24x24 font of `length` bytes: the 752
// symbols of rows 0xA1..0xA8 first, the rows from 0xA9 in the font's last
// 534672 bytes. A font too long for 32-bit record numbers keeps the offset at
// which the last code's number still fits.
std::int64_t Record24(const std::uint8_t* code, std::int64_t length) {
  const std::int64_t index = (code[0] - 0xA9) * 94 + (code[1] - 0xA1);
  if (index < 0) return index + 8 * 94;
  constexpr std::int64_t kLargestIndex = (0xFE - 0xA9) * 94 + (0xFE - 0xA1);
  std::int64_t offset = (length - 534672) / 72;
  if (offset > std::numeric_limits<std::int32_t>::max() - kLargestIndex) {
    offset = std::numeric_limits<std::int32_t>::max() - kLargestIndex;
  }
  return index + offset;
}

// Record r of a font of 24-dot columns, `columns` columns of 3 bytes (the top
// dot of each byte its most significant bit), appended to out.
void AddColumnRecord(const FuzzFont& font, std::int64_t r, int size, int columns, Columns* out) {
  for (int c = 0; c < columns; ++c) {
    std::uint32_t column = 0;
    for (int row = 0; row < 24; ++row) {
      if ((RecordByte(font, r, size, 3 * c + row / 8) >> (7 - row % 8)) & 1) column |= 1u << row;
    }
    out->push_back(column);
  }
}

// The first line as the printer should print it, from the font files and the
// 16x16 main glyphs.
Columns ExpectedLine(int type, const std::uint8_t* text, const FuzzFont& chinese,
                     const FuzzFont& ascii) {
  Columns out;
  for (std::size_t i = 0; text[i] != 0;) {
    const bool wide = text[i] >= 0x80;
    if (wide && text[i + 1] == 0) break;
    const bool gb = wide && IsGbPair(text + i);
    const std::int64_t ascii_record = text[i] < 32 ? -1 : text[i] - 32;
    const std::size_t columns = out.size();
    if (type == kPrinterEpson24) {
      if (columns + (wide ? 24 : 12) > kPrinterBufferBytes / 3) break;
      if (wide) {
        AddColumnRecord(chinese, gb ? Record24(text + i, chinese.length) : -1, 72, 24, &out);
      } else {
        AddColumnRecord(ascii, ascii_record, 36, 12, &out);
      }
    } else if (type == kPrinterLaserJet) {
      // Rows of bytes: an ASCII glyph (12 columns) in a 16-dot cell, two
      // blank dots each side; a Chinese glyph in 24 dots.
      if (columns / 8 >= 137) break;
      if (wide) {
        AddColumnRecord(chinese, gb ? Record24(text + i, chinese.length) : -1, 72, 24, &out);
      } else {
        out.push_back(0);
        out.push_back(0);
        AddColumnRecord(ascii, ascii_record, 36, 12, &out);
        out.push_back(0);
        out.push_back(0);
      }
    } else {
      // 16-dot columns: ASCII.16 holds 8 columns of 2 bytes, the Chinese
      // glyph is the screen's (16 rows of 2 bytes).
      if (columns >= 1004) break;
      if (wide) {
        const std::uint8_t* glyph = MainGlyph(text + i);
        for (int c = 0; c < 16; ++c) {
          std::uint32_t column = 0;
          for (int row = 0; row < 16; ++row) {
            if ((glyph[2 * row + c / 8] >> (7 - c % 8)) & 1) column |= 1u << row;
          }
          out.push_back(column);
        }
      } else {
        for (int c = 0; c < 8; ++c) {
          std::uint32_t column = 0;
          for (int row = 0; row < 16; ++row) {
            if ((RecordByte(ascii, ascii_record, 16, 2 * c + row / 8) >> (7 - row % 8)) & 1) {
              column |= 1u << row;
            }
          }
          out.push_back(column);
        }
      }
    }
    i += wide ? 2 : 1;
  }
  return out;
}

bool Starts(const std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& prefix) {
  return at + prefix.size() <= bytes.size() &&
         std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

// The first line of the print file, after the set-up sequence, column by
// column; false when its commands are not where the driver puts them.
bool PrintedLine(int type, const std::vector<std::uint8_t>& bytes, Columns* out) {
  const ControlSequence set_up = SetUpSequence(type);
  std::size_t at = static_cast<std::size_t>(set_up.count);
  if (type == kPrinterEpson24) {
    if (!Starts(bytes, at, std::string("\x1b\\\x70\x00\x1b*\x27", 7)) || at + 9 > bytes.size()) {
      return false;
    }
    const std::size_t n = bytes[at + 7] + 256u * bytes[at + 8];
    at += 9;
    if (at + 3 * n > bytes.size()) return false;
    for (std::size_t c = 0; c < n; ++c) {
      std::uint32_t column = 0;
      for (int row = 0; row < 24; ++row) {
        if ((bytes[at + 3 * c + row / 8] >> (7 - row % 8)) & 1) column |= 1u << row;
      }
      out->push_back(column);
    }
    return true;
  }
  if (type == kPrinterLaserJet) {
    // 24 rows of ESC * b w W and w bytes.
    std::vector<std::uint8_t> rows;
    std::size_t w = 0;
    for (int row = 0; row < 24; ++row) {
      if (!Starts(bytes, at, "\x1b*b")) return false;
      at += 3;
      std::size_t width = 0;
      while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
        width = 10 * width + (bytes[at++] - '0');
      }
      if (!Starts(bytes, at, "W") || (row > 0 && width != w)) return false;
      w = width;
      at += 1;
      if (at + w > bytes.size()) return false;
      rows.insert(rows.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + w));
      at += w;
    }
    for (std::size_t x = 0; x < 8 * w; ++x) {
      std::uint32_t column = 0;
      for (int row = 0; row < 24; ++row) {
        if ((rows[row * w + x / 8] >> (7 - x % 8)) & 1) column |= 1u << row;
      }
      out->push_back(column);
    }
    return true;
  }
  // ESC L n, the upper band, CR LF, ESC J 21 LF, ESC L n, the lower band.
  if (!Starts(bytes, at, "\x1bL") || at + 4 > bytes.size()) return false;
  const std::size_t n = bytes[at + 2] + 256u * bytes[at + 3];
  const std::size_t upper = at + 4;
  const std::size_t second = upper + n + 2 + 4;
  if (second + 4 + n > bytes.size() || !Starts(bytes, upper + n, "\r\n\x1bJ\x15\n") ||
      !std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                  bytes.begin() + static_cast<std::ptrdiff_t>(second))) {
    return false;
  }
  const std::size_t lower = second + 4;
  for (std::size_t c = 0; c < n; ++c) {
    std::uint32_t column = 0;
    for (int row = 0; row < 16; ++row) {
      const std::uint8_t band = row < 8 ? bytes[upper + c] : bytes[lower + c];
      if ((band >> (7 - row % 8)) & 1) column |= 1u << row;
    }
    out->push_back(column);
  }
  return true;
}

std::vector<std::uint8_t> ReadWhole(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  DosFile* file = OpenFile(path.c_str(), OpenMode::kRead);
  FUZZ_CHECK(file != nullptr);
  std::uint8_t block[65536];
  std::size_t got;
  while ((got = ReadFile(file, block, sizeof block)) > 0)
    bytes.insert(bytes.end(), block, block + got);
  CloseFile(file);
  return bytes;
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  StartFuzzGraphics();
  FUZZ_CHECK(AllocatePrinterBuffer());
  UseVirtualClock(700000000);
}

}  // namespace

TAVILU_FUZZ_TARGET(printer_fonts) {
  Setup();
  FuzzInput input(data, size);
  const auto flags = static_cast<int>(input.Take(1));
  const int type = flags & 3;
  const bool fanti = (flags & 4) != 0;
  // Up to 2^40 bytes: far past any font, sparse on the disk.
  const auto chinese_length = static_cast<std::int64_t>(input.Take(5));
  const auto ascii_length = static_cast<std::int64_t>(input.Take(5));
  const auto lines = static_cast<int>(input.Take(1) % 64);
  std::size_t text_bytes = 0;
  const std::uint8_t* text_start = input.TakeBytes(input.Take(1), &text_bytes);
  std::vector<std::uint8_t> text(text_start, text_start + text_bytes);
  text.push_back(0);
  const std::size_t stored = input.rest_size();
  const FuzzFont chinese = MakeFuzzFont(chinese_length, input.rest(), stored, false);
  const FuzzFont ascii = MakeFuzzFont(ascii_length, input.rest(), stored, true);
  WriteFuzzFont(fanti ? "CCLIBF.24" : "CCLIB.24", chinese);
  WriteFuzzFont(type == kPrinterEpson9 ? "ASCII.16" : "ASCII.24", ascii);

  const std::int16_t saved_font = Header.MainFont;
  const std::int16_t saved_type = Header.PrinterType;
  Header.MainFont = static_cast<std::int16_t>(fanti ? 1 : 0);
  Header.PrinterType = static_cast<std::int16_t>(type);
  if (type == kPrinterEpson9) {
    // The 9-pin prints the screen's glyphs.
    WriteFuzzFont("CCLIB.16", chinese);
    WriteFuzzFont("CCLIBF.16", chinese);
    FUZZ_CHECK(OpenFonts(nullptr).empty());
  }
  DatasetName = "FUZZ.DAT";

  const std::string print_file = FuzzFolder() + "/PRINT.OUT";
  if (print_file.size() >= 59) {  // the room of the file name field
    std::fprintf(stderr, "fuzz: %s is too long a name to type; set a shorter TMPDIR\n",
                 print_file.c_str());
    std::exit(2);
  }
  const std::string keys = "F" + print_file + "\r";
  QueueKeys(keys.c_str(), static_cast<int>(keys.size()));
  const int started = StartPrintJob();
  if (type > kPrinterEpson9) {
    // No driver: no job and no print file.
    FUZZ_CHECK(started == 1);
    FUZZ_CHECK(access(print_file.c_str(), F_OK) != 0);
  } else {
    // Every font is there, whatever it holds: the job starts.
    FUZZ_CHECK(started == 0);
    FUZZ_CHECK(QueuedKeyCount() == 0);
    const char* first = reinterpret_cast<const char*>(text.data());
    // The first and last lines the text, the others one character, so that
    // the page breaks and the headers come at little cost.
    for (int k = 0; k <= lines; ++k) {
      FUZZ_CHECK(PrintLine(k == 0 || k == lines ? first : "x") == 0);
    }
    FUZZ_CHECK(EndPrintJob() == 0);

    const std::vector<std::uint8_t> bytes = ReadWhole(print_file);
    preview::DecodeResult result;
    std::string error;
    const bool decoded = preview::DecodePrintFile(
        bytes.data(), bytes.size(), [](const preview::Page&, std::string*) { return true; },
        &result, &error);
    if (!decoded) std::fprintf(stderr, "print-preview: %s\n", error.c_str());
    FUZZ_CHECK(decoded);
    FUZZ_CHECK(static_cast<int>(result.printer) == type);

    Columns printed;
    FUZZ_CHECK(PrintedLine(type, bytes, &printed));
    FUZZ_CHECK(printed == ExpectedLine(type, text.data(), chinese, ascii));
    unlink(print_file.c_str());
  }
  ClearQueuedKeys();
  if (type == kPrinterEpson9) CloseFonts();
  Header.MainFont = saved_font;
  Header.PrinterType = saved_type;
  return 0;
}
