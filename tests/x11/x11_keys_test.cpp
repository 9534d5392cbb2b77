// The X11 window's keys as the PC's bytes.
#include "platform/x11/x11_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"

// After gtest, which has names of its own that X.h defines as macros.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

// The PC's form of a key without a character: a zero byte, then the scan code. The zero is built
// by count, because a "\0" literal would convert to an empty string.
std::string Extended(std::uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// Printable ASCII text goes through whatever the key symbol, as "~" without one shows. A control
// character needs its key: 0x01 passes with Ctrl and A, but 0x7F without a symbol gives nothing.
// Keys without text are told by their symbol, and those of the keypad give the same bytes as their
// twins.
TEST(X11Keys, EachKeyGivesThePcsBytes) {
  const struct {
    const char* what;
    KeySym sym;
    unsigned state;
    std::string text;
    std::string bytes;
  } cases[] = {
      {"a letter", XK_a, 0, "a", "a"},
      {"a shifted letter", XK_A, ShiftMask, "A", "A"},
      {"a digit of the keypad", XK_KP_5, Mod2Mask, "5", "5"},
      {"a compose sequence's character", NoSymbol, 0, "~", "~"},
      {"Enter", XK_Return, 0, "\r", "\r"},
      {"the keypad's Enter", XK_KP_Enter, 0, "\r", "\r"},
      {"Esc", XK_Escape, 0, "\x1b", "\x1b"},
      {"Backspace", XK_BackSpace, 0, "\b", "\b"},
      {"Tab", XK_Tab, 0, "\t", "\t"},
      {"Shift+Tab", XK_ISO_Left_Tab, ShiftMask, "", "\t"},
      {"Ctrl+A", XK_a, ControlMask, "\x01", "\x01"},
      {"Ctrl+Shift+Z", XK_Z, ControlMask | ShiftMask, "\x1a", "\x1a"},
      {"Ctrl+R", XK_r, ControlMask, "\x12", "\x12"},
      {"Alt+letter: the letter", XK_x, Mod1Mask, "x", "x"},
      {"F1", XK_F1, 0, "", Extended(kScanF1)},
      {"F10", XK_F10, 0, "", Extended(kScanF10)},
      {"Up", XK_Up, 0, "", Extended(kScanUp)},
      {"the keypad's Up", XK_KP_Up, 0, "", Extended(kScanUp)},
      {"PgDn", XK_Next, 0, "", Extended(kScanPgDn)},
      {"the keypad's Del", XK_KP_Delete, 0, "", Extended(kScanDel)},
      {"Ins", XK_Insert, 0, "", Extended(kScanIns)},
      {"a character beyond ASCII", XK_eacute, 0, "\xc3\xa9", ""},
      {"Ctrl+digit", XK_1, ControlMask, "1", "1"},
      {"a control character without its key", NoSymbol, 0, "\x7f", ""},
      {"F11, which the PC's keyboard had not", XK_F11, 0, "", ""},
      {"Shift alone", XK_Shift_L, ShiftMask, "", ""},
  };
  for (const auto& c : cases) {
    const PcKey key = PcKeyOf(c.sym, c.state, c.text);
    EXPECT_EQ(key.bytes, c.bytes) << c.what;
    EXPECT_FALSE(key.full_screen) << c.what;
  }
}

// The text handed in is "\r", as for a plain Enter, and must be dropped here, or the program would
// also receive an Enter. With a letter, Alt changes nothing and the letter goes through.
TEST(X11Keys, AltEnterSwitchesFullScreenAndGivesNoByte) {
  for (const KeySym enter : {XK_Return, XK_KP_Enter}) {
    const PcKey key = PcKeyOf(enter, Mod1Mask, "\r");
    EXPECT_TRUE(key.full_screen);
    EXPECT_EQ(key.bytes, "");
  }
}

}  // namespace
