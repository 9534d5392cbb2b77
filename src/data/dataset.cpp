#include "data/dataset.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/gb_text.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"

DatasetHeader Header{};
CharEntry* CharTable = nullptr;
int Capacity = 0;
DatasetRepairs LoadRepairs;

namespace {

std::int16_t ReadWord(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

void PutWord(std::uint8_t* bytes, std::int16_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  bytes[0] = static_cast<std::uint8_t>(v & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(v >> 8);
}

char* CopyText(const char* text, std::size_t length) {
  auto* copy = static_cast<char*>(AllocZeroed(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length);
  return copy;
}

void DecodeEntry(const std::uint8_t* bytes, CharEntry& entry) {
  entry.Code[0] = bytes[0];
  entry.Code[1] = bytes[1];
  entry.LastRight = bytes[2];
  entry.Reading = ReadWord(bytes + 3);
  entry.RightCount = ReadWord(bytes + 5);
  entry.WrongCount = ReadWord(bytes + 7);
  entry.Lesson = ReadWord(bytes + 9);
  entry.FirstSoundAlike = ReadWord(bytes + 11);
}

void EncodeEntry(const CharEntry& entry, std::uint8_t* bytes) {
  bytes[0] = entry.Code[0];
  bytes[1] = entry.Code[1];
  bytes[2] = entry.LastRight;
  PutWord(bytes + 3, entry.Reading);
  PutWord(bytes + 5, entry.RightCount);
  PutWord(bytes + 7, entry.WrongCount);
  PutWord(bytes + 9, entry.Lesson);
  PutWord(bytes + 11, entry.FirstSoundAlike);
}

// Reads the text line of an entry, up to and including its line feed, which
// is dropped. The system writes at most 78 bytes; a longer line (a file
// written by other means, or two lines run together) is kept whole rather
// than cut. A missing line at the end of the file is an empty text. What was
// repaired is noted in LoadRepairs. nullptr when there is no memory.
char* ReadTextLine(DosFile* file) {
  std::string text;
  char part[kMaxTextBytes + 2];
  bool ended = false;
  for (;;) {
    const std::size_t got = ReadLine(file, part, sizeof part);
    if (got == 0) break;
    if (part[got - 1] == '\n') {
      text.append(part, got - 1);
      ended = true;
      break;
    }
    text.append(part, got);
  }
  if (!ended) LoadRepairs.cut_last_text = 1;
  if (text.size() > static_cast<std::size_t>(kMaxTextBytes)) LoadRepairs.long_lines++;
  if (std::memchr(text.data(), '\0', text.size()) != nullptr) LoadRepairs.nul_texts++;
  return CopyText(text.data(), text.size());
}

// The file's bytes: the header words, then each entry's 13 bytes, its text
// and a line feed.
std::string EncodeDataset() {
  std::size_t size = kHeaderWords * 2;
  for (int i = 0; i < Header.EntryCount; ++i) {
    const char* text = CharTable[i].Text;
    size += kStoredEntryBytes + (text != nullptr ? std::strlen(text) : 0) + 1;
  }
  std::string bytes(size, '\0');
  auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
  for (int n = 0; n < kHeaderWords; ++n, out += 2) PutWord(out, HeaderWord(Header, n));
  for (int i = 0; i < Header.EntryCount; ++i) {
    const CharEntry& entry = CharTable[i];
    EncodeEntry(entry, out);
    out += kStoredEntryBytes;
    if (entry.Text != nullptr) {
      const std::size_t length = std::strlen(entry.Text);
      std::memcpy(out, entry.Text, length);
      out += length;
    }
    *out++ = '\n';
  }
  return bytes;
}

std::string& DatedBackupMade() {
  static std::string name;
  return name;
}

// Keeps the version at `target` that the save is about to replace, as
// `target`.bak or, with a stamp, as a dated backup of its own. A second name
// (a hard link) is made first, so the dataset keeps its own name until the
// new version replaces it, and the backup name is replaced in one rename, so
// that some backup is there at every moment. Where the file system has no
// hard links the dataset itself is renamed; `moved_to` then names it, for
// putting it back if the save fails after all.
void KeepPreviousVersion(const std::string& target, const std::string& stamp,
                         std::string* moved_to) {
  if (stamp.empty()) {
    const std::string link_name = target + kBackupLinkSuffix;
    const std::string backup = target + kBackupSuffix;
    DeleteFile(link_name.c_str());  // left by an interrupted save
    if (LinkFile(target.c_str(), link_name.c_str())) {
      RenameFile(link_name.c_str(), backup.c_str());
      // Two names of one file (a backup made by an interrupted save): the
      // rename does nothing and the link is left over.
      DeleteFile(link_name.c_str());
    } else if (errno != EEXIST && RenameFile(target.c_str(), backup.c_str())) {
      *moved_to = backup;
    }
    return;
  }
  for (int attempt = 1; attempt <= 99; ++attempt) {
    std::string name = target + kBackupSuffix + stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    if (LinkFile(target.c_str(), name.c_str())) {
      DatedBackupMade() = name;
      return;
    }
    if (errno == EEXIST) continue;
    if (!FileExists(name.c_str()) && RenameFile(target.c_str(), name.c_str())) {
      DatedBackupMade() = name;
      *moved_to = name;
    }
    return;
  }
}

// The longest suffix of a name a save creates beside the dataset: the
// backup (the new version and the link are no longer), or with a stamp the
// dated backup with its -99.
std::size_t LongestSuffix(const std::string& dated_stamp) {
  std::size_t longest = std::max(
      {std::strlen(kNewSuffix), std::strlen(kBackupLinkSuffix), std::strlen(kBackupSuffix)});
  if (!dated_stamp.empty()) {
    longest = std::max(longest, std::strlen(kBackupSuffix) + dated_stamp.size() + 3);
  }
  return longest;
}

}  // namespace

std::int16_t& HeaderWord(DatasetHeader& header, int n) {
  switch (n) {
    case 0:
      return header.EntryCount;
    case 1:
      return header.CharacterCount;
    case 2:
      return header.QuizCounter;
    case 3:
      return header.QuizSize;
    case 4:
      return header.CurrentLesson;
    case 5:
      return header.MainFont;
    case 6:
      return header.DifferenceLevel;
    case 7:
      return header.KnownCount;
    case 8:
      return header.ForegroundColor;
    case 9:
      return header.BackgroundColor;
    case 10:
      return header.HighlightColor;
    case 11:
      return header.FormatVersion;
    case 12:
      return header.PrinterType;
    default:
      return header.Reserved[(n - 13) % 7];
  }
}

bool IsKnown(const CharEntry& entry) {
  // The counts are 16-bit words, and so is their difference: it wraps as
  // 16-bit arithmetic does. 20000 right and -20000 wrong (a damaged file)
  // differ by -25536, not 40000, and the entry is not known.
  const auto margin = static_cast<std::int16_t>(entry.RightCount - entry.WrongCount);
  return entry.RightCount > 15 && margin > 10;
}

void SetNewDatasetHeader() {
  Header = DatasetHeader{};
  Header.QuizSize = 10;
  Header.CurrentLesson = 1;
  Header.FormatVersion = kFormatVersion;
}

int LoadDataset(DosFile* file) {
  ReleaseCharTable();
  LoadRepairs = DatasetRepairs{};

  std::uint8_t words[kHeaderWords * 2];
  const std::size_t header_got = ReadFile(file, words, sizeof words);
  if (header_got < sizeof words) {
    SetNewDatasetHeader();
    LoadRepairs.header_bytes = static_cast<int>(header_got);
  } else {
    for (int n = 0; n < kHeaderWords; ++n) HeaderWord(Header, n) = ReadWord(words + 2 * n);
    Header.KnownCount = 0;
  }
  // A negative count (a damaged header) holds no entries.
  if (Header.EntryCount < 0) {
    Header.EntryCount = 0;
    LoadRepairs.negative_count = true;
  }

  // The table never grows past what EntryCount can count.
  Capacity = Header.EntryCount + kSpareSlots;
  if (Capacity > kMaxEntries) Capacity = kMaxEntries;
  CharTable = static_cast<CharEntry*>(AllocZeroed(sizeof(CharEntry) * Capacity));
  if (CharTable == nullptr) {
    Capacity = 0;
    return 1;
  }

  for (int i = 0; i < Header.EntryCount; ++i) {
    std::uint8_t stored[kStoredEntryBytes];
    if (ReadFile(file, stored, sizeof stored) < sizeof stored) {
      LoadRepairs.missing_entries = Header.EntryCount - i;
      Header.EntryCount = static_cast<std::int16_t>(i);
      break;
    }
    CharEntry& entry = CharTable[i];
    DecodeEntry(stored, entry);
    if (IsKnown(entry)) Header.KnownCount++;
    entry.Text = ReadTextLine(file);
    if (entry.Text == nullptr) {
      Header.EntryCount = static_cast<std::int16_t>(i);
      ReleaseCharTable();
      return 1;
    }
  }
  // Bytes after the last entry (a count smaller than the entries there) are
  // not part of the dataset; a save drops them.
  if (LoadRepairs.missing_entries == 0 && header_got == sizeof words) {
    const std::int64_t length = FileLength(file);
    const std::int64_t at = TellFile(file);
    if (length > at && at >= 0) LoadRepairs.tail_bytes = length - at;
  }
  return 0;
}

bool WriteDatasetTo(DosFile* file) {
  // One write of the whole file.
  const std::string bytes = EncodeDataset();
  return WriteFile(file, bytes.data(), bytes.size()) == bytes.size();
}

std::string DatedBackupStamp() {
  const DosDate date = SystemDate();
  const int seconds = TimeOfDaySeconds();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", date.year % 10000, date.month,
                date.day, seconds / 3600, seconds / 60 % 60, seconds % 60);
  return stamp;
}

const std::string& LastDatedBackup() { return DatedBackupMade(); }

bool SaveDataset(const char* path, const std::string& dated_stamp) {
  DatedBackupMade().clear();
  // A dataset reached through a symbolic link is saved where the link points,
  // so that the link stays and the file behind it is the one that changes.
  const std::string target = ResolvedPath(path);
  const std::string fresh = target + kNewSuffix;

  // A new version left by an interrupted save (or anything planted under its
  // name, a symbolic link included) is removed, never reused or followed: the
  // new version is always a file of our own, made afresh.
  DeleteFile(fresh.c_str());
  DosFile* file = CreateNewFile(fresh.c_str());
  if (file == nullptr) return false;
  const bool replacing = FileExists(target.c_str());
  // The new version is as private as the old one.
  if (replacing) CopyPermissions(target.c_str(), file);
  const bool written = WriteDatasetTo(file) && SyncFile(file);
  const int write_error = errno;
  CloseFile(file);
  if (!written) {
    DeleteFile(fresh.c_str());
    errno = write_error;
    return false;
  }

  std::string moved_to;
  if (replacing) KeepPreviousVersion(target, dated_stamp, &moved_to);
  if (!RenameFile(fresh.c_str(), target.c_str())) {
    const int rename_error = errno;
    if (!moved_to.empty() && !FileExists(target.c_str())) {
      RenameFile(moved_to.c_str(), target.c_str());
    }
    DeleteFile(fresh.c_str());
    errno = rename_error;
    return false;
  }
  SyncFolderOf(target.c_str());
  return true;
}

bool DatasetCanBeSaved(const char* path, const std::string& dated_stamp) {
  const std::string target = ResolvedPath(path);
  const std::string folder = FolderOf(target.c_str());
  const std::size_t slash = target.rfind('/');
  const std::size_t base = slash == std::string::npos ? target.size() : target.size() - slash - 1;
  const std::size_t suffix = LongestSuffix(dated_stamp);
  if (base + suffix > static_cast<std::size_t>(LongestNameIn(folder)) ||
      target.size() + suffix >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return false;
  }
  const std::string fresh = target + kNewSuffix;
  DeleteFile(fresh.c_str());
  DosFile* probe = CreateNewFile(fresh.c_str());
  if (probe == nullptr) return false;
  CloseFile(probe);
  DeleteFile(fresh.c_str());
  return true;
}

const char* BackupBlockedBy(const char* path) {
  const std::string backup = ResolvedPath(path) + kBackupSuffix;
  struct stat st;
  if (lstat(backup.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return nullptr;
  return NotAFile(st.st_mode);  // nullptr for a file
}

TableGrowth GrowCharTable() {
  if (Capacity >= kMaxEntries) return TableGrowth::kFull;
  const int larger = std::min(kMaxEntries, std::max(Capacity * 2, Capacity + kSpareSlots));
  auto* table = static_cast<CharEntry*>(AllocZeroed(sizeof(CharEntry) * larger));
  if (table == nullptr) return TableGrowth::kNoMemory;
  if (CharTable != nullptr) {
    std::memcpy(table, CharTable, sizeof(CharEntry) * static_cast<std::size_t>(Capacity));
    Release(CharTable);
  }
  CharTable = table;
  Capacity = larger;
  return TableGrowth::kGrown;
}

void ReleaseCharTable() {
  if (CharTable != nullptr) {
    for (int i = 0; i < Header.EntryCount && i < Capacity; ++i) Release(CharTable[i].Text);
    Release(CharTable);
  }
  CharTable = nullptr;
  Capacity = 0;
}

bool SetEntryText(CharEntry& entry, const char* text) {
  char* copy = CopyText(text, std::strlen(text));
  if (copy == nullptr) return false;
  Release(entry.Text);
  entry.Text = copy;
  return true;
}

void MarkOwnCharacter(char* text, const std::uint8_t* code) {
  ForEachMixedChar(text, [&](int i, int n) {
    auto* c = reinterpret_cast<std::uint8_t*>(text + i);
    if (n == 2 && SameCode(c, code)) c[0] = c[1] = '_';
    return true;
  });
}

std::string ShownText(const CharEntry& entry) {
  std::string shown;
  if (entry.Text == nullptr) return shown;
  const auto* t = reinterpret_cast<const std::uint8_t*>(entry.Text);
  for (int i = 0; t[i] != 0;) {
    const int n = MixedCharBytes(t + i);
    if (n == 0) break;  // a first byte without its pair ends the text
    if (n == 2) {
      shown.append(entry.Text + i, 2);
      i += 2;
    } else if (t[i] == '_' && t[i + 1] == '_') {
      shown += static_cast<char>(entry.Code[0]);
      shown += static_cast<char>(entry.Code[1]);
      i += 2;
    } else {
      shown += static_cast<char>(t[i]);
      i += 1;
    }
  }
  return shown;
}
