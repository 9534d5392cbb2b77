// Printer port 0. The bytes go, in blocks as the port takes them, to a file
// or device opened for appending, or to the standard input of a command.
// Nothing here waits without a limit: the port is opened without waiting (a
// FIFO that no program reads, a device that does not answer), and a port that
// takes no byte for kPrinterPatienceSeconds is a printer not on line; while
// it waits, a quit request ends the wait. The faults of the tests
// (TAVILU_PRINTER_FAULTS) are played here, in front of the real port, byte by
// byte. The command starts with no signal blocked, whatever the quit-signal
// thread did to ours.
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/keyboard.h"
#include "platform/platform.h"

extern char** environ;

struct PrinterPort {
  std::string destination;  // as TAVILU_PRINTER; empty: no printer attached
  int fd = -1;              // open port (never blocking), or -1
  pid_t command = -1;       // the command of a "|command" port, or -1
  bool failed = false;      // a byte could not be delivered
  // Commands that had not ended when their port was closed, to be reaped
  // when they have.
  std::vector<pid_t> unreaped;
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

// How long a command may take to end once its input is closed before the
// program goes on without it (lp hands a job on at once).
static constexpr int kCommandEndMs = 2000;

static double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Reaps the commands of earlier ports that have ended since.
static void ReapEndedCommands() {
  std::vector<pid_t>& unreaped = Port().unreaped;
  unreaped.erase(std::remove_if(unreaped.begin(), unreaped.end(),
                                [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                 unreaped.end());
}

// The write end of the command's standard input, never blocking.
static int StartCommand(const std::string& command, pid_t* pid) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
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
  ReapEndedCommands();
  if (port.destination[0] == '|') {
    // A command that has gone away must not end the program with SIGPIPE: its
    // writes then fail and the port reports the failure.
    signal(SIGPIPE, SIG_IGN);
    port.fd = StartCommand(port.destination.substr(1), &port.command);
  } else {
    // A FIFO with no reader fails at once (ENXIO) instead of waiting for one.
    port.fd = open(port.destination.c_str(),
                   O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  }
  if (port.fd < 0) port.failed = true;
  return port.fd >= 0;
}

void ClosePrinter() {
  PrinterPort& port = Port();
  if (port.fd >= 0) close(port.fd);
  // The command has its end of input: it is given a moment to hand the job
  // on, but never the program's whole wait (a command that does not read,
  // or a quit request meanwhile).
  if (port.command > 0) {
    const double deadline = NowMs() + kCommandEndMs;
    bool ended = false;
    while (!ended && !QuitRequested() && NowMs() < deadline) {
      const pid_t got = waitpid(port.command, nullptr, WNOHANG);
      ended = got == port.command || (got < 0 && errno != EINTR);
      if (!ended) usleep(10000);
    }
    if (!ended) port.unreaped.push_back(port.command);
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

// Writes bytes to the open port as it takes them, for up to patience_ms
// without a byte taken, in slices short enough that a quit request is seen
// within a fraction of a second (it throws QuitRequest). Returns the bytes
// taken; port.failed when the port refused a byte or took none in time.
static std::size_t WriteToPort(const std::uint8_t* bytes, std::size_t count, int patience_ms) {
  PrinterPort& port = Port();
  std::size_t taken = 0;
  double deadline = NowMs() + patience_ms;
  while (taken < count) {
    const ssize_t n = write(port.fd, bytes + taken, count - taken);
    if (n > 0) {
      taken += static_cast<std::size_t>(n);
      deadline = NowMs() + patience_ms;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const double left = deadline - NowMs();
      if (left <= 0) break;  // took nothing for too long: not on line
      pollfd ready{port.fd, POLLOUT, 0};
      poll(&ready, 1, static_cast<int>(std::min(left, 200.0)) + 1);
      if (QuitRequested()) {
        Faults().sent += static_cast<std::int64_t>(taken);
        throw QuitRequest{};
      }
      continue;
    }
    break;  // the port refused the byte (a full disk, a command gone)
  }
  port.failed = taken < count;
  // A file or device that took no byte is closed, to be opened anew.
  if (port.failed && port.command < 0) {
    close(port.fd);
    port.fd = -1;
  }
  Faults().sent += static_cast<std::int64_t>(taken);
  return taken;
}

// As many of `count` bytes as may go before a byte that a fault of the tests
// takes off line (its status must be read first).
static std::size_t BeforeNextFault(std::size_t count) {
  const PrinterFaults& faults = Faults();
  for (const std::int64_t n : faults.off_line) {
    const std::int64_t room = n - 1 - faults.sent;
    if (room >= 0 && static_cast<std::uint64_t>(room) < count)
      count = static_cast<std::size_t>(room);
  }
  return count;
}

static std::size_t SendBytes(const std::uint8_t* bytes, std::size_t count, int patience_ms,
                             std::uint8_t* status) {
  PrinterPort& port = Port();
  if (port.destination.empty()) {
    *status = kNotAttached;
    return 0;
  }
  if (!OpenPort()) {
    *status = kFailed;
    return 0;
  }
  const std::size_t allowed = BeforeNextFault(count);
  const std::size_t taken = allowed == 0 ? 0 : WriteToPort(bytes, allowed, patience_ms);
  *status = PortStatus();
  return taken;
}

std::size_t PrinterSendBytes(const std::uint8_t* bytes, std::size_t count, std::uint8_t* status) {
  return SendBytes(bytes, count, kPrinterPatienceSeconds * 1000, status);
}

std::size_t PrinterSendNow(const std::uint8_t* bytes, std::size_t count, std::uint8_t* status) {
  return SendBytes(bytes, count, 0, status);
}

std::uint8_t PrinterSend(std::uint8_t byte) {
  std::uint8_t status = 0;
  PrinterSendBytes(&byte, 1, &status);
  return status;
}
