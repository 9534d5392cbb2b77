// What the tests of the real binary in its window share: a small dataset,
// the options of a run in the window, the framebuffer of a headless run to
// compare the window with, the menu's colour on the screen, and the wait for
// the window to appear.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "platform/screenshot.h"
#include "support/dataset_bytes.h"
#include "support/harness.h"
#include "support/x_server.h"

// A dataset of four entries of 好, with the reading the starter dataset gives it.
inline std::string FourEntriesOfGood() {
  const std::string good = "\xBA\xC3";
  int reading = -1;
  for (const EntrySpec& entry :
       ParseDatasetBytes(ReadWholeFile(SharePath("STARTER.DAT"))).entries) {
    if (entry.code == good) reading = entry.reading;
  }
  EXPECT_GE(reading, 0) << "no 好 in the starter dataset";
  std::string entries;
  for (const char* text :
       {"__=good", "__\xC8\xCB=a good person", "__\xBF\xB4=good-looking", "\xC4\xE3__=hello"}) {
    EntrySpec entry;
    entry.code = good;
    entry.reading = reading;
    entry.text = text;
    entries += EntryBytes(entry);
  }
  HeaderSpec header;
  header.entries = 4;
  header.characters = 1;
  return DatasetBytes(header, entries);
}

// The menu's blue as the screen shows it, 0xRRGGBB.
inline constexpr long kMenuBlue = 0x0000AA;

// A run of MINE in dir, in the window on the X display.
inline RunOptions WindowRun(const TempDir& dir, const std::string& display) {
  RunOptions options = OptionsIn(dir, {"MINE"});
  options.env = {{"TAVILU_VIDEO", "window"}, {"DISPLAY", display}};
  options.timeout_s = 60;
  return options;
}

// The screen a headless run on MINE.DAT (as `dataset` holds it) shows after
// `keys`: the framebuffer the window must show after the same keys.
inline Framebuffer HeadlessScreen(const TempDir& dir, const std::string& dataset,
                                  const std::string& keys) {
  WriteWholeFile(dir.File("MINE.DAT"), dataset);
  const RunResult run = RunTavilu(OptionsIn(dir, {"MINE"}, keys + "<shot expected>"));
  EXPECT_EQ(run.exit_code, 3) << run.err;
  Framebuffer screen;
  std::string error;
  EXPECT_TRUE(LoadScreenshot(dir.File("expected.png"), &screen, &error)) << error;
  return screen;
}

// The texts of the entries a run saved in MINE.DAT.
inline std::vector<std::string> SavedTexts(const TempDir& dir) {
  std::vector<std::string> texts;
  for (const EntrySpec& entry : ParseDatasetBytes(ReadWholeFile(dir.File("MINE.DAT"))).entries) {
    texts.push_back(entry.text);
  }
  return texts;
}

// In the editor, 好 by its pinyin, a new entry of it and `text` typed into it
// (by xdotool, into the window that has the keyboard).
inline void TypeNewEntry(const std::string& display, const std::string& text) {
  Xdotool(display, "type --delay 40 1hao30");
  Xdotool(display, "key --delay 40 F1");
  Xdotool(display, "type --delay 40 '" + text + "'");
}

// An X server of the test's own (OwnXServer's arguments after the name) for
// the rest of the test; the test fails where Xvfb does not start, and is
// skipped where the tests cannot read its screen.
#define OWN_X_SERVER(server, ...)                                 \
  OwnXServer server{__VA_ARGS__};                                 \
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start"; \
  if (ScreenPixel(server.display(), 0, 0) < 0) GTEST_SKIP() << "tests built without Xlib"

// Waits for the window named MINE.DAT; on none, ends the run and fails.
#define WAIT_FOR_WINDOW(window, display, running)                                  \
  const std::string window = WaitForWindow(display, "MINE.DAT", 30);               \
  if (window.empty()) {                                                            \
    kill(running.pid, SIGKILL);                                                    \
    FAIL() << "no window appeared; the program said: " << WaitTavilu(running).err; \
  }
