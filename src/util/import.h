// Reading new entries from a text file, one entry a line: the character, a
// separator, its pinyin, a comma, and the entry's text. The file is GB2312 as
// the system has always read it, or UTF-8 (with pinyin in tone marks or tone
// digits), which is converted to GB2312 first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Utilities item 3: asks for the file and the lesson, adds the entries, shows
// the counts and waits for a key.
void ImportGbFile();

enum class ImportEncoding { kGb2312, kUtf8 };

// The UTF-8 byte-order mark.
inline constexpr std::uint8_t kBom[] = {0xEF, 0xBB, 0xBF};

// One code point of UTF-8 at s (n bytes left): its value and length, or
// length 0 when the bytes are no valid UTF-8 (an overlong form, a surrogate,
// past U+10FFFF, or cut short).
int DecodeUtf8(const std::uint8_t* s, std::size_t n, std::uint32_t* cp);

// UTF-8 when the bytes start with the UTF-8 byte-order mark, or when they are
// valid UTF-8 holding multi-byte sequences and not valid GB2312; GB2312
// otherwise. *skip is the length of the byte-order mark (0 or 3).
ImportEncoding DetectImportEncoding(const std::uint8_t* data, std::size_t size, std::size_t* skip);
bool IsGb2312Text(const std::uint8_t* data, std::size_t size);
// Valid UTF-8 (no overlong forms, no surrogates) with at least one multi-byte
// sequence.
bool IsMultibyteUtf8(const std::uint8_t* data, std::size_t size);

// A character an entry may hold: a GB2312 hanzi (rows 0xB0..0xF7, the cells
// GB2312 fills), which both 16x16 fonts hold.
bool IsImportableCharacter(const std::uint8_t* code);

// UTF-8 to GB2312 through iconv; false when the text holds a character
// GB2312 lacks (or is no valid UTF-8).
bool Utf8ToGb2312(const std::string& utf8, std::string* gb);
// GB2312 to UTF-8 through iconv; false when the bytes are no GB2312.
bool Gb2312ToUtf8(const std::string& gb, std::string* utf8);

// A syllable as written in today's files (UTF-8: tone marks, composed or
// combining, or a tone digit; ü or v or u:, either case) in the spelling of
// TONEPY.DIC with its tone digit: "Zhōng" is zhong1, "lǜ" and "lv4" are lu:4,
// a syllable without mark or digit has the neutral tone 5. false when it is
// no syllable (other characters, several tones).
bool ToneDigitPinyin(const std::string& written, std::string* syllable);
// The other way: a TONEPY.DIC syllable ("zhong1") in tone marks, UTF-8
// ("zhōng"); the neutral tone has no mark; a syllable without a vowel keeps
// its digit ("m2").
std::string ToneMarkPinyin(const char* syllable);

// One line of an import file as the reader hands it on.
enum class ImportProblem {
  kNone,
  kComment,      // a line starting with '#' (a header of a flashcard file): skipped silently
  kNoCharacter,  // the line does not start with a GB2312 character the fonts hold
  kNotInGb2312,  // a UTF-8 line holding a character GB2312 lacks
};

constexpr int kImportRestBytes = 159;  // the rest of a line after the character
constexpr int kNoFileLesson = -32768 - 1;

struct ImportLine {
  int line_number = 0;  // the file's line (from 1) where the entry starts
  ImportProblem problem = ImportProblem::kNone;
  std::uint8_t code[2] = {0, 0};
  // Separator, pinyin, comma, text: at most kImportRestBytes bytes, without
  // the line ends at its end; GB2312.
  std::string rest;
  int lesson = kNoFileLesson;  // the lesson column of a tab-separated line
};

// Where the fields of a tab-separated line are: column numbers from 0, -1
// for a part the file does not hold. Without a header that names them the
// columns are character, reading, phrase, meaning, lesson; a flashcard file
// whose "#columns:" header names them ("character" or "Front", "reading",
// "phrase", "meaning", "lesson") has them where it says; a vocabulary list in
// the order of a flashcard program's vocabulary cards (character, reading,
// meaning, phrase, lesson: Tavilu's Mnemosyne export) is told by its lines.
struct TabColumns {
  int character = 0;
  int reading = 1;
  int phrase = 2;
  int meaning = 3;
  int lesson = 4;
  // The meaning column comes before the phrase, and stands in for what the
  // program needs there: a meaning that is the phrase again is none, and the
  // character alone with no phrase is an empty text. Such a file quotes
  // nothing: a '"' is part of its field.
  bool meaning_first = false;
  bool named = false;  // from a header: any line with a tab is an entry's
};

// The lines of an import file, read from memory.
class ImportReader {
 public:
  ImportReader(const std::uint8_t* data, std::size_t size);
  ImportEncoding encoding() const { return encoding_; }
  // The next line; false at the end of the file.
  bool Next(ImportLine* line);

 private:
  // Skips the white space before an entry and takes its line: [begin, end)
  // up to the next line feed or the end of the file; false at the end.
  bool NextSpan(ImportLine* line, std::size_t* begin, std::size_t* end);
  bool NextGb(ImportLine* line);
  bool NextUtf8(ImportLine* line);
  // Finds from the lines whether the file's tab-separated lines put the
  // meaning before the phrase.
  void FindTabOrder();
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  int line_number_ = 1;
  ImportEncoding encoding_;
  TabColumns columns_;
};

// The columns a "#columns:" header line names (the line without its line
// end); false when it names no character column.
bool ColumnsFromHeader(const std::string& header, TabColumns* columns);

// A UTF-8 line (without its line end, leading white space skipped) as the
// GB2312 line the reader parses: "中 zhōng,中国=China" becomes the character,
// a blank, zhong1, a comma and the text; a tab-separated line becomes the
// same with the phrase and "=" and the meaning (from the columns given) as
// its text, and *lesson its lesson column. false when a character of it is
// not in GB2312.
bool Utf8LineToGb(const std::string& line, std::string* gb, int* lesson,
                  const TabColumns& columns = TabColumns{});

// What the pinyin part of a line's rest says.
struct FilePinyin {
  bool given = false;  // the line has a pinyin part
  bool bad = false;    // ... that the dictionary has no line for, or that is too long
  int reading = -1;    // the dictionary line found, -1 when none
  std::string text;    // the pinyin as written in the file
};
FilePinyin CheckFilePinyin(const std::string& rest);

// The entry's text: the rest after the first comma that follows the
// separator; empty when there is none. Bytes that are no ASCII character and
// no GB2312 pair (a damaged file) become '?', control characters blanks; the
// character becomes "__"; the result is cut to 78 bytes between characters.
std::string ImportText(const std::string& rest, const std::uint8_t* code);

// The readings of a character: the dictionary lines that list it at a
// character boundary, in line order, at most 20.
std::vector<int> CandidateReadings(const std::uint8_t* code);

// The candidates of every character at once, for a whole file: one pass over
// the dictionary instead of one a line. Of(code) is CandidateReadings(code).
class CandidateIndex {
 public:
  CandidateIndex();
  const std::vector<int>& Of(const std::uint8_t* code) const;

 private:
  std::vector<std::vector<int>> by_code_;  // by the code's place in GB2312
};

// The character's own reading for a pinyin that names no dictionary line
// because its tone is the neutral one, written as none, 5 or 0 ("hou" for
// 候 in 时候 shíhou): of the candidates with the same syllable, the one whose
// line lists the character earliest (its commonest reading there); -1 when
// the pinyin has another tone or no candidate has its syllable.
int NeutralToneReading(const std::string& pinyin, const std::uint8_t* code,
                       const std::vector<int>& candidates);

enum class ReadingDecision {
  kUse,              // the reading is decided
  kChoose,           // several candidates: the learner picks one
  kSkipAfterKey,     // one candidate and a bad file pinyin: a key, nothing added
  kNotInDictionary,  // no candidate: the message, a key, nothing added
};
// The decision table of a line: `kept` is the file's reading when it stands
// (listed for the character, or accepted), -1 otherwise.
ReadingDecision DecideReading(int kept, const std::vector<int>& candidates, bool bad_pinyin,
                              int* reading);
