// WAV files of 16-bit mono samples: the sound of a headless run, and what its
// tests read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the samples as a PCM WAV file; false with the reason in *error.
bool SaveWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate,
             std::string* error);
// Reads a 16-bit mono PCM WAV file as SaveWav writes it; false with the
// reason in *error.
bool LoadWav(const std::string& path, std::vector<std::int16_t>* samples, int* rate,
             std::string* error);
