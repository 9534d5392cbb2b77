#include "data/pinyin_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/memory.h"
#include "support/harness.h"

// GB2312 characters of the fixtures. B and C side by side on a line form the
// bytes of V across their boundary: V's first byte is B's second, V's second
// byte C's first.
#define PY_A "\xB0\xA1"
#define PY_B "\xB1\xB2"
#define PY_C "\xB3\xB4"
#define PY_V "\xB2\xB3"
#define PY_D "\xB5\xA1"
#define PY_P "\xCA\xC7"
#define PY_Q "\xCA\xC2"
#define PY_T "\xD6\xF7"
#define PY_NONE "\xF7\xFE"

// A small dictionary in file order, one entry a line.
static const std::vector<std::string> kSmallDictionary = {
    "a1\t" PY_A,           // 0
    "ai4\t" PY_B PY_C,     // 1: B C hold V's bytes across their boundary
    "ba1\t" PY_D,          // 2
    "bo2\t\xB2\xA6",       // 3
    "ca1\t\xB2\xC1",       // 4
    "chu2\t\xB3\xF6",      // 5
    "ci3\t\xB4\xCB",       // 6
    "ju4\t\xBE\xE4",       // 7
    "ma3\t\xC2\xED" PY_A,  // 8: A again, after line 0
    "pa1\t\xC5\xBE",       // 9
    "qu2\t\xC7\xFE",       // 10
    "sha1\t\xC9\xB3",      // 11
    "shi1\t\xCA\xA6",      // 12
    "shi2\t\xCA\xAE",      // 13
    "shi4\t" PY_P PY_Q,    // 14
    "xi1\t\xCE\xF7",       // 15
    "zhi1\t\xD6\xAE",      // 16
    "zhu4\t" PY_T,         // 17
    "zi3\t\xD7\xD3" PY_V,  // 18: V as a character of its own
};

static std::string DictionaryBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

static std::string SyllableOf(const std::string& line) { return line.substr(0, line.find('\t')); }

class PinyinDictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_memory_ = FreeMemory(); }
  void TearDown() override {
    ReleasePinyinDictionary();
    SetMemoryLimit(saved_memory_);
  }

  // Loads the bytes as TONEPY.DIC; LoadPinyinDictionary's result.
  int LoadBytes(const std::string& bytes) {
    WriteWholeFile(path_, bytes);
    DosFile* file = OpenFile(path_.c_str(), OpenMode::kRead);
    EXPECT_NE(file, nullptr);
    const int result = LoadPinyinDictionary(file);
    CloseFile(file);
    return result;
  }
  int Load(const std::vector<std::string>& lines) { return LoadBytes(DictionaryBytes(lines)); }

  TempDir dir_;
  std::string path_ = dir_.File("TONEPY.DIC");
  std::size_t saved_memory_ = 0;
};

TEST_F(PinyinDictionaryTest, StoresEachLineWithoutItsLineEndBackToBack) {
  ASSERT_EQ(Load({"a1\t" PY_A PY_B, "ai4\t" PY_C}), 0);
  ASSERT_EQ(PinyinLineCount, 2);
  // a1, the tab, two characters and the NUL: 8 bytes, the next line right after.
  EXPECT_EQ(std::string(PinyinTable[0], 8), std::string("a1\t" PY_A PY_B "\0", 8));
  EXPECT_EQ(PinyinTable[1], PinyinTable[0] + 8);
  EXPECT_STREQ(PinyinTable[1], "ai4\t" PY_C);
  EXPECT_STREQ(ReadingCharacters(0), PY_A PY_B);
}

TEST_F(PinyinDictionaryTest, BlockAndTableTakeNoMoreThanTheFileNeeds) {
  const std::string bytes = DictionaryBytes(kSmallDictionary);
  const std::size_t lines = kSmallDictionary.size();
  // One byte a line less than the file for the lines, and one pointer a line.
  const std::size_t needed = bytes.size() - lines + lines * sizeof(const char*);

  SetMemoryLimit(needed - 1);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(LoadBytes(bytes), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Not enough memory for dictionary\n\r");
  EXPECT_EQ(PinyinLineCount, 0);
  EXPECT_EQ(FreeMemory(), needed - 1) << "a failed load keeps nothing";

  SetMemoryLimit(needed);
  ASSERT_EQ(LoadBytes(bytes), 0);
  EXPECT_EQ(PinyinLineCount, static_cast<int>(lines));
  EXPECT_STREQ(PinyinTable[lines - 1], kSmallDictionary.back().c_str());
}

TEST_F(PinyinDictionaryTest, RefusesAFileThatIsNotADictionary) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"a line without a tab", "a1\t" PY_A "\r\nai4 " PY_B "\r\n"},
      {"a line feed without its carriage return", "a1\t" PY_A "\n"},
      {"a last line without its line end", "a1\t" PY_A "\r\nai4\t" PY_B},
      {"a last line ending in a carriage return alone", "a1\t" PY_A "\r"},
      {"an empty line", "a1\t" PY_A "\r\n\r\nai4\t" PY_B "\r\n"},
      {"a NUL before the tab", std::string("a\0"
                                           "1\t" PY_A "\r\n",
                                           7)},
  };
  for (const Case& c : cases) {
    const std::size_t free_before = FreeMemory();
    ASSERT_EQ(Load(kSmallDictionary), 0);
    EXPECT_EQ(LoadBytes(c.bytes), 2) << c.what;
    EXPECT_EQ(PinyinLineCount, 0) << c.what;
    EXPECT_EQ(FreeMemory(), free_before) << c.what << ": nothing of either file is kept";
    // Lookups on no dictionary stay safe.
    EXPECT_EQ(FindSyllable("a1\t"), -1) << c.what;
    EXPECT_EQ(FindCharacterReading(reinterpret_cast<const std::uint8_t*>(PY_A)), 0) << c.what;
    EXPECT_STREQ(ReadingCharacters(0), "") << c.what;
  }
}

TEST_F(PinyinDictionaryTest, ComparesKeysOverTheShorterSyllable) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"shi4\t", "shi4\t" PY_P, 0},
      {"shi\t", "shi4\t" PY_P, 0},  // a key without its tone matches every tone
      {"sh\t", "sha1\t", 0},
      {"shi4\t", "shi1\t", 1},
      {"a1\t", "ai1\t", -1},  // a digit sorts before any letter
      {"zhi1\t", "shi1\t", 1},
      {"ma3\t", "ma\t", 0},
  };
  for (const Case& c : cases) {
    const int result = ComparePinyinKeys(c.a, c.b);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " against " << c.b;
  }
}

TEST_F(PinyinDictionaryTest, FindsSyllables) {
  ASSERT_EQ(Load(kSmallDictionary), 0);
  for (int i = 0; i < PinyinLineCount; ++i) {
    const std::string key = SyllableOf(kSmallDictionary[i]) + "\t";
    EXPECT_EQ(FindSyllable(key.c_str()), i) << key;
  }
  struct Case {
    const char* key;
    int line;
  };
  // Without a tone the first matching line met by the probing order (first
  // probe 19/2 = line 9) is found, not the first in file order.
  const Case cases[] = {
      {"shi\t", 14},  {"sh\t", 14},  {"a\t", 1},   {"zh\t", 17},
      {"shi3\t", -1}, {"zz1\t", -1}, {"a0\t", -1}, {"bz\t", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindSyllable(c.key), c.line) << c.key;
}

TEST_F(PinyinDictionaryTest, CopiesTheSyllableCutAtItsTab) {
  ASSERT_EQ(Load(kSmallDictionary), 0);
  struct Case {
    int index;
    int size;
    const char* syllable;
  };
  const Case cases[] = {
      {14, 80, "shi4"}, {14, 3, "sh"}, {0, 80, "a1"},
      {14, 1, ""},      {19, 80, ""},  // past the last line: a reading of a longer dictionary
      {-1, 80, ""},
  };
  for (const Case& c : cases) {
    char out[96];
    std::memset(out, 'x', sizeof out);
    CopyReadingSyllable(c.index, out, c.size);
    EXPECT_STREQ(out, c.syllable) << "line " << c.index << ", size " << c.size;
    EXPECT_EQ(out[c.size], 'x') << "line " << c.index << ": nothing past size";
  }
}

TEST_F(PinyinDictionaryTest, FindsTheFirstLineThatListsACharacter) {
  ASSERT_EQ(Load(kSmallDictionary), 0);
  struct Case {
    const char* code;
    int line;
  };
  const Case cases[] = {
      {PY_A, 0},                             // on lines 0 and 8
      {PY_C, 1},                             // the second character of its line
      {PY_Q, 14},   {PY_T, 17}, {PY_V, 18},  // its bytes on line 1 straddle two characters
      {PY_NONE, 0},                          // on no line
      {"i4", 0},                             // ASCII bytes of a syllable are no character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindCharacterReading(reinterpret_cast<const std::uint8_t*>(c.code)), c.line)
        << "line expected " << c.line;
  }
}

TEST_F(PinyinDictionaryTest, SoundAlikeMapsConfusedInitials) {
  ASSERT_EQ(Load(kSmallDictionary), 0);
  struct Case {
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"xi1", "shi1"},
      {"qu2", "chu2"},
      {"ju4", "zhu4"},
      {"pa1", "ba1"},
      {"zi3", "ci3"},
      // Their own lines:
      {"zhi1", "zhi1"},
      {"ma3", "ma3"},
      {"shi4", "shi4"},
      {"chu2", "chu2"},
      {"a1", "a1"},
      {"ba1", "ba1"},
      {"ca1", "ca1"},
  };
  for (const Case& c : cases) {
    const int from = FindSyllable((std::string(c.from) + "\t").c_str());
    const int to = FindSyllable((std::string(c.to) + "\t").c_str());
    ASSERT_GE(from, 0) << c.from;
    EXPECT_EQ(SoundAlikeReading(from), to) << c.from << " should sound like " << c.to;
  }
  EXPECT_EQ(SoundAlikeReading(PinyinLineCount), PinyinLineCount) << "no line: the index itself";
}

TEST_F(PinyinDictionaryTest, SoundAlikeNeverLeavesTheTable) {
  struct Case {
    std::vector<std::string> lines;
    int index;
    int expected;
  };
  const Case cases[] = {
      // zhue2 sorts after every line: the last line.
      {{"a1\t" PY_A, "jue2\t" PY_B, "ma3\t" PY_C}, 1, 2},
      {{"jue2\t" PY_B}, 0, 0},
      // ba1 sorts before every line: the first line.
      {{"ma3\t" PY_A, "pa1\t" PY_B}, 1, 0},
      // shu4 is missing between shi4 and sun1: the line it would come before.
      {{"a1\t" PY_A, "shi4\t" PY_B, "sun1\t" PY_C, "xu4\t" PY_D}, 3, 2},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(c.lines), 0);
    EXPECT_EQ(SoundAlikeReading(c.index), c.expected) << c.lines[c.index];
  }
}

// A dictionary of the initials, finals and tones of a grid, sorted as the
// file is, with every seventh syllable left out so that some sound-alike
// rewrites are missing: more lines than the usual file, some longer than 157
// bytes.
static std::vector<std::string> GridDictionary() {
  const char* initials[] = {"", "b", "c", "ch", "d", "j", "m", "p", "q", "sh", "x", "z", "zh"};
  const char* finals[] = {"a",   "ai",   "an",   "ang", "ao",   "e",   "ei", "en",
                          "eng", "i",    "ia",   "ian", "iang", "iao", "ie", "in",
                          "ing", "iong", "iu",   "o",   "ong",  "ou",  "u",  "ua",
                          "uai", "uan",  "uang", "ue",  "ui",   "un",  "uo"};
  std::vector<std::string> all;
  for (const char* i : initials)
    for (const char* f : finals)
      for (char tone = '1'; tone <= '5'; ++tone) all.push_back(std::string(i) + f + tone);
  std::sort(all.begin(), all.end());
  std::vector<std::string> syllables;
  for (std::size_t n = 0; n < all.size(); ++n)
    if (n % 7 != 3) syllables.push_back(all[n]);
  std::vector<std::string> lines;
  for (std::size_t n = 0; n < syllables.size(); ++n) {
    std::string line = syllables[n] + "\t";
    const std::size_t characters = 1 + n % 97;  // up to 97 characters, 194 bytes
    for (std::size_t k = 0; k < characters; ++k) {
      line += static_cast<char>(0xB0 + (n + k) % 0x40);
      line += static_cast<char>(0xA1 + (n * 7 + k) % 0x5E);
    }
    lines.push_back(line);
  }
  return lines;
}

TEST_F(PinyinDictionaryTest, WorksWholeOverAFileOfAnotherSize) {
  const std::vector<std::string> lines = GridDictionary();
  ASSERT_EQ(Load(lines), 0);
  ASSERT_EQ(PinyinLineCount, static_cast<int>(lines.size()));
  ASSERT_GT(PinyinLineCount, 1302);
  std::vector<std::string> syllables;
  for (const auto& line : lines) syllables.push_back(SyllableOf(line));

  for (int i = 0; i < PinyinLineCount; ++i) {
    ASSERT_STREQ(PinyinTable[i], lines[i].c_str()) << "line " << i;
    const std::string key = syllables[i] + "\t";
    ASSERT_EQ(FindSyllable(key.c_str()), i) << key;

    // The sound-alike line: the rewritten syllable's line when it exists,
    // else the first line that sorts after it (the last line when none does).
    std::string rewritten = syllables[i];
    const char first = rewritten[0];
    const char second = rewritten.size() > 1 ? rewritten[1] : '\0';
    if (first == 'p')
      rewritten[0] = 'b';
    else if (first == 'x')
      rewritten.replace(0, 1, "sh");
    else if (first == 'q')
      rewritten.replace(0, 1, "ch");
    else if (first == 'j')
      rewritten.replace(0, 1, "zh");
    else if (first == 'z' && second != 'h')
      rewritten[0] = 'c';
    else
      rewritten.clear();
    int expected = i;
    if (!rewritten.empty()) {
      const auto at = std::lower_bound(syllables.begin(), syllables.end(), rewritten);
      expected =
          at == syllables.end() ? PinyinLineCount - 1 : static_cast<int>(at - syllables.begin());
    }
    ASSERT_EQ(SoundAlikeReading(i), expected) << syllables[i] << " -> " << rewritten;
  }

  // The last character of the last line.
  const std::string& last = lines.back();
  const std::string code = last.substr(last.size() - 2);
  const int first_listing = [&] {
    for (int i = 0; i < PinyinLineCount; ++i) {
      const std::string chars = lines[i].substr(lines[i].find('\t') + 1);
      for (std::size_t k = 0; k + 1 < chars.size(); k += 2)
        if (chars.compare(k, 2, code) == 0) return i;
    }
    return -1;
  }();
  EXPECT_EQ(FindCharacterReading(reinterpret_cast<const std::uint8_t*>(code.data())),
            first_listing);
}

// The tables made at load (the sound-alike line of every line, the first line
// of every code, and the sound-alike of that) answer as the searches do, on
// the real dictionary
// and on a small one with damaged lines (a stray ASCII byte among the
// characters, a second tab, a character before any tab).
TEST_F(PinyinDictionaryTest, TablesMadeAtLoadAnswerAsTheSearches) {
  const std::vector<std::string> damaged = {
      "a1\t" PY_A "x" PY_B,         // B after an ASCII byte: not aligned
      "ai4\t" PY_B PY_C,            //
      "ba1\t" PY_D "\t" PY_C,       // a second tab
      PY_T "ca1\t" PY_A,            // a pair before the tab
      "zi3\t\xD7\xD3" PY_V "\xB0",  // a lone first byte at the end
  };
  const std::string real = ReadWholeFile(SharePath("TONEPY.DIC"));
  for (const std::string& bytes : {DictionaryBytes(damaged), real}) {
    ASSERT_EQ(LoadBytes(bytes), 0);
    for (int i = 0; i < PinyinLineCount; ++i) {
      ASSERT_EQ(SoundAlikeReading(i), SearchSoundAlike(i)) << "line " << i;
    }
    for (int row = 0xA1; row <= 0xFE; ++row) {
      for (int cell = 0xA1; cell <= 0xFE; ++cell) {
        const std::uint8_t code[2] = {static_cast<std::uint8_t>(row),
                                      static_cast<std::uint8_t>(cell)};
        ASSERT_EQ(FindCharacterReading(code), ScanCharacterReading(code))
            << std::hex << row << cell << " in a dictionary of " << PinyinLineCount << " lines";
        ASSERT_EQ(CharacterSoundAlike(code), SearchSoundAlike(ScanCharacterReading(code)))
            << std::hex << row << cell << " in a dictionary of " << PinyinLineCount << " lines";
      }
    }
  }
}
