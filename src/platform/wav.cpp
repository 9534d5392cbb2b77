// WAV files (see wav.h): the RIFF header, a "fmt " chunk of 16-bit mono PCM
// and the "data" chunk, every field little-endian, written and read field by
// field.
#include "platform/wav.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void PutLittle(std::string* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetLittle(const std::string& in, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = value << 8 | static_cast<std::uint8_t>(in[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

}  // namespace

bool SaveWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate,
             std::string* error) {
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string bytes = "RIFF";
  PutLittle(&bytes, 36 + data_bytes, 4);
  bytes += "WAVEfmt ";
  PutLittle(&bytes, 16, 4);                                    // chunk size
  PutLittle(&bytes, 1, 2);                                     // PCM
  PutLittle(&bytes, 1, 2);                                     // mono
  PutLittle(&bytes, static_cast<std::uint32_t>(rate), 4);      // samples a second
  PutLittle(&bytes, static_cast<std::uint32_t>(rate) * 2, 4);  // bytes a second
  PutLittle(&bytes, 2, 2);                                     // bytes a sample
  PutLittle(&bytes, 16, 2);                                    // bits a sample
  bytes += "data";
  PutLittle(&bytes, data_bytes, 4);
  for (const std::int16_t sample : samples) {
    PutLittle(&bytes, static_cast<std::uint16_t>(sample), 2);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    *error = path + ": not written whole";
    return false;
  }
  return true;
}

bool LoadWav(const std::string& path, std::vector<std::int16_t>* samples, int* rate,
             std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::string bytes;
  char block[65536];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  std::fclose(file);
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 ||
      bytes.compare(8, 8, "WAVEfmt ") != 0 || GetLittle(bytes, 20, 2) != 1 ||
      GetLittle(bytes, 22, 2) != 1 || GetLittle(bytes, 34, 2) != 16 ||
      bytes.compare(36, 4, "data") != 0) {
    *error = path + ": not a 16-bit mono PCM WAV file";
    return false;
  }
  const std::uint32_t data_bytes = GetLittle(bytes, 40, 4);
  if (data_bytes > bytes.size() - 44) {
    *error = path + ": cut short";
    return false;
  }
  *rate = static_cast<int>(GetLittle(bytes, 24, 4));
  samples->resize(data_bytes / 2);
  for (std::size_t i = 0; i < samples->size(); ++i) {
    (*samples)[i] = static_cast<std::int16_t>(GetLittle(bytes, 44 + 2 * i, 2));
  }
  return true;
}
