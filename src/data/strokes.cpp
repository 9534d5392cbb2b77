// STROKES.DIC: the header read at opening, then one index slot and one record
// a lookup. share/README.md describes the format; tools/data/strokes.py
// writes it.
#include "data/strokes.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace {

constexpr char kStrokeFileName[] = "STROKES.DIC";
constexpr std::uint8_t kMagic[4] = {'S', 'T', 'R', 'K'};
constexpr int kVersion = 1;

// The index has a slot for every code of the hanzi rows 0xB0..0xF7, cells
// 0xA1..0xFE, and one more: slot n's record runs from offset n to offset
// n + 1, and is absent where the two are equal.
constexpr int kFirstRow = 0xB0;
constexpr int kRows = 72;
constexpr int kFirstCell = 0xA1;
constexpr int kCells = 94;
constexpr int kSlots = kRows * kCells;
constexpr std::int64_t kHeaderBytes = 16;
constexpr std::int64_t kRecordsStart = kHeaderBytes + 4 * (kSlots + 1);

// No record of the real file comes near this (the longest is about 1.3 KB);
// a longer one is taken for damage rather than read into memory.
constexpr std::int64_t kMaxRecordBytes = 65536;

// The fixed Exp-Golomb orders of the counts and the start points, where
// outline and centre-line residuals have an order of their own per stroke.
constexpr int kCountOrder = 3;
constexpr int kSegmentOrder = 4;
constexpr int kMedianOrder = 1;
constexpr int kStartOrder = 6;
constexpr int kStartPrediction = 512;
constexpr int kControlStep = 2;
constexpr int kLongestCode = 20;  // leading zero bits of a code, at most

DosFile* stroke_file = nullptr;
std::int64_t stroke_file_bytes = 0;

std::uint32_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

// Reads exactly `bytes` at `offset`; false when the file holds fewer there
// (ReadFile reads on until it has them all or the file ends).
bool ReadAt(std::int64_t offset, std::uint8_t* buffer, std::size_t bytes) {
  return SeekFile(stroke_file, offset) && ReadFile(stroke_file, buffer, bytes) == bytes;
}

// The bits of one record, most significant first. A read past the record's
// end fails, and every read after a failure gives 0 and fails too, so that a
// decoder may check failed() once per item.
class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t bytes) : data_(data), bits_(8 * bytes) {}

  bool failed() const { return failed_; }
  std::size_t left() const { return bits_ - at_; }

  // n bits, n at most 63.
  std::uint64_t Bits(int n) {
    if (failed_ || static_cast<std::size_t>(n) > left()) return Fail();
    std::uint64_t value = 0;
    for (int i = 0; i < n; ++i, ++at_) {
      value = value << 1 | ((data_[at_ >> 3] >> (7 - (at_ & 7))) & 1);
    }
    return value;
  }

  // An Exp-Golomb code of order k: z zero bits, then the z + 1 + k bits of
  // value + 2^k.
  std::uint64_t ExpGolomb(int k) {
    int zeros = 0;
    while (Bits(1) == 0) {
      if (failed_ || ++zeros > kLongestCode) return Fail();
    }
    const std::uint64_t rest = Bits(zeros + k);
    if (failed_) return 0;
    return ((std::uint64_t{1} << (zeros + k)) | rest) - (std::uint64_t{1} << k);
  }

  // A signed value, zigzag-coded: 0, -1, 1, -2, ... as 0, 1, 2, 3, ...
  std::int64_t Signed(int k) {
    const std::uint64_t u = ExpGolomb(k);
    const auto half = static_cast<std::int64_t>(u >> 1);
    return (u & 1) != 0 ? -half - 1 : half;
  }

 private:
  std::uint64_t Fail() {
    failed_ = true;
    return 0;
  }

  const std::uint8_t* data_;
  std::size_t bits_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

bool OnGrid(std::int64_t x, std::int64_t y, StrokePoint* p) {
  if (x < 0 || x >= kStrokeGrid || y < 0 || y >= kStrokeGrid) return false;
  p->x = static_cast<std::int16_t>(x);
  p->y = static_cast<std::int16_t>(y);
  return true;
}

// One stroke from the bits; `previous_start` is the point its start is
// coded against, and becomes its start. The vectors grow only as the bits
// are read, so that no count read from the record decides what is allocated.
bool DecodeStroke(BitReader& bits, StrokePoint* previous_start, CharacterStroke* stroke) {
  const std::uint64_t segment_count = bits.ExpGolomb(kSegmentOrder) + 1;
  const std::uint64_t median_count = bits.ExpGolomb(kMedianOrder) + 1;
  // A segment takes a bit for its kind, a median point at least two.
  if (bits.failed() || segment_count > bits.left() || median_count > bits.left() / 2) {
    return false;
  }
  std::vector<bool> curve;
  for (std::uint64_t n = 0; n < segment_count; ++n) curve.push_back(bits.Bits(1) != 0);
  const int outline_order = static_cast<int>(bits.Bits(3));
  const int median_order = static_cast<int>(bits.Bits(3));
  const std::int64_t start_x = previous_start->x + bits.Signed(kStartOrder);
  const std::int64_t start_y = previous_start->y + bits.Signed(kStartOrder);
  if (bits.failed() || !OnGrid(start_x, start_y, &stroke->start)) return false;
  *previous_start = stroke->start;

  // Each outline point is predicted from the two before it; a control
  // point's residuals count in steps of kControlStep.
  StrokePoint p1 = stroke->start;
  StrokePoint p2 = stroke->start;
  auto next_point = [&](int step, StrokePoint* p) {
    const std::int64_t px = p1.x + ((p1.x - p2.x) >> 1);
    const std::int64_t py = p1.y + ((p1.y - p2.y) >> 1);
    const std::int64_t x = px + step * bits.Signed(outline_order);
    const std::int64_t y = py + step * bits.Signed(outline_order);
    if (bits.failed() || !OnGrid(x, y, p)) return false;
    p2 = p1;
    p1 = *p;
    return true;
  };
  for (std::uint64_t n = 0; n < segment_count; ++n) {
    OutlineSegment segment;
    segment.curve = curve[n];
    if (segment.curve && !next_point(kControlStep, &segment.control)) return false;
    if (n + 1 == segment_count) {
      segment.to = stroke->start;  // the outline closes where it began
    } else if (!next_point(1, &segment.to)) {
      return false;
    }
    stroke->outline.push_back(segment);
  }

  StrokePoint before = stroke->start;
  for (std::uint64_t n = 0; n < median_count; ++n) {
    const std::int64_t x = before.x + bits.Signed(median_order);
    const std::int64_t y = before.y + bits.Signed(median_order);
    if (bits.failed() || !OnGrid(x, y, &before)) return false;
    stroke->median.push_back(before);
  }
  return true;
}

// A whole record: the strokes, then nothing but the zero bits that fill its
// last byte.
bool DecodeRecord(const std::uint8_t* data, std::size_t bytes,
                  std::vector<CharacterStroke>* strokes) {
  BitReader bits(data, bytes);
  const std::uint64_t count = bits.ExpGolomb(kCountOrder) + 1;
  if (bits.failed() || count > bits.left()) return false;
  StrokePoint previous_start{kStartPrediction, kStartPrediction};
  for (std::uint64_t n = 0; n < count; ++n) {
    strokes->emplace_back();
    if (!DecodeStroke(bits, &previous_start, &strokes->back())) return false;
  }
  const int rest = static_cast<int>(bits.left());
  return rest < 8 && bits.Bits(rest) == 0 && !bits.failed();
}

}  // namespace

std::string OpenStrokeFile() {
  CloseStrokeFile();
  stroke_file = OpenDataFile(kStrokeFileName);
  if (stroke_file == nullptr) return "File STROKES.DIC not found";
  // The header: magic, version, grid, the rows and cells of the index, and
  // the length of the whole file.
  std::uint8_t header[kHeaderBytes];
  const std::int64_t length = FileLength(stroke_file);
  const bool sound = ReadAt(0, header, sizeof header) && header[0] == kMagic[0] &&
                     header[1] == kMagic[1] && header[2] == kMagic[2] && header[3] == kMagic[3] &&
                     Le16(header + 4) == kVersion && Le16(header + 6) == kStrokeGrid &&
                     header[8] == kFirstRow && header[9] == kRows && header[10] == kFirstCell &&
                     header[11] == kCells && Le32(header + 12) == length && length >= kRecordsStart;
  if (!sound) {
    CloseStrokeFile();
    return "File STROKES.DIC is damaged";
  }
  stroke_file_bytes = length;
  return {};
}

void CloseStrokeFile() {
  CloseFile(stroke_file);
  stroke_file = nullptr;
  stroke_file_bytes = 0;
}

bool LoadStrokes(const std::uint8_t* code, std::vector<CharacterStroke>* strokes) {
  strokes->clear();
  if (stroke_file == nullptr) return false;
  const int row = code[0];
  const int cell = code[1];
  if (row < kFirstRow || row >= kFirstRow + kRows || cell < kFirstCell ||
      cell >= kFirstCell + kCells) {
    return false;
  }
  const int slot = (row - kFirstRow) * kCells + (cell - kFirstCell);
  std::uint8_t offsets[8];
  if (!ReadAt(kHeaderBytes + 4 * std::int64_t{slot}, offsets, sizeof offsets)) return false;
  const std::int64_t begin = Le32(offsets);
  const std::int64_t end = Le32(offsets + 4);
  if (begin < kRecordsStart || end < begin || end > stroke_file_bytes ||
      end - begin > kMaxRecordBytes || begin == end) {
    return false;
  }
  std::vector<std::uint8_t> record(static_cast<std::size_t>(end - begin));
  std::vector<CharacterStroke> decoded;
  if (!ReadAt(begin, record.data(), record.size()) ||
      !DecodeRecord(record.data(), record.size(), &decoded)) {
    return false;
  }
  *strokes = std::move(decoded);
  return true;
}
