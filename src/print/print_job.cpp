#include "print/print_job.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "data/dataset.h"
#include "input/input_field.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "print/byte_writers.h"
#include "print/epson24.h"
#include "print/epson9.h"
#include "print/glyph_work.h"
#include "print/laserjet.h"
#include "screen/glyph_fonts.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

ByteWriterRoutine ByteWriter = WriteToFile;
LineRendererRoutine LineRenderer = RenderLaserJet;
DosFile* PrintFile = nullptr;
char PrintFileName[kPrintFileNameBytes] = {};
bool PrintingToFile = false;
bool PrintOutputFailed = false;
std::int16_t GlyphHeight = 24;
std::int16_t LinesPerPage = 56;
std::int16_t LinesOnPage = 0;
std::int16_t LinesPrinted = 0;
std::int16_t PageNumber = 1;
char PageHeader[kPageHeaderBytes] = {};
DosFile* Chinese24File = nullptr;
DosFile* Ascii24File = nullptr;
DosFile* Ascii16File = nullptr;
std::int32_t GlyphOffset24 = 0;
std::int32_t Chinese24Records = 0;
std::int32_t Ascii24Records = 0;
std::int32_t Ascii16Records = 0;

// The printer type of the job that runs (the header's PrinterType at its start).
static int job_printer_type = kPrinterLaserJet;

// The 7426 glyphs of rows 0xA9..0xF7 at the end of a 24x24 Chinese font.
static constexpr std::int64_t kChinese24TailBytes = 534672;

static const std::uint8_t kHpSetUp[] = {0x1B, 0x45, 0x1B, 0x2A, 0x74, 0x31, 0x35, 0x30, 0x52, 0x1B,
                                        0x2A, 0x70, 0x31, 0x38, 0x30, 0x59, 0x1B, 0x2A, 0x70, 0x32,
                                        0x34, 0x30, 0x58, 0x1B, 0x2A, 0x72, 0x31, 0x41};
static const std::uint8_t kHpPageBreak[] = {
    0x1B, 0x2A, 0x72, 0x42, 0x1B, 0x26, 0x6C, 0x31, 0x48, 0x1B, 0x2A, 0x70, 0x31, 0x38,
    0x30, 0x59, 0x1B, 0x2A, 0x70, 0x32, 0x34, 0x30, 0x58, 0x1B, 0x2A, 0x72, 0x31, 0x41};
static const std::uint8_t kHpClosing[] = {0x1B, 0x2A, 0x72, 0x42, 0x1B, 0x26,
                                          0x6C, 0x31, 0x48, 0x1B, 0x45};
static const std::uint8_t kEpson24SetUp[] = {0x1B, 0x40, 0x1B, 0x21, 0x10,
                                             0x1B, 0x33, 0x20, 0x0D, 0x0A};
static const std::uint8_t kFormFeed[] = {0x0C, 0x0A};
static const std::uint8_t kEpson9SetUp[] = {0x1B, 0x40, 0x1B, 0x21, 0x10,
                                            0x1B, 0x33, 0x01, 0x0D, 0x0A};
static const std::uint8_t kEpsonClosing[] = {0x1B, 0x40, 0x0C, 0x0A};

template <std::size_t N>
static ControlSequence Sequence(const std::uint8_t (&bytes)[N]) {
  return {bytes, static_cast<int>(N)};
}

ControlSequence SetUpSequence(int printer_type) {
  switch (printer_type) {
    case kPrinterLaserJet:
      return Sequence(kHpSetUp);
    case kPrinterEpson24:
      return Sequence(kEpson24SetUp);
    default:
      return Sequence(kEpson9SetUp);
  }
}

ControlSequence ClosingSequence(int printer_type) {
  return printer_type == kPrinterLaserJet ? Sequence(kHpClosing) : Sequence(kEpsonClosing);
}

static int SendSequence(ControlSequence sequence) {
  return ByteWriter(sequence.bytes, sequence.count) != 0 ? 1 : 0;
}

int SendPageBreak(int printer_type) {
  switch (printer_type) {
    case kPrinterLaserJet:
      return SendSequence(Sequence(kHpPageBreak));
    case kPrinterEpson24:
      if (SendSequence(Sequence(kFormFeed)) != 0) return 1;
      return SendSequence(Sequence(kEpson24SetUp));
    default:
      return 0;  // the 9-pin's pages are not broken
  }
}

// A file name within `room` columns: whole, or its end after "...".
static std::string NameWithin(const char* name, int room) {
  const std::string whole = name;
  if (static_cast<int>(whole.size()) <= room || room <= 3) return whole;
  return "..." + whole.substr(whole.size() - static_cast<std::size_t>(room - 3));
}

void FillPageHeader(const char* dataset_name, int month, int day, int year) {
  std::memset(PageHeader, ' ', kPageHeaderBytes);
  // The header text must end before the page label: a name too long for it
  // keeps its end (the file name), after "...".
  char date[48];
  std::snprintf(date, sizeof date, "       %d/%d/%d", month, day, year % 100);
  std::string text = "Tavilu Database: ";
  const int room = kHeaderTextBytes - 1 - static_cast<int>(text.size() + std::strlen(date));
  text += NameWithin(dataset_name, room) + date;
  // Blank-padded up to the page label.
  std::memcpy(PageHeader, text.data(),
              std::min(text.size(), static_cast<std::size_t>(kHeaderTextBytes - 1)));
  std::memcpy(PageHeader + kHeaderTextBytes, "Page  1  \n\r", 12);
}

// One whole key, upper-cased (an extended key leaves no scan code behind).
static char ReadUpperKey() {
  std::uint8_t scan = 0;
  return static_cast<char>(std::toupper(ReadWholeKey(&scan)));
}

// A message on the message row for 2 seconds.
static void ShowForTwoSeconds(const char* message) {
  ClearLineFrom(0, MessageRow);
  DrawMixedAt(25, MessageRow, message);
  PauseSeconds(2);
  ClearLineFrom(0, MessageRow);
}

static void CloseFonts24() {
  CloseFile(Chinese24File);
  CloseFile(Ascii24File);
  Chinese24File = Ascii24File = nullptr;
  Chinese24Records = Ascii24Records = 0;
}

static void CloseFont16() {
  CloseFile(Ascii16File);
  Ascii16File = nullptr;
  Ascii16Records = 0;
}

// Closes and deletes the print file after output that did not go out whole,
// and says so in one line.
static void DropPrintFile() {
  if (PrintFile == nullptr) return;
  const std::string reason = SystemErrorText();
  CloseFile(PrintFile);
  PrintFile = nullptr;
  DeleteFile(PrintFileName);
  // One line of the screen: a long name first loses the reason, then its
  // start, so that the learner always sees what to do.
  std::string message =
      "Print file " + std::string(PrintFileName) + " not written (" + reason + "), press any key";
  if (static_cast<int>(message.size()) > ScreenColumns) {
    const std::string rest = " not written, press any key";
    const int room = ScreenColumns - static_cast<int>(std::strlen("Print file ") + rest.size());
    message = "Print file " + NameWithin(PrintFileName, room) + rest;
  }
  DrawMixedAt(0, MessageRow, message.c_str());
  WaitAnyKey();
  ClearLineFrom(0, MessageRow);
}

// Asks for names until the print file opens: 0 with PrintFile open and
// empty, 1 when the user cancelled. The help row may be left saying why a
// name would not do.
static int AskForPrintFile() {
  for (;;) {
    DrawMixedAt(0, MessageRow, "Filename: ");
    char typed[60];
    InputField(10, MessageRow, typed, sizeof typed);
    // An empty name would make a hidden ".OUT": it gives the job up instead.
    if (typed[0] == 0) return 1;
    std::snprintf(PrintFileName, sizeof PrintFileName, "%s%s", typed,
                  std::strchr(typed, '.') == nullptr ? ".OUT" : "");
    DosFile* existing = OpenFile(PrintFileName, OpenMode::kRead);
    if (existing != nullptr) {
      CloseFile(existing);
      // A name too long for the question to follow it on the row is shown
      // by its end.
      const std::string shown = NameWithin(PrintFileName, ScreenColumns - 42);
      const int length = static_cast<int>(shown.size());
      DrawMixedAt(0, MessageRow, shown.c_str());
      DrawTextAt(length + 2, MessageRow, "Already exists, Overwrite? (Y/N/Cancel)");
      MoveCursor(length + 42, MessageRow, 1);
      const char key = ReadUpperKey();
      if (key == 'C') return 1;
      if (key != 'Y') continue;
    }
    PrintFile = OpenFile(PrintFileName, OpenMode::kCreate);
    if (PrintFile != nullptr) return 0;
    // Another name is asked for; the help row says why this one would not do
    // (a folder or a FIFO at the name, a folder not there or not writable)
    // while the learner types it.
    const std::string rest = " can't be created: " + std::string(SystemErrorText());
    const int room = ScreenColumns - 1 - static_cast<int>(rest.size());
    DrawMixedAt(0, HelpRow, (NameWithin(PrintFileName, std::max(room, 8)) + rest).c_str());
  }
}

// Asks for the print file: 0 with PrintFile open and empty, 1 when the user
// cancelled.
static int OpenPrintFile() {
  const int result = AskForPrintFile();
  ClearLineFrom(0, HelpRow);
  return result;
}

// Initialises the printer until it reports no I/O error: 0, or 1 when the
// user gave up.
static int WaitForPrinter() {
  bool prompted = false;
  while ((PrinterInitialise() & kPrinterIoError) != 0) {
    DrawMixedAt(0, HelpRow, "Printer not on-line, Try again? (Yes/Cancel Print)");
    prompted = true;
    if (ReadUpperKey() == 'C') {
      ClearLineFrom(0, HelpRow);
      return 1;
    }
  }
  if (prompted) ClearLineFrom(0, HelpRow);
  return 0;
}

// Opens a printer font: the file, or null after the missing-font message.
static DosFile* OpenPrinterFont(const char* name, const char* missing_message) {
  DosFile* file = OpenDataFile(name);
  if (file == nullptr) ShowForTwoSeconds(missing_message);
  return file;
}

// A job that did not start: everything it opened is closed, and a print file
// it made (which holds nothing of use) is deleted. The printer port is closed
// too, so that a "|command" printer does not wait for the next job.
static int GiveUpStart() {
  CloseFonts24();
  CloseFont16();
  if (PrintFile != nullptr) {
    CloseFile(PrintFile);
    PrintFile = nullptr;
    DeleteFile(PrintFileName);
  }
  if (!PrintingToFile) ClosePrinter();
  return 1;
}

int StartPrintJob() {
  LinesOnPage = 0;
  PrintOutputFailed = false;
  PrintingToFile = false;
  PrintFile = nullptr;
  // The configuration screen stores the printer type as typed: a type with
  // no driver starts no job.
  job_printer_type = Header.PrinterType;
  if (job_printer_type < kPrinterLaserJet || job_printer_type > kPrinterEpson9) {
    ClearLineFrom(0, MessageRow);
    DrawMixedAt(0, MessageRow, "Unknown Printer Type, choose 1, 2 or 3 in the Configuration!");
    PauseSeconds(2);
    ClearLineFrom(0, MessageRow);
    return 1;
  }

  DrawMixedAt(0, MessageRow, "Print to (P)rinter or (F)ile :");
  const char key = ReadUpperKey();
  if (key >= 32 && key < 127) DrawCharAt(32, MessageRow, key);
  if (key == 'F') {
    PrintingToFile = true;
    ByteWriter = WriteToFile;
    if (OpenPrintFile() != 0) return 1;
  } else {
    ByteWriter = WriteToPrinter;
    if (WaitForPrinter() != 0) return GiveUpStart();
  }

  if (job_printer_type == kPrinterEpson9) {
    GlyphHeight = 16;
    LineRenderer = RenderEpson9;
    SendSequence(SetUpSequence(job_printer_type));
    LinesPerPage = 50;
    Ascii16File = OpenPrinterFont("ASCII.16", "ASCII.16 Font not found!");
    if (Ascii16File == nullptr) return GiveUpStart();
    Ascii16Records = RecordsOf(Ascii16File, kAscii16RecordBytes);
  } else {
    Chinese24File =
        OpenPrinterFont(Header.MainFont != 0 ? "CCLIBF.24" : "CCLIB.24", "24X24 Fonts not found!");
    if (Chinese24File == nullptr) return GiveUpStart();
    const std::int64_t length = FileLength(Chinese24File);
    GlyphOffset24 = GlyphOffsetOf(length, kChinese24TailBytes, kChinese24RecordBytes);
    Chinese24Records = RecordsOf(Chinese24File, kChinese24RecordBytes);
    GlyphHeight = 24;
    if (job_printer_type == kPrinterEpson24) {
      LineRenderer = RenderEpson24;
      LinesPerPage = 50;
    } else {
      LineRenderer = RenderLaserJet;
      LinesPerPage = 56;
    }
    SendSequence(SetUpSequence(job_printer_type));
    Ascii24File = OpenPrinterFont("ASCII.24", "ASCII.24 Font not found!");
    if (Ascii24File == nullptr) return GiveUpStart();
    Ascii24Records = RecordsOf(Ascii24File, kAscii24RecordBytes);
  }
  // A set-up that could not be written to the file, or a printer given up
  // with C while it was sent: the job does not start.
  if (PrintOutputFailed) {
    if (PrintingToFile) DropPrintFile();
    return GiveUpStart();
  }

  ClearLineFrom(0, MessageRow);
  LinesPrinted = 0;
  PageNumber = 1;
  DrawMixedAt(30, MessageRow, "PRINTING Line:");
  const DosDate today = SystemDate();
  FillPageHeader(DatasetName.c_str(), today.month, today.day, today.year);
  return 0;
}

int PrintLine(const char* line) {
  if (!PrintOutputFailed) {
    if (LinesOnPage >= LinesPerPage) {
      SendPageBreak(job_printer_type);
      ++PageNumber;
      std::snprintf(PageHeader + 65, kPageHeaderBytes - 65, "%2d\n\r", PageNumber);
      LineRenderer(PageHeader);
      LinesOnPage = 0;
    } else {
      ++LinesOnPage;
    }
    // The sends whose result the drivers do not look at (a page break, the
    // header, a line's CR LF) count too: a print file that missed a byte is
    // no print, and a printer given up with C gets nothing more.
    if (!PrintOutputFailed && LineRenderer(line) != 0) PrintOutputFailed = true;
  }
  if (PrintOutputFailed) {
    if (PrintingToFile) DropPrintFile();
    return 2;
  }
  ++LinesPrinted;
  if (LinesPrinted % 5 == 0) {
    char count[8];
    std::snprintf(count, sizeof count, "%d", LinesPrinted);
    DrawMixedAt(45, MessageRow, count);
  }
  return 0;
}

int EndPrintJob() {
  // Not to a print file already deleted. A printer given up with C is sent
  // the closing once more if it takes it at once, without asking again: a
  // printer back on line is reset and ejects its page.
  if (PrintingToFile ? PrintFile != nullptr : !PrintOutputFailed) {
    SendSequence(ClosingSequence(job_printer_type));
  } else if (!PrintingToFile) {
    const ControlSequence closing = ClosingSequence(job_printer_type);
    SendToPrinterNow(closing.bytes, closing.count);
  }
  if (PrintingToFile && PrintOutputFailed) DropPrintFile();
  if (job_printer_type == kPrinterEpson9) {
    CloseFont16();
  } else {
    CloseFonts24();
  }
  if (PrintFile != nullptr) {
    CloseFile(PrintFile);
    PrintFile = nullptr;
  }
  // The job is over for the port too: a "|command" printer (lp) gets the end
  // of its input and hands the job on.
  if (!PrintingToFile) ClosePrinter();
  return 0;
}
