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
// After a byte that did not go out, the next status tries the port again (a
// file or device is opened anew), so that a printer back on line goes on.
std::uint8_t PrinterStatus();
std::uint8_t PrinterSend(std::uint8_t byte);  // returns the status after the byte

// Where the bytes go, as TAVILU_PRINTER says (empty: no printer). The port is
// opened on the first PrinterInitialise or PrinterSend, and closed (a pipe:
// its command waited for) by ClosePrinter or the next SetPrinterDestination.
void SetPrinterDestination(const std::string& destination);
void ClosePrinter();

// Faults of the port for tests (TAVILU_PRINTER_FAULTS): a comma-separated
// list. Each "init" makes one PrinterInitialise report an I/O error, one per
// initialise, in order; each number N makes PrinterStatus report the printer
// not selected once, just before the N-th byte sent in the run (counting
// from 1). Setting a list starts the byte count again; an empty list clears
// the faults. false (nothing changed) when the text is not such a list.
bool SetPrinterFaults(const std::string& faults);
// Whether the text is such a list.
bool ValidPrinterFaults(const std::string& faults);
// Bytes the port has taken since the faults were last set.
std::int64_t PrinterBytesSent();
