// Key scripts of the headless backend (TAVILU_KEYS). Every byte other than
// '<', CR and LF is one key; CR and LF are skipped so that a script can be
// laid out on lines. Tokens:
//   <Enter> <Esc> <BS> <Tab> <lt>      13, 27, 8, 9 and a literal '<'
//   <C-a> .. <C-z>                     Ctrl+letter, 1..26 (either case)
//   <F1> .. <F10> <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn>
//   <Ins> <Del>                        0, then the key's scan code
//   <xHH>                              one raw byte, two hex digits
//   <shot NAME>                        at the next key wait, save NAME.png first
//   <close>                            the window-close request
//   <hold>                             no key: wait for a signal or a close
//   <idle>                             no key for as long as a timed key wait
//                                      waits (it then times out); a plain key
//                                      wait passes over it
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KeyEvent {
  enum Kind { kByte, kShot, kClose, kHold, kIdle };
  Kind kind = kByte;
  std::uint8_t byte = 0;  // kByte
  std::string name;       // kShot: the file name without ".png"

  bool operator==(const KeyEvent&) const = default;
};

// The events of a script, in order. false with *error naming the line and
// the token when the script holds an unknown or unfinished token.
bool ParseKeyScript(const std::string& text, std::vector<KeyEvent>* events, std::string* error);
