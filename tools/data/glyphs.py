"""Glyph bitmaps and the font files made of them.

A bitmap is a list of rows of 0/1 (ink = 1), rows from the top."""

import unicodedata


def blank(width, height):
    return [[0] * width for _ in range(height)]


def has_ink(bitmap):
    return any(any(row) for row in bitmap)


def ink_box(rows, width):
    """(left, top, right, bottom) of the ink, inclusive, or None."""
    xs = [x for row in rows for x in range(width) if x < len(row) and row[x]]
    ys = [y for y, row in enumerate(rows) if any(row)]
    if not xs:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def place(rows, x0, y0, width, height):
    """A width x height bitmap with rows drawn at (x0, y0), moved the least
    that keeps all of their ink inside the cell."""
    w = max((len(r) for r in rows), default=0)
    box = ink_box(rows, w)
    cell = blank(width, height)
    if box is None:
        return cell
    left, top, right, bottom = box
    dx = 0
    if x0 + right >= width:
        dx = width - 1 - (x0 + right)
    if x0 + left + dx < 0:
        dx = -(x0 + left)
    dy = 0
    if y0 + bottom >= height:
        dy = height - 1 - (y0 + bottom)
    if y0 + top + dy < 0:
        dy = -(y0 + top)
    for y, row in enumerate(rows):
        for x, bit in enumerate(row):
            if bit:
                cx, cy = x0 + x + dx, y0 + y + dy
                if 0 <= cx < width and 0 <= cy < height:
                    cell[cy][cx] = 1
    return cell


def pack_rows(bitmap):
    """Row-major, each row in whole bytes, the most significant bit leftmost."""
    out = bytearray()
    for row in bitmap:
        for x in range(0, len(row), 8):
            byte = 0
            for i, bit in enumerate(row[x:x + 8]):
                if bit:
                    byte |= 0x80 >> i
            out.append(byte)
    return bytes(out)


def pack_columns(bitmap):
    """Column-major: each column from the left, top to bottom in bytes of 8
    dots, the most significant bit the top dot (the printer font layout)."""
    height = len(bitmap)
    width = len(bitmap[0])
    out = bytearray()
    for x in range(width):
        for y in range(0, height, 8):
            byte = 0
            for i in range(8):
                if y + i < height and bitmap[y + i][x]:
                    byte |= 0x80 >> i
            out.append(byte)
    return bytes(out)


def from_bytes(data, width, height):
    """The inverse of pack_rows."""
    per_row = (width + 7) // 8
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            byte = data[y * per_row + x // 8]
            row.append((byte >> (7 - x % 8)) & 1)
        rows.append(row)
    return rows


# Box drawings, drawn from their names so that lines run to the cell edges
# and join from one cell to the next.

_DIRECTIONS = {"UP": ["up"], "DOWN": ["down"], "LEFT": ["left"], "RIGHT": ["right"],
               "HORIZONTAL": ["left", "right"], "VERTICAL": ["up", "down"]}


def box_arms(ch):
    """{direction: "LIGHT"/"HEAVY"} and the dash count (0 for solid) of a
    light/heavy box drawing character, or None for any other character."""
    try:
        name = unicodedata.name(ch)
    except ValueError:
        return None
    if not name.startswith("BOX DRAWINGS "):
        return None
    words = name[len("BOX DRAWINGS "):].split()
    if any(w in ("DOUBLE", "SINGLE", "ARC", "DIAGONAL") for w in words):
        return None
    dashes = 0
    if "DASH" in words:
        dashes = {"DOUBLE": 2, "TRIPLE": 3, "QUADRUPLE": 4}[words[words.index("DASH") - 1]]
        words = [w for w in words if w not in ("DASH", "DOUBLE", "TRIPLE", "QUADRUPLE")]
    arms = {}
    if words[0] in ("LIGHT", "HEAVY"):
        # "LIGHT DOWN AND RIGHT", "HEAVY VERTICAL": one weight for every arm.
        for w in words[1:]:
            for d in _DIRECTIONS.get(w, []):
                arms[d] = words[0]
    else:
        # "DOWN LIGHT AND RIGHT HEAVY", "LEFT UP HEAVY AND RIGHT DOWN LIGHT".
        pending = []
        for w in words:
            if w in _DIRECTIONS:
                pending += _DIRECTIONS[w]
            elif w in ("LIGHT", "HEAVY"):
                for d in pending:
                    arms[d] = w
                pending = []
    return (arms, dashes) if arms else None


def draw_box(ch, size, light, heavy):
    """The box drawing ch in a size x size cell, lines light or heavy dots
    thick through the middle of the cell."""
    arms, dashes = box_arms(ch)
    cell = blank(size, size)
    thick = {"LIGHT": light, "HEAVY": heavy}
    centre = size // 2
    widest = max(thick[w] for w in arms.values())

    def band(t):
        return range(centre - t // 2, centre - t // 2 + t)

    def on_dash(pos):
        if not dashes:
            return True
        period = size / dashes
        return (pos % period) < period * 0.6

    for d, weight in arms.items():
        t = thick[weight]
        if d in ("left", "right"):
            span = range(0, centre - widest // 2 + widest) if d == "left" \
                else range(centre - widest // 2, size)
            for x in span:
                if on_dash(x):
                    for y in band(t):
                        cell[y][x] = 1
        else:
            span = range(0, centre - widest // 2 + widest) if d == "up" \
                else range(centre - widest // 2, size)
            for y in span:
                if on_dash(y):
                    for x in band(t):
                        cell[y][x] = 1
    return cell
