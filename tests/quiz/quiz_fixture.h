// Shared ground of the quiz's unit tests: a small pinyin dictionary in which
// p, x, j, q and z readings have their confusable partners, a character table
// built from rows, and the generator seeded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/pinyin_dictionary.h"
#include "fixtures/tables.h"
#include "platform/random.h"

// GB2312 codes of the fixture's characters (their readings are the fixture's
// own; only the codes matter here).
#define BA "\xB0\xCB"
#define MA "\xC2\xE8"
#define MA3 "\xC2\xED"
#define PA "\xC5\xBF"
#define SHI "\xCA\xAB"
#define SHI4 "\xCA\xC7"
#define XI "\xCE\xF7"
#define ZHI "\xD6\xAA"

// In dictionary order: ba1 0, ma1 1, ma3 2, pa1 3, shi1 4, shi4 5, xi1 6, zhi1 7.
inline const std::vector<std::string> kQuizDictionary = {
    "ba1\t" BA,   "ma1\t" MA,    "ma3\t" MA3, "pa1\t" PA,
    "shi1\t" SHI, "shi4\t" SHI4, "xi1\t" XI,  "zhi1\t" ZHI,
};

// The fixture's eight characters in code order, for tables of one entry each.
inline const char* const kQuizCodes[] = {BA, MA, MA3, PA, SHI, SHI4, XI, ZHI};

class QuizTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_header_ = Header;
    Header = DatasetHeader{};
    Header.QuizSize = 10;
    Header.FormatVersion = kFormatVersion;
    LoadPinyinLines(kQuizDictionary);
    SeedRandom(1);
  }
  void TearDown() override {
    ReleaseCharTable();
    ReleasePinyinDictionary();
    Header = saved_header_;
  }

  static std::string CodeOf(int e) {
    return std::string(reinterpret_cast<const char*>(CharTable[e].Code), 2);
  }

 private:
  DatasetHeader saved_header_{};
};
