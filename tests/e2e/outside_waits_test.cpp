// The real binary, headless, against outside things that would hold it for
// ever: an import file or a print file that is a FIFO nobody writes or reads,
// a printer port that is such a FIFO, and a printer command that reads
// nothing. None of them freezes the program: each is refused or given up
// after a few seconds, and a signal while the port waits saves the work and
// ends at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/dataset_bytes.h"
#include "support/harness.h"

namespace {

// The editor on 人, a new entry of it with the text "=test", and back to the
// main menu: the work a run must not lose.
constexpr char kAddAnEntry[] = "1ren20<F1>=test<Enter><Esc><Esc>";

class OutsideWaits : public ::testing::Test, protected RunsInTestFolder {
 protected:
  void SetUp() override {
    // The starter dataset, printing to a LaserJet: a print of its 300
    // entries is far more than any pipe holds.
    std::string dataset = ReadWholeFile(SharePath("STARTER.DAT"));
    dataset.replace(2 * 12, 2, Word(0));
    WriteWholeFile(dir_.File("MINE.DAT"), dataset);
  }

  void MakeFifo(const std::string& name) const {
    ASSERT_EQ(mkfifo(dir_.File(name).c_str(), 0644), 0) << name;
  }

  RunOptions Options(const std::string& keys) const {
    RunOptions options = OptionsIn(dir_, {"MINE"}, keys);
    options.timeout_s = 30;
    return options;
  }

  // Whether the entry the run added is in the saved dataset.
  bool EntryKept() const {
    return ReadWholeFile(dir_.File("MINE.DAT")).find("=test\n") != std::string::npos;
  }

  bool IsFifo(const std::string& name) const {
    struct stat st;
    return lstat(dir_.File(name).c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  }

  using RunsInTestFolder::Run;
};

TEST_F(OutsideWaits, AnImportFileThatIsAFifoIsNotFound) {
  MakeFifo("fifo.gb");
  const RunResult run = Run(std::string(kAddAnEntry) + "83fifo.gb<Enter><shot refused><Enter>99");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Shot("refused")[28], std::string(31, ' ') + "File not found!! (a FIFO, not a file)");
  EXPECT_TRUE(EntryKept());
  EXPECT_TRUE(IsFifo("fifo.gb"));
}

TEST_F(OutsideWaits, APrintFileThatIsAFifoIsRefusedAndAnotherNameAsked) {
  MakeFifo("fifo.OUT");
  const RunResult run = Run(std::string(kAddAnEntry) +
                            "821<Enter><Enter>ffifo<Enter><shot again><Enter><shot menu>99");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The name is asked for again, the help row saying why; an empty name
  // gives the job up.
  EXPECT_EQ(Shot("again")[28], "Filename:");
  EXPECT_EQ(Shot("again")[27], "fifo.OUT can't be created: a FIFO, not a file");
  EXPECT_EQ(Shot("menu")[6], std::string(20, ' ') + "1. List characters on screen");
  EXPECT_TRUE(EntryKept());
  EXPECT_TRUE(IsFifo("fifo.OUT"));
}

TEST_F(OutsideWaits, APrinterPortThatIsAFifoWithoutAReaderIsNotOnLine) {
  MakeFifo("port");
  RunOptions options =
      Options(std::string(kAddAnEntry) + "821<Enter><Enter>p<shot off>c<shot menu>99");
  options.env["TAVILU_PRINTER"] = dir_.File("port");
  const RunResult run = RunTavilu(options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Shot("off")[27], "Printer not on-line, Try again? (Yes/Cancel Print)");
  EXPECT_EQ(Shot("menu")[6], std::string(20, ' ') + "1. List characters on screen");
  EXPECT_TRUE(EntryKept());
  EXPECT_TRUE(IsFifo("port"));
}

// A printer command that reads nothing: once its pipe is full, the port has
// taken no byte for a few seconds and the printer is not on line; C gives the
// job up, and the program does not wait for the command to end.
TEST_F(OutsideWaits, APrinterCommandThatReadsNothingIsNotOnLineAfterAFewSeconds) {
  RunOptions options =
      Options(std::string(kAddAnEntry) + "821<Enter><Enter>p<shot off>c<shot menu>99");
  options.env["TAVILU_PRINTER"] = "|echo $$ > '" + dir_.File("command.pid") + "'; exec sleep 300";
  const auto start = std::chrono::steady_clock::now();
  const RunResult run = RunTavilu(options);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int command = std::atoi(ReadWholeFile(dir_.File("command.pid")).c_str());
  if (command > 0) kill(command, SIGKILL);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Shot("off")[27], "Printer not on-line, Try again? (Yes/Cancel)");
  EXPECT_EQ(Shot("menu")[6], std::string(20, ' ') + "1. List characters on screen");
  EXPECT_TRUE(EntryKept());
  // Five seconds of a port that takes nothing, two of the command's end.
  EXPECT_LT(seconds, 15) << "the program waited on the command";
}

// SIGTERM, SIGHUP or SIGINT while the port waits for a command that reads
// nothing: the work is saved and the program ends within a second or two.
TEST_F(OutsideWaits, ASignalWhileThePortWaitsSavesAndEndsAtOnce) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    SetUp();
    std::remove(dir_.File("command.pid").c_str());
    RunOptions options = Options(std::string(kAddAnEntry) + "821<Enter><Enter><shot where>p");
    options.env["TAVILU_PRINTER"] = "|echo $$ > '" + dir_.File("command.pid") + "'; exec sleep 300";
    RunningTavilu running = StartTavilu(options);
    ASSERT_TRUE(WaitForFile(dir_.File("where.png"), 20));
    // Into the print, where the full pipe holds it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto signalled = std::chrono::steady_clock::now();
    kill(running.pid, signal_number);
    const RunResult run = WaitTavilu(running);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    const int command = std::atoi(ReadWholeFile(dir_.File("command.pid")).c_str());
    if (command > 0) kill(command, SIGKILL);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(EntryKept());
    EXPECT_LT(seconds, 2.0);
  }
}

}  // namespace
