"""The glyph fonts: CCLIB.16 / CCLIBF.16 (16x16, row-major), CCLIB.24 /
CCLIBF.24 (24x24, column-major), ASCII.24 (12x24) and ASCII.16 (8x16).

Every Chinese font is a full file of the 87 GB2312 rows 0xA1..0xF7, glyph
(row - 0xA1) x 94 + (cell - 0xA1); codes iconv does not map are blank."""

import glyphs
import pcf
import psf

WQY_PCF = "/usr/share/fonts/X11/misc/wenquanyi_12pt.pcf"
UNIFONT_HEX = "/usr/share/unifont/unifont.hex"
UMING_TTC = "/usr/share/fonts/truetype/arphic/uming.ttc"
NOTO_SERIF_TTC = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc"
UMING_FACES = {"CN": 0, "TW": 2}
NOTO_FACES = {"CN": 2, "TW": 3}  # Noto Serif CJK SC and TC
CONSOLE_FONTS = "/usr/share/consolefonts"

ROWS = 87
CELLS = 94
GLYPHS = ROWS * CELLS  # 8178

# GB2312 codes whose character the 16x16 font lacks but draws under another
# code point: 0xA1AA, which iconv maps to U+2015, is the em dash U+2014 of
# other converters.
SAME_DRAWING = {"\u2015": "\u2014"}


def all_codes():
    for row in range(0xA1, 0xA1 + ROWS):
        for cell in range(0xA1, 0xA1 + CELLS):
            yield row, cell


class Unifont:
    def __init__(self, path=UNIFONT_HEX):
        self.glyphs = {}
        with open(path, encoding="ascii") as f:
            for line in f:
                code, _, hexdata = line.strip().partition(":")
                self.glyphs[int(code, 16)] = hexdata

    def glyph16(self, ch):
        """The 16x16 cell of ch, a narrow (8-wide) glyph centred; or None."""
        hexdata = self.glyphs.get(ord(ch))
        if hexdata is None:
            return None
        width = len(hexdata) // 4 // 16 * 8 if len(hexdata) in (32, 64) else None
        if width is None:
            return None
        rows = glyphs.from_bytes(bytes.fromhex(hexdata), width, 16)
        return glyphs.place(rows, (16 - width) // 2, 0, 16, 16)


class Wqy16:
    """WenQuanYi Bitmap Song 12pt, 16 pixels: its glyphs placed in a 16x16
    cell on its baseline, glyphs narrower than the cell centred."""

    def __init__(self, path=WQY_PCF):
        self.font = pcf.load(path)
        self.baseline = 14 if self.font.ascent >= 14 else self.font.ascent

    def glyph16(self, ch):
        g = self.font.glyph(ord(ch))
        if g is None:
            return None
        x0 = g.left + (16 - g.advance) // 2
        y0 = self.baseline - g.ascent
        return glyphs.place(g.rows, x0, y0, 16, 16)


class Sources16:
    def __init__(self):
        self.wqy = Wqy16()
        self.unifont = Unifont()
        self.counts = {"wqy": 0, "wqy, same drawing": 0, "unifont": 0, "box": 0}

    def glyph(self, ch):
        g = self.wqy.glyph16(ch)
        if g is not None:
            self.counts["wqy"] += 1
            return g
        if ch in SAME_DRAWING:
            g = self.wqy.glyph16(SAME_DRAWING[ch])
            if g is not None:
                self.counts["wqy, same drawing"] += 1
                return g
        g = self.unifont.glyph16(ch)
        if g is not None:
            self.counts["unifont"] += 1
            return g
        raise KeyError("no 16x16 glyph for U+%04X" % ord(ch))


class FreeType24:
    """A CJK outline font rendered 1-bit at 22 pixels into a 24x24 cell with
    a margin of one pixel: the em square on rows and columns 1..22, the
    baseline where the ideographic em box puts it (0.88 em down)."""

    SIZE = 22
    CELL = 24

    def __init__(self, path, face_index):
        import freetype  # python3-freetype
        self.ft = freetype
        self.face = freetype.Face(path, face_index)
        self.face.set_pixel_sizes(0, self.SIZE)
        self.baseline = 1 + round(self.SIZE * 0.88)

    def glyph24(self, ch):
        ft = self.ft
        index = self.face.get_char_index(ord(ch))
        if index == 0:
            return None
        self.face.load_glyph(index, ft.FT_LOAD_RENDER | ft.FT_LOAD_TARGET_MONO | ft.FT_LOAD_NO_BITMAP)
        g = self.face.glyph
        bm = g.bitmap
        rows = []
        buf = bm.buffer
        for y in range(bm.rows):
            row = []
            for x in range(bm.width):
                row.append((buf[y * bm.pitch + x // 8] >> (7 - x % 8)) & 1)
            rows.append(row)
        advance = g.advance.x / 64.0
        x0 = 1 + g.bitmap_left + int((self.SIZE - advance) // 2 if advance < self.SIZE else 0)
        y0 = self.baseline - g.bitmap_top
        return glyphs.place(rows, x0, y0, self.CELL, self.CELL)


class Sources24:
    def __init__(self, form):
        self.uming = FreeType24(UMING_TTC, UMING_FACES[form])
        self.noto = FreeType24(NOTO_SERIF_TTC, NOTO_FACES[form])
        self.counts = {"uming": 0, "noto": 0, "box": 0}

    def glyph(self, ch):
        if ch.isspace():
            self.counts["uming"] += 1  # the ideographic space: blank in every font
            return glyphs.blank(24, 24)
        for name, font in (("uming", self.uming), ("noto", self.noto)):
            g = font.glyph24(ch)
            if g is not None and glyphs.has_ink(g):
                self.counts[name] += 1
                return g
        raise KeyError("no 24x24 glyph for U+%04X" % ord(ch))


def chinese_font(to_unicode, form_of, sources, size, pack, box_weights):
    """The bytes of a full 87-row font: for each mapped code, the glyph of
    form_of(code, character) from sources; box drawings drawn."""
    out = bytearray()
    empty = pack(glyphs.blank(size, size))
    for code in all_codes():
        ch = to_unicode.get(code)
        if ch is None:
            out += empty
            continue
        ch = form_of(code, ch)
        if glyphs.box_arms(ch) and box_weights:
            sources.counts["box"] += 1
            out += pack(glyphs.draw_box(ch, size, *box_weights))
        else:
            out += pack(sources.glyph(ch))
    assert len(out) == GLYPHS * len(empty)
    return bytes(out)


def ascii_font(psf_name, width, height):
    """Printer ASCII font: records for bytes 32..127 in column-major layout;
    DEL (127) and anything the console font lacks is blank."""
    font = psf.load("%s/%s" % (CONSOLE_FONTS, psf_name))
    if font.width != width or font.height != height:
        raise ValueError("%s is %dx%d, not %dx%d" % (psf_name, font.width, font.height, width, height))
    out = bytearray()
    missing = []
    for b in range(32, 128):
        data = font.glyph(chr(b)) if b < 127 else None
        if data is None:
            if b < 127:
                missing.append(b)
            bitmap = glyphs.blank(width, height)
        else:
            bitmap = glyphs.from_bytes(data, width, height)
        out += glyphs.pack_columns(bitmap)
    return bytes(out), missing
