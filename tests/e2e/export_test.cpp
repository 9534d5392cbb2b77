// The real binary's export, tavilu --export FILE [--format F] NAME: only a
// regular file is written, never one of the dataset's own files, no other file
// of the user's is touched, "-" is the standard output, a name as long as the
// folder takes is written, the format is named or the usage is shown, and
// Mnemosyne's own importer takes the Mnemosyne file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "support/anki_file.h"
#include "support/dataset_bytes.h"
#include "support/harness.h"
#include "support/pinyin_keys.h"

namespace {

using Strings = std::vector<std::string>;

// Two entries of 好 (BAC3).
std::string TwoEntries() {
  return DatasetBytes({.entries = 2, .characters = 1},
                      EntryBytes({.code = "\xBA\xC3", .reading = 100, .text = "__=good"}) +
                          EntryBytes({.code = "\xBA\xC3", .reading = 100, .text = "__\xC8\xCB"}));
}

// The first lines of the Anki file of MINE.DAT.
const char kHeader[] = "#separator:tab\n#html:true\n#notetype:Basic\n#deck:MINE\n";

std::string Kind(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "none";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISFIFO(st.st_mode)) return "FIFO";
  if (S_ISCHR(st.st_mode)) return "device";
  return S_ISREG(st.st_mode) ? "file" : "other";
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteWholeFile(dir_.File("MINE.DAT"), dataset_); }

  // tavilu --export FILE MINE in the test's folder, with a time limit short
  // enough that a run waiting on a FIFO fails the test.
  RunResult Export(const std::string& file, std::map<std::string, std::string> env = {},
                   std::vector<std::string> format = {}) const {
    std::vector<std::string> args = {"--export", file};
    args.insert(args.end(), format.begin(), format.end());
    args.push_back("MINE");
    RunOptions options = OptionsIn(dir_, args);
    options.env = std::move(env);
    options.timeout_s = 20;
    return RunTavilu(options);
  }

  // The names in the test's folder, sorted; the harness's own stdin.txt aside.
  Strings Names() const {
    Strings names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      if (entry.path().filename() != "stdin.txt") names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
  const std::string dataset_ = TwoEntries();
};

TEST_F(ExportTest, WritesAFileAndLeavesTheUsersOtherFilesAlone) {
  WriteWholeFile(dir_.File("cards.tsv.new"), "mine");
  const RunResult run = Export("cards.tsv");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "2 entries of MINE.DAT written to cards.tsv\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadWholeFile(dir_.File("cards.tsv")).rfind(kHeader, 0), 0u);
  EXPECT_EQ(ReadWholeFile(dir_.File("cards.tsv.new")), "mine");
  EXPECT_EQ(Names(), (Strings{"MINE.DAT", "cards.tsv", "cards.tsv.new"}));
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT")), dataset_);
}

TEST_F(ExportTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  WriteWholeFile(dir_.File("cards.tsv"), "old\n");
  ASSERT_EQ(chmod(dir_.File("cards.tsv").c_str(), 0600), 0);
  RunResult run = Export("cards.tsv", {{"TAVILU_FAIL_WRITE_AFTER", "10"}});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Can't write cards.tsv: No space left on device\n");
  EXPECT_EQ(ReadWholeFile(dir_.File("cards.tsv")), "old\n");
  EXPECT_EQ(Names(), (Strings{"MINE.DAT", "cards.tsv"}));

  // Replaced, its permissions kept.
  run = Export("cards.tsv");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(dir_.File("cards.tsv")).rfind(kHeader, 0), 0u);
  struct stat st {};
  ASSERT_EQ(stat(dir_.File("cards.tsv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Names(), (Strings{"MINE.DAT", "cards.tsv"}));
}

// A FIFO no program reads, a folder, and a link to the FIFO: refused at once
// (a run that opened the FIFO would wait for a reader until the time limit),
// and left as they are.
TEST_F(ExportTest, RefusesWhatIsNoRegularFile) {
  ASSERT_EQ(mkfifo(dir_.File("cards.fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(dir_.File("cards").c_str(), 0755), 0);
  ASSERT_EQ(symlink("cards.fifo", dir_.File("link.tsv").c_str()), 0);
  const Strings before = Names();
  struct Case {
    std::string file;
    std::string message;
  } const cases[] = {
      {"cards.fifo", "Can't write cards.fifo: a FIFO, not a file\n"},
      {"cards", "Can't write cards: a folder, not a file\n"},
      {"cards/", "Can't write cards/: a folder, not a file\n"},
      {"link.tsv", "Can't write link.tsv: a FIFO, not a file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const RunResult run = Export(c.file);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Kind(dir_.File("cards.fifo")), "FIFO");
  EXPECT_EQ(Kind(dir_.File("cards")), "folder");
  EXPECT_EQ(Kind(dir_.File("link.tsv")), "link");
  EXPECT_EQ(Names(), before);
}

// A device node of the test's own, with the numbers of the device that is
// always full.
TEST_F(ExportTest, RefusesADevice) {
  if (geteuid() != 0) GTEST_SKIP() << "only root makes a device node";
  const std::string device = dir_.File("full");
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "no device node may be made here";
  }
  const RunResult run = Export("full");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Can't write full: a device, not a file\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Kind(device), "device");
  EXPECT_EQ(Names(), (Strings{"MINE.DAT", "full"}));
}

// The dataset, its backup (by another path and through a link), a dated
// backup and the names a save writes through: refused, nothing changed.
TEST_F(ExportTest, RefusesTheDatasetsOwnFiles) {
  WriteWholeFile(dir_.File("MINE.DAT.bak"), "backup");
  WriteWholeFile(dir_.File("MINE.DAT.bak-20250102-030405"), "dated");
  ASSERT_EQ(mkdir(dir_.File("sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("../MINE.DAT.bak", dir_.File("sub/cards.tsv").c_str()), 0);
  const Strings before = Names();
  const std::string backup = "the backup of the dataset MINE.DAT";
  struct Case {
    std::string file;
    std::string what;
  } const cases[] = {
      {"MINE.DAT", "the dataset MINE.DAT"},
      {"MINE.DAT.bak", backup},
      {"sub/../MINE.DAT.bak", backup},
      {dir_.File("MINE.DAT.bak"), backup},
      {"sub/cards.tsv", backup},
      {"MINE.DAT.bak-20250102-030405", "a dated backup of the dataset MINE.DAT"},
      {std::string("MINE.DAT") + kNewSuffix,
       "the new version a save of the dataset MINE.DAT writes"},
      {std::string("MINE.DAT") + kBackupLinkSuffix,
       "the backup link a save of the dataset MINE.DAT makes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const RunResult run = Export(c.file);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "The export would overwrite " + c.what + "; name another file.\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT")), dataset_);
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT.bak")), "backup");
  EXPECT_EQ(ReadWholeFile(dir_.File("MINE.DAT.bak-20250102-030405")), "dated");
  EXPECT_EQ(Kind(dir_.File("sub/cards.tsv")), "link");
  EXPECT_EQ(Names(), before);
}

TEST_F(ExportTest, DashIsTheStandardOutput) {
  ASSERT_EQ(Export("cards.tsv").exit_code, 0);
  const RunResult run = Export("-");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, ReadWholeFile(dir_.File("cards.tsv")));
  EXPECT_EQ(run.err, "2 entries of MINE.DAT written to the standard output\n");
  EXPECT_EQ(Names(), (Strings{"MINE.DAT", "cards.tsv"}));
}

TEST_F(ExportTest, ANameAsLongAsTheFolderTakesIsWritten) {
  const long longest = pathconf(dir_.path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 4);
  const std::string name = std::string(static_cast<std::size_t>(longest) - 4, 'c') + ".tsv";
  for (int run_number = 1; run_number <= 2; ++run_number) {  // new, then replaced
    SCOPED_TRACE(run_number);
    const RunResult run = Export(name);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "2 entries of MINE.DAT written to " + name + "\n");
    EXPECT_EQ(ReadWholeFile(dir_.File(name)).rfind(kHeader, 0), 0u);
    EXPECT_EQ(Names(), (Strings{"MINE.DAT", name}));
  }
}

// Without --format the file is Anki's; a format of another name, or none
// after --format, is the export's usage, and nothing is written.
TEST_F(ExportTest, TheFormatIsAnkiUnlessNamed) {
  ASSERT_EQ(Export("default.tsv").exit_code, 0);
  const RunResult anki = Export("anki.tsv", {}, {"--format", "anki"});
  ASSERT_EQ(anki.exit_code, 0) << anki.err;
  EXPECT_EQ(anki.out, "2 entries of MINE.DAT written to anki.tsv\n");
  EXPECT_EQ(ReadWholeFile(dir_.File("anki.tsv")), ReadWholeFile(dir_.File("default.tsv")));
  EXPECT_EQ(ReadWholeFile(dir_.File("anki.tsv")).rfind(kHeader, 0), 0u);

  const RunResult mnemosyne = Export("-", {}, {"--format", "mnemosyne"});
  ASSERT_EQ(mnemosyne.exit_code, 0) << mnemosyne.err;
  EXPECT_EQ(mnemosyne.err, "2 entries of MINE.DAT written to the standard output\n");
  // The character, the reading (line 100, cha2), the meaning, the phrase, the
  // lesson; the phrase stands in for a meaning the entry lacks.
  EXPECT_EQ(mnemosyne.out,
            "\xE5\xA5\xBD\tch\xC3\xA1\tgood\t\xE5\xA5\xBD\t1\n"
            "\xE5\xA5\xBD\tch\xC3\xA1\t\xE5\xA5\xBD\xE4\xBA\xBA\t\xE5\xA5\xBD\xE4\xBA\xBA\t1\n");

  for (const std::vector<std::string>& format :
       {std::vector<std::string>{"--format", "csv"}, std::vector<std::string>{"--format"}}) {
    SCOPED_TRACE(format.back());
    const RunResult run = Export("other.tsv", {}, format);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "Usage: tavilu --export FILE [--format anki|mnemosyne] <dataset name>\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Names(), (Strings{"MINE.DAT", "anki.tsv", "default.tsv"}));
}

// Mnemosyne's own importer (its tab-separated file format, run headless by
// tests/support/mnemosyne_import.py under Debian's python3).

// What the script printed: {"errors": [...], "information": [...], "facts":
// [{"f": ..., ...}, ...]}, read as JSON of objects, arrays and strings.
struct MnemosyneImport {
  std::vector<std::string> errors;
  std::vector<std::string> information;
  std::vector<std::map<std::string, std::string>> facts;
  bool read = false;  // the output was that JSON
};

class JsonText {
 public:
  explicit JsonText(const std::string& text) : text_(text) {}

  bool Import(MnemosyneImport* out) {
    if (!Take('{')) return false;
    do {
      std::string key;
      if (!String(&key) || !Take(':')) return false;
      if (key == "facts") {
        if (!Take('[')) return false;
        if (Take(']')) continue;
        do {
          std::map<std::string, std::string> fact;
          if (!Take('{')) return false;
          do {
            std::string name, value;
            if (!String(&name) || !Take(':') || !String(&value)) return false;
            fact[name] = value;
          } while (Take(','));
          if (!Take('}')) return false;
          out->facts.push_back(fact);
        } while (Take(','));
        if (!Take(']')) return false;
      } else {
        std::vector<std::string>* list = key == "errors" ? &out->errors : &out->information;
        if (!Take('[')) return false;
        if (Take(']')) continue;
        do {
          std::string item;
          if (!String(&item)) return false;
          list->push_back(item);
        } while (Take(','));
        if (!Take(']')) return false;
      }
    } while (Take(','));
    return Take('}');
  }

 private:
  bool Take(char c) {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // A string as Python's json writes it without ensure_ascii: UTF-8 as it
  // is, a backslash before '"', '\' and the control characters.
  bool String(std::string* out) {
    if (!Take('"')) return false;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (c == '\\') {
        if (at_ >= text_.size()) return false;
        const char e = text_[at_++];
        const std::map<char, char> simple = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'b', '\b'},
                                             {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'}};
        if (e == 'u') {
          if (at_ + 4 > text_.size()) return false;
          const unsigned long code = std::stoul(text_.substr(at_, 4), nullptr, 16);
          at_ += 4;
          if (code >= 0x80) return false;  // only control characters come escaped
          c = static_cast<char>(code);
        } else if (simple.count(e) != 0) {
          c = simple.at(e);
        } else {
          return false;
        }
      }
      *out += c;
    }
    return Take('"');
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

// Where Debian's python3 has Mnemosyne; the reason why not otherwise.
std::string MnemosyneMissing() {
  const RunResult run = RunCommand({"/usr/bin/python3", "-c", "import mnemosyne.script"}, 60);
  if (run.exit_code == 0) return "";
  return run.exit_code == 127 ? "no /usr/bin/python3"
                              : "/usr/bin/python3 has no mnemosyne (Debian's package): " + run.err;
}

// Imports the file into a new collection in `data_dir`, with no display.
MnemosyneImport ImportIntoMnemosyne(const std::string& file, const std::string& data_dir) {
  const RunResult run = RunCommand(
      {"/usr/bin/python3", FixturePath("../support/mnemosyne_import.py"), file, data_dir}, 120,
      {{"DISPLAY", ""},
       {"WAYLAND_DISPLAY", ""},
       {"PYTHONNOUSERSITE", "1"},
       {"PYTHONDONTWRITEBYTECODE", "1"}});
  MnemosyneImport import;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  import.read = JsonText(run.out).Import(&import);
  EXPECT_TRUE(import.read) << run.out << run.err;
  return import;
}

// The exports that Mnemosyne's importer reads, with the readings of the share
// folder's TONEPY.DIC named by syllable (Line).
class MnemosyneExport : public RealPinyinTest {};

using Fact = std::map<std::string, std::string>;

// A dataset of the cases Mnemosyne's importer is strict about (an empty
// meaning refuses the whole file), and the facts each entry must become.
TEST_F(MnemosyneExport, ItsImporterTakesEveryEntry) {
  const std::string missing = MnemosyneMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  const std::string zhong = "\xE4\xB8\xAD", guo = "\xE5\x9B\xBD", hao = "\xE5\xA5\xBD",
                    ma = "\xE5\x90\x97", lv = "\xE7\xBB\xBF", se = "\xE8\x89\xB2";
  struct Case {
    EntrySpec entry;
    Fact fact;
  } const cases[] = {
      {{.code = "\xD6\xD0", .reading = Line("zhong1"), .text = "__\xB9\xFA=China"},
       {{"f", zhong}, {"p_1", "zh\xC5\x8Dng"}, {"m_1", "China"}, {"n", zhong + guo}}},
      // No meaning: the phrase stands in for it.
      {{.code = "\xBA\xC3", .reading = Line("hao3"), .text = "__"},
       {{"f", hao}, {"p_1", "h\xC7\x8Eo"}, {"m_1", hao}, {"n", hao}}},
      {{.code = "\xBA\xC3", .reading = Line("hao3"), .text = "__="},
       {{"f", hao}, {"p_1", "h\xC7\x8Eo"}, {"m_1", hao}, {"n", hao}}},
      // An empty text: the character stands in for the meaning.
      {{.code = "\xBA\xC3", .reading = Line("hao3"), .text = ""},
       {{"f", hao}, {"p_1", "h\xC7\x8Eo"}, {"m_1", hao}, {"n", ""}}},
      {{.code = "\xB9\xFA", .reading = Line("guo2"), .text = "=country"},
       {{"f", guo}, {"p_1", "gu\xC3\xB3"}, {"m_1", "country"}, {"n", ""}}},
      // '"', '&' and '<' as they are; a tab becomes a blank.
      {{.code = "\xB9\xFA", .reading = Line("guo2"), .text = "\"__\" & <b>=to say \"a\""},
       {{"f", guo},
        {"p_1", "gu\xC3\xB3"},
        {"m_1", "to say \"a\""},
        {"n", "\"" + guo + "\" & <b>"}}},
      {{.code = "\xB9\xFA", .reading = Line("guo2"), .text = "a\tb=c\td"},
       {{"f", guo}, {"p_1", "gu\xC3\xB3"}, {"m_1", "c d"}, {"n", "a b"}}},
      // The neutral tone without a mark, u: as a mark.
      {{.code = "\xC2\xF0", .reading = Line("ma5"), .text = "__?=question particle"},
       {{"f", ma}, {"p_1", "ma"}, {"m_1", "question particle"}, {"n", ma + "?"}}},
      {{.code = "\xC2\xCC", .reading = Line("lu:4"), .text = "__\xC9\xAB=green"},
       {{"f", lv}, {"p_1", "l\xC7\x9C"}, {"m_1", "green"}, {"n", lv + se}}},
  };
  std::string entries;
  for (const Case& c : cases) {
    ASSERT_GE(c.entry.reading, 0);
    entries += EntryBytes(c.entry);
  }
  TempDir dir;
  WriteWholeFile(
      dir.File("EDGES.DAT"),
      DatasetBytes({.entries = static_cast<int>(std::size(cases)), .characters = 6}, entries));
  RunOptions options = OptionsIn(dir, {"--export", "edges.txt", "--format", "mnemosyne", "EDGES"});
  options.timeout_s = 20;
  const RunResult run = RunTavilu(options);
  ASSERT_EQ(run.exit_code, 0) << run.err;

  const MnemosyneImport import = ImportIntoMnemosyne(dir.File("edges.txt"), dir.File("mnemosyne"));
  EXPECT_EQ(import.errors, std::vector<std::string>{});
  ASSERT_EQ(import.facts.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(import.facts[i], cases[i].fact);
  }
}

// The starter dataset's 300 entries: as many facts, each with the character,
// reading, meaning and phrase the Anki file of the same dataset gives it.
TEST_F(MnemosyneExport, ItsImporterTakesTheStarterDataset) {
  const std::string missing = MnemosyneMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempDir dir;
  WriteWholeFile(dir.File("STARTER.DAT"), ReadWholeFile(SharePath("STARTER.DAT")));
  for (const std::vector<std::string>& format :
       {std::vector<std::string>{"mnemosyne", "starter.txt"},
        std::vector<std::string>{"anki", "starter.tsv"}}) {
    RunOptions options = OptionsIn(dir, {"--export", format[1], "--format", format[0], "STARTER"});
    options.timeout_s = 20;
    const RunResult run = RunTavilu(options);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "300 entries of STARTER.DAT written to " + format[1] + "\n");
  }

  // The Anki file's columns after its header: guid, Front, Back, reading,
  // phrase, meaning, ...
  const std::vector<std::vector<std::string>> anki =
      ReadAnkiFile(ReadWholeFile(dir.File("starter.tsv"))).records;
  ASSERT_EQ(anki.size(), 300u);

  const MnemosyneImport import =
      ImportIntoMnemosyne(dir.File("starter.txt"), dir.File("mnemosyne"));
  EXPECT_EQ(import.errors, std::vector<std::string>{});
  ASSERT_EQ(import.facts.size(), 300u);
  for (std::size_t i = 0; i < anki.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_GE(anki[i].size(), 6u);
    const std::string& meaning = anki[i][5].empty() ? anki[i][4] : anki[i][5];
    EXPECT_EQ(import.facts[i],
              (Fact{{"f", anki[i][1]}, {"p_1", anki[i][3]}, {"m_1", meaning}, {"n", anki[i][4]}}));
    EXPECT_FALSE(import.facts[i].at("p_1").empty());
  }
}

}  // namespace
