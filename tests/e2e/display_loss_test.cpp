// The real binary in a window on an X server of the test's own (Xvfb): when
// that server goes away in the middle of the learner's typing, the program
// saves what was typed, says so, and ends, as on SIGHUP.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "window_fixture.h"

namespace {

TEST(DisplayLoss, TheTypedTextIsSavedWhenTheXServerGoesAway) {
  if (!XToolsInstalled()) GTEST_SKIP() << "Xvfb and xdotool are needed (tools/install-deps)";
  if (access(WindowModulePath().c_str(), R_OK) != 0) GTEST_SKIP() << "a build without a window";
  OWN_X_SERVER(server);

  TempDir dir;
  const std::string empty = DatasetBytes({}, "");
  WriteWholeFile(dir.File("MINE.DAT"), empty);

  RunningTavilu running = StartTavilu(WindowRun(dir, server.display()));
  WAIT_FOR_WINDOW(window, server.display(), running);
  // The editor, 好 by its pinyin, a new entry, and a text being typed.
  Xdotool(server.display(), "windowfocus --sync " + window);
  TypeNewEntry(server.display(), "=display lost");
  // Every key has reached the program once it shows the text being typed.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  server.End();

  const RunResult run = WaitTavilu(running);
  EXPECT_EQ(run.signal, 0) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "The display went away: MINE.DAT is saved.\n");
  const std::string saved = ReadWholeFile(dir.File("MINE.DAT"));
  ASSERT_GE(saved.size(), 40u);
  EXPECT_EQ(saved.substr(0, 2), Word(1));  // one entry
  EXPECT_NE(saved.find(std::string("\xBA\xC3", 2)), std::string::npos);
  EXPECT_NE(saved.find("=display lost\n"), std::string::npos) << saved.substr(40);
  EXPECT_EQ(ReadWholeFile(dir.File("MINE.DAT.bak")), empty);
}

}  // namespace
