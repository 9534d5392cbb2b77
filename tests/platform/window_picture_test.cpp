// Where a window puts the picture, and which rows a new picture changes.
#include "platform/window_picture.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureArea, TheLargestWholeMultipleAt4To3ElseTheLargest4To3AreaCentred) {
  const struct {
    int width, out_w, out_h;
    int x, y, w, h;
  } cases[] = {
      {640, 1280, 960, 0, 0, 1280, 960},      // the window as opened: doubled
      {640, 2000, 1500, 40, 30, 1920, 1440},  // full screen, tripled
      {640, 1920, 1080, 320, 60, 1280, 960},  // a wide display: doubled, in the middle
      {640, 1000, 900, 180, 210, 640, 480},   // no room for double: as it is
      {640, 600, 600, 0, 75, 600, 450},       // smaller than the mode: 4:3 as large as fits
      {640, 800, 450, 100, 0, 600, 450},      // the height decides
      {720, 1440, 1080, 0, 0, 1440, 1080},    // Hercules: 720 doubled, shown at 4:3
  };
  for (const auto& c : cases) {
    const PictureArea a = PictureAreaIn(c.width, c.out_w, c.out_h);
    EXPECT_EQ(a.x, c.x) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(a.y, c.y) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(a.w, c.w) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(a.h, c.h) << c.out_w << "x" << c.out_h;
  }
}

Framebuffer Screen(int width, int height) {
  Framebuffer s;
  s.width = width;
  s.height = height;
  s.pixels.assign(static_cast<std::size_t>(width) * height, 1);
  return s;
}

TEST(ShownPicture, GivesTheBandOfRowsThatChanged) {
  Framebuffer s = Screen(8, 10);
  ShownPicture shown;
  int first = -1, last = -1;
  ASSERT_TRUE(shown.ChangedRows(s, &first, &last));  // nothing shown yet: all
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 9);
  EXPECT_FALSE(shown.ChangedRows(s, &first, &last));  // the same again: nothing

  s.pixels[3 * 8 + 7] = 2;  // row 3
  s.pixels[6 * 8 + 0] = 5;  // row 6
  ASSERT_TRUE(shown.ChangedRows(s, &first, &last));
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 6);

  s.pixels[9 * 8 + 4] = 0;  // the last row alone
  ASSERT_TRUE(shown.ChangedRows(s, &first, &last));
  EXPECT_EQ(first, 9);
  EXPECT_EQ(last, 9);

  s.palette[1] = Rgb{1, 2, 3};  // a new palette changes every row
  ASSERT_TRUE(shown.ChangedRows(s, &first, &last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 9);

  shown.Forget();  // the window lost its picture
  ASSERT_TRUE(shown.ChangedRows(s, &first, &last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 9);

  const Framebuffer other = Screen(8, 12);  // another mode's size
  ASSERT_TRUE(shown.ChangedRows(other, &first, &last));
  EXPECT_EQ(last, 11);
}

}  // namespace
