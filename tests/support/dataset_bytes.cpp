#include "support/dataset_bytes.h"

#include <cstdint>

std::string Word(int value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

int HeaderWord(const std::string& bytes, int n) {
  const auto low = static_cast<std::uint8_t>(bytes.at(2 * n));
  const auto high = static_cast<std::uint8_t>(bytes.at(2 * n + 1));
  return static_cast<std::int16_t>(low | high << 8);
}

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

std::string DatasetBytes(const HeaderSpec& header, const std::string& entry_bytes) {
  return HeaderBytes(header) + entry_bytes;
}
