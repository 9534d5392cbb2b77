// Printer port 0. The bytes go, one write each, to a file or device opened
// for appending, or to the standard input of a command. The faults of the
// tests (TAVILU_PRINTER_FAULTS) are played here, in front of the real port. The command starts
// with no signal blocked, whatever the quit-signal thread did to ours.
#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

extern char** environ;

struct PrinterPort {
  std::string destination;  // as TAVILU_PRINTER; empty: no printer attached
  int fd = -1;              // open port, or -1
  pid_t command = -1;       // the command of a "|command" port, or -1
  bool failed = false;      // a byte could not be delivered
};

static PrinterPort& Port() {
  static PrinterPort port;
  return port;
}

// The faults of the tests, and the bytes taken in the run.
struct PrinterFaults {
  int init_faults_left = 0;            // initialises that still report an I/O error
  std::vector<std::int64_t> off_line;  // byte numbers, each reported not selected once
  std::int64_t sent = 0;               // bytes the port took
};

static PrinterFaults& Faults() {
  static PrinterFaults faults;
  return faults;
}

// Parses "init,12,init,400" into its initialise faults and byte numbers.
static bool ParseFaults(const std::string& text, int* inits, std::vector<std::int64_t>* numbers) {
  *inits = 0;
  numbers->clear();
  if (text.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? comma : comma - start);
    if (item == "init") {
      ++*inits;
    } else {
      if (item.empty() || item.size() > 15 ||
          !std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
      }
      const std::int64_t n = std::strtoll(item.c_str(), nullptr, 10);
      if (n < 1) return false;
      numbers->push_back(n);
    }
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

bool ValidPrinterFaults(const std::string& faults) {
  int inits = 0;
  std::vector<std::int64_t> numbers;
  return ParseFaults(faults, &inits, &numbers);
}

bool SetPrinterFaults(const std::string& faults) {
  PrinterFaults parsed;
  if (!ParseFaults(faults, &parsed.init_faults_left, &parsed.off_line)) return false;
  Faults() = parsed;
  return true;
}

std::int64_t PrinterBytesSent() { return Faults().sent; }

static constexpr std::uint8_t kNotAttached = kPrinterIoError;
static constexpr std::uint8_t kReady = kPrinterSelected | kPrinterNotBusy;
static constexpr std::uint8_t kFailed = kPrinterIoError | kPrinterTimeOut;

static int StartCommand(const std::string& command, pid_t* pid) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  const int failed =
      posix_spawn(pid, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  if (failed != 0) {
    close(ends[1]);
    errno = failed;
    return -1;
  }
  return ends[1];
}

// Opens the port when it is not open yet; false when it cannot be.
static bool OpenPort() {
  PrinterPort& port = Port();
  if (port.fd >= 0) return true;
  if (port.destination.empty()) return false;
  if (port.destination[0] == '|') {
    // A command that has gone away must not end the program with SIGPIPE: its
    // writes then fail and the port reports the failure.
    signal(SIGPIPE, SIG_IGN);
    port.fd = StartCommand(port.destination.substr(1), &port.command);
  } else {
    port.fd = open(port.destination.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  }
  if (port.fd < 0) port.failed = true;
  return port.fd >= 0;
}

void ClosePrinter() {
  PrinterPort& port = Port();
  if (port.fd >= 0) close(port.fd);
  if (port.command > 0) {
    int status = 0;
    while (waitpid(port.command, &status, 0) < 0 && errno == EINTR) {
    }
  }
  port.fd = -1;
  port.command = -1;
  port.failed = false;
}

void SetPrinterDestination(const std::string& destination) {
  ClosePrinter();
  Port().destination = destination;
}

static std::uint8_t PortStatus() {
  const PrinterPort& port = Port();
  if (port.destination.empty()) return kNotAttached;
  return port.failed ? kFailed : kReady;
}

std::uint8_t PrinterStatus() {
  // A port whose last byte did not go out is tried again: a file or device
  // is opened anew (a printer switched off and on, a disk with room again);
  // a command's pipe tells at the next byte.
  PrinterPort& port = Port();
  if (port.failed && !port.destination.empty()) {
    port.failed = false;
    if (port.command < 0) OpenPort();
  }
  const std::uint8_t status = PortStatus();
  if (status != kReady) return status;
  // A byte number of the faults: off line once, just before that byte.
  PrinterFaults& faults = Faults();
  const auto due = std::find(faults.off_line.begin(), faults.off_line.end(), faults.sent + 1);
  if (due == faults.off_line.end()) return status;
  faults.off_line.erase(due);
  return static_cast<std::uint8_t>(status & ~kPrinterSelected);
}

std::uint8_t PrinterInitialise() {
  if (Port().destination.empty()) return kNotAttached;
  Port().failed = false;
  if (Faults().init_faults_left > 0) {
    --Faults().init_faults_left;
    return kPrinterIoError;
  }
  OpenPort();
  return PortStatus();
}

std::uint8_t PrinterSend(std::uint8_t byte) {
  PrinterPort& port = Port();
  if (port.destination.empty()) return kNotAttached;
  if (!OpenPort()) return kFailed;
  // The status tells how this byte went.
  for (;;) {
    const ssize_t n = write(port.fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    port.failed = n != 1;
    break;
  }
  // A file or device that took no byte is closed, to be opened anew.
  if (port.failed && port.command < 0) {
    close(port.fd);
    port.fd = -1;
  }
  if (!port.failed) ++Faults().sent;
  return PortStatus();
}
