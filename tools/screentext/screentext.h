// The screen as text: reads the text rows of a screenshot (or of a
// framebuffer) back as a user would read them. Cells are 8x16 pixels.
//
// - An ASCII cell is recognised against the built-in 8x8 font as outtextxy
//   draws it in a cell (pixel rows 4..11). A hot-key underline (pixel row 13)
//   and a cursor line (pixel row 0) are ignored.
// - A Chinese character is a 16x16 glyph over two cells, recognised against
//   CCLIB.16 and then CCLIBF.16 of the font folder (a missing file is simply
//   not used); GB2312 is shown as UTF-8. A cursor line on the glyph's top
//   pixel row is ignored. Glyphs whose bitmaps are identical (some Greek,
//   Cyrillic and full-width Latin letters) read as the first of them.
// - Colours do not matter: a cell's most frequent colour is its background
//   and any other colour is ink, so hot-key letters, coloured text and
//   inverted rows read as well (a glyph with more ink than paper is tried
//   the other way round too).
// - A blank cell reads as a space, a cell that is none of these as '?', and
//   each row's trailing blanks are trimmed.
#pragma once

#include <string>
#include <vector>

#include "platform/framebuffer.h"

// One string for each text row of the screen (height / 16 rows), or nothing
// with *error set when the screenshot or a font cannot be read.
std::vector<std::string> ReadScreenText(const std::string& png_path, const std::string& font_folder,
                                        std::string* error = nullptr);
std::vector<std::string> ReadFramebufferText(const Framebuffer& screen,
                                             const std::string& font_folder,
                                             std::string* error = nullptr);
