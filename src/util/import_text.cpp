// The pure part of the import: the encodings, the pinyin in tone marks, the
// line reader, and what a line's rest says (its pinyin, its text, the
// reading it gets). The screen of the import is import.cpp.
#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "data/dataset.h"
#include "data/gb_text.h"
#include "data/pinyin_dictionary.h"
#include "input/input_field.h"
#include "util/import.h"

namespace {

constexpr int kMaxCandidates = 20;
constexpr int kPinyinWindow = 8;  // bytes after the separator that hold the pinyin and its comma

bool IsImportSpace(std::uint8_t b) {
  // 0x1A ends the text of many DOS files.
  return b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == '\f' || b == '\v' || b == 0x1A;
}

}  // namespace

int DecodeUtf8(const std::uint8_t* s, std::size_t n, std::uint32_t* cp) {
  if (n == 0) return 0;
  const std::uint8_t b = s[0];
  if (b < 0x80) {
    *cp = b;
    return 1;
  }
  int length = 0;
  std::uint32_t value = 0;
  std::uint32_t lowest = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    value = b & 0x1F;
    lowest = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    value = b & 0x0F;
    lowest = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    value = b & 0x07;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (n < static_cast<std::size_t>(length)) return 0;
  for (int i = 1; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (s[i] & 0x3F);
  }
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return length;
}

namespace {

bool Convert(const char* to, const char* from, const std::string& in, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input = in;
  std::string result(in.size() * 4 + 16, '\0');
  char* in_p = input.data();
  std::size_t in_left = input.size();
  char* out_p = result.data();
  std::size_t out_left = result.size();
  const std::size_t done = iconv(cd, &in_p, &in_left, &out_p, &out_left);
  bool ok = done != static_cast<std::size_t>(-1) && in_left == 0;
  if (ok) ok = iconv(cd, nullptr, nullptr, &out_p, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) return false;
  result.resize(result.size() - out_left);
  *out = result;
  return true;
}

// Tone-marked vowels: the code point, the plain letter ('v' for ü), the tone.
struct MarkedVowel {
  std::uint32_t cp;
  char letter;
  char tone;
};
constexpr MarkedVowel kMarkedVowels[] = {
    {0x0101, 'a', '1'}, {0x00E1, 'a', '2'}, {0x01CE, 'a', '3'}, {0x00E0, 'a', '4'},
    {0x0113, 'e', '1'}, {0x00E9, 'e', '2'}, {0x011B, 'e', '3'}, {0x00E8, 'e', '4'},
    {0x012B, 'i', '1'}, {0x00ED, 'i', '2'}, {0x01D0, 'i', '3'}, {0x00EC, 'i', '4'},
    {0x014D, 'o', '1'}, {0x00F3, 'o', '2'}, {0x01D2, 'o', '3'}, {0x00F2, 'o', '4'},
    {0x016B, 'u', '1'}, {0x00FA, 'u', '2'}, {0x01D4, 'u', '3'}, {0x00F9, 'u', '4'},
    {0x01D6, 'v', '1'}, {0x01D8, 'v', '2'}, {0x01DA, 'v', '3'}, {0x01DC, 'v', '4'},
    {0x0100, 'a', '1'}, {0x00C1, 'a', '2'}, {0x01CD, 'a', '3'}, {0x00C0, 'a', '4'},
    {0x0112, 'e', '1'}, {0x00C9, 'e', '2'}, {0x011A, 'e', '3'}, {0x00C8, 'e', '4'},
    {0x012A, 'i', '1'}, {0x00CD, 'i', '2'}, {0x01CF, 'i', '3'}, {0x00CC, 'i', '4'},
    {0x014C, 'o', '1'}, {0x00D3, 'o', '2'}, {0x01D1, 'o', '3'}, {0x00D2, 'o', '4'},
    {0x016A, 'u', '1'}, {0x00DA, 'u', '2'}, {0x01D3, 'u', '3'}, {0x00D9, 'u', '4'},
    {0x01D5, 'v', '1'}, {0x01D7, 'v', '2'}, {0x01D9, 'v', '3'}, {0x01DB, 'v', '4'},
    {0x00FC, 'v', 0},   {0x00DC, 'v', 0},   {0x0144, 'n', '2'}, {0x0148, 'n', '3'},
    {0x01F9, 'n', '4'}, {0x0143, 'n', '2'}, {0x0147, 'n', '3'}, {0x01F8, 'n', '4'},
    {0x1E3F, 'm', '2'}, {0x1E3E, 'm', '2'},
};

// Combining tone marks after a vowel.
char CombiningTone(std::uint32_t cp) {
  switch (cp) {
    case 0x0304:
      return '1';
    case 0x0301:
      return '2';
    case 0x030C:
      return '3';
    case 0x0300:
      return '4';
    default:
      return 0;
  }
}

void AppendUtf8(std::uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Trimmed(const std::string& s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// The bytes of the first UTF-8 character of s (1 for a byte that is none).
std::size_t FirstUtf8Length(const std::string& s) {
  std::uint32_t cp;
  const int n = DecodeUtf8(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), &cp);
  return n > 0 ? static_cast<std::size_t>(n) : 1;
}

// An optional sign and one digit or more, nothing else.
bool IsWholeNumber(const std::string& s) {
  std::size_t i = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// A field of a tab-separated line as flashcard programs quote it: one that
// starts and ends with '"' holds the text between, with "" for each '"'.
std::string Unquoted(const std::string& field) {
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return field;
  std::string text;
  for (std::size_t i = 1; i + 1 < field.size(); ++i) {
    text += field[i];
    if (field[i] == '"' && field[i + 1] == '"' && i + 2 < field.size()) ++i;
  }
  return text;
}

// The fields between the tabs; quoted fields unquoted unless `quoting` is
// off (a format with no quoting, where '"' is a character like any other).
std::vector<std::string> SplitTabs(const std::string& s, bool quoting = true) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (;;) {
    const std::size_t tab = s.find('\t', at);
    const std::string field = s.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
    fields.push_back(quoting ? Unquoted(field) : field);
    if (tab == std::string::npos) return fields;
    at = tab + 1;
  }
}

// Whether UTF-8 text holds a Chinese character (a CJK ideograph).
bool HoldsChinese(const std::string& utf8) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = 0;
    const int n = DecodeUtf8(s + i, utf8.size() - i, &cp);
    if (n == 0) return false;
    if ((cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || cp >= 0x20000) {
      return true;
    }
    i += static_cast<std::size_t>(n);
  }
  return false;
}

// A pinyin as the dictionary spells it, or as written when it is none (it
// is then reported as not in the dictionary).
std::string PinyinForLine(const std::string& written) {
  std::string syllable;
  if (ToneDigitPinyin(written, &syllable)) return syllable;
  std::string gb;
  return Utf8ToGb2312(written, &gb) ? gb : std::string("?");
}

}  // namespace

bool IsGb2312Text(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] < 0x80) continue;
    if (i + 1 >= size || data[i] > 0xF7 || !IsGbPair(data + i)) return false;
    ++i;
  }
  return true;
}

bool IsMultibyteUtf8(const std::uint8_t* data, std::size_t size) {
  bool multibyte = false;
  for (std::size_t i = 0; i < size;) {
    std::uint32_t cp;
    const int n = DecodeUtf8(data + i, size - i, &cp);
    if (n == 0) return false;
    if (n > 1) multibyte = true;
    i += static_cast<std::size_t>(n);
  }
  return multibyte;
}

ImportEncoding DetectImportEncoding(const std::uint8_t* data, std::size_t size, std::size_t* skip) {
  *skip = 0;
  if (size >= 3 && std::memcmp(data, kBom, 3) == 0) {
    *skip = 3;
    return ImportEncoding::kUtf8;
  }
  if (IsMultibyteUtf8(data, size) && !IsGb2312Text(data, size)) return ImportEncoding::kUtf8;
  return ImportEncoding::kGb2312;
}

bool IsImportableCharacter(const std::uint8_t* code) {
  if (code[0] < 0xB0 || code[0] > 0xF7 || code[1] < 0xA1 || code[1] > 0xFE) return false;
  // Row 55 of GB2312 ends at its 89th cell.
  return !(code[0] == 0xD7 && code[1] > 0xF9);
}

bool Utf8ToGb2312(const std::string& utf8, std::string* gb) {
  return Convert("GB2312", "UTF-8", utf8, gb);
}

bool Gb2312ToUtf8(const std::string& gb, std::string* utf8) {
  return Convert("UTF-8", "GB2312", gb, utf8);
}

bool ToneDigitPinyin(const std::string& written, std::string* syllable) {
  const std::string w = Trimmed(written);
  const auto* s = reinterpret_cast<const std::uint8_t*>(w.data());
  std::string letters;
  char tone = 0;
  auto set_tone = [&tone](char t) {
    if (tone != 0) return false;
    tone = t;
    return true;
  };
  bool digit_seen = false;
  for (std::size_t i = 0; i < w.size();) {
    std::uint32_t cp;
    const int n = DecodeUtf8(s + i, w.size() - i, &cp);
    if (n == 0 || digit_seen) return false;  // a digit ends the syllable
    i += static_cast<std::size_t>(n);
    if (cp >= 'A' && cp <= 'Z') cp += 'a' - 'A';
    if (cp == 'v') {
      letters += "u:";
    } else if (cp >= 'a' && cp <= 'z') {
      letters += static_cast<char>(cp);
    } else if (cp == ':' && !letters.empty() && letters.back() == 'u') {
      letters += ':';
    } else if (cp >= '1' && cp <= '5') {
      if (!set_tone(static_cast<char>(cp))) return false;
      digit_seen = true;
    } else if (const char t = CombiningTone(cp); t != 0) {
      if (letters.empty() || !set_tone(t)) return false;
    } else if (cp == 0x0308) {  // a combining diaeresis: u becomes ü
      if (letters.empty() || letters.back() != 'u') return false;
      letters += ':';
    } else {
      const MarkedVowel* found = nullptr;
      for (const MarkedVowel& v : kMarkedVowels) {
        if (v.cp == cp) found = &v;
      }
      if (found == nullptr) return false;
      letters += found->letter == 'v' ? std::string("u:") : std::string(1, found->letter);
      if (found->tone != 0 && !set_tone(found->tone)) return false;
    }
  }
  if (letters.empty() || letters.size() > 6) return false;
  *syllable = letters + (tone != 0 ? tone : '5');
  return true;
}

std::string ToneMarkPinyin(const char* syllable) {
  std::string s = syllable;
  char tone = 0;
  if (!s.empty() && s.back() >= '1' && s.back() <= '5') {
    tone = s.back();
    s.pop_back();
  }
  // Letters, with ü for u:.
  std::vector<std::uint32_t> letters;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == 'u' && i + 1 < s.size() && s[i + 1] == ':') {
      letters.push_back(0x00FC);
      ++i;
    } else {
      letters.push_back(static_cast<unsigned char>(s[i]));
    }
  }
  auto is_vowel = [](std::uint32_t c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 0x00FC;
  };
  int mark = -1;
  for (std::size_t i = 0; i < letters.size() && mark < 0; ++i) {
    if (letters[i] == 'a' || letters[i] == 'e') mark = static_cast<int>(i);
  }
  for (std::size_t i = 0; i + 1 < letters.size() && mark < 0; ++i) {
    if (letters[i] == 'o' && letters[i + 1] == 'u') mark = static_cast<int>(i);
  }
  for (std::size_t i = letters.size(); i > 0 && mark < 0; --i) {
    if (is_vowel(letters[i - 1])) mark = static_cast<int>(i - 1);
  }
  std::string out;
  if (tone != 0 && tone != '5' && mark < 0) return syllable;  // no vowel: m2, ng4
  for (std::size_t i = 0; i < letters.size(); ++i) {
    std::uint32_t c = letters[i];
    if (static_cast<int>(i) == mark && tone >= '1' && tone <= '4') {
      const char plain = c == 0x00FC ? 'v' : static_cast<char>(c);
      for (const MarkedVowel& v : kMarkedVowels) {
        if (v.letter == plain && v.tone == tone) {
          c = v.cp;
          break;
        }
      }
    }
    AppendUtf8(c, &out);
  }
  return out;
}

bool ColumnsFromHeader(const std::string& header, TabColumns* columns) {
  static const char kPrefix[] = "#columns:";
  if (header.compare(0, sizeof kPrefix - 1, kPrefix) != 0) return false;
  TabColumns found;
  found.character = found.reading = found.phrase = found.meaning = found.lesson = -1;
  const std::vector<std::string> names = SplitTabs(header.substr(sizeof kPrefix - 1));
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    std::string name = Trimmed(names[i]);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((name == "character" || name == "front") && found.character < 0) found.character = i;
    if (name == "reading" && found.reading < 0) found.reading = i;
    if (name == "phrase" && found.phrase < 0) found.phrase = i;
    if (name == "meaning" && found.meaning < 0) found.meaning = i;
    if (name == "lesson" && found.lesson < 0) found.lesson = i;
  }
  if (found.character < 0) return false;
  found.named = true;
  *columns = found;
  return true;
}

bool Utf8LineToGb(const std::string& line, std::string* gb, int* lesson,
                  const TabColumns& columns) {
  *lesson = kNoFileLesson;
  const std::size_t first = FirstUtf8Length(line);
  const std::string after = line.substr(first);
  // A flashcard file's line: tab-separated fields where its header names
  // them, else the character, a tab, the reading, a tab and more.
  const bool tabbed = columns.named ? line.find('\t') != std::string::npos
                                    : !after.empty() && after[0] == '\t' &&
                                          after.find('\t', 1) != std::string::npos;
  if (tabbed) {
    // A vocabulary card's order is Mnemosyne's, which quotes nothing.
    const std::vector<std::string> fields = SplitTabs(line, !columns.meaning_first);
    auto field = [&fields](int i) {
      return i >= 0 && i < static_cast<int>(fields.size()) ? fields[i] : std::string();
    };
    const std::string written = Trimmed(field(columns.character));
    const std::string character_utf8 = written.substr(0, FirstUtf8Length(written));
    std::string character;
    if (character_utf8.empty() || !Utf8ToGb2312(character_utf8, &character)) return false;
    const std::string pinyin = Trimmed(field(columns.reading));
    std::string phrase = field(columns.phrase);
    std::string meaning = field(columns.meaning);
    if (columns.meaning_first) {
      // What a program that needs a meaning was given in its place.
      if (meaning == phrase || (phrase.empty() && Trimmed(meaning) == character_utf8)) {
        meaning.clear();
      }
    }
    // A meaning without a phrase keeps its "=", as the export wrote it.
    if (!meaning.empty()) phrase += "=" + meaning;
    std::string text;
    if (!Utf8ToGb2312(phrase, &text)) return false;
    // The lesson column counts only when it is a number: another program's
    // fifth column (tags, a level) leaves the lesson chosen for the file.
    const std::string lesson_field = Trimmed(field(columns.lesson));
    if (IsWholeNumber(lesson_field)) *lesson = FieldNumber(lesson_field.c_str());
    *gb = character + " " + (pinyin.empty() ? "" : PinyinForLine(pinyin)) + "," + text;
    return true;
  }

  std::string character;
  if (!Utf8ToGb2312(line.substr(0, first), &character)) return false;
  // The character, a separator, the pinyin, a comma, the text.
  if (after.empty()) {
    *gb = character;
    return true;
  }
  const std::size_t separator = FirstUtf8Length(after);
  const std::string sep = separator == 1 ? after.substr(0, 1) : std::string(" ");
  const std::string rest = after.substr(separator);
  const std::size_t comma = rest.find(',');
  const std::string pinyin = Trimmed(rest.substr(0, comma));
  std::string out = character + sep + (pinyin.empty() ? "" : PinyinForLine(pinyin));
  if (comma != std::string::npos) {
    std::string text;
    if (!Utf8ToGb2312(rest.substr(comma + 1), &text)) return false;
    out += "," + text;
  }
  *gb = out;
  return true;
}

ImportReader::ImportReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
  std::size_t skip = 0;
  encoding_ = DetectImportEncoding(data, size, &skip);
  pos_ = skip;
  if (encoding_ == ImportEncoding::kUtf8) FindTabOrder();
}

void ImportReader::FindTabOrder() {
  std::size_t at = pos_;
  bool before_entries = true;
  while (at < size_) {
    std::size_t end = at;
    while (end < size_ && data_[end] != '\n') ++end;
    std::string raw(reinterpret_cast<const char*>(data_ + at), end - at);
    at = end + 1;
    while (!raw.empty() && (raw.back() == '\r' || raw.back() == ' ')) raw.pop_back();
    if (raw.empty()) continue;
    if (raw[0] == '#') {
      // The header of a flashcard file names its columns before its entries.
      if (before_entries && ColumnsFromHeader(raw, &columns_)) return;
      continue;
    }
    before_entries = false;
    // The first line that tells: the column that holds Chinese is the phrase,
    // the one that holds none the meaning.
    const std::vector<std::string> fields = SplitTabs(raw);
    if (fields.size() < 4 || FirstUtf8Length(fields[0]) != fields[0].size()) continue;
    const bool third = HoldsChinese(fields[2]);
    const bool fourth = HoldsChinese(fields[3]);
    if (third == fourth) continue;
    if (fourth) {
      columns_.meaning = 2;
      columns_.phrase = 3;
      columns_.meaning_first = true;
    }
    return;
  }
}

bool ImportReader::Next(ImportLine* line) {
  return encoding_ == ImportEncoding::kUtf8 ? NextUtf8(line) : NextGb(line);
}

// Fills the line from the GB2312 bytes of one entry: the character's two
// bytes, then the rest up to the line end, at most kImportRestBytes of it.
static void ParseGbEntry(const std::uint8_t* p, std::size_t n, ImportLine* line) {
  line->problem = ImportProblem::kNone;
  line->rest.clear();
  // A second byte that ends the line belongs to no character.
  if (n < 2 || p[1] == '\r' || p[1] == '\n') {
    line->code[0] = p[0];
    line->code[1] = 0;
    line->problem = ImportProblem::kNoCharacter;
    return;
  }
  line->code[0] = p[0];
  line->code[1] = p[1];
  if (!IsImportableCharacter(line->code)) line->problem = ImportProblem::kNoCharacter;
  std::size_t end = 2;
  while (end < n && p[end] != '\n') ++end;
  std::size_t take = end - 2;
  if (take > static_cast<std::size_t>(kImportRestBytes)) take = kImportRestBytes;
  line->rest.assign(reinterpret_cast<const char*>(p + 2), take);
  while (!line->rest.empty() && (line->rest.back() == '\r' || line->rest.back() == '\n')) {
    line->rest.pop_back();
  }
}

bool ImportReader::NextSpan(ImportLine* line, std::size_t* begin, std::size_t* end) {
  while (pos_ < size_ && IsImportSpace(data_[pos_])) {
    if (data_[pos_] == '\n') ++line_number_;
    ++pos_;
  }
  if (pos_ >= size_) return false;
  *line = ImportLine{};
  line->line_number = line_number_;
  *begin = pos_;
  std::size_t at = pos_;
  while (at < size_ && data_[at] != '\n') ++at;
  *end = at;
  pos_ = at < size_ ? at + 1 : at;
  if (at < size_) ++line_number_;
  return true;
}

bool ImportReader::NextGb(ImportLine* line) {
  std::size_t begin = 0;
  std::size_t end = 0;
  if (!NextSpan(line, &begin, &end)) return false;
  if (data_[begin] == '#') {
    line->problem = ImportProblem::kComment;
  } else {
    ParseGbEntry(data_ + begin, end - begin, line);
  }
  return true;
}

bool ImportReader::NextUtf8(ImportLine* line) {
  std::size_t begin = 0;
  std::size_t end = 0;
  if (!NextSpan(line, &begin, &end)) return false;
  std::string raw(reinterpret_cast<const char*>(data_ + begin), end - begin);
  while (!raw.empty() && raw.back() == '\r') raw.pop_back();
  if (raw[0] == '#') {
    line->problem = ImportProblem::kComment;
    return true;
  }
  std::string gb;
  if (!Utf8LineToGb(raw, &gb, &line->lesson, columns_)) {
    line->problem = ImportProblem::kNotInGb2312;
    return true;
  }
  ParseGbEntry(reinterpret_cast<const std::uint8_t*>(gb.data()), gb.size(), line);
  return true;
}

FilePinyin CheckFilePinyin(const std::string& rest) {
  FilePinyin result;
  if (rest.size() < 2 || rest[1] == ',') return result;
  result.given = true;
  const std::size_t comma = rest.find(',', 1);
  if (comma == std::string::npos) {
    // No text part at all: the rest is the pinyin.
    result.text = Trimmed(rest.substr(1));
    if (result.text.empty()) {
      result.given = false;
      return result;
    }
    if (result.text.size() >= kPinyinWindow) {
      result.bad = true;
      return result;
    }
  } else {
    const std::string window = rest.substr(1, kPinyinWindow);
    const std::size_t end = window.find(',');
    if (end == std::string::npos) {
      result.text = window;
      result.bad = true;  // longer than 7 bytes
      return result;
    }
    result.text = window.substr(0, end);
  }
  result.reading = FindSyllable((result.text + "\t").c_str());
  // The search matches a syllable as far as the shorter side goes: "hao"
  // would find the line of whichever tone it met first, "ma1x" ma1. Only
  // the whole syllable with its tone names a reading.
  if (result.reading >= 0) {
    const std::string whole = Trimmed(result.text) + "\t";
    if (std::strncmp(ReadingSyllable(result.reading), whole.c_str(), whole.size()) != 0) {
      result.reading = -1;
    }
  }
  result.bad = result.reading < 0;
  return result;
}

std::string ImportText(const std::string& rest, const std::uint8_t* code) {
  if (rest.empty()) return "";
  const std::size_t comma = rest.find(',', 1);
  if (comma == std::string::npos) return "";
  const std::string raw = rest.substr(comma + 1);
  std::string text;
  const auto* b = reinterpret_cast<const std::uint8_t*>(raw.data());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (b[i] < 0x20 || b[i] == 0x7F) {
      text += ' ';
    } else if (b[i] < 0x80) {
      text += static_cast<char>(b[i]);
    } else if (i + 1 < raw.size() && IsGbPair(b + i)) {
      text += static_cast<char>(b[i]);
      text += static_cast<char>(b[i + 1]);
      ++i;
    } else {
      text += '?';
    }
  }
  MarkOwnCharacter(text.data(), code);
  text.resize(MixedFitLength(text.c_str(), kMaxTextBytes));
  return text;
}

std::vector<int> CandidateReadings(const std::uint8_t* code) {
  std::vector<int> found;
  for (int line = 0; line < PinyinLineCount && static_cast<int>(found.size()) < kMaxCandidates;
       ++line) {
    const char* text = PinyinTable[line];
    bool listed = false;
    ForEachMixedChar(text, [&](int i, int n) {
      if (n == 2 && SameCode(reinterpret_cast<const std::uint8_t*>(text + i), code)) listed = true;
      return !listed;
    });
    if (listed) found.push_back(line);
  }
  return found;
}

int NeutralToneReading(const std::string& pinyin, const std::uint8_t* code,
                       const std::vector<int>& candidates) {
  std::string letters = Trimmed(pinyin);
  if (!letters.empty() && letters.back() >= '0' && letters.back() <= '9') {
    if (letters.back() != '5' && letters.back() != '0') return -1;
    letters.pop_back();
  }
  if (letters.empty()) return -1;
  // The candidates whose syllable is these letters and one tone digit.
  std::vector<int> same_syllable;
  for (const int line : candidates) {
    const char* entry = PinyinTable[line];
    const std::size_t length = letters.size();
    if (std::strncmp(entry, letters.c_str(), length) == 0 && entry[length] >= '1' &&
        entry[length] <= '5' && entry[length + 1] == '\t') {
      same_syllable.push_back(line);
    }
  }
  return EarliestListing(same_syllable, code);
}

CandidateIndex::CandidateIndex() : by_code_(kGbCodeCount) {
  for (int line = 0; line < PinyinLineCount; ++line) {
    const char* text = PinyinTable[line];
    ForEachMixedChar(text, [&](int i, int n) {
      const auto* c = reinterpret_cast<const std::uint8_t*>(text + i);
      if (n != 2 || !IsGbPair(c)) return true;
      // A character listed twice on a line is one candidate.
      std::vector<int>& lines = by_code_[static_cast<std::size_t>(GbCodePosition(c))];
      if ((lines.empty() || lines.back() != line) &&
          static_cast<int>(lines.size()) < kMaxCandidates) {
        lines.push_back(line);
      }
      return true;
    });
  }
}

const std::vector<int>& CandidateIndex::Of(const std::uint8_t* code) const {
  static const std::vector<int> kNone;
  return IsGbPair(code) ? by_code_[static_cast<std::size_t>(GbCodePosition(code))] : kNone;
}

ReadingDecision DecideReading(int kept, const std::vector<int>& candidates, bool bad_pinyin,
                              int* reading) {
  if (kept >= 0) {
    *reading = kept;
    return ReadingDecision::kUse;
  }
  if (candidates.empty()) return ReadingDecision::kNotInDictionary;
  if (candidates.size() == 1) {
    if (bad_pinyin) return ReadingDecision::kSkipAfterKey;
    *reading = candidates[0];
    return ReadingDecision::kUse;
  }
  return ReadingDecision::kChoose;
}
