// The text-line editor: an entry's text is edited at its end in a work buffer
// of 80 bytes, alternating between pinyin mode (a Chinese character chosen on
// the message row) and direct typing (ASCII into the line itself).
#include "input/line_editor.h"

#include <cstdint>
#include <cstring>

#include "data/gb_text.h"
#include "input/pinyin_entry.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "screen/glyph_fonts.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

// The line is full once its end reaches this column; pinyin mode then
// finishes the line, and direct typing takes no further character.
static constexpr int kLastTextColumn = 78;

// Direct typing, from the key `first` on (or a key read first when `first`
// is negative). Returns the key that ended it, Enter or Esc, or -1 for F5.
static int TypeDirectly(int col, int row, std::uint8_t* buffer, int* length, int first) {
  int& i = *length;
  int k = first >= 0 ? first : ReadKey();
  for (;;) {
    if (k == kKeyEnter || k == kKeyEsc) return k;
    if (k == kKeyBackspace) {
      // A Chinese character goes as a whole: both its bytes.
      if (i > 0) {
        i -= buffer[i - 1] >= 0x80 ? 2 : 1;
        if (i < 0) {
          i = 0;
        } else {
          ClearLineFrom(col + i, row);
        }
      }
    } else if (k >= 0x20 && k <= 0x7F) {
      if (col + i < kLastTextColumn && i < kLineBufferBytes) {
        DrawCharAt(col + i, row, static_cast<char>(k));
        buffer[i] = static_cast<std::uint8_t>(k);
        ++i;
      }
    } else if (k == 0) {
      if (ReadKey() == kScanF5) return -1;
    }
    MoveCursor(col + i, row, 1);
    k = ReadKey();
  }
}

// F5: the empty text, in the caller's own storage.
static char* Emptied(char* text) {
  text[0] = '\0';
  return text;
}

char* EditTextLine(int col, int row, char* text) {
  std::uint8_t buffer[kLineBufferBytes + 1] = {};
  const auto* old = reinterpret_cast<const std::uint8_t*>(text);
  const int old_length = static_cast<int>(std::strlen(text));
  // A text longer than the buffer (written by other means) is edited from
  // the part that fits.
  int i = MixedFitLength(text, kLineBufferBytes);
  const int start_length = i;
  std::memcpy(buffer, old, i);

  ClearLineFrom(col, row);
  DrawMixedAt(col, row, reinterpret_cast<const char*>(buffer));
  ClearLineFrom(0, HelpRow);
  DrawMixedAt(60, HelpRow, "F5=Delete word");

  // A quit request (the window closed, a quit signal) while the line is being
  // typed ends the line as Enter does, so that what was typed is kept and
  // saved with the rest; the request stands, and the caller's next key read
  // ends the program.
  try {
    for (;;) {
      // Pinyin mode.
      MoveCursor(col + i, row, 2);
      std::uint8_t chosen[2] = {};
      const int r = PinyinEntry(chosen);
      int ended_by = 0;
      if (r == kPinyinChosen) {
        // Only a character the buffer still holds is taken.
        if (i + 2 <= kLineBufferBytes) {
          buffer[i] = chosen[0];
          buffer[i + 1] = chosen[1];
          DrawGlyphAt(col + i, row, buffer + i);
          i += 2;
        }
      } else if (r == kPinyinEnter) {
        ended_by = kKeyEnter;
      } else {
        // Backspace or a returned key is the first key of direct typing; after
        // Esc or an extended key other than F5 a key is read first.
        int first = r;
        if (r == kPinyinExtended) {
          if (ReadKey() == kScanF5) return Emptied(text);
          first = -1;
        } else if (r == kPinyinEsc) {
          first = -1;
        }
        ended_by = TypeDirectly(col, row, buffer, &i, first);
        if (ended_by < 0) return Emptied(text);
      }
      if (ended_by == kKeyEnter || col + i >= kLastTextColumn) break;
    }
  } catch (const QuitRequest&) {
    // The line ends here, as with Enter.
  }

  buffer[i] = 0;
  // A long text left as it was keeps the part the buffer could not hold.
  if (i == start_length && old_length > start_length && std::memcmp(buffer, old, i) == 0) {
    return text;
  }
  if (old_length >= i) {
    std::memcpy(text, buffer, i + 1);
    return text;
  }
  char* copy = static_cast<char*>(AllocZeroed(i + 1));
  if (copy == nullptr) {
    DrawMixedAt(30, HelpRow, "Out of memory, save now!");
    WaitAnyKey();
    return text;
  }
  std::memcpy(copy, buffer, i + 1);
  return copy;
}
