#include "app/startup.h"

#include <cerrno>

#include "data/dataset.h"
#include "data/pinyin_dictionary.h"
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

StartUpResult Failure(const std::string& message) { return Failure(message.c_str(), errno); }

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
  return {};
}

}  // namespace

StartUpResult StartUp(const std::string& name) {
  DatasetName = name;

  if (StartUpResult opened = OpenDataset(); !opened.ok) return opened;

  // LoadDataset fails only when memory runs out; a block refused by the
  // platform's budget leaves errno as it was, so the reason is named here.
  if (LoadDataset(DatasetFile) != 0) {
    return Failure("Not enough memory to load database\n\r", ENOMEM);
  }
  // From here on closing the window or a quit signal saves the dataset.
  CatchQuitSignals();
  if (Header.FormatVersion < kFormatVersion) {
    return Failure("Database is from version 1.0\n\rUse Vexlo11.exe to convert first\n\r", errno);
  }

  if (std::string failure = LoadDiffTable(); !failure.empty()) return Failure(failure);

  DosFile* pinyin = OpenDataFile("TONEPY.DIC");
  if (pinyin == nullptr) return Failure("Pinyin dictionary file TONEPY.DIC not found.\n\r", errno);
  const int loaded = LoadPinyinDictionary(pinyin);
  const int load_error = errno;
  CloseFile(pinyin);
  if (loaded == 1) return Failure("", load_error);  // its message is already printed
  if (loaded != 0) {
    return Failure("Pinyin dictionary file TONEPY.DIC is damaged.\n\r", EINVAL);
  }

  if (std::string failure = OpenWordDictionary(); !failure.empty()) return Failure(failure);

  if (std::string failure = OpenFonts(SeedFromTimeOfDay); !failure.empty()) {
    return Failure(failure);
  }

  if (!AllocatePrinterBuffer()) return Failure("Allocating memory for printer buffer", ENOMEM);

  SetWindowTitle(DatasetName);
  if (!StartGraphics()) return Failure("Problem with graphics system\n\r", errno);
  return {};
}

bool ShutDown() {
  const bool saved = SaveDataset(DatasetName.c_str());
  const int save_error = errno;
  ReleaseCharTable();
  CloseFonts();
  CloseWordDictionary();
  ReleasePinyinDictionary();
  ReleasePrinterBuffer();
  StopGraphics();
  CloseFile(DatasetFile);
  DatasetFile = nullptr;
  errno = save_error;
  return saved;
}
