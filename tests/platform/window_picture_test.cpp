// Where a window puts the picture, and which rows a new picture changes.
#include "platform/window_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PictureArea, TheLargestWholeMultipleAt4To3ElseTheLargest4To3AreaCentred) {
  const struct {
    int width, out_w, out_h;
    bool full_screen;
    int x, y, w, h;
  } cases[] = {
      {640, 1280, 960, false, 0, 0, 1280, 960},      // the window as opened: doubled
      {640, 2000, 1500, false, 40, 30, 1920, 1440},  // a larger window: tripled
      {640, 1920, 1080, false, 320, 60, 1280, 960},  // a wide window: doubled, in the middle
      {640, 1000, 900, false, 180, 210, 640, 480},   // no room for double: as it is
      {640, 600, 600, false, 0, 75, 600, 450},       // smaller than the mode: 4:3 as large as fits
      {640, 800, 450, false, 100, 0, 600, 450},      // the height decides
      {720, 1440, 1080, false, 0, 0, 1440, 1080},    // Hercules: 720 doubled, shown at 4:3
      {640, 3840, 2160, false, 640, 120, 2560, 1920},  // 4K: four times
      // Full screen: the whole multiple where it covers three quarters of the
      // screen or more, else the largest 4:3 area.
      {640, 2000, 1500, true, 40, 30, 1920, 1440},  // tripled covers 92%
      {640, 2560, 1440, true, 320, 0, 1920, 1440},  // tripled covers 75%
      {640, 1600, 1200, true, 0, 0, 1600, 1200},    // doubled would cover 51%
      {640, 1920, 1080, true, 240, 0, 1440, 1080},  // doubled would cover 59%
      {640, 3840, 2160, true, 480, 0, 2880, 2160},  // four times would cover 59%
      {720, 1024, 768, true, 0, 0, 1024, 768},      // Hercules: not even once whole
  };
  for (const auto& c : cases) {
    const PictureArea a = PictureAreaIn(c.width, c.out_w, c.out_h, c.full_screen);
    const std::string where = std::to_string(c.width) + " in " + std::to_string(c.out_w) + "x" +
                              std::to_string(c.out_h) + (c.full_screen ? " full screen" : "");
    EXPECT_EQ(a.x, c.x) << where;
    EXPECT_EQ(a.y, c.y) << where;
    EXPECT_EQ(a.w, c.w) << where;
    EXPECT_EQ(a.h, c.h) << where;
  }
}

TEST(PictureArea, TheWindowOpensAtTheLargestWholeMultipleOfTheUsableArea) {
  const struct {
    int width, usable_w, usable_h, scale;
  } cases[] = {
      {640, 1024, 768, 1},  {640, 1600, 1200, 2}, {640, 2560, 1440, 3}, {640, 3840, 2160, 4},
      {640, 1280, 1024, 2}, {640, 1920, 1050, 2}, {720, 1440, 1080, 2}, {640, 600, 800, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WholeMultipleWithin(c.width, c.usable_w, c.usable_h), c.scale)
        << c.width << " in " << c.usable_w << "x" << c.usable_h;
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
