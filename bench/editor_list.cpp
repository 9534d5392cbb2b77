// Building the character editor's list over a table of 30,000 entries: the
// own/other rule for each entry and the scan of its leading Chinese run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "data/dataset.h"
#include "edit/edit_list.h"
#include "platform/memory.h"

static constexpr int kEntries = 30000;
static const std::uint8_t kCharacter[2] = {0xBA, 0xC3};  // 好

// A table of many characters with phrases of two to four characters and a
// meaning; about one entry in 300 is of the character, and about one in 100
// holds it in its phrase.
static void FillTable() {
  ReleaseCharTable();
  Capacity = kEntries + kSpareSlots;
  CharTable = static_cast<CharEntry*>(AllocZeroed(sizeof(CharEntry) * Capacity));
  Header.EntryCount = kEntries;
  std::uint32_t h = 12345;
  auto next = [&h] {
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    return h;
  };
  for (int i = 0; i < kEntries; ++i) {
    CharEntry& entry = CharTable[i];
    const bool own = i % 300 == 7;
    entry.Code[0] = own ? kCharacter[0] : static_cast<std::uint8_t>(0xB0 + next() % 0x28);
    entry.Code[1] = own ? kCharacter[1] : static_cast<std::uint8_t>(0xA1 + next() % 0x5E);
    entry.Reading = static_cast<std::int16_t>(own ? 300 + (i / 300) % 2 : next() % 1280);
    char text[kMaxTextBytes + 1];
    int n = 0;
    const int characters = 1 + static_cast<int>(next() % 3);
    const int own_at = i % 100 == 3 ? static_cast<int>(next() % characters) : -1;
    text[n++] = '_';
    text[n++] = '_';
    for (int c = 0; c < characters; ++c) {
      if (c == own_at) {
        text[n++] = static_cast<char>(kCharacter[0]);
        text[n++] = static_cast<char>(kCharacter[1]);
      } else {
        text[n++] = static_cast<char>(0xB0 + next() % 0x28);
        text[n++] = static_cast<char>(0xA1 + next() % 0x5E);
      }
    }
    // Half of the phrases put the entry's own character first, as "__" does.
    if (next() % 2 == 0) {
      std::memmove(text, text + 2, static_cast<std::size_t>(n - 2));
      text[n - 2] = '_';
      text[n - 1] = '_';
    }
    n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "=a meaning %d", i);
    SetEntryText(entry, text);
  }
}

static void BM_BuildEditList(benchmark::State& state) {
  FillTable();
  for (auto _ : state) {
    BuildEditList(kCharacter, 300);
    benchmark::DoNotOptimize(EditList.items.data());
  }
  state.counters["items"] = EditItemCount();
  state.SetItemsProcessed(state.iterations() * kEntries);
  ReleaseCharTable();
}
BENCHMARK(BM_BuildEditList)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
