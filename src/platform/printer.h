// The BIOS printer services of port 0 (LPT1). TAVILU_PRINTER says where the
// bytes go: a file or device path (appended to), or "|command" (a pipe).
// Unset means no printer is attached: the port reports an I/O error and not
// selected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Status bits as the BIOS returns them.
constexpr std::uint8_t kPrinterTimeOut = 0x01;
constexpr std::uint8_t kPrinterIoError = 0x08;
constexpr std::uint8_t kPrinterSelected = 0x10;
constexpr std::uint8_t kPrinterOutOfPaper = 0x20;
constexpr std::uint8_t kPrinterAcknowledge = 0x40;
constexpr std::uint8_t kPrinterNotBusy = 0x80;

// A port that takes no byte for this long (a full pipe to a command that does
// not read, a device that does not answer) is a printer not on line.
constexpr int kPrinterPatienceSeconds = 5;

std::uint8_t PrinterInitialise();  // returns the status
// After a byte that did not go out, the next status tries the port again (a
// file or device is opened anew), so that a printer back on line goes on.
std::uint8_t PrinterStatus();
std::uint8_t PrinterSend(std::uint8_t byte);  // returns the status after the byte
// Sends the bytes as the port takes them, stopping early before a byte that a
// test's fault takes off line, so that its status is read first (the faults
// count bytes, as the PC's port took them one at a time). Waits for a port
// that takes nothing for up to kPrinterPatienceSeconds, then gives up the
// byte (time-out and I/O error); a quit request meanwhile throws QuitRequest
// (keyboard.h). *status is the status after the last byte sent. Returns the
// bytes taken.
std::size_t PrinterSendBytes(const std::uint8_t* bytes, std::size_t count, std::uint8_t* status);
// The same without waiting: what the port takes at once.
std::size_t PrinterSendNow(const std::uint8_t* bytes, std::size_t count, std::uint8_t* status);

// Where the bytes go, as TAVILU_PRINTER says (empty: no printer). The port is
// opened on the first PrinterInitialise or send, and closed by ClosePrinter
// or the next SetPrinterDestination; a command is then given a moment to end
// (unless a quit is requested), and left to end on its own after that.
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
