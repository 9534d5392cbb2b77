#include "print/byte_writers.h"

#include <cctype>

#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "print/print_job.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

int WriteToPrinter(const std::uint8_t* bytes, int count) {
  // A printer given up with C gets nothing more in this job.
  if (PrintOutputFailed) return 1;
  for (int i = 0; i < count;) {
    // Bytes go out only to a selected printer, as many at a time as the port
    // takes; a byte the port reports as not delivered (time-out, I/O error)
    // is sent again after the prompt, so nothing is lost and nothing doubled.
    if ((PrinterStatus() & kPrinterSelected) != 0) {
      std::uint8_t after = 0;
      i += static_cast<int>(
          PrinterSendBytes(bytes + i, static_cast<std::size_t>(count - i), &after));
      if ((after & (kPrinterTimeOut | kPrinterIoError)) == 0) continue;
    }
    DrawMixedAt(0, HelpRow, "Printer not on-line, Try again? (Yes/Cancel)");
    std::uint8_t scan = 0;
    if (std::toupper(ReadWholeKey(&scan)) == 'C') {
      PrintOutputFailed = true;
      return 1;
    }
    ClearLineFrom(0, HelpRow);
  }
  return 0;
}

bool SendToPrinterNow(const std::uint8_t* bytes, int count) {
  if ((PrinterStatus() & kPrinterSelected) == 0) return false;
  std::uint8_t after = 0;
  return PrinterSendNow(bytes, static_cast<std::size_t>(count), &after) ==
             static_cast<std::size_t>(count) &&
         (after & (kPrinterTimeOut | kPrinterIoError)) == 0;
}

int WriteToFile(const std::uint8_t* bytes, int count) {
  if (PrintFile == nullptr) {
    PrintOutputFailed = true;
    return 1;
  }
  if (count <= 0) return 0;
  // One block write: a write that moves fewer bytes has failed at the first
  // byte it did not move, and nothing after it is written.
  if (WriteFile(PrintFile, bytes, static_cast<std::size_t>(count)) !=
      static_cast<std::size_t>(count)) {
    PrintOutputFailed = true;
    return 1;
  }
  return 0;
}
