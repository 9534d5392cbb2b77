#include "support/anki_file.h"

#include <cctype>
#include <map>
#include <sstream>

namespace {

// The fields of a record line, split at the separator.
std::vector<std::string> Record(const std::string& line, char separator) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  bool at_start = true;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == separator) {
      fields.emplace_back();
      at_start = true;
      continue;
    } else if (c == '"' && at_start) {
      quoted = true;
    } else {
      fields.back() += c;
    }
    at_start = false;
  }
  return fields;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

AnkiFile ReadAnkiFile(const std::string& text) {
  AnkiFile file;
  std::istringstream lines(text);
  std::string line;
  bool head = true;
  while (std::getline(lines, line)) {
    if (head && line.rfind('#', 0) == 0) {
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string key = Lower(Trim(line.substr(1, colon - 1)));
      const std::string value = line.substr(colon + 1);
      const std::map<std::string, char> separators = {{"comma", ','}, {"semicolon", ';'},
                                                      {"tab", '\t'},  {"space", ' '},
                                                      {"pipe", '|'},  {"colon", ':'}};
      if (key == "separator") {
        if (separators.count(Lower(Trim(value))) != 0) {
          file.separator = separators.at(Lower(Trim(value)));
        } else if (value.size() == 1) {
          file.separator = value[0];
        }
      } else if (key == "html") {
        file.html = Lower(value);
      } else if (key == "notetype") {
        file.notetype = value;
      } else if (key == "deck") {
        file.deck = value;
      } else if (key == "guid column") {
        file.guid_column = std::stoi(value);
      } else if (key == "tags column") {
        file.tags_column = std::stoi(value);
      } else if (key == "columns") {
        file.columns = Record(value, file.separator);
      }
      continue;
    }
    head = false;
    if (line.rfind('#', 0) == 0) continue;
    file.records.push_back(Record(line, file.separator));
  }
  return file;
}
