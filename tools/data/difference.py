"""DIFFE.DIC: how far the traditional form of each GB2312 character lies from
its simplified form, 2 bits a code, from the decompositions of both forms
(cjk-decomp):

  0  the same character;
  1  the same layout, and every part that differs is a simplified part and its
     traditional form (讠言, 钅金, 门門, 兑兌, ...): 说說, 们們, 钱錢;
  2  some part in common, or one form inside the other: 国國, 这這, 学學;
  3  nothing in common: 个個, 为為, 发發.
"""

import re

# Simplified radicals and their traditional forms, in the shapes the
# decomposition data writes them; the traditional forms of whole characters
# (STCharacters, kTraditionalVariant) count as such pairs too.
RADICAL_PAIRS = [
    ("讠", "言"), ("钅", "金"), ("饣", "食"), ("纟", "糸"), ("门", "門"),
    ("贝", "貝"), ("车", "車"), ("马", "馬"), ("鸟", "鳥"), ("鱼", "魚"),
    ("页", "頁"), ("见", "見"), ("风", "風"), ("韦", "韋"), ("齿", "齒"),
    ("龙", "龍"), ("麦", "麥"), ("黾", "黽"), ("仑", "侖"), ("区", "區"),
    ("长", "長"), ("东", "東"), ("乌", "烏"), ("专", "專"), ("兑", "兌"),
    ("丷", "八"), ("⻖", "阝"), ("⻏", "阝"), ("⺧", "牛"), ("⺮", "竹"),
    ("讠", "訁"), ("饣", "飠"), ("钅", "釒"), ("纟", "糹"), ("戋", "戔"),
]

# Components too small to count as a part two forms have in common.
_STROKE = re.compile(r"^[\u31c0-\u31ef\u2e80-\u2e8f]$")
TRIVIAL = set("一丨丿丶乙亅乚乛⺀丷冫亠冖㇀㇇")

LINE = re.compile(r"^([^:]+):([a-z0-9/]+)\((.*)\)$")


def parse(text):
    """{component: (layout, [parts])} from cjk-decomp's lines."""
    table = {}
    for line in text.splitlines():
        m = LINE.match(line.strip())
        if not m:
            continue
        name, layout, parts = m.groups()
        table[name] = (layout, [p for p in parts.split(",") if p])
    return table


class Classifier:
    def __init__(self, decomposition, traditional_candidates):
        """traditional_candidates: {character: set of its traditional forms}
        over all characters the data knows, not only GB2312."""
        self.decomp = decomposition
        self.pairs = set(RADICAL_PAIRS)
        for s, ts in sorted(traditional_candidates.items()):
            for t in sorted(ts):
                if t != s:
                    self.pairs.add((s, t))
        # A traditional part counts as the same part as its simplified form
        # when two characters are searched for parts in common.
        self.simplified_part = {}
        for s, t in sorted(self.pairs):
            self.simplified_part.setdefault(t, s)
        self._closure = {}

    def parts(self, ch):
        entry = self.decomp.get(ch)
        return entry if entry else ("", [])

    def _pair(self, a, b, depth):
        """Whether part a of the simplified form stands for part b of the
        traditional one: the same, a listed pair, or parts that decompose the
        same way with pairs at every place."""
        if a == b or (a, b) in self.pairs:
            return True
        if depth >= 3:
            return False
        la, pa = self.parts(a)
        lb, pb = self.parts(b)
        if not pa or la != lb or len(pa) != len(pb) or (la, pa) == ("", []):
            return False
        if pa == [a] or pb == [b]:
            return False
        return all(self._pair(x, y, depth + 1) for x, y in zip(pa, pb))

    def closure(self, ch, depth=2):
        """The components of ch and their components (two levels: deeper
        ones are pieces so small that most characters share them), strokes
        left out."""
        key = (ch, depth)
        if key in self._closure:
            return self._closure[key]
        found = set()
        if depth > 0:
            for p in self.parts(ch)[1]:
                if p == ch:
                    continue
                if not (_STROKE.match(p) or p in TRIVIAL):
                    found.add(p)
                found |= self.closure(p, depth - 1)
        self._closure[key] = found
        return found

    def value(self, s, t):
        if s == t:
            return 0
        if (s, t) in RADICAL_PAIRS:
            return 1  # the character is itself a simplified radical
        ls, ps = self.parts(s)
        lt, pt = self.parts(t)
        if ps and pt and ls == lt and len(ps) == len(pt) and \
                all(self._pair(x, y, 1) for x, y in zip(ps, pt)):
            return 1
        cs = {self.simplified_part.get(p, p) for p in self.closure(s)}
        ct = {self.simplified_part.get(p, p) for p in self.closure(t)}
        if s in ct or t in cs or cs & ct:
            return 2
        return 3


def encode(values_by_index):
    """values_by_index: 7426 values 0..3, CodeIndex order -> 1857 bytes."""
    data = bytearray(1857)
    for n, v in enumerate(values_by_index):
        data[n // 4] |= (v & 3) << (2 * (n % 4))
    return bytes(data)
