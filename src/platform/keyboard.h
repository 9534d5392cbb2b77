// The keyboard as the system knows it: one byte at a time, no echo. An
// extended key arrives as 0 followed by its scan code.
#pragma once

#include <cstdint>

// Scan codes of the extended keys.
constexpr std::uint8_t kScanF1 = 0x3B;
constexpr std::uint8_t kScanF2 = 0x3C;
constexpr std::uint8_t kScanF3 = 0x3D;
constexpr std::uint8_t kScanF4 = 0x3E;
constexpr std::uint8_t kScanF5 = 0x3F;
constexpr std::uint8_t kScanF6 = 0x40;
constexpr std::uint8_t kScanF7 = 0x41;
constexpr std::uint8_t kScanF8 = 0x42;
constexpr std::uint8_t kScanF9 = 0x43;
constexpr std::uint8_t kScanF10 = 0x44;
constexpr std::uint8_t kScanHome = 0x47;
constexpr std::uint8_t kScanUp = 0x48;
constexpr std::uint8_t kScanPgUp = 0x49;
constexpr std::uint8_t kScanLeft = 0x4B;
constexpr std::uint8_t kScanRight = 0x4D;
constexpr std::uint8_t kScanEnd = 0x4F;
constexpr std::uint8_t kScanDown = 0x50;
constexpr std::uint8_t kScanPgDn = 0x51;
constexpr std::uint8_t kScanIns = 0x52;
constexpr std::uint8_t kScanDel = 0x53;

constexpr std::uint8_t kKeyBackspace = 8;
constexpr std::uint8_t kKeyTab = 9;
constexpr std::uint8_t kKeyEnter = 13;
constexpr std::uint8_t kKeyEsc = 27;

// Thrown by ReadKey and PauseSeconds once the user has asked to end the
// program (the window closed, SIGINT, SIGTERM, SIGHUP). The program entry
// catches it, saves the dataset and ends as the main menu's item 9 does.
struct QuitRequest {};

// Shows the screen, then blocks until a key is there.
std::uint8_t ReadKey();

// A function for extended keys that every screen shares (F6 says the current
// entry again, F7 turns speech off and on): ReadKey hands it each extended
// key's scan code first, and a key it takes (returns true for) is no key of
// the screen's, which reads on. `before_key` runs before ReadKey hands a
// key on, after one the function took (to put the screen back). Null: none.
// While the function runs, ReadKey hands it no key: a screen it shows reads
// its own keys.
using ExtendedKeyHook = bool (*)(std::uint8_t scan);
void SetExtendedKeyHook(ExtendedKeyHook hook, void (*before_key)());

// One whole key: the first byte (0 for an extended key), with the scan code
// of an extended key in *scan (0 for any other key). No scan code is ever
// left behind for the next reader to take as a key of its own.
std::uint8_t ReadWholeKey(std::uint8_t* scan);

// As ReadWholeKey, but -1 (and *scan 0) once `milliseconds` pass without a
// key. The extended-key hook does not see these keys: the screen that waits
// so reads every key itself.
int ReadWholeKeyWithin(int milliseconds, std::uint8_t* scan);

// "Press any key": waits for one whole key and forgets it.
void WaitAnyKey();

// Keys queued ahead of the backend's own (tests drive the input operations
// with them). ReadKey takes queued keys first.
void QueueKeys(const char* bytes, int count);
void QueueKey(std::uint8_t byte);
void ClearQueuedKeys();
int QueuedKeyCount();
