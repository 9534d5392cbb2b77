// Recognition of the text cells of a screen.
#include "screentext/screentext.h"

#include <iconv.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "platform/font8x8.h"
#include "platform/screenshot.h"
#include "screen/glyph_fonts.h"

static constexpr int kCellWidth = 8;
static constexpr int kCellHeight = 16;
static constexpr int kAsciiTop = 4;  // outtextxy draws a cell's letter at pixel row 4

// Where the glyphs of two 16x16 fonts lead: their bitmaps (all 32 bytes, and
// rows 1..15 only, for glyphs with a cursor line over them) to the GB2312 code.
struct GlyphTable {
  std::unordered_map<std::string, std::uint16_t> whole;
  std::unordered_map<std::string, std::uint16_t> below_top;
  std::unordered_map<std::uint16_t, std::string> utf8;  // converted on first use
};

// Adds one font file's glyphs; a code already known keeps its first glyph.
// false when the file is there but cannot be read.
static bool AddFont(const std::string& path, GlyphTable* table, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return true;  // no such font: not used
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    if (error != nullptr) *error = path + ": cannot be read";
    return false;
  }
  const auto length = static_cast<std::int64_t>(bytes.size());
  const std::int64_t glyphs = length / kGlyphBytes;
  const std::int32_t offset = GlyphOffsetOf(length);
  // The rows from 0xA9 on first: where a short file's symbol rows and its
  // character rows fall on the same glyph, the glyph is the character's.
  for (int pass = 0; pass < 2; ++pass) {
    for (int row = 0xA1; row <= 0xFE; ++row) {
      if ((row >= 0xA9) != (pass == 0)) continue;
      for (int cell = 0xA1; cell <= 0xFE; ++cell) {
        const std::uint8_t pair[2] = {static_cast<std::uint8_t>(row),
                                      static_cast<std::uint8_t>(cell)};
        const std::int64_t g = GlyphNumberOf(pair, offset);
        if (g < 0 || g >= glyphs) continue;
        const std::string glyph =
            bytes.substr(static_cast<std::size_t>(g) * kGlyphBytes, kGlyphBytes);
        if (glyph.find_first_not_of('\0') == std::string::npos) continue;  // blank
        const auto code = static_cast<std::uint16_t>(row << 8 | cell);
        table->whole.emplace(glyph, code);
        // A glyph with ink on its top row only (an overline) would match any
        // square whose lower rows are blank: it is found by its whole bitmap.
        const std::string below = glyph.substr(2);
        if (below.find_first_not_of('\0') != std::string::npos)
          table->below_top.emplace(below, code);
      }
    }
  }
  return true;
}

// The glyph table of a font folder, kept while the font files stay the same.
static GlyphTable* FontsOf(const std::string& folder, std::string* error) {
  static std::string cached_key;
  static GlyphTable cached;
  std::string key = folder;
  for (const char* name : {"/CCLIB.16", "/CCLIBF.16"}) {
    struct stat st;
    if (!folder.empty() && stat((folder + name).c_str(), &st) == 0) {
      key += '|';
      key += std::to_string(st.st_size);
      key += ':';
      key += std::to_string(st.st_mtim.tv_sec);
      key += '.';
      key += std::to_string(st.st_mtim.tv_nsec);
    } else {
      key += "|-";
    }
  }
  if (key == cached_key) return &cached;
  GlyphTable table;
  if (!folder.empty() && (!AddFont(folder + "/CCLIB.16", &table, error) ||
                          !AddFont(folder + "/CCLIBF.16", &table, error))) {
    return nullptr;
  }
  cached = std::move(table);
  cached_key = key;
  return &cached;
}

// The printable ASCII letters by their 8 rows.
static const std::unordered_map<std::string, char>& AsciiLetters() {
  static const std::unordered_map<std::string, char> letters = [] {
    std::unordered_map<std::string, char> map;
    for (int c = 33; c < 127; ++c) {
      map.emplace(std::string(reinterpret_cast<const char*>(kFont8x8[c]), 8), static_cast<char>(c));
    }
    return map;
  }();
  return letters;
}

static std::string Utf8Of(std::uint16_t code, GlyphTable* table) {
  auto found = table->utf8.find(code);
  if (found != table->utf8.end()) return found->second;
  std::string text = "?";
  iconv_t converter = iconv_open("UTF-8", "GB2312");
  if (converter != reinterpret_cast<iconv_t>(-1)) {
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    char out[8];
    char* in_at = in;
    char* out_at = out;
    std::size_t in_left = sizeof in;
    std::size_t out_left = sizeof out;
    if (iconv(converter, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1) &&
        in_left == 0) {
      text.assign(out, static_cast<std::size_t>(out_at - out));
    }
    iconv_close(converter);
  }
  table->utf8.emplace(code, text);
  return text;
}

// The most frequent colour of the pixel rectangle.
static int Background(const Framebuffer& s, int x0, int y0, int width, int height) {
  std::array<int, 256> counts{};
  for (int y = y0; y < y0 + height; ++y) {
    for (int x = x0; x < x0 + width; ++x) ++counts[s.At(x, y)];
  }
  int best = 0;
  for (int v = 1; v < 256; ++v) {
    if (counts[v] > counts[best]) best = v;
  }
  return best;
}

// The bits of one row of pixels that are not the background, leftmost in the
// most significant bit of the first byte.
static void InkRow(const Framebuffer& s, int x0, int y, int width, int background, char* out) {
  for (int byte = 0; byte < width / 8; ++byte) {
    unsigned bits = 0;
    for (int i = 0; i < 8; ++i) {
      bits = bits << 1 | (s.At(x0 + byte * 8 + i, y) != background ? 1u : 0u);
    }
    out[byte] = static_cast<char>(bits);
  }
}

// The glyph over cells col and col + 1 of the row, or 0.
static std::uint16_t GlyphAt(const Framebuffer& s, int col, int row, const GlyphTable& table) {
  const int x0 = col * kCellWidth;
  const int y0 = row * kCellHeight;
  const int background = Background(s, x0, y0, 16, 16);
  std::string bits(kGlyphBytes, '\0');
  for (int r = 0; r < 16; ++r) InkRow(s, x0, y0 + r, 16, background, &bits[r * 2]);
  if (bits.find_first_not_of('\0') == std::string::npos) return 0;
  // A glyph with more ink than paper shows its paper as the most frequent
  // colour; the complement then finds it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto whole = table.whole.find(bits);
    if (whole != table.whole.end()) return whole->second;
    auto below = table.below_top.find(bits.substr(2));
    if (below != table.below_top.end()) return below->second;
    for (char& byte : bits) byte = static_cast<char>(~byte);
  }
  return 0;
}

// The ASCII cell: its letter, ' ' when blank, or 0 when unreadable.
static char AsciiAt(const Framebuffer& s, int col, int row) {
  const int x0 = col * kCellWidth;
  const int y0 = row * kCellHeight;
  const int background = Background(s, x0, y0, kCellWidth, kCellHeight);
  char rows[kCellHeight];
  for (int r = 0; r < kCellHeight; ++r) InkRow(s, x0, y0 + r, kCellWidth, background, &rows[r]);
  for (int r : {1, 2, 3, 12, 14, 15}) {
    if (rows[r] != 0) return 0;
  }
  const std::string letter(rows + kAsciiTop, 8);
  if (letter.find_first_not_of('\0') == std::string::npos) return ' ';
  auto found = AsciiLetters().find(letter);
  return found != AsciiLetters().end() ? found->second : 0;
}

std::vector<std::string> ReadFramebufferText(const Framebuffer& screen,
                                             const std::string& font_folder, std::string* error) {
  if (screen.width <= 0 || screen.height <= 0 ||
      screen.pixels.size() != static_cast<std::size_t>(screen.width) * screen.height) {
    if (error != nullptr) *error = "no screen to read";
    return {};
  }
  GlyphTable* table = FontsOf(font_folder, error);
  if (table == nullptr) return {};
  const int columns = screen.width / kCellWidth;
  const int rows = screen.height / kCellHeight;
  std::vector<std::string> text;
  for (int row = 0; row < rows; ++row) {
    std::string line;
    for (int col = 0; col < columns;) {
      if (col + 1 < columns) {
        if (const std::uint16_t code = GlyphAt(screen, col, row, *table); code != 0) {
          line += Utf8Of(code, table);
          col += 2;
          continue;
        }
      }
      const char letter = AsciiAt(screen, col, row);
      line += letter != 0 ? letter : '?';
      ++col;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text.push_back(std::move(line));
  }
  return text;
}

std::vector<std::string> ReadScreenText(const std::string& png_path, const std::string& font_folder,
                                        std::string* error) {
  Framebuffer screen;
  if (!LoadScreenshot(png_path, &screen, error)) return {};
  return ReadFramebufferText(screen, font_folder, error);
}
