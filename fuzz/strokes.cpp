// STROKES.DIC: OpenStrokeFile on any file, then LoadStrokes of the code
// given, of the first slot whose index entry holds a record, and of the code
// again. A file opens only with a sound header; a lookup gives strokes that
// keep the reader's promises, or false and nothing; and a damaged record
// leaves the file usable: the code gives the same answer the second time.
//
// Input: 2 bytes the code (its first byte, then its second), then the bytes
// of STROKES.DIC.
#include "data/strokes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_target.h"

namespace {

// The index: a slot for every code of rows 0xB0..0xF7, cells 0xA1..0xFE,
// then the offset past the last record.
constexpr int kSlots = 72 * 94;
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kRecordsStart = kHeaderBytes + 4 * (kSlots + 1);

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool OnGrid(StrokePoint p) {
  return p.x >= 0 && p.x < kStrokeGrid && p.y >= 0 && p.y < kStrokeGrid;
}

// LoadStrokes, handed a vector that is not empty, and what it promises: on
// true at least one stroke, each an outline of at least one segment that
// ends at its start and a centre line of at least one point, every point on
// the grid; on false an empty vector.
bool CheckedLoad(const std::uint8_t* code, std::vector<CharacterStroke>* strokes) {
  strokes->assign(2, CharacterStroke{});
  if (!LoadStrokes(code, strokes)) {
    FUZZ_CHECK(strokes->empty());
    return false;
  }
  FUZZ_CHECK(!strokes->empty());
  for (const CharacterStroke& stroke : *strokes) {
    FUZZ_CHECK(OnGrid(stroke.start));
    FUZZ_CHECK(!stroke.outline.empty());
    for (const OutlineSegment& segment : stroke.outline) {
      if (segment.curve) FUZZ_CHECK(OnGrid(segment.control));
      FUZZ_CHECK(OnGrid(segment.to));
    }
    FUZZ_CHECK(stroke.outline.back().to == stroke.start);
    FUZZ_CHECK(!stroke.median.empty());
    for (StrokePoint p : stroke.median) FUZZ_CHECK(OnGrid(p));
  }
  return true;
}

// The code of the first slot whose offsets in the file's index differ; the
// first slot's code when there is none or the file is shorter than its index.
void FirstRecordCode(const std::uint8_t* file, std::size_t size, std::uint8_t* code) {
  int slot = 0;
  if (size >= kRecordsStart) {
    for (int n = 0; n < kSlots; ++n) {
      const std::uint8_t* at = file + kHeaderBytes + 4 * static_cast<std::size_t>(n);
      if (Le32(at) != Le32(at + 4)) {
        slot = n;
        break;
      }
    }
  }
  code[0] = static_cast<std::uint8_t>(0xB0 + slot / 94);
  code[1] = static_cast<std::uint8_t>(0xA1 + slot % 94);
}

}  // namespace

TAVILU_FUZZ_TARGET(strokes) {
  FuzzInput input(data, size);
  std::uint8_t code[2];
  code[0] = static_cast<std::uint8_t>(input.Take(1));
  code[1] = static_cast<std::uint8_t>(input.Take(1));
  const std::uint8_t* file = input.rest();
  const std::size_t file_size = input.rest_size();
  WriteFuzzFile("STROKES.DIC", file, file_size);

  const std::string message = OpenStrokeFile();
  const bool opened = message.empty();
  FUZZ_CHECK(opened || message == "File STROKES.DIC is damaged");
  if (opened) {
    // Only a header of the format opens: its magic, and the file's length.
    FUZZ_CHECK(file_size >= kRecordsStart);
    FUZZ_CHECK(file[0] == 'S' && file[1] == 'T' && file[2] == 'R' && file[3] == 'K');
    FUZZ_CHECK(Le32(file + 12) == file_size);
  }

  std::vector<CharacterStroke> first;
  const bool found = CheckedLoad(code, &first);
  FUZZ_CHECK(opened || !found);

  std::uint8_t other[2];
  FirstRecordCode(file, file_size, other);
  std::vector<CharacterStroke> strokes;
  const bool other_found = CheckedLoad(other, &strokes);
  FUZZ_CHECK(opened || !other_found);

  std::vector<CharacterStroke> again;
  FUZZ_CHECK(CheckedLoad(code, &again) == found);
  FUZZ_CHECK(first == again);

  CloseStrokeFile();
  return 0;
}
