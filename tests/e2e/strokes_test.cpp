// The stroke-order screen on the real binary, headless: 好 written halfway
// and whole on VGA and Hercules against golden screenshots, the strokes that
// come by themselves as time passes, R and Esc (the screen back exactly as it
// was), F8 on each screen that shows an entry, and a character without
// strokes.
//
// TAVILU_UPDATE_GOLDENS=1 writes the screens of this build as the goldens
// (tests/fixtures/strokes/), to be looked at before they are committed; the
// test that writes them compares nothing with them then, and ends skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/screenshot.h"
#include "support/dataset_bytes.h"
#include "support/harness.h"
#include "support/pinyin_keys.h"

namespace {

const std::string kHao = "\xBA\xC3";  // 好, 6 strokes
const std::string kRen = "\xC8\xCB";  // 人

Framebuffer Load(const std::string& path) {
  Framebuffer screen;
  std::string error;
  EXPECT_TRUE(LoadScreenshot(path, &screen, &error)) << path << ": " << error;
  return screen;
}

// The pixels that differ between two screens (all of them when the sizes do).
long Differing(const Framebuffer& a, const Framebuffer& b) {
  if (a.width != b.width || a.height != b.height) return static_cast<long>(a.pixels.size()) + 1;
  long differing = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
  return differing;
}

class StrokesEndToEnd : public RealPinyinTest, protected RunsInTestFolder {
 protected:
  void SetUp() override {
    if (!PathExists(SharePath("STROKES.DIC"))) GTEST_SKIP() << "share/STROKES.DIC is not there";
    WriteWholeFile(
        dir_.File("MINE.DAT"),
        DatasetBytes(
            {.entries = 2, .characters = 2},
            EntryBytes(
                {.code = kHao, .reading = Line("hao3"), .text = "__\xC8\xCB=a good person"}) +
                EntryBytes({.code = kRen, .reading = Line("ren2"), .text = "__=person"})));
  }

  using RunsInTestFolder::Run;

  // The screenshot NAME.png a run took.
  std::string ShotPath(const std::string& name) const { return dir_.File(name + ".png"); }

  // Whether this run writes the screens as the goldens (TAVILU_UPDATE_GOLDENS
  // set) rather than comparing them with the goldens.
  static bool WritingGoldens() { return std::getenv("TAVILU_UPDATE_GOLDENS") != nullptr; }

  // The screen against its golden; when writing the goldens, the screen
  // becomes the golden.
  void ExpectGolden(const std::string& shot, const std::string& golden) {
    const std::string path = FixturePath("strokes/" + golden + ".png");
    if (WritingGoldens()) {
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      std::filesystem::copy_file(ShotPath(shot), path,
                                 std::filesystem::copy_options::overwrite_existing);
      return;
    }
    const long differing = Differing(Load(ShotPath(shot)), Load(path));
    EXPECT_EQ(differing, 0) << shot << " differs from " << path << " in " << differing
                            << " pixels; the screen is " << ShotPath(shot);
  }
};

// In the editor, 好 and its entry highlighted, then F8: the first stroke at
// once, two keys two more, three keys the last, one more and the last stroke
// is no longer the newest.
TEST_F(StrokesEndToEnd, HaoHalfwayAndWholeOnVgaAndHercules) {
  for (const std::string adapter : {"vga", "herc"}) {
    SCOPED_TRACE(adapter);
    const RunResult run = Run("1" + PickKeys(Line("hao3"), kHao) +
                                  "<shot before><F8>  <shot half>   <shot last> <shot whole>"
                                  "<Esc><shot after><Esc><Esc>9",
                              adapter);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ExpectGolden("half", "hao-half-" + adapter);
    ExpectGolden("whole", "hao-whole-" + adapter);
    const std::string half = JoinRows(Shot("half"));
    EXPECT_NE(half.find("Stroke 3 of 6"), std::string::npos) << half;
    EXPECT_NE(half.find("hao3"), std::string::npos) << half;
    EXPECT_NE(half.find("a good person"), std::string::npos) << half;
    EXPECT_NE(JoinRows(Shot("last")).find("Stroke 6 of 6"), std::string::npos);
    // The last stroke turns from the newest to a written one.
    EXPECT_GT(Differing(Load(ShotPath("last")), Load(ShotPath("whole"))), 0);
    EXPECT_EQ(Differing(Load(ShotPath("before")), Load(ShotPath("after"))), 0)
        << "Esc puts the screen back as it was";
  }
  if (WritingGoldens()) GTEST_SKIP() << "goldens written";
}

// Time passing writes the strokes by themselves, one for every half second
// without a key; R writes the character again from its first stroke.
TEST_F(StrokesEndToEnd, StrokesComeByThemselvesAndRWritesAgain) {
  const RunResult run =
      Run("1" + PickKeys(Line("hao3"), kHao) +
          "<F8><idle><idle><shot two-later>R<shot again>"
          "<idle><idle><idle><idle><idle><idle><idle><shot done><Esc><Esc><Esc>9");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(JoinRows(Shot("two-later")).find("Stroke 3 of 6"), std::string::npos);
  EXPECT_NE(JoinRows(Shot("again")).find("Stroke 1 of 6"), std::string::npos);
  // Six strokes, then the seventh half second finishes the character: it is
  // then as keys finish it.
  EXPECT_NE(JoinRows(Shot("done")).find("Stroke 6 of 6"), std::string::npos);
  const RunResult keyed =
      Run("1" + PickKeys(Line("hao3"), kHao) + "<F8>      <shot keyed><Esc><Esc><Esc>9");
  ASSERT_EQ(keyed.exit_code, 0) << keyed.err;
  EXPECT_EQ(Differing(Load(ShotPath("done")), Load(ShotPath("keyed"))), 0);
}

// F8 in the listing (the page's first entry), and in a quiz once an answer
// is judged (nothing before: no entry is current yet); each Esc gives the
// screen back.
TEST_F(StrokesEndToEnd, F8OnTheListingAndInAQuiz) {
  // Utilities, the listing by reading: 好 (hao3) first, then 人 (ren2).
  RunResult run = Run("811<Enter><Enter><shot page><F8><shot strokes><Esc><shot back>");
  ASSERT_EQ(run.exit_code, 3) << run.err;
  const std::vector<std::string> page = Shot("page");
  ASSERT_GT(page.size(), 2u);
  ASSERT_EQ(page[0].rfind("好", 0), 0u) << page[0];
  const std::vector<std::string> strokes = Shot("strokes");
  ASSERT_FALSE(strokes.empty());
  EXPECT_NE(strokes[0].find("好"), std::string::npos) << strokes[0];
  EXPECT_NE(JoinRows(strokes).find("Stroke 1 of 6"), std::string::npos);
  EXPECT_EQ(Differing(Load(ShotPath("page")), Load(ShotPath("back"))), 0);

  // A quiz of two questions, each answered wrong three times.
  std::string dataset = ReadWholeFile(dir_.File("MINE.DAT"));
  dataset.replace(6, 2, Word(2));
  WriteWholeFile(dir_.File("MINE.DAT"), dataset);
  RunOptions options = OptionsIn(dir_, {"-q4", "MINE"},
                                 "<shot asked><F8><shot still><Enter><Enter><Enter>"
                                 "<shot next><F8><shot judged><Esc><shot next-back>");
  options.env["TAVILU_ADAPTER"] = "vga";
  run = RunTavilu(options);
  ASSERT_EQ(run.exit_code, 3) << run.err;
  EXPECT_EQ(Differing(Load(ShotPath("asked")), Load(ShotPath("still"))), 0)
      << "no entry judged yet: F8 shows nothing";
  EXPECT_NE(JoinRows(Shot("judged")).find("Stroke 1 of"), std::string::npos);
  EXPECT_EQ(Differing(Load(ShotPath("next")), Load(ShotPath("next-back"))), 0);
}

// Where there are no strokes for the character (here: a share folder without
// STROKES.DIC, which is no start-up failure): a note on the message row, the
// rest of the screen as it was, and the row itself back at the next key.
TEST_F(StrokesEndToEnd, ACharacterWithoutStrokesSaysSoOnTheMessageRow) {
  TempDir share;
  for (const auto& file : std::filesystem::directory_iterator(TAVILU_SHARE_DIR)) {
    if (file.path().filename() == "STROKES.DIC") continue;
    std::filesystem::create_symlink(file.path(), share.File(file.path().filename().string()));
  }
  RunOptions options = OptionsIn(
      dir_, {"MINE"},
      "1" + PickKeys(Line("hao3"), kHao) + "<shot before><F8><shot note><Up><shot after>");
  options.env["TAVILU_SHARE"] = share.path();
  const RunResult run = RunTavilu(options);
  ASSERT_EQ(run.exit_code, 3) << run.err;
  EXPECT_NE(run.err.find("File STROKES.DIC not found: no stroke order (F8) in this run"),
            std::string::npos)
      << run.err;
  const std::vector<std::string> note = Shot("note");
  ASSERT_GT(note.size(), 28u);
  EXPECT_EQ(note[28].rfind("No stroke order for 好", 0), 0u) << note[28];
  const Framebuffer before = Load(ShotPath("before"));
  const Framebuffer noted = Load(ShotPath("note"));
  // Only the message row changed, and Up (on the first entry: nothing
  // moves) gives it back.
  long outside = 0;
  for (int y = 0; y < before.height; ++y) {
    if (y / 16 == 28) continue;
    for (int x = 0; x < before.width; ++x) outside += before.At(x, y) != noted.At(x, y);
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(Differing(before, noted), 0);
  EXPECT_EQ(Differing(before, Load(ShotPath("after"))), 0);
}

}  // namespace
