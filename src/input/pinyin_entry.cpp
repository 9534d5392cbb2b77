// Pinyin entry on the message row: letters and a tone are typed after the
// label 拼音, the dictionary line of that reading is looked up, and one of its
// characters is chosen from a list shown ten to a page.
#include "input/pinyin_entry.h"

#include <cstdint>
#include <cstring>

#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

std::int16_t ChosenReading = 0;
void (*ReadingTyped)(int reading) = nullptr;
std::uint8_t LastChosenCharacter[2] = {0, 0};

// The line LastChosenCharacter was chosen from: Ctrl+R hands it back as
// ChosenReading with the character, whatever was looked up since.
static std::int16_t last_chosen_reading = 0;

static constexpr char kLabelPinyin[] = "\xC6\xB4\xD2\xF4";   // 拼音
static constexpr char kLabelEnglish[] = "\xD3\xA2\xCE\xC4";  // 英文

static constexpr std::uint8_t kKeyCtrlR = 18;
static constexpr int kMaxLetters = 6;
static constexpr int kKeyBytes = 8;  // 6 letters, the tone digit, a tab
static constexpr int kPageChoices = 10;
static constexpr int kFirstLetterColumn = 4;  // right after the label
static constexpr int kListColumn = 11;

// A candidate is a whole GB2312 pair; a lone byte before the line's end (a
// damaged line) is no candidate, so nothing past the line is ever read.
static bool CandidateExists(const char* candidates, int index) {
  const char* c = candidates + 2 * index;
  return c[0] != '\0' && c[1] != '\0';
}

static bool IsPinyinLetter(int k) { return (k >= 'a' && k <= 'z') || k == ':'; }
static bool IsDigit(int k) { return k >= '0' && k <= '9'; }
static bool IsTone(int k) { return k >= '1' && k <= '5'; }

static int LeaveEntry(int result) {
  DrawMixedAt(0, MessageRow, kLabelEnglish);
  return result;
}

// The page of candidates from p on, with its marks: '<' when pages come
// before, '>' when more follow. Returns the number of choices on the page.
static int ShowCandidatePage(const char* candidates, int p, bool* more_follow) {
  char list[3 + kPageChoices * 6 + 1];
  int length = 3;
  int j = 0;
  while (j < kPageChoices && CandidateExists(candidates, p + j)) {
    const char* c = candidates + 2 * (p + j);
    list[length++] = static_cast<char>('0' + j);
    list[length++] = '.';
    list[length++] = c[0];
    list[length++] = c[1];
    list[length++] = ' ';
    list[length++] = ' ';
    ++j;
  }
  list[length] = '\0';
  *more_follow = CandidateExists(candidates, p + j);
  list[0] = p > 0 ? '<' : ' ';
  list[1] = *more_follow ? '>' : ' ';
  list[2] = ' ';
  DrawMixedAt(kListColumn, MessageRow, list);
  return j;
}

// Runs the candidate list of the found line until a choice is made (true, the
// code in out) or Backspace or Esc leaves it (false, that key in *key).
static bool RunCandidateList(const char* candidates, std::uint8_t* out, int* key) {
  int p = 0;
  for (;;) {
    bool more_follow = false;
    const int choices = ShowCandidatePage(candidates, p, &more_follow);
    int d = ReadKey();
    if (d == 0) {
      // An extended key inside the list: its scan code goes, the key counts as Esc.
      ReadKey();
      d = kKeyEsc;
    }
    if (d >= '0' && d < '0' + choices) {
      const char* c = candidates + 2 * (p + (d - '0'));
      out[0] = static_cast<std::uint8_t>(c[0]);
      out[1] = static_cast<std::uint8_t>(c[1]);
      LastChosenCharacter[0] = out[0];
      LastChosenCharacter[1] = out[1];
      last_chosen_reading = ChosenReading;
      return true;
    }
    if ((d == '>' || d == '.') && more_follow) p += kPageChoices;
    if ((d == '<' || d == ',') && p > 0) p -= kPageChoices;
    if (d == kKeyBackspace || d == kKeyEsc) {
      *key = d;
      return false;
    }
  }
}

int PinyinEntry(std::uint8_t* out) {
  char key[kKeyBytes] = {};
  int n = 0;
  out[0] = 0;
  ClearLineFrom(0, MessageRow);
  DrawMixedAt(0, MessageRow, kLabelPinyin);
  const int rule_y = 16 * MessageRow - 4;
  line(0, rule_y, getmaxx(), rule_y);

  for (;;) {
    int k = ReadKey();
    if (k >= 'A' && k <= 'Z') k = k - 'A' + 'a';
    if (k == 0) return LeaveEntry(kPinyinExtended);
    // Control keys other than these four mean nothing here. Handed back as
    // keys, Ctrl+A and Ctrl+B would read as the results "chosen" and
    // "extended key" to every caller.
    if (k < 0x20 && k != kKeyBackspace && k != kKeyEnter && k != kKeyEsc && k != kKeyCtrlR)
      continue;

    if (IsPinyinLetter(k) && n < kMaxLetters) {
      key[n] = static_cast<char>(k);
      DrawCharAt(n + kFirstLetterColumn, MessageRow, static_cast<char>(k));
      ++n;
      continue;
    }
    if (IsTone(k)) {
      key[n] = static_cast<char>(k);
      key[n + 1] = '\t';
      DrawCharAt(n + kFirstLetterColumn, MessageRow, static_cast<char>(k));
      const int found = FindSyllable(key);
      if (found < 0) {
        // No such reading: the digit goes, the letters stay.
        key[n] = '\0';
        key[n + 1] = '\0';
        ClearLineFrom(n + kFirstLetterColumn, MessageRow);
        continue;
      }
      ChosenReading = static_cast<std::int16_t>(found);
      if (ReadingTyped != nullptr) ReadingTyped(found);
      ++n;  // the digit now counts as typed
      if (RunCandidateList(ReadingCharacters(found), out, &k)) return LeaveEntry(kPinyinChosen);
      // Backspace or Esc left the list: handled below as typed here.
    }

    if (k == kKeyEnter) return LeaveEntry(kPinyinEnter);
    if (k == kKeyBackspace) {
      if (n == 0) return LeaveEntry(kPinyinBackspace);
      --n;
      std::memset(key + n, 0, kKeyBytes - n);
      ClearLineFrom(n + kFirstLetterColumn, MessageRow);
      continue;
    }
    if (k == kKeyEsc) {
      if (n == 0) return LeaveEntry(kPinyinEsc);
      std::memset(key, 0, kKeyBytes);
      n = 0;
      ClearLineFrom(kFirstLetterColumn, MessageRow);
      continue;
    }
    if (k == kKeyCtrlR) {
      // Before the first choice of the run there is nothing to repeat: the
      // key is ignored and the entry goes on.
      if (!IsGbPair(LastChosenCharacter)) continue;
      out[0] = LastChosenCharacter[0];
      out[1] = LastChosenCharacter[1];
      // The reading is the one the character was chosen with, not that of a
      // syllable looked up since and left without a choice.
      ChosenReading = last_chosen_reading;
      return kPinyinChosen;  // the message row keeps what it shows
    }
    // Letters past the sixth, digits that are no tone, a tone that found nothing.
    if (IsPinyinLetter(k) || IsDigit(k)) continue;
    return LeaveEntry(k);
  }
}
