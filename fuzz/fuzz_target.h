// The ground of the fuzz targets: how a target is declared, the files it
// hands to a reader, and the checks it makes on what the reader gives back.
//
// A target is one file fuzz/NAME.cpp:
//
//   #include "fuzz_target.h"
//   TAVILU_FUZZ_TARGET(NAME) {
//     ... give data/size to the reader, check what it made ...
//     return 0;
//   }
//
// In the fuzz build (the `fuzz` preset) it is the LLVMFuzzerTestOneInput of
// the program fuzz_NAME; in the test build it is registered under NAME, so
// that tests/fuzz/ runs every kept input of fuzz/corpus/NAME and
// fuzz/regressions/NAME through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

using FuzzFunction = int (*)(const std::uint8_t* data, std::size_t size);

// Registers a target for the test build; the names in registration order.
bool RegisterFuzzTarget(const char* name, FuzzFunction function);
FuzzFunction FindFuzzTarget(const std::string& name);
std::vector<std::string> FuzzTargetNames();

#if defined(TAVILU_LIBFUZZER)
#define TAVILU_FUZZ_ENTRY(name)                                                       \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return FuzzOne_##name(data, size);                                                \
  }
#else
#define TAVILU_FUZZ_ENTRY(name)                               \
  [[maybe_unused]] static const bool fuzz_registered_##name = \
      RegisterFuzzTarget(#name, FuzzOne_##name);
#endif

#define TAVILU_FUZZ_TARGET(name)                                         \
  static int FuzzOne_##name(const std::uint8_t* data, std::size_t size); \
  TAVILU_FUZZ_ENTRY(name)                                                \
  static int FuzzOne_##name(const std::uint8_t* data, std::size_t size)

// A broken promise of a reader: says which, and aborts, so that the fuzzer
// keeps the input and a test that runs it fails.
[[noreturn]] void FuzzCheckFailed(const char* condition, const char* file, int line);
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : FuzzCheckFailed(#condition, __FILE__, __LINE__))

// The folder of the data files the targets write: a fresh one of this process,
// made the share folder, removed at exit. Data files of the current directory
// would be found first, so a current directory holding one ends the run.
const std::string& FuzzFolder();

// Makes FuzzFolder()/name hold the bytes, then zeros up to length_bytes when
// that is longer (a sparse file: a length the fuzzer chooses costs nothing).
void WriteFuzzFile(const char* name, const std::uint8_t* data, std::size_t size,
                   std::int64_t length_bytes = 0);
// WriteFuzzFile, then the file opened for reading as the program opens it.
DosFile* OpenFuzzFile(const char* name, const std::uint8_t* data, std::size_t size);

// Graphics started once on the VGA adapter over a backend without keys: a key
// read past the queued keys (QueueKeys) throws QuitRequest.
void StartFuzzGraphics();
// VGA graphics started again after a target that closed them.
void RestartFuzzGraphics();

// A font file of a length the fuzzer chooses: its first `stored` bytes taken
// from the input (each inverted when `inverted`, so that two fonts written
// from the same bytes differ), zeros after them up to `length`.
struct FuzzFont {
  std::int64_t length;
  const std::uint8_t* start;
  std::size_t stored;  // at most length
  bool inverted;

  // The file's byte at p; 0 outside the file and past the stored bytes.
  std::uint8_t At(std::int64_t p) const;
};

// A FuzzFont of `length` bytes that starts with the first of the `size`
// bytes at `start` (all of them when the file is long enough).
FuzzFont MakeFuzzFont(std::int64_t length, const std::uint8_t* start, std::size_t size,
                      bool inverted);
// WriteFuzzFile of the font as FuzzFolder()/name.
void WriteFuzzFont(const char* name, const FuzzFont& font);

// The input read from its front: fixed-size fields first, then the rest.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // The next n bytes as a little-endian number (0 for bytes past the end).
  std::uint64_t Take(int n);
  // The next n bytes (fewer at the end).
  const std::uint8_t* TakeBytes(std::size_t n, std::size_t* got);
  const std::uint8_t* rest() const { return data_ + at_; }
  std::size_t rest_size() const { return size_ - at_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};
