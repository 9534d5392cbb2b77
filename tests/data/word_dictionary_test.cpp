#include "data/word_dictionary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "screen/screen_fixture.h"
#include "screentext/screentext.h"
#include "support/harness.h"

// The character searched for, and characters around it. X's second byte is
// the character's first and Y's first byte its second, so X Y holds the
// character's bytes across a character boundary.
#define WD_CHAR "\xD7\xD6"  // 字
#define WD_X "\xB0\xD7"
#define WD_Y "\xD6\xA1"
#define WD_DIAN "\xB5\xE4"   // 典
#define WD_REN "\xC8\xCB"    // 人
#define WD_ZHONG "\xD6\xD0"  // 中
#define WD_TIAN "\xCC\xEC"   // 天
#define WD_FILL "\xB0\xA1"

// A line's first field: the letter and the number ("w12").
static std::string Field(char letter, int k) {
  std::string field(1, letter);
  field += std::to_string(k);
  return field;
}

static const auto* kCharacter = reinterpret_cast<const std::uint8_t*>(WD_CHAR);

static std::vector<std::string> Found(const SuggestionList& list, int count) {
  std::vector<std::string> lines;
  for (int k = 0; k < count; ++k) lines.emplace_back(list[k]);
  return lines;
}

class WordDictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_memory_ = FreeMemory();
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    ReleaseWordBuffer();
    CloseWordDictionary();
    SetMemoryLimit(saved_memory_);
    std::filesystem::current_path(old_dir_);
  }

  // WORD.DIC with the bytes, opened as start-up does, and the buffer obtained
  // as the editor does with `free_bytes` free.
  void Open(const std::string& bytes, std::size_t free_bytes = std::size_t{1} << 30) {
    ReleaseWordBuffer();
    WriteWholeFile(dir_.File("WORD.DIC"), bytes);
    ASSERT_EQ(OpenWordDictionary(), "");
    SetMemoryLimit(free_bytes);
    ASSERT_TRUE(OpenWordBuffer()) << bytes.size() << " bytes, " << free_bytes << " free";
  }

  std::vector<std::string> Search() {
    std::memset(list_, 0, sizeof list_);
    return Found(list_, SearchWords(kCharacter, list_));
  }

  TempDir dir_;
  std::filesystem::path old_dir_;
  std::size_t saved_memory_ = 0;
  SuggestionList list_;
};

// Lines of `bytes` bytes each (the line feed included) that hold no Chinese
// character at all.
static std::string Filler(std::size_t bytes) {
  std::string text;
  while (text.size() + 40 <= bytes) text += "f " + std::string(37, 'x') + "\n";
  if (text.size() < bytes) text += std::string(bytes - text.size() - 1, 'y') + "\n";
  return text;
}

TEST_F(WordDictionaryTest, DividesTheFileIntoChunksThatFitTheFreeMemory) {
  struct Case {
    std::size_t file_bytes;
    std::size_t free_bytes;
    int chunks;
    int chunk_bytes;
  };
  const Case cases[] = {
      {133596, std::size_t{1} << 30, 3, 44532},  // a block is at most 65535 bytes
      {133596, 65535, 3, 44532},
      {133596, 40000, 4, 33399},
      {133601, 65535, 3, 44533},
      {500, 65535, 1, 500},
      {1000, 300, 4, 250},
  };
  for (const Case& c : cases) {
    Open(Filler(c.file_bytes), c.free_bytes);
    EXPECT_EQ(WordChunkCount, c.chunks) << c.file_bytes << " bytes, " << c.free_bytes << " free";
    EXPECT_EQ(WordChunkBytes, c.chunk_bytes) << c.file_bytes << " bytes, " << c.free_bytes;
    EXPECT_EQ(FreeMemory(), c.free_bytes - c.chunk_bytes) << c.file_bytes << " bytes";
    ReleaseWordBuffer();
    EXPECT_EQ(FreeMemory(), c.free_bytes);
  }
}

TEST_F(WordDictionaryTest, WithoutFileOrMemoryThereIsNoBufferAndNoWord) {
  SetShareFolder(dir_.File("no-share"));
  EXPECT_EQ(OpenWordDictionary(), "File WORD.DIC not found");
  EXPECT_FALSE(OpenWordBuffer());
  SetShareFolder("");

  WriteWholeFile(dir_.File("WORD.DIC"), "w1 " WD_CHAR "\n");
  ASSERT_EQ(OpenWordDictionary(), "");
  SetMemoryLimit(0);
  EXPECT_FALSE(OpenWordBuffer());
  EXPECT_EQ(WordBuffer, nullptr);
  EXPECT_EQ(SearchWords(kCharacter, list_), 0);
}

TEST_F(WordDictionaryTest, OffersTheFirstTwentyLinesInFileOrder) {
  std::string bytes;
  std::vector<std::string> holding;
  for (int k = 0; k < 25; ++k) {
    bytes += Field('n', k) + " " WD_ZHONG WD_TIAN "\n";
    const std::string line = Field('w', k) + " " WD_REN WD_CHAR;
    bytes += line + "\n";
    holding.push_back(line);
  }
  Open(bytes);
  holding.resize(20);
  EXPECT_EQ(Search(), holding);
}

TEST_F(WordDictionaryTest, OffersALineOnceAndOnlyForAWholeCharacter) {
  Open("a1 " WD_CHAR WD_DIAN WD_CHAR
       "\n"  // twice: offered once
       "a2 " WD_X WD_Y
       "\n"  // straddling only
       "a3 " WD_X WD_CHAR
       "\n"  // straddling, then whole
       "a4 " WD_X WD_Y " " WD_CHAR
       "\n"  // whole after a second space
       "a5 " WD_FILL "\n" WD_CHAR WD_DIAN
       "\n"                          // no space: counted from the line start
       "a6 " WD_DIAN WD_FILL "\n");  // not there
  const std::vector<std::string> expected = {
      "a1 " WD_CHAR WD_DIAN WD_CHAR,
      "a3 " WD_X WD_CHAR,
      "a4 " WD_X WD_Y " " WD_CHAR,
      WD_CHAR WD_DIAN,
  };
  EXPECT_EQ(Search(), expected);
}

TEST_F(WordDictionaryTest, CutsALongLineAtAWholeCharacterInItsSlot) {
  std::string phrase;
  for (int k = 0; k < 60; ++k) phrase += WD_CHAR;
  Open("w " + phrase + "\nz " WD_CHAR "\n");
  const std::vector<std::string> found = Search();
  ASSERT_EQ(found.size(), 2u);
  // "w " and 38 characters: 78 bytes; the 39th would pass 79.
  EXPECT_EQ(found[0], "w " + phrase.substr(0, 76));
  EXPECT_EQ(found[1], "z " WD_CHAR);
}

// A file whose lines with the character are spread over it, of every length
// up to 78 bytes, the last one at the very end of the file without its line
// feed.
static std::string SpreadFile(std::vector<std::string>* holding) {
  std::string bytes;
  for (int k = 0; k < 60; ++k) {
    std::string line = Field('f', k) + " ";
    const int pairs = 3 + (k * 7) % 35;
    for (int p = 0; p < pairs; ++p) line += WD_FILL;
    if (k % 5 == 2) {
      line.replace(line.size() - 2 * (k % 3 + 1), 2, WD_CHAR);
      holding->push_back(line);
    }
    bytes += line + "\n";
  }
  const std::string last = "e " WD_DIAN WD_CHAR;
  holding->push_back(last);
  return bytes + last;
}

TEST_F(WordDictionaryTest, LosesNoWordAtAChunkEndWhateverTheChunkSize) {
  std::vector<std::string> holding;
  const std::string bytes = SpreadFile(&holding);
  ASSERT_EQ(holding.size(), 13u);
  // Every chunk size from one line's length up: the chunk ends fall on every
  // byte of the lines, the character's two bytes included.
  for (std::size_t free_bytes = 80; free_bytes <= 700; ++free_bytes) {
    Open(bytes, free_bytes);
    ASSERT_EQ(Search(), holding) << WordChunkCount << " chunks of " << WordChunkBytes;
  }
  // With a line feed after the last line too.
  Open(bytes + "\n", 97);
  EXPECT_EQ(Search(), holding);
}

// A file of file_bytes bytes in which the character's first byte lies at
// each of the offsets (in ascending order, at least 80 apart), each in a line
// of its own; the last line ends at the file's end without a line feed.
static std::string FileWithCharacterAt(const std::vector<std::size_t>& offsets,
                                       std::size_t file_bytes, std::vector<std::string>* holding) {
  std::string bytes;
  for (std::size_t at : offsets) {
    // Filler lines up to where a line "q...q " can put the character at `at`.
    while (at - bytes.size() - 1 > 75) bytes += "f " WD_FILL WD_FILL WD_FILL "\n";
    const std::string line = std::string(at - bytes.size() - 1, 'q') + " " WD_CHAR;
    bytes += line;
    holding->push_back(line);
    if (bytes.size() < file_bytes) bytes += "\n";
  }
  EXPECT_EQ(bytes.size(), file_bytes);
  return bytes;
}

TEST_F(WordDictionaryTest, FindsWordsAcrossTheChunksOfAFullSizeFile) {
  // 133601 bytes: three chunks of 44533 (two bytes never in a whole chunk),
  // or four of 33400 (one byte left over).
  std::vector<std::string> holding;
  const std::string bytes = FileWithCharacterAt(
      {
          33399,   // the character across the first of four chunk ends
          44531,   // the character just before a chunk end, its line feed after it
          66800,   // the character right after a chunk end, its line before it
          89065,   // across the second of three chunk ends
          100199,  // across the third of four chunk ends
          133599,  // the file's last two bytes, beyond the last whole chunk
      },
      133601, &holding);
  struct Case {
    std::size_t free_bytes;
    int chunks;
  };
  for (const Case c : {Case{65535, 3}, Case{40000, 4}}) {
    Open(bytes, c.free_bytes);
    ASSERT_EQ(WordChunkCount, c.chunks);
    EXPECT_EQ(Search(), holding) << c.chunks << " chunks";
  }
}

// The suggestion screen, on VGA with generated fonts (its characters are ones
// whose generated glyphs have less ink than background, so that the screen
// reads back as text), keys given by a backend
// that also keeps the screen as it was at each key read.
class RecordingBackend : public Backend {
 public:
  explicit RecordingBackend(std::vector<int>* keys, std::vector<Framebuffer>* shown)
      : keys_(keys), shown_(shown) {}
  void Start(const std::string&, const Framebuffer&) override {}
  void Present(const Framebuffer& screen) override { last_ = screen; }
  int WaitKey() override {
    shown_->push_back(last_);
    if (keys_->empty()) return kQuit;
    const int key = keys_->front();
    keys_->erase(keys_->begin());
    return key;
  }
  bool Pause(int) override { return true; }
  void Wake() override {}
  void Stop() override {}

 private:
  std::vector<int>* keys_;
  std::vector<Framebuffer>* shown_;
  Framebuffer last_;
};

class SuggestWordsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    UseBackend(std::make_unique<RecordingBackend>(&keys_, &shown_));
    StartOn(Adapter::kVga, 15, 1, 14);
    OpenFixtureFonts();
    CharTable = slots_;
    Capacity = 2;
    slots_[1].Text = nullptr;
  }
  void TearDown() override {
    Release(slots_[1].Text);
    CharTable = nullptr;
    Capacity = 0;
    ReleaseWordBuffer();
    CloseWordDictionary();
    ScreenTest::TearDown();
    UseBackend(CreateHeadlessBackend());
    ClearQuitRequest();
  }

  void OpenWords(const std::string& bytes) {
    WriteBytes("WORD.DIC", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(OpenWordDictionary(), "");
    ASSERT_TRUE(OpenWordBuffer());
  }

  std::vector<std::string> Text(const Framebuffer& screen) {
    std::string error;
    auto rows = ReadFramebufferText(screen, dir_.string(), &error);
    EXPECT_EQ(error, "");
    return rows;
  }

  std::vector<int> keys_;
  std::vector<Framebuffer> shown_;
  CharEntry slots_[2] = {};
};

// 25 lines with the character: line k is "wk" and a phrase of its own.
static std::string TwentyFiveWords() {
  std::string bytes = "w0 " WD_REN WD_CHAR
                      "\n"
                      "w1 " WD_CHAR WD_DIAN " " WD_CHAR "\n";
  for (int k = 2; k < 25; ++k) bytes += Field('w', k) + " " WD_CHAR WD_TIAN "\n";
  return bytes;
}

TEST_F(SuggestWordsTest, ShowsTheFirstTwentyTwoToARow) {
  OpenWords(TwentyFiveWords());
  keys_ = {kKeyEsc};
  EXPECT_EQ(SuggestWords(1, kCharacter), 0);
  EXPECT_EQ(slots_[1].Text, nullptr) << "Esc gives no word";
  ASSERT_EQ(shown_.size(), 1u);
  const auto rows = Text(shown_[0]);
  ASSERT_GT(rows.size(), 12u);
  // Even lines at column 0, odd ones at ScreenColumns / 2 = 39; the phrase
  // from its space, two cells after the letter.
  EXPECT_EQ(rows[1], "A  人字" + std::string(32, ' ') + "B  字典 字");
  for (int r = 2; r <= 10; ++r) {
    const std::string left(1, static_cast<char>('A' + 2 * (r - 1)));
    const std::string right(1, static_cast<char>('B' + 2 * (r - 1)));
    EXPECT_EQ(rows[r], left + "  字天" + std::string(32, ' ') + right + "  字天") << "row " << r;
  }
  EXPECT_EQ(rows[11], "") << "no line after the twentieth";
}

TEST_F(SuggestWordsTest, TheChosenPhraseBecomesTheText) {
  struct Case {
    std::vector<int> keys;
    int result;
    const char* text;  // nullptr: the slot keeps no text
  };
  const Case cases[] = {
      // The scan code of Up is an 'H', which chooses nothing; 'z' is past the
      // last letter; a lower-case letter chooses.
      {{0, kScanUp, 'z', 'b'}, 1, "__" WD_DIAN " __="},
      {{'A'}, 1, WD_REN "__="},
      {{'T'}, 1, "__" WD_TIAN "="},
      {{kKeyEnter}, 0, nullptr},
  };
  for (const Case& c : cases) {
    OpenWords(TwentyFiveWords());
    keys_ = c.keys;
    shown_.clear();
    Release(slots_[1].Text);
    slots_[1] = CharEntry{};
    const int result = SuggestWords(1, kCharacter);
    EXPECT_EQ(result, c.result) << c.keys.back();
    EXPECT_TRUE(keys_.empty()) << "every key was read";
    if (c.text == nullptr) {
      EXPECT_EQ(slots_[1].Text, nullptr);
    } else {
      ASSERT_NE(slots_[1].Text, nullptr);
      EXPECT_STREQ(slots_[1].Text, c.text) << c.keys.back();
    }
    EXPECT_EQ(slots_[0].Text, nullptr) << "no other slot changes";
  }
}

TEST_F(SuggestWordsTest, SaysSoWhenNoLineHoldsTheCharacter) {
  OpenWords("w1 " WD_REN WD_DIAN "\n");
  keys_ = {'x'};
  EXPECT_EQ(SuggestWords(1, kCharacter), 0);
  EXPECT_EQ(slots_[1].Text, nullptr);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(Text(shown_[0])[MessageRow],
            std::string(20, ' ') + "No words found, Press any key to continue");
  EXPECT_EQ(Text(CurrentFramebuffer())[MessageRow], "") << "the message is cleared";

  // Any key is a whole key: an arrow's scan code is not left behind for the
  // editor's list, which would read Up as the letter H.
  keys_ = {0, 0x48};
  EXPECT_EQ(SuggestWords(1, kCharacter), 0);
  EXPECT_TRUE(keys_.empty());
}

TEST_F(SuggestWordsTest, KeepsTheTextWithinALineWithItsEquals) {
  // A line with an empty first field whose phrase fills the whole slot (78
  // bytes after the space): cut at a whole character so that it and the "="
  // make a text line of at most 78 bytes.
  std::string phrase;
  for (int k = 0; k < 45; ++k) phrase += WD_CHAR;
  OpenWords(" " + phrase + "\n");
  keys_ = {'a'};
  ASSERT_EQ(SuggestWords(1, kCharacter), 1);
  std::string expected;
  for (int k = 0; k < 38; ++k) expected += "__";
  EXPECT_EQ(std::string(slots_[1].Text), expected + "=");
  EXPECT_LE(std::strlen(slots_[1].Text), static_cast<std::size_t>(kMaxTextBytes));
}
