// WORD.DIC's proper nouns and the order of its words: the proper nouns a
// learner meets first are words, read as CC-CEDICT reads them; persons,
// brands and the long tail of places are not; a word that owes its count to
// a name it also is, or that belongs to old books, comes after the everyday
// words of its characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "share/share_files.h"
#include "support/gb_utf8.h"

namespace {

// Where a word comes among the words of WORD.DIC that hold the character,
// from 0 (the suggestions offer places 0..19); the number of those words
// when it is not one of them.
std::size_t PlaceAmongWordsOf(const char* character, const char* word) {
  const std::vector<std::string> words =
      FirstWordsOf(Utf8ToGb(character), std::numeric_limits<std::size_t>::max());
  return static_cast<std::size_t>(std::find(words.begin(), words.end(), Utf8ToGb(word)) -
                                  words.begin());
}

void ExpectNoWords(const std::vector<const char*>& words) {
  for (const char* word : words) EXPECT_EQ(Words().pinyin.count(Utf8ToGb(word)), 0u) << word;
}

// Languages, festivals, rivers, continents, oceans, religions, the internet,
// countries (苏联 gone since), big cities, provinces, peoples, weekdays, a
// currency, a landmark, and a common word with a name in it.
TEST(ShareWordDic, EverydayProperNounsAreWordsReadAsCcCedictReadsThem) {
  const char* const cases[][2] = {
      {"中文", "zhong1wen2"},    {"汉语", "han4yu3"},          {"英语", "ying1yu3"},
      {"春节", "chun1jie2"},     {"中秋节", "zhong1qiu1jie2"}, {"长城", "chang2cheng2"},
      {"长江", "chang2jiang1"},  {"黄河", "huang2he2"},        {"西方", "xi1fang1"},
      {"非洲", "fei1zhou1"},     {"亚洲", "ya4zhou1"},         {"太平洋", "tai4ping2yang2"},
      {"佛教", "fo2jiao4"},      {"基督教", "ji1du1jiao4"},    {"互联网", "hu4lian2wang3"},
      {"法国", "fa3guo2"},       {"苏联", "su1lian2"},         {"天津", "tian1jin1"},
      {"巴黎", "ba1li2"},        {"湖北", "hu2bei3"},          {"回族", "hui2zu2"},
      {"星期一", "xing1qi1yi1"}, {"日元", "ri4yuan2"},         {"天安门", "tian1an1men2"},
      {"抗日", "kang4ri4"},
  };
  for (const auto& c : cases) {
    const auto it = Words().pinyin.find(Utf8ToGb(c[0]));
    ASSERT_NE(it, Words().pinyin.end()) << c[0];
    EXPECT_EQ(it->second, std::vector<std::string>{c[1]}) << c[0];
  }
}

// The suggestions that went missing: F2 on 汉 offers 汉语 again.
TEST(ShareWordDic, EverydayProperNounsAreAmongTheirCharactersSuggestions) {
  const char* const cases[][2] = {
      {"汉", "汉语"}, {"西", "西方"}, {"中", "中文"}, {"春", "春节"}, {"黄", "黄河"},
  };
  for (const auto& c : cases) EXPECT_LT(PlaceAmongWordsOf(c[0], c[1]), 20u) << c[1];
}

TEST(ShareWordDic, PersonsAreNoWords) {
  ExpectNoWords({"毛泽东", "周恩来", "邓小平", "孔子", "李白", "鲁迅", "康熙", "乾隆", "孙中山",
                 "蒋介石", "布什", "约翰"});
}

// Brands, companies and websites are no words; a common word whose count is
// a brand's or a name's (宝马 BMW, 马克 Mark, 马刺 the Spurs) stays a word,
// after the everyday words of 马.
TEST(ShareWordDic, BrandsAreNoWordsAndNamesDoNotLeadSuggestions) {
  ExpectNoWords({"百度", "微软", "搜狐", "腾讯", "华为", "索尼", "可口可乐"});
  const std::vector<std::string> first = FirstWordsOf(Utf8ToGb("马"), 20);
  ASSERT_EQ(first.size(), 20u);
  for (const char* word : {"宝马", "马刺", "马克"}) {
    EXPECT_EQ(Words().pinyin.count(Utf8ToGb(word)), 1u) << word;
    EXPECT_EQ(std::count(first.begin(), first.end(), Utf8ToGb(word)), 0) << word;
  }
}

// Words of old books come after an everyday word of their character, and
// 尚书 out of 书's twenty suggestions.
TEST(ShareWordDic, LiteraryWordsComeAfterTheEverydayOnes) {
  struct Case {
    const char* character;
    const char* word;
    const char* everyday;  // a word that comes before it
    std::size_t at_least;  // its place
  };
  const Case cases[] = {
      {"书", "尚书", "书店", 20},        {"甚", "幸甚", "甚微", 0}, {"甚", "甚嚣尘上", "甚微", 0},
      {"又", "玄之又玄", "少之又少", 0}, {"吹", "鼓吹", "吹风", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const std::size_t place = PlaceAmongWordsOf(c.character, c.word);
    ASSERT_EQ(Words().pinyin.count(Utf8ToGb(c.word)), 1u);
    EXPECT_GT(place, PlaceAmongWordsOf(c.character, c.everyday));
    EXPECT_GE(place, c.at_least);
  }
}

// County-level and prefecture-level cities and districts, the most frequent
// in jieba's corpus.
TEST(ShareWordDic, MinorPlacesAreNoWords) {
  ExpectNoWords(
      {"石首", "石首市", "荆州", "洪山区", "宜昌", "十堰", "襄阳", "武昌", "江夏区", "孝感"});
}

// A place's name with its kind beside the name alone: the short one only.
TEST(ShareWordDic, APlaceIsOneWordNotAlsoWithItsKind) {
  for (const char* word : {"武汉", "江苏", "北京", "浙江", "黑龙江"})
    EXPECT_EQ(Words().pinyin.count(Utf8ToGb(word)), 1u) << word;
  ExpectNoWords({"武汉市", "江苏省", "北京市", "浙江省", "黑龙江省"});
}

// Proper nouns of no everyday kind are words among the commonest only: the
// states of the Sixteen Kingdoms are not.
TEST(ShareWordDic, OtherProperNounsAreWordsOnlyAmongTheCommonest) {
  for (const char* word : {"联合国", "明代", "东南亚", "京剧", "西游记"})
    EXPECT_EQ(Words().pinyin.count(Utf8ToGb(word)), 1u) << word;
  ExpectNoWords({"南凉", "后燕", "西凉", "后赵"});
}

}  // namespace
