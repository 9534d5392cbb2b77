// Shared ground of the print tests: graphics, generated 16x16 fonts and the
// tiny dictionary of the input tests, generated printer fonts (ASCII.24,
// ASCII.16, CCLIB.24, CCLIBF.24) in the temporary current folder, the
// PrinterBuffer, and a ByteWriter that keeps what it is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/startup.h"
#include "input/input_fixture.h"
#include "platform/clock.h"
#include "platform/printer.h"
#include "print/byte_writers.h"
#include "print/print_job.h"
#include "print/printer_buffer.h"
#include "support/harness.h"

// Record g of a generated printer font of `size`-byte records: bytes 0 and 1
// name the record and the font, the rest a scramble over the whole cell.
inline std::vector<std::uint8_t> FixtureRecord(int salt, std::int32_t g, int size) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::uint32_t h = static_cast<std::uint32_t>(g) * 2246822519u +
                    static_cast<std::uint32_t>(salt) * 3266489917u + 7u;
  for (int i = 0; i < size; ++i) {
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(h >> 8);
  }
  bytes[0] = static_cast<std::uint8_t>(g & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(((g >> 8) & 0x3F) | (salt << 6));
  return bytes;
}

inline void WritePrinterFont(const char* name, std::int32_t records, int size, int salt) {
  std::FILE* f = std::fopen(name, "wb");
  ASSERT_NE(f, nullptr) << name;
  for (std::int32_t g = 0; g < records; ++g) {
    const auto bytes = FixtureRecord(salt, g, size);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
  }
  std::fclose(f);
}

// Salts of the generated printer fonts.
constexpr int kAscii24Salt = 2;
constexpr int kAscii16Salt = 3;
constexpr int kChinese24Salt = 0;  // CCLIB.24
constexpr int kFanti24Salt = 1;    // CCLIBF.24
// The full 87 rows, as share/ has them: GlyphOffset24 752.
constexpr std::int32_t kChinese24Glyphs = 8178;

// The record of a code in a 24x24 font of kChinese24Glyphs records.
inline std::int32_t Record24Of(const std::string& code) {
  const auto row = static_cast<std::uint8_t>(code[0]);
  const auto cell = static_cast<std::uint8_t>(code[1]);
  return (row - 0xA1) * 94 + (cell - 0xA1);
}

// Dot (column c, row r) of a 24-dot column record: 3 bytes a column, the top
// dot of each byte in its most significant bit.
inline bool ColumnDot(const std::vector<std::uint8_t>& record, int c, int r) {
  return ((record[static_cast<std::size_t>(3 * c + r / 8)] >> (7 - r % 8)) & 1) != 0;
}

// Dot (column c, row r) of a 16x16 row glyph.
inline bool RowGlyphDot(const std::vector<std::uint8_t>& glyph, int c, int r) {
  return ((glyph[static_cast<std::size_t>(2 * r + c / 8)] >> (7 - c % 8)) & 1) != 0;
}

inline std::string Bytes(const std::vector<std::uint8_t>& v) {
  return std::string(v.begin(), v.end());
}

// The ASCII text of a row of a screen (white on blue), '?' for other cells,
// trailing blanks cut.
inline std::string AsciiRow(const Framebuffer& fb, int row) {
  std::string text;
  for (int col = 0; col < ScreenColumns; ++col) {
    char found = '?';
    for (int ch = 0x20; ch < 0x7F && found == '?'; ++ch) {
      const auto* bits = kFont8x8[ch];
      bool same = true;
      for (int r = 1; r < 12 && same; ++r) {
        for (int c = 0; c < 8 && same; ++c) {
          const bool ink = r >= 4 && ((bits[r - 4] >> (7 - c)) & 1);
          same = fb.At(8 * col + c, 16 * row + r) == (ink ? 15 : 1);
        }
      }
      if (same) found = static_cast<char>(ch);
    }
    text += found;
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class PrintTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    ASSERT_TRUE(AllocatePrinterBuffer());
    WritePrinterFont("ASCII.24", 96, 36, kAscii24Salt);
    WritePrinterFont("ASCII.16", 96, 16, kAscii16Salt);
    WritePrinterFont("CCLIB.24", kChinese24Glyphs, 72, kChinese24Salt);
    WritePrinterFont("CCLIBF.24", kChinese24Glyphs, 72, kFanti24Salt);
    DatasetName = "MINE.DAT";
    SetPrinterDestination("");
    SetPrinterFaults("");
    SetWriteFailureAfter(-1);
    captured_.clear();
    failing_call_ = -1;
    calls_ = 0;
    std::int64_t start = 0;
    ASSERT_TRUE(ParseClock("1992-03-07T09:00:00", &start));
    UseVirtualClock(start);
  }

  // What the backend showed at its last key wait or pause.
  static const Framebuffer& Shown() {
    return dynamic_cast<NoKeysBackend&>(CurrentBackend()).Shown();
  }

  void TearDown() override {
    // A job a test left open is ended without a trace on the port.
    CloseFile(Chinese24File);
    CloseFile(Ascii24File);
    CloseFile(Ascii16File);
    CloseFile(PrintFile);
    Chinese24File = Ascii24File = Ascii16File = PrintFile = nullptr;
    SetWriteFailureAfter(-1);
    SetPrinterDestination("");
    SetPrinterFaults("");
    ReleasePrinterBuffer();
    DatasetName.clear();
    InputTest::TearDown();
  }

  // Starts a job of the printer type into a new print file (JOBn.OUT, or the
  // name given): true when it started.
  static bool StartFileJob(int printer_type, std::string name = "") {
    static int jobs = 0;
    if (name.empty()) name = "JOB" + std::to_string(++jobs);
    Header.PrinterType = static_cast<std::int16_t>(printer_type);
    Queue("F" + name + "\r");
    return StartPrintJob() == 0;
  }

  // The job's bytes go to captured_ from here on; send number failing_call_
  // (from 0), when set, fails and keeps nothing, the others go through.
  static void Capture() {
    ByteWriter = CaptureWriter;
    calls_ = 0;
  }

  static int CaptureWriter(const std::uint8_t* bytes, int count) {
    if (calls_++ == failing_call_) return 1;
    captured_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    return 0;
  }

  static std::string Render(LineRendererRoutine renderer, const std::string& line) {
    captured_.clear();
    EXPECT_EQ(renderer(line.c_str()), 0) << Printable(line);
    return captured_;
  }

  static std::string FileBytes(const std::string& name) {
    return PathExists(name) ? ReadWholeFile(name) : "<missing>";
  }

  static inline std::string captured_;
  static inline int failing_call_ = -1;
  static inline int calls_ = 0;
};
