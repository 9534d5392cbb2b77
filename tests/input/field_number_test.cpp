// The number a short field holds, as the configuration screen, the ordering
// step and the import read it.
#include <gtest/gtest.h>

#include "input/input_field.h"

TEST(FieldNumber, DecimalWithSignAndLimits) {
  struct Case {
    const char* text;
    int number;
    bool empty;
  } const cases[] = {
      {"", 0, true},
      {"   ", 0, true},
      {"12", 12, false},
      {"  7x", 7, false},
      {"-4", -4, false},
      {"+9", 9, false},
      {"abc", 0, false},
      {"- 3", 0, false},
      {"99999", 32767, false},
      {"-99999", -32768, false},
      {"123456789", 32767, false},
      {"007", 7, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldNumber(c.text), c.number) << '"' << c.text << '"';
    EXPECT_EQ(FieldIsEmpty(c.text), c.empty) << '"' << c.text << '"';
  }
}
