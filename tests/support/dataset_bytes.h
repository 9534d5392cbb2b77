// Dataset files byte by byte, for tests that write a dataset before a run of
// the real binary and compare it with what the run saved.
#pragma once

#include <string>
#include <vector>

// A 16-bit word as the file stores it, low byte first.
std::string Word(int value);

// The bytes of a dataset's header.
constexpr int kHeaderBytes = 40;

// Word n (0 to 19) of a dataset's header, as a signed 16-bit value.
int HeaderWord(const std::string& bytes, int n);

// One entry. The defaults are a new entry of lesson 1: never right, wrong
// once (the count a new entry starts with).
struct EntrySpec {
  std::string code;  // the character's two GB2312 bytes
  int reading = 0;   // its line in TONEPY.DIC
  std::string text;  // phrase and meaning, "__" standing for the character
  int right = 0;
  int wrong = 1;
  int lesson = 1;
  int last_right = 0;
  int sound_alike = 0;
};
std::string EntryBytes(const EntrySpec& entry);

// The header a test dataset starts with. The colours are VGA's that start-up
// leaves as they are (15 on 1, highlight 14).
struct HeaderSpec {
  int entries = 0;
  int characters = 0;
  int quiz_counter = 0;
  int quiz_size = 10;
  int lesson = 1;
  int version = 11;
};
std::string HeaderBytes(const HeaderSpec& header);

// A header followed by the entries' bytes.
std::string DatasetBytes(const HeaderSpec& header, const std::string& entry_bytes);

// A saved dataset read back: the 20 header words and the entries, as many as
// the header counts and the bytes hold.
struct DatasetContents {
  std::vector<int> header;
  std::vector<EntrySpec> entries;
};
DatasetContents ParseDatasetBytes(const std::string& bytes);
