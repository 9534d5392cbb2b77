"""Reader of X11 PCF bitmap fonts (the glyphs, their metrics and encodings)."""

import gzip
import struct

PCF_PROPERTIES = 1
PCF_ACCELERATORS = 2
PCF_METRICS = 4
PCF_BITMAPS = 8
PCF_BDF_ENCODINGS = 32
PCF_BDF_ACCELERATORS = 256


class Glyph:
    """A glyph: rows of width bits each (lists of 0/1), with its metrics:
    left bearing, ascent above the baseline, advance width."""

    def __init__(self, rows, left, ascent, advance):
        self.rows = rows
        self.left = left
        self.ascent = ascent
        self.advance = advance

    def width(self):
        return len(self.rows[0]) if self.rows else 0


class PcfFont:
    def __init__(self, ascent, descent, glyphs, encoding, properties):
        self.ascent = ascent
        self.descent = descent
        self.glyphs = glyphs          # list of Glyph
        self.encoding = encoding      # code -> glyph index
        self.properties = properties  # name -> value

    def glyph(self, code):
        index = self.encoding.get(code)
        return None if index is None else self.glyphs[index]


class _Table:
    def __init__(self, data, offset):
        (self.format,) = struct.unpack_from("<I", data, offset)
        self.data = data
        self.pos = offset + 4
        self.endian = ">" if self.format & 4 else "<"

    def read(self, fmt):
        values = struct.unpack_from(self.endian + fmt, self.data, self.pos)
        self.pos += struct.calcsize(self.endian + fmt)
        return values


def load(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x01fcp":
        raise ValueError("%s: not a PCF font" % path)
    (count,) = struct.unpack_from("<I", data, 4)
    tables = {}
    for i in range(count):
        kind, _, _, offset = struct.unpack_from("<4I", data, 8 + 16 * i)
        tables[kind] = offset

    properties = _properties(data, tables[PCF_PROPERTIES])
    accel = tables.get(PCF_BDF_ACCELERATORS, tables.get(PCF_ACCELERATORS))
    t = _Table(data, accel)
    t.read("8B")
    ascent, descent = t.read("ii")

    t = _Table(data, tables[PCF_METRICS])
    metrics = []
    if t.format & 0x100:
        (n,) = t.read("H")
        for _ in range(n):
            m = [b - 0x80 for b in t.read("5B")]
            metrics.append(m)
    else:
        (n,) = t.read("I")
        for _ in range(n):
            metrics.append(list(t.read("5h"))[:5])
            t.read("H")

    t = _Table(data, tables[PCF_BITMAPS])
    (n,) = t.read("I")
    offsets = t.read("%dI" % n)
    t.read("4I")
    base = t.pos
    pad = 1 << (t.format & 3)
    msb_first = bool(t.format & 8)
    glyphs = []
    for i in range(n):
        lsb, rsb, advance, gascent, gdescent = metrics[i]
        width = rsb - lsb
        height = gascent + gdescent
        stride = ((width + 7) // 8 + pad - 1) // pad * pad
        rows = []
        for y in range(height):
            start = base + offsets[i] + y * stride
            row = []
            for x in range(width):
                byte = data[start + x // 8]
                bit = 7 - x % 8 if msb_first else x % 8
                row.append((byte >> bit) & 1)
            rows.append(row)
        glyphs.append(Glyph(rows, lsb, gascent, advance))

    t = _Table(data, tables[PCF_BDF_ENCODINGS])
    min2, max2, min1, max1, _ = t.read("5h")
    span = max2 - min2 + 1
    indices = t.read("%dH" % (span * (max1 - min1 + 1)))
    encoding = {}
    for b1 in range(min1, max1 + 1):
        for b2 in range(min2, max2 + 1):
            index = indices[(b1 - min1) * span + (b2 - min2)]
            if index != 0xFFFF:
                encoding[b1 * 256 + b2] = index
    return PcfFont(ascent, descent, glyphs, encoding, properties)


def _properties(data, offset):
    t = _Table(data, offset)
    (n,) = t.read("I")
    props = [t.read("iBi") for _ in range(n)]
    if n & 3:
        t.pos += 4 - (n & 3)
    (size,) = t.read("I")
    strings = data[t.pos:t.pos + size]

    def string_at(o):
        return strings[o:strings.index(b"\0", o)].decode("latin-1")

    result = {}
    for name, is_string, value in props:
        result[string_at(name)] = string_at(value) if is_string else value
    return result
