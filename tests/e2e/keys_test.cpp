// Keys that once lost a learner's work, on the real binary with the real data
// files: control keys typed in a text, and an extended key given to a "press
// any key" wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/pinyin_dictionary.h"
#include "support/dataset_bytes.h"
#include "support/harness.h"
#include "support/pinyin_keys.h"

namespace {

// A dataset of new lesson-1 entries of the given characters.
std::string Dataset(const std::vector<EntrySpec>& entries, int characters) {
  std::string bytes;
  for (const EntrySpec& e : entries) bytes += EntryBytes(e);
  return DatasetBytes({.entries = static_cast<int>(entries.size()), .characters = characters},
                      bytes);
}

class KeysEndToEnd : public RealPinyinTest {
 protected:
  RunResult Run(const std::string& keys) { return RunTavilu(OptionsIn(dir_, {"MINE"}, keys)); }

  TempDir dir_;
};

TEST_F(KeysEndToEnd, ControlKeysInATextKeepWhatWasTyped) {
  const std::string hao = "\xBA\xC3";  // 好
  const int hao3 = Line("hao3");
  WriteWholeFile(dir_.File("MINE.DAT"), Dataset({}, 0));
  // A new entry: Ctrl+A in pinyin mode, then typed text; Esc back to pinyin
  // mode, Ctrl+A, and Ctrl+B followed by '?', the scan code of F5.
  const RunResult run =
      Run("1" + PickKeys(hao3, hao) + "<F1><C-a> abc<Esc><C-a><C-b>? xyz<Enter><Esc><Esc>9");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string saved = ReadWholeFile(dir_.File("MINE.DAT"));
  ASSERT_GE(saved.size(), 40u + 13u);
  EXPECT_EQ(saved.substr(0, 4), Word(1) + Word(1)) << "one entry of one character";
  EXPECT_EQ(saved.substr(40 + 13), " abc? xyz\n");
}

TEST_F(KeysEndToEnd, AnArrowAfterNoWordsFoundOpensNothing) {
  // A character no line of WORD.DIC holds, with eight entries, so that a
  // stray H (the scan code of Up) would open the eighth for editing.
  const std::string words = ReadWholeFile(SharePath("WORD.DIC"));
  int line = -1;
  std::string code;
  for (int l = PinyinLineCount - 1; l >= 0 && line < 0; --l) {
    const char* chars = ReadingCharacters(l);
    for (int j = 0; chars[2 * j] != 0 && chars[2 * j + 1] != 0; ++j) {
      const std::string c(chars + 2 * j, 2);
      if (words.find(c) == std::string::npos &&
          FindCharacterReading(reinterpret_cast<const std::uint8_t*>(c.data())) == l) {
        line = l;
        code = c;
        break;
      }
    }
  }
  ASSERT_GE(line, 0) << "every character has a word";
  std::vector<EntrySpec> entries;
  for (int i = 0; i < 8; ++i) entries.push_back({code, line, "__=n" + std::to_string(i)});
  const std::string before = Dataset(entries, 1);
  WriteWholeFile(dir_.File("MINE.DAT"), before);

  const RunResult run = Run("1" + PickKeys(line, code) + "<F2><Up><shot after><Esc><Esc>9");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> rows = ShotText(dir_.File("after.png"));
  ASSERT_GE(rows.size(), 28u);
  EXPECT_EQ(rows[27].rfind("F1=Add character   F2=Suggest words", 0), 0u)
      << "the list, not an entry being edited: " << rows[27];
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT")), before);
}

}  // namespace
