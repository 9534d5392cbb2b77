// The X11 window's keys as the PC's bytes (see x11_keys.h).
#include "platform/x11/x11_keys.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include "platform/keyboard.h"

// The scan code of an extended key, or -1.
static int ScanCodeOf(unsigned long sym) {
  switch (sym) {
    case XK_F1:
      return kScanF1;
    case XK_F2:
      return kScanF2;
    case XK_F3:
      return kScanF3;
    case XK_F4:
      return kScanF4;
    case XK_F5:
      return kScanF5;
    case XK_F6:
      return kScanF6;
    case XK_F7:
      return kScanF7;
    case XK_F8:
      return kScanF8;
    case XK_F9:
      return kScanF9;
    case XK_F10:
      return kScanF10;
    case XK_Up:
    case XK_KP_Up:
      return kScanUp;
    case XK_Down:
    case XK_KP_Down:
      return kScanDown;
    case XK_Left:
    case XK_KP_Left:
      return kScanLeft;
    case XK_Right:
    case XK_KP_Right:
      return kScanRight;
    case XK_Home:
    case XK_KP_Home:
      return kScanHome;
    case XK_End:
    case XK_KP_End:
      return kScanEnd;
    case XK_Prior:
    case XK_KP_Prior:
      return kScanPgUp;
    case XK_Next:
    case XK_KP_Next:
      return kScanPgDn;
    case XK_Insert:
    case XK_KP_Insert:
      return kScanIns;
    case XK_Delete:
    case XK_KP_Delete:
      return kScanDel;
    default:
      return -1;
  }
}

PcKey PcKeyOf(unsigned long sym, unsigned state, const std::string& text) {
  const bool alt = (state & Mod1Mask) != 0;
  const bool ctrl = (state & ControlMask) != 0;
  PcKey key;
  switch (sym) {
    case XK_Return:
    case XK_KP_Enter:
      if (alt) {
        key.full_screen = true;
      } else {
        key.bytes.push_back(static_cast<char>(kKeyEnter));
      }
      return key;
    case XK_Escape:
      key.bytes.push_back(static_cast<char>(kKeyEsc));
      return key;
    case XK_BackSpace:
      key.bytes.push_back(static_cast<char>(kKeyBackspace));
      return key;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      key.bytes.push_back(static_cast<char>(kKeyTab));
      return key;
    default:
      break;
  }
  if (ctrl && !alt) {
    if (sym >= XK_a && sym <= XK_z) {
      key.bytes.push_back(static_cast<char>(sym - XK_a + 1));
      return key;
    }
    if (sym >= XK_A && sym <= XK_Z) {
      key.bytes.push_back(static_cast<char>(sym - XK_A + 1));
      return key;
    }
  }
  const int scan = ScanCodeOf(sym);
  if (scan >= 0) {
    key.bytes.push_back('\0');
    key.bytes.push_back(static_cast<char>(scan));
    return key;
  }
  // The characters the key typed (a compose sequence's too); what is not
  // printable ASCII the PC's keyboard would not have given.
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) key.bytes.push_back(c);
  }
  return key;
}
