// A short ASCII field: a number, a file name, a yes/no answer.
#pragma once

// Reads at most size - 1 characters into buffer, ending with Enter; the
// buffer is always terminated.
void InputField(int col, int row, char* buffer, int size);
