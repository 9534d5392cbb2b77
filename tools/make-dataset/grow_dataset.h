// A large dataset made from a small one, for measuring and trying the save:
// the entries of a real dataset (the starter's) repeated in order until there
// are `count`, each copy in a lesson of its own, so that every entry is one
// the editor could have made. Used by tools/make-dataset and the save
// benchmark.
#pragma once

#include <cstdint>
#include <cstring>

#include "data/dataset.h"
#include "platform/files.h"
#include "platform/memory.h"

// Loads the dataset at `source` and grows Header and CharTable to `count`
// entries (at most 32767). false when the source cannot be read, is empty, or
// memory runs out.
inline bool GrowDatasetFrom(const char* source, int count) {
  DosFile* file = OpenFile(source, OpenMode::kRead);
  if (file == nullptr) return false;
  const bool loaded = LoadDataset(file) == 0;
  CloseFile(file);
  const int have = Header.EntryCount;
  if (!loaded || have <= 0 || count <= 0 || count > 32767) return false;
  auto* table = static_cast<CharEntry*>(AllocZeroed(sizeof(CharEntry) * count));
  if (table == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    const CharEntry& from = CharTable[i % have];
    table[i] = from;
    table[i].Text = nullptr;
    table[i].Lesson = static_cast<std::int16_t>(from.Lesson + i / have);
    if (!SetEntryText(table[i], from.Text != nullptr ? from.Text : "")) return false;
  }
  ReleaseCharTable();
  CharTable = table;
  Capacity = count;
  Header.EntryCount = static_cast<std::int16_t>(count);
  return true;
}
