"""STROKES.DIC: the strokes of the GB2312 hanzi in writing order, from the
character data of the npm package hanzi-writer-data (one JSON file a
character: "strokes", an SVG path a stroke, and "medians", the centre line of
each stroke in the direction it is written).

The source grid is 1024 units, y upward, the character's square from y = -124
to 900; ours is the same 1024 units with y downward: x' = x, y' = 900 - y,
clamped to 0..1023. share/README.md describes the file; src/data/strokes.cpp
reads it, and decode() here is the same reading, with which the generator
measures what the quantisation costs.

A record is a bit stream (most significant bit first) of Exp-Golomb codes:

  stroke count - 1                                   EG(3)
  per stroke:
    segment count - 1                                EG(4)
    median point count - 1                           EG(1)
    one bit per segment: 1 a quadratic curve, 0 a line
    k of the outline's residuals, k of the medians'  3 bits each
    start: x, y residuals from the previous stroke's start (the first
           stroke's from 512, 512)                   signed EG(6)
    per segment: its control point when a curve, then its end point but for
           the last segment's, which is the start    signed EG(k outline)
    the median points: the first as residuals from the start, the others
           from the point before                     signed EG(k medians)
  zero bits to the end of the last byte

An outline point is predicted from the two before it (p1 + (p1 - p2) >> 1,
p2 = p1 for the first point after the start); a control point's residuals
count in steps of 2 units, every other point's in units. So the points on the
outline and on the centre line are the source's exactly, a control point is
within 1 unit of it on each axis, and a quadratic moves at most half of that.
Cubic segments become as few quadratics as keep them within MAX_ERROR of the
source after the points are quantised.
"""

import json
import math
import re
import struct
import tarfile

MAGIC = b"STRK"
VERSION = 1
GRID = 1024
FIRST_ROW, ROWS, FIRST_CELL, CELLS = 0xB0, 72, 0xA1, 94   # rows 0xB0..0xF7, cells 0xA1..0xFE
SLOTS = ROWS * CELLS
HEADER_BYTES = 16
INDEX_BYTES = 4 * (SLOTS + 1)

# The worst distance, in units, from a decoded cubic's quadratics to the
# source curve that the conversion takes.
MAX_ERROR = 0.75
MAX_PIECES = 16

K_COUNT, K_SEGMENTS, K_MEDIANS, K_START = 3, 4, 1, 6
START_PREDICTION = (512, 512)
CONTROL_STEP = 2
LONGEST_CODE = 20   # leading zero bits of an Exp-Golomb code, at most


# --- the source ------------------------------------------------------------

_TOKEN = re.compile(r"[A-Za-z]|-?\d+(?:\.\d+)?(?:[eE]-?\d+)?")
_ARGUMENTS = {"M": 2, "L": 2, "Q": 4, "C": 6, "Z": 0}


def to_grid(x, y):
    """A source point on our grid, y downward (floats, clamped)."""
    return (min(GRID - 1.0, max(0.0, float(x))), min(GRID - 1.0, max(0.0, 900.0 - float(y))))


def parse_path(path):
    """(start, segments) of one stroke's SVG path, on our grid: a segment is
    ("L", from, to), ("Q", from, control, to) or ("C", from, c1, c2, to). The
    path must be one closed outline (M, then L/Q/C, then Z); Z closes it with a
    line where the last segment does not end at the start."""
    tokens = _TOKEN.findall(path)
    if not tokens or tokens[0] != "M":
        raise ValueError("path does not start with M: %r" % path[:40])
    start = current = None
    segments = []
    closed = False
    i = 0
    while i < len(tokens):
        command = tokens[i]
        if command not in _ARGUMENTS:
            raise ValueError("path command %r not taken (%r)" % (command, path[:40]))
        if closed:
            raise ValueError("path goes on after Z: %r" % path[:40])
        n = _ARGUMENTS[command]
        values = tokens[i + 1:i + 1 + n]
        if len(values) != n or any(v.isalpha() for v in values):
            raise ValueError("path command %s lacks its numbers: %r" % (command, path[:40]))
        points = [to_grid(values[k], values[k + 1]) for k in range(0, n, 2)]
        i += 1 + n
        if command == "M":
            if start is not None:
                raise ValueError("a stroke of several outlines: %r" % path[:40])
            start = current = points[0]
        elif command == "Z":
            if current != start:
                segments.append(("L", current, start))
            closed = True
        else:
            segments.append((command, current) + tuple(points))
            current = points[-1]
    if not closed or not segments:
        raise ValueError("path is not one closed outline: %r" % path[:40])
    return start, segments


def source_strokes(character_json):
    """[(start, segments, median points)] of one character's JSON."""
    data = json.loads(character_json)
    if len(data["strokes"]) != len(data["medians"]) or not data["strokes"]:
        raise ValueError("strokes and medians differ in number")
    strokes = []
    for path, median in zip(data["strokes"], data["medians"]):
        if not median:
            raise ValueError("a stroke without median points")
        start, segments = parse_path(path)
        strokes.append((start, segments, [to_grid(x, y) for x, y in median]))
    return strokes


LICENCE = "package/ARPHICPL.TXT"


def read_tarball(path, characters):
    """({character: JSON text} of the characters the tarball has, the bytes
    of its licence), in one pass over the tarball."""
    wanted = {"package/%s.json" % ch: ch for ch in characters}
    found = {}
    licence = None
    with tarfile.open(path) as tar:
        for member in tar:
            if not member.isfile():
                continue
            ch = wanted.get(member.name)
            if ch is not None:
                found[ch] = tar.extractfile(member).read().decode("utf-8")
            elif member.name == LICENCE:
                licence = tar.extractfile(member).read()
    if licence is None:
        raise SystemExit("%s lacks %s" % (path, LICENCE))
    return found, licence


# --- curves ----------------------------------------------------------------

SAMPLES = 16
_QUADRATIC_WEIGHTS = [((1 - i / SAMPLES) ** 2, 2 * (i / SAMPLES) * (1 - i / SAMPLES),
                       (i / SAMPLES) ** 2) for i in range(SAMPLES + 1)]
_CUBIC_WEIGHTS = [((1 - i / SAMPLES) ** 3, 3 * (i / SAMPLES) * (1 - i / SAMPLES) ** 2,
                   3 * (i / SAMPLES) ** 2 * (1 - i / SAMPLES), (i / SAMPLES) ** 3)
                  for i in range(SAMPLES + 1)]


def _cubic_piece(c, t0, t1):
    """The control points of the part t0..t1 of a cubic (de Casteljau)."""
    def split(p, t):
        ab = [(p[i][0] + (p[i + 1][0] - p[i][0]) * t, p[i][1] + (p[i + 1][1] - p[i][1]) * t)
              for i in range(3)]
        abc = [(ab[i][0] + (ab[i + 1][0] - ab[i][0]) * t, ab[i][1] + (ab[i + 1][1] - ab[i][1]) * t)
               for i in range(2)]
        m = (abc[0][0] + (abc[1][0] - abc[0][0]) * t, abc[0][1] + (abc[1][1] - abc[0][1]) * t)
        return (p[0], ab[0], abc[0], m), (m, abc[1], ab[2], p[3])
    piece = tuple(c)
    if t1 < 1.0:
        piece = split(piece, t1)[0]
    if t0 > 0.0:
        piece = split(piece, t0 / t1)[1]
    return piece


def _largest(vectors, weights):
    """The largest length of the Bezier curve of the vectors (3 or 4) at the
    sample parameters."""
    worst = 0.0
    if len(vectors) == 3:
        (ax, ay), (bx, by), (cx, cy) = vectors
        for wa, wb, wc in weights:
            x, y = wa * ax + wb * bx + wc * cx, wa * ay + wb * by + wc * cy
            worst = max(worst, x * x + y * y)
    else:
        (ax, ay), (bx, by), (cx, cy), (dx, dy) = vectors
        for wa, wb, wc, wd in weights:
            x = wa * ax + wb * bx + wc * cx + wd * dx
            y = wa * ay + wb * by + wc * cy + wd * dy
            worst = max(worst, x * x + y * y)
    return math.sqrt(worst)


def piece_error(source, t0, t1, start, decoded, below=0.0):
    """The largest distance between a decoded segment (from start) and the
    part t0..t1 of its source segment at the same parameter: a bound of how
    far the two curves lie apart (sampled 17 times along it). Where the bound
    of the convex hull is not above `below`, that bound."""
    curve, control, to = decoded
    if source[0] == "C":
        # The decoded quadratic raised to a cubic, against the cubic's part.
        c1 = (start[0] + 2 * (control[0] - start[0]) / 3.0,
              start[1] + 2 * (control[1] - start[1]) / 3.0) if curve else \
            (start[0] + (to[0] - start[0]) / 3.0, start[1] + (to[1] - start[1]) / 3.0)
        c2 = (to[0] + 2 * (control[0] - to[0]) / 3.0,
              to[1] + 2 * (control[1] - to[1]) / 3.0) if curve else \
            (start[0] + 2 * (to[0] - start[0]) / 3.0, start[1] + 2 * (to[1] - start[1]) / 3.0)
        ours, weights = (start, c1, c2, to), _CUBIC_WEIGHTS
        theirs = _cubic_piece(source[1:], t0, t1)
    else:
        # Lines as quadratics with the control point halfway: the same
        # parametrisation.
        def quadratic(segment):
            if segment[0] == "L":
                a, b = segment[1], segment[2]
                return a, ((a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0), b
            return segment[1:]
        ours = quadratic(("Q", start, control, to) if curve else ("L", start, to))
        theirs, weights = quadratic(source), _QUADRATIC_WEIGHTS
    difference = [(a[0] - b[0], a[1] - b[1]) for a, b in zip(theirs, ours)]
    hull = max(math.hypot(*d) for d in difference)
    if hull <= below:
        return hull
    return _largest(difference, weights)


# --- bits ------------------------------------------------------------------

def _zigzag(value):
    """A signed value as the unsigned one its Exp-Golomb code carries: 0, -1,
    1, -2, ... as 0, 1, 2, 3, ..."""
    return 2 * value if value >= 0 else -2 * value - 1


class BitWriter:
    def __init__(self):
        self.value = 0
        self.count = 0

    def put(self, value, n):
        self.value = (self.value << n) | (value & ((1 << n) - 1))
        self.count += n

    def exp_golomb(self, value, k):
        if value < 0:
            raise ValueError("negative Exp-Golomb value")
        u = value + (1 << k)
        zeros = u.bit_length() - 1 - k
        if zeros > LONGEST_CODE:
            raise ValueError("value %d too large for EG(%d)" % (value, k))
        self.put(u, 2 * u.bit_length() - 1 - k)

    def signed(self, value, k):
        self.exp_golomb(_zigzag(value), k)

    def data(self):
        pad = -self.count % 8
        return (self.value << pad).to_bytes((self.count + pad) // 8, "big")


class BitReader:
    def __init__(self, data):
        self.value = int.from_bytes(data, "big")
        self.left = 8 * len(data)   # bits not read yet

    def get(self, n):
        if n > self.left:
            raise ValueError("record cut short")
        self.left -= n
        return (self.value >> self.left) & ((1 << n) - 1)

    def exp_golomb(self, k):
        rest = self.value & ((1 << self.left) - 1)
        zeros = self.left - rest.bit_length()
        if zeros > LONGEST_CODE:
            raise ValueError("Exp-Golomb code too long")
        if zeros >= self.left:
            raise ValueError("record cut short")
        return self.get(2 * zeros + k + 1) - (1 << k)

    def signed(self, k):
        u = self.exp_golomb(k)
        return (u >> 1) ^ -(u & 1)


# --- records ---------------------------------------------------------------

def _predict(p1, p2):
    return (p1[0] + ((p1[0] - p2[0]) >> 1), p1[1] + ((p1[1] - p2[1]) >> 1))


def _nearest(value, prediction, step):
    """The residual r (in steps) whose prediction + r * step is nearest to
    value and within the grid."""
    r = math.floor((value - prediction) / step + 0.5)
    while prediction + r * step > GRID - 1:
        r -= 1
    while prediction + r * step < 0:
        r += 1
    return r


class _Outline:
    """The outline of one stroke as it is coded: the quantised points in
    order, each with its step and residual, the predictor's state after them,
    and the decoded segments (curve, control, to)."""

    def __init__(self, start):
        self.start = start
        self.p1 = self.p2 = start
        self.residuals = []       # (rx, ry) of each point after the start
        self.segments = []        # (curve, control, to)

    def state(self):
        return (self.p1, self.p2, len(self.residuals), len(self.segments))

    def restore(self, state):
        self.p1, self.p2, n, m = state
        del self.residuals[n:]
        del self.segments[m:]

    def point(self, source_point, step):
        pred = _predict(self.p1, self.p2)
        rx = _nearest(source_point[0], pred[0], step)
        ry = _nearest(source_point[1], pred[1], step)
        p = (pred[0] + rx * step, pred[1] + ry * step)
        self.residuals.append((rx, ry))
        self.p2, self.p1 = self.p1, p
        return p

    def segment(self, control, to, last):
        """Adds a line (control None) or a quadratic; the last segment's end is
        the start and is not coded."""
        c = self.point(control, CONTROL_STEP) if control is not None else None
        t = self.start if last else self.point(to, 1)
        self.segments.append((c is not None, c, t))
        return self.segments[-1]


def _quantised(p):
    return (min(GRID - 1, max(0, math.floor(p[0] + 0.5))),
            min(GRID - 1, max(0, math.floor(p[1] + 0.5))))


def encode_stroke(start, segments, median):
    """(outline, median points, pieces of each cubic) of one source stroke."""
    outline = _Outline(_quantised(start))
    pieces_of_cubics = []
    for n, segment in enumerate(segments):
        last = n == len(segments) - 1
        if segment[0] == "L":
            outline.segment(None, segment[2], last)
        elif segment[0] == "Q":
            outline.segment(segment[2], segment[3], last)
        else:
            # As few quadratics as keep within MAX_ERROR once quantised, on
            # equal parts of the cubic: each part's quadratic has the control
            # point (3 (c1 + c2) - p0 - p3) / 4, which meets the part at its
            # ends and its middle.
            saved = outline.state()
            begin = outline.p1
            pieces = 1
            while True:
                error = 0.0
                at = begin
                for i in range(pieces):
                    t0, t1 = i / pieces, (i + 1) / pieces
                    a, b, c, d = _cubic_piece(segment[1:], t0, t1)
                    control = ((3 * (b[0] + c[0]) - a[0] - d[0]) / 4.0,
                               (3 * (b[1] + c[1]) - a[1] - d[1]) / 4.0)
                    decoded = outline.segment(control, d, last and i == pieces - 1)
                    error = max(error, piece_error(segment, t0, t1, at, decoded, MAX_ERROR))
                    at = decoded[2]
                if error <= MAX_ERROR or pieces == MAX_PIECES:
                    break
                outline.restore(saved)
                pieces += 1
            pieces_of_cubics.append(pieces)
    return outline, [_quantised(p) for p in median], pieces_of_cubics


def _best_k(values):
    """The k of the shortest Exp-Golomb codes of the signed values (the
    smallest of equals)."""
    codes = [_zigzag(v) for v in values]
    return min(range(8), key=lambda k: (2 * sum((u + (1 << k)).bit_length() for u in codes) -
                                        (1 + k) * len(codes), k))


def encode_record(strokes):
    """(record bytes, the strokes as they decode, pieces of each cubic) of
    one character's source strokes."""
    w = BitWriter()
    w.exp_golomb(len(strokes) - 1, K_COUNT)
    previous_start = START_PREDICTION
    decoded = []
    pieces = []
    for start, segments, median in strokes:
        outline, points, cubic_pieces = encode_stroke(start, segments, median)
        pieces += cubic_pieces
        residuals = [v for r in outline.residuals for v in r]
        median_residuals = []
        before = outline.start
        for p in points:
            median_residuals += [p[0] - before[0], p[1] - before[1]]
            before = p
        k_outline, k_median = _best_k(residuals), _best_k(median_residuals)
        w.exp_golomb(len(outline.segments) - 1, K_SEGMENTS)
        w.exp_golomb(len(points) - 1, K_MEDIANS)
        for curve, _, _ in outline.segments:
            w.put(1 if curve else 0, 1)
        w.put(k_outline, 3)
        w.put(k_median, 3)
        w.signed(outline.start[0] - previous_start[0], K_START)
        w.signed(outline.start[1] - previous_start[1], K_START)
        for v in residuals:
            w.signed(v, k_outline)
        for v in median_residuals:
            w.signed(v, k_median)
        previous_start = outline.start
        decoded.append((outline.start, outline.segments, points))
    return w.data(), decoded, pieces


def decode_record(data):
    """[(start, [(curve, control, to)], median points)] of a record, read as
    src/data/strokes.cpp reads it; ValueError when it is damaged."""
    r = BitReader(data)
    strokes = []
    previous_start = START_PREDICTION

    def on_grid(p):
        if not (0 <= p[0] < GRID and 0 <= p[1] < GRID):
            raise ValueError("point off the grid")
        return p

    for _ in range(r.exp_golomb(K_COUNT) + 1):
        segment_count = r.exp_golomb(K_SEGMENTS) + 1
        median_count = r.exp_golomb(K_MEDIANS) + 1
        kinds = [r.get(1) for _ in range(segment_count)]
        k_outline, k_median = r.get(3), r.get(3)
        start = on_grid((previous_start[0] + r.signed(K_START),
                         previous_start[1] + r.signed(K_START)))
        p1 = p2 = start
        segments = []

        def point(step):
            nonlocal p1, p2
            pred = _predict(p1, p2)
            p = on_grid((pred[0] + step * r.signed(k_outline), pred[1] + step * r.signed(k_outline)))
            p2, p1 = p1, p
            return p
        for n, curve in enumerate(kinds):
            control = point(CONTROL_STEP) if curve else None
            to = start if n == segment_count - 1 else point(1)
            segments.append((bool(curve), control, to))
        median = []
        before = start
        for _ in range(median_count):
            before = on_grid((before[0] + r.signed(k_median), before[1] + r.signed(k_median)))
            median.append(before)
        strokes.append((start, segments, median))
        previous_start = start
    if r.left >= 8 or r.get(r.left) != 0:
        raise ValueError("record does not end where its bits do")
    return strokes


def outline_error(source, decoded, pieces):
    """The worst distance of the decoded outlines from the source's, each
    decoded segment against its part of the source segment (a cubic's
    pieces, in order, its equal parts)."""
    worst = 0.0
    cubics = iter(pieces)
    for (_, source_segments, _), (start, segments, _) in zip(source, decoded):
        at = 0
        begin = start
        for segment in source_segments:
            n = next(cubics) if segment[0] == "C" else 1
            for i in range(n):
                worst = max(worst, piece_error(segment, i / n, (i + 1) / n, begin, segments[at],
                                               worst))
                begin = segments[at][2]
                at += 1
        if at != len(segments):
            raise SystemExit("STROKES.DIC: decoded segments do not match the source's")
    return worst


# --- the file --------------------------------------------------------------

def slot(code):
    """The index slot of a two-byte code of the hanzi rows, else None."""
    row, cell = code
    if FIRST_ROW <= row < FIRST_ROW + ROWS and FIRST_CELL <= cell < FIRST_CELL + CELLS:
        return (row - FIRST_ROW) * CELLS + (cell - FIRST_CELL)
    return None


def build(hanzi_codes, to_unicode, tarball):
    """(STROKES.DIC bytes, ARPHICPL.TXT bytes, report) for the hanzi codes,
    from the tarball."""
    sources, licence = read_tarball(tarball, [to_unicode[c] for c in hanzi_codes])
    records = [b""] * SLOTS
    worst = 0.0
    counts = {"hanzi": 0, "strokes": 0, "segments": 0, "curves": 0, "median points": 0,
              "cubics": 0, "cubic pieces": 0, "missing": []}
    for code in hanzi_codes:
        ch = to_unicode[code]
        if ch not in sources:
            counts["missing"].append(ch)
            continue
        source = source_strokes(sources[ch])
        data, written, pieces = encode_record(source)
        decoded = decode_record(data)
        if decoded != written:
            raise SystemExit("STROKES.DIC: the record of %s does not decode as written" % ch)
        worst = max(worst, outline_error(source, decoded, pieces))
        records[slot(code)] = data
        counts["hanzi"] += 1
        counts["strokes"] += len(decoded)
        for _, segments, median in decoded:
            counts["segments"] += len(segments)
            counts["curves"] += sum(1 for s in segments if s[0])
            counts["median points"] += len(median)
        counts["cubics"] += len(pieces)
        counts["cubic pieces"] += sum(pieces)
    offsets = []
    at = HEADER_BYTES + INDEX_BYTES
    for record in records:
        offsets.append(at)
        at += len(record)
    offsets.append(at)
    header = MAGIC + struct.pack("<HHBBBBI", VERSION, GRID, FIRST_ROW, ROWS, FIRST_CELL, CELLS, at)
    data = header + struct.pack("<%dI" % (SLOTS + 1), *offsets) + b"".join(records)
    assert len(data) == at
    counts["worst error"] = worst
    counts["longest record"] = max(len(r) for r in records)
    return data, licence, counts
