// STROKES.DIC as shipped, read through the program's own reader: a record for
// every GB2312 hanzi and for nothing else, the stroke counts and writing
// order a learner is taught, and outlines and centre lines that belong
// together (a stroke's centre line runs inside its outline's box), the right
// way up.
#include "data/strokes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "share/share_files.h"
#include "support/gb_utf8.h"

namespace {

class ShareStrokes : public ::testing::Test {
 protected:
  void SetUp() override {
    SetShareFolder(TAVILU_SHARE_DIR);
    ASSERT_EQ(OpenStrokeFile(), "");
  }
  void TearDown() override { CloseStrokeFile(); }

  static std::vector<CharacterStroke> Strokes(const std::string& utf8) {
    const std::string gb = Utf8ToGb(utf8);
    std::vector<CharacterStroke> strokes;
    EXPECT_TRUE(gb.size() == 2 &&
                LoadStrokes(reinterpret_cast<const std::uint8_t*>(gb.data()), &strokes))
        << utf8;
    return strokes;
  }
};

struct Box {
  int left = kStrokeGrid, top = kStrokeGrid, right = -1, bottom = -1;
  void Add(StrokePoint p) {
    left = std::min<int>(left, p.x);
    right = std::max<int>(right, p.x);
    top = std::min<int>(top, p.y);
    bottom = std::max<int>(bottom, p.y);
  }
};

// The outline's box: its points, and its control points (a curve lies within
// the box of its three points).
Box OutlineBox(const CharacterStroke& stroke) {
  Box box;
  box.Add(stroke.start);
  for (const OutlineSegment& s : stroke.outline) {
    box.Add(s.to);
    if (s.curve) box.Add(s.control);
  }
  return box;
}

TEST_F(ShareStrokes, EveryHanziHasItsStrokesAndNothingElseHasAny) {
  int hanzi = 0;
  int outliers = 0;
  std::vector<CharacterStroke> strokes;
  for (int row = 0xA1; row <= 0xFE; ++row) {
    for (int cell = 0xA1; cell <= 0xFE; ++cell) {
      const std::uint8_t code[2] = {static_cast<std::uint8_t>(row),
                                    static_cast<std::uint8_t>(cell)};
      const bool is_hanzi = row >= 0xB0 && Gb().Maps(row, cell);
      const bool found = LoadStrokes(code, &strokes);
      EXPECT_EQ(found, is_hanzi) << std::hex << row << cell;
      if (!found) {
        EXPECT_TRUE(strokes.empty());
        continue;
      }
      ++hanzi;
      for (const CharacterStroke& stroke : strokes) {
        ASSERT_FALSE(stroke.outline.empty());
        ASSERT_FALSE(stroke.median.empty());
        // The centre line within its outline's box, give or take the
        // rounding of the ends: a stroke whose two parts were taken from
        // different characters or flipped apart would stray far outside.
        const Box box = OutlineBox(stroke);
        for (const StrokePoint p : stroke.median) {
          if (p.x < box.left - 24 || p.x > box.right + 24 || p.y < box.top - 24 ||
              p.y > box.bottom + 24) {
            if (++outliers <= 5) {
              ADD_FAILURE() << std::hex << row << cell << ": centre point (" << std::dec << p.x
                            << ", " << p.y << ") outside its outline's box";
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(hanzi, 6763);
  EXPECT_EQ(outliers, 0);
}

TEST_F(ShareStrokes, StrokesComeInTheOrderTheyAreWritten) {
  // The counts a learner is taught.
  const struct {
    const char* character;
    std::size_t strokes;
  } counts[] = {{"一", 1}, {"人", 2}, {"口", 3},  {"好", 6},
                {"我", 7}, {"国", 8}, {"鼎", 12}, {"爨", 30}};
  for (const auto& c : counts) {
    EXPECT_EQ(Strokes(c.character).size(), c.strokes) << c.character;
  }

  // 一 from left to right, level.
  const std::vector<CharacterStroke> yi = Strokes("一");
  ASSERT_EQ(yi.size(), 1u);
  const StrokePoint yi_first = yi[0].median.front();
  const StrokePoint yi_last = yi[0].median.back();
  EXPECT_GT(yi_last.x - yi_first.x, 500);
  EXPECT_LT(std::abs(yi_last.y - yi_first.y), 100);

  // 十: the level stroke first, then the upright one from the top down.
  const std::vector<CharacterStroke> shi = Strokes("十");
  ASSERT_EQ(shi.size(), 2u);
  EXPECT_GT(shi[0].median.back().x - shi[0].median.front().x, 400);
  EXPECT_GT(shi[1].median.back().y - shi[1].median.front().y, 400);

  // 三 from the top stroke down (y grows down the square), the last the
  // longest.
  const std::vector<CharacterStroke> san = Strokes("三");
  ASSERT_EQ(san.size(), 3u);
  EXPECT_LT(OutlineBox(san[0]).bottom, OutlineBox(san[1]).top);
  EXPECT_LT(OutlineBox(san[1]).bottom, OutlineBox(san[2]).top);
  EXPECT_GT(OutlineBox(san[2]).right - OutlineBox(san[2]).left,
            OutlineBox(san[0]).right - OutlineBox(san[0]).left);

  // 人: the left-falling stroke from the top down to the left, then the
  // right-falling one down to the right.
  const std::vector<CharacterStroke> ren = Strokes("人");
  ASSERT_EQ(ren.size(), 2u);
  EXPECT_LT(ren[0].median.back().x, ren[0].median.front().x);
  EXPECT_GT(ren[0].median.back().y, ren[0].median.front().y);
  EXPECT_GT(ren[1].median.back().x, ren[1].median.front().x);
  EXPECT_GT(ren[1].median.back().y, ren[1].median.front().y);
}

}  // namespace
