// Keys that once lost a learner's work, on the real binary with the real data
// files: control keys typed in a text, and an extended key given to a "press
// any key" wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/pinyin_dictionary.h"
#include "platform/files.h"
#include "support/harness.h"

namespace {

std::string Word(int value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string Entry(const std::string& code, int reading, const std::string& text) {
  return code + '\0' + Word(reading) + Word(0) + Word(1) + Word(1) + Word(0) + text + "\n";
}

std::string Dataset(const std::vector<std::string>& entries, int characters) {
  int words[20] = {};
  words[0] = static_cast<int>(entries.size());
  words[1] = characters;
  words[3] = 10;
  words[4] = 1;
  words[8] = 15;
  words[9] = 1;
  words[10] = 14;
  words[11] = 11;
  std::string bytes;
  for (int w : words) bytes += Word(w);
  for (const std::string& e : entries) bytes += e;
  return bytes;
}

class KeysEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DosFile* file = OpenFile(SharePath("TONEPY.DIC").c_str(), OpenMode::kRead);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(LoadPinyinDictionary(file), 0);
    CloseFile(file);
  }
  static void TearDownTestSuite() { ReleasePinyinDictionary(); }

  // The keys that choose code from the candidates of its reading `line`:
  // the syllable with its tone, the pages, the digit.
  static std::string Pick(int line, const std::string& code) {
    char syllable[16];
    CopyReadingSyllable(line, syllable, sizeof syllable);
    const char* chars = ReadingCharacters(line);
    for (int j = 0; chars[2 * j] != 0; ++j) {
      if (std::memcmp(chars + 2 * j, code.data(), 2) == 0) {
        return syllable + std::string(j / 10, '>') + std::to_string(j % 10);
      }
    }
    ADD_FAILURE() << "not on line " << line;
    return "";
  }

  RunResult Run(const std::string& keys) {
    RunOptions options;
    options.args = {"MINE"};
    options.keys = keys;
    options.workdir = dir_.path();
    return RunTavilu(options);
  }

  TempDir dir_;
};

TEST_F(KeysEndToEnd, ControlKeysInATextKeepWhatWasTyped) {
  const std::string hao = "\xBA\xC3";  // 好
  const int hao3 = FindSyllable("hao3\t");
  ASSERT_GE(hao3, 0);
  WriteWholeFile(dir_.File("MINE.DAT"), Dataset({}, 0));
  // A new entry: Ctrl+A in pinyin mode, then typed text; Esc back to pinyin
  // mode, Ctrl+A, and Ctrl+B followed by '?', the scan code of F5.
  const RunResult run =
      Run("1" + Pick(hao3, hao) + "<F1><C-a> abc<Esc><C-a><C-b>? xyz<Enter><Esc><Esc>9");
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
  std::vector<std::string> entries;
  for (int i = 0; i < 8; ++i) entries.push_back(Entry(code, line, "__=n" + std::to_string(i)));
  const std::string before = Dataset(entries, 1);
  WriteWholeFile(dir_.File("MINE.DAT"), before);

  const RunResult run = Run("1" + Pick(line, code) + "<F2><Up><shot after><Esc><Esc>9");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> rows = ShotText(dir_.File("after.png"));
  ASSERT_GE(rows.size(), 28u);
  EXPECT_EQ(rows[27].rfind("F1=Add character   F2=Suggest words", 0), 0u)
      << "the list, not an entry being edited: " << rows[27];
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT")), before);
}

}  // namespace
