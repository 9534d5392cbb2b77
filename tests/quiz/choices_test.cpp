// The choices of the multiple-choice kinds, on small tables: sound-alikes,
// neighbours, phrase keys and distances, the random fill, and the lists.
#include "quiz/choices.h"

#include <cstdlib>
#include <set>
#include <string>

#include "quiz_fixture.h"

namespace {

class ChoicesTest : public QuizTest {
 protected:
  void SetUp() override {
    QuizTest::SetUp();
    saved_glyph_test_ = NeighbourHasGlyph;
    NeighbourHasGlyph = EveryCharacterRowHasGlyphs;
  }
  void TearDown() override {
    NeighbourHasGlyph = saved_glyph_test_;
    QuizTest::TearDown();
  }

  // Rows 0xB0..0xF7 hold characters, but no 0xD7FA..0xD7FE.
  static bool EveryCharacterRowHasGlyphs(const std::uint8_t* code) {
    if (code[0] < 0xB0 || code[0] > 0xF7) return false;
    return !(code[0] == 0xD7 && code[1] >= 0xFA);
  }

  static std::string Code(const Choice& c) {
    return std::string(reinterpret_cast<const char*>(c.code), 2);
  }

  // The list is whole: count slots, each an entry of the candidates (or, in
  // PickFill, a neighbour), the asked one at RightPosition only.
  static void ExpectWhole(const ChoiceList& list, int asked, int n, int count) {
    ASSERT_EQ(list.count, n);
    ASSERT_TRUE(list.RightPosition >= 0 && list.RightPosition < n);
    for (int k = 0; k < n; ++k) {
      const Choice& c = list.slots[k];
      if (k == list.RightPosition) {
        EXPECT_EQ(c.entry, asked);
      } else {
        EXPECT_NE(c.entry, asked) << "slot " << k;
        EXPECT_TRUE(c.entry == kNoEntry || (c.entry >= 0 && c.entry < count)) << "slot " << k;
      }
      EXPECT_TRUE(c.code[0] >= 0xA1 && c.code[1] >= 0xA1) << "slot " << k << " shows no character";
    }
  }

 private:
  bool (*saved_glyph_test_)(const std::uint8_t*) = nullptr;
};

TEST_F(ChoicesTest, SoundAlikesNeverShareTheAskedCode) {
  // 妈 twice (two readings), 八 is pa1's sound-alike.
  BuildCharTable({{PA, "pa1", "asked"},
                  {PA, "ma1", "same character, other reading"},
                  {BA, "ba1", "b"},
                  {MA, "ma1", "m"},
                  {SHI, "shi1", "s"}});
  int list[3];
  EXPECT_EQ(NearestSoundAlikes(list, CharTable[0].Reading, 0, 3), 3);
  // pa1 sounds as ba1 (line 0): 八 at 0, then 妈 (1) and 诗 (4).
  EXPECT_EQ(list[0], 2);
  EXPECT_EQ(list[1], 3);
  EXPECT_EQ(list[2], 4);
}

TEST_F(ChoicesTest, ACharacterIsOfferedOnceUnlessAnotherLiesBetween) {
  BuildCharTable({{BA, "ba1", "asked"},
                  {MA, "ma3", "ma3 first"},  // distance 2
                  {MA, "ma1", "ma1 later"},  // distance 1, same character: passed over
                  {SHI, "shi1", "s"}});
  int list[3];
  EXPECT_EQ(NearestSoundAlikes(list, CharTable[0].Reading, 0, 3), 2) << "one slot left empty";
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 3);
  EXPECT_EQ(list[2], kNoEntry);

  // 马 (ma3, distance 2) between them: the later, nearer 妈 is offered as well.
  BuildCharTable({{BA, "ba1", "asked"},
                  {MA, "shi1", "far first"},  // distance 4
                  {MA3, "ma3", "between"},    // distance 2
                  {MA, "ma1", "near later"}});
  EXPECT_EQ(NearestSoundAlikes(list, CharTable[0].Reading, 0, 3), 3);
  EXPECT_EQ(list[0], 3);
  EXPECT_EQ(list[1], 2);
  EXPECT_EQ(list[2], 1);
}

TEST_F(ChoicesTest, OneChoiceIsTheAskedEntryAlone) {
  BuildCharTable({{MA, "ma1", "__=mother"}, {BA, "ba1", "__=eight"}});
  for (const ChoiceList& list : {CharacterChoices(1, 1, 2), FillChoices(1, 1),
                                 PhraseChoices(1, 1, 2), MeaningChoices(1, 1, 2)}) {
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.RightPosition, 0);
    EXPECT_EQ(list.slots[0].entry, 1);
  }
}

TEST_F(ChoicesTest, CharacterChoicesShowDistinctCharacters) {
  std::vector<TableRow> rows;
  const char* syllables[] = {"ba1", "ma1", "ma3", "pa1", "shi1", "shi4", "xi1", "zhi1"};
  for (int i = 0; i < 8; ++i) rows.push_back({kQuizCodes[i], syllables[i], "t"});
  // Other entries of the asked character and of the others.
  rows.push_back({MA, "ma3", "another 妈"});
  rows.push_back({BA, "pa1", "another 八"});
  BuildCharTable(rows);
  for (int seed = 1; seed <= 50; ++seed) {
    SeedRandom(seed);
    const ChoiceList list = CharacterChoices(1, 7, 10);
    ExpectWhole(list, 1, 7, 10);
    std::set<std::string> shown;
    for (int k = 0; k < list.count; ++k) shown.insert(Code(list.slots[k]));
    EXPECT_EQ(shown.size(), 7u) << "seed " << seed << ": a character shown twice";
  }
}

TEST_F(ChoicesTest, TooFewDistinctCharactersShortenTheList) {
  // Three entries, two of them the asked character: one other character.
  BuildCharTable({{MA, "ma1", "a"}, {MA, "ma3", "b"}, {BA, "ba1", "c"}});
  for (int seed = 1; seed <= 20; ++seed) {
    SeedRandom(seed);
    const ChoiceList list = CharacterChoices(0, 2, 3);
    // The random fill takes the other 妈 only when nothing else is left, and
    // 八 is there: two choices, both different.
    ExpectWhole(list, 0, 2, 3);
    EXPECT_NE(Code(list.slots[0]), Code(list.slots[1])) << "seed " << seed;
  }
}

TEST_F(ChoicesTest, NeighboursFollowTheAskedCodeAndPassOverEmptyCodes) {
  // The asked 0xD7F8: 0xD7F9 or the next rows, never 0xD7FA..0xD7FE.
  std::uint8_t codes[7][2];
  const std::uint8_t asked[] = {0xD7, 0xF8};
  for (int seed = 1; seed <= 30; ++seed) {
    SeedRandom(seed);
    ASSERT_EQ(NeighbourCodes(asked, codes, 7, nullptr, 0), 7);
    int last = (0xD7 << 8) | 0xF8;
    for (int k = 0; k < 7; ++k) {
      const int code = (codes[k][0] << 8) | codes[k][1];
      EXPECT_GT(code, last) << "rising, seed " << seed;
      EXPECT_TRUE(EveryCharacterRowHasGlyphs(codes[k])) << std::hex << code;
      last = code;
    }
  }
  // A sound-alike's character is not offered again as a neighbour.
  Choice taken;
  taken.code[0] = 0xB0;
  taken.code[1] = 0xA3;
  const std::uint8_t a1[] = {0xB0, 0xA1};
  SeedRandom(3);
  ASSERT_EQ(NeighbourCodes(a1, codes, 7, &taken, 1), 7);
  for (auto& c : codes) EXPECT_FALSE(c[0] == 0xB0 && c[1] == 0xA3);
}

TEST_F(ChoicesTest, NeighboursOfTheLastCharactersComeFromBelow) {
  std::uint8_t codes[7][2];
  const std::uint8_t last[] = {0xF7, 0xFD};
  SeedRandom(5);
  ASSERT_EQ(NeighbourCodes(last, codes, 7, nullptr, 0), 7);
  std::set<int> seen;
  for (auto& c : codes) {
    EXPECT_LE(c[0], 0xF7) << "past the last row";
    EXPECT_TRUE(EveryCharacterRowHasGlyphs(c));
    const int code = (c[0] << 8) | c[1];
    EXPECT_NE(code, 0xF7FD);
    seen.insert(code);
  }
  EXPECT_EQ(seen.size(), 7u);

  // A font with no other character: no neighbour at all.
  NeighbourHasGlyph = [](const std::uint8_t*) { return false; };
  EXPECT_EQ(NeighbourCodes(last, codes, 3, nullptr, 0), 0);
}

TEST_F(ChoicesTest, FillChoicesAreSoundAlikesThenNeighbours) {
  BuildCharTable({{MA, "ma1", "__" SHI "=asked"}, {BA, "ba1", "b"}, {MA3, "ma3", "m"}});
  for (int seed = 1; seed <= 20; ++seed) {
    SeedRandom(seed);
    const ChoiceList list = FillChoices(0, 6);
    ExpectWhole(list, 0, 6, 3);
    int k = 0;
    while (k < list.count && (k == list.RightPosition || list.slots[k].entry != kNoEntry)) ++k;
    for (int j = k; j < list.count; ++j) {
      if (j == list.RightPosition) continue;
      EXPECT_EQ(list.slots[j].entry, kNoEntry) << "neighbours come last";
      EXPECT_GT(Code(list.slots[j]), std::string(MA)) << "after the asked code";
    }
  }
  // When the font has no other character, the list holds what there is.
  NeighbourHasGlyph = [](const std::uint8_t*) { return false; };
  SeedRandom(9);
  const ChoiceList list = FillChoices(0, 6);
  EXPECT_GE(list.count, 1);
  EXPECT_LE(list.count, 3) << "two sound-alikes at most, and the asked entry";
  ExpectWhole(list, 0, list.count, 3);
}

TEST_F(ChoicesTest, PhraseKeyAndDistance) {
  BuildCharTable({
      {MA, "ma1", "__" SHI "=asked", 0, 1, 1, 0, 4},  // 0: ma1 shi1
      {BA, "ba1", "__" XI "=b", 0, 1, 1, 0, 4},       // 1: ba1 xi1 (shi1)
      {PA, "pa1", "__" SHI4 "=p", 0, 1, 1, 0, 5},     // 2: pa1 (ba1) shi4
      {MA, "ma1", "a__=ascii start"},                 // 3
      {SHI, "shi1", MA3 "__=x", 0, 1, 1, 0, 0},       // 4: FirstSoundAlike never set
  });
  const PhraseKey key = PhraseSoundKey(0);
  ASSERT_EQ(key.length, 2) << "stops at =";
  EXPECT_EQ(key.reading[0], 1);  // ma1
  EXPECT_EQ(key.reading[1], 4);  // shi1

  struct Case {
    int candidate;
    int distance;
  } cases[] = {
      {0, 15000 - 1302 - 1302},              // itself
      {1, 15000 - (1302 - 1) - 1302},        // ba1 one line from ma1; xi1 sounds as shi1
      {2, 15000 - (1302 - 1) - (1302 - 1)},  // pa1 as ba1; shi4 one line from shi1
      {3, 15000},                            // an ASCII start: no likeness
      {4, 15000 - (1302 - 1) - (1302 - 0)},  // 0 taken as it is; "__" its own shi1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PhraseDistance(c.candidate, 0, key), c.distance) << "candidate " << c.candidate;
  }

  // Five positions at most.
  BuildCharTable({{MA, "ma1", MA MA MA MA MA MA "__"}});
  EXPECT_EQ(PhraseSoundKey(0).length, 5);
}

TEST_F(ChoicesTest, NearestPhrasesSmallestFirstWithoutTwins) {
  BuildCharTable({
      {MA, "ma1", "__" SHI "=asked", 0, 1, 1, 0, 4},
      {MA, "ma1", "a__=ascii"},                     // 15000
      {BA, "ba1", "__" XI "=b", 0, 1, 1, 0, 4},     // 15000 - 1301 - 1302
      {SHI, "shi1", MA "__=asked"},                 // the asked entry's meaning
      {SHI, "shi1", MA "__=twin of asked phrase"},  // the asked entry's phrase, 妈诗
      {PA, "pa1", "__" SHI4 "=p", 0, 1, 1, 0, 5},   // 15000 - 1301 - 1301
      {PA, "pa1", "__" SHI4 "=p", 0, 1, 1, 0, 5},   // the twin of the one before
  });
  const PhraseKey key = PhraseSoundKey(0);
  int list[4];
  EXPECT_EQ(NearestPhrases(list, 0, key, 7, 4), 3);
  EXPECT_EQ(list[0], 2);
  EXPECT_EQ(list[1], 5);
  EXPECT_EQ(list[2], 1);
  EXPECT_EQ(list[3], kNoEntry);

  SeedRandom(4);
  const ChoiceList phrases = PhraseChoices(0, 4, 7);
  ExpectWhole(phrases, 0, 4, 7);
}

// The distance as the rule states it, walking both texts side by side.
static int PlainPhraseDistance(int candidate, int asked, const PhraseKey& key) {
  const auto* c = reinterpret_cast<const std::uint8_t*>(CharTable[candidate].Text);
  const auto* a = reinterpret_cast<const std::uint8_t*>(CharTable[asked].Text);
  auto sound_position = [](const std::uint8_t* t, int i) {
    return t[i] == '_' || (t[i] >= 0x80 && t[i + 1] != 0);
  };
  int score = 15000;
  bool first = true;
  for (int pos = 0, i = 0; pos < key.length; ++pos, i += 2) {
    if (!sound_position(c, i) || !sound_position(a, i)) break;
    int v;
    if (c[i] == '_') {
      v = SoundAlikeReading(CharTable[candidate].Reading);
    } else if (first) {
      v = CharTable[candidate].FirstSoundAlike;
      first = false;
    } else {
      v = SoundAlikeReading(FindCharacterReading(c + i));
    }
    score -= 1302 - std::abs(v - key.reading[pos]);
    if (c[i + 1] == 0 || a[i + 1] == 0) break;
  }
  return score < 0 ? 0 : (score > 65534 ? 65534 : score);
}

// Phrases of every shape: the distance is the rule's, and a quiz of phrases,
// which scores candidates from sounds taken once at its start, gets the
// choices of the texts walked at each question.
TEST_F(ChoicesTest, PhraseDistancesOfEveryShapeAndHeldSounds) {
  BuildCharTable({
      {MA, "ma1", "__" SHI "=asked", 0, 1, 1, 0, 4},
      {BA, "ba1", "__" XI ZHI "=b", 0, 1, 1, 0, 4},
      {PA, "pa1", SHI4 "__" MA3 "=p", 0, 1, 1, 0, 5},
      {MA, "ma1", "a__=ascii start"},
      {SHI, "shi1", MA3 "__=x", 0, 1, 1, 0, 0},                       // FirstSoundAlike never set
      {XI, "xi1", ZHI BA "__" PA MA SHI "=long", 0, 1, 1, 0, 30000},  // a damaged one
      {ZHI, "zhi1", "_", 0, 1, 1, 0, 0},                              // a lone "_"
      {SHI4, "shi4",
       "°"
       "a__=a stray first byte",
       0, 1, 1, 0, 3},
      {MA3, "ma3", MA MA MA MA MA MA "=six", 0, 1, 1, 0, 1},
      {BA, "ba1", "__=alone", 0, 1, 1, 0, 0},
  });
  const int count = Header.EntryCount;
  for (int asked = 0; asked < count; ++asked) {
    const PhraseKey key = PhraseSoundKey(asked);
    for (int c = 0; c < count; ++c) {
      EXPECT_EQ(PhraseDistance(c, asked, key), PlainPhraseDistance(c, asked, key))
          << "candidate " << c << ", asked " << asked;
    }
    for (int m : {1, 3, 7}) {
      int walked[kMaxChoices];
      int held[kMaxChoices];
      const int walked_count = NearestPhrases(walked, asked, key, count, m);
      HoldPhraseSounds(count);
      const int held_count = NearestPhrases(held, asked, key, count, m);
      DropPhraseSounds();
      ASSERT_EQ(held_count, walked_count) << "asked " << asked << ", m " << m;
      for (int k = 0; k < m; ++k)
        EXPECT_EQ(held[k], walked[k]) << "asked " << asked << ", slot " << k;
    }
  }
}

TEST_F(ChoicesTest, MeaningChoicesAreDistinctMeanings) {
  std::vector<TableRow> rows;
  for (int i = 0; i < 12; ++i) {
    // Twelve phrases, six meanings.
    rows.push_back(
        {MA, "ma1",
         "__" + std::string(kQuizCodes[i % 8]) + kQuizCodes[i / 8] + "=m" + std::to_string(i % 6)});
  }
  BuildCharTable(rows);
  for (int seed = 1; seed <= 30; ++seed) {
    SeedRandom(seed);
    const ChoiceList list = MeaningChoices(seed % 12, 5, 12);
    ExpectWhole(list, seed % 12, 5, 12);
    std::set<std::string> meanings;
    for (int k = 0; k < list.count; ++k) meanings.insert(MeaningOf(CharTable[list.slots[k].entry]));
    EXPECT_EQ(meanings.size(), 5u) << "seed " << seed;
  }
}

TEST_F(ChoicesTest, RandomFillEndsOnATableWithoutEnoughEntries) {
  BuildCharTable({{MA, "ma1", "a"}, {MA, "ma1", "b"}, {MA, "ma1", "c"}});
  int list[7] = {kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry};
  EXPECT_EQ(RandomFill(list, 0, 5, 1, 3, nullptr), 2) << "two entries besides the asked one";
  EXPECT_EQ(std::set<int>(list, list + 2), (std::set<int>{0, 2}));
}

TEST_F(ChoicesTest, PhraseAndMeaningOfAText) {
  BuildCharTable({{MA, "ma1", "__" SHI "__=a=b"}, {MA, "ma1", "no blank"}, {MA, "ma1", "x=__"}});
  EXPECT_EQ(PhraseOf(CharTable[0]), MA SHI MA);
  EXPECT_STREQ(MeaningOf(CharTable[0]), "a=b");
  EXPECT_TRUE(PhraseHasBlank(CharTable[0]));
  EXPECT_EQ(PhraseOf(CharTable[1]), "no blank");
  EXPECT_STREQ(MeaningOf(CharTable[1]), "");
  EXPECT_FALSE(PhraseHasBlank(CharTable[2])) << "a blank in the meaning is none of the phrase";

  // A meaning without a phrase is the character's own: its phrase is the
  // character alone, never a blank choice or a blank question.
  BuildCharTable({{MA, "ma1", "=horse"}, {BA, "ba1", " =eight"}});
  EXPECT_EQ(PhraseOf(CharTable[0]), MA);
  EXPECT_EQ(PhraseOf(CharTable[1]), BA) << "blanks are no phrase either";
}

}  // namespace
