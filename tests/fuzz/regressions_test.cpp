// Every input the fuzz targets keep (the seeds of fuzz/corpus/NAME and the
// inputs that once made a reader fail, fuzz/regressions/NAME) run through
// their target, as the fuzzer runs them: a reader that crashes, reads out of
// bounds (under the asan preset) or breaks a check of the target fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "support/harness.h"

namespace fs = std::filesystem;

static const fs::path kFuzzDir = TAVILU_FUZZ_DIR;

// The target names that have kept inputs: the folders of corpus/ and
// regressions/.
static std::vector<std::string> NamesWithInputs() {
  std::vector<std::string> names;
  for (const char* kept : {"corpus", "regressions"}) {
    if (!fs::is_directory(kFuzzDir / kept)) continue;
    for (const auto& entry : fs::directory_iterator(kFuzzDir / kept)) {
      if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

TEST(FuzzTargets, EveryTargetHasSeedsAndEveryKeptFolderATarget) {
  const std::vector<std::string> targets = FuzzTargetNames();
  ASSERT_FALSE(targets.empty());
  for (const std::string& name : targets) {
    EXPECT_TRUE(fs::is_directory(kFuzzDir / "corpus" / name)) << name << " has no seeds";
  }
  for (const std::string& name : NamesWithInputs()) {
    EXPECT_NE(FindFuzzTarget(name), nullptr) << "fuzz/*/" << name << " belongs to no target";
  }
}

TEST(FuzzTargets, EveryKeptInputRunsThroughItsReader) {
  int inputs = 0;
  for (const std::string& name : NamesWithInputs()) {
    const FuzzFunction target = FindFuzzTarget(name);
    if (target == nullptr) continue;  // reported by the test above
    for (const char* kept : {"corpus", "regressions"}) {
      const fs::path folder = kFuzzDir / kept / name;
      if (!fs::is_directory(folder)) continue;
      for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        const std::string bytes = ReadWholeFile(entry.path().string());
        EXPECT_EQ(target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        ++inputs;
      }
    }
  }
  EXPECT_GT(inputs, 0);
}
