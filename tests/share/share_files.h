// The files of share/ as the tests of this folder read them: a file's bytes
// and lines, TONEPY.DIC's lines, and WORD.DIC's words in file order, from
// which the character editor offers the first twenty that hold a character.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

inline std::string ReadShare(const std::string& name) {
  std::ifstream in(std::string(TAVILU_SHARE_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a file, each without its ending; false when one lacks it.
inline bool SplitLines(const std::string& data, const std::string& ending,
                       std::vector<std::string>* lines) {
  std::size_t start = 0;
  while (start < data.size()) {
    const std::size_t end = data.find(ending, start);
    if (end == std::string::npos) return false;
    lines->push_back(data.substr(start, end - start));
    start = end + ending.size();
  }
  return true;
}

// The lines of TONEPY.DIC: syllable and characters (GB2312 pairs).
inline std::vector<std::pair<std::string, std::string>> TonepyLines() {
  std::vector<std::string> lines;
  EXPECT_TRUE(SplitLines(ReadShare("TONEPY.DIC"), "\r\n", &lines));
  std::vector<std::pair<std::string, std::string>> result;
  for (const std::string& line : lines) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) result.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return result;
}

// WORD.DIC as {GB2312 word: [pinyin of each line that holds it]} and its
// words in file order.
struct WordDic {
  std::map<std::string, std::vector<std::string>> pinyin;
  std::vector<std::string> order;
};

inline const WordDic& Words() {
  static const WordDic dic = [] {
    WordDic d;
    std::vector<std::string> lines;
    EXPECT_TRUE(SplitLines(ReadShare("WORD.DIC"), "\n", &lines));
    for (const std::string& line : lines) {
      const std::size_t space = line.find(' ');
      if (space == std::string::npos) continue;
      const std::string word = line.substr(space + 1);
      d.pinyin[word].push_back(line.substr(0, space));
      d.order.push_back(word);
    }
    return d;
  }();
  return dic;
}

// The first n words of WORD.DIC that hold the GB2312 character, as the
// suggestions offer them.
inline std::vector<std::string> FirstWordsOf(const std::string& code, std::size_t n) {
  std::vector<std::string> found;
  for (const std::string& word : Words().order) {
    for (std::size_t i = 0; i + 1 < word.size() && found.size() < n; i += 2) {
      if (word.substr(i, 2) == code) {
        found.push_back(word);
        break;
      }
    }
    if (found.size() == n) break;
  }
  return found;
}
