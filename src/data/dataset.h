// The learner's dataset: the header of 20 words that holds the counters and
// every setting, and the character table of entries. The file is read once at
// start-up and written back at exit; everything in between works on these
// records in memory.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

constexpr int kHeaderWords = 20;
constexpr std::int16_t kFormatVersion = 11;
constexpr int kStoredEntryBytes = 13;  // an entry's fields before its text line
constexpr int kMaxTextBytes = 78;      // the longest text line the system writes
constexpr int kSpareSlots = 100;       // free slots added to a loaded table
constexpr int kMaxEntries = 32767;     // the most entries EntryCount can count

struct DatasetHeader {
  std::int16_t EntryCount;       // word 0: entries in use
  std::int16_t CharacterCount;   // word 1: distinct characters
  std::int16_t QuizCounter;      // word 2: quizzes started
  std::int16_t QuizSize;         // word 3: questions per quiz
  std::int16_t CurrentLesson;    // word 4: lesson of new entries
  std::int16_t MainFont;         // word 5: 0 jianti main font, else fanti
  std::int16_t DifferenceLevel;  // word 6: 0..4
  std::int16_t KnownCount;       // word 7: recomputed at every load
  std::int16_t ForegroundColor;  // word 8
  std::int16_t BackgroundColor;  // word 9
  std::int16_t HighlightColor;   // word 10
  std::int16_t FormatVersion;    // word 11: 11 for this format
  std::int16_t PrinterType;      // word 12: 0 LaserJet, 1 Epson 24-pin, 2 Epson 9-pin
  std::int16_t Reserved[7];      // words 13..19, carried through unchanged
};

// Word n (0..19) of a header, by its number.
std::int16_t& HeaderWord(DatasetHeader& header, int n);

struct CharEntry {
  std::uint8_t Code[2];    // GB2312 row byte, cell byte
  std::uint8_t LastRight;  // low 8 bits of QuizCounter at creation or last right answer
  std::int16_t Reading;    // PinyinTable line of the reading
  std::int16_t RightCount;
  std::int16_t WrongCount;
  std::int16_t Lesson;
  std::int16_t FirstSoundAlike;  // SoundAlikeReading of the first Chinese character of Text
  char* Text;                    // NUL-terminated, its own allocation (never null in a used slot)
};

extern DatasetHeader Header;
// Slots 0..EntryCount-1 are in use. The table grows (GrowCharTable) as
// entries are added, up to kMaxEntries: a pointer into it holds only until
// the next entry is added.
extern CharEntry* CharTable;
extern int Capacity;

// Makes the table larger when every slot is in use: twice as many slots (at
// least kSpareSlots more), up to kMaxEntries, the entries kept. kFull when
// it already holds kMaxEntries, kNoMemory when the memory for a larger one
// is not there (the table stays as it was).
enum class TableGrowth { kGrown, kFull, kNoMemory };
TableGrowth GrowCharTable();

// The known rule: RightCount > 15 and RightCount - WrongCount > 10.
bool IsKnown(const CharEntry& entry);

// The header of a new dataset: all zero but QuizSize 10, CurrentLesson 1 and
// FormatVersion 11.
void SetNewDatasetHeader();

// What the last LoadDataset had to drop or repair in a damaged file; all zero
// for a sound one (an empty file is a sound new dataset).
struct DatasetRepairs {
  int header_bytes = 0;         // a header cut short: the file loaded as a new dataset
  int missing_entries = 0;      // entries the header counts that the file does not hold whole
  int cut_last_text = 0;        // 1 when the file ends inside the last text line
  int long_lines = 0;           // text lines longer than 78 bytes (lines run together), kept whole
  int nul_texts = 0;            // texts holding a NUL byte, cut there
  std::int64_t tail_bytes = 0;  // bytes after the last entry, not part of the dataset
  bool negative_count = false;  // a negative EntryCount, read as 0

  bool Any() const {
    return header_bytes != 0 || missing_entries != 0 || cut_last_text != 0 || nul_texts != 0 ||
           tail_bytes != 0 || negative_count;
  }
};
extern DatasetRepairs LoadRepairs;

// Reads the open dataset file (at its start) into Header and a new CharTable,
// noting in LoadRepairs what it dropped or repaired. 0 on success, 1 when the
// table or a text cannot be allocated.
int LoadDataset(DosFile* file);

// The names a save creates beside the dataset `path`: the new version, the
// link that becomes the backup, the backup. The first two live only while a
// save runs and are no longer than the backup's, so that a dataset whose
// backup name fits can be saved; a save removes whatever it finds at them
// (an interrupted save's leftovers) before it makes them.
constexpr const char* kNewSuffix = ".new";
constexpr const char* kBackupLinkSuffix = ".bk~";
constexpr const char* kBackupSuffix = ".bak";
// The stamp of a damaged dataset's own backup, `path`.bak-YYYYMMDD-HHMMSS,
// from the platform's clock now: "-YYYYMMDD-HHMMSS". The save adds -2..-99
// when that name is taken.
std::string DatedBackupStamp();

// Writes Header and the entries in use as a new file beside the dataset
// (created afresh, never through a link), syncs it and puts it in the
// dataset's place in one rename. The version it replaces becomes `path`.bak;
// with a dated_stamp (a damaged dataset's run) it goes to `path`.bak<stamp>
// instead and `path`.bak stays as it is. At no moment is there no dataset or
// no backup. true on success; on failure the dataset file is as it was and
// errno tells why.
bool SaveDataset(const char* path, const std::string& dated_stamp = "");
// The dated backup the last SaveDataset made (empty when it made none).
const std::string& LastDatedBackup();

// Whether a save of the dataset `path` can be done: every name it creates
// fits the folder's longest name (with a dated_stamp, a damaged dataset's
// run, its dated backup's too), and a new file can be made there (a stale
// new version from an interrupted save is removed). false with errno
// (ENAMETOOLONG, EACCES, EROFS, ...) when it cannot.
bool DatasetCanBeSaved(const char* path, const std::string& dated_stamp = "");

// What stands at the backup's name `path`.bak where the save could not put
// its backup: "a folder, not a file", "a FIFO, not a file", ... (a symbolic link
// is replaced, never followed, so it is no obstacle). nullptr when the name
// is free or a file.
const char* BackupBlockedBy(const char* path);

// The bytes SaveDataset writes, in order (for tools and tests).
bool WriteDatasetTo(DosFile* file);

// Releases every text and the table.
void ReleaseCharTable();

// Writes "__" over every occurrence of the character code in text, stepping
// one byte over ASCII and two over a GB2312 pair: how an entry's text holds
// its own character.
void MarkOwnCharacter(char* text, const std::uint8_t* code);
// The other way: the entry's text with every "__" shown as its own
// character, stepping as MarkOwnCharacter does (a first byte without its
// pair ends the text). Empty for an entry without a text.
std::string ShownText(const CharEntry& entry);

// Replaces an entry's text by a copy of text (allocated; false when there is
// no memory, and the old text stays).
bool SetEntryText(CharEntry& entry, const char* text);
