// Helpers shared by the tests: fixture and share paths, temporary folders,
// running the real binary headless with a key script, and running any other
// program within a time limit.
#pragma once

#include <map>
#include <string>
#include <vector>

std::string FixturePath(const std::string& name);
std::string SharePath(const std::string& name);

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct RunOptions {
  std::vector<std::string> args;           // after the program name
  std::string keys;                        // key script text; written to a file when set
  std::string stdin_text;                  // standard input
  std::string workdir;                     // current directory of the run (required)
  std::map<std::string, std::string> env;  // added to, or replacing, the defaults
  std::vector<std::string> wrapper;        // a command the binary runs under (setpriv ...)
  std::string binary;                      // the program run; the build's tavilu when empty
  int timeout_s = 60;
};

struct RunResult {
  int exit_code = -1;  // -1 when it ended by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

// A started run, for tests that signal the program while it waits.
struct RunningTavilu {
  int pid = -1;
  int out_fd = -1;
  int err_fd = -1;
  int timeout_s = 60;
};

// The options of a run in `dir` with the given arguments and key script.
RunOptions OptionsIn(const TempDir& dir, std::vector<std::string> args, std::string keys = "");

// A test's own folder, for fixtures whose runs work on the dataset MINE in it.
// A gtest fixture that takes it names `using RunsInTestFolder::Run;`, since
// ::testing::Test has a Run of its own.
class RunsInTestFolder {
 protected:
  // A run on MINE with the key script, on the graphics adapter.
  RunResult Run(const std::string& keys, const std::string& adapter = "vga") const;
  // The text rows of the screenshot NAME.png a run took.
  std::vector<std::string> Shot(const std::string& name) const;

  TempDir dir_;
};

// The environment of every run: headless, the share folder of the source
// tree, screenshots into the working folder, no display. options.env wins.
RunningTavilu StartTavilu(const RunOptions& options);
RunResult WaitTavilu(RunningTavilu& running);
RunResult RunTavilu(const RunOptions& options);
// Runs until the key script's screenshot `shot` (in the working folder)
// appears, then sends the signal and waits for the end. A run that never gets
// there is killed and its err says so.
RunResult RunTaviluSignalledAt(const RunOptions& options, const std::string& shot, int signal);

// Any other program: command[0] (a path, or a name looked up in PATH) with the
// arguments after it, in the test's current folder, its standard input empty,
// the test's own environment with `env` added (or replacing); killed after
// timeout_s (err then says so), both output streams collected as RunTavilu
// collects them. exit_code 127 when the program cannot be started.
RunResult RunCommand(const std::vector<std::string>& command, int timeout_s,
                     const std::map<std::string, std::string>& env = {});

// Waits (up to timeout_s) until the file exists; true when it does.
bool WaitForFile(const std::string& path, int timeout_s);

// The text rows of a screenshot, read against the fonts of share/.
std::vector<std::string> ShotText(const std::string& png_path);
// All rows joined with newlines, for messages and substring checks.
std::string JoinRows(const std::vector<std::string>& rows);
