// Key scripts (TAVILU_KEYS): ParseKeyScript on any text. A script it takes
// gives events that, written out again as a script, parse to the same
// events; a shot's name never leaves the shots folder.
#include "platform/key_script.h"

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_target.h"

// The events as a script: plain bytes as themselves where they can be, every
// other byte as <xHH>.
static std::string ScriptOf(const std::vector<KeyEvent>& events) {
  std::string script;
  for (const KeyEvent& event : events) {
    switch (event.kind) {
      case KeyEvent::kByte:
        if (event.byte == '<' || event.byte == '\r' || event.byte == '\n') {
          char token[8];
          std::snprintf(token, sizeof token, "<x%02X>", event.byte);
          script += token;
        } else {
          script += static_cast<char>(event.byte);
        }
        break;
      case KeyEvent::kShot:
        script += "<shot ";
        script += event.name;
        script += '>';
        break;
      case KeyEvent::kClose:
        script += "<close>";
        break;
      case KeyEvent::kHold:
        script += "<hold>";
        break;
      case KeyEvent::kIdle:
        script += "<idle>";
        break;
    }
  }
  return script;
}

TAVILU_FUZZ_TARGET(key_script) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<KeyEvent> events;
  std::string error;
  if (!ParseKeyScript(text, &events, &error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  for (const KeyEvent& event : events) {
    if (event.kind != KeyEvent::kShot) continue;
    FUZZ_CHECK(!event.name.empty());
    FUZZ_CHECK(event.name.find('/') == std::string::npos);
    FUZZ_CHECK(event.name != "." && event.name != "..");
  }
  std::vector<KeyEvent> again;
  FUZZ_CHECK(ParseKeyScript(ScriptOf(events), &again, &error));
  FUZZ_CHECK(again == events);
  return 0;
}
