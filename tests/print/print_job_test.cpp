// The print job: the destination and file questions, the set-up, page break
// and closing sequences, the page header, the progress, and the printer port
// and the print file going wrong.
#include <filesystem>
#include <string>

#include "print/epson24.h"
#include "print/epson9.h"
#include "print/laserjet.h"
#include "print_fixture.h"

namespace {

const std::string kHpSetUp(
    "\x1b\x45\x1b\x2a\x74\x31\x35\x30\x52\x1b\x2a\x70\x31\x38\x30\x59\x1b\x2a"
    "\x70\x32\x34\x30\x58\x1b\x2a\x72\x31\x41");
const std::string kHpPageBreak(
    "\x1b\x2a\x72\x42\x1b\x26\x6c\x31\x48\x1b\x2a\x70\x31\x38\x30\x59\x1b\x2a\x70\x32\x34\x30\x58"
    "\x1b"
    "\x2a\x72\x31\x41");
const std::string kHpClosing("\x1b\x2a\x72\x42\x1b\x26\x6c\x31\x48\x1b\x45");
const std::string kEpson24SetUp("\x1b\x40\x1b\x21\x10\x1b\x33\x20\x0d\x0a");
const std::string kEpson9SetUp("\x1b\x40\x1b\x21\x10\x1b\x33\x01\x0d\x0a");
const std::string kEpsonClosing("\x1b\x40\x0c\x0a");

struct PrinterCase {
  int type;
  LineRendererRoutine renderer;
  int lines_per_page;
  std::string set_up;
  std::string page_break;
  std::string closing;
};

const PrinterCase kPrinters[] = {
    {kPrinterLaserJet, RenderLaserJet, 56, kHpSetUp, kHpPageBreak, kHpClosing},
    {kPrinterEpson24, RenderEpson24, 50, kEpson24SetUp, "\x0c\x0a" + kEpson24SetUp, kEpsonClosing},
    {kPrinterEpson9, RenderEpson9, 50, kEpson9SetUp, "", kEpsonClosing},
};

// The header of page n of MINE.DAT printed on 7 March 1992.
std::string HeaderOfPage(int n) {
  std::string text = "Tavilu Database: MINE.DAT       3/7/92";
  text.resize(60, ' ');
  const std::string number = std::to_string(n);
  return text + "Page " + (number.size() < 2 ? " " : "") + number + "\n\r";
}

class PrintJob : public PrintTest {
 protected:
  // What the renderer sends for a line, through a capture (the job's own
  // writer is put back after).
  static std::string Rendered(LineRendererRoutine renderer, const std::string& line) {
    const ByteWriterRoutine job_writer = ByteWriter;
    Capture();
    const std::string bytes = Render(renderer, line);
    ByteWriter = job_writer;
    return bytes;
  }

  static std::string LineText(int i) { return "#  " + std::to_string(i) + " line " + Char(i % 90); }

  // The narrow cursor: a highlight line under the cell, inside the screen.
  static bool NarrowCursorShownAt(int col, int row) {
    const Framebuffer& fb = Shown();
    for (int x = 8 * col; x < 8 * col + 8; ++x) {
      if (x >= fb.width || fb.At(x, 16 * row + 16) != kHl) return false;
    }
    return true;
  }
};

// 120 lines: page 1 holds LinesPerPage lines, every later page the header and
// LinesPerPage + 1 lines; a second job starts again at page 1.
TEST_F(PrintJob, PageBreaksCarryTheHeaderWithThePageNumber) {
  for (const PrinterCase& p : kPrinters) {
    for (int job = 0; job < 2; ++job) {
      ASSERT_TRUE(StartFileJob(p.type, "PAGES")) << p.type;
      std::string want = p.set_up;
      int page = 1;
      for (int i = 0; i < 120; ++i) {
        if (i == p.lines_per_page || i == 2 * p.lines_per_page + 1) {
          ++page;
          want += p.page_break + Rendered(p.renderer, HeaderOfPage(page));
        }
        want += Rendered(p.renderer, LineText(i));
        ASSERT_EQ(PrintLine(LineText(i).c_str()), 0) << "line " << i;
      }
      EXPECT_EQ(PageNumber, 3);
      EXPECT_EQ(EndPrintJob(), 0);
      want += p.closing;
      const std::string got = FileBytes("PAGES.OUT");
      EXPECT_EQ(got.size(), want.size()) << "printer type " << p.type;
      EXPECT_TRUE(got == want) << "printer type " << p.type << ", job " << job;
      std::filesystem::remove("PAGES.OUT");
    }
  }
}

TEST_F(PrintJob, HeaderHoldsTheNameAndTheDateWithinItsText) {
  const struct {
    std::string name;
    int month, day, year;
    std::string text;  // bytes 0..59, blanks cut
  } cases[] = {
      {"MINE.DAT", 3, 7, 1992, "Tavilu Database: MINE.DAT       3/7/92"},
      {"words.dat", 12, 31, 2005, "Tavilu Database: words.dat       12/31/5"},
      // 59 bytes with the name whole; one more and the name keeps its end.
      {std::string(23, 'n') + ".DAT", 11, 22, 2026,
       "Tavilu Database: " + std::string(23, 'n') + ".DAT       11/22/26"},
      {std::string(24, 'n') + ".DAT", 11, 22, 2026,
       "Tavilu Database: ..." + std::string(20, 'n') + ".DAT       11/22/26"},
      {"/home/learner/.local/share/tavilu/MYWORDS.DAT", 11, 22, 2026,
       "Tavilu Database: ...share/tavilu/MYWORDS.DAT       11/22/26"},
  };
  for (const auto& c : cases) {
    FillPageHeader(c.name.c_str(), c.month, c.day, c.year);
    const std::string header(PageHeader, kPageHeaderBytes);
    const std::string text = header.substr(0, 60);
    EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), c.text) << c.name;
    EXPECT_EQ(header[59], ' ') << c.name;
    EXPECT_EQ(header.substr(60, 12), std::string("Page  1  \n\r\0", 12)) << c.name;
  }
}

TEST_F(PrintJob, ProgressCountsEveryFifthLine) {
  ASSERT_TRUE(StartFileJob(kPrinterEpson9));
  EXPECT_EQ(RowText(MessageRow), std::string(30, ' ') + "PRINTING Line:");
  for (int i = 0; i < 14; ++i) {
    ASSERT_EQ(PrintLine("x"), 0);
    const std::string shown = RowText(MessageRow);
    const std::string count = i + 1 >= 10 ? "10" : (i + 1 >= 5 ? "5" : "");
    EXPECT_EQ(shown.substr(std::min<std::size_t>(45, shown.size())), count)
        << "after line " << i + 1;
  }
  EndPrintJob();
}

TEST_F(PrintJob, PrintFileNamesAndTheExistingFileQuestion) {
  Header.PrinterType = kPrinterEpson24;
  // No "." in the name: ".OUT" is added; one in it: the name stays.
  Queue("Flist\r");
  ASSERT_EQ(StartPrintJob(), 0);
  EndPrintJob();
  EXPECT_EQ(FileBytes("list.OUT"), kEpson24SetUp + kEpsonClosing);
  Queue("Fnotes.txt\r");
  ASSERT_EQ(StartPrintJob(), 0);
  EndPrintJob();
  EXPECT_EQ(FileBytes("notes.txt"), kEpson24SetUp + kEpsonClosing);

  WriteBytes("list.OUT", {'o', 'l', 'd'});
  // N asks for another name and leaves the file alone.
  Queue("flist\rnother\r");
  ASSERT_EQ(StartPrintJob(), 0);
  EndPrintJob();
  EXPECT_EQ(FileBytes("list.OUT"), "old");
  EXPECT_EQ(FileBytes("other.OUT"), kEpson24SetUp + kEpsonClosing);
  // C cancels: nothing printed, nothing to end.
  Queue("Flist\rc");
  EXPECT_EQ(StartPrintJob(), 1);
  EXPECT_EQ(PrintFile, nullptr);
  EXPECT_EQ(FileBytes("list.OUT"), "old");
  // Y overwrites.
  Queue("Flist\ry");
  ASSERT_EQ(StartPrintJob(), 0);
  ASSERT_EQ(PrintLine("a"), 0);
  const std::string a = Rendered(RenderEpson24, "a");
  EndPrintJob();
  EXPECT_EQ(FileBytes("list.OUT"), kEpson24SetUp + a + kEpsonClosing);
  // A file that cannot be made (its folder is missing) asks for another name.
  Queue("Fnowhere/list\rthere\r");
  ASSERT_EQ(StartPrintJob(), 0);
  EndPrintJob();
  EXPECT_FALSE(std::filesystem::exists("nowhere"));
  EXPECT_EQ(FileBytes("there.OUT"), kEpson24SetUp + kEpsonClosing);
  // An empty name gives the job up.
  Queue("F\r");
  EXPECT_EQ(StartPrintJob(), 1);
  EXPECT_FALSE(std::filesystem::exists(".OUT"));
  EXPECT_EQ(QueuedKeyCount(), 0);
}

TEST_F(PrintJob, TheQuestionStandsBehindTheName) {
  WriteBytes("list.OUT", {'o', 'l', 'd'});
  Header.PrinterType = kPrinterLaserJet;
  Queue("Flist\r");
  EXPECT_THROW(StartPrintJob(), QuitRequest);
  EXPECT_EQ(AsciiRow(Shown(), MessageRow), "list.OUT  Already exists, Overwrite? (Y/N/Cancel)");
  EXPECT_TRUE(NarrowCursorShownAt(8 + 42, MessageRow));
  EXPECT_EQ(FileBytes("list.OUT"), "old");

  // A name too long for the row is shown by its end, so that the question
  // stays whole.
  ClearQuitRequest();
  const std::string name = std::string(30, 'a') + std::string(20, 'b');
  WriteBytes((name + ".OUT").c_str(), {'o', 'l', 'd'});
  Queue("F" + name + "\r");
  EXPECT_THROW(StartPrintJob(), QuitRequest);
  EXPECT_EQ(AsciiRow(Shown(), MessageRow), "..." + std::string(10, 'a') + std::string(20, 'b') +
                                               ".OUT  Already exists, Overwrite? (Y/N/Cancel)");
  // The cursor after the question stands in the row's last column.
  EXPECT_TRUE(NarrowCursorShownAt(37 + 42, MessageRow));
}

TEST_F(PrintJob, UnknownPrinterTypeStartsNoJob) {
  for (const int type : {3, -1, 200}) {
    Header.PrinterType = static_cast<std::int16_t>(type);
    EXPECT_EQ(StartPrintJob(), 1) << type;  // no key is read: none is queued
    EXPECT_EQ(AsciiRow(Shown(), MessageRow),
              "Unknown Printer Type, choose 1, 2 or 3 in the Configuration!");
  }
}

TEST_F(PrintJob, MissingFontsStartNoJob) {
  const struct {
    int type;
    const char* missing;
    const char* message;
  } cases[] = {
      {kPrinterLaserJet, "CCLIB.24", "24X24 Fonts not found!"},
      {kPrinterEpson24, "ASCII.24", "ASCII.24 Font not found!"},
      {kPrinterEpson9, "ASCII.16", "ASCII.16 Font not found!"},
  };
  for (const auto& c : cases) {
    const std::string kept = FileBytes(c.missing);
    std::filesystem::remove(c.missing);
    EXPECT_FALSE(StartFileJob(c.type, "MISSING")) << c.missing;
    EXPECT_EQ(AsciiRow(Shown(), MessageRow), std::string(25, ' ') + c.message);
    EXPECT_EQ(Chinese24File, nullptr);
    EXPECT_EQ(Ascii24File, nullptr);
    EXPECT_EQ(Ascii16File, nullptr);
    EXPECT_EQ(PrintFile, nullptr);
    EXPECT_FALSE(std::filesystem::exists("MISSING.OUT"))
        << "a print that did not start is not kept";
    WriteBytes(c.missing, std::vector<std::uint8_t>(kept.begin(), kept.end()));
  }
  // With MainFont 1 the fanti font is the one looked for.
  std::filesystem::remove("CCLIBF.24");
  Header.MainFont = 1;
  EXPECT_FALSE(StartFileJob(kPrinterEpson24));
}

class PrinterPortJob : public PrintJob {
 protected:
  void SetUp() override {
    PrintJob::SetUp();
    port_ = (dir_ / "LPT1").string();
    SetPrinterDestination(port_);
    Header.PrinterType = kPrinterEpson24;
  }
  std::string Port() {
    ClosePrinter();
    return FileBytes(port_);
  }
  std::string port_;
};

TEST_F(PrinterPortJob, APrinterNotOnLineAtTheStartIsAskedForAgain) {
  ASSERT_TRUE(SetPrinterFaults("init,init"));
  Queue("py");
  EXPECT_THROW(StartPrintJob(), QuitRequest);  // the second prompt waits for a key
  EXPECT_EQ(AsciiRow(Shown(), HelpRow), "Printer not on-line, Try again? (Yes/Cancel Print)");

  ASSERT_TRUE(SetPrinterFaults("init,init"));
  Queue("Pyy");
  ASSERT_EQ(StartPrintJob(), 0);
  EXPECT_EQ(AsciiRow(CurrentFramebuffer(), HelpRow), "");
  ASSERT_EQ(PrintLine("ok"), 0);
  const std::string ok = Rendered(RenderEpson24, "ok");
  EndPrintJob();
  EXPECT_EQ(Port(), kEpson24SetUp + ok + kEpsonClosing);

  ASSERT_TRUE(SetPrinterFaults("init"));
  Queue("Pc");
  EXPECT_EQ(StartPrintJob(), 1);
  EXPECT_EQ(Port(), kEpson24SetUp + ok + kEpsonClosing);
}

TEST_F(PrinterPortJob, NoPrinterAttachedCanOnlyBeCancelled) {
  SetPrinterDestination("");
  Queue("Pyc");
  EXPECT_EQ(StartPrintJob(), 1);
  EXPECT_EQ(QueuedKeyCount(), 0);
}

// Off line in the middle of a line and back after the prompt: every byte
// arrives once.
TEST_F(PrinterPortJob, OffLineMidLineAndBackLosesAndDoublesNothing) {
  const int set_up = static_cast<int>(kEpson24SetUp.size());
  ASSERT_TRUE(
      SetPrinterFaults(std::to_string(set_up + 40) + "," + std::to_string(set_up + 41) + ",700"));
  Queue("P");
  ASSERT_EQ(StartPrintJob(), 0);
  Queue("yY ");
  ASSERT_EQ(PrintLine(LineText(1).c_str()), 0);
  ASSERT_EQ(PrintLine(LineText(2).c_str()), 0);
  EXPECT_EQ(QueuedKeyCount(), 0) << "one prompt for each time off line";
  EXPECT_EQ(AsciiRow(CurrentFramebuffer(), HelpRow), "");
  const std::string want = kEpson24SetUp + Rendered(RenderEpson24, LineText(1)) +
                           Rendered(RenderEpson24, LineText(2)) + kEpsonClosing;
  EndPrintJob();
  EXPECT_TRUE(Port() == want);
  EXPECT_EQ(PrinterBytesSent(), static_cast<std::int64_t>(want.size()));
}

TEST_F(PrinterPortJob, OffLinePromptAndCancel) {
  const int set_up = static_cast<int>(kEpson24SetUp.size());
  ASSERT_TRUE(SetPrinterFaults(std::to_string(set_up + 30)));
  Queue("P");
  ASSERT_EQ(StartPrintJob(), 0);
  EXPECT_THROW(PrintLine("cancelled"), QuitRequest);
  EXPECT_EQ(AsciiRow(Shown(), HelpRow), "Printer not on-line, Try again? (Yes/Cancel)");
  EndPrintJob();

  ASSERT_TRUE(SetPrinterFaults(std::to_string(set_up + 30)));
  const std::string before = Port();
  Queue("P");
  ASSERT_EQ(StartPrintJob(), 0);
  Queue("c");
  EXPECT_EQ(PrintLine("cancelled"), 2);
  EXPECT_EQ(PrintLine("never"), 2);
  const std::string line = Rendered(RenderEpson24, "cancelled");
  EXPECT_EQ(EndPrintJob(), 0);
  // The set-up and the 29 bytes before the printer went off line, and the
  // closing once more: the port takes it at once.
  EXPECT_EQ(Port(), before + kEpson24SetUp + line.substr(0, 29) + kEpsonClosing);
}

TEST_F(PrintJob, WriteToFileStopsAtTheFirstByteNotWritten) {
  PrintingToFile = true;
  PrintOutputFailed = false;
  PrintFile = OpenFile("raw.OUT", OpenMode::kCreate);
  ASSERT_NE(PrintFile, nullptr);
  const std::uint8_t bytes[] = {0x00, 0xFF, 0x0D, 0x0A, 0x1A, 0x80, 0x7F, 0x01};
  EXPECT_EQ(WriteToFile(bytes, 8), 0);
  SetWriteFailureAfter(3);
  EXPECT_EQ(WriteToFile(bytes, 8), 1);
  EXPECT_TRUE(PrintOutputFailed);
  SetWriteFailureAfter(-1);
  CloseFile(PrintFile);
  PrintFile = nullptr;
  EXPECT_EQ(FileBytes("raw.OUT"), std::string(reinterpret_cast<const char*>(bytes), 8) +
                                      std::string(reinterpret_cast<const char*>(bytes), 3));
  EXPECT_EQ(WriteToFile(bytes, 1), 1) << "no print file";
}

// A full disk: the print file is closed and deleted, the learner is told so,
// and the job sends nothing more.
TEST_F(PrintJob, APrintFileThatCannotBeWrittenIsDeleted) {
  ASSERT_TRUE(StartFileJob(kPrinterLaserJet, "FULL"));
  SetWriteFailureAfter(2000);
  int failed_at = -1;
  Queue(" ");  // for the message
  for (int i = 0; i < 40 && failed_at < 0; ++i) {
    if (PrintLine(LineText(i).c_str()) != 0) failed_at = i;
  }
  EXPECT_EQ(failed_at, 2);  // 28 bytes of set-up, then 24 x (6 + 23) bytes a line
  EXPECT_EQ(PrintFile, nullptr);
  EXPECT_FALSE(std::filesystem::exists("FULL.OUT"));
  EXPECT_EQ(PrintLine("more"), 2);
  EXPECT_EQ(EndPrintJob(), 0);
  EXPECT_EQ(QueuedKeyCount(), 0);

  SetWriteFailureAfter(-1);
  ASSERT_TRUE(StartFileJob(kPrinterLaserJet, "FULL"));
  SetWriteFailureAfter(0);
  EXPECT_THROW(PrintLine("x"), QuitRequest);  // the message waits for a key
  EXPECT_EQ(AsciiRow(Shown(), MessageRow),
            "Print file FULL.OUT not written (No space left on device), press any key");
  EXPECT_FALSE(std::filesystem::exists("FULL.OUT"));
  ClearQuitRequest();
  EXPECT_EQ(EndPrintJob(), 0);

  // A name too long for the line gives up the reason, then its start: the
  // line still ends with what to do.
  const struct {
    std::string name;
    std::string shown;
  } names[] = {
      {std::string(20, 'n'),
       "Print file " + std::string(20, 'n') + ".OUT not written, press any key"},
      {std::string(59, 'm'),
       "Print file ..." + std::string(34, 'm') + ".OUT not written, press any key"},
  };
  for (const auto& n : names) {
    SetWriteFailureAfter(-1);
    ASSERT_TRUE(StartFileJob(kPrinterLaserJet, n.name));
    SetWriteFailureAfter(0);
    EXPECT_THROW(PrintLine("x"), QuitRequest);
    EXPECT_EQ(AsciiRow(Shown(), MessageRow), n.shown);
    EXPECT_FALSE(std::filesystem::exists(n.name + ".OUT"));
    ClearQuitRequest();
    EXPECT_EQ(EndPrintJob(), 0);
  }
}

// A set-up or closing sequence that cannot be written leaves no print file.
TEST_F(PrintJob, SetUpAndClosingThatCannotBeWrittenLeaveNoFile) {
  SetWriteFailureAfter(5);
  Header.PrinterType = kPrinterEpson9;
  Queue("FSETUP\r ");  // the name, a key for the message
  EXPECT_EQ(StartPrintJob(), 1);
  EXPECT_FALSE(std::filesystem::exists("SETUP.OUT"));
  SetWriteFailureAfter(-1);

  ASSERT_TRUE(StartFileJob(kPrinterEpson9, "CLOSING"));
  ASSERT_EQ(PrintLine("a"), 0);
  SetWriteFailureAfter(1);
  Queue(" ");
  EXPECT_EQ(EndPrintJob(), 0);
  EXPECT_FALSE(std::filesystem::exists("CLOSING.OUT"));
  EXPECT_EQ(QueuedKeyCount(), 0);
}

}  // namespace
