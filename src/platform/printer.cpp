// Printer port 0. The bytes go, one write each, to a file or device opened
// for appending, or to the standard input of a command. The command starts
// with no signal blocked, whatever the quit-signal thread did to ours.
#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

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

std::uint8_t PrinterStatus() {
  const PrinterPort& port = Port();
  if (port.destination.empty()) return kNotAttached;
  return port.failed ? kFailed : kReady;
}

std::uint8_t PrinterInitialise() {
  if (Port().destination.empty()) return kNotAttached;
  Port().failed = false;
  OpenPort();
  return PrinterStatus();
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
  return PrinterStatus();
}
