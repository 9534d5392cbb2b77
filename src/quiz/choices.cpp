#include "quiz/choices.h"

#include <cstdlib>
#include <cstring>

#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "screen/glyph_fonts.h"

namespace {

constexpr int kSoundAlikeStart = 2000;         // the distance of an empty sound-alike slot
constexpr int kNoLikeness = 15000;             // PhraseDistance of phrases without a common sound
constexpr int kSameSound = 1302;               // what one position of the same sound takes off
constexpr std::uint16_t kEmptyPhrase = 65535;  // the distance of an empty phrase slot

// The GbCodePosition of 0xF7FE, the last code of the last row that holds
// characters.
constexpr int kLastCode = (0xF7 - 0xA1) * 94 + 93;

const std::uint8_t* Bytes(const CharEntry& entry) {
  return reinterpret_cast<const std::uint8_t*>(entry.Text);
}

// A byte that stands for a character of a phrase's sound: a GB2312 first byte
// with its second byte, or "_" (half of the entry's own character).
bool SoundPosition(const std::uint8_t* t, int i) {
  return t[i] == '_' || (t[i] >= 0x80 && t[i + 1] != 0);
}

// Whether two entries would show the same choice: the same character
// (PickCharacter), the same phrase or the same meaning (PickPhrase,
// PickMeaning).
bool SameCharacter(int a, int b) { return SameCode(CharTable[a].Code, CharTable[b].Code); }

bool SameWording(int a, int b) {
  return PhraseOf(CharTable[a]) == PhraseOf(CharTable[b]) ||
         std::strcmp(MeaningOf(CharTable[a]), MeaningOf(CharTable[b])) == 0;
}

// Whether the candidate reads differently from the asked entry and from every
// choice in list[0..k-1].
template <bool (*Same)(int, int)>
bool ReadsApart(int candidate, int asked, const int* list, int k) {
  if (Same(candidate, asked)) return false;
  for (int j = 0; j < k; ++j) {
    if (list[j] != kNoEntry && Same(candidate, list[j])) return false;
  }
  return true;
}

bool InList(const int* list, int k, int e) {
  for (int j = 0; j < k; ++j) {
    if (list[j] == e) return true;
  }
  return false;
}

// The asked entry in a random place of a list of n slots of which `filled`
// are filled: over the choice that stood there when all n are (the list is
// shuffled first when asked to), else as one choice more, so that no choice
// is dropped from a list that is short already. Returns RightPosition; *n
// becomes the number of choices.
int PlaceAsked(int* list, int filled, int* n, int asked, bool shuffle) {
  if (filled >= *n) {
    if (shuffle) ShuffleChoices(list, *n);
    const int right = RandomBelow(*n);
    list[right] = asked;
    return right;
  }
  if (shuffle) ShuffleChoices(list, filled);
  *n = filled + 1;
  const int right = RandomBelow(*n);
  list[filled] = list[right];
  list[right] = asked;
  return right;
}

ChoiceList EntryChoices(const int* list, int n, int right) {
  ChoiceList choices;
  choices.count = n;
  choices.RightPosition = right;
  for (int k = 0; k < n; ++k) {
    choices.slots[k].entry = list[k];
    choices.slots[k].code[0] = CharTable[list[k]].Code[0];
    choices.slots[k].code[1] = CharTable[list[k]].Code[1];
  }
  return choices;
}

// Puts entry e at distance d into slot j of a nearest-first list of m slots;
// the later ones move down one and the last falls out.
template <typename Distance>
void InsertNearest(int* list, Distance* distance, int m, int j, int e, Distance d) {
  for (int s = m - 1; s > j; --s) {
    list[s] = list[s - 1];
    distance[s] = distance[s - 1];
  }
  list[j] = e;
  distance[j] = d;
}

// How many of the m slots are filled, from the front.
int FilledSlots(const int* list, int m) {
  int filled = 0;
  while (filled < m && list[filled] != kNoEntry) ++filled;
  return filled;
}

int Clamp(int n) { return n < 0 ? 0 : (n > kMaxChoices ? kMaxChoices : n); }

}  // namespace

std::string PhraseOf(const CharEntry& entry, const std::uint8_t* code) {
  std::string phrase;
  const char* t = entry.Text;
  for (int i = 0; t[i] != 0 && t[i] != '=';) {
    if (t[i] == '_' && t[i + 1] == '_') {
      phrase += static_cast<char>(code[0]);
      phrase += static_cast<char>(code[1]);
      i += 2;
      continue;
    }
    const int n = MixedCharBytes(t + i);
    if (n == 0) break;  // a first byte without its pair ends the text
    phrase.append(t + i, n);
    i += n;
  }
  // A text that is only a meaning ("=good") gives it to the character
  // alone, which then stands for the phrase in a question or a choice.
  if (phrase.find_first_not_of(" \t") == std::string::npos) {
    phrase.assign(reinterpret_cast<const char*>(code), 2);
  }
  return phrase;
}

const char* MeaningOf(const CharEntry& entry) {
  const char* equals = std::strchr(entry.Text, '=');
  return equals == nullptr ? "" : equals + 1;
}

bool PhraseHasBlank(const CharEntry& entry) {
  const char* t = entry.Text;
  const char* equals = std::strchr(t, '=');
  const char* blank = std::strstr(t, "__");
  return blank != nullptr && (equals == nullptr || blank < equals);
}

int NearestSoundAlikes(int* list, int reading, int asked, int m) {
  m = Clamp(m);
  int distance[kMaxChoices];
  for (int k = 0; k < m; ++k) {
    list[k] = kNoEntry;
    distance[k] = kSoundAlikeStart;
  }
  if (m == 0) return 0;
  const int key = SoundAlikeReading(reading);
  const std::uint8_t* asked_code = CharTable[asked].Code;
  for (int e = 0; e < Header.EntryCount; ++e) {
    const int d = std::abs(SoundAlikeReading(CharTable[e].Reading) - key);
    if (d >= distance[m - 1]) continue;
    const std::uint8_t* code = CharTable[e].Code;
    if (SameCode(code, asked_code)) continue;
    int j = 0;
    while (distance[j] <= d && !(list[j] != kNoEntry && SameCode(CharTable[list[j]].Code, code))) {
      ++j;  // stops by m - 1 at the latest, whose distance is above d
    }
    if (list[j] != kNoEntry && SameCode(CharTable[list[j]].Code, code)) continue;
    InsertNearest(list, distance, m, j, e, d);
  }
  return FilledSlots(list, m);
}

PhraseKey PhraseSoundKey(int asked) {
  PhraseKey key;
  const CharEntry& entry = CharTable[asked];
  const std::uint8_t* t = Bytes(entry);
  for (int i = 0; key.length < 5 && SoundPosition(t, i); i += 2) {
    key.reading[key.length++] =
        t[i] == '_' ? SoundAlikeReading(entry.Reading) : CharacterSoundAlike(t + i);
    if (t[i + 1] == 0) break;  // a lone "_" at the very end
  }
  return key;
}

namespace {

// The sounds of the first five positions of a candidate's phrase, as
// PhraseDistance compares them: the entry's own reading for "__",
// FirstSoundAlike for its first character, the character's sound-alike line
// for the later ones; `length` positions, up to the first byte that is
// neither "_" nor the first byte of a pair.
struct PhraseSounds {
  std::int16_t sound[8] = {};  // 5..7 stay 0: eight lanes, for the scoring loop
  std::int16_t length = 0;
};

PhraseSounds SoundsOf(const CharEntry& entry) {
  PhraseSounds s;
  const std::uint8_t* c = Bytes(entry);
  bool first_character = true;
  for (int i = 0; s.length < 5 && SoundPosition(c, i); i += 2) {
    int v;
    if (c[i] == '_') {
      v = SoundAlikeReading(entry.Reading);
    } else if (first_character) {
      v = entry.FirstSoundAlike;
      first_character = false;
    } else {
      v = CharacterSoundAlike(c + i);
    }
    s.sound[s.length++] = static_cast<std::int16_t>(v);
    if (c[i + 1] == 0) break;  // a lone "_" at the very end
  }
  return s;
}

// 15000, less 1302 - the distance of the two sounds for each position both
// phrases have (the key holds one sound for each position of the asked
// phrase).
std::uint16_t Score(const PhraseSounds& s, const PhraseKey& key) {
  const int positions = s.length < key.length ? s.length : key.length;
  int score = kNoLikeness;
  // Eight lanes, those past either phrase's end counting 0: no branch on a
  // phrase's length, which differs from entry to entry, and a loop the
  // compiler turns into a few vector operations.
  for (int pos = 0; pos < 8; ++pos) {
    const int less = kSameSound - std::abs(s.sound[pos] - key.reading[pos]);
    score -= less & -static_cast<int>(pos < positions);
  }
  // A FirstSoundAlike that is no line (a damaged slot) can push the score
  // outside 16 bits; it is held at the ends instead of wrapping.
  if (score < 0) score = 0;
  if (score > 65534) score = 65534;
  return static_cast<std::uint16_t>(score);
}

// The sounds of entries 0..held_count-1 while a quiz of phrases runs.
PhraseSounds* held_sounds = nullptr;
int held_count = 0;

}  // namespace

std::uint16_t PhraseDistance(int candidate, int asked, const PhraseKey& key) {
  (void)asked;  // the key is the asked phrase's
  return Score(SoundsOf(CharTable[candidate]), key);
}

void HoldPhraseSounds(int count) {
  DropPhraseSounds();
  if (count <= 0) return;
  held_sounds = static_cast<PhraseSounds*>(AllocZeroed(sizeof(PhraseSounds) * count));
  if (held_sounds == nullptr) return;  // the texts are walked at each question instead
  for (int e = 0; e < count; ++e) held_sounds[e] = SoundsOf(CharTable[e]);
  held_count = count;
}

void DropPhraseSounds() {
  Release(held_sounds);
  held_sounds = nullptr;
  held_count = 0;
}

int NearestPhrases(int* list, int asked, const PhraseKey& key, int count, int m) {
  m = Clamp(m);
  std::uint16_t distance[kMaxChoices];
  for (int k = 0; k < m; ++k) {
    list[k] = kNoEntry;
    distance[k] = kEmptyPhrase;
  }
  if (m == 0) return 0;
  const bool held = held_sounds != nullptr && count == held_count;
  for (int e = 0; e < count; ++e) {
    if (e == asked) continue;
    const std::uint16_t d = held ? Score(held_sounds[e], key) : PhraseDistance(e, asked, key);
    // The slots are filled from the front in ascending order: when the last
    // one is filled and at most d, so are all of them.
    if (list[m - 1] != kNoEntry && distance[m - 1] <= d) continue;
    // After every filled slot whose distance is at most d.
    int j = 0;
    while (j < m && list[j] != kNoEntry && distance[j] <= d) ++j;
    if (j == m || !ReadsApart<SameWording>(e, asked, list, m)) continue;
    InsertNearest(list, distance, m, j, e, d);
  }
  return FilledSlots(list, m);
}

int RandomFill(int* list, int from, int n, int asked, int count, ChoiceTest differs) {
  // Draws as the system does, again until the entry is new; a table in which
  // few entries are left to draw is searched instead of drawn from forever.
  constexpr int kDraws = 200;
  for (int k = from; k < n; ++k) {
    auto usable = [&](int e) {
      return e != asked && !InList(list, k, e) &&
             (differs == nullptr || differs(e, asked, list, k));
    };
    int chosen = kNoEntry;
    for (int draw = 0; draw < kDraws && chosen == kNoEntry; ++draw) {
      const int e = RandomBelow(count);
      if (usable(e)) chosen = e;
    }
    if (chosen == kNoEntry) {
      const int start = RandomBelow(count);
      for (int j = 0; j < count && chosen == kNoEntry; ++j) {
        const int e = (start + j) % count;
        if (usable(e)) chosen = e;
      }
    }
    if (chosen == kNoEntry) return k;
    list[k] = chosen;
  }
  return n < from ? from : n;
}

void ShuffleChoices(int* list, int n) {
  for (int k = 0; k < n; ++k) {
    const int other = RandomBelow(n);
    const int held = list[k];
    list[k] = list[other];
    list[other] = held;
  }
}

bool MainFontHasGlyph(const std::uint8_t* code) {
  if (!IsGbPair(code) || code[0] > 0xF7) return false;
  const std::uint8_t* glyph = MainGlyph(code);
  for (int b = 0; b < kGlyphBytes; ++b) {
    if (glyph[b] != 0) return true;
  }
  return false;
}

bool (*NeighbourHasGlyph)(const std::uint8_t* code) = MainFontHasGlyph;

int NeighbourCodes(const std::uint8_t* asked_code, std::uint8_t (*codes)[2], int wanted,
                   const Choice* taken, int taken_count) {
  if (!IsGbPair(asked_code)) return 0;
  const int asked = GbCodePosition(asked_code);
  auto shows = [&](int position) {
    std::uint8_t code[2];
    GbCodeAt(position, code);
    for (int t = 0; t < taken_count; ++t) {
      if (SameCode(taken[t].code, code)) return false;
    }
    return NeighbourHasGlyph(code);
  };
  int found = 0;
  // Upwards from the asked code, in steps of 1 or 2.
  int up = asked;
  int step = 1 + RandomBelow(2);
  for (; found < wanted; ++found) {
    int next = up + step;
    while (next <= kLastCode && !shows(next)) ++next;
    if (next > kLastCode) break;
    up = next;
    GbCodeAt(up, codes[found]);
    step = 1 + RandomBelow(2);
  }
  // Past the last character: downwards from the asked code.
  int down = asked;
  for (; found < wanted; ++found) {
    int next = down - step;
    while (next >= 0 && !shows(next)) --next;
    if (next < 0) break;
    down = next;
    GbCodeAt(down, codes[found]);
    step = 1 + RandomBelow(2);
  }
  return found;
}

ChoiceList CharacterChoices(int asked, int n, int count) {
  n = Clamp(n);
  if (n == 0) return {};
  int list[kMaxChoices] = {kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry};
  const int m = 1 + RandomBelow(n - 1);
  const int sound_alikes = NearestSoundAlikes(list, CharTable[asked].Reading, asked, m);
  // Slots no sound-alike fills take random entries as the rest do.
  const int filled = RandomFill(list, sound_alikes, n, asked, count, ReadsApart<SameCharacter>);
  const int right = PlaceAsked(list, filled, &n, asked, true);
  return EntryChoices(list, n, right);
}

ChoiceList FillChoices(int asked, int n) {
  n = Clamp(n);
  if (n == 0) return {};
  int list[kMaxChoices] = {kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry};
  const int m = 1 + RandomBelow(n - 1);
  const int sound_alikes = NearestSoundAlikes(list, CharTable[asked].Reading, asked, m);
  // The sound-alikes first; the count and the right place are set below.
  ChoiceList choices = EntryChoices(list, sound_alikes, 0);
  // Slots no sound-alike fills take neighbours as the rest do.
  std::uint8_t codes[kMaxChoices][2];
  const int neighbours =
      NeighbourCodes(CharTable[asked].Code, codes, n - sound_alikes, choices.slots, sound_alikes);
  for (int k = 0; k < neighbours; ++k) {
    Choice& slot = choices.slots[sound_alikes + k];
    slot.entry = kNoEntry;
    slot.code[0] = codes[k][0];
    slot.code[1] = codes[k][1];
  }
  // Fewer characters than slots: the asked one is added, dropping none.
  const int found = sound_alikes + neighbours;
  choices.count = found < n ? found + 1 : n;
  choices.RightPosition = RandomBelow(choices.count);
  if (found < n) choices.slots[found] = choices.slots[choices.RightPosition];
  Choice& right = choices.slots[choices.RightPosition];
  right.entry = asked;
  right.code[0] = CharTable[asked].Code[0];
  right.code[1] = CharTable[asked].Code[1];
  return choices;
}

ChoiceList PhraseChoices(int asked, int n, int count) {
  n = Clamp(n);
  if (n == 0) return {};
  int list[kMaxChoices] = {kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry};
  const PhraseKey key = PhraseSoundKey(asked);
  const int found = NearestPhrases(list, asked, key, count, n);
  const int right = PlaceAsked(list, found, &n, asked, false);
  return EntryChoices(list, n, right);
}

ChoiceList MeaningChoices(int asked, int n, int count) {
  n = Clamp(n);
  if (n == 0) return {};
  int list[kMaxChoices] = {kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry, kNoEntry};
  const PhraseKey key = PhraseSoundKey(asked);
  const int m = 1 + RandomBelow(n - 1);
  const int nearest = NearestPhrases(list, asked, key, count, m);
  const int filled = RandomFill(list, nearest, n, asked, count, ReadsApart<SameWording>);
  const int right = PlaceAsked(list, filled, &n, asked, true);
  return EntryChoices(list, n, right);
}
