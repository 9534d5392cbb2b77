// The starter dataset share/STARTER.DAT, read with the system's own dataset
// and pinyin code: its header, the entries as the character editor would have
// made them, its choice of the commonest characters and of everyday readings,
// words and meanings, checked against the readings of WORD.DIC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/pinyin_dictionary.h"
#include "edit/edit_text.h"
#include "platform/files.h"
#include "support/dataset_bytes.h"
#include "support/gb_utf8.h"
#include "support/harness.h"

namespace {

constexpr int kEntries = 300;
constexpr int kLessonSize = 20;

std::string CodeOf(const CharEntry& entry) {
  return std::string(reinterpret_cast<const char*>(entry.Code), 2);
}

std::string SyllableOf(int reading) {
  char syllable[16];
  CopyReadingSyllable(reading, syllable, sizeof syllable);
  return syllable;
}

// The characters of a TONEPY.DIC line, pair by pair.
std::vector<std::string> LineCharacters(int line) {
  std::vector<std::string> characters;
  for (const char* c = ReadingCharacters(line); c[0] != 0 && c[1] != 0; c += 2) {
    characters.emplace_back(c, 2);
  }
  return characters;
}

class ShareStarterDat : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DosFile* dictionary = OpenFile(SharePath("TONEPY.DIC").c_str(), OpenMode::kRead);
    ASSERT_NE(dictionary, nullptr);
    ASSERT_EQ(LoadPinyinDictionary(dictionary), 0);
    CloseFile(dictionary);
    DosFile* dataset = OpenFile(SharePath("STARTER.DAT").c_str(), OpenMode::kRead);
    ASSERT_NE(dataset, nullptr);
    ASSERT_EQ(LoadDataset(dataset), 0);
    CloseFile(dataset);
  }
  static void TearDownTestSuite() {
    ReleaseCharTable();
    ReleasePinyinDictionary();
  }
};

TEST_F(ShareStarterDat, HeaderIsANewDatasetsWithTheCountsLevelAndColours) {
  // The words as stored, before the load recounts KnownCount: the other form
  // only where the forms differ, white on blue with yellow hot keys.
  const std::string file = ReadWholeFile(SharePath("STARTER.DAT"));
  ASSERT_GE(file.size(), static_cast<std::size_t>(kHeaderBytes));
  const std::map<int, int> expected = {{0, kEntries}, {1, kEntries}, {3, 10},  {4, 1},  {6, 1},
                                       {8, 15},       {9, 1},        {10, 14}, {11, 11}};
  for (int n = 0; n < kHeaderWords; ++n) {
    const int word = HeaderWord(file, n);
    const auto it = expected.find(n);
    EXPECT_EQ(word, it == expected.end() ? 0 : it->second) << "word " << n;
  }
  EXPECT_EQ(Header.EntryCount, kEntries);
  EXPECT_EQ(Header.KnownCount, 0);

  // Nothing after the last entry: 13 bytes, the text and a line feed each.
  std::size_t length = kHeaderBytes;
  for (int i = 0; i < Header.EntryCount; ++i) length += 13 + std::strlen(CharTable[i].Text) + 1;
  EXPECT_EQ(file.size(), length);
}

TEST_F(ShareStarterDat, EntriesAreNewEntriesInLessonsOfTwenty) {
  ASSERT_EQ(Header.EntryCount, kEntries);
  std::set<std::string> characters;
  for (int i = 0; i < kEntries; ++i) {
    const CharEntry& e = CharTable[i];
    SCOPED_TRACE("entry " + std::to_string(i) + ": " + e.Text);
    characters.insert(CodeOf(e));
    EXPECT_EQ(e.Lesson, i / kLessonSize + 1);
    EXPECT_EQ(e.LastRight, 0);
    EXPECT_EQ(e.RightCount, 0);
    EXPECT_EQ(e.WrongCount, 1);
    EXPECT_FALSE(IsKnown(e));
  }
  EXPECT_EQ(characters.size(), static_cast<std::size_t>(kEntries));
  EXPECT_EQ(Header.CharacterCount, static_cast<int>(characters.size()));
}

TEST_F(ShareStarterDat, ReadingsAreLinesThatListTheCharacter) {
  for (int i = 0; i < Header.EntryCount; ++i) {
    const CharEntry& e = CharTable[i];
    SCOPED_TRACE("entry " + std::to_string(i) + ": " + e.Text);
    ASSERT_GE(e.Reading, 0);
    ASSERT_LT(e.Reading, PinyinLineCount);
    const std::vector<std::string> listed = LineCharacters(e.Reading);
    EXPECT_NE(std::find(listed.begin(), listed.end(), CodeOf(e)), listed.end())
        << SyllableOf(e.Reading);
  }
}

// A text as the editor stores it: a phrase of GB2312 pairs with "__" for the
// entry's character, "=", then a printable ASCII meaning; at most 78 bytes;
// FirstSoundAlike as the editor computes it.
TEST_F(ShareStarterDat, TextsArePhraseEqualsMeaningAsTheEditorStoresThem) {
  for (int i = 0; i < Header.EntryCount; ++i) {
    const CharEntry& e = CharTable[i];
    const std::string text = e.Text;
    SCOPED_TRACE("entry " + std::to_string(i) + ": " + text);
    EXPECT_LE(text.size(), static_cast<std::size_t>(kMaxTextBytes));
    const std::size_t equals = text.find('=');
    ASSERT_NE(equals, std::string::npos);
    const std::string phrase = text.substr(0, equals);
    const std::string meaning = text.substr(equals + 1);
    bool own = false;
    for (std::size_t k = 0; k < phrase.size(); k += 2) {
      ASSERT_LT(k + 1, phrase.size());
      const auto a = static_cast<std::uint8_t>(phrase[k]);
      const auto b = static_cast<std::uint8_t>(phrase[k + 1]);
      if (a == '_' && b == '_') {
        own = true;
        continue;
      }
      EXPECT_TRUE(a >= 0xB0 && a <= 0xF7 && b >= 0xA1 && b <= 0xFE) << "byte " << k;
      EXPECT_FALSE(a == e.Code[0] && b == e.Code[1]) << "own character left at byte " << k;
    }
    EXPECT_TRUE(own);
    EXPECT_FALSE(meaning.empty());
    for (const char c : meaning) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << static_cast<int>(c);
    EXPECT_EQ(e.FirstSoundAlike, FirstSoundAlikeOf(e.Text));
  }
}

// Lesson 1 opens with 一 (the commonest character), and the commonest
// function words are all there.
TEST_F(ShareStarterDat, CommonestCharactersComeFirst) {
  std::set<std::string> characters;
  for (int i = 0; i < Header.EntryCount; ++i) characters.insert(CodeOf(CharTable[i]));
  ASSERT_GT(Header.EntryCount, 0);
  EXPECT_EQ(CodeOf(CharTable[0]), Utf8ToGb("一"));
  for (const char* common : {"的", "是", "不", "了", "在", "人", "有", "我", "他", "这"}) {
    EXPECT_TRUE(characters.count(Utf8ToGb(common))) << common;
  }
}

// What a teacher expects: the character's everyday reading, an everyday word
// that uses it (or the character alone where it is mostly used alone), and
// the everyday sense first.
TEST_F(ShareStarterDat, EntriesAreWhatATeacherExpects) {
  struct Case {
    const char* character;
    const char* syllable;
    const char* phrase;   // as shown, the character in place of "__"
    const char* meaning;  // how the meaning starts
  };
  const Case cases[] = {
      {"的", "de5", "的", "of"},           {"地", "di4", "地方", "place"},
      {"都", "dou1", "都", "all"},         {"给", "gei3", "给", "to give"},
      {"与", "yu3", "与", "and"},          {"东", "dong1", "东西", "thing"},
      {"先", "xian1", "先生", "Mr."},      {"不", "bu4", "不", "not"},
      {"开", "kai1", "开始", "to begin"},  {"放", "fang4", "开放", "to open"},
      {"长", "zhang3", "长大", "to grow"}, {"着", "zhe5", "着", ""},
      {"天", "tian1", "天", "day"},        {"米", "mi3", "米", "rice"},
      {"马", "ma3", "马上", "at once"},    {"门", "men2", "门", "door"},
      {"很", "hen3", "很", "very"},        {"安", "an1", "安全", "safe"},
      {"大", "da4", "大", "big"},          {"小", "xiao3", "小", "small"},
      {"想", "xiang3", "想", "to think"},  {"期", "qi1", "星期", "week"},
      {"利", "li4", "利用", "to use"},     {"头", "tou2", "头发", "hair"},
      {"命", "ming4", "生命", "life"},     {"是", "shi4", "是", "to be"},
      {"方", "fang1", "方面", "aspect"},
  };
  std::map<std::string, const CharEntry*> by_code;
  for (int i = 0; i < Header.EntryCount; ++i) by_code[CodeOf(CharTable[i])] = &CharTable[i];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    const auto it = by_code.find(Utf8ToGb(c.character));
    ASSERT_NE(it, by_code.end());
    const CharEntry& e = *it->second;
    EXPECT_EQ(SyllableOf(e.Reading), c.syllable);
    const std::string shown = ShownText(e);
    const std::size_t equals = shown.find('=');
    ASSERT_NE(equals, std::string::npos) << shown;
    EXPECT_EQ(shown.substr(0, equals), Utf8ToGb(c.phrase));
    EXPECT_EQ(shown.compare(equals + 1, std::strlen(c.meaning), c.meaning), 0) << shown;
  }
  // No word serves two entries.
  std::set<std::string> phrases;
  for (int i = 0; i < Header.EntryCount; ++i) {
    const std::string shown = ShownText(CharTable[i]);
    EXPECT_TRUE(phrases.insert(shown.substr(0, shown.find('='))).second) << shown;
  }
}

// A phrase of several characters is a WORD.DIC word, and the reading is the
// word's syllable at the character's place.
TEST_F(ShareStarterDat, PhrasesAreWordDicWordsReadAsThere) {
  std::map<std::string, std::vector<std::string>> syllables_of;
  const std::string dic = ReadWholeFile(SharePath("WORD.DIC"));
  for (std::size_t at = 0; at < dic.size();) {
    std::size_t end = dic.find('\n', at);
    if (end == std::string::npos) end = dic.size();
    const std::string line = dic.substr(at, end - at);
    at = end + 1;
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string word = line.substr(blank + 1);
    if (syllables_of.count(word)) continue;
    std::vector<std::string>& syllables = syllables_of[word];
    std::string syllable;
    for (std::size_t k = 0; k < blank; ++k) {
      // Every syllable ends with its tone digit.
      syllable += line[k];
      if (line[k] >= '1' && line[k] <= '5') {
        syllables.push_back(syllable);
        syllable.clear();
      }
    }
  }

  int words = 0;
  for (int i = 0; i < Header.EntryCount; ++i) {
    const CharEntry& e = CharTable[i];
    SCOPED_TRACE("entry " + std::to_string(i) + ": " + e.Text);
    const std::string shown = ShownText(e);
    const std::string phrase = shown.substr(0, shown.find('='));
    if (phrase.size() == 2) continue;  // the character alone
    ++words;
    const auto it = syllables_of.find(phrase);
    ASSERT_NE(it, syllables_of.end());
    ASSERT_EQ(it->second.size() * 2, phrase.size());
    const std::size_t place = std::string(e.Text).find("__") / 2;
    EXPECT_EQ(it->second[place], SyllableOf(e.Reading));
  }
  // Most entries are words; a character stands alone where it is mostly
  // used alone (的, 很, 都) or has no good word.
  EXPECT_GT(words, kEntries * 2 / 3);
}

}  // namespace
