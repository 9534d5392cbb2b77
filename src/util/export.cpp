#include "util/export.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"
#include "edit/edit_text.h"
#include "platform/console.h"
#include "platform/files.h"
#include "util/import.h"

const char kExportHeader[] =
    "#separator:tab\n"
    "#html:false\n"
    "#columns:character\treading\tphrase\tmeaning\tlesson\tright\twrong\n";

namespace {

constexpr std::uint8_t kBom[] = {0xEF, 0xBB, 0xBF};

// GB2312 text as UTF-8, character by character where the whole of it does not
// convert (a damaged text): a pair iconv refuses, or a first byte without its
// second, becomes '?'. Tabs and other control bytes become blanks, so that a
// field never splits a line.
std::string FieldUtf8(const std::string& gb) {
  std::string clean;
  for (char c : gb) {
    const auto b = static_cast<std::uint8_t>(c);
    clean += b < 0x20 || b == 0x7F ? ' ' : c;
  }
  std::string utf8;
  if (Gb2312ToUtf8(clean, &utf8)) return utf8;
  utf8.clear();
  const auto* s = reinterpret_cast<const std::uint8_t*>(clean.c_str());
  for (std::size_t i = 0; i < clean.size();) {
    if (s[i] < 0x80) {
      utf8 += static_cast<char>(s[i]);
      ++i;
      continue;
    }
    std::string one;
    if (i + 1 < clean.size() && Gb2312ToUtf8(clean.substr(i, 2), &one)) {
      utf8 += one;
      i += 2;
    } else {
      utf8 += '?';
      i += i + 1 < clean.size() && s[i + 1] >= 0x80 ? 2 : 1;
    }
  }
  return utf8;
}

// A field holding '"' is quoted, as flashcard programs read tab-separated
// text: in '"', with "" for each '"'.
std::string Quoted(const std::string& field) {
  if (field.find('"') == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string ExportLine(const CharEntry& entry) {
  const std::string character =
      FieldUtf8(std::string(reinterpret_cast<const char*>(entry.Code), 2));
  char syllable[16];
  CopyReadingSyllable(entry.Reading, syllable, sizeof syllable);
  const std::string shown = ShownText(entry);
  const std::size_t equals = shown.find('=');
  const std::string phrase = shown.substr(0, equals);
  const std::string meaning = equals == std::string::npos ? "" : shown.substr(equals + 1);
  return character + "\t" + ToneMarkPinyin(syllable) + "\t" + Quoted(FieldUtf8(phrase)) + "\t" +
         Quoted(FieldUtf8(meaning)) + "\t" + std::to_string(entry.Lesson) + "\t" +
         std::to_string(entry.RightCount) + "\t" + std::to_string(entry.WrongCount);
}

std::string ExportText() {
  std::string text = kExportHeader;
  for (int i = 0; i < Header.EntryCount; ++i) text += ExportLine(CharTable[i]) + "\n";
  // The import takes a file for UTF-8 when it is no GB2312; the rare list
  // whose bytes happen to be both says so with a byte-order mark.
  std::size_t skip = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (IsMultibyteUtf8(bytes, text.size()) &&
      DetectImportEncoding(bytes, text.size(), &skip) != ImportEncoding::kUtf8) {
    text.insert(0, reinterpret_cast<const char*>(kBom), sizeof kBom);
  }
  return text;
}

std::string WriteFileWhole(const std::string& path, const std::string& text) {
  // Beside the file a link points to, so that the link stays one.
  const std::string target = ResolvedPath(path.c_str());
  const std::string temporary = target + ".new";
  // A new version left by an interrupted export.
  if (FileExists(temporary.c_str())) DeleteFile(temporary.c_str());
  DosFile* file = CreateNewFile(temporary.c_str());
  if (file == nullptr) return "Can't write " + path + ": " + SystemErrorText();
  bool ok = WriteFile(file, text.data(), text.size()) == text.size() && SyncFile(file);
  if (ok && FileExists(target.c_str())) CopyPermissions(target.c_str(), file);
  int error = errno;
  CloseFile(file);
  if (ok) {
    ok = RenameFile(temporary.c_str(), target.c_str());
    error = errno;
  }
  if (!ok) {
    DeleteFile(temporary.c_str());
    return "Can't write " + path + ": " + std::strerror(error);
  }
  SyncFolderOf(target.c_str());
  return "";
}

int RunExport(const std::string& file, const std::string& dataset_file) {
  auto fail = [](const std::string& message) {
    ConsoleError("%s\n", message.c_str());
    return 1;
  };
  if (ResolvedPath(file.c_str()) == ResolvedPath(dataset_file.c_str())) {
    return fail("The export would overwrite the dataset " + dataset_file + "; name another file.");
  }
  DosFile* dataset = OpenFile(dataset_file.c_str(), OpenMode::kRead);
  if (dataset == nullptr) {
    return fail("Can't open database file " + dataset_file + ": " + SystemErrorText());
  }
  const int loaded = LoadDataset(dataset);
  CloseFile(dataset);
  if (loaded != 0) return fail("Not enough memory to load database");
  if (Header.FormatVersion < kFormatVersion) {
    ReleaseCharTable();
    return fail("Database is from version 1.0 and can't be exported.");
  }
  if (LoadRepairs.Any()) {
    ConsoleError("%s is damaged; the entries it holds whole are exported.\n", dataset_file.c_str());
  }

  DosFile* pinyin = OpenDataFile("TONEPY.DIC");
  const int pinyin_loaded = pinyin == nullptr ? 2 : LoadPinyinDictionary(pinyin);
  CloseFile(pinyin);
  if (pinyin_loaded != 0) {
    ReleaseCharTable();
    return fail("Pinyin dictionary file TONEPY.DIC not found or damaged.");
  }

  const std::string failure = WriteFileWhole(file, ExportText());
  const int entries = Header.EntryCount;
  ReleasePinyinDictionary();
  ReleaseCharTable();
  if (!failure.empty()) return fail(failure);
  ConsoleOut("%d entries of %s written to %s\n", entries, dataset_file.c_str(), file.c_str());
  return 0;
}
