// The faults of printer port 0 that the tests play (TAVILU_PRINTER_FAULTS).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/printer.h"
#include "support/harness.h"

namespace {

constexpr std::uint8_t kReady = kPrinterSelected | kPrinterNotBusy;

class PrinterFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() / ("tavilu-lpt-" + std::to_string(getpid()));
    std::filesystem::remove(path_);
    SetPrinterDestination(path_.string());
  }
  void TearDown() override {
    SetPrinterFaults("");
    SetPrinterDestination("");
    std::filesystem::remove(path_);
  }
  std::filesystem::path path_;
};

TEST_F(PrinterFaults, ListsAreCheckedWhole) {
  for (const char* good : {"", "init", "1", "init,3,init,12", "5,5"}) {
    EXPECT_TRUE(ValidPrinterFaults(good)) << good;
  }
  for (const char* bad :
       {"0", "-1", "x", "init,", ",3", "3,,4", "INIT", "3 ", "1234567890123456"}) {
    EXPECT_FALSE(ValidPrinterFaults(bad)) << bad;
    EXPECT_FALSE(SetPrinterFaults(bad)) << bad;
  }
}

TEST_F(PrinterFaults, EachInitFailsOneInitialise) {
  ASSERT_TRUE(SetPrinterFaults("init,2,init"));
  EXPECT_EQ(PrinterInitialise(), kPrinterIoError);
  EXPECT_EQ(PrinterInitialise(), kPrinterIoError);
  EXPECT_EQ(PrinterInitialise(), kReady);
  EXPECT_EQ(PrinterInitialise(), kReady);
}

// Not selected once, just before the N-th byte of the run; the count goes on
// over initialises and goes back to 0 when the faults are set again.
TEST_F(PrinterFaults, ANumberTakesThePrinterOffLineOnceBeforeThatByte) {
  ASSERT_TRUE(SetPrinterFaults("3,4"));
  EXPECT_EQ(PrinterInitialise(), kReady);
  std::string statuses;
  for (const char c : std::string("abcd")) {
    std::uint8_t status = PrinterStatus();
    while ((status & kPrinterSelected) == 0) {
      statuses += '-';
      status = PrinterStatus();
    }
    statuses += c;
    EXPECT_EQ(PrinterSend(static_cast<std::uint8_t>(c)), kReady);
  }
  EXPECT_EQ(statuses, "ab-c-d");
  EXPECT_EQ(PrinterBytesSent(), 4);
  ClosePrinter();
  EXPECT_EQ(ReadWholeFile(path_.string()), "abcd");
  ASSERT_TRUE(SetPrinterFaults("1"));
  EXPECT_EQ(PrinterBytesSent(), 0);
  EXPECT_EQ(PrinterStatus(), kPrinterNotBusy);
  EXPECT_EQ(PrinterStatus(), kReady);
}

// A device that takes no byte (a full one here) reports the byte as not
// delivered; once it takes bytes again, the port opens it anew at the next
// status and the byte goes out once.
TEST_F(PrinterFaults, APortThatFailedIsOpenedAnewAndTakesTheByteOnce) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::filesystem::path file = path_.string() + ".file";
  std::filesystem::remove(file);
  std::filesystem::create_symlink("/dev/full", path_);
  EXPECT_EQ(PrinterInitialise(), kReady);
  EXPECT_EQ(PrinterStatus(), kReady);
  EXPECT_EQ(PrinterSend('a') & (kPrinterIoError | kPrinterTimeOut),
            kPrinterIoError | kPrinterTimeOut);
  EXPECT_EQ(PrinterBytesSent(), 0);
  // Still full: the next try fails too.
  EXPECT_EQ(PrinterStatus(), kReady);
  EXPECT_NE(PrinterSend('a') & kPrinterIoError, 0);
  // Room again.
  std::filesystem::remove(path_);
  std::filesystem::create_symlink(file, path_);
  EXPECT_EQ(PrinterStatus(), kReady);
  EXPECT_EQ(PrinterSend('a'), kReady);
  EXPECT_EQ(PrinterSend('b'), kReady);
  ClosePrinter();
  EXPECT_EQ(ReadWholeFile(file.string()), "ab");
  EXPECT_EQ(PrinterBytesSent(), 2);
  std::filesystem::remove(file);
}

// Blocks go out whole, but stop short of a byte that a fault takes off line,
// so that its status is read first, as it was byte by byte.
TEST_F(PrinterFaults, ABlockStopsBeforeTheByteAFaultTakesOffLine) {
  ASSERT_TRUE(SetPrinterFaults("4"));
  EXPECT_EQ(PrinterInitialise(), kReady);
  const std::uint8_t bytes[] = {'a', 'b', 'c', 'd', 'e', 'f'};
  std::uint8_t status = 0;
  EXPECT_EQ(PrinterSendBytes(bytes, 6, &status), 3u);
  EXPECT_EQ(status, kReady);
  EXPECT_EQ(PrinterStatus(), kPrinterNotBusy);  // off line before 'd'
  EXPECT_EQ(PrinterStatus(), kReady);
  EXPECT_EQ(PrinterSendBytes(bytes + 3, 3, &status), 3u);
  EXPECT_EQ(PrinterBytesSent(), 6);
  ClosePrinter();
  EXPECT_EQ(ReadWholeFile(path_.string()), "abcdef");
}

// A command that reads nothing: its pipe fills, the port takes no more, and
// a quit request while it waits ends the wait at once; what is not taken at
// once is not waited for at all.
TEST_F(PrinterFaults, AQuitRequestEndsTheWaitForAPortThatTakesNothing) {
  SetPrinterDestination("|exec sleep 3 >/dev/null 2>&1");
  EXPECT_EQ(PrinterInitialise(), kReady);
  const std::vector<std::uint8_t> lots(4 << 20, 'x');
  std::uint8_t status = 0;
  const std::size_t taken = PrinterSendNow(lots.data(), lots.size(), &status);
  EXPECT_LT(taken, lots.size());
  EXPECT_EQ(status & (kPrinterIoError | kPrinterTimeOut), kPrinterIoError | kPrinterTimeOut);
  std::thread quit([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RequestQuit();
  });
  EXPECT_THROW(PrinterSendBytes(lots.data(), lots.size(), &status), QuitRequest);
  quit.join();
  ClosePrinter();  // no wait for the command: a quit is requested
  ClearQuitRequest();
}

}  // namespace
