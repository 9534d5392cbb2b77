// Memory, the clock, the random generator and the printer port.
#include <cstring>

#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/printer.h"
#include "platform/random.h"
#include "platform_fixture.h"

// Tests the services that stand in for the machine: a memory budget, a clock that can be real or
// virtual, a repeatable random generator and a printer port writing to a file or a command. All of
// them keep process-wide state, so the tests put back what they change: the memory limit, the
// virtual clock's start and the printer destination. The random tests seed before they draw
// instead. Printer tests close the port before reading its output, since the bytes are only sure
// to have arrived by then.
TEST(MemoryTest, BlocksComeZeroFilledFromTheBudgetAndGoBackOnRelease) {
  const std::size_t saved = FreeMemory();
  SetMemoryLimit(1000);
  auto* a = static_cast<unsigned char*>(AllocZeroed(600));
  ASSERT_NE(a, nullptr);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(a[i], 0) << i;
  // Dirties the block, so the 1000-byte block taken after the release can show that memory is
  // cleared on each allocation.
  std::memset(a, 0xFF, 600);
  EXPECT_EQ(FreeMemory(), 400u);
  // One byte more than the 400 left: refused, and the budget stays as it was.
  EXPECT_EQ(AllocZeroed(401), nullptr);
  EXPECT_EQ(FreeMemory(), 400u);
  void* b = AllocZeroed(400);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(FreeMemory(), 0u);
  Release(a);
  EXPECT_EQ(FreeMemory(), 600u);
  Release(b);
  Release(nullptr);
  EXPECT_EQ(FreeMemory(), 1000u);
  auto* c = static_cast<unsigned char*>(AllocZeroed(1000));  // the same bytes again: zeroed
  ASSERT_NE(c, nullptr);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(c[i], 0) << i;
  Release(c);
  SetMemoryLimit(saved);
}

TEST(MemoryTest, WithoutALimitThereIsPlentyWithinThirtyOneBits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Run in a child process started afresh, so no limit set by another test applies. The block must
  // cost exactly its 237632 bytes, with no overhead charged.
  EXPECT_EXIT(
      {
        const std::size_t free = FreeMemory();
        void* block = AllocZeroed(237632);
        std::_Exit(free >= (std::size_t{256} << 20) && free <= 0x7FFFFFFF && block != nullptr &&
                           FreeMemory() == free - 237632
                       ? 0
                       : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ClockTest, ParsesOnlyValidDatesAndTimes) {
  struct Case {
    const char* text;
    bool valid;
    // Seconds since 1970 without any time zone. 2000 is a leap year because 400 divides it, so its
    // 29 February is valid and ends at 951868799, while that of 1999 is refused.
    std::int64_t seconds;
  } cases[] = {
      {"1992-03-07T09:00:00", true, 699958800},
      {"1970-01-01T00:00:00", true, 0},
      {"2000-02-29T23:59:59", true, 951868799},
      {"1999-02-29T00:00:00", false, 0},
      {"1992-13-01T00:00:00", false, 0},
      {"1992-03-07T24:00:00", false, 0},
      {"1992-03-07T09:60:00", false, 0},
      {"1992-03-07 09:00:00", false, 0},
      {"1992-03-07T09:00:00Z", false, 0},
      {"1992-03-07T9:00:00", false, 0},
      {"1992-03-07", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    // Starts at -1, a value no case expects, so a parser that returns true without storing a
    // result is caught.
    std::int64_t seconds = -1;
    EXPECT_EQ(ParseClock(c.text, &seconds), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(seconds, c.seconds) << c.text;
    }
  }
}

TEST(ClockTest, TheVirtualClockGivesDateAndTimeOfDayAndMovesOnlyWhenAdvanced) {
  std::int64_t start = 0;
  ASSERT_TRUE(ParseClock("2024-12-31T23:59:30", &start));
  UseVirtualClock(start);
  EXPECT_EQ(TimeOfDaySeconds(), 23 * 3600 + 59 * 60 + 30);
  EXPECT_EQ(ClockSeconds(), start);
  // 23:59:30 plus 45 seconds is 00:00:15, which carries into the next day, month and year at once.
  AdvanceVirtualClock(45);
  const DosDate date = SystemDate();
  EXPECT_EQ(date.year, 2025);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.day, 1);
  EXPECT_EQ(TimeOfDaySeconds(), 15);
  AdvanceVirtualClock(-10);  // pauses never go back
  EXPECT_EQ(ClockSeconds(), start + 45);
  UseRealClock();
  EXPECT_NE(ClockSeconds(), start + 45);
  // There is no fixture to do it, so the test itself leaves the clock virtual and at the usual
  // start.
  UseVirtualClock(699958800);
}

TEST(RandomTest, TheClassicGeneratorsSequence) {
  // state = state * 22695477 + 1; value = (state >> 16) & 0x7FFF
  SeedRandom(1);
  // From seed 1 the state becomes 22695478, and its upper part, 22695478 >> 16, is 346.
  for (int expected : {346, 130, 10982, 1090, 11656}) EXPECT_EQ(RandomNumber(), expected);
  SeedRandom(12345);
  for (int expected : {15301, 24996, 10921}) EXPECT_EQ(RandomNumber(), expected);
}

TEST(RandomTest, RandomBelowScalesOneNumberIntoTheRange) {
  for (int n : {1, 2, 6, 100, 32768, 65535, 2000000000}) {
    SeedRandom(99);
    // Holds number * n / 32768: 10982 with n = 6 gives 65892 / 32768 = 2. Numbers stop at 32767,
    // so the result stays below n. The product needs 64 bits, as 32767 * 2000000000 does not fit
    // in 32.
    std::vector<long long> expected;
    for (int i = 0; i < 50; ++i)
      expected.push_back(RandomNumber() * static_cast<long long>(n) / 32768);
    // The same seed replays the same numbers, so draw i here uses the number behind expected[i].
    SeedRandom(99);
    for (int i = 0; i < 50; ++i) {
      const int value = RandomBelow(n);
      EXPECT_EQ(value, expected[i]) << "n " << n << " draw " << i;
      EXPECT_TRUE(value >= 0 && value < n) << "n " << n;
    }
  }
  // An empty range gives 0 but still uses up one number, so the number after it must be the second
  // one of the seed.
  for (int n : {0, -5}) {
    SeedRandom(7);
    EXPECT_EQ(RandomBelow(n), 0) << n;
    const int next = RandomNumber();
    SeedRandom(7);
    RandomNumber();
    EXPECT_EQ(RandomNumber(), next) << "RandomBelow(" << n << ") draws one number";
  }
}

class PrinterTest : public ::testing::Test {
 protected:
  void TearDown() override { SetPrinterDestination(""); }
};

TEST_F(PrinterTest, NoPrinterAttachedReportsAnIoErrorAndNotSelected) {
  SetPrinterDestination("");
  EXPECT_EQ(PrinterStatus(), kPrinterIoError);
  EXPECT_EQ(PrinterInitialise(), kPrinterIoError);
  EXPECT_EQ(PrinterSend('A'), kPrinterIoError);
}

TEST_F(PrinterTest, BytesAreAppendedToAFile) {
  TempFolder folder;
  const std::string path = folder / "lpt1";
  WriteBytes(path, "old|");
  SetPrinterDestination(path);
  EXPECT_EQ(PrinterStatus(), kPrinterSelected | kPrinterNotBusy);
  EXPECT_EQ(PrinterInitialise(), kPrinterSelected | kPrinterNotBusy);
  // The literal is split because E is a hex digit and would join the escape \x1B. The length 4
  // keeps the zero byte, which would otherwise end the string: 1B 45 00 FF.
  for (char c : std::string("\x1B"
                            "E\0\xFF",
                            4)) {
    EXPECT_EQ(PrinterSend(static_cast<std::uint8_t>(c)), kPrinterSelected | kPrinterNotBusy);
  }
  ClosePrinter();
  EXPECT_EQ(ReadBytes(path), std::string("old|\x1B"
                                         "E\0\xFF",
                                         8));
}

TEST_F(PrinterTest, BytesArePipedIntoACommand) {
  TempFolder folder;
  const std::string path = folder / "piped";
  // The leading bar selects a command instead of a file; the quotes keep the path one word for the
  // shell.
  SetPrinterDestination("|cat > '" + path + "'");
  EXPECT_EQ(PrinterInitialise(), kPrinterSelected | kPrinterNotBusy);
  for (char c : std::string("raw\n")) PrinterSend(static_cast<std::uint8_t>(c));
  ClosePrinter();  // waits for the command
  EXPECT_EQ(ReadBytes(path), "raw\n");
}

TEST_F(PrinterTest, AFailingPortReportsAnIoErrorAndTimeOut) {
  const std::uint8_t failed = kPrinterIoError | kPrinterTimeOut;
  SetPrinterDestination("/nonexistent-folder/lpt1");
  EXPECT_EQ(PrinterInitialise(), failed);
  EXPECT_EQ(PrinterSend('A'), failed);
  // On Linux this device opens normally but refuses each write as if the disk were full. So
  // initialising succeeds, and the very first byte must report the failure rather than wait in a
  // buffer.
  SetPrinterDestination("/dev/full");
  EXPECT_EQ(PrinterInitialise(), kPrinterSelected | kPrinterNotBusy);
  EXPECT_EQ(PrinterSend('A'), failed);
  // The next status tries the port again: the device opens, and still takes
  // nothing.
  EXPECT_EQ(PrinterStatus(), kPrinterSelected | kPrinterNotBusy);
  EXPECT_EQ(PrinterSend('A'), failed);
  SetPrinterDestination("|exit 0");  // a command that reads nothing
  PrinterInitialise();
  std::uint8_t status = 0;
  // The pipe may accept bytes until the command has exited, so the test sends until the first
  // failure, with a bound. Writing to a pipe without a reader raises SIGPIPE, which by default
  // ends the process; the test needs a status back instead.
  for (int i = 0; i < 200000 && status != failed; ++i) status = PrinterSend('x');
  EXPECT_EQ(status, failed);
}
