// Editing an entry's text line in place on the screen, Chinese by pinyin and
// ASCII typed directly. F5 asks for the entry to be deleted.
#pragma once

constexpr int kLineBufferBytes = 80;  // the text being edited, without its terminator

// col, row: the first cell of the text. Returns the resulting text: text
// itself, rewritten in place, when the new text is not longer than the old;
// otherwise a new allocation (AllocZeroed) that the caller stores in place of
// text, releasing text. An empty result (F5, or everything deleted) asks the
// caller to delete the entry.
char* EditTextLine(int col, int row, char* text);
