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
    // A byte goes out only to a selected printer; one the port reports as
    // not delivered (time-out, I/O error) is sent again after the prompt, so
    // nothing is lost and nothing doubled.
    if ((PrinterStatus() & kPrinterSelected) != 0) {
      const std::uint8_t after = PrinterSend(bytes[i]);
      if ((after & (kPrinterTimeOut | kPrinterIoError)) == 0) {
        ++i;
        continue;
      }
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
