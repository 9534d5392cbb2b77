#include "quiz/question_kinds.h"

#include <cstring>

#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"
#include "input/input_field.h"
#include "input/pinyin_entry.h"
#include "platform/keyboard.h"
#include "screen/dual_display.h"
#include "screen/glyph_fonts.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

// The places of a question, u = MenuSpacing: the character, phrase or choice
// line from (11, 2u), the characters of PickCharacter from (5, 3u), the
// reading on row 4u, the text or meaning from (5, 6u). Everything a question
// draws stays above the next label: a line from row 2u ends above row 4u
// ("Pronunciation:"), the list of row 3u too, and the text of row 6u ends
// above the prompt.
namespace {

int U() { return MenuSpacing; }
int QuestionRow() { return 2 * U(); }
int ListRow() { return 3 * U(); }
int ReadingRow() { return 4 * U(); }
int TextRow() { return 6 * U(); }
int QuestionRows() { return ReadingRow() - QuestionRow(); }
int ListRows() { return ReadingRow() - ListRow(); }
int TextRows(int kind) { return PromptRow(kind) - TextRow(); }

const CharEntry& Asked(const Question& q) { return CharTable[q.p]; }

// A choice key: right when it is the digit of RightPosition. An extended key
// is read whole and is one wrong answer, so its scan code is never judged as
// a key of its own.
bool ReadChoiceKey(const Question& q) {
  std::uint8_t scan;
  const std::uint8_t key = ReadWholeKey(&scan);
  return key != 0 && key - '1' == q.choices.RightPosition &&
         q.choices.RightPosition < q.choices.count;
}

// Keeps the choices whose line fits `rows` rows (FitChoices) and draws that
// line from (col, row).
void ShowChoiceLine(Question& q, ChoiceLineBuilder line, int col, int row, int rows) {
  FitChoices(q, line, col, rows);
  int items = 0;
  DrawDualWithin(col, row, line(q, q.choices.count, &items), rows);
}

// Clears rows first..last from col.
void ClearRows(int col, int first, int last) {
  for (int r = first; r <= last; ++r) ClearLineFrom(col, r);
}

// The right phrase over the choice line of PickFill and PickPhrase.
void RevealPhrase(const Question& q) {
  ClearRows(0, QuestionRow() + 1, ReadingRow() - 1);
  DrawDualWithin(11, QuestionRow(), ChoicePhrase(q, q.choices.RightPosition), QuestionRows());
}

// Where the last whole character of text starts (0 for an empty text).
int LastCharacterStart(const std::string& text) {
  int last = 0;
  ForEachMixedChar(text.c_str(), [&](int at, int) {
    last = at;
    return true;
  });
  return last;
}

}  // namespace

const char* KindPrompt(int kind) {
  switch (kind) {
    case kTypeCharacter:
      return "Enter pinyin and choose right character";
    case kPickCharacter:
      return "Choose character from list.";
    case kTypeReading:
      return "Enter pinyin for this character";
    case kPickFill:
    case kPickPhrase:
      return "Pick correct phrase for this meaning";
    default:
      return "Pick correct meaning for this phrase";
  }
}

int PromptRow(int kind) { return kind == kTypeCharacter ? HelpRow : MessageRow; }

void DrawDualWithin(int col, int row, const std::string& text, int rows) {
  std::string shown = text;
  while (!shown.empty() && DualDisplayRows(col, shown.c_str()) > rows) {
    shown.resize(LastCharacterStart(shown));  // drop the last whole character
  }
  DrawDualAt(col, row, shown.c_str());
}

namespace {

constexpr int kListColumn = 5;     // PickCharacter's line, from (5, 3u)
constexpr int kPhraseColumn = 11;  // PickFill's and PickPhrase's, from (11, 2u)

// The row, counted from 0, on which DrawDualAt from col draws what follows
// text.
int NextRow(int col, const std::string& text) { return DualDisplayRows(col, text.c_str()) - 1; }

// Appends separator and item to a choice line drawn from col, keeping the
// item (the digit and its choice) on one row: when the row would end inside
// it, the row is filled with spaces and the item starts the next one, without
// the separator. An item longer than a row is appended as it is.
void AppendWhole(std::string& line, const char* separator, const std::string& item, int col) {
  const std::string joined = line + separator;
  // Everything before the item's last character.
  const std::string item_start = item.substr(0, LastCharacterStart(item));
  const bool cut = !line.empty() && NextRow(col, joined) != NextRow(col, joined + item_start);
  if (!cut || NextRow(col, item_start) != 0) {
    line = joined + item;
    return;
  }
  const int row = NextRow(col, line);
  while (NextRow(col, line) == row) line += ' ';
  line += item;
}

}  // namespace

std::string CharacterLine(const Question& q, int shown, int* items) {
  // Seven bytes a choice: the digit, ".", " ", the character, two spaces;
  // the line ends right after the last character.
  std::string line;
  int k = 0;
  for (; k < shown && k < q.choices.count; ++k) {
    std::string item(1, static_cast<char>('1' + k));
    item += ". ";
    item += static_cast<char>(q.choices.slots[k].code[0]);
    item += static_cast<char>(q.choices.slots[k].code[1]);
    AppendWhole(line, k > 0 ? "  " : "", item, kListColumn);
  }
  *items = k;
  return line;
}

std::string ChoicePhrase(const Question& q, int k) {
  const Choice& choice = q.choices.slots[k];
  if (q.kind == kPickPhrase) return PhraseOf(CharTable[choice.entry]);
  // PickFill: the asked phrase with the choice's character in its blank. A
  // phrase without a blank would read the same in every choice: the choices
  // are then the characters themselves.
  if (!PhraseHasBlank(Asked(q))) return std::string(reinterpret_cast<const char*>(choice.code), 2);
  return PhraseOf(Asked(q), choice.code);
}

std::string PhraseLine(const Question& q, int shown, int* items) {
  // Items " d. phrase" are added while the line, counted with the first
  // item's space and without the spaces that keep items whole, is shorter
  // than 80 bytes; it is drawn without that first space.
  std::string line;
  std::size_t bytes = 0;
  int k = 0;
  for (; k < shown && k < q.choices.count && bytes < 80; ++k) {
    std::string item(1, static_cast<char>('1' + k));
    item += ". ";
    item += ChoicePhrase(q, k);
    bytes += 1 + item.size();
    AppendWhole(line, k > 0 ? " " : "", item, kPhraseColumn);
  }
  *items = k;
  return line;
}

void FitChoices(Question& q, ChoiceLineBuilder line, int col, int rows) {
  ChoiceList& c = q.choices;
  for (;;) {
    int shown = 1;
    while (shown < c.count) {
      int items = 0;
      const std::string longer = line(q, shown + 1, &items);
      if (items < shown + 1 || DualDisplayRows(col, longer.c_str()) > rows) break;
      ++shown;
    }
    if (c.RightPosition < shown) {
      c.count = shown;
      return;
    }
    // The asked entry into the part that is shown; the choice it changes
    // places with is no longer offered.
    const int place = c.RightPosition % shown;
    const Choice held = c.slots[place];
    c.slots[place] = c.slots[c.RightPosition];
    c.slots[c.RightPosition] = held;
    c.RightPosition = place;
  }
}

bool TypeCharacter(Question& q, int attempt) {
  const CharEntry& e = Asked(q);
  if (attempt == 0) DrawDualWithin(5, TextRow(), e.Text, TextRows(q.kind));
  if (attempt == 1) {
    char syllable[80];
    CopyReadingSyllable(e.Reading, syllable, sizeof syllable);
    DrawTextAt(17, ReadingRow(), syllable);
  }
  std::uint8_t chosen[2] = {0, 0};
  const int result = PinyinEntry(chosen);
  // An extended key ends the entry: its scan code goes with it.
  if (result == kPinyinExtended) ReadKey();
  const bool right = result == kPinyinChosen && SameCode(chosen, e.Code);
  if (!right && attempt == 2) DrawGlyphAt(11, QuestionRow(), e.Code);
  return right;
}

bool PickCharacter(Question& q, int attempt) {
  const CharEntry& e = Asked(q);
  if (attempt == 0) {
    DrawDualWithin(5, TextRow(), e.Text, TextRows(q.kind));
    q.choices = CharacterChoices(q.p, q.choice_count, q.candidate_count);
    ShowChoiceLine(q, CharacterLine, kListColumn, ListRow(), ListRows());
  }
  const bool right = ReadChoiceKey(q);
  if (!right && attempt == 2) DrawGlyphAt(11, QuestionRow(), e.Code);
  return right;
}

bool TypeReading(Question& q, int attempt) {
  const CharEntry& e = Asked(q);
  if (attempt == 0) {
    DrawGlyphAt(11, QuestionRow(), e.Code);
    char syllable[80];
    CopyReadingSyllable(e.Reading, syllable, sizeof syllable);
    q.reading = syllable;
    if (e.RightCount < 5) DrawDualWithin(5, TextRow(), e.Text, TextRows(q.kind));
  }
  if (attempt == 2) DrawDualWithin(5, TextRow(), e.Text, TextRows(q.kind));
  char typed[10] = {};
  InputField(16, ReadingRow(), typed, sizeof typed);
  // An empty reading (one the dictionary does not have) is never matched by
  // an empty answer.
  const bool right = !q.reading.empty() && q.reading == typed;
  if (!right && attempt == 2) {
    // The field's cursor lies on the top pixel row of the row below; the
    // label of that row (Meaning, on a small screen) stays.
    ClearLineFrom(16, ReadingRow() + 1);
    DrawDualAt(16, ReadingRow(), q.reading.c_str());
  }
  return right;
}

bool PickFill(Question& q, int attempt) {
  if (attempt == 0) {
    DrawDualWithin(5, TextRow(), MeaningOf(Asked(q)), TextRows(q.kind));
    q.choices = FillChoices(q.p, q.choice_count);
    ShowChoiceLine(q, PhraseLine, kPhraseColumn, QuestionRow(), QuestionRows());
  }
  const bool right = ReadChoiceKey(q);
  if (!right && attempt == 2) RevealPhrase(q);
  return right;
}

bool PickPhrase(Question& q, int attempt) {
  if (attempt == 0) {
    DrawDualWithin(5, TextRow(), MeaningOf(Asked(q)), TextRows(q.kind));
    q.choices = PhraseChoices(q.p, q.choice_count, q.candidate_count);
    ShowChoiceLine(q, PhraseLine, kPhraseColumn, QuestionRow(), QuestionRows());
  }
  const bool right = ReadChoiceKey(q);
  if (!right && attempt == 2) RevealPhrase(q);
  return right;
}

namespace {

// "%c.  %s" with the meaning cut to the screen's width (a mark in place of
// ".  " when given).
void DrawMeaningLine(int k, const char* meaning, const char* mark) {
  std::string line(1, static_cast<char>('1' + k));
  line += mark;
  line.append(meaning, MixedFitLength(meaning, ScreenColumns - 1 - static_cast<int>(line.size())));
  DrawMixedAt(1, TextRow() + k, line.c_str());
}

}  // namespace

bool PickMeaning(Question& q, int attempt) {
  if (attempt == 0) {
    DrawDualWithin(11, QuestionRow(), PhraseOf(Asked(q)), QuestionRows());
    q.choices = MeaningChoices(q.p, q.choice_count, q.candidate_count);
    for (int k = 0; k < q.choices.count; ++k) {
      DrawMeaningLine(k, MeaningOf(CharTable[q.choices.slots[k].entry]), ".  ");
    }
  }
  const bool right = ReadChoiceKey(q);
  if (!right && attempt == 2) {
    const int k = q.choices.RightPosition;
    DrawMeaningLine(k, MeaningOf(CharTable[q.choices.slots[k].entry]), ">>>");
  }
  return right;
}

bool AskAttempt(Question& q, int attempt) {
  switch (q.kind) {
    case kTypeCharacter:
      return TypeCharacter(q, attempt);
    case kPickCharacter:
      return PickCharacter(q, attempt);
    case kTypeReading:
      return TypeReading(q, attempt);
    case kPickFill:
      return PickFill(q, attempt);
    case kPickPhrase:
      return PickPhrase(q, attempt);
    default:
      return PickMeaning(q, attempt);
  }
}

void ClearQuestionArea(int kind) {
  ClearLineFrom(11, QuestionRow());
  ClearRows(0, QuestionRow() + 1, ReadingRow() - 1);
  ClearLineFrom(16, ReadingRow());
  ClearLineFrom(16, ReadingRow() + 1);
  ClearRows(0, ReadingRow() + 1, 5 * U() - 1);
  ClearRows(0, TextRow(), PromptRow(kind) - 1);
}
