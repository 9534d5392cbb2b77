/*
 * Loads the real dictionary once for the whole test suite and releases it after the last test, so
 * the lookups work only inside a RealPinyinTest.
 */
#include "support/pinyin_keys.h"

#include <cstring>

#include "data/pinyin_dictionary.h"
#include "platform/files.h"
#include "support/harness.h"

void RealPinyinTest::SetUpTestSuite() {
  DosFile* file = OpenFile(SharePath("TONEPY.DIC").c_str(), OpenMode::kRead);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(LoadPinyinDictionary(file), 0);
  CloseFile(file);
}

void RealPinyinTest::TearDownTestSuite() { ReleasePinyinDictionary(); }

int RealPinyinTest::Line(const char* syllable) {
  const int line = FindSyllable((std::string(syllable) + "\t").c_str());
  EXPECT_GE(line, 0) << syllable;
  return line;
}

std::string RealPinyinTest::Syllable(int line) {
  char syllable[16];
  CopyReadingSyllable(line, syllable, sizeof syllable);
  return syllable;
}

std::string RealPinyinTest::PickKeys(int line, const std::string& code) {
  const char* chars = ReadingCharacters(line);
  // Candidates are two bytes each, ended by a zero byte, and chosen ten to a page: index 23
  // becomes the syllable, then >> and 3.
  for (int j = 0; chars[2 * j] != 0; ++j) {
    if (std::memcmp(chars + 2 * j, code.data(), 2) == 0) {
      return Syllable(line) + std::string(j / 10, '>') + std::to_string(j % 10);
    }
  }
  ADD_FAILURE() << "not on line " << line;
  return "";
}
