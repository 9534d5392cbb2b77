// The keys of every screen that shows an entry (the character editor, a
// listing, a quiz once an answer is judged), taken before the screen reads
// its keys: F6 says the current entry again, F7 turns speech off and on, F8
// shows the current entry's character written stroke by stroke. A line they
// put on the message row stays until the next key, which puts the row back
// as it was.
#pragma once

// Installs the keys (start-up, once graphics run), and takes them away.
void StartEntryKeys();
void StopEntryKeys();

// The entry F6 and F8 act on: a function of the screen showing one, giving
// its slot (-1: none at the moment); null when the screen shows none.
using CurrentEntryFunction = int (*)();
void SetCurrentEntry(CurrentEntryFunction current);

// A screen's current entry for as long as the screen runs, none once it ends
// (also when a quit request ends it).
class CurrentEntryScope {
 public:
  explicit CurrentEntryScope(CurrentEntryFunction current) { SetCurrentEntry(current); }
  ~CurrentEntryScope() { SetCurrentEntry(nullptr); }
  CurrentEntryScope(const CurrentEntryScope&) = delete;
  CurrentEntryScope& operator=(const CurrentEntryScope&) = delete;
};

// The help row's words for the keys, for the screens that show an entry.
constexpr char kEntryKeysHelp[] = "F6=Say F7=Speech F8=Strokes";
