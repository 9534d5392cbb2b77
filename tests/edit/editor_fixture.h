// Shared ground of the editor tests: a temporary current folder with small
// generated fonts, a small TONEPY.DIC and WORD.DIC; VGA graphics on a backend
// that ends the run with a quit request once the queued keys are used up (so
// a test can look at the screen at that moment); and a character table built
// from rows.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/pinyin_dictionary.h"
#include "data/word_dictionary.h"
#include "edit/character_editor.h"
#include "fixtures/tables.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "screen/glyph_fonts.h"
#include "screen/graphics_setup.h"
#include "screentext/screentext.h"
#include "support/no_keys_backend.h"

// GB2312 codes of the fixture's characters.
#define HAO "\xBA\xC3"    // 好 hao3
#define DA "\xB4\xF3"     // 大 da4
#define REN "\xC8\xCB"    // 人 ren2
#define XING "\xD0\xD0"   // 行 hang2, xing2
#define XUE "\xD1\xA7"    // 学 xue2
#define XI "\xCF\xB0"     // 习 xi2
#define SHENG "\xC9\xFA"  // 生 sheng1

// Sorted by syllable as TONEPY.DIC is.
inline const char kPinyinFixture[] = "da4\t" DA
                                     "\r\n"
                                     "hang2\t" XING
                                     "\r\n"
                                     "hao3\t" HAO
                                     "\r\n"
                                     "ren2\t" REN
                                     "\r\n"
                                     "sheng1\t" SHENG
                                     "\r\n"
                                     "shi2\t\xCA\xAE\r\n"  // 十
                                     "shi4\t\xCA\xC7\r\n"  // 是
                                     "xi2\t" XI
                                     "\r\n"
                                     "xing2\t" XING
                                     "\r\n"
                                     "xue2\t" XUE "\r\n";

inline const char kWordFixture[] = "a1 " HAO REN
                                   "\n"
                                   "a2 " DA XUE
                                   "\n"
                                   "a3 " HAO XUE SHENG "\n";

// Keys.
inline std::string Ext(std::uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }
inline const std::string kF1 = Ext(kScanF1);
inline const std::string kF2 = Ext(kScanF2);
inline const std::string kF3 = Ext(kScanF3);
inline const std::string kF4 = Ext(kScanF4);
inline const std::string kF5 = Ext(kScanF5);
inline const std::string kUp = Ext(kScanUp);
inline const std::string kDown = Ext(kScanDown);
inline std::string Times(const std::string& keys, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += keys;
  return all;
}
// Leaves the list (Esc has no meaning there), then the prompt.
inline const std::string kLeave = "\x1b\x1b";

struct Row {
  const char* code;
  const char* syllable;  // the reading, by its syllable and tone
  const char* text;
  int right = 0;
  int wrong = 1;
};

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_memory_ = FreeMemory();
    old_dir_ = std::filesystem::current_path();
    char pattern[] = "/tmp/tavilu-edit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    WriteFont("CCLIB.16", 0);
    WriteFont("CCLIBF.16", 1);
    Write("TONEPY.DIC", kPinyinFixture, sizeof kPinyinFixture - 1);
    Write("WORD.DIC", kWordFixture, sizeof kWordFixture - 1);

    auto backend = std::make_unique<NoKeysBackend>();
    backend_ = backend.get();
    UseBackend(std::move(backend));
    Header = DatasetHeader{};
    Header.FormatVersion = kFormatVersion;
    Header.ForegroundColor = 15;
    Header.BackgroundColor = 1;
    Header.HighlightColor = 14;
    Header.CurrentLesson = 3;
    Header.QuizCounter = 0x1234;
    SelectAdapter(Adapter::kVga);
    ::testing::internal::CaptureStdout();
    const bool started = StartGraphics();
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
    ::testing::internal::CaptureStdout();
    const std::string fonts_failure = OpenFonts(nullptr);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(fonts_failure, "");
    DosFile* pinyin = OpenFile("TONEPY.DIC", OpenMode::kRead);
    ASSERT_NE(pinyin, nullptr);
    ASSERT_EQ(LoadPinyinDictionary(pinyin), 0);
    CloseFile(pinyin);
    ASSERT_EQ(OpenWordDictionary(), "");
    free_without_table_ = FreeMemory();
  }

  void TearDown() override {
    ReleaseCharTable();
    // Every text the editor made or replaced went back, and the word buffer
    // too.
    EXPECT_EQ(FreeMemory(), free_without_table_);
    ClearQueuedKeys();
    ClearQuitRequest();
    CloseWordDictionary();
    ReleasePinyinDictionary();
    CloseFonts();
    StopGraphics();
    UseBackend(CreateHeadlessBackend());
    SetMemoryLimit(saved_memory_);
    Header = DatasetHeader{};
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }

  static void Write(const char* name, const char* bytes, std::size_t size) {
    std::FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fwrite(bytes, 1, size, f);
    std::fclose(f);
  }

  // A font of 7426 glyphs, each unlike every other of both fonts.
  static void WriteFont(const char* name, int salt) {
    std::vector<char> bytes(kCacheGlyphs * kGlyphBytes);
    for (int g = 0; g < kCacheGlyphs; ++g) {
      char* glyph = &bytes[g * kGlyphBytes];
      glyph[0] = static_cast<char>(g & 0xFF);
      glyph[1] = static_cast<char>(((g >> 8) & 0x3F) | (salt << 6) | 0x80);
      std::uint32_t h = static_cast<std::uint32_t>(g) * 2654435761u + salt * 40503u + 1u;
      for (int i = 2; i < kGlyphBytes; ++i) {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        glyph[i] = static_cast<char>(h >> 8);
      }
    }
    Write(name, bytes.data(), bytes.size());
  }

  static int Line(const char* syllable) {
    return FindSyllable((std::string(syllable) + "\t").c_str());
  }

  // The table holds the rows and `spare` free slots. KnownCount is left at
  // what the test set.
  static void MakeTable(const std::vector<Row>& rows, int spare = kSpareSlots) {
    std::vector<TableRow> table;
    for (const Row& row : rows) {
      ASSERT_GE(Line(row.syllable), 0) << row.syllable;
      TableRow entry{row.code, row.syllable, row.text, row.right, row.wrong};
      entry.first_sound_alike = -7;  // so that a recomputation shows
      table.push_back(entry);
    }
    const std::int16_t known = Header.KnownCount;
    BuildCharTable(table, spare);
    Header.KnownCount = known;
  }

  static std::vector<std::string> Texts() { return TableTexts(); }

  // Runs the editor on keys that leave it.
  static void Run(const std::string& keys) {
    QueueKeys(keys.data(), static_cast<int>(keys.size()));
    EXPECT_NO_THROW(EditCharacters()) << "the keys ran out before the editor returned";
    EXPECT_EQ(QueuedKeyCount(), 0) << "the editor returned before all keys were read";
  }

  // Runs the editor until the keys are used up and returns the screen as it
  // was shown then.
  std::vector<std::string> ScreenAfter(const std::string& keys) {
    QueueKeys(keys.data(), static_cast<int>(keys.size()));
    EXPECT_THROW(EditCharacters(), QuitRequest) << "the editor returned before the keys ran out";
    ClearQuitRequest();
    std::string error;
    std::vector<std::string> rows = ReadFramebufferText(backend_->Shown(), dir_.string(), &error);
    EXPECT_EQ(error, "");
    return rows;
  }

  // The colour of the blank pixel at the left edge of a text row: the
  // foreground colour on the bar, the background colour elsewhere.
  int RowShade(int row) const { return backend_->Shown().At(1, 16 * row + 1); }

  NoKeysBackend* backend_ = nullptr;  // owned by the platform while the test runs
  std::size_t saved_memory_ = 0;
  std::size_t free_without_table_ = 0;
  std::filesystem::path old_dir_;
  std::filesystem::path dir_;
};
