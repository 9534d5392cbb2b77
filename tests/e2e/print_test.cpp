// Printing on the real binary, headless, with the real data files: a sorted
// range printed to a file for each printer type, byte for byte as the drivers
// render it; the questions about an existing print file; a printer that is
// not on line at the start and goes off line while printing; a print file
// that cannot be written whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/pinyin_dictionary.h"
#include "platform/files.h"
#include "print/epson24.h"
#include "print/epson9.h"
#include "print/glyph_work.h"
#include "print/laserjet.h"
#include "print/print_job.h"
#include "print/printer_buffer.h"
#include "screen/glyph_fonts.h"
#include "support/dataset_bytes.h"
#include "support/harness.h"
#include "util/listing.h"

namespace {

// The starter dataset (300 entries) with the printer type (header word 12)
// set.
std::string StarterWithPrinter(int printer_type) {
  std::string bytes = ReadWholeFile(SharePath("STARTER.DAT"));
  bytes.replace(2 * 12, 2, Word(printer_type));
  return bytes;
}

std::string captured;

int Capture(const std::uint8_t* bytes, int count) {
  captured.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
  return 0;
}

void Append(ControlSequence sequence) { Capture(sequence.bytes, sequence.count); }

class PrintEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DosFile* file = OpenFile(SharePath("TONEPY.DIC").c_str(), OpenMode::kRead);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(LoadPinyinDictionary(file), 0);
    CloseFile(file);
    ASSERT_TRUE(AllocatePrinterBuffer());
  }
  static void TearDownTestSuite() {
    ReleasePrinterBuffer();
    ReleasePinyinDictionary();
  }

  RunResult Run(const std::string& keys, std::map<std::string, std::string> env = {}) {
    RunOptions options = OptionsIn(dir_, {"MINE"}, keys);
    options.env = std::move(env);
    return RunTavilu(options);
  }

  std::vector<std::string> Shot(const std::string& name) {
    return ShotText(dir_.File(name + ".png"));
  }

  // The list lines of the entries the dataset file holds, in its order (a
  // print leaves the table in the order it printed it, and the run saves that
  // order).
  static std::vector<std::string> ListLinesOf(const std::string& dataset_path) {
    DosFile* file = OpenFile(dataset_path.c_str(), OpenMode::kRead);
    EXPECT_NE(file, nullptr) << dataset_path;
    std::vector<std::string> lines;
    if (file == nullptr) return lines;
    EXPECT_EQ(LoadDataset(file), 0);
    CloseFile(file);
    for (int k = 0; k < Header.EntryCount; ++k) {
      char line[kListLineBytes];
      ListLine(CharTable[k], line);
      lines.push_back(line);
    }
    ReleaseCharTable();
    return lines;
  }

  // What a job of the printer type over these lines must send: the drivers of
  // src/print with the fonts of share/, the page breaks and headers of a job
  // of MINE.DAT printed on 7 March 1992 (the headless clock's date).
  static std::string DriverBytes(int printer_type, const std::vector<std::string>& lines) {
    captured.clear();
    ByteWriter = Capture;
    int lines_per_page = 50;
    if (printer_type == kPrinterEpson9) {
      Header.MainFont = 0;
      EXPECT_EQ(OpenFonts(nullptr), "");
      Ascii16File = OpenFile(SharePath("ASCII.16").c_str(), OpenMode::kRead);
      Ascii16Records = RecordsOf(Ascii16File, kAscii16RecordBytes);
      LineRenderer = RenderEpson9;
    } else {
      Chinese24File = OpenFile(SharePath("CCLIB.24").c_str(), OpenMode::kRead);
      Ascii24File = OpenFile(SharePath("ASCII.24").c_str(), OpenMode::kRead);
      EXPECT_NE(Chinese24File, nullptr);
      EXPECT_NE(Ascii24File, nullptr);
      GlyphOffset24 = static_cast<std::int32_t>((FileLength(Chinese24File) - 534672) / 72);
      Chinese24Records = RecordsOf(Chinese24File, kChinese24RecordBytes);
      Ascii24Records = RecordsOf(Ascii24File, kAscii24RecordBytes);
      LineRenderer = printer_type == kPrinterLaserJet ? RenderLaserJet : RenderEpson24;
      if (printer_type == kPrinterLaserJet) lines_per_page = 56;
    }
    Append(SetUpSequence(printer_type));
    FillPageHeader("MINE.DAT", 3, 7, 1992);
    int on_page = 0;
    int page = 1;
    for (const std::string& line : lines) {
      if (on_page == lines_per_page) {
        SendPageBreak(printer_type);
        char label[16];
        std::snprintf(label, sizeof label, "%2d\n\r", ++page);
        std::memcpy(PageHeader + 65, label, 5);  // its NUL ends the header there
        LineRenderer(PageHeader);
        on_page = 0;
      } else {
        ++on_page;
      }
      LineRenderer(line.c_str());
    }
    Append(ClosingSequence(printer_type));
    CloseFile(Chinese24File);
    CloseFile(Ascii24File);
    CloseFile(Ascii16File);
    Chinese24File = Ascii24File = Ascii16File = nullptr;
    if (printer_type == kPrinterEpson9) CloseFonts();
    return captured;
  }

  TempDir dir_;
};

const char* const kPrinterNames[] = {"HP LaserJet", "Epson 24-pin", "Epson 9-pin"};

// The whole dataset in the order of readings, into list.OUT: 300 lines, so
// pages break (56 or 50 lines) and carry their headers.
TEST_F(PrintEndToEnd, EachPrinterTypePrintsTheRangeToAFileAsItsDriverDoes) {
  for (int type = 0; type < 3; ++type) {
    WriteWholeFile(dir_.File("MINE.DAT"), StarterWithPrinter(type));
    std::remove(dir_.File("list.OUT").c_str());
    const RunResult run =
        Run("8<shot menu>2<shot order>1<Enter><Enter><shot where>f<shot name>list<Enter>"
            "<shot done>99");
    ASSERT_EQ(run.exit_code, 0) << kPrinterNames[type] << run.err;

    std::vector<std::string> shot = Shot("order");
    EXPECT_EQ(shot[9], std::string(20, ' ') + "2. Print list");
    EXPECT_EQ(shot[10], std::string(25, ' ') + "1. Order by pinYin");
    EXPECT_EQ(Shot("where")[28], "Print to (P)rinter or (F)ile :");
    EXPECT_EQ(Shot("name")[28], "Filename:");
    EXPECT_EQ(Shot("done")[6], std::string(20, ' ') + "1. List characters on screen");

    const std::vector<std::string> lines = ListLinesOf(dir_.File("MINE.DAT"));
    ASSERT_EQ(lines.size(), 300u);
    const std::string printed = ReadWholeFile(dir_.File("list.OUT"));
    const std::string want = DriverBytes(type, lines);
    EXPECT_EQ(printed.size(), want.size()) << kPrinterNames[type];
    EXPECT_TRUE(printed == want)
        << kPrinterNames[type] << ": the bytes differ from byte "
        << std::mismatch(printed.begin(), printed.end(), want.begin(), want.end()).first -
               printed.begin();
  }
}

// A lesson with no entries: a job all the same, with only the set-up and the
// closing sequence.
TEST_F(PrintEndToEnd, AnEmptyRangeSendsOnlyTheSetUpAndTheClosing) {
  WriteWholeFile(dir_.File("MINE.DAT"), StarterWithPrinter(kPrinterEpson24));
  const RunResult run = Run("8239999<Enter>fempty<Enter>99");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(dir_.File("empty.OUT")),
            std::string("\x1b\x40\x1b\x21\x10\x1b\x33\x20\x0d\x0a"
                        "\x1b\x40\x0c\x0a"));
}

// N asks for another name and leaves the file alone, Y overwrites it, C gives
// the print up; a name with a "." is taken as typed.
TEST_F(PrintEndToEnd, AnExistingPrintFileIsOverwrittenOnlyOnYes) {
  WriteWholeFile(dir_.File("MINE.DAT"), StarterWithPrinter(kPrinterEpson9));
  WriteWholeFile(dir_.File("list.OUT"), "old");
  WriteWholeFile(dir_.File("keep.prn"), "kept");
  const RunResult run =
      Run("8233<Enter>flist<Enter><shot exists>n<shot again>other<Enter>"  // N: another name
          "233<Enter>fkeep.prn<Enter><shot exists2>c<shot cancelled>"      // C: no print
          "233<Enter>flist<Enter>y99");                                    // Y: overwritten
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Shot("exists")[28], "list.OUT  Already exists, Overwrite? (Y/N/Cancel)");
  EXPECT_EQ(Shot("again")[28], "Filename:");
  EXPECT_EQ(Shot("exists2")[28], "keep.prn  Already exists, Overwrite? (Y/N/Cancel)");
  EXPECT_EQ(Shot("cancelled")[6], std::string(20, ' ') + "1. List characters on screen");
  EXPECT_EQ(ReadWholeFile(dir_.File("keep.prn")), "kept");

  // Lesson 3 of the starter, in both print files: the same bytes.
  const std::string other = ReadWholeFile(dir_.File("other.OUT"));
  EXPECT_GT(other.size(), 1000u);
  EXPECT_EQ(other.substr(0, 10), std::string("\x1b\x40\x1b\x21\x10\x1b\x33\x01\x0d\x0a"));
  EXPECT_TRUE(ReadWholeFile(dir_.File("list.OUT")) == other);
}

// On the 90 columns of a Hercules screen a name too long for the question to
// follow it is shown by its end, and Y overwrites that file.
TEST_F(PrintEndToEnd, ALongNameKeepsTheQuestionOnTheRowOfAHerculesScreen) {
  WriteWholeFile(dir_.File("MINE.DAT"), StarterWithPrinter(kPrinterEpson24));
  const std::string name = std::string(30, 'a') + std::string(20, 'b');
  WriteWholeFile(dir_.File(name + ".OUT"), "old");
  const RunResult run =
      Run("8233<Enter>f" + name + "<Enter><shot exists>y99", {{"TAVILU_ADAPTER", "herc"}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Shot("exists")[20], "..." + std::string(20, 'a') + std::string(20, 'b') +
                                    ".OUT  Already exists, Overwrite? (Y/N/Cancel)");
  EXPECT_EQ(ReadWholeFile(dir_.File(name + ".OUT")).substr(0, 10),
            std::string("\x1b\x40\x1b\x21\x10\x1b\x33\x20\x0d\x0a"));
}

// The printer port (TAVILU_PRINTER) with faults: two initialises fail, then
// the printer goes off line four times: in the set-up, before two bytes one
// after the other, and once more. After each prompt the printing goes on
// from the byte not sent: the port holds exactly the bytes of the same print
// to a file, and so does a "|command" printer.
TEST_F(PrintEndToEnd, APrinterBackOnLineGetsEveryByteOnce) {
  WriteWholeFile(dir_.File("MINE.DAT"), StarterWithPrinter(kPrinterLaserJet));
  RunResult run = Run("821<Enter><Enter>ffile<Enter>99");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string want = ReadWholeFile(dir_.File("file.OUT"));
  ASSERT_GT(want.size(), 300000u);

  WriteWholeFile(dir_.File("MINE.DAT"), StarterWithPrinter(kPrinterLaserJet));
  run =
      Run("821<Enter><Enter>p<shot init1>y<shot init2>x"         // two initialises fail
          "<shot off1>y<shot off2> <shot off3>y<shot off4>n99",  // off line four times
          {{"TAVILU_PRINTER", dir_.File("port.bin")},
           {"TAVILU_PRINTER_FAULTS", "init,init,20,150000,150001,300000"}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const char* name : {"init1", "init2"}) {
    const std::vector<std::string> shot = Shot(name);
    EXPECT_EQ(shot[27], "Printer not on-line, Try again? (Yes/Cancel Print)") << name;
    EXPECT_EQ(shot[28], "Print to (P)rinter or (F)ile :  P") << name;
  }
  std::vector<std::string> shot = Shot("off1");
  EXPECT_EQ(shot[27], "Printer not on-line, Try again? (Yes/Cancel)");
  EXPECT_EQ(shot[28], "Print to (P)rinter or (F)ile :  P") << "still in the set-up";
  // Bytes 150000 and 150001 are one after the other: the prompt twice, in
  // the same line, the progress shown.
  for (const char* name : {"off2", "off3"}) {
    shot = Shot(name);
    EXPECT_EQ(shot[27], "Printer not on-line, Try again? (Yes/Cancel)") << name;
    EXPECT_EQ(shot[28].substr(0, 45), std::string(30, ' ') + "PRINTING Line: ") << name;
    EXPECT_GT(std::atoi(shot[28].c_str() + 45), 0) << name;
  }
  EXPECT_EQ(Shot("off2")[28], Shot("off3")[28]);
  EXPECT_EQ(Shot("off4")[27], "Printer not on-line, Try again? (Yes/Cancel)");
  const std::string port = ReadWholeFile(dir_.File("port.bin"));
  EXPECT_EQ(port.size(), want.size());
  EXPECT_TRUE(port == want) << "lost or doubled bytes";

  // The same print through a command (TAVILU_PRINTER="|command").
  WriteWholeFile(dir_.File("MINE.DAT"), StarterWithPrinter(kPrinterLaserJet));
  run = Run("821<Enter><Enter>p99", {{"TAVILU_PRINTER", "|cat > piped.bin"}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(ReadWholeFile(dir_.File("piped.bin")) == want);
}

// C at the off-line prompt gives the print up: the printer has what went
// before, and nothing more (no closing); the menu is back. With no printer
// attached the start can only be given up.
// C at the prompt gives the job up: nothing more of it is sent, but the
// closing (the HP's ends the raster, ejects the page and resets) goes once
// more where the port takes it at once, and where it does not the learner is
// not asked again.
TEST_F(PrintEndToEnd, CancelAtTheOffLinePromptSendsOnlyTheClosing) {
  const std::string hp_closing("\x1b\x2a\x72\x42\x1b\x26\x6c\x31\x48\x1b\x45");
  const struct {
    const char* faults;
    bool port_back;
  } cases[] = {{"5000", true}, {"5000,5000", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    WriteWholeFile(dir_.File("MINE.DAT"), StarterWithPrinter(kPrinterLaserJet));
    std::remove(dir_.File("port.bin").c_str());
    const RunResult run =
        Run("821<Enter><Enter>p<shot off>c<shot menu>99",
            {{"TAVILU_PRINTER", dir_.File("port.bin")}, {"TAVILU_PRINTER_FAULTS", c.faults}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Shot("off")[27], "Printer not on-line, Try again? (Yes/Cancel)");
    EXPECT_EQ(Shot("menu")[6], std::string(20, ' ') + "1. List characters on screen");
    const std::vector<std::string> lines = ListLinesOf(dir_.File("MINE.DAT"));
    const std::string sent = DriverBytes(kPrinterLaserJet, lines).substr(0, 4999);
    const std::string port = ReadWholeFile(dir_.File("port.bin"));
    EXPECT_TRUE(port == (c.port_back ? sent + hp_closing : sent))
        << port.size() << " bytes, ending " << port.substr(port.size() > 11 ? port.size() - 11 : 0);
  }

  const RunResult run = Run("821<Enter><Enter>p<shot none>y<shot still>c<shot back>99");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Shot("none")[27], "Printer not on-line, Try again? (Yes/Cancel Print)");
  EXPECT_EQ(Shot("still")[27], "Printer not on-line, Try again? (Yes/Cancel Print)");
  EXPECT_EQ(Shot("back")[6], std::string(20, ' ') + "1. List characters on screen");
}

// A disk that fills while printing: the print file is closed and deleted, one
// line says so, and the dataset file is as it was (its save fails too, and
// says so).
TEST_F(PrintEndToEnd, APrintFileThatCannotBeWrittenWholeIsDeleted) {
  const std::string dataset = StarterWithPrinter(kPrinterLaserJet);
  WriteWholeFile(dir_.File("MINE.DAT"), dataset);
  // The save fails too: the menu says so and comes back, and after a second
  // try Y leaves without saving.
  const RunResult run = Run("821<Enter><Enter>flist<Enter><shot full>x<shot menu>999Y",
                            {{"TAVILU_FAIL_WRITE_AFTER", "100000"}});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Shot("full")[28],
            "Print file list.OUT not written (No space left on device), press any key");
  EXPECT_EQ(Shot("menu")[6], std::string(20, ' ') + "1. List characters on screen");
  EXPECT_FALSE(PathExists(dir_.File("list.OUT")));
  EXPECT_TRUE(ReadWholeFile(dir_.File("MINE.DAT")) == dataset);
  EXPECT_NE(run.err.find("Dataset MINE.DAT was not saved"), std::string::npos) << run.err;
}

// A printer type the configuration screen stored out of range starts no job.
TEST_F(PrintEndToEnd, AnUnknownPrinterTypeStartsNoJob) {
  WriteWholeFile(dir_.File("MINE.DAT"), StarterWithPrinter(7));
  const RunResult run = Run("821<Enter><Enter><shot refused>99");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Shot("refused")[6], std::string(20, ' ') + "1. List characters on screen");
}

}  // namespace
