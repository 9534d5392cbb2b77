#include "data/dataset.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "data/gb_text.h"
#include "platform/files.h"
#include "platform/memory.h"

DatasetHeader Header{};
CharEntry* CharTable = nullptr;
int Capacity = 0;

namespace {

// The most entries a table may hold: EntryCount is a signed 16-bit word.
constexpr int kMaxEntries = 32767;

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
// written by other means) is kept whole rather than cut. A missing line at the
// end of the file is an empty text. nullptr when there is no memory.
char* ReadTextLine(DosFile* file) {
  std::string text;
  char part[kMaxTextBytes + 2];
  for (;;) {
    const std::size_t got = ReadLine(file, part, sizeof part);
    if (got == 0) break;
    if (part[got - 1] == '\n') {
      text.append(part, got - 1);
      break;
    }
    text.append(part, got);
  }
  return CopyText(text.data(), text.size());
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

  std::uint8_t words[kHeaderWords * 2];
  if (ReadFile(file, words, sizeof words) < sizeof words) {
    SetNewDatasetHeader();
  } else {
    for (int n = 0; n < kHeaderWords; ++n) HeaderWord(Header, n) = ReadWord(words + 2 * n);
    Header.KnownCount = 0;
  }
  // A negative count (a damaged header) holds no entries.
  if (Header.EntryCount < 0) Header.EntryCount = 0;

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
  return 0;
}

bool WriteDatasetTo(DosFile* file) {
  std::uint8_t words[kHeaderWords * 2];
  for (int n = 0; n < kHeaderWords; ++n) PutWord(words + 2 * n, HeaderWord(Header, n));
  if (WriteFile(file, words, sizeof words) != sizeof words) return false;

  for (int i = 0; i < Header.EntryCount; ++i) {
    const CharEntry& entry = CharTable[i];
    std::uint8_t stored[kStoredEntryBytes];
    EncodeEntry(entry, stored);
    if (WriteFile(file, stored, sizeof stored) != sizeof stored) return false;
    const char* text = entry.Text != nullptr ? entry.Text : "";
    const std::size_t length = std::strlen(text);
    if (WriteFile(file, text, length) != length) return false;
    if (WriteFile(file, "\n", 1) != 1) return false;
  }
  return true;
}

bool SaveDataset(const char* path) {
  // A dataset reached through a symbolic link is saved where the link points,
  // so that the link stays and the file behind it is the one that changes.
  const std::string target = ResolvedPath(path);
  const std::string fresh = target + ".new";
  const std::string backup = target + ".bak";

  DosFile* file = OpenFile(fresh.c_str(), OpenMode::kCreate);
  if (file == nullptr) return false;
  // The new version is as private as the old one.
  if (FileExists(target.c_str())) CopyPermissions(target.c_str(), fresh.c_str());
  const bool written = WriteDatasetTo(file) && SyncFile(file);
  const int write_error = errno;
  CloseFile(file);
  if (!written) {
    DeleteFile(fresh.c_str());
    errno = write_error;
    return false;
  }

  // The previous version stays beside the dataset as its backup. A hard link
  // keeps the dataset's own name in place until the rename replaces it in one
  // step, so that at no moment is there no dataset.
  if (FileExists(target.c_str())) {
    DeleteFile(backup.c_str());
    if (!LinkFile(target.c_str(), backup.c_str())) {
      // No hard links here: copy by renaming; the new file follows at once.
      RenameFile(target.c_str(), backup.c_str());
    }
  }
  if (!RenameFile(fresh.c_str(), target.c_str())) {
    const int rename_error = errno;
    if (!FileExists(target.c_str())) RenameFile(backup.c_str(), target.c_str());
    DeleteFile(fresh.c_str());
    errno = rename_error;
    return false;
  }
  SyncFolderOf(target.c_str());
  return true;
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
