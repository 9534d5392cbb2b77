#include "support/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "screentext/screentext.h"

extern char** environ;

std::string FixturePath(const std::string& name) {
  return std::string(TAVILU_FIXTURES) + "/" + name;
}
std::string SharePath(const std::string& name) {
  return std::string(TAVILU_SHARE_DIR) + "/" + name;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool PathExists(const std::string& path) { return std::filesystem::exists(path); }

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavilu-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// The test's own environment, by name.
std::map<std::string, std::string> TestEnvironment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return env;
}

std::vector<std::string> RunEnvironment(const RunOptions& options, const std::string& keys_path) {
  std::map<std::string, std::string> env = TestEnvironment();
  env.erase("DISPLAY");
  env.erase("WAYLAND_DISPLAY");
  for (const char* name :
       {"TAVILU_ADAPTER", "TAVILU_KEYS", "TAVILU_CLOCK", "TAVILU_MEMORY", "TAVILU_PRINTER",
        "TAVILU_FAIL_WRITE_AFTER", "TAVILU_FAIL_WRITE_UNTIL", "TAVILU_SPEECH", "TAVILU_SOUND"}) {
    env.erase(name);
  }
  // A window run's sound goes nowhere, whatever sound the test machine has,
  // so that its console is the same everywhere.
  env["SDL_AUDIODRIVER"] = "dummy";
  env["TAVILU_VIDEO"] = "headless";
  env["TAVILU_SHARE"] = TAVILU_SHARE_DIR;
  env["TAVILU_SHOTS"] = options.workdir;
  if (!keys_path.empty()) env["TAVILU_KEYS"] = keys_path;
  for (const auto& [name, value] : options.env) env[name] = value;
  std::vector<std::string> flat;
  for (const auto& [name, value] : env) flat.push_back(name + "=" + value);
  return flat;
}

std::string Drain(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace

namespace {

// Starts args[0] (a name without '/' is looked up in PATH; 127 when there is
// none) with the environment `env`, its standard input from the file
// `stdin_path`, in `workdir` (the test's own folder when empty); both output
// streams go to pipes that WaitTavilu reads.
RunningTavilu StartProcess(std::vector<std::string> args, std::vector<std::string> env,
                           const std::string& stdin_path, const std::string& workdir,
                           int timeout_s) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int in = open(stdin_path.c_str(), O_RDONLY);
    dup2(in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(126);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunningTavilu running;
  running.pid = pid;
  running.out_fd = out_pipe[0];
  running.err_fd = err_pipe[0];
  running.timeout_s = timeout_s;
  return running;
}

}  // namespace

RunningTavilu StartTavilu(const RunOptions& options) {
  if (options.workdir.empty()) throw std::runtime_error("RunOptions.workdir is required");
  std::string keys_path;
  if (!options.keys.empty()) {
    keys_path = options.workdir + "/keys.txt";
    WriteWholeFile(keys_path, options.keys);
  }
  const std::string stdin_path = options.workdir + "/stdin.txt";
  WriteWholeFile(stdin_path, options.stdin_text);

  std::vector<std::string> args = options.wrapper;
  args.push_back(options.binary.empty() ? std::string(TAVILU_BINARY) : options.binary);
  args.insert(args.end(), options.args.begin(), options.args.end());
  return StartProcess(std::move(args), RunEnvironment(options, keys_path), stdin_path,
                      options.workdir, options.timeout_s);
}

RunResult RunCommand(const std::vector<std::string>& command, int timeout_s,
                     const std::map<std::string, std::string>& env) {
  if (command.empty()) throw std::runtime_error("RunCommand needs a program");
  std::map<std::string, std::string> merged = TestEnvironment();
  for (const auto& [name, value] : env) merged[name] = value;
  std::vector<std::string> flat;
  for (const auto& [name, value] : merged) flat.push_back(name + "=" + value);
  RunningTavilu running = StartProcess(command, std::move(flat), "/dev/null", "", timeout_s);
  return WaitTavilu(running);
}

RunResult WaitTavilu(RunningTavilu& running) {
  RunResult result;
  // Read both streams while the program runs, so that a full pipe never
  // blocks it; give up (and kill it) after the time-out. The run is over when
  // the program has ended, even where a program it started (a printer
  // command) still holds the streams open.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(running.timeout_s);
  bool out_open = true;
  bool err_open = true;
  int status = 0;
  bool reaped = false;
  while ((out_open || err_open) && !reaped) {
    pollfd fds[2] = {{out_open ? running.out_fd : -1, POLLIN, 0},
                     {err_open ? running.err_fd : -1, POLLIN, 0}};
    const int left_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             deadline - std::chrono::steady_clock::now())
                                             .count());
    if (left_ms <= 0) {
      kill(running.pid, SIGKILL);
      result.err += "\n[harness: killed after the time-out]";
      break;
    }
    reaped = waitpid(running.pid, &status, WNOHANG) == running.pid;
    if (poll(fds, 2, std::min(left_ms, 100)) <= 0) continue;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      std::string& sink = i == 0 ? result.out : result.err;
      bool& open_flag = i == 0 ? out_open : err_open;
      if (got <= 0) {
        open_flag = false;
      } else {
        sink.append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  // What is left in the streams, without waiting for a writer that lives on.
  for (const int fd : {running.out_fd, running.err_fd}) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  result.out += Drain(running.out_fd);
  result.err += Drain(running.err_fd);
  close(running.out_fd);
  close(running.err_fd);
  if (!reaped) waitpid(running.pid, &status, 0);
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  running.pid = -1;
  return result;
}

RunOptions OptionsIn(const TempDir& dir, std::vector<std::string> args, std::string keys) {
  RunOptions options;
  options.args = std::move(args);
  options.keys = std::move(keys);
  options.workdir = dir.path();
  return options;
}

RunResult RunsInTestFolder::Run(const std::string& keys, const std::string& adapter) const {
  RunOptions options = OptionsIn(dir_, {"MINE"}, keys);
  options.env["TAVILU_ADAPTER"] = adapter;
  return RunTavilu(options);
}

std::vector<std::string> RunsInTestFolder::Shot(const std::string& name) const {
  return ShotText(dir_.File(name + ".png"));
}

RunResult RunTavilu(const RunOptions& options) {
  RunningTavilu running = StartTavilu(options);
  return WaitTavilu(running);
}

RunResult RunTaviluSignalledAt(const RunOptions& options, const std::string& shot, int signal) {
  RunningTavilu running = StartTavilu(options);
  const bool reached = WaitForFile(options.workdir + "/" + shot + ".png", running.timeout_s);
  kill(running.pid, reached ? signal : SIGKILL);
  RunResult result = WaitTavilu(running);
  if (!reached) result.err += "\nthe run never reached <shot " + shot + ">";
  return result;
}

bool WaitForFile(const std::string& path, int timeout_s) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  while (std::chrono::steady_clock::now() < deadline) {
    if (PathExists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return PathExists(path);
}

std::vector<std::string> ShotText(const std::string& png_path) {
  std::string error;
  std::vector<std::string> rows = ReadScreenText(png_path, TAVILU_SHARE_DIR, &error);
  if (!error.empty()) throw std::runtime_error("screentext: " + error);
  return rows;
}

std::string JoinRows(const std::vector<std::string>& rows) {
  std::string joined;
  for (const auto& row : rows) joined += row + "\n";
  return joined;
}
