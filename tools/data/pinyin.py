"""TONEPY.DIC: one line a toned syllable, a tab, and the GB2312 characters
read so, commonest first; lines in ascending byte order."""

import re
import unicodedata

import unihan

# The reading fields, in the order they are trusted: the 2013 standard list,
# then the 1983 dictionary, then the general Mandarin field.
READING_FIELDS = ("kTGHZ2013", "kXHC1983", "kMandarin")

TONE_MARKS = {"\u0304": "1", "\u0301": "2", "\u030c": "3", "\u0300": "4"}
SYLLABLE = re.compile(r"^(?:[a-z]|u:){1,6}[1-5]$")
MAX_LINE_BYTES = 157


def numbered(reading):
    """A toned pinyin reading (shuō, lǜ, de) as a syllable with its tone digit
    (shuo1, lu:4, de5)."""
    tone = "5"
    letters = []
    for ch in unicodedata.normalize("NFD", reading.strip().lower()):
        if ch in TONE_MARKS:
            tone = TONE_MARKS[ch]
        elif ch == "\u0308":  # the diaeresis of u-umlaut
            letters.append(":")
        elif unicodedata.combining(ch):
            continue  # the circumflex of e-circumflex: read as e
        else:
            letters.append(ch)
    syllable = "".join(letters) + tone
    if not SYLLABLE.match(syllable) or syllable.count(":") > 1:
        raise ValueError("reading %r does not make a syllable (%r)" % (reading, syllable))
    return syllable


def field_readings(field, value):
    if field == "kMandarin":
        return value.split()
    # "212.080:le 223.010,223.020:liǎo": the readings after the colons.
    return [item.split(":", 1)[1] for item in value.split() if ":" in item]


def readings_of(chars):
    """{character: [syllables]} from the first reading field that has the
    character, each syllable once, in the field's order."""
    data = unihan.fields("Unihan_Readings.txt.bz2", READING_FIELDS)
    result = {}
    for ch in chars:
        for field in READING_FIELDS:
            value = data[field].get(ch)
            if value:
                syllables = []
                for reading in field_readings(field, value):
                    s = numbered(reading)
                    if s not in syllables:
                        syllables.append(s)
                result[ch] = syllables
                break
    return result


def build(hanzi_codes, to_unicode, char_frequency):
    """hanzi_codes: the GB2312 hanzi codes; to_unicode: code -> character;
    char_frequency: character -> weight. Returns (file bytes, report dict)."""
    chars = [to_unicode[c] for c in hanzi_codes]
    readings = readings_of(chars)
    code_of = {to_unicode[c]: c for c in hanzi_codes}
    lines = {}
    for ch in chars:
        for s in readings.get(ch, []):
            lines.setdefault(s, []).append(ch)
    out = []
    longest = 0
    for syllable in sorted(lines, key=lambda s: s.encode("ascii")):
        members = sorted(lines[syllable],
                         key=lambda ch: (-char_frequency.get(ch, 0), code_of[ch]))
        text = syllable.encode("ascii") + b"\t" + b"".join(bytes(code_of[ch]) for ch in members)
        if len(text) > MAX_LINE_BYTES:
            raise ValueError("TONEPY.DIC line %s is %d bytes" % (syllable, len(text)))
        longest = max(longest, len(text))
        out.append(text + b"\r\n")
    data = b"".join(out)
    report = {
        "lines": len(out),
        "bytes": len(data),
        "block bytes": len(data) - len(out),
        "longest line": longest,
        "hanzi read": sum(1 for ch in chars if readings.get(ch)),
        "hanzi with several readings": sum(1 for ch in chars if len(readings.get(ch, [])) > 1),
        "unread hanzi": [ch for ch in chars if not readings.get(ch)],
    }
    return data, report
