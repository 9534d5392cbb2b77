// GB2312 text and UTF-8, converted by glibc's iconv: screentext reads the
// screen back as UTF-8, and tests name characters in UTF-8.
#pragma once

#include <string>

// A test failure, and "", when the text does not convert whole.
std::string GbToUtf8(const std::string& gb);
std::string Utf8ToGb(const std::string& utf8);
