// The BIOS printer services of port 0 (LPT1). TAVILU_PRINTER says where the
// bytes go: a file or device path (appended to), or "|command" (a pipe).
// Unset means no printer is attached: the port reports an I/O error and not
// selected.
#pragma once

#include <cstdint>
#include <string>

// Status bits as the BIOS returns them.
constexpr std::uint8_t kPrinterTimeOut = 0x01;
constexpr std::uint8_t kPrinterIoError = 0x08;
constexpr std::uint8_t kPrinterSelected = 0x10;
constexpr std::uint8_t kPrinterOutOfPaper = 0x20;
constexpr std::uint8_t kPrinterAcknowledge = 0x40;
constexpr std::uint8_t kPrinterNotBusy = 0x80;

std::uint8_t PrinterInitialise();  // returns the status
std::uint8_t PrinterStatus();
std::uint8_t PrinterSend(std::uint8_t byte);  // returns the status after the byte

// Where the bytes go, as TAVILU_PRINTER says (empty: no printer). The port is
// opened on the first PrinterInitialise or PrinterSend, and closed (a pipe:
// its command waited for) by ClosePrinter or the next SetPrinterDestination.
void SetPrinterDestination(const std::string& destination);
void ClosePrinter();
