/*
 * Obtains and releases the one global line buffer; repeated allocation keeps its contents.
 */
#include "print/printer_buffer.h"

#include "platform/memory.h"

std::uint8_t* PrinterBuffer = nullptr;

bool AllocatePrinterBuffer() {
  if (PrinterBuffer == nullptr) {
    PrinterBuffer = static_cast<std::uint8_t*>(AllocZeroed(kPrinterBufferBytes));
  }
  return PrinterBuffer != nullptr;
}

void ReleasePrinterBuffer() {
  Release(PrinterBuffer);
  // Otherwise a later AllocatePrinterBuffer would report the released memory as ready.
  PrinterBuffer = nullptr;
}
