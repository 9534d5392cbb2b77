/*
 * Builds dataset bytes from specs and parses them back into specs. Numbers are 16-bit words, low
 * byte first; 20 header words come before the entries, and an entry is 13 fixed bytes plus text
 * ended by a line feed. EntryBytes and ParseDatasetBytes must keep the same field order.
 */
#include "support/dataset_bytes.h"

#include <cstdint>

std::string Word(int value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

static int WordAt(const std::string& bytes, std::size_t at) {
  const auto low = static_cast<std::uint8_t>(bytes.at(at));
  const auto high = static_cast<std::uint8_t>(bytes.at(at + 1));
  // The cast restores the sign: -1 is stored as FF FF, joined to 65535 and returned as -1.
  return static_cast<std::int16_t>(low | high << 8);
}

int HeaderWord(const std::string& bytes, int n) { return WordAt(bytes, 2 * n); }

std::string EntryBytes(const EntrySpec& entry) {
  return entry.code + static_cast<char>(entry.last_right) + Word(entry.reading) +
         Word(entry.right) + Word(entry.wrong) + Word(entry.lesson) + Word(entry.sound_alike) +
         entry.text + "\n";
}

std::string HeaderBytes(const HeaderSpec& header) {
  int words[20] = {};
  words[0] = header.entries;
  words[1] = header.characters;
  words[2] = header.quiz_counter;
  words[3] = header.quiz_size;
  words[4] = header.lesson;
  words[8] = 15;
  words[9] = 1;
  words[10] = 14;
  words[11] = header.version;
  std::string bytes;
  for (int w : words) bytes += Word(w);
  return bytes;
}

// The entry count comes from the header spec, not from entry_bytes, so the two can disagree.
std::string DatasetBytes(const HeaderSpec& header, const std::string& entry_bytes) {
  return HeaderBytes(header) + entry_bytes;
}

DatasetContents ParseDatasetBytes(const std::string& bytes) {
  DatasetContents contents;
  if (bytes.size() < kHeaderBytes) return contents;
  for (int n = 0; n < 20; ++n) contents.header.push_back(HeaderWord(bytes, n));
  // An entry: the code, LastRight, then five words before the text line.
  constexpr std::size_t kFixedBytes = 13;
  std::size_t at = kHeaderBytes;
  for (int i = 0; i < contents.header[0] && at + kFixedBytes <= bytes.size(); ++i) {
    EntrySpec e;
    e.code = bytes.substr(at, 2);
    e.last_right = static_cast<std::uint8_t>(bytes[at + 2]);
    e.reading = WordAt(bytes, at + 3);
    e.right = WordAt(bytes, at + 5);
    e.wrong = WordAt(bytes, at + 7);
    e.lesson = WordAt(bytes, at + 9);
    e.sound_alike = WordAt(bytes, at + 11);
    // The search starts past the fixed bytes, since a word there can hold a line feed's value, as
    // lesson 10 does. An entry with no line feed is dropped.
    const std::size_t end = bytes.find('\n', at + kFixedBytes);
    if (end == std::string::npos) break;
    e.text = bytes.substr(at + kFixedBytes, end - at - kFixedBytes);
    contents.entries.push_back(e);
    at = end + 1;
  }
  return contents;
}
