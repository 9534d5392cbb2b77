// Adding and deleting entries: the slot a new entry takes and its fields, the
// last entry moving into a deleted one's slot, and the counters that follow.
#include "data/entries.h"

#include <gtest/gtest.h>

#include "data/dataset.h"
#include "data/pinyin_dictionary.h"
#include "fixtures/tables.h"
#include "platform/memory.h"

class EntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_memory_ = FreeMemory();
    Header = DatasetHeader{};
    LoadPinyinLines({"da4\t\xB4\xF3", "hao3\t\xBA\xC3", "ren2\t\xC8\xCB"});
  }
  void TearDown() override {
    ReleaseCharTable();
    ReleasePinyinDictionary();
    Header = DatasetHeader{};
    SetMemoryLimit(saved_memory_);
  }

  std::size_t saved_memory_ = 0;
};

TEST_F(EntriesTest, ANewEntryTakesTheNextSlotWithItsStartingNumbers) {
  BuildCharTable({{"\xB4\xF3", "da4", "__=big", 3, 2, 5, 9}}, 1);
  Header.QuizCounter = 0x1234;
  ASSERT_TRUE(TableHasRoom());
  ASSERT_TRUE(SetEntryText(CharTable[1], "__=good"));
  const std::uint8_t hao[] = {0xBA, 0xC3};
  EXPECT_EQ(CompleteNewEntry(hao, 1, 7), 1);
  const CharEntry& e = CharTable[1];
  EXPECT_EQ(Header.EntryCount, 2);
  EXPECT_EQ(e.Code[0], 0xBA);
  EXPECT_EQ(e.Code[1], 0xC3);
  EXPECT_EQ(e.LastRight, 0x34);
  EXPECT_EQ(e.Reading, 1);
  EXPECT_EQ(e.RightCount, 0);
  EXPECT_EQ(e.WrongCount, 1);
  EXPECT_EQ(e.Lesson, 7);
  EXPECT_STREQ(e.Text, "__=good");
}

// A full table grows as entries are added: twice as large, at least 100 more
// slots, the entries kept; up to the 32767 entries a dataset counts, and only
// while there is memory for the larger table.
TEST_F(EntriesTest, AFullTableGrowsUpToTheDatasetsLimitWhileMemoryLasts) {
  BuildCharTable({{"\xB4\xF3", "da4", "__=big", 3, 2, 5, 9}}, 0);
  ASSERT_EQ(Capacity, 1);
  ASSERT_TRUE(TableHasRoom());
  EXPECT_EQ(Capacity, 101);
  EXPECT_STREQ(CharTable[0].Text, "__=big");
  EXPECT_EQ(CharTable[0].Lesson, 5);
  EXPECT_EQ(CharTable[0].LastRight, 9);
  const std::uint8_t hao[] = {0xBA, 0xC3};
  while (Header.EntryCount < kMaxEntries) {
    ASSERT_TRUE(TableHasRoom()) << Header.EntryCount;
    ASSERT_TRUE(SetEntryText(CharTable[Header.EntryCount], "__"));
    CompleteNewEntry(hao, 1, 1);
  }
  EXPECT_EQ(Capacity, kMaxEntries);
  EXPECT_FALSE(TableHasRoom());
  EXPECT_STREQ(NoRoomMessage(), kDatasetFullMessage);
  EXPECT_STREQ(CharTable[0].Text, "__=big");
  EXPECT_STREQ(CharTable[kMaxEntries - 1].Text, "__");

  // No memory for a larger table: it stays as it was.
  BuildCharTable({{"\xB4\xF3", "da4", "__=big"}}, 0);
  SetMemoryLimit(sizeof(CharEntry) * 50);
  EXPECT_FALSE(TableHasRoom());
  EXPECT_STREQ(NoRoomMessage(), kTableFullMessage);
  EXPECT_EQ(Capacity, 1);
  EXPECT_STREQ(CharTable[0].Text, "__=big");
}

TEST_F(EntriesTest, DeletingMovesTheLastEntryIntoTheSlot) {
  BuildCharTable({{"\xB4\xF3", "da4", "__=big", 20, 2},
                  {"\xBA\xC3", "hao3", "__=good"},
                  {"\xC8\xCB", "ren2", "__=man", 30, 1}});
  ASSERT_EQ(Header.KnownCount, 2);

  EXPECT_EQ(DeleteEntry(0), 2);  // the known 大 goes; 人 moves into slot 0
  EXPECT_EQ(Header.EntryCount, 2);
  EXPECT_EQ(Header.KnownCount, 1);
  EXPECT_EQ(TableTexts(), (std::vector<std::string>{"__=man", "__=good"}));
  EXPECT_EQ(CharTable[0].RightCount, 30);
  EXPECT_EQ(CharTable[2].Text, nullptr) << "the moved text belongs to slot 0 alone";

  EXPECT_EQ(DeleteEntry(1), 1);  // the last one: nothing moves
  EXPECT_EQ(Header.EntryCount, 1);
  EXPECT_EQ(Header.KnownCount, 1);
  EXPECT_EQ(CharTable[1].Text, nullptr);
  EXPECT_EQ(TableTexts(), (std::vector<std::string>{"__=man"}));
}
