// The key-script parser of the headless backend.
#include "platform/key_script.h"

#include "platform/keyboard.h"

struct NamedKey {
  const char* name;
  int first;   // the byte, or 0 for an extended key
  int second;  // the scan code of an extended key, else -1
};

static constexpr NamedKey kNamedKeys[] = {
    {"Enter", kKeyEnter, -1}, {"Esc", kKeyEsc, -1},   {"BS", kKeyBackspace, -1},
    {"Tab", kKeyTab, -1},     {"lt", '<', -1},        {"F1", 0, kScanF1},
    {"F2", 0, kScanF2},       {"F3", 0, kScanF3},     {"F4", 0, kScanF4},
    {"F5", 0, kScanF5},       {"F6", 0, kScanF6},     {"F7", 0, kScanF7},
    {"F8", 0, kScanF8},       {"F9", 0, kScanF9},     {"F10", 0, kScanF10},
    {"Up", 0, kScanUp},       {"Down", 0, kScanDown}, {"Left", 0, kScanLeft},
    {"Right", 0, kScanRight}, {"Home", 0, kScanHome}, {"End", 0, kScanEnd},
    {"PgUp", 0, kScanPgUp},   {"PgDn", 0, kScanPgDn}, {"Ins", 0, kScanIns},
    {"Del", 0, kScanDel},
};

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

static KeyEvent Byte(int value) {
  KeyEvent event;
  event.byte = static_cast<std::uint8_t>(value);
  return event;
}

// The events of one token (the text between '<' and '>'); false if unknown.
static bool TokenEvents(const std::string& token, std::vector<KeyEvent>* events) {
  for (const NamedKey& key : kNamedKeys) {
    if (token == key.name) {
      events->push_back(Byte(key.first));
      if (key.second >= 0) events->push_back(Byte(key.second));
      return true;
    }
  }
  if (token.size() == 3 && token[0] == 'C' && token[1] == '-') {
    const char letter = token[2];
    int code = 0;
    if (letter >= 'a' && letter <= 'z') code = letter - 'a' + 1;
    if (letter >= 'A' && letter <= 'Z') code = letter - 'A' + 1;
    if (code == 0) return false;
    events->push_back(Byte(code));
    return true;
  }
  if (token.size() == 3 && token[0] == 'x' && HexDigit(token[1]) >= 0 && HexDigit(token[2]) >= 0) {
    events->push_back(Byte(HexDigit(token[1]) * 16 + HexDigit(token[2])));
    return true;
  }
  if (token == "close" || token == "hold" || token == "idle") {
    KeyEvent event;
    event.kind = token == "close"  ? KeyEvent::kClose
                 : token == "hold" ? KeyEvent::kHold
                                   : KeyEvent::kIdle;
    events->push_back(event);
    return true;
  }
  if (token.rfind("shot ", 0) == 0 && token.size() > 5) {
    KeyEvent event;
    event.kind = KeyEvent::kShot;
    event.name = token.substr(5);
    // A name stays inside the shots folder: no path of its own.
    if (event.name.find('/') != std::string::npos || event.name == "." || event.name == "..") {
      return false;
    }
    events->push_back(event);
    return true;
  }
  return false;
}

bool ParseKeyScript(const std::string& text, std::vector<KeyEvent>* events, std::string* error) {
  events->clear();
  int line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      continue;
    }
    if (c == '\r') continue;
    if (c != '<') {
      events->push_back(Byte(static_cast<unsigned char>(c)));
      continue;
    }
    const std::size_t close = text.find_first_of(">\n", i + 1);
    if (close == std::string::npos || text[close] != '>') {
      if (error != nullptr) *error = "line " + std::to_string(line) + ": '<' without '>'";
      return false;
    }
    const std::string token = text.substr(i + 1, close - i - 1);
    if (!TokenEvents(token, events)) {
      if (error != nullptr)
        *error = "line " + std::to_string(line) + ": unknown key <" + token + ">";
      return false;
    }
    i = close;
  }
  return true;
}
