// The choices of one quiz question over a table of 30,000 entries, on the
// real TONEPY.DIC and CCLIB.16: PickCharacter's sound-alikes and random fill
// (kind 1), PickFill's sound-alikes and neighbours (kind 3), PickPhrase's
// nearest phrases (kind 4) and PickMeaning's nearest phrases and random fill
// (kind 5), seven choices each; and one whole SelectSmallestFirst of mode 3
// over the 30,000.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "data/dataset.h"
#include "data/pinyin_dictionary.h"
#include "edit/edit_text.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "quiz/choices.h"
#include "quiz/selection.h"
#include "screen/glyph_fonts.h"

static constexpr int kEntries = 30000;
static constexpr int kChoices = 7;

// share/TONEPY.DIC and the fonts, once; false (with a message) when they are
// not there.
static bool LoadRealData(benchmark::State& state) {
  static const bool loaded = [] {
    SetShareFolder(TAVILU_SHARE_DIR);
    if (!TonepyLoaded()) return false;
    if (OpenFonts(nullptr).empty()) return true;
    std::fprintf(stderr, "share/ fonts cannot be loaded\n");
    return false;
  }();
  if (!loaded) state.SkipWithError("share/TONEPY.DIC or CCLIB.16 is not there");
  return loaded;
}

// 30,000 entries of characters of the dictionary, each with one of its
// readings, a phrase of two to four characters around "__" (about one in
// eight an ASCII phrase) and a meaning, and statistics spread as a learner's
// would be. FirstSoundAlike is set as the editor sets it.
static void FillTable() {
  ReleaseCharTable();
  Capacity = kEntries + kSpareSlots;
  CharTable = static_cast<CharEntry*>(AllocZeroed(sizeof(CharEntry) * Capacity));
  Header.EntryCount = kEntries;
  Header.QuizSize = 20;
  std::uint32_t h = 2463534242u;
  auto next = [&h] {
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    return h;
  };
  // A random character of a random line: its code and reading.
  auto character = [&](std::uint8_t* code) {
    for (;;) {
      const int line = static_cast<int>(next() % PinyinLineCount);
      const std::string chars = ReadingCharacters(line);
      if (chars.size() < 2) continue;
      const std::size_t at = 2 * (next() % (chars.size() / 2));
      code[0] = static_cast<std::uint8_t>(chars[at]);
      code[1] = static_cast<std::uint8_t>(chars[at + 1]);
      return line;
    }
  };
  for (int i = 0; i < kEntries; ++i) {
    CharEntry& entry = CharTable[i];
    entry.Reading = static_cast<std::int16_t>(character(entry.Code));
    entry.RightCount = static_cast<std::int16_t>(next() % 40);
    entry.WrongCount = static_cast<std::int16_t>(1 + next() % 20);
    entry.LastRight = static_cast<std::uint8_t>(next());
    entry.Lesson = static_cast<std::int16_t>(1 + i / 20);
    std::string text;
    if (next() % 8 == 0) {
      text = "la __ " + std::to_string(i);
    } else {
      const int before = static_cast<int>(next() % 3);
      const int after = 1 + static_cast<int>(next() % 2) - (before > 1 ? 1 : 0);
      std::uint8_t code[2];
      for (int c = 0; c < before; ++c) {
        character(code);
        text.append(reinterpret_cast<const char*>(code), 2);
      }
      text += "__";
      for (int c = 0; c < after; ++c) {
        character(code);
        text.append(reinterpret_cast<const char*>(code), 2);
      }
    }
    text += "=a meaning " + std::to_string(i);
    SetEntryText(entry, text.c_str());
    entry.FirstSoundAlike = static_cast<std::int16_t>(FirstSoundAlikeOf(entry.Text));
  }
}

// One question's list, the asked entry changing from question to question.
// With range(0) set, the phrase sounds are held as a quiz of phrases holds
// them; without, every question walks the 30,000 texts.
template <ChoiceList (*Build)(int asked, int n, int count)>
static void BM_Choices(benchmark::State& state) {
  if (!LoadRealData(state)) return;
  FillTable();
  if (state.range(0) != 0) HoldPhraseSounds(kEntries);
  SeedRandom(7);
  int asked = 0;
  int shown = 0;
  for (auto _ : state) {
    const ChoiceList list = Build(asked, kChoices, kEntries);
    benchmark::DoNotOptimize(list.slots[0].entry);
    shown += list.count;
    asked = (asked + 7919) % kEntries;
  }
  state.counters["choices"] =
      benchmark::Counter(static_cast<double>(shown), benchmark::Counter::kAvgIterations);
  DropPhraseSounds();
  ReleaseCharTable();
}

static ChoiceList Kind1(int asked, int n, int count) { return CharacterChoices(asked, n, count); }
static ChoiceList Kind3(int asked, int n, int) { return FillChoices(asked, n); }
static ChoiceList Kind4(int asked, int n, int count) { return PhraseChoices(asked, n, count); }
static ChoiceList Kind5(int asked, int n, int count) { return MeaningChoices(asked, n, count); }

BENCHMARK(BM_Choices<Kind1>)->Name("PickCharacter_choices")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Choices<Kind3>)->Name("PickFill_choices")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Choices<Kind4>)
    ->Name("PickPhrase_choices")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Choices<Kind5>)
    ->Name("PickMeaning_choices")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

// What a quiz of phrases takes once, before its first question.
static void BM_HoldPhraseSounds(benchmark::State& state) {
  if (!LoadRealData(state)) return;
  FillTable();
  for (auto _ : state) HoldPhraseSounds(kEntries);
  DropPhraseSounds();
  ReleaseCharTable();
}
BENCHMARK(BM_HoldPhraseSounds)->Unit(benchmark::kMicrosecond);

// Mode 3's selection: QuizSize passes over the 30,000 by the success key.
// Every pass scans the rest of the table whatever its order, so running it
// again on the order the last run left costs the same.
static void BM_SelectSmallestFirst(benchmark::State& state) {
  if (!LoadRealData(state)) return;
  FillTable();
  Header.QuizSize = static_cast<std::int16_t>(state.range(0));
  for (auto _ : state) {
    SelectSmallestFirst(SuccessKey, kEntries);
    benchmark::DoNotOptimize(CharTable[0].RightCount);
  }
  ReleaseCharTable();
}
BENCHMARK(BM_SelectSmallestFirst)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
