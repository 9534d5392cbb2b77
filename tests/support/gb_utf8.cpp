/*
 * Converts text between GB2312 and UTF-8 through one shared iconv call that reports a gtest
 * failure and returns "" instead of a partial result.
 */
#include "support/gb_utf8.h"

#include <gtest/gtest.h>
#include <iconv.h>

static std::string Convert(const char* to, const char* from, const std::string& text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no " << from << " to " << to;
    return "";
  }
  std::string in = text;
  // Two GB2312 bytes become at most three in UTF-8, so three times the input is enough: 4 bytes
  // get 16, use 6 and leave 10 to cut off.
  std::string out(text.size() * 3 + 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  const bool whole =
      iconv(cd, &inp, &in_left, &outp, &out_left) != static_cast<std::size_t>(-1) && in_left == 0;
  iconv_close(cd);
  if (!whole) {
    ADD_FAILURE() << "not whole " << from << ": " << text;
    return "";
  }
  out.resize(out.size() - out_left);
  return out;
}

std::string GbToUtf8(const std::string& gb) { return Convert("UTF-8", "GB2312", gb); }
std::string Utf8ToGb(const std::string& utf8) { return Convert("GB2312", "UTF-8", utf8); }
