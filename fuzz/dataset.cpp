// The dataset file: LoadDataset on any bytes. What it loads must be a table
// the rest of the program can walk (every slot in use has its text, within
// the capacity), and written back and loaded again it must give the same
// table from a sound file.
#include "data/dataset.h"

#include <cstring>
#include <string>
#include <vector>

#include "data/gb_text.h"
#include "fuzz_target.h"

namespace {

struct Loaded {
  DatasetHeader header;
  std::vector<CharEntry> entries;  // Text points into texts
  std::vector<std::string> texts;
};

// The loaded table, checked against what the program relies on.
Loaded TakeTable() {
  FUZZ_CHECK(CharTable != nullptr);
  FUZZ_CHECK(Header.EntryCount >= 0);
  FUZZ_CHECK(Header.EntryCount <= Capacity);
  FUZZ_CHECK(Capacity <= 32767);
  Loaded loaded{Header, {}, {}};
  int known = 0;
  for (int i = 0; i < Header.EntryCount; ++i) {
    const CharEntry& entry = CharTable[i];
    FUZZ_CHECK(entry.Text != nullptr);
    if (IsKnown(entry)) ++known;
    // Every walk of a text ends at its terminator.
    const std::size_t length = std::strlen(entry.Text);
    FUZZ_CHECK(std::memchr(entry.Text, '\n', length) == nullptr);
    const int end = ForEachMixedChar(entry.Text, [](int, int) { return true; });
    FUZZ_CHECK(end >= 0 && static_cast<std::size_t>(end) <= length);
    loaded.entries.push_back(entry);
    loaded.texts.emplace_back(entry.Text);
  }
  FUZZ_CHECK(known == Header.KnownCount);
  // The free slots after the used ones are empty.
  for (int i = Header.EntryCount; i < Capacity; ++i) FUZZ_CHECK(CharTable[i].Text == nullptr);
  return loaded;
}

bool SameEntry(const CharEntry& a, const CharEntry& b) {
  return a.Code[0] == b.Code[0] && a.Code[1] == b.Code[1] && a.LastRight == b.LastRight &&
         a.Reading == b.Reading && a.RightCount == b.RightCount && a.WrongCount == b.WrongCount &&
         a.Lesson == b.Lesson && a.FirstSoundAlike == b.FirstSoundAlike;
}

}  // namespace

TAVILU_FUZZ_TARGET(dataset) {
  DosFile* file = OpenFuzzFile("FUZZ.DAT", data, size);
  const int loaded = LoadDataset(file);
  CloseFile(file);
  FUZZ_CHECK(loaded == 0 || loaded == 1);
  if (loaded != 0) {
    FUZZ_CHECK(CharTable == nullptr);
    return 0;
  }
  const Loaded first = TakeTable();

  // Written out and read again: the same header and entries, and a sound file.
  DosFile* out = OpenFile((FuzzFolder() + "/AGAIN.DAT").c_str(), OpenMode::kCreate);
  FUZZ_CHECK(out != nullptr);
  FUZZ_CHECK(WriteDatasetTo(out));
  FUZZ_CHECK(SeekFile(out, 0));
  FUZZ_CHECK(LoadDataset(out) == 0);
  CloseFile(out);
  FUZZ_CHECK(!LoadRepairs.Any());
  const Loaded second = TakeTable();
  FUZZ_CHECK(std::memcmp(&first.header, &second.header, sizeof first.header) == 0);
  FUZZ_CHECK(first.entries.size() == second.entries.size());
  for (std::size_t i = 0; i < first.entries.size(); ++i) {
    FUZZ_CHECK(SameEntry(first.entries[i], second.entries[i]));
    FUZZ_CHECK(first.texts[i] == second.texts[i]);
  }
  ReleaseCharTable();
  return 0;
}
