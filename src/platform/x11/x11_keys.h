// What a key pressed in the X11 window gives the program: the PC's bytes, or
// the switch to and from full screen. Apart from the window so that it is
// tested without a display.
#pragma once

#include <string>

struct PcKey {
  std::string bytes;         // the bytes that go to the keyboard, in order
  bool full_screen = false;  // Alt+Enter: full screen on or off, no byte
};

// sym is the key's symbol (a KeySym) as the keyboard's layout gives it, state
// the modifiers held (X's state mask), text the characters that the input
// method made of the key (an empty text for none). Free of the X11 headers'
// macros (None, Status, ...), for whoever includes it.
//
// Printable ASCII comes from the text; Enter 13, Esc 27, Backspace 8, Tab 9;
// Ctrl+letter 1..26; F1..F10, the arrows, Home, End, PgUp, PgDn, Ins and Del
// (the keypad's too) as 0 and their scan codes. Anything else gives nothing.
PcKey PcKeyOf(unsigned long sym, unsigned state, const std::string& text);
