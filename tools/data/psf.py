"""Reader of the Linux console's PSF fonts (versions 1 and 2, gzipped)."""

import gzip
import struct


class PsfFont:
    """width, height, glyphs (list of bytes), by_char (str -> glyph index),
    first_char (glyph index -> the first character its table entry lists)."""

    def __init__(self, width, height, glyphs, by_char, first_char):
        self.width = width
        self.height = height
        self.glyphs = glyphs
        self.by_char = by_char
        self.first_char = first_char

    def own_glyph(self, ch):
        """The glyph of ch only when the font drew it for ch: None when the
        font lacks ch or lends it the glyph of another character."""
        index = self.by_char.get(ch)
        if index is None or self.first_char.get(index) != ch:
            return None
        return self.glyphs[index]

    def bytes_per_row(self):
        return (self.width + 7) // 8

    def glyph(self, ch):
        """The glyph bytes of one character, or None when the font lacks it."""
        index = self.by_char.get(ch)
        return None if index is None else self.glyphs[index]


def load(path):
    with gzip.open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x36\x04":
        return _load_v1(data)
    if data[:4] == b"\x72\xb5\x4a\x86":
        return _load_v2(data)
    raise ValueError("%s: not a PSF font" % path)


def _load_v1(data):
    mode, height = data[2], data[3]
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
    by_char = {}
    first_char = {}
    if mode & 2:
        pos = 4 + count * height
        for index in range(count):
            in_sequences = False  # the sequences after 0xFFFE are not taken
            while True:
                (u,) = struct.unpack_from("<H", data, pos)
                pos += 2
                if u == 0xFFFF:
                    break
                if u == 0xFFFE:
                    in_sequences = True
                if in_sequences:
                    continue
                by_char.setdefault(chr(u), index)
                first_char.setdefault(index, chr(u))
    return PsfFont(8, height, glyphs, by_char, first_char)


def _load_v2(data):
    (_, _, header, flags, count, size, height, width) = struct.unpack_from("<8I", data, 0)
    glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
    by_char = {}
    first_char = {}
    if flags & 1:
        pos = header + count * size
        for index in range(count):
            end = data.index(b"\xff", pos)
            entry = data[pos:end]
            pos = end + 1
            single = entry.split(b"\xfe")[0].decode("utf-8")
            for ch in single:
                by_char.setdefault(ch, index)
            if single:
                first_char[index] = single[0]
    return PsfFont(width, height, glyphs, by_char, first_char)
