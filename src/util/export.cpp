#include "util/export.h"

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <unordered_map>

#include "data/dataset.h"
#include "data/entries.h"
#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"
#include "platform/console.h"
#include "platform/files.h"
#include "util/import.h"

namespace {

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

// A field holding '"' is quoted, as Anki reads its text files (and
// spreadsheets write them): in '"', with "" for each '"'.
std::string Quoted(const std::string& field) {
  if (field.find('"') == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Text for an HTML field: &, < and > as entities.
std::string HtmlEscaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// An entry's parts as UTF-8: the character, the reading in tone marks, and the
// phrase (the character in place of "__") and the meaning, the text before
// and after its first "=" (no "=": the text is the phrase, without a meaning).
struct EntryFields {
  std::string character;
  std::string reading;
  std::string phrase;
  std::string meaning;
};

EntryFields FieldsOf(const CharEntry& entry) {
  EntryFields fields;
  fields.character = FieldUtf8(std::string(reinterpret_cast<const char*>(entry.Code), 2));
  char syllable[16];
  CopyReadingSyllable(entry.Reading, syllable, sizeof syllable);
  fields.reading = ToneMarkPinyin(syllable);
  const std::string shown = ShownText(entry);
  const std::size_t equals = shown.find('=');
  fields.phrase = FieldUtf8(shown.substr(0, equals));
  if (equals != std::string::npos) fields.meaning = FieldUtf8(shown.substr(equals + 1));
  return fields;
}

// The whole of `text` valid UTF-8: each byte of a sequence that is none
// becomes '?'.
std::string ValidUtf8(const std::string& text) {
  std::string valid;
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp;
    const int length =
        DecodeUtf8(reinterpret_cast<const std::uint8_t*>(text.data() + i), text.size() - i, &cp);
    if (length > 0) {
      valid.append(text, i, static_cast<std::size_t>(length));
      i += static_cast<std::size_t>(length);
    } else {
      valid += '?';
      ++i;
    }
  }
  return valid;
}

}  // namespace

bool ExportFormatNamed(const std::string& name, ExportFormat* format) {
  if (name == "anki") {
    *format = ExportFormat::kAnki;
  } else if (name == "mnemosyne") {
    *format = ExportFormat::kMnemosyne;
  } else {
    return false;
  }
  return true;
}

std::string DeckName(const std::string& dataset_file) {
  std::string name = dataset_file.substr(dataset_file.rfind('/') + 1);
  constexpr char kDat[] = ".DAT";
  constexpr std::size_t kDatLength = sizeof kDat - 1;
  if (name.size() >= kDatLength && name.compare(name.size() - kDatLength, kDatLength, kDat) == 0) {
    name.resize(name.size() - kDatLength);
  }
  for (char& c : name) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x20 || b == 0x7F) c = ' ';
  }
  return ValidUtf8(name);
}

std::string AnkiHeader(const std::string& deck) {
  return "#separator:tab\n"
         "#html:true\n"
         "#notetype:Basic\n"
         "#deck:" +
         deck +
         "\n"
         "#guid column:1\n"
         "#tags column:10\n"
         "#columns:guid\tFront\tBack\treading\tphrase\tmeaning\tlesson\tright\twrong\ttags\n";
}

std::string EntryGuid(const CharEntry& entry, int repeat) {
  std::string bytes = EntryKey(entry.Code, entry.Reading, entry.Text);
  // A text holds no NUL: the NUL keeps the count apart from the text.
  if (repeat > 0) bytes += '\0' + std::to_string(repeat);
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a, 64 bits
  for (char c : bytes) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 1099511628211ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("tavilu-") + hex;
}

std::string AnkiLine(const CharEntry& entry, int repeat) {
  const EntryFields f = FieldsOf(entry);
  std::string back;
  for (const std::string* part : {&f.reading, &f.phrase, &f.meaning}) {
    if (part->empty()) continue;
    if (!back.empty()) back += "<br>";
    back += HtmlEscaped(*part);
  }
  const std::string lesson = std::to_string(entry.Lesson);
  return EntryGuid(entry, repeat) + "\t" + Quoted(f.character) + "\t" + Quoted(back) + "\t" +
         Quoted(f.reading) + "\t" + Quoted(f.phrase) + "\t" + Quoted(f.meaning) + "\t" + lesson +
         "\t" + std::to_string(entry.RightCount) + "\t" + std::to_string(entry.WrongCount) +
         "\tlesson::" + lesson + " tavilu";
}

std::string MnemosyneLine(const CharEntry& entry) {
  const EntryFields f = FieldsOf(entry);
  // The meaning Mnemosyne needs: the phrase where there is no meaning, the
  // character where there is neither (the import reads both back so).
  const std::string& meaning = !f.meaning.empty()  ? f.meaning
                               : !f.phrase.empty() ? f.phrase
                                                   : f.character;
  return f.character + "\t" + f.reading + "\t" + meaning + "\t" + f.phrase + "\t" +
         std::to_string(entry.Lesson);
}

std::string ExportText(ExportFormat format, const std::string& deck) {
  if (format == ExportFormat::kMnemosyne) {
    // No byte-order mark: Mnemosyne keeps one as part of the first field.
    std::string text;
    for (int i = 0; i < Header.EntryCount; ++i) text += MnemosyneLine(CharTable[i]) + "\n";
    return text;
  }
  std::string text = AnkiHeader(deck);
  std::unordered_map<std::string, int> seen;
  for (int i = 0; i < Header.EntryCount; ++i) {
    const CharEntry& entry = CharTable[i];
    text += AnkiLine(entry, seen[EntryKey(entry.Code, entry.Reading, entry.Text)]++) + "\n";
  }
  // The import takes a file for UTF-8 when it is no GB2312; the rare list
  // whose bytes happen to be both says so with a byte-order mark (Anki reads
  // its headers after one). A line whose character is a hanzi is never
  // GB2312 (its three bytes before a tab do not pair up), so only a dataset
  // without one needs the mark: its characters (symbols, letters) would
  // otherwise be read as other characters.
  std::size_t skip = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (IsMultibyteUtf8(bytes, text.size()) &&
      DetectImportEncoding(bytes, text.size(), &skip) != ImportEncoding::kUtf8) {
    text.insert(0, reinterpret_cast<const char*>(kBom), sizeof kBom);
  }
  return text;
}

namespace {

std::string CantWrite(const std::string& path, const char* reason) {
  return "Can't write " + path + ": " + reason;
}

// The name after the last '/'.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder and a name in it as one path.
std::string InFolder(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The path the export writes for `path`: its symbolic links followed to the
// name they end at, which need not exist yet (a link to a file still to be
// made), in its folder with every link and "." or ".." resolved. Empty, errno
// set, when the folder is not there or the links go round.
std::string WriteTarget(const std::string& path) {
  std::string at = path;
  for (int links = 0;; ++links) {
    struct stat st;
    if (lstat(at.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) return ResolvedPath(at.c_str());
      if (links == 40) {
        errno = ELOOP;
        return "";
      }
      char to[PATH_MAX];
      const ssize_t n = readlink(at.c_str(), to, sizeof to - 1);
      if (n <= 0) return "";
      const std::string next(to, static_cast<std::size_t>(n));
      at = next[0] == '/' ? next : InFolder(FolderOf(at.c_str()), next);
      continue;
    }
    if (errno != ENOENT) return "";
    const std::string name = BaseName(at);
    if (name.empty()) return "";  // "folder/" of a folder that is not there
    char* folder = realpath(FolderOf(at.c_str()).c_str(), nullptr);
    if (folder == nullptr) return "";
    const std::string target = InFolder(folder, name);
    std::free(folder);
    return target;
  }
}

// What stands at `target` when it is neither a regular file nor free; null
// otherwise. It is looked at, never opened, so a FIFO does not wait for a
// reader and a device is not touched.
const char* NotAFileAt(const std::string& target) {
  struct stat st;
  return lstat(target.c_str(), &st) == 0 ? NotAFile(st.st_mode) : nullptr;
}

// The path the export of `path` writes, or empty with the message in
// *problem: only a regular file is replaced.
std::string CheckedTarget(const std::string& path, std::string* problem) {
  const std::string target = WriteTarget(path);
  if (target.empty()) {
    *problem = CantWrite(path, std::strerror(errno));
    return "";
  }
  if (const char* kind = NotAFileAt(target); kind != nullptr) {
    *problem = CantWrite(path, kind);
    return "";
  }
  return target;
}

// Six letters or digits, from the system's own source of randomness (never
// the program's generator, whose sequence a test may fix).
std::string UniqueSuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[pick(device)];
  return suffix;
}

// Creates the new file beside `target`, of a name no file had (see
// TemporaryName): a name that is taken is never reused, another is drawn.
// Its path goes to *temporary; nullptr, errno set, when none can be made.
DosFile* CreateBeside(const std::string& target, std::string* temporary) {
  const std::string folder = FolderOf(target.c_str());
  // Within the folder's longest name, and within the longest path.
  const long room = static_cast<long>(PATH_MAX) - 1 - static_cast<long>(folder.size()) - 1;
  const auto longest =
      static_cast<std::size_t>(std::max(0L, std::min(LongestNameIn(folder), room)));
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temporary = InFolder(folder, TemporaryName(BaseName(target), longest, UniqueSuffix()));
    if (DosFile* file = CreateNewFile(temporary->c_str()); file != nullptr) return file;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// The whole text on the standard output; false, errno set, when it cannot
// all be written. A pipe left non-blocking by the program before is waited
// on.
bool WriteStandardOutput(const std::string& text) {
  std::fflush(stdout);
  std::size_t moved = 0;
  while (moved < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + moved, text.size() - moved);
    if (n >= 0) {
      moved += static_cast<std::size_t>(n);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd out{.fd = STDOUT_FILENO, .events = POLLOUT, .revents = 0};
      poll(&out, 1, -1);
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

// The names beside a dataset that its saves write (dataset.h).
enum class DatasetName { kNone, kDataset, kBackup, kDatedBackup, kNewVersion, kBackupLink };

bool Digits(const std::string& text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return false;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at),
                     text.begin() + static_cast<std::ptrdiff_t>(at + count),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Which of the dataset `base`'s names `name` is (both bare names). A dated
// backup is base.bak-YYYYMMDD-HHMMSS, with -N after it when the save found
// that name taken.
DatasetName NameOfDataset(const std::string& base, const std::string& name) {
  if (name.compare(0, base.size(), base) != 0) return DatasetName::kNone;
  const std::string rest = name.substr(base.size());
  if (rest.empty()) return DatasetName::kDataset;
  if (rest == kBackupSuffix) return DatasetName::kBackup;
  if (rest == kNewSuffix) return DatasetName::kNewVersion;
  if (rest == kBackupLinkSuffix) return DatasetName::kBackupLink;
  const std::string dated = std::string(kBackupSuffix) + "-";
  const std::size_t stamp = dated.size();  // YYYYMMDD-HHMMSS from here
  if (rest.compare(0, dated.size(), dated) != 0 || !Digits(rest, stamp, 8) ||
      rest.size() < stamp + 15 || rest[stamp + 8] != '-' || !Digits(rest, stamp + 9, 6)) {
    return DatasetName::kNone;
  }
  const std::size_t after = stamp + 15;
  if (rest.size() == after) return DatasetName::kDatedBackup;
  if (rest[after] == '-' && rest.size() - after - 1 >= 1 && rest.size() - after - 1 <= 2 &&
      Digits(rest, after + 1, rest.size() - after - 1)) {
    return DatasetName::kDatedBackup;
  }
  return DatasetName::kNone;
}

std::string Phrase(DatasetName name, const std::string& dataset_file) {
  switch (name) {
    case DatasetName::kNone:
      break;
    case DatasetName::kDataset:
      return "the dataset " + dataset_file;
    case DatasetName::kBackup:
      return "the backup of the dataset " + dataset_file;
    case DatasetName::kDatedBackup:
      return "a dated backup of the dataset " + dataset_file;
    case DatasetName::kNewVersion:
      return "the new version a save of the dataset " + dataset_file + " writes";
    case DatasetName::kBackupLink:
      return "the backup link a save of the dataset " + dataset_file + " makes";
  }
  return "";
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string TemporaryName(const std::string& name, std::size_t longest_bytes,
                          const std::string& unique) {
  const std::size_t around = 2 + unique.size();  // the two dots and unique
  std::size_t keep = std::min(name.size(), longest_bytes > around ? longest_bytes - around : 0);
  // Never half a character: a UTF-8 continuation byte is not cut from its lead.
  while (keep > 0 && keep < name.size() && (static_cast<std::uint8_t>(name[keep]) & 0xC0) == 0x80) {
    --keep;
  }
  return "." + name.substr(0, keep) + "." + unique;
}

std::string DatasetFileNamed(const std::string& file, const std::string& dataset_file) {
  const std::string dataset = WriteTarget(dataset_file);
  const std::string target = WriteTarget(file);
  // A name that leads nowhere is none of the dataset's; writing it fails.
  if (dataset.empty() || target.empty()) return "";
  const std::string base = BaseName(dataset);
  const std::string folder = FolderOf(dataset.c_str());

  // One of its names, in its folder (also where another mount shows that
  // folder under another path).
  struct stat in, of;
  if (stat(FolderOf(target.c_str()).c_str(), &in) == 0 && stat(folder.c_str(), &of) == 0 &&
      SameFile(in, of)) {
    if (const DatasetName name = NameOfDataset(base, BaseName(target));
        name != DatasetName::kNone) {
      return Phrase(name, dataset_file);
    }
  }

  // Another name of one of its files (a name that differs in case alone on a
  // file system that does not tell case, a hard link).
  struct stat st;
  if (stat(target.c_str(), &st) != 0) return "";
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) return "";
  std::string phrase;
  while (const dirent* entry = readdir(entries)) {
    const DatasetName name = NameOfDataset(base, entry->d_name);
    struct stat own;
    if (name != DatasetName::kNone && stat(InFolder(folder, entry->d_name).c_str(), &own) == 0 &&
        SameFile(own, st)) {
      phrase = Phrase(name, dataset_file);
      break;
    }
  }
  closedir(entries);
  return phrase;
}

std::string WriteFileWhole(const std::string& path, const std::string& text) {
  // Beside the file a link points to, so that the link stays one.
  std::string problem;
  const std::string target = CheckedTarget(path, &problem);
  if (target.empty()) return problem;
  std::string temporary;
  DosFile* file = CreateBeside(target, &temporary);
  if (file == nullptr) return CantWrite(path, std::strerror(errno));
  // As private as the file it replaces, before it holds anything.
  if (FileExists(target.c_str())) CopyPermissions(target.c_str(), file);
  bool ok = WriteFile(file, text.data(), text.size()) == text.size() && SyncFile(file);
  int error = errno;
  CloseFile(file);
  // What may have taken the name while the file was written.
  if (const char* kind = ok ? NotAFileAt(target) : nullptr; kind != nullptr) {
    DeleteFile(temporary.c_str());
    return CantWrite(path, kind);
  }
  if (ok) {
    ok = RenameFile(temporary.c_str(), target.c_str());
    error = errno;
  }
  if (!ok) {
    DeleteFile(temporary.c_str());
    return CantWrite(path, std::strerror(error));
  }
  SyncFolderOf(target.c_str());
  return "";
}

int RunExport(const std::string& file, const std::string& dataset_file, ExportFormat format) {
  auto fail = [](const std::string& message) {
    ConsoleError("%s\n", message.c_str());
    return 1;
  };
  const bool to_output = file == "-";
  if (!to_output) {
    if (const std::string own = DatasetFileNamed(file, dataset_file); !own.empty()) {
      return fail("The export would overwrite " + own + "; name another file.");
    }
    std::string problem;
    if (CheckedTarget(file, &problem).empty()) return fail(problem);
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

  const std::string text = ExportText(format, DeckName(dataset_file));
  std::string failure;
  if (!to_output) {
    failure = WriteFileWhole(file, text);
  } else if (!WriteStandardOutput(text)) {
    failure = std::string("Can't write to the standard output: ") + std::strerror(errno);
  }
  const int entries = Header.EntryCount;
  ReleasePinyinDictionary();
  ReleaseCharTable();
  if (!failure.empty()) return fail(failure);
  // The count apart from the entries where they go to the standard output.
  if (to_output) {
    ConsoleError("%d entries of %s written to the standard output\n", entries,
                 dataset_file.c_str());
  } else {
    ConsoleOut("%d entries of %s written to %s\n", entries, dataset_file.c_str(), file.c_str());
  }
  return 0;
}
