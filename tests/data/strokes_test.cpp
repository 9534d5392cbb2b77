// The STROKES.DIC reader on small files written here: records decode to the
// strokes written (and one written by tools/data/strokes.py itself), codes
// outside the index and empty slots hold nothing, a missing file or a damaged
// header is refused at opening, and damaged index slots and records give no
// strokes while the rest of the file still loads.
#include "data/strokes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "support/harness.h"

using namespace std::string_literals;

namespace {

// The index of STROKES.DIC: a slot for every code of rows 0xB0..0xF7, cells
// 0xA1..0xFE, and the offset past the last record.
constexpr int kSlots = 72 * 94;
constexpr std::size_t kRecordsStart = 16 + 4 * (kSlots + 1);
constexpr std::size_t kMaxRecordBytes = 65536;

const char kDamaged[] = "File STROKES.DIC is damaged";

// The bits of a record, most significant first, as tools/data/strokes.py
// writes them.
class BitWriter {
 public:
  void Put(std::uint64_t value, int n) {
    for (int i = n - 1; i >= 0; --i) bits_.push_back(((value >> i) & 1) != 0);
  }
  void Zeros(int n) { bits_.insert(bits_.end(), static_cast<std::size_t>(n), false); }

  // Exp-Golomb of order k: a zero bit for each bit of value + 2^k beyond its
  // first k + 1, then value + 2^k.
  void ExpGolomb(std::uint64_t value, int k) {
    const std::uint64_t u = value + (std::uint64_t{1} << k);
    const int length = std::bit_width(u);
    Zeros(length - 1 - k);
    Put(u, length);
  }
  // Zigzag: 0, -1, 1, -2, ... as 0, 1, 2, 3, ...
  void Signed(std::int64_t value, int k) {
    ExpGolomb(static_cast<std::uint64_t>(value >= 0 ? 2 * value : -2 * value - 1), k);
  }

  std::size_t size() const { return bits_.size(); }
  // The bits, zero bits to the end of the last byte.
  std::string Bytes() const {
    std::string bytes((bits_.size() + 7) / 8, '\0');
    for (std::size_t n = 0; n < bits_.size(); ++n) {
      if (bits_[n]) bytes[n / 8] = static_cast<char>(bytes[n / 8] | (0x80 >> (n % 8)));
    }
    return bytes;
  }

 private:
  std::vector<bool> bits_;
};

StrokePoint P(int x, int y) { return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; }
OutlineSegment L(int x, int y) { return {false, {}, P(x, y)}; }
OutlineSegment Q(int cx, int cy, int x, int y) { return {true, P(cx, cy), P(x, y)}; }

// The Exp-Golomb orders of a stroke's outline and centre-line residuals.
struct Orders {
  int outline;
  int median;
};

// One stroke's bits; its start is coded from `from`. Each outline point is
// coded against the prediction p1 + (p1 - p2) >> 1 of the two points before
// it, a control point in steps of 2; the last segment's end is the start and
// is not written. Points off the grid are written as given.
void WriteStroke(BitWriter* w, const CharacterStroke& stroke, StrokePoint from, Orders k) {
  w->ExpGolomb(stroke.outline.size() - 1, 4);
  w->ExpGolomb(stroke.median.size() - 1, 1);
  for (const OutlineSegment& segment : stroke.outline) w->Put(segment.curve ? 1 : 0, 1);
  w->Put(static_cast<std::uint64_t>(k.outline), 3);
  w->Put(static_cast<std::uint64_t>(k.median), 3);
  w->Signed(stroke.start.x - from.x, 6);
  w->Signed(stroke.start.y - from.y, 6);
  StrokePoint p1 = stroke.start;
  StrokePoint p2 = stroke.start;
  auto point = [&](StrokePoint p, int step) {
    const int dx = p.x - (p1.x + ((p1.x - p2.x) >> 1));
    const int dy = p.y - (p1.y + ((p1.y - p2.y) >> 1));
    if (dx % step != 0 || dy % step != 0) {
      ADD_FAILURE() << "point " << p.x << "," << p.y << " is off the steps of its prediction";
    }
    w->Signed(dx / step, k.outline);
    w->Signed(dy / step, k.outline);
    p2 = p1;
    p1 = p;
  };
  for (std::size_t n = 0; n < stroke.outline.size(); ++n) {
    if (stroke.outline[n].curve) point(stroke.outline[n].control, 2);
    if (n + 1 < stroke.outline.size()) point(stroke.outline[n].to, 1);
  }
  StrokePoint before = stroke.start;
  for (StrokePoint p : stroke.median) {
    w->Signed(p.x - before.x, k.median);
    w->Signed(p.y - before.y, k.median);
    before = p;
  }
}

struct Character {
  std::string code;
  std::vector<CharacterStroke> strokes;
  std::vector<Orders> orders;  // one a stroke

  BitWriter Bits() const {
    BitWriter w;
    w.ExpGolomb(strokes.size() - 1, 3);
    StrokePoint from = P(512, 512);
    for (std::size_t n = 0; n < strokes.size(); ++n) {
      WriteStroke(&w, strokes[n], from, orders[n]);
      from = strokes[n].start;
    }
    return w;
  }
  std::string Record() const { return Bits().Bytes(); }
};

// A line outline whose points lie on the edges of the grid.
const Character kCorners = {"\xB0\xA1",
                            {{P(0, 0),
                              {L(1023, 0), L(1023, 1023), L(0, 1023), L(0, 0)},
                              {P(0, 0), P(1023, 1023), P(0, 1023)}}},
                            {{0, 7}}};

const Character kLine = {"\xD2\xBB",
                         {{P(120, 480),
                           {L(900, 470), L(905, 520), L(118, 530), L(120, 480)},
                           {P(130, 500), P(890, 498)}}},
                         {{3, 4}}};

// Two strokes with quadratic segments (a stroke's first and its last among
// them), each outline point predicted from the two before it; the second
// start is coded from the first's.
const Character kCurves = {
    "\xB0\xFE",
    {{P(300, 150),
      {Q(340, 96, 380, 160), L(395, 600), Q(350, 700, 300, 150)},
      {P(330, 160), P(385, 380), P(370, 590), P(368, 599)}},
     {P(700, 300), {Q(650, 420, 710, 440), L(700, 300)}, {P(705, 310), P(708, 430)}}},
    {{5, 6}, {2, 0}}};

// A record as tools/data/strokes.py's encode_record wrote it, from these two
// strokes (its own choice of orders; odd negative steps between outline
// points, where the prediction's halving rounds down).
const std::string kGeneratorCode = "\xB1\xA1";
const std::string kGeneratorRecord =
    "\x99\xa2\xc8\x2a\xf3\xce\x09\xa1\xba\xdb\xd4\xe0\x19\xd5\x42\x1e\xe7\x48\x04"
    "\xf3\x21\xf0\x5d\x2c\x76\x20\xc1\x56\x42\x16\x26\x53\x2e\x60\xe5\x01\x12\x00"s;
const std::vector<CharacterStroke> kGeneratorStrokes = {
    {P(200, 300),
     {L(500, 280), Q(620, 262, 677, 301), L(506, 333), Q(300, 341, 200, 300)},
     {P(250, 300), P(400, 295), P(640, 310)}},
    {P(430, 610), {L(432, 900), L(470, 905), L(430, 610)}, {P(450, 620), P(451, 890)}}};

// The strokes as text, for comparison and for the messages of a failure.
std::string Text(const std::vector<CharacterStroke>& strokes) {
  auto point = [](StrokePoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
  std::string text;
  for (const CharacterStroke& stroke : strokes) {
    text += "start " + point(stroke.start) + ":";
    for (const OutlineSegment& segment : stroke.outline) {
      text += segment.curve ? " Q " + point(segment.control) + " " : " L ";
      text += point(segment.to);
    }
    text += "; median";
    for (StrokePoint p : stroke.median) text += " " + point(p);
    text += "\n";
  }
  return text;
}

const char kNothing[] = "(nothing)";

void PutLe(std::string* out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void SetLe32(std::string* file, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 4; ++i) (*file)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

int Slot(const std::string& code) {
  return (static_cast<std::uint8_t>(code[0]) - 0xB0) * 94 +
         (static_cast<std::uint8_t>(code[1]) - 0xA1);
}

// Where the index holds the offset of slot n.
std::size_t OffsetAt(int slot) { return 16 + 4 * static_cast<std::size_t>(slot); }

// A STROKES.DIC with each record at the slot of its code, the others empty.
std::string StrokeFile(const std::vector<std::pair<std::string, std::string>>& records) {
  std::vector<std::string> slots(kSlots);
  for (const auto& [code, record] : records) slots[Slot(code)] = record;
  std::string index;
  std::string body;
  for (const std::string& record : slots) {
    PutLe(&index, kRecordsStart + body.size(), 4);
    body += record;
  }
  PutLe(&index, kRecordsStart + body.size(), 4);
  std::string file = "STRK";
  PutLe(&file, 1, 2);          // version
  PutLe(&file, 1024, 2);       // grid
  file += "\xB0\x48\xA1\x5E";  // first row, 72 rows, first cell, 94 cells
  PutLe(&file, kRecordsStart + body.size(), 4);
  return file + index + body;
}

// The sound characters of the fixture: the test's own at their codes, the
// generator's record at the start of the row after the curves', and the line
// once more in the last slot, whose record ends at the index's last offset.
const std::string kLastCode = "\xF7\xFE";
struct Sound {
  std::string code;
  std::vector<CharacterStroke> strokes;
  std::string record;
};
std::vector<Sound> SoundCharacters() {
  return {{kCorners.code, kCorners.strokes, kCorners.Record()},
          {kCurves.code, kCurves.strokes, kCurves.Record()},
          {kGeneratorCode, kGeneratorStrokes, kGeneratorRecord},
          {kLine.code, kLine.strokes, kLine.Record()},
          {kLastCode, kLine.strokes, kLine.Record()}};
}

class StrokeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    // Data files are looked for in the current directory first.
    std::filesystem::current_path(dir_.path());
    std::filesystem::create_directory(share_);
    SetShareFolder(share_);
  }
  void TearDown() override {
    CloseStrokeFile();
    SetShareFolder("");
    std::filesystem::current_path(old_dir_);
  }

  // OpenStrokeFile's message on a STROKES.DIC of these bytes.
  std::string Open(const std::string& bytes) {
    WriteWholeFile(share_ + "/STROKES.DIC", bytes);
    return OpenStrokeFile();
  }

  // What LoadStrokes gives for the code: the strokes, kNothing when it gives
  // false with the vector emptied (it is handed one that is not).
  static std::string Loaded(const std::string& code) {
    std::vector<CharacterStroke> strokes(2);
    const bool found = LoadStrokes(reinterpret_cast<const std::uint8_t*>(code.data()), &strokes);
    if (found) return Text(strokes);
    return strokes.empty() ? kNothing : "false, yet " + std::to_string(strokes.size()) + " strokes";
  }

  static std::string Hex(const std::string& code) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : code) {
      hex += digits[c >> 4];
      hex += digits[c & 15];
    }
    return hex;
  }

  void ExpectNothingOfTheSoundCodes(const std::string& why) const {
    for (const Sound& c : sound_) EXPECT_EQ(Loaded(c.code), kNothing) << why << ", " << Hex(c.code);
  }

  std::string SoundFile() const {
    std::vector<std::pair<std::string, std::string>> records;
    for (const Sound& c : sound_) records.emplace_back(c.code, c.record);
    return StrokeFile(records);
  }

  const std::vector<Sound> sound_ = SoundCharacters();
  TempDir dir_;
  std::string share_ = dir_.File("share");
  std::filesystem::path old_dir_;
};

TEST_F(StrokeFileTest, RecordsDecodeToTheStrokesWritten) {
  ASSERT_EQ(Open(SoundFile()), "");
  // Twice over, in different orders: a lookup depends on nothing before it.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t n = 0; n < sound_.size(); ++n) {
      const Sound& c = sound_[pass == 0 ? n : sound_.size() - 1 - n];
      EXPECT_EQ(Loaded(c.code), Text(c.strokes)) << Hex(c.code);
    }
  }
}

TEST_F(StrokeFileTest, CodesOutsideTheIndexAndEmptySlotsHoldNothing) {
  ASSERT_EQ(Open(SoundFile()), "");
  const std::string codes[] = {
      // outside the index
      "\xAF\xFE", "\xF8\xA1", "\xB0\xA0", "\xB0\xFF", "\xF7\xFF", "\xA1\xA1", "\x00\x00"s,
      "\xFF\xFF", "\xB1\xA0", "\xF7\xA0",
      // empty slots beside the records, and at the start of the row after one
      "\xB0\xA2", "\xB0\xFD", "\xB1\xA2", "\xD2\xBA", "\xD2\xBC", "\xF7\xFD"};
  for (const std::string& code : codes) EXPECT_EQ(Loaded(code), kNothing) << Hex(code);

  ASSERT_EQ(Open(StrokeFile({})), "");  // no record at all: a sound file too
  ExpectNothingOfTheSoundCodes("no records");
}

TEST_F(StrokeFileTest, WithoutTheFileEveryLookupFindsNothing) {
  ASSERT_EQ(Open(SoundFile()), "");
  SetShareFolder(dir_.File("nowhere"));
  EXPECT_EQ(OpenStrokeFile(), "File STROKES.DIC not found");
  ExpectNothingOfTheSoundCodes("no file");

  SetShareFolder(share_);
  ASSERT_EQ(OpenStrokeFile(), "");
  CloseStrokeFile();
  ExpectNothingOfTheSoundCodes("closed");
}

TEST_F(StrokeFileTest, ADamagedHeaderIsRefusedAtOpening) {
  struct Case {
    const char* what;
    std::function<void(std::string*)> damage;
  };
  const Case cases[] = {
      {"magic", [](std::string* f) { (*f)[3] = 'L'; }},
      {"version 2", [](std::string* f) { (*f)[4] = 2; }},
      {"version 257", [](std::string* f) { (*f)[5] = 1; }},
      {"grid 512", [](std::string* f) { (*f)[7] = 2; }},
      {"grid 1025", [](std::string* f) { (*f)[6] = 1; }},
      {"first row", [](std::string* f) { (*f)[8] = '\xA1'; }},
      {"rows", [](std::string* f) { (*f)[9] = 71; }},
      {"first cell", [](std::string* f) { (*f)[10] = '\xA0'; }},
      {"cells", [](std::string* f) { (*f)[11] = 95; }},
      {"length one more", [](std::string* f) { SetLe32(f, 12, f->size() + 1); }},
      {"length one less", [](std::string* f) { SetLe32(f, 12, f->size() - 1); }},
      {"a byte after the length", [](std::string* f) { f->push_back('\0'); }},
      {"a byte less than the length", [](std::string* f) { f->pop_back(); }},
      {"shorter than the index",
       [](std::string* f) {
         f->resize(kRecordsStart - 1);
         SetLe32(f, 12, f->size());
       }},
      {"only the header",
       [](std::string* f) {
         f->resize(16);
         SetLe32(f, 12, 16);
       }},
      {"cut in the header", [](std::string* f) { f->resize(11); }},
      {"empty", [](std::string* f) { f->clear(); }},
  };
  for (const Case& c : cases) {
    // A sound file first: the damaged one must not leave it open.
    ASSERT_EQ(Open(SoundFile()), "") << c.what;
    std::string file = SoundFile();
    c.damage(&file);
    EXPECT_EQ(Open(file), kDamaged) << c.what;
    ExpectNothingOfTheSoundCodes(c.what);
  }
}

TEST_F(StrokeFileTest, DamagedIndexSlotsGiveNothingAndTheOthersStillLoad) {
  const int slot = Slot(kLine.code);
  struct Case {
    const char* what;
    std::string code;  // of the slot damaged
    std::function<void(std::string*)> damage;
  };
  const Case cases[] = {
      {"end before begin", kLine.code,
       [&](std::string* f) {
         const std::string begin = f->substr(OffsetAt(slot), 4);
         f->replace(OffsetAt(slot), 4, f->substr(OffsetAt(slot + 1), 4));
         f->replace(OffsetAt(slot + 1), 4, begin);
       }},
      {"begin in the index", kLine.code,
       [&](std::string* f) { SetLe32(f, OffsetAt(slot), kRecordsStart - 4); }},
      {"begin 0", kLine.code, [&](std::string* f) { SetLe32(f, OffsetAt(slot), 0); }},
      {"end past the file", kLine.code,
       [&](std::string* f) { SetLe32(f, OffsetAt(slot + 1), f->size() + 1); }},
      {"end 2^32 - 1", kLine.code,
       [&](std::string* f) { SetLe32(f, OffsetAt(slot + 1), 0xFFFFFFFF); }},
      {"the last slot's end past the file", kLastCode,
       [&](std::string* f) { SetLe32(f, OffsetAt(kSlots), f->size() + 1); }},
  };
  for (const Case& c : cases) {
    std::string file = SoundFile();
    c.damage(&file);
    ASSERT_EQ(Open(file), "") << c.what;
    EXPECT_EQ(Loaded(c.code), kNothing) << c.what;
    for (const Sound& other : sound_) {
      if (other.code == c.code) continue;
      EXPECT_EQ(Loaded(other.code), Text(other.strokes)) << c.what;
    }
  }
}

// A minimal stroke: one line segment back to its start, one centre-line
// point, every residual 0 (30 bits).
void WriteMinimalStroke(BitWriter* w, std::uint64_t segments_less_one = 0,
                        std::uint64_t medians_less_one = 0) {
  w->ExpGolomb(segments_less_one, 4);
  w->ExpGolomb(medians_less_one, 1);
  w->Zeros(1 + 3 + 3);  // a line; orders 0 and 0
  w->Signed(0, 6);
  w->Signed(0, 6);
  w->Signed(0, 0);
  w->Signed(0, 0);
}

// Record cases: every one is false, never a crash or a partial result.
std::vector<std::pair<std::string, std::string>> DamagedRecords() {
  std::vector<std::pair<std::string, std::string>> cases;
  for (std::size_t n = 1; n < kGeneratorRecord.size(); ++n) {
    cases.emplace_back("cut to " + std::to_string(n) + " bytes", kGeneratorRecord.substr(0, n));
  }
  cases.emplace_back("a zero byte after the padding", kGeneratorRecord + '\0');
  cases.emplace_back("a byte after the padding", kCurves.Record() + '\x80');

  // The curves' record ends in padding (the test checks it has some).
  const BitWriter curves = kCurves.Bits();
  for (std::size_t bit = 0; bit < 8 * curves.Bytes().size() - curves.size(); ++bit) {
    std::string record = curves.Bytes();
    record.back() = static_cast<char>(record.back() | (1 << bit));
    cases.emplace_back("padding bit " + std::to_string(bit) + " set", record);
  }

  // Points off the grid, each in a copy of a sound character (a control
  // point stays on the steps of 2 from its prediction).
  struct Off {
    const char* what;
    const Character& base;
    std::function<void(std::vector<CharacterStroke>*)> move;
  };
  const Off off[] = {
      {"start x -1", kLine, [](auto* s) { (*s)[0].start.x = -1; }},
      {"start y 1024", kCurves, [](auto* s) { (*s)[0].start.y = 1024; }},
      {"second start x 1024", kCurves, [](auto* s) { (*s)[1].start.x = 1024; }},
      {"outline point x -1", kCurves, [](auto* s) { (*s)[0].outline[1].to.x = -1; }},
      {"outline point y 1024", kCurves, [](auto* s) { (*s)[1].outline[0].to.y = 1024; }},
      {"outline point x 1024", kCorners, [](auto* s) { (*s)[0].outline[0].to.x = 1024; }},
      {"first control y -2", kCurves, [](auto* s) { (*s)[0].outline[0].control.y = -2; }},
      {"last control x 1024", kCurves, [](auto* s) { (*s)[0].outline[2].control.x = 1024; }},
      {"median y -1", kCurves, [](auto* s) { (*s)[0].median[2].y = -1; }},
      {"last median x 1024", kCurves, [](auto* s) { (*s)[1].median[1].x = 1024; }},
  };
  for (const Off& o : off) {
    Character moved = o.base;
    o.move(&moved.strokes);
    cases.emplace_back(o.what, moved.Record());
  }

  // Exp-Golomb codes of more than 20 leading zero bits, with the bits of
  // their value after them.
  for (int zeros : {21, 70}) {
    BitWriter count;
    count.Zeros(zeros);
    count.Put(1, 1);
    count.Zeros(zeros + 3);
    WriteMinimalStroke(&count);
    cases.emplace_back("stroke count of " + std::to_string(zeros) + " zeros", count.Bytes());

    BitWriter residual;
    residual.ExpGolomb(0, 3);
    residual.ExpGolomb(0, 4);
    residual.ExpGolomb(0, 1);
    residual.Zeros(7);
    residual.Zeros(zeros);
    residual.Put(1, 1);
    residual.Zeros(zeros + 6);
    residual.Signed(0, 6);
    residual.Signed(0, 0);
    residual.Signed(0, 0);
    cases.emplace_back("start residual of " + std::to_string(zeros) + " zeros", residual.Bytes());
  }
  cases.emplace_back("all zero bits", std::string(12, '\0'));

  // Counts larger than the bits after them can hold.
  BitWriter strokes;
  strokes.ExpGolomb(999, 3);
  WriteMinimalStroke(&strokes);
  cases.emplace_back("999 strokes, one written", strokes.Bytes());
  BitWriter two;
  two.ExpGolomb(1, 3);
  WriteMinimalStroke(&two);
  cases.emplace_back("2 strokes, one written", two.Bytes());
  BitWriter segments;
  segments.ExpGolomb(0, 3);
  WriteMinimalStroke(&segments, 4095);
  cases.emplace_back("4096 segments, one written", segments.Bytes());
  BitWriter medians;
  medians.ExpGolomb(0, 3);
  WriteMinimalStroke(&medians, 0, 4095);
  cases.emplace_back("4096 median points, one written", medians.Bytes());
  return cases;
}

TEST_F(StrokeFileTest, DamagedRecordsGiveNothingAndTheFileStaysUsable) {
  const BitWriter curves = kCurves.Bits();
  ASSERT_NE(curves.size() % 8, 0u) << "the curves' record has no padding bits to set";
  const auto cases = DamagedRecords();
  std::vector<std::pair<std::string, std::string>> records = {{kLine.code, kLine.Record()},
                                                              {kCurves.code, kCurves.Record()}};
  std::vector<std::string> codes;
  for (std::size_t n = 0; n < cases.size(); ++n) {
    // Slots from row 0xC0 on, one a case.
    const int slot = Slot("\xC0\xA1") + static_cast<int>(n);
    codes.push_back({static_cast<char>(0xB0 + slot / 94), static_cast<char>(0xA1 + slot % 94)});
    records.emplace_back(codes.back(), cases[n].second);
  }
  ASSERT_EQ(Open(StrokeFile(records)), "");
  for (std::size_t n = 0; n < cases.size(); ++n) {
    EXPECT_FALSE(cases[n].second.empty()) << cases[n].first;
    EXPECT_EQ(Loaded(codes[n]), kNothing) << cases[n].first;
    EXPECT_EQ(Loaded(kLine.code), Text(kLine.strokes)) << "after " << cases[n].first;
  }
  EXPECT_EQ(Loaded(kCurves.code), Text(kCurves.strokes));
}

// A sound record of exactly `bytes` bytes: one stroke at the centre whose
// centre line repeats its start (2 bits a point); the number of points.
std::string RecordOfBytes(std::size_t bytes, std::uint64_t* points) {
  auto bits_of = [](std::uint64_t n) {
    BitWriter head;
    head.ExpGolomb(0, 3);
    WriteMinimalStroke(&head, 0, n - 1);
    return head.size() - 2 + 2 * n;  // the minimal stroke's one point counted once
  };
  std::uint64_t n = 4 * bytes;
  while (bits_of(n) > 8 * bytes) --n;
  BitWriter w;
  w.ExpGolomb(0, 3);
  WriteMinimalStroke(&w, 0, n - 1);
  for (std::uint64_t k = 1; k < n; ++k) {
    w.Signed(0, 0);
    w.Signed(0, 0);
  }
  *points = n;
  return w.Bytes();
}

TEST_F(StrokeFileTest, ARecordOfMoreThan64KBIsRefused) {
  std::uint64_t largest_points = 0;
  std::uint64_t larger_points = 0;
  const std::string largest = RecordOfBytes(kMaxRecordBytes, &largest_points);
  const std::string larger = RecordOfBytes(kMaxRecordBytes + 1, &larger_points);
  ASSERT_EQ(largest.size(), kMaxRecordBytes);
  ASSERT_EQ(larger.size(), kMaxRecordBytes + 1);
  ASSERT_EQ(
      Open(StrokeFile({{"\xB0\xA1", largest}, {"\xB0\xA2", larger}, {kLine.code, kLine.Record()}})),
      "");

  std::vector<CharacterStroke> strokes;
  ASSERT_TRUE(LoadStrokes(reinterpret_cast<const std::uint8_t*>("\xB0\xA1"), &strokes));
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].median.size(), largest_points);
  EXPECT_EQ(Text({{strokes[0].start, strokes[0].outline, {strokes[0].median.back()}}}),
            "start 512,512: L 512,512; median 512,512\n");

  EXPECT_EQ(Loaded("\xB0\xA2"), kNothing) << larger_points << " points";
  EXPECT_EQ(Loaded(kLine.code), Text(kLine.strokes));
}

}  // namespace
