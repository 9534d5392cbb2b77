// The files of share/ as the tests of this folder read them: a file's bytes
// and lines, TONEPY.DIC's lines, and WORD.DIC's words in file order, from
// which the character editor offers the first twenty that hold a character;
// and GB2312 as glibc's iconv sees it, to check them against.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"

inline std::string ReadShare(const std::string& name) { return ReadWholeFile(SharePath(name)); }

// GB2312 as glibc's iconv sees it: which codes it maps, and the code of a
// UTF-8 character. Rows 0xF8..0xFE are unused, and glibc maps nothing there.
class Gb2312 {
 public:
  Gb2312() {
    iconv_t to_utf8 = iconv_open("UTF-8", "GB2312");
    iconv_t from_utf8 = iconv_open("GB2312", "UTF-8");
    EXPECT_NE(to_utf8, reinterpret_cast<iconv_t>(-1));
    EXPECT_NE(from_utf8, reinterpret_cast<iconv_t>(-1));
    to_utf8_ = to_utf8;
    from_utf8_ = from_utf8;
    for (int row = 0xA1; row <= 0xF7; ++row) {
      for (int cell = 0xA1; cell <= 0xFE; ++cell) {
        const std::string code = {static_cast<char>(row), static_cast<char>(cell)};
        if (!Convert(to_utf8_, code).empty()) mapped_.insert(Key(row, cell));
      }
    }
  }
  ~Gb2312() {
    iconv_close(to_utf8_);
    iconv_close(from_utf8_);
  }
  Gb2312(const Gb2312&) = delete;
  Gb2312& operator=(const Gb2312&) = delete;

  bool Maps(int row, int cell) const { return mapped_.count(Key(row, cell)) > 0; }
  std::size_t Count() const { return mapped_.size(); }
  // The two bytes of a UTF-8 character, or "" when GB2312 lacks it.
  std::string Code(const std::string& utf8) const { return Convert(from_utf8_, utf8); }

 private:
  static int Key(int row, int cell) { return row * 256 + cell; }
  static std::string Convert(iconv_t cd, const std::string& in) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string input = in;
    char out[16];
    char* inp = input.data();
    char* outp = out;
    std::size_t in_left = input.size();
    std::size_t out_left = sizeof out;
    if (iconv(cd, &inp, &in_left, &outp, &out_left) == static_cast<std::size_t>(-1) ||
        in_left != 0) {
      return "";
    }
    return std::string(out, outp);
  }

  iconv_t to_utf8_;
  iconv_t from_utf8_;
  std::set<int> mapped_;
};

inline const Gb2312& Gb() {
  static const Gb2312 gb;
  return gb;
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
