// Tests that type Chinese as a learner does: the real TONEPY.DIC loaded in
// the test's own process, to name readings by syllable and to find the keys
// that choose a character from a reading's candidates.
#pragma once

#include <gtest/gtest.h>

#include <string>

class RealPinyinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  // The line of a syllable with its tone ("hao3"); a test failure when there
  // is none.
  static int Line(const char* syllable);
  // The syllable with its tone of a line.
  static std::string Syllable(int line);
  // The keys that choose code from the candidates of its reading: the
  // syllable with its tone, the pages, the digit.
  static std::string PickKeys(int line, const std::string& code);
};
