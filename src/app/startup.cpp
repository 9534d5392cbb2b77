#include "app/startup.h"

#include <cerrno>
#include <string>

#include "app/entry_keys.h"
#include "app/reading_aloud.h"
#include "data/dataset.h"
#include "data/pinyin_dictionary.h"
#include "data/strokes.h"
#include "data/word_dictionary.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "print/printer_buffer.h"
#include "screen/dual_display.h"
#include "screen/glyph_fonts.h"
#include "screen/graphics_setup.h"

std::string DatasetName;

namespace {

// The dataset stays open, and locked, from start-up to exit.
DosFile* DatasetFile = nullptr;

StartUpResult Failure(const char* message, int system_error) {
  StartUpResult result;
  result.ok = false;
  result.message = message;
  result.system_error = system_error;
  return result;
}

// A failure whose system error is errno at the failure: each step starts
// with errno 0, so a failure that no system call met carries none.
StartUpResult Failure(const std::string& message) { return Failure(message.c_str(), errno); }

constexpr char kCannotSave[] = "\n\rDatabase file can't be saved in its folder!";

// The save keeps the version it replaces as NAME.bak: something there that
// is no file would leave the dataset without a backup.
StartUpResult CheckBackupName() {
  const char* blocked = BackupBlockedBy(DatasetName.c_str());
  if (blocked == nullptr) return {};
  const std::string message =
      "\n\rDatabase backup " + DatasetName + kBackupSuffix + " is " + blocked + "!";
  return Failure(message.c_str(), 0);
}

void SeedFromTimeOfDay() { SeedRandom(static_cast<std::uint32_t>(ClockSeconds())); }

// Step 1: open the dataset, or create it after asking.
StartUpResult OpenDataset() {
  const char* name = DatasetName.c_str();
  DatasetFile = OpenFile(name, OpenMode::kUpdate);
  if (DatasetFile == nullptr) {
    const int open_error = errno;
    if (open_error != ENOENT) {
      // It is there but cannot be opened: never offer to create it anew.
      return Failure("\n\rCan't open database file!", open_error);
    }
    // Found out before the learner does any work, not at the end.
    if (!DatasetCanBeSaved(name)) return Failure(kCannotSave, errno);
    if (StartUpResult backup = CheckBackupName(); !backup.ok) return backup;
    ConsoleOut("Create new database file: %s? (y/n) ", name);
    const int answer = ConsoleReadKey();
    if (answer != 'y' && answer != 'Y') return Failure("\n\rDatabase file not found!", open_error);
    DatasetFile = OpenFile(name, OpenMode::kCreate);
    if (DatasetFile == nullptr) return Failure("\n\rCan't create new data file!", errno);
  }
  // Two runs on one dataset would overwrite each other's work.
  if (!LockFile(DatasetFile)) {
    const int lock_error = errno;
    CloseFile(DatasetFile);
    DatasetFile = nullptr;
    return Failure("\n\rDatabase file is in use by another run of Tavilu!", lock_error);
  }
  // The lock is ours, so a stale new version beside it is no other run's.
  if (!DatasetCanBeSaved(name)) return Failure(kCannotSave, errno);
  return CheckBackupName();
}

std::string Plural(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Says on the console what the load of a damaged dataset dropped or repaired,
// and where the save will keep the damaged file.
void ReportRepairs(const std::string& dated_stamp) {
  const DatasetRepairs& r = LoadRepairs;
  std::string what;
  auto add = [&what](const std::string& line) { what += "  " + line + "\n"; };
  if (r.header_bytes != 0) {
    add("the header is cut short (" + Plural(r.header_bytes, "byte", "bytes") +
        " of 40): loaded as a new dataset");
  }
  if (r.negative_count) add("the entry count is negative: read as 0");
  if (r.missing_entries != 0) {
    add(Plural(r.missing_entries, "entry", "entries") +
        " counted in the header but not in the file (it is cut short): dropped");
  }
  if (r.cut_last_text != 0) add("the last text line has no line end: kept as far as it goes");
  if (r.long_lines != 0) {
    add(Plural(r.long_lines, "text line", "text lines") +
        " longer than 78 bytes (lines run together): kept whole");
  }
  if (r.nul_texts != 0)
    add(Plural(r.nul_texts, "text holds", "texts hold") + " a NUL byte: cut there");
  if (r.tail_bytes != 0) {
    add(Plural(r.tail_bytes, "byte", "bytes") +
        " after the last entry counted in the header: dropped");
  }
  ConsoleError(
      "%s is damaged; it was loaded as far as it is whole:\n%s"
      "The save keeps the damaged file as %s.bak%s and leaves %s.bak as it is.\n",
      DatasetName.c_str(), what.c_str(), DatasetName.c_str(), dated_stamp.c_str(),
      DatasetName.c_str());
}

// Empty for a sound dataset; the stamp of the damaged file's own backup else.
std::string DamagedStamp;

}  // namespace

StartUpResult StartUp(const std::string& name) {
  DatasetName = name;

  DamagedStamp.clear();

  errno = 0;
  if (StartUpResult opened = OpenDataset(); !opened.ok) return opened;

  // LoadDataset fails only when memory runs out; a block refused by the
  // platform's budget leaves errno as it was, so the reason is named here.
  if (LoadDataset(DatasetFile) != 0) {
    return Failure("Not enough memory to load database\n\r", ENOMEM);
  }
  // From here on closing the window or a quit signal saves the dataset.
  CatchQuitSignals();
  if (Header.FormatVersion < kFormatVersion) {
    return Failure("Database is from version 1.0\n\rUse Vexlo11.exe to convert first\n\r", 0);
  }
  // What the damaged file held beyond what loaded stays in a backup of its
  // own; the backup of the last sound version is not rotated out.
  if (LoadRepairs.Any()) {
    DamagedStamp = DatedBackupStamp();
    // Only this run's save keeps a dated backup, so only now is its name's
    // room known to be needed.
    errno = 0;
    if (!DatasetCanBeSaved(DatasetName.c_str(), DamagedStamp)) return Failure(kCannotSave, errno);
    ReportRepairs(DamagedStamp);
  }

  errno = 0;
  if (std::string failure = LoadDiffTable(); !failure.empty()) return Failure(failure);

  errno = 0;
  DosFile* pinyin = OpenDataFile("TONEPY.DIC");
  if (pinyin == nullptr) return Failure("Pinyin dictionary file TONEPY.DIC not found.\n\r", errno);
  const int loaded = LoadPinyinDictionary(pinyin);
  const int load_error = errno;
  CloseFile(pinyin);
  if (loaded == 1) return Failure("", load_error);  // its message is already printed
  if (loaded != 0) {
    return Failure("Pinyin dictionary file TONEPY.DIC is damaged.\n\r", 0);
  }

  errno = 0;
  if (std::string failure = OpenWordDictionary(); !failure.empty()) return Failure(failure);
  // The strokes are no start-up matter: without the file, or with a damaged
  // one, F8 finds none, and the console says so once.
  if (const std::string why = OpenStrokeFile(); !why.empty()) {
    ConsoleError("%s: no stroke order (F8) in this run\n", why.c_str());
  }

  errno = 0;
  if (std::string failure = OpenFonts(SeedFromTimeOfDay); !failure.empty()) {
    return Failure(failure);
  }

  if (!AllocatePrinterBuffer()) return Failure("Allocating memory for printer buffer", ENOMEM);

  SetWindowTitle(DatasetName);
  if (!StartGraphics()) return Failure("Problem with graphics system\n\r", 0);
  StartReadingAloud();
  StartEntryKeys();
  return {};
}

bool SaveDatasetFile() { return SaveDataset(DatasetName.c_str(), DamagedStamp); }

void EndRun() {
  StopEntryKeys();
  StopReadingAloud();
  CloseStrokeFile();
  ReleaseCharTable();
  CloseFonts();
  CloseWordDictionary();
  ReleasePinyinDictionary();
  ReleasePrinterBuffer();
  StopGraphics();
  CloseFile(DatasetFile);
  DatasetFile = nullptr;
}
