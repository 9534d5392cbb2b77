// The import's reader and decisions without a screen: the line reader over
// GB2312 and UTF-8 bytes, the encoding detection, pinyin in tone marks, the
// file's pinyin, the text with "__", and the reading decision table.
#include "util/import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/pinyin_dictionary.h"
#include "fixtures/tables.h"
#include "support/pinyin_keys.h"

namespace {

const std::string kZhong = "\xD6\xD0";       // 中 zhong1 zhong4
const std::string kGuo = "\xB9\xFA";         // 国 guo2
const std::string kMa = "\xC2\xE8";          // 妈 ma1
const std::string kHao = "\xBA\xC3";         // 好 hao3 hao4
const std::string kLv = "\xC2\xCC";          // 绿 lu:4
const std::string kZhongU = "\xE4\xB8\xAD";  // 中 in UTF-8
const std::string kGuoU = "\xE5\x9B\xBD";    // 国 in UTF-8

const std::uint8_t* Code(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

std::vector<ImportLine> ReadAll(const std::string& bytes, ImportEncoding* encoding = nullptr) {
  ImportReader reader(Code(bytes), bytes.size());
  if (encoding != nullptr) *encoding = reader.encoding();
  std::vector<ImportLine> lines;
  ImportLine line;
  while (reader.Next(&line)) {
    lines.push_back(line);
    if (lines.size() > 1000) break;
  }
  return lines;
}

class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadPinyinLines({"guo2\t" + kGuo, "hao3\t" + kHao, "hao4\t" + kHao, "lu:4\t" + kLv,
                     "ma1\t" + kMa, "ma3\t" + kMa + kGuo, "zhong1\t" + kZhong,
                     "zhong4\t" + kZhong});
  }
  void TearDown() override { ReleasePinyinDictionary(); }
};

TEST_F(Import, GbLinesCrLfWhiteSpaceAndLimits) {
  const std::string long_rest = " ma1," + std::string(200, 'x');
  const std::string bytes = "\r\n  \t" + kZhong + " zhong1," + kZhong + kGuo + "=China\r\n" +
                            "\n\n\f" + kMa + "\tma1,mother\n" +  // LF only, a tab
                            kGuo + " guo2\r\n" +                 // no comma at all
                            kMa + long_rest + "\n" +             // 206 bytes of rest
                            "# a comment line\n" +               // skipped silently
                            "ab ma1,x\n" +                       // ASCII
                            "\xA3\xAC ma1,x\n" +                 // a symbol row
                            "\xF8\xA1 ma1,x\n" +                 // beyond GB2312
                            "\xD7\xFA ma1,x\n" +                 // the empty end of row 55
                            kHao + "\r\n\x1A" +                  // DOS end of text
                            "\xB0";                              // a lone lead byte at the end
  const std::vector<ImportLine> lines = ReadAll(bytes);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0].line_number, 2);
  EXPECT_EQ(lines[0].problem, ImportProblem::kNone);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(lines[0].code), 2), kZhong);
  EXPECT_EQ(lines[0].rest, " zhong1," + kZhong + kGuo + "=China") << "CR LF removed";
  EXPECT_EQ(lines[1].line_number, 5);
  EXPECT_EQ(lines[1].rest, "\tma1,mother") << "LF alone gives the same";
  EXPECT_EQ(lines[2].rest, " guo2");
  EXPECT_EQ(lines[3].rest, long_rest.substr(0, 159)) << "one line, cut to 159 bytes";
  EXPECT_EQ(lines[4].problem, ImportProblem::kComment) << "the rest did not start a new line";
  for (int i = 5; i <= 8; ++i) EXPECT_EQ(lines[i].problem, ImportProblem::kNoCharacter) << i;
  EXPECT_EQ(lines[9].problem, ImportProblem::kNone);
  EXPECT_EQ(lines[9].rest, "");
  EXPECT_EQ(lines[10].problem, ImportProblem::kNoCharacter) << "a lead byte at the end";
  EXPECT_EQ(lines[10].line_number, 14);
}

TEST_F(Import, ACharacterCutByALineEndIsNone) {
  const std::vector<ImportLine> lines = ReadAll("\xD6\n" + kMa + " ma1,x\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].problem, ImportProblem::kNoCharacter);
  EXPECT_EQ(lines[1].problem, ImportProblem::kNone) << "the next line is whole";
  EXPECT_EQ(lines[1].rest, " ma1,x");
}

TEST(ImportEncodingDetection, Cases) {
  struct Case {
    const char* name;
    std::string bytes;
    ImportEncoding encoding;
    std::size_t skip;
  } const cases[] = {
      {"GB2312", kZhong + " zhong1,x\n", ImportEncoding::kGb2312, 0},
      {"UTF-8", kZhongU + " zh\xC5\x8Dng,x\n", ImportEncoding::kUtf8, 0},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + kZhongU + " zhong1,x\n",
       ImportEncoding::kUtf8, 3},
      {"a byte-order mark before ASCII",
       "\xEF\xBB\xBF"
       "abc",
       ImportEncoding::kUtf8, 3},
      {"ASCII only", "abc,def\n", ImportEncoding::kGb2312, 0},
      {"valid as both: GB2312 wins", "\xC3\xA9\xC3\xA9", ImportEncoding::kGb2312, 0},
      {"neither", "\xFF\xFE\x80", ImportEncoding::kGb2312, 0},
      {"overlong UTF-8 is none", "\xC0\xAF\xE4\xB8\xAD", ImportEncoding::kGb2312, 0},
      {"a surrogate is none", "\xED\xA0\x80" + kZhongU, ImportEncoding::kGb2312, 0},
      {"empty", "", ImportEncoding::kGb2312, 0},
  };
  for (const Case& c : cases) {
    std::size_t skip = 99;
    EXPECT_EQ(DetectImportEncoding(Code(c.bytes), c.bytes.size(), &skip), c.encoding) << c.name;
    EXPECT_EQ(skip, c.skip) << c.name;
  }
}

TEST(ImportPinyin, ToneMarksToDigits) {
  struct Case {
    const char* written;
    const char* syllable;  // nullptr: no syllable
  } const cases[] = {
      {"zh\xC5\x8Dng", "zhong1"},  // ō
      {"Zh\xC5\x8Dng", "zhong1"},  // upper case
      {"ZH\xC5\x8CNG", "zhong1"},  // Ō
      {"gu\xC3\xB3", "guo2"},      // ó
      {"h\xC7\x8Eo", "hao3"},      // ǎ
      {"sh\xC3\xAC", "shi4"},      // ì
      {"l\xC7\x9C", "lu:4"},       // ǜ
      {"lv4", "lu:4"},             // v and a digit
      {"l\xC3\xBC"
       "4",
       "lu:4"},                        // ü and a digit
      {"lu:4", "lu:4"},                // the dictionary's own spelling
      {"l\xC3\xBC\xC3\xA8", "lu:e4"},  // lüè
      {"lu\xCC\x88\xCC\x80", "lu:4"},  // u, combining diaeresis, combining grave
      {"ma\xCC\x84", "ma1"},           // a, combining macron
      {"ma", "ma5"},                   // no mark: the neutral tone
      {"ma5", "ma5"},
      {" hao3 ", "hao3"},
      {"\xC5\x84g", "ng2"},  // ńg
      {"m2", "m2"},
      {"zhuang1", "zhuang1"},
      {"", nullptr},
      {"ma12", nullptr},  // two tones
      {"m\xC4\x81"
       "1",
       nullptr},                       // a mark and a digit
      {"h\xC7\x8E\xC7\x8E", nullptr},  // two marks
      {"ma-1", nullptr},
      {"zhuanga1", nullptr},      // seven letters
      {"\xE4\xB8\xAD", nullptr},  // a character
      {"\xC5", nullptr},          // cut UTF-8
  };
  for (const Case& c : cases) {
    std::string syllable = "unset";
    const bool ok = ToneDigitPinyin(c.written, &syllable);
    EXPECT_EQ(ok, c.syllable != nullptr) << c.written;
    if (ok && c.syllable != nullptr) {
      EXPECT_EQ(syllable, c.syllable) << c.written;
    }
  }
}

TEST(ImportPinyin, DigitsToToneMarksAndBack) {
  struct Case {
    const char* syllable;
    const char* marked;
  } const cases[] = {
      {"zhong1", "zh\xC5\x8Dng"},
      {"guo2", "gu\xC3\xB3"},
      {"hao3", "h\xC7\x8Eo"},
      {"shi4", "sh\xC3\xAC"},
      {"lu:4", "l\xC7\x9C"},
      {"lu:e4", "l\xC3\xBC\xC3\xA8"},
      {"nu:3", "n\xC7\x9A"},
      {"le5", "le"},
      {"er2", "\xC3\xA9r"},
      {"gou3", "g\xC7\x92u"},
      {"liu2", "li\xC3\xBA"},
      {"gui4", "gu\xC3\xAC"},
      {"xue2", "xu\xC3\xA9"},
      {"m2", "m2"},
      {"ng4", "ng4"},
      {"hng5", "hng"},
      {"a1", "\xC4\x81"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToneMarkPinyin(c.syllable), c.marked) << c.syllable;
    std::string back;
    ASSERT_TRUE(ToneDigitPinyin(ToneMarkPinyin(c.syllable), &back)) << c.syllable;
    EXPECT_EQ(back, c.syllable) << "round trip";
  }
}

TEST_F(Import, Utf8LinesBecomeGbLines) {
  struct Case {
    const char* name;
    std::string line;
    bool ok;
    std::string gb;
    int lesson;
  } const cases[] = {
      {"tone marks", kZhongU + " zh\xC5\x8Dng," + kZhongU + kGuoU + "=China", true,
       kZhong + " zhong1," + kZhong + kGuo + "=China", kNoFileLesson},
      {"tone digits, a tab", kZhongU + "\tzhong1,x", true, kZhong + "\tzhong1,x", kNoFileLesson},
      {"no pinyin", kZhongU + " ,x", true, kZhong + " ,x", kNoFileLesson},
      {"an ideographic space as separator", kZhongU + "\xE3\x80\x80zhong1,x", true,
       kZhong + " zhong1,x", kNoFileLesson},
      {"tab-separated", kZhongU + "\tzh\xC5\x8Dng\t" + kZhongU + kGuoU + "\tChina\t7\t3\t1", true,
       kZhong + " zhong1," + kZhong + kGuo + "=China", 7},
      {"tab-separated, no meaning", kZhongU + "\tzhong1\t" + kZhongU + kGuoU + "\t\t", true,
       kZhong + " zhong1," + kZhong + kGuo, kNoFileLesson},
      {"tab-separated, a fifth column that is no lesson", kZhongU + "\tzhong1\tx\ty\tHSK1\t3", true,
       kZhong + " zhong1,x=y", kNoFileLesson},
      {"tab-separated, a lesson with blanks and a sign", kZhongU + "\tzhong1\tx\ty\t -3 ", true,
       kZhong + " zhong1,x=y", -3},
      {"tab-separated, quoted fields", kZhongU + "\tzhong1\t\"\"\"a\"\" b\"\t\"\"\t\"3\"", true,
       kZhong + " zhong1,\"a\" b", 3},
      {"tab-separated, a quote inside a field stays", kZhongU + "\tzhong1\ta\"b\t\"c", true,
       kZhong + " zhong1,a\"b=\"c", kNoFileLesson},
      {"tab-separated, a meaning alone", kZhongU + "\tzhong1\t\tmiddle", true,
       kZhong + " zhong1,=middle", kNoFileLesson},
      {"a character GB2312 lacks in the text", kZhongU + " zhong1,\xF0\x9F\x98\x80", false, "",
       kNoFileLesson},
      {"a character GB2312 lacks first", "\xF0\x9F\x98\x80 zhong1,x", false, "", kNoFileLesson},
      {"a traditional form", "\xE5\x9C\x8B guo2,x", false, "", kNoFileLesson},  // 國
  };
  for (const Case& c : cases) {
    std::string gb;
    int lesson = 0;
    EXPECT_EQ(Utf8LineToGb(c.line, &gb, &lesson), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_EQ(gb, c.gb) << c.name;
    EXPECT_EQ(lesson, c.lesson) << c.name;
  }
}

// The columns of a flashcard file: where its header names them, and in the
// order of the vocabulary cards of a program that needs a meaning (the
// meaning before the phrase, and standing in for a missing one).
TEST_F(Import, TabSeparatedLinesTakeTheirColumnsFromTheFile) {
  TabColumns named;
  ASSERT_TRUE(ColumnsFromHeader(
      "#columns:guid\tFront\tBack\treading\tphrase\tmeaning\tlesson\tright\twrong\ttags", &named));
  EXPECT_EQ(named.character, 1);
  EXPECT_EQ(named.meaning, 5);
  TabColumns none;
  EXPECT_FALSE(ColumnsFromHeader("#columns:guid\tBack", &none)) << "no character column";
  EXPECT_FALSE(ColumnsFromHeader("#separator:tab", &none));
  TabColumns meaning_first;
  meaning_first.meaning = 2;
  meaning_first.phrase = 3;
  meaning_first.meaning_first = true;

  const struct {
    const char* name;
    const TabColumns* columns;
    std::string line;
    std::string gb;
    int lesson;
  } cases[] = {
      {"named columns", &named,
       "tavilu-1\t" + kZhongU + "\tzh\xC5\x8Dng<br>x\tzh\xC5\x8Dng\t" + kZhongU + kGuoU +
           "\tChina\t7\t3\t1\tlesson::7 tavilu",
       kZhong + " zhong1," + kZhong + kGuo + "=China", 7},
      {"named columns, no meaning", &named,
       "g\t" + kZhongU + "\tb\tzhong1\t" + kZhongU + kGuoU + "\t\t2\t0\t1\tt",
       kZhong + " zhong1," + kZhong + kGuo, 2},
      {"meaning first", &meaning_first,
       kZhongU + "\tzh\xC5\x8Dng\tChina\t" + kZhongU + kGuoU + "\t4",
       kZhong + " zhong1," + kZhong + kGuo + "=China", 4},
      {"meaning first, a meaning alone", &meaning_first, kZhongU + "\tzhong1\tmiddle\t\t1",
       kZhong + " zhong1,=middle", 1},
      {"meaning first, the phrase again for no meaning", &meaning_first,
       kZhongU + "\tzhong1\t" + kZhongU + kGuoU + "\t" + kZhongU + kGuoU + "\t1",
       kZhong + " zhong1," + kZhong + kGuo, 1},
      {"meaning first, the character for an empty text", &meaning_first,
       kZhongU + "\tzhong1\t" + kZhongU + "\t\t1", kZhong + " zhong1,", 1},
  };
  for (const auto& c : cases) {
    std::string gb;
    int lesson = 0;
    ASSERT_TRUE(Utf8LineToGb(c.line, &gb, &lesson, *c.columns)) << c.name;
    EXPECT_EQ(gb, c.gb) << c.name;
    EXPECT_EQ(lesson, c.lesson) << c.name;
  }

  // A file tells its order by its first line whose phrase holds Chinese and
  // whose meaning does not; a header that names the columns decides alone.
  const std::string vocabulary = kZhongU + "\tzhong1\tmiddle\t\t1\n" +  // tells nothing
                                 kGuoU + "\tguo2\tcountry\t" + kGuoU + kZhongU + "\t1\n";
  const std::vector<ImportLine> lines = ReadAll(vocabulary);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rest, " zhong1,=middle");
  EXPECT_EQ(lines[1].rest, " guo2," + kGuo + kZhong + "=country");
  const std::string headed =
      "#separator:tab\n#columns:reading\tcharacter\tmeaning\n"
      "zhong1\t" +
      kZhongU + "\tmiddle\n";
  const std::vector<ImportLine> headed_lines = ReadAll(headed);
  ASSERT_EQ(headed_lines.size(), 3u);
  EXPECT_EQ(headed_lines[2].code[0], static_cast<std::uint8_t>(kZhong[0]));
  EXPECT_EQ(headed_lines[2].rest, " zhong1,=middle");
}

// A syllable without its tone, or with 5 or 0, that the dictionary has no
// line for: the character's own reading with that syllable, its commonest.
TEST_F(Import, ANeutralToneTakesTheCharactersOwnReading) {
  const std::string kHou = "\xBA\xF2";  // 候
  ReleasePinyinDictionary();
  LoadPinyinLines(
      {"hao3\t" + kHao, "hao4\t" + kHao, "hou2\t" + kGuo + kHou, "hou4\t" + kHou + kGuo});
  const struct {
    const char* pinyin;
    std::string code;
    const char* reading;  // nullptr: none
  } cases[] = {
      {"hou", kHou, "hou4"},    // listed first on hou4, second on hou2
      {"hou5", kHou, "hou4"},   //
      {"hou0", kHou, "hou4"},   //
      {"hou", kGuo, "hou2"},    // the other way round
      {"hao", kHao, "hao3"},    // first on both: the first line
      {"hou4", kHou, nullptr},  // a tone of its own is no neutral tone
      {"ma", kHou, nullptr},    // no reading with that syllable
      {"ho", kHou, nullptr},    // a syllable that begins another
  };
  for (const auto& c : cases) {
    const std::vector<int> candidates = CandidateReadings(Code(c.code));
    const int got = NeutralToneReading(c.pinyin, Code(c.code), candidates);
    if (c.reading == nullptr) {
      EXPECT_EQ(got, -1) << c.pinyin;
    } else {
      EXPECT_EQ(got, FindSyllable((std::string(c.reading) + "\t").c_str())) << c.pinyin;
    }
  }
}

// The import's index of every character's readings gives what the search of
// the dictionary for one character gives, on the real dictionary (characters
// on several lines, and on more than the 20 lines a search takes).
class RealDictionary : public RealPinyinTest {};

TEST_F(RealDictionary, TheCandidateIndexIsTheSearchForEveryCharacter) {
  const CandidateIndex index;
  int listed = 0;
  for (int row = 0xA1; row <= 0xFE; ++row) {
    for (int cell = 0xA1; cell <= 0xFE; ++cell) {
      const std::uint8_t code[2] = {static_cast<std::uint8_t>(row),
                                    static_cast<std::uint8_t>(cell)};
      const std::vector<int> searched = CandidateReadings(code);
      ASSERT_EQ(index.Of(code), searched) << row << " " << cell;
      listed += searched.empty() ? 0 : 1;
    }
  }
  EXPECT_GT(listed, 6000);
}

TEST_F(Import, Utf8FileGivesTheSameLinesAsGb) {
  const std::string gb = kZhong + " zhong1," + kZhong + kGuo + "=China\r\n" + kGuo + " guo2,x\n";
  const std::string utf8 = "\xEF\xBB\xBF" + kZhongU + " zh\xC5\x8Dng," + kZhongU + kGuoU +
                           "=China\r\n# header\n" + kGuoU + " gu\xC3\xB3,x\n" +
                           "\xF0\x9F\x98\x80 a,b\n";
  ImportEncoding e1, e2;
  const std::vector<ImportLine> a = ReadAll(gb, &e1);
  const std::vector<ImportLine> b = ReadAll(utf8, &e2);
  EXPECT_EQ(e1, ImportEncoding::kGb2312);
  EXPECT_EQ(e2, ImportEncoding::kUtf8);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0].rest, a[0].rest);
  EXPECT_EQ(b[1].problem, ImportProblem::kComment);
  EXPECT_EQ(b[2].rest, a[1].rest);
  EXPECT_EQ(b[2].line_number, 3);
  EXPECT_EQ(b[3].problem, ImportProblem::kNotInGb2312);
}

TEST_F(Import, FilePinyin) {
  struct Case {
    const char* name;
    std::string rest;
    bool given, bad;
    const char* reading;  // syllable of the line found, nullptr for none
  } const cases[] = {
      {"found", " zhong1,x", true, false, "zhong1"},
      {"a tab as separator", "\tma3,x", true, false, "ma3"},
      {"no pinyin", " ,x", false, false, nullptr},
      {"an empty rest", "", false, false, nullptr},
      {"a separator alone", " ", false, false, nullptr},
      {"not in the dictionary", " xyz1,x", true, true, nullptr},
      // A syllable without its tone matches the lines of every tone, and the
      // search would return whichever it met first: it names no reading.
      {"no tone digit", " hao,x", true, true, nullptr},
      {"more after the tone digit", " ma1x,x", true, true, nullptr},
      {"a blank after the tone digit", " ma1 ,x", true, false, "ma1"},
      {"longer than seven bytes", " zhongguo1,x", true, true, nullptr},
      {"no comma: the rest is the pinyin", " guo2", true, false, "guo2"},
      {"no comma, trailing blanks", " guo2  ", true, false, "guo2"},
      {"no comma, too long", " guo2 and more", true, true, nullptr},
  };
  for (const Case& c : cases) {
    const FilePinyin p = CheckFilePinyin(c.rest);
    EXPECT_EQ(p.given, c.given) << c.name;
    EXPECT_EQ(p.bad, c.bad) << c.name;
    EXPECT_EQ(p.reading, c.reading == nullptr ? -1 : ReadingOf(c.reading)) << c.name;
  }
}

TEST_F(Import, TextWithTheCharacterAsUnderscores) {
  const std::string ma78 = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += kGuo;  // 80 bytes
    return s;
  }();
  struct Case {
    const char* name;
    std::string rest;
    std::string code;
    std::string text;
  } const cases[] = {
      {"twice", " zhong1," + kZhong + kGuo + kZhong + "=middle", kZhong, "__" + kGuo + "__=middle"},
      {"whole characters only", " ma1,\xA3" + kMa + "x", kMa, "\xA3\xC2?x"},
      {"a pair that straddles", " guo2,a" + std::string("\xB9\xFA\xB9"), kGuo, "a__?"},
      {"no comma: no text", " guo2", kGuo, ""},
      {"the first comma after the separator", ",ma1,a,b", kMa, "a,b"},
      {"control bytes",
       " ma1,a\tb\x01"
       "c",
       kMa, "a b c"},
      {"cut at 78 bytes between characters", " guo2,x" + ma78, kMa, "x" + ma78.substr(0, 76)},
      {"cut after the replacement", " guo2," + ma78, kGuo, std::string(78, '_')},
  };
  for (const Case& c : cases) {
    const std::string text = ImportText(c.rest, Code(c.code));
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_LE(text.size(), 78u) << c.name;
  }
}

TEST_F(Import, CandidatesAndTheReadingDecision) {
  EXPECT_EQ(CandidateReadings(Code(kHao)),
            (std::vector<int>{ReadingOf("hao3"), ReadingOf("hao4")}));
  EXPECT_EQ(CandidateReadings(Code(kGuo)), (std::vector<int>{ReadingOf("guo2"), ReadingOf("ma3")}));
  EXPECT_TRUE(CandidateReadings(Code("\xB0\xA1")).empty());

  const std::vector<int> none;
  const std::vector<int> one = {4};
  const std::vector<int> two = {1, 2};
  struct Case {
    const char* name;
    int kept;
    const std::vector<int>* candidates;
    bool bad;
    ReadingDecision decision;
    int reading;
  } const cases[] = {
      {"file reading kept", 7, &two, false, ReadingDecision::kUse, 7},
      {"file reading kept, no candidate", 3, &none, false, ReadingDecision::kUse, 3},
      {"one candidate", -1, &one, false, ReadingDecision::kUse, 4},
      {"one candidate, bad pinyin", -1, &one, true, ReadingDecision::kSkipAfterKey, -1},
      {"no candidate", -1, &none, false, ReadingDecision::kNotInDictionary, -1},
      {"no candidate, bad pinyin", -1, &none, true, ReadingDecision::kNotInDictionary, -1},
      {"several", -1, &two, false, ReadingDecision::kChoose, -1},
      {"several, bad pinyin", -1, &two, true, ReadingDecision::kChoose, -1},
  };
  for (const Case& c : cases) {
    int reading = -1;
    EXPECT_EQ(DecideReading(c.kept, *c.candidates, c.bad, &reading), c.decision) << c.name;
    EXPECT_EQ(reading, c.reading) << c.name;
  }
}

}  // namespace
