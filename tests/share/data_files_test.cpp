// The data files of share/ against their formats and the quality bars they
// are built to: the pinyin dictionary, the word dictionary, the difference
// table and the six fonts.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "share/share_files.h"
#include "support/gb_utf8.h"

namespace {

std::uint8_t Byte(const std::string& s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

bool IsHanziCode(int row, int cell) { return row >= 0xB0 && Gb().Maps(row, cell); }

int CodeIndex(int row, int cell) { return (row - 0xA9) * 94 + (cell - 0xA1); }

// A font file of the 87 GB2312 rows: glyph (row - 0xA1) x 94 + (cell - 0xA1).
struct FontFile {
  std::string name;
  int record_bytes;
  int size;  // glyph width and height in dots
  bool column_major;
};

const FontFile kChineseFonts[] = {
    {"CCLIB.16", 32, 16, false},
    {"CCLIBF.16", 32, 16, false},
    {"CCLIB.24", 72, 24, true},
    {"CCLIBF.24", 72, 24, true},
};

std::string Record(const std::string& data, const FontFile& font, int row, int cell) {
  const std::size_t glyph = static_cast<std::size_t>((row - 0xA1) * 94 + (cell - 0xA1));
  return data.substr(glyph * font.record_bytes, font.record_bytes);
}

bool HasInk(const std::string& record) {
  for (char c : record) {
    if (c != 0) return true;
  }
  return false;
}

// Dot (x, y) of a glyph record, x from the left, y from the top.
bool Dot(const std::string& record, const FontFile& font, int x, int y) {
  if (font.column_major) {
    const int per_column = font.size / 8;
    return (Byte(record, x * per_column + y / 8) >> (7 - y % 8)) & 1;
  }
  const int per_row = font.size / 8;
  return (Byte(record, y * per_row + x / 8) >> (7 - x % 8)) & 1;
}

// A toned syllable: lower-case letters, ":" only after u, at most 6 letters,
// then one tone digit 1..5. Returns its length, or 0 when s does not start
// with one.
std::size_t SyllableLength(const std::string& s, std::size_t from) {
  std::size_t i = from;
  int letters = 0;
  while (i < s.size() && s[i] >= 'a' && s[i] <= 'z') {
    ++letters;
    ++i;
    if (i < s.size() && s[i] == ':' && s[i - 1] == 'u') ++i;
  }
  if (letters == 0 || letters > 6 || i >= s.size() || s[i] < '1' || s[i] > '5') return 0;
  return i + 1 - from;
}

TEST(ShareTonepyDic, LinesAreSyllableTabAndGbCharactersInAscendingOrder) {
  const std::string data = ReadShare("TONEPY.DIC");
  ASSERT_FALSE(data.empty());
  std::vector<std::string> lines;
  ASSERT_TRUE(SplitLines(data, "\r\n", &lines)) << "a line does not end with CR LF";
  ASSERT_FALSE(lines.empty());
  std::string previous;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    SCOPED_TRACE("line " + std::to_string(n) + ": " + line.substr(0, line.find('\t')));
    EXPECT_LE(line.size(), 157u);
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos);
    EXPECT_EQ(SyllableLength(line, 0), tab);
    const std::string syllable = line.substr(0, tab);
    if (n > 0) {
      EXPECT_LT(previous, syllable);
    }
    previous = syllable;
    const std::size_t chars = line.size() - tab - 1;
    EXPECT_GT(chars, 0u);
    EXPECT_EQ(chars % 2, 0u);
    std::set<std::string> seen;
    for (std::size_t i = tab + 1; i + 1 < line.size(); i += 2) {
      EXPECT_TRUE(IsHanziCode(Byte(line, i), Byte(line, i + 1)))
          << "not a GB2312 hanzi at byte " << i;
      EXPECT_TRUE(seen.insert(line.substr(i, 2)).second) << "character twice at byte " << i;
    }
  }
  // The block of the loader holds every line without its CR LF, with a NUL.
  EXPECT_LE(data.size() - lines.size(), 24991u);
}

TEST(ShareTonepyDic, EveryGb2312HanziHasAReading) {
  const std::string data = ReadShare("TONEPY.DIC");
  std::vector<std::string> lines;
  ASSERT_TRUE(SplitLines(data, "\r\n", &lines));
  std::set<int> read;
  for (const std::string& line : lines) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    for (std::size_t i = tab + 1; i + 1 < line.size(); i += 2) {
      read.insert(Byte(line, i) * 256 + Byte(line, i + 1));
    }
  }
  int hanzi = 0;
  for (int row = 0xB0; row <= 0xF7; ++row) {
    for (int cell = 0xA1; cell <= 0xFE; ++cell) {
      if (!IsHanziCode(row, cell)) continue;
      ++hanzi;
      EXPECT_TRUE(read.count(row * 256 + cell)) << std::hex << row << cell << " has no reading";
    }
  }
  EXPECT_EQ(hanzi, 6763);
}

// A dataset stores each reading as a line number of TONEPY.DIC: every line
// keeps its syllable and its place, whatever the order of its characters.
TEST(ShareTonepyDic, EveryLineKeepsItsSyllableAndPlace) {
  std::ifstream in(std::string(TAVILU_FIXTURES) + "/tonepy_syllables.txt");
  ASSERT_TRUE(in);
  std::vector<std::string> kept;
  for (std::string syllable; std::getline(in, syllable);) kept.push_back(syllable);
  ASSERT_EQ(kept.size(), 1282u);
  const auto lines = TonepyLines();
  ASSERT_EQ(lines.size(), kept.size());
  for (std::size_t n = 0; n < kept.size(); ++n) EXPECT_EQ(lines[n].first, kept[n]) << "line " << n;
}

// Typing a syllable offers first the character most often read so, not a
// common character under a rare reading of it (ou1 区, hu2 和, shui4 说).
TEST(ShareTonepyDic, LinesStartWithTheEverydayCharacter) {
  struct Case {
    const char* syllable;
    const char* first;
  };
  const Case cases[] = {
      {"ou1", "欧"},   {"hu2", "湖"},    {"shui4", "睡"},  {"he2", "和"},  {"he4", "赫"},
      {"de5", "的"},   {"di1", "低"},    {"dou1", "都"},   {"zi3", "子"},  {"le5", "了"},
      {"men2", "门"},  {"zhong4", "重"}, {"chang2", "常"}, {"hao4", "号"}, {"xiang4", "向"},
      {"shen4", "甚"}, {"po2", "婆"},    {"yu4", "育"},    {"shi4", "是"}, {"shuo1", "说"},
  };
  std::map<std::string, std::string> first;
  for (const auto& [syllable, characters] : TonepyLines())
    first[syllable] = characters.substr(0, 2);
  for (const Case& c : cases) {
    ASSERT_TRUE(first.count(c.syllable)) << c.syllable;
    EXPECT_EQ(first[c.syllable], Utf8ToGb(c.first)) << c.syllable;
  }
}

// Readings the standard list lacks but everyday words use are on their lines.
TEST(ShareTonepyDic, ReadingsOfEverydayWordsAreListed) {
  const char* const cases[][2] = {{"zhu3", "属"}, {"ju2", "桔"},  {"ma2", "嘛"},
                                  {"shu3", "属"}, {"jie2", "桔"}, {"ma5", "嘛"}};
  std::map<std::string, std::string> characters;
  for (const auto& [syllable, chars] : TonepyLines()) characters[syllable] = chars;
  for (const auto& c : cases) {
    const std::string code = Utf8ToGb(c[1]);
    const std::string& line = characters[c[0]];
    bool listed = false;
    for (std::size_t i = 0; i + 1 < line.size(); i += 2) listed |= line.substr(i, 2) == code;
    EXPECT_TRUE(listed) << c[1] << " " << c[0];
  }
}

// Common words whatever jieba's tag; proper nouns by what they are: everyday
// ones (天津, 纳米比亚) whatever their rank, persons and minor places never.
TEST(ShareWordDic, CommonWordsWhateverTheirTagProperNounsByWhatTheyAre) {
  ASSERT_FALSE(Words().order.empty());
  // Common words that jieba tags as names.
  for (const char* word : {"明白", "谢谢", "安静", "阳光", "小姐", "文明", "道德", "东西"}) {
    EXPECT_EQ(Words().pinyin.count(Utf8ToGb(word)), 1u) << word;
  }
  for (const char* word : {"中国", "北京", "天津", "米兰", "纳米比亚"})
    EXPECT_EQ(Words().pinyin.count(Utf8ToGb(word)), 1u) << word;
  for (const char* word : {"毛泽东", "石首"}) {
    EXPECT_EQ(Words().pinyin.count(Utf8ToGb(word)), 0u) << word;
  }
}

TEST(ShareWordDic, EverydayWordsCarryTheirEverydayTones) {
  const char* const cases[][2] = {
      {"东西", "dong1xi5"},  {"多少", "duo1shao5"}, {"地方", "di4fang5"},  {"不是", "bu4shi4"},
      {"生意", "sheng1yi5"}, {"出来", "chu1lai2"},  {"明白", "ming2bai5"}, {"便宜", "pian2yi5"},
  };
  for (const auto& c : cases) {
    const auto it = Words().pinyin.find(Utf8ToGb(c[0]));
    ASSERT_NE(it, Words().pinyin.end()) << c[0];
    EXPECT_EQ(it->second, std::vector<std::string>{c[1]}) << c[0];
  }
  // Each word once: the suggestions show words, not readings.
  EXPECT_EQ(Words().pinyin.size(), Words().order.size());
}

// The twenty words offered for a character are everyday ones.
TEST(ShareWordDic, FirstTwentyWordsOfACharacterAreEverydayOnes) {
  struct Case {
    const char* character;
    std::vector<const char*> in, out;
  };
  const Case cases[] = {
      {"马", {"马上", "马路", "骑马"}, {"驸马", "罗马尼亚"}},
      {"书", {"读书", "看书", "图书馆"}, {"诏书"}},
      {"天", {"今天", "明天", "天气"}, {"天安门"}},
      {"米", {"玉米", "大米", "米饭"}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> first = FirstWordsOf(Utf8ToGb(c.character), 20);
    ASSERT_EQ(first.size(), 20u) << c.character;
    const std::set<std::string> offered(first.begin(), first.end());
    for (const char* word : c.in) EXPECT_EQ(offered.count(Utf8ToGb(word)), 1u) << word;
    for (const char* word : c.out) EXPECT_EQ(offered.count(Utf8ToGb(word)), 0u) << word;
  }
}

TEST(ShareWordDic, LinesArePinyinSpaceAndOneSyllableForEachGbHanzi) {
  const std::string data = ReadShare("WORD.DIC");
  ASSERT_FALSE(data.empty());
  std::vector<std::string> lines;
  ASSERT_TRUE(SplitLines(data, "\n", &lines)) << "the last line does not end with LF";
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    SCOPED_TRACE("line " + std::to_string(n) + ": " + line.substr(0, line.find(' ')));
    EXPECT_LE(line.size() + 1, 79u);
    const std::size_t space = line.find(' ');
    ASSERT_NE(space, std::string::npos);
    std::size_t syllables = 0;
    for (std::size_t i = 0; i < space;) {
      const std::size_t length = SyllableLength(line, i);
      ASSERT_GT(length, 0u) << "not a toned syllable at byte " << i;
      i += length;
      ++syllables;
    }
    const std::size_t word = line.size() - space - 1;
    ASSERT_EQ(word % 2, 0u);
    EXPECT_GE(word / 2, 2u);
    EXPECT_LE(word / 2, 4u);
    EXPECT_EQ(syllables, word / 2);
    for (std::size_t i = space + 1; i + 1 < line.size(); i += 2) {
      EXPECT_TRUE(IsHanziCode(Byte(line, i), Byte(line, i + 1)))
          << "not a GB2312 hanzi at byte " << i;
    }
  }
}

int DiffValue(const std::string& table, int row, int cell) {
  const int n = CodeIndex(row, cell);
  return (Byte(table, n / 4) >> (2 * (n % 4))) & 3;
}

TEST(ShareDiffeDic, SizeAndSymbolRowsAndUnusedBits) {
  const std::string table = ReadShare("DIFFE.DIC");
  ASSERT_EQ(table.size(), 1857u);
  for (int row = 0xA9; row <= 0xAF; ++row) {
    for (int cell = 0xA1; cell <= 0xFE; ++cell) {
      EXPECT_EQ(DiffValue(table, row, cell), 0) << std::hex << row << cell;
    }
  }
  for (int row = 0xB0; row <= 0xF7; ++row) {
    for (int cell = 0xA1; cell <= 0xFE; ++cell) {
      if (!Gb().Maps(row, cell)) {
        EXPECT_EQ(DiffValue(table, row, cell), 0) << std::hex << row << cell;
      }
    }
  }
  EXPECT_EQ(Byte(table, 1856) & 0xF0, 0);
}

TEST(ShareDiffeDic, ValuesOfWellKnownPairs) {
  struct Case {
    const char* simplified;
    int value;
  };
  const Case cases[] = {
      {"的", 0}, {"人", 0}, {"中", 0},             // the same character
      {"说", 1}, {"们", 1}, {"钱", 1}, {"马", 1},  // simplified radicals only
      {"国", 2}, {"这", 2}, {"学", 2},             // a part in common
      {"个", 3}, {"为", 3}, {"发", 3},             // nothing in common
  };
  const std::string table = ReadShare("DIFFE.DIC");
  ASSERT_EQ(table.size(), 1857u);
  for (const Case& c : cases) {
    const std::string code = Gb().Code(c.simplified);
    ASSERT_EQ(code.size(), 2u) << c.simplified;
    EXPECT_EQ(DiffValue(table, Byte(code, 0), Byte(code, 1)), c.value) << c.simplified;
  }
}

TEST(ShareFonts, ChineseFontsAreFullAndInkedForEveryMappedCode) {
  EXPECT_EQ(Gb().Count(), 7445u);
  for (const FontFile& font : kChineseFonts) {
    SCOPED_TRACE(font.name);
    const std::string data = ReadShare(font.name);
    ASSERT_EQ(data.size(), static_cast<std::size_t>(87 * 94 * font.record_bytes));
    int blank = 0;
    for (int row = 0xA1; row <= 0xF7; ++row) {
      for (int cell = 0xA1; cell <= 0xFE; ++cell) {
        if (!Gb().Maps(row, cell)) continue;
        const bool ink = HasInk(Record(data, font, row, cell));
        if (row == 0xA1 && cell == 0xA1) {
          EXPECT_FALSE(ink) << "the full-width space";
        } else if (!ink) {
          ++blank;
          ADD_FAILURE() << std::hex << row << cell << " is blank";
        }
      }
    }
    EXPECT_EQ(blank, 0);
  }
}

// CCLIBF.16 holds the traditional forms: its glyph differs from CCLIB.16's
// exactly where the difference table says the forms differ, and the symbol
// rows are the same in both.
TEST(ShareFonts, TraditionalScreenFontDiffersExactlyWhereTheFormsDiffer) {
  const std::string jianti = ReadShare("CCLIB.16");
  const std::string fanti = ReadShare("CCLIBF.16");
  const std::string table = ReadShare("DIFFE.DIC");
  ASSERT_EQ(jianti.size(), 261696u);
  ASSERT_EQ(fanti.size(), 261696u);
  ASSERT_EQ(table.size(), 1857u);
  const FontFile& font = kChineseFonts[0];
  int differing = 0;
  for (int row = 0xA1; row <= 0xF7; ++row) {
    for (int cell = 0xA1; cell <= 0xFE; ++cell) {
      const bool same = Record(jianti, font, row, cell) == Record(fanti, font, row, cell);
      if (row < 0xB0) {
        EXPECT_TRUE(same) << std::hex << row << cell;
        continue;
      }
      if (!Gb().Maps(row, cell)) continue;
      const bool forms_differ = DiffValue(table, row, cell) != 0;
      EXPECT_EQ(!same, forms_differ) << std::hex << row << cell;
      differing += forms_differ;
    }
  }
  EXPECT_GT(differing, 2000);
}

// Box drawings reach the cell edges on the line through the middle, so that
// rows of them join: the horizontal line meets the cross's arms at the left
// and right edges, the vertical one at the top and bottom.
TEST(ShareFonts, BoxDrawingLinesReachTheCellEdges) {
  struct Case {
    const char* ch;
    bool left, right, up, down;
  };
  const Case cases[] = {
      {"─", true, true, false, false}, {"│", false, false, true, true},
      {"┌", false, true, false, true}, {"┘", true, false, true, false},
      {"┼", true, true, true, true},   {"╋", true, true, true, true},
  };
  for (const FontFile& font : kChineseFonts) {
    const std::string data = ReadShare(font.name);
    ASSERT_EQ(data.size(), static_cast<std::size_t>(87 * 94 * font.record_bytes));
    const std::string cross_code = Gb().Code("┼");
    ASSERT_EQ(cross_code.size(), 2u);
    const std::string cross = Record(data, font, Byte(cross_code, 0), Byte(cross_code, 1));
    const int last = font.size - 1;
    for (const Case& c : cases) {
      SCOPED_TRACE(font.name + " " + c.ch);
      const std::string code = Gb().Code(c.ch);
      ASSERT_EQ(code.size(), 2u);
      const std::string glyph = Record(data, font, Byte(code, 0), Byte(code, 1));
      // Edge e is touched at position i (left, right, top, bottom edge).
      auto edge = [&](const std::string& g, int e, int i) {
        return e == 0   ? Dot(g, font, 0, i)
               : e == 1 ? Dot(g, font, last, i)
               : e == 2 ? Dot(g, font, i, 0)
                        : Dot(g, font, i, last);
      };
      bool touches[4] = {}, meets[4] = {};
      for (int e = 0; e < 4; ++e) {
        for (int i = 0; i < font.size; ++i) {
          touches[e] |= edge(glyph, e, i);
          // Where it touches an edge, the light cross touches it too.
          meets[e] |= edge(glyph, e, i) && edge(cross, e, i);
        }
        if (touches[e]) {
          EXPECT_TRUE(meets[e]) << "edge " << e;
        }
      }
      const bool left = touches[0], right = touches[1], up = touches[2], down = touches[3];
      EXPECT_EQ(left, c.left);
      EXPECT_EQ(right, c.right);
      EXPECT_EQ(up, c.up);
      EXPECT_EQ(down, c.down);
    }
  }
}

TEST(ShareFonts, AsciiPrinterFontsHoldBytes32To127) {
  struct Case {
    const char* name;
    std::size_t record_bytes;
  };
  const Case cases[] = {{"ASCII.24", 36}, {"ASCII.16", 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = ReadShare(c.name);
    ASSERT_EQ(data.size(), 96 * c.record_bytes);
    EXPECT_FALSE(HasInk(data.substr(0, c.record_bytes))) << "the space";
    for (int b = 33; b <= 126; ++b) {
      EXPECT_TRUE(HasInk(data.substr((b - 32) * c.record_bytes, c.record_bytes)))
          << "byte " << b << " is blank";
    }
  }
  // Column-major, top dot in the most significant bit: the bar of "T" is the
  // top dot row of all its middle columns, its stem the middle columns.
  const std::string ascii24 = ReadShare("ASCII.24");
  ASSERT_EQ(ascii24.size(), 96u * 36);
  const std::string t = ascii24.substr(('T' - 32) * 36, 36);
  const FontFile layout = {"ASCII.24", 36, 24, true};
  int top_row = -1;
  for (int y = 0; y < 24 && top_row < 0; ++y) {
    for (int x = 0; x < 12; ++x) {
      if (Dot(t, layout, x, y)) top_row = y;
    }
  }
  ASSERT_GE(top_row, 0);
  int bar = 0;
  for (int x = 0; x < 12; ++x) bar += Dot(t, layout, x, top_row);
  EXPECT_GE(bar, 6);
}

}  // namespace
