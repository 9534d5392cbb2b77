// Helpers of the platform tests: graphics started on a chosen adapter with a
// headless backend, temporary folders, and pictures of framebuffer regions.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

// A fresh folder, removed with everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavilu-platform-XXXXXX");
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts graphics on the adapter with every driver registered.
inline void StartGraphicsOn(Adapter adapter) {
  registerfarbgidriver(&EgaVgaDriver);
  registerfarbgidriver(&CgaDriver);
  registerfarbgidriver(&HercDriver);
  SelectAdapter(adapter);
  int driver = DETECT;
  int mode = 0;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk) << ModeOf(adapter).name;
}

// The pixels of a rectangle, one hex digit each, rows separated by '\n';
// pixels off the screen show as '-'.
inline std::string Region(int x0, int y0, int width, int height) {
  const Framebuffer& s = CurrentFramebuffer();
  std::string picture;
  for (int y = y0; y < y0 + height; ++y) {
    for (int x = x0; x < x0 + width; ++x) {
      if (x < 0 || y < 0 || x >= s.width || y >= s.height) {
        picture += '-';
      } else {
        picture += "0123456789ABCDEF"[s.At(x, y) & 15];
      }
    }
    picture += '\n';
  }
  return picture;
}

// A putimage image built from pixel values, in the documented layout.
inline std::vector<std::uint8_t> PlanarImage(const std::vector<std::vector<int>>& rows,
                                             int planes) {
  const int width = static_cast<int>(rows[0].size());
  const int height = static_cast<int>(rows.size());
  const int row_bytes = (width + 7) / 8;
  std::vector<std::uint8_t> image = {
      static_cast<std::uint8_t>((width - 1) & 0xFF), static_cast<std::uint8_t>((width - 1) >> 8),
      static_cast<std::uint8_t>((height - 1) & 0xFF), static_cast<std::uint8_t>((height - 1) >> 8)};
  for (const auto& row : rows) {
    for (int bit = planes - 1; bit >= 0; --bit) {
      std::vector<std::uint8_t> bytes(row_bytes, 0);
      for (int x = 0; x < width; ++x) {
        if ((row[x] >> bit) & 1) bytes[x / 8] |= 0x80 >> (x % 8);
      }
      image.insert(image.end(), bytes.begin(), bytes.end());
    }
  }
  return image;
}

// Each test starts from a platform without graphics, queued keys or a quit
// request, on the default headless backend.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    closegraph();
    ClearQueuedKeys();
    ClearQuitRequest();
    UseBackend(CreateHeadlessBackend());
  }
};
