// The import's screen: the file name and lesson prompts, the "Adding: " row,
// the questions about readings, and the counts at the end. Every entry that
// was in the table before stays as it was: lines only ever append entries.
#include "util/import.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/dataset.h"
#include "data/entries.h"
#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"
#include "edit/edit_text.h"
#include "input/input_field.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "screen/glyph_fonts.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

namespace {

// A vocabulary list is a few hundred KB at most; a file beyond this is none.
constexpr std::int64_t kMaxImportBytes = 16 * 1024 * 1024;

struct ImportCounts {
  int characters = 0;
  int entries = 0;
  int skipped = 0;  // lines that added nothing
  int already = 0;  // lines equal to an entry already there
};

// The import stops before `line`: the row says where, so that the learner
// can go on from it, and the help row why.
void StopAt(const ImportLine& line, const char* why) {
  char where[80];
  std::snprintf(where, sizeof where,
                "Stopped at line %d: it and the lines after it were not added.", line.line_number);
  ClearRowsFrom(1);
  DrawTextAt(0, 2, where);
  ClearLineFrom(0, HelpRow);
  DrawTextAt(5, HelpRow, why);
  WaitAnyKey();
}

// The whole file, or false with the reason shown for 3 seconds. A name that
// is there but is no file to read (a folder, a FIFO that nothing writes, a
// device) is not found either, and the message says what it is.
bool ReadImportFile(const std::string& name, std::vector<std::uint8_t>* bytes) {
  DosFile* file = OpenFile(name.c_str(), OpenMode::kRead);
  const char* problem = nullptr;
  std::string not_found = "File not found!!";
  if (file == nullptr) {
    if (errno != ENOENT) not_found += std::string(" (") + SystemErrorText() + ")";
    problem = not_found.c_str();
  } else {
    const std::int64_t length = FileLength(file);
    if (length < 0 || length > kMaxImportBytes) {
      problem = "File is too large!!";
    } else {
      bytes->resize(static_cast<std::size_t>(length));
      if (ReadFile(file, bytes->data(), bytes->size()) != bytes->size())
        problem = "File not found!!";
    }
    CloseFile(file);
  }
  if (problem == nullptr) {
    // A NUL byte is in no text file of either encoding: nothing of a binary
    // file is taken.
    for (std::uint8_t b : *bytes) {
      if (b == 0) {
        problem = "Not a GB2312 or UTF-8 text file!!";
        break;
      }
    }
  }
  if (problem == nullptr) return true;
  DrawTextAt(31, MessageRow, problem);
  PauseSeconds(3);
  return false;
}

void RefuseLine(const ImportLine& line, const char* why) {
  char message[96];
  std::snprintf(message, sizeof message, "Line %d: %s, skipped. Press a key.", line.line_number,
                why);
  ClearRowsFrom(1);
  DrawTextAt(0, 2, message);
  WaitAnyKey();
}

// Asks which of several readings the character has; returns the one chosen.
int ChooseReading(const std::vector<int>& candidates) {
  DrawTextAt(0, 3, "This character found several times in dictionary.  Please pick right one.");
  // One a row from row 4, above the rows of the closing messages; in
  // columns of 20 cells where the screen is short (EGA, CGA, Hercules).
  const int rows = HelpRow - 4 > 0 ? HelpRow - 4 : 1;
  const int count = static_cast<int>(candidates.size());
  for (int i = 0; i < count; ++i) {
    const int col = 5 + 20 * (i / rows);
    const int row = 4 + i % rows;
    DrawCharAt(col, row, static_cast<char>('1' + i));
    char syllable[16];
    CopyReadingSyllable(candidates[i], syllable, sizeof syllable);
    DrawTextAt(col + 3, row, syllable);
  }
  for (;;) {
    std::uint8_t scan;
    const int key = ReadWholeKey(&scan);
    if (key >= '1' && key < '1' + count) return candidates[key - '1'];
  }
}

bool IsCandidate(const std::vector<int>& candidates, int reading) {
  for (int c : candidates) {
    if (c == reading) return true;
  }
  return false;
}

// A character with a reading as one number: its code and the whole reading,
// so that two keys are equal exactly when the codes and the readings are.
std::uint64_t PairKey(const std::uint8_t* code, int reading) {
  return std::uint64_t{code[0]} << 40 | std::uint64_t{code[1]} << 32 |
         static_cast<std::uint32_t>(reading);
}

// Adds the entries of the file's lines; false when it stopped before the
// end (the table full, or no memory for a text).
bool AddLines(ImportReader& reader, int lesson, ImportCounts* counts) {
  int d = 0;  // display position on row 0
  const CandidateIndex readings;
  // The entries of the table, and the characters with their readings: what
  // a line repeats, and whether its character is new with its reading.
  std::unordered_set<std::string> entries;
  std::unordered_set<std::uint64_t> pairs;
  entries.reserve(static_cast<std::size_t>(Header.EntryCount) * 2);
  pairs.reserve(static_cast<std::size_t>(Header.EntryCount) * 2);
  for (int i = 0; i < Header.EntryCount; ++i) {
    const CharEntry& entry = CharTable[i];
    entries.insert(EntryKey(entry.Code, entry.Reading, entry.Text));
    pairs.insert(PairKey(entry.Code, entry.Reading));
  }
  ImportLine line;
  while (reader.Next(&line)) {
    if (line.problem == ImportProblem::kComment) continue;
    if (line.problem == ImportProblem::kNoCharacter) {
      counts->skipped++;
      RefuseLine(line, "no GB2312 character at its start");
      continue;
    }
    if (line.problem == ImportProblem::kNotInGb2312) {
      counts->skipped++;
      RefuseLine(line, "a character GB2312 lacks");
      continue;
    }
    if (!TableHasRoom()) {
      StopAt(line, NoRoomMessage());
      return false;
    }

    const std::string text = ImportText(line.rest, line.code);
    const std::vector<int>& candidates = readings.Of(line.code);

    DrawMixedAt(0, 1, text.c_str());
    DrawGlyphAt(d + 8, 0, line.code);
    DrawCharAt(d + 10, 0, ',');
    d += 3;
    if (d >= 72) {
      d = 0;
      ClearLineFrom(8, 0);
    }
    ClearRowsFrom(2);

    const FilePinyin pinyin = CheckFilePinyin(line.rest);
    int kept = -1;
    bool bad_pinyin = pinyin.given && pinyin.bad;
    if (bad_pinyin) {
      // A neutral tone (no tone mark, 5 or 0) that the dictionary has no line
      // for is the character's own reading with that syllable.
      kept = NeutralToneReading(pinyin.text, line.code, candidates);
      if (kept > 0) {
        char syllable[16];
        CopyReadingSyllable(kept, syllable, sizeof syllable);
        const std::string said = "No " + pinyin.text + " in the dictionary: read as " + syllable +
                                 ", this character's own reading.";
        DrawTextAt(0, 2, said.c_str());
        bad_pinyin = false;
      } else {
        kept = -1;
        DrawTextAt(0, 2, "Can't find pinyin entry from file in dictionary.");
      }
    } else if (pinyin.reading > 0) {  // the first line stands for no reading
      if (IsCandidate(candidates, pinyin.reading)) {
        kept = pinyin.reading;
      } else {
        DrawTextAt(0, 2, "Pinyin from file, '");
        DrawTextAt(19, 2, pinyin.text.c_str());
        DrawTextAt(19 + static_cast<int>(pinyin.text.size()), 2,
                   "' not listed for this character.  Use Anyway? (Y/N)");
        std::uint8_t scan;
        const std::uint8_t key = ReadWholeKey(&scan);
        if (key == 'Y' || key == 'y') kept = pinyin.reading;
      }
    }

    int reading = -1;
    switch (DecideReading(kept, candidates, bad_pinyin, &reading)) {
      case ReadingDecision::kUse:
        break;
      case ReadingDecision::kChoose:
        reading = ChooseReading(candidates);
        break;
      case ReadingDecision::kSkipAfterKey:
        WaitAnyKey();
        break;
      case ReadingDecision::kNotInDictionary:
        DrawTextAt(0, 3,
                   "This character wasn't found in pinyin dictionary!!, Press a key to continue.");
        WaitAnyKey();
        break;
    }
    // A reading of the first line is none: such a line adds nothing.
    if (reading <= 0) {
      counts->skipped++;
      continue;
    }

    // A line the dataset holds already (the same character, reading and
    // text) adds nothing, and is counted apart.
    if (!entries.insert(EntryKey(line.code, reading, text.c_str())).second) {
      counts->already++;
      continue;
    }
    const bool new_character = pairs.count(PairKey(line.code, reading)) == 0;
    CharEntry& slot = CharTable[Header.EntryCount];
    if (!SetEntryText(slot, text.c_str())) {
      StopAt(line, kTableFullMessage);
      return false;
    }
    slot.FirstSoundAlike = static_cast<std::int16_t>(FirstSoundAlikeOf(text.c_str()));
    const int added =
        CompleteNewEntry(line.code, reading, line.lesson != kNoFileLesson ? line.lesson : lesson);
    pairs.insert(PairKey(CharTable[added].Code, CharTable[added].Reading));
    counts->entries++;
    if (new_character) counts->characters++;
  }
  return true;
}

}  // namespace

void ImportGbFile() {
  const int s = MenuSpacing;
  ImportCounts counts;
  ClearRowsFrom(4 * s + 1);
  DrawTextAt(25, 4 * s + 1, "File name to read:");
  char typed[60] = {};
  InputField(44, 4 * s + 1, typed, sizeof typed);
  std::string name = typed;
  if (name.find('.') == std::string::npos) name += ".gb";

  std::vector<std::uint8_t> bytes;
  if (ReadImportFile(name, &bytes)) {
    char prompt[64];
    std::snprintf(prompt, sizeof prompt,
                  "Lesson number for new entries (%d): ", Header.CurrentLesson);
    DrawTextAt(25, 4 * s + 2, prompt);
    char lesson_typed[4] = {};
    InputField(63, 4 * s + 2, lesson_typed, sizeof lesson_typed);
    int lesson = FieldNumber(lesson_typed);
    if (lesson < Header.CurrentLesson) lesson = Header.CurrentLesson;
    char shown[16];
    std::snprintf(shown, sizeof shown, "%d", lesson);
    DrawMixedAt(63, 4 * s + 2, shown);

    ImportReader reader(bytes.data(), bytes.size());
    const bool utf8 = reader.encoding() == ImportEncoding::kUtf8;
    const char* encoding = utf8 ? "UTF-8 text (converted to GB2312)" : "GB2312 text";
    DrawTextAt(25, 4 * s + 3, (std::string("Reading ") + encoding).c_str());
    PauseSeconds(1);

    cleardevice();
    DrawTextAt(0, 0, "Adding: ");
    try {
      AddLines(reader, lesson, &counts);
    } catch (const QuitRequest&) {
      // The window closed (or a quit signal) at a question: the entries
      // added so far are saved, and the characters they are with them.
      Header.CharacterCount = static_cast<std::int16_t>(Header.CharacterCount + counts.characters);
      throw;
    }
    char summary[96];
    if (counts.skipped == 0) {
      std::snprintf(summary, sizeof summary, "File read as %s.", encoding);
    } else {
      std::snprintf(summary, sizeof summary, "File read as %s; %d line%s added nothing.", encoding,
                    counts.skipped, counts.skipped == 1 ? "" : "s");
    }
    DrawMixedAt(0, MessageRow, summary);
  }

  Header.CharacterCount = static_cast<std::int16_t>(Header.CharacterCount + counts.characters);
  char message[96];
  std::snprintf(message, sizeof message, "%d new characters and %d new phrases added!",
                counts.characters, counts.entries);
  if (counts.already > 0) {
    const std::size_t used = std::strlen(message);
    std::snprintf(message + used, sizeof message - used, " %d %s there already.", counts.already,
                  counts.already == 1 ? "was" : "were");
  }
  DrawMixedAt(0, HelpRow, message);
  WaitAnyKey();
}
