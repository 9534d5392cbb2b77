// The order of the characters within TONEPY.DIC's lines: typing a syllable
// offers first the character most often read so, by the reading counts of
// Unihan's kHanyuPinlu (a modern corpus) where it has them, not a surname or
// place name that a news-leaning word list makes common. The counts in the
// comments are kHanyuPinlu's for the line's syllable; "none" marks a
// character it does not count.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "share/share_files.h"
#include "support/gb_utf8.h"

namespace {

// {syllable: characters} of TONEPY.DIC.
std::map<std::string, std::string> LinesBySyllable() {
  std::map<std::string, std::string> lines;
  for (const auto& [syllable, characters] : TonepyLines()) lines[syllable] = characters;
  return lines;
}

// The place of a GB2312 character in a line's characters, or -1.
int PlaceIn(const std::string& characters, const std::string& code) {
  for (std::size_t i = 0; i + 1 < characters.size(); i += 2) {
    if (characters.compare(i, 2, code) == 0) return static_cast<int>(i / 2);
  }
  return -1;
}

TEST(ShareTonepyDic, LineStartsWithTheCharacterMostOftenReadSo) {
  struct Case {
    const char* syllable;
    const char* first;
  };
  const Case cases[] = {
      // Lines that a surname, a place name or a rare reading led.
      {"wu3", "五"},    // 1864; 武 337
      {"jin1", "今"},   // 1239; 金 568
      {"dong3", "懂"},  // 377; 董 none
      {"bang1", "帮"},  // 598; 邦 13
      {"fan4", "饭"},   // 557; 范 201
      {"e4", "饿"},     // 164; 恶 157, 鄂 none
      {"nai3", "奶"},   // 401; 乃 27
      {"zhou1", "周"},  // 396; 州 30
      {"de2", "得"},    // 1496; 德 97
      {"chen4", "趁"},  // 84; 称 20 (its rare reading)
      // More of the same kind.
      {"a1", "啊"},     // 404; 阿 169
      {"ni2", "泥"},    // 308; 尼 none
      {"lan2", "蓝"},   // 126; 兰 none
      {"guo1", "锅"},   // 115; 郭 none
      {"hou2", "猴"},   // 86; 侯 none
      {"deng4", "凳"},  // 87; 邓 none
      {"si1", "思"},    // 1636; 司 309
      {"gou4", "够"},   // 991; 构 317
      {"tang3", "躺"},  // 198; 倘 45
      {"wang3", "往"},  // 856; 网 120
  };
  const auto lines = LinesBySyllable();
  for (const Case& c : cases) {
    const auto line = lines.find(c.syllable);
    ASSERT_NE(line, lines.end()) << c.syllable;
    EXPECT_EQ(line->second.substr(0, 2), Utf8ToGb(c.first))
        << c.syllable << " starts with " << GbToUtf8(line->second.substr(0, 2));
  }
}

// Where the counts alone would mislead or say nothing, the everyday character
// still comes first of the two.
TEST(ShareTonepyDic, EverydayCharacterComesBeforeTheRarerOne) {
  struct Case {
    const char* syllable;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      // The corpus wrote 象 for 像 (象 3043, 像 233): their counts are pooled.
      {"xiang4", "像", "象"},
      // 茄 has 10 counts, all jia1 (雪茄): a reading the corpus never met is
      // not one nobody uses (茄子). 伽 none.
      {"qie2", "茄", "伽"},
      // The same count (2073 each): the frequency decides.
      {"ba5", "吧", "罢"},
      // A frequency without counts does not outweigh counts that are close.
      {"xian2", "闲", "贤"},  // 89; none
      {"chou2", "仇", "筹"},  // 71; none
      // A place name without counts and with almost no common words.
      {"e4", "恶", "鄂"},  // 157; none
      // Characters without counts used mostly alone stay before rarer ones.
      {"chuai4", "踹", "膪"},
      {"piao3", "瞟", "殍"},
  };
  const auto lines = LinesBySyllable();
  for (const Case& c : cases) {
    const auto line = lines.find(c.syllable);
    ASSERT_NE(line, lines.end()) << c.syllable;
    const int before = PlaceIn(line->second, Utf8ToGb(c.before));
    const int after = PlaceIn(line->second, Utf8ToGb(c.after));
    ASSERT_GE(before, 0) << c.before << " not on " << c.syllable;
    ASSERT_GE(after, 0) << c.after << " not on " << c.syllable;
    EXPECT_LT(before, after) << c.syllable << ": " << c.before << " at " << before << ", "
                             << c.after << " at " << after;
  }
}

}  // namespace
