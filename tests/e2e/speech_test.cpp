// Reading aloud on the real binary, headless, each utterance a WAV file of
// TAVILU_SOUND's folder: when a quiz speaks (at the end of a question, never
// while attempts remain, never the syllable typed), the editor's syllable and
// F6, F7 and TAVILU_SPEECH=off silencing it, and a program without its speech
// module running silent with one console line.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/wav.h"
#include "support/dataset_bytes.h"
#include "support/harness.h"
#include "support/pinyin_keys.h"
#include "support/quiz_clock.h"
#include "support/x_server.h"

namespace {

namespace fs = std::filesystem;

const std::string kHao = "\xBA\xC3";  // 好
const std::string kRen = "\xC8\xCB";  // 人

// The speech module sits beside the program when the build has one.
bool HasSpeechModule() { return fs::exists(SpeechModulePath()); }

class SpeechEndToEnd : public RealPinyinTest {
 protected:
  void SetUp() override {
    if (!HasSpeechModule()) GTEST_SKIP() << "this build has no speech module";
    fs::create_directory(sound_folder());
  }

  std::string sound_folder() const { return dir_.File("sound"); }

  // A run on MINE with the key script, every utterance written to the sound
  // folder, which starts empty.
  RunResult Run(const std::vector<std::string>& args, const std::string& keys,
                const std::map<std::string, std::string>& env = {}) {
    fs::remove_all(sound_folder());
    fs::create_directory(sound_folder());
    RunOptions options = OptionsIn(dir_, args, keys);
    options.env["TAVILU_SOUND"] = sound_folder();
    for (const auto& [name, value] : env) options.env[name] = value;
    return RunTavilu(options);
  }

  // The utterances of the last run, in the order they were said.
  std::vector<std::vector<std::int16_t>> Sounds() const {
    std::vector<std::vector<std::int16_t>> sounds;
    for (int n = 1;; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/sound-%03d.wav", n);
      const std::string path = sound_folder() + name;
      if (!fs::exists(path)) break;
      std::vector<std::int16_t> samples;
      int rate = 0;
      std::string error;
      EXPECT_TRUE(LoadWav(path, &samples, &rate, &error)) << error;
      EXPECT_GT(rate, 8000) << path;
      // At least the quarter of a second a syllable takes.
      EXPECT_GT(samples.size(), static_cast<std::size_t>(rate / 4)) << path;
      sounds.push_back(samples);
    }
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(sound_folder())) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, sounds.size()) << "the WAV files are numbered from 1 without a gap";
    return sounds;
  }

  TempDir dir_;
};

// A quiz of the pinyin entry (kind 0), where typing the answer's tone digit
// would say it: the starter dataset, two questions.
TEST_F(SpeechEndToEnd, AQuizSpeaksOnceTheQuestionIsOver) {
  std::string start = ReadWholeFile(SharePath("STARTER.DAT"));
  start.replace(6, 2, Word(2));
  const std::map<std::string, std::string> clock = {{"TAVILU_CLOCK", ClockForQuizKind(0)}};
  const std::string wrong = "<Enter>";

  // The first utterance of a run is the same sound from run to run: the
  // runs below say the first question's entry as this one does.
  // Both questions wrong three times: one utterance each, and the saved
  // dataset names the entries asked (at its front, in the order asked).
  WriteWholeFile(dir_.File("MINE.DAT"), start);
  RunResult run = Run({"-q4", "MINE"}, wrong + wrong + wrong + wrong + wrong + wrong, clock);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::vector<std::int16_t>> all_wrong = Sounds();
  ASSERT_EQ(all_wrong.size(), 2u);
  EXPECT_NE(all_wrong[0], all_wrong[1]) << "two entries, two utterances";
  const EntrySpec first = ParseDatasetBytes(ReadWholeFile(dir_.File("MINE.DAT"))).entries[0];

  // The same quiz cut short: nothing after the first and second wrong
  // answers, the answer said after the third.
  for (int answers = 1; answers <= 3; ++answers) {
    WriteWholeFile(dir_.File("MINE.DAT"), start);
    std::string keys;
    for (int i = 0; i < answers; ++i) keys += wrong;
    run = Run({"-q4", "MINE"}, keys, clock);
    EXPECT_NE(run.exit_code, 0) << "the key script ends the run";
    const std::vector<std::vector<std::int16_t>> sounds = Sounds();
    if (answers < 3) {
      EXPECT_TRUE(sounds.empty()) << "after wrong answer " << answers;
    } else {
      ASSERT_EQ(sounds.size(), 1u);
      EXPECT_EQ(sounds[0], all_wrong[0]);
    }
  }

  // Typed right: the syllable with its tone digit says nothing (it would
  // give the answer away), the chosen character the entry, as the wrong
  // answers did.
  const std::string pick = PickKeys(first.reading, first.code);
  const std::string typed = Syllable(first.reading);
  for (const std::string& keys : {typed, pick}) {
    WriteWholeFile(dir_.File("MINE.DAT"), start);
    run = Run({"-q4", "MINE"}, keys, clock);
    const std::vector<std::vector<std::int16_t>> sounds = Sounds();
    if (keys == typed) {
      EXPECT_TRUE(sounds.empty()) << "the tone digit " << keys;
    } else {
      ASSERT_EQ(sounds.size(), 1u) << keys;
      EXPECT_EQ(sounds[0], all_wrong[0]) << "right or wrong, the same entry said";
    }
  }
}

TEST_F(SpeechEndToEnd, TheEditorSaysTheSyllableTypedAndF6TheEntry) {
  const int hao3 = Line("hao3");
  const int ren2 = Line("ren2");
  WriteWholeFile(
      dir_.File("MINE.DAT"),
      DatasetBytes({.entries = 2, .characters = 2},
                   EntryBytes({.code = kHao, .reading = hao3, .text = "__=good"}) +
                       EntryBytes({.code = kRen, .reading = ren2, .text = "\xBA\xC3__=good man"})));
  const std::string hao = PickKeys(hao3, kHao);
  const std::string ren = PickKeys(ren2, kRen);
  // 好 alone, then 人 with its phrase 好人; F7 silences F6 and the syllable,
  // F7 again brings them back.
  const std::string keys = "1" + hao + "<F6>" + "<Esc>" + ren + "<F6>" + "<F7><shot off>" +
                           "<F6><Esc>" + ren + "<F7><shot on><F6>" + "<Esc><Esc>9";
  RunResult run = Run({"MINE"}, keys);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::vector<std::int16_t>> sounds = Sounds();
  ASSERT_EQ(sounds.size(), 5u);
  // The voice's small pitch flutter runs on from one utterance to the next,
  // so the same syllables said twice in a run differ in a few samples and
  // their length by a few: they are compared by length.
  auto same_length = [](const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    const double ratio = static_cast<double>(a.size()) / static_cast<double>(b.size());
    return ratio > 0.95 && ratio < 1.05;
  };
  // hao3 typed, 好 said again: the entry without a phrase is its syllable.
  EXPECT_TRUE(same_length(sounds[1], sounds[0])) << sounds[1].size() << " " << sounds[0].size();
  // ren2 typed, then 人 with its phrase: ren2 hao3 ren2.
  EXPECT_TRUE(same_length(sounds[2], sounds[0]));
  EXPECT_GT(sounds[3].size(), sounds[2].size() * 5 / 2);
  // Silent while off; after F7 again the entry as before.
  EXPECT_TRUE(same_length(sounds[4], sounds[3])) << sounds[4].size() << " " << sounds[3].size();
  EXPECT_NE(JoinRows(ShotText(dir_.File("off.png"))).find("Speech off (F7 turns it on)"),
            std::string::npos);
  EXPECT_NE(JoinRows(ShotText(dir_.File("on.png"))).find("Speech on (F7 turns it off)"),
            std::string::npos);

  // TAVILU_SPEECH=off: none at all, and the screens the same.
  run = Run({"MINE"}, "1" + hao + "<F6><Esc><Esc>9", {{"TAVILU_SPEECH", "off"}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(Sounds().empty());
}

// The program copied where no speech module is (as a build without one is):
// it runs, says once on the console why it is silent, and writes no sound.
class SilentEndToEnd : public SpeechEndToEnd {
 protected:
  void SetUp() override { fs::create_directory(sound_folder()); }
};

TEST_F(SilentEndToEnd, WithoutTheModuleTheProgramRunsSilent) {
  const std::string alone = dir_.File("alone");
  fs::create_directory(alone);
  fs::copy_file(TAVILU_BINARY, alone + "/tavilu");
  WriteWholeFile(dir_.File("MINE.DAT"),
                 DatasetBytes({.entries = 1, .characters = 1},
                              EntryBytes({.code = kHao, .reading = Line("hao3"), .text = "__"})));
  const std::string keys = "1" + PickKeys(Line("hao3"), kHao) + "<F6><F6><Esc><Esc>9";
  RunOptions options = OptionsIn(dir_, {"MINE"}, keys);
  options.binary = alone + "/tavilu";
  options.env["TAVILU_SOUND"] = sound_folder();
  const RunResult run = RunTavilu(options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(Sounds().empty());
  const std::string line = "Speech: ";
  const std::size_t said = run.err.find(line);
  ASSERT_NE(said, std::string::npos) << run.err;
  EXPECT_NE(run.err.find("; Tavilu stays silent.\n", said), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(line, said + 1), std::string::npos) << "once: " << run.err;
}

}  // namespace
