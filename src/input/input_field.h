// A short ASCII field: a number, a file name, a yes/no answer.
#pragma once

// Reads at most size - 1 characters into buffer, ending with Enter; the
// buffer is always terminated.
void InputField(int col, int row, char* buffer, int size);

// The number a field holds, read as a decimal: leading blanks, an optional
// sign, then the digits up to the first other character; 0 when the text
// does not start with a number. Held to the range of a 16-bit word.
int FieldNumber(const char* text);

// Whether the field was left empty (nothing but blanks typed).
bool FieldIsEmpty(const char* text);
