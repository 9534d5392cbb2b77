// The configuration screen on the real binary, headless, with the real data
// files: both pages, the limits, the invisible-ink correction, and the header
// the dataset is saved with.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/dataset_bytes.h"
#include "support/harness.h"

namespace {

// A dataset of one entry with the given header words.
std::string Dataset(const std::vector<int>& words) {
  std::string bytes;
  for (int w : words) bytes += Word(w);
  // 啊 a1 (line 0 is whatever it is: the reading only has to be in range).
  bytes += EntryBytes({.code = "\xB0\xA1", .reading = 0, .text = "__=ah"});
  return bytes;
}

std::vector<int> Header(int fg, int bg, int hl) {
  std::vector<int> w(20, 0);
  w[0] = 1;
  w[1] = 1;
  w[2] = 3;
  w[3] = 10;
  w[4] = 2;
  w[6] = 1;
  w[8] = fg;
  w[9] = bg;
  w[10] = hl;
  w[11] = 11;
  w[12] = 1;
  w[13] = 1234;  // reserved words go through unchanged
  w[19] = -7;
  return w;
}

class ConfigEndToEnd : public ::testing::Test, protected RunsInTestFolder {
 protected:
  using RunsInTestFolder::Run;  // not ::testing::Test's own
  std::string Saved() { return ReadWholeFile(dir_.File("MINE.DAT")); }
};

std::string Field(const std::string& label, const std::string& shown, const std::string& typed) {
  std::string row(10, ' ');
  row += label;
  row.resize(48, ' ');
  row += shown;
  row.resize(55, ' ');
  row += "New: " + typed;
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST_F(ConfigEndToEnd, EnterEverywhereKeepsTheHeader) {
  const std::string before = Dataset(Header(14, 1, 12));
  WriteWholeFile(dir_.File("MINE.DAT"), before);
  // Each shot is taken at the next key wait: page 1 at the main font's key,
  // page 2 at the printer type's field.
  const RunResult run =
      Run("7<Enter><Enter><Enter><Enter><Enter><shot page1><Enter>"
          "<Enter><shot page2><Enter><shot menu>9");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> shot = Shot("page1");
  EXPECT_EQ(shot[0], std::string(25, ' ') + "Configuration options");
  EXPECT_EQ(shot[2], Field("Quiz size (Maximum 20):", "10", "10"));
  EXPECT_EQ(shot[3], Field("Current lesson number:", "2", "2"));
  EXPECT_EQ(shot[4], Field("Current background color (Max 15):", "1", "1"));
  EXPECT_EQ(shot[5], Field("Current foreground color (Max 15):", "14", "14"));
  EXPECT_EQ(shot[6], Field("Current hilight color (Max 15):", "12", "12"));
  EXPECT_EQ(shot[7].rfind(Field("Main font:", "Jianti", ""), 0), 0u) << shot[7];
  shot = Shot("page2");
  EXPECT_EQ(shot[0], std::string(25, ' ') + "Configuration options");
  EXPECT_EQ(shot[1], "          1=Show both Jianti and Fanti for all characters.");
  EXPECT_EQ(shot[3],
            "          3=Show both only if the difference is more than a simplified radical.");
  EXPECT_EQ(shot[5], "          5=Never show both characters.");
  EXPECT_EQ(shot[6], Field("Current level of difference:", "2", "2"));
  EXPECT_EQ(shot[7], "               1=HP Laser Jet (See Manual)");
  EXPECT_EQ(shot[9], "               3=Epson compatible 9 Pin (16bit fonts)");
  EXPECT_EQ(shot[10].rfind(Field("Printer Type:", "2", ""), 0), 0u) << shot[10];
  EXPECT_EQ(Saved(), before);
}

TEST_F(ConfigEndToEnd, ChangedValuesAreSaved) {
  WriteWholeFile(dir_.File("MINE.DAT"), Dataset(Header(14, 1, 12)));
  const RunResult run =
      Run("735<Enter><shot size>-4<Enter>2<Enter>11<Enter>13<Enter>f"
          "3<Enter>3<Enter><shot menu>9");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Shot("size")[2], Field("Quiz size (Maximum 20):", "10", "20"));
  const std::string saved = Saved();
  EXPECT_EQ(HeaderWord(saved, 3), 20) << "quiz size 35 is 20";
  EXPECT_EQ(HeaderWord(saved, 4), -4) << "a lesson as typed";
  EXPECT_EQ(HeaderWord(saved, 5), 1) << "fanti";
  EXPECT_EQ(HeaderWord(saved, 6), 2) << "level 3";
  EXPECT_EQ(HeaderWord(saved, 8), 11);
  EXPECT_EQ(HeaderWord(saved, 9), 2);
  EXPECT_EQ(HeaderWord(saved, 10), 13);
  EXPECT_EQ(HeaderWord(saved, 12), 2) << "printer type 3: 9-pin";
  EXPECT_EQ(HeaderWord(saved, 13), 1234);
  EXPECT_EQ(HeaderWord(saved, 19), -7);
}

// The second page's fields and the colour checks, on a table of cases.
TEST_F(ConfigEndToEnd, LimitsAndCorrections) {
  struct Case {
    const char* name;
    const char* adapter;
    const char* keys;  // background, foreground, highlight, level, printer
    int fg, bg, hl, level, printer;
  };
  const Case cases[] = {
      {"invisible ink at the maximum", "vga", "15|15|4|1|1", 1, 15, 4, 0, 0},
      {"invisible ink below it", "vga", "3|3|4|0|2", 15, 3, 4, 4, 1},
      {"invisible ink on two colours", "cga", "1|1|1|9|3", 0, 1, 1, 4, 2},
      // Kept as typed by the screen, then checked as the start checks them,
      // so the rest of the run is readable: 17 would show as colour 1 on 1.
      {"a colour above the maximum", "vga", "1|17|4|5|7", 15, 1, 15, 4, 6},
      {"a negative colour", "vga", "-2|14|4|-3|-40000", 15, 1, 15, 4, -32768},
      {"highlight beyond the maximum", "vga", "1|14|99|2|0", 14, 1, 99, 1, -1},
  };
  for (const Case& c : cases) {
    WriteWholeFile(dir_.File("MINE.DAT"), Dataset(Header(14, 1, 12)));
    std::string fields = c.keys;
    std::string keys = "7<Enter><Enter>";
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
      const std::size_t bar = fields.find('|', at);
      parts.push_back(fields.substr(at, bar - at));
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
    keys += parts[0] + "<Enter>" + parts[1] + "<Enter>" + parts[2] + "<Enter><Enter>" + parts[3] +
            "<Enter>" + parts[4] + "<Enter><shot menu>9";
    const RunResult run = Run(keys, c.adapter);
    ASSERT_EQ(run.exit_code, 0) << c.name << run.err;
    const std::string saved = Saved();
    EXPECT_EQ(HeaderWord(saved, 8), c.fg) << c.name;
    EXPECT_EQ(HeaderWord(saved, 9), c.bg) << c.name;
    EXPECT_EQ(HeaderWord(saved, 10), c.hl) << c.name;
    EXPECT_EQ(HeaderWord(saved, 6), c.level) << c.name;
    EXPECT_EQ(HeaderWord(saved, 12), c.printer) << c.name;
    // The menu after the screen is drawn in the colours kept.
    const std::vector<std::string> menu = Shot("menu");
    ASSERT_FALSE(menu.empty()) << c.name;
    EXPECT_NE(menu[0].find("Chinese Learning System"), std::string::npos) << c.name;
  }
}

}  // namespace
