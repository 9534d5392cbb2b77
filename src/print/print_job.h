// The print job: where the output goes, the printer fonts, the set-up, page
// break and closing sequences of the three printer types, the page header,
// the page breaks and the progress shown while printing. One job at a time;
// its state is global and lives from StartPrintJob to EndPrintJob.
#pragma once

#include <cstdint>

#include "platform/files.h"

// Routine slots chosen at the start of a job.
// The destination: 0 when all bytes went out, 1 when the output failed or was
// cancelled.
using ByteWriterRoutine = int (*)(const std::uint8_t* bytes, int count);
// The printer driver: renders one NUL-terminated line; 0, or 1 when a send
// failed.
using LineRendererRoutine = int (*)(const char* line);

extern ByteWriterRoutine ByteWriter;
extern LineRendererRoutine LineRenderer;

// The print file, or null when printing to the printer or after the file has
// been deleted.
extern DosFile* PrintFile;
// The print file's name as typed, ".OUT" added to a name without ".": 59
// characters typed and the 4 of ".OUT" with their NUL.
constexpr int kPrintFileNameBytes = 64;
extern char PrintFileName[kPrintFileNameBytes];
// Whether the job prints to a file (even one already deleted).
extern bool PrintingToFile;
// Set by a ByteWriter at the first byte that did not go out (disk full, or
// C at the off-line prompt); the job sends no more lines once it is set.
extern bool PrintOutputFailed;

extern std::int16_t GlyphHeight;   // 24 with the 24x24 fonts, 16 for the 9-pin
extern std::int16_t LinesPerPage;  // 56 HP LaserJet, 50 Epson
extern std::int16_t LinesOnPage;   // lines since the last page break
extern std::int16_t LinesPrinted;  // lines of this job, for the progress display
extern std::int16_t PageNumber;    // 1 at the start of a job

// The header line of every page after the first: the header text in bytes
// 0..59 (blank-padded), the page label from byte 60.
constexpr int kPageHeaderBytes = 80;
constexpr int kHeaderTextBytes = 60;
extern char PageHeader[kPageHeaderBytes];

// The printer fonts open during a job (null otherwise), and where the rows
// 0xA9.. of the 24x24 Chinese font start.
extern DosFile* Chinese24File;
extern DosFile* Ascii24File;
extern DosFile* Ascii16File;
extern std::int32_t GlyphOffset24;
// Records the open printer fonts hold (glyphs outside them print blank).
extern std::int32_t Chinese24Records;
extern std::int32_t Ascii24Records;
extern std::int32_t Ascii16Records;

// The printer types of the dataset header's PrinterType.
constexpr int kPrinterLaserJet = 0;
constexpr int kPrinterEpson24 = 1;
constexpr int kPrinterEpson9 = 2;

// 0 when the job is ready; 1 when the user cancelled, the printer type is
// unknown or a font is missing (nothing has to be ended then).
int StartPrintJob();
// Prints one line, breaking the page first when it is full: 0, or 2 when the
// output failed (the job should send no more lines).
int PrintLine(const char* line);
// Sends the closing sequence and closes the fonts and the print file: 0.
int EndPrintJob();

// Fills PageHeader for a dataset name and a date (month 1..12, day, year):
// "Tavilu Database: NAME       M/D/YY" within 59 bytes (a long name keeps
// its end after "..."), blanks up to byte 59, "Page  1  \n\r" from byte 60.
void FillPageHeader(const char* dataset_name, int month, int day, int year);
// The control sequences of the three printer types, by PrinterType.
struct ControlSequence {
  const std::uint8_t* bytes;
  int count;
};
ControlSequence SetUpSequence(int printer_type);
ControlSequence ClosingSequence(int printer_type);
// Sends the page break of the printer type (the 24-pin's is two sequences;
// the 9-pin has none). 0, or 1 when a send failed.
int SendPageBreak(int printer_type);
