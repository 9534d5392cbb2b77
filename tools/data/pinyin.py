"""TONEPY.DIC: one line a toned syllable, a tab, and the GB2312 characters
read so, those most often read so first; lines in ascending byte order.

Within a line a character is ranked by how often it is read with the line's
syllable: its frequency (the summed jieba frequency of the words that hold
it) times the share of that reading among its readings. The share comes from
Unihan's kHanyuPinlu (reading counts of a modern text corpus, smoothed
with the shares of the words) where it has the character and most of its
counts are of readings the character is listed with, else from the words of WORD.DIC (the summed frequency of the words
whose pinyin gives the character that syllable), else the readings share
alike. A neutral tone the character is not listed with counts for its toned
reading of the same letters (子 zi in 孩子 for zi3)."""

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


def pinlu_counts():
    """{character: {syllable: count}} from Unihan's kHanyuPinlu
    ("hé(9513) huo(38)")."""
    counts = {}
    for ch, value in unihan.fields("Unihan_Readings.txt.bz2", ["kHanyuPinlu"])["kHanyuPinlu"].items():
        d = counts.setdefault(ch, {})
        for item in value.split():
            reading, _, number = item.rstrip(")").partition("(")
            s = numbered(reading)
            d[s] = d.get(s, 0) + int(number)
    return counts


def word_reading_counts(words, word_readings):
    """{character: {syllable: summed frequency}} of jieba's words of two or
    more characters by the syllable their pinyin gives the character.
    words: jieba's [(word, frequency, tag)]; word_readings: {word:
    syllables}."""
    counts = {}
    for word, frequency, _ in words:
        syllables = word_readings.get(word)
        if len(word) < 2 or syllables is None:
            continue
        for ch, s in zip(word, syllables):
            d = counts.setdefault(ch, {})
            d[s] = d.get(s, 0) + frequency
    return counts


def added_readings(corrections, known):
    """[(character, syllable)] of the corrections' "reading" lines, each
    checked: the syllable already a line of the dictionary (known: the
    syllables of the lines), and the reading one that the 1983 dictionary
    (kXHC1983) or Hanyu Da Zidian (kHanyuPinyin) gives the character."""
    data = unihan.fields("Unihan_Readings.txt.bz2", ["kXHC1983", "kHanyuPinyin"])
    out = []
    for ch, syllable in corrections:
        if syllable not in known:
            raise ValueError("added reading %s %s: no such line" % (ch, syllable))
        listed = set()
        for field in ("kXHC1983", "kHanyuPinyin"):
            for item in data[field].get(ch, "").split():
                for reading in item.split(":", 1)[-1].split(","):
                    listed.add(numbered(reading))
        if syllable not in listed:
            raise ValueError("added reading %s %s: no dictionary gives it" % (ch, syllable))
        out.append((ch, syllable))
    return out


def _folded(counts, own):
    """The counts of the character's own readings; a neutral-tone count the
    character lacks goes to the own reading of the same letters with the most
    count (the first of them on a tie); other readings are left out."""
    out = dict.fromkeys(own, 0)
    for s in sorted(counts):
        n = counts[s]
        if s in out:
            out[s] += n
        elif s.endswith("5"):
            same = [r for r in own if r[:-1] == s[:-1]]
            if same:
                out[max(same, key=lambda r: (counts.get(r, 0), -own.index(r)))] += n
    return out


# The kHanyuPinlu counts are smoothed with this many counts shared out as the
# words share the readings: a reading the corpus never met (钻 zuan4 in 钻石)
# is not taken for one nobody uses.
PINLU_PRIOR = 10


def reading_weights(readings, char_frequency, pinlu, word_counts):
    """{character: {syllable: weight}}: how often the character is read with
    each of its syllables (the character's frequency times the reading's
    share), and {character: source of the shares}."""
    weights, sources = {}, {}
    for ch, own in readings.items():
        by_words = _folded(word_counts.get(ch, {}), own)
        words_total = sum(by_words.values())
        by_pinlu = _folded(pinlu.get(ch, {}), own)
        pinlu_total = sum(by_pinlu.values())
        # Counts mostly of readings the character is not listed with are of
        # another use of it (甚 shen2 for 什, 著 zhe5 for 着): not its own.
        if pinlu_total > 0 and 2 * pinlu_total > sum(pinlu.get(ch, {}).values()):
            prior = {s: (n / words_total if words_total else 1.0 / len(own))
                     for s, n in by_words.items()}
            shares = {s: (by_pinlu[s] + PINLU_PRIOR * prior[s]) / (pinlu_total + PINLU_PRIOR)
                      for s in own}
            sources[ch] = "kHanyuPinlu"
        elif words_total > 0:
            shares = {s: n / words_total for s, n in by_words.items()}
            sources[ch] = "words"
        else:
            shares = {s: 1.0 / len(own) for s in own}
            sources[ch] = "alike"
        f = char_frequency.get(ch, 0)
        weights[ch] = {s: f * shares[s] for s in own}
    return weights, sources


def build(hanzi_codes, to_unicode, char_frequency, pinlu, word_counts, added=()):
    """hanzi_codes: the GB2312 hanzi codes; to_unicode: code -> character;
    char_frequency: character -> frequency; pinlu: from pinlu_counts;
    word_counts: from word_reading_counts; added: [(character, syllable)]
    that the lines gain. Returns (file bytes, report dict)."""
    chars = [to_unicode[c] for c in hanzi_codes]
    readings = readings_of(chars)
    known = {s for own in readings.values() for s in own}
    gained = []
    for ch, s in added_readings(added, known):
        if s not in readings.setdefault(ch, []):
            readings[ch].append(s)
            gained.append(ch + " " + s)
    weights, sources = reading_weights(readings, char_frequency, pinlu, word_counts)
    code_of = {to_unicode[c]: c for c in hanzi_codes}
    lines = {}
    for ch in chars:
        for s in readings.get(ch, []):
            lines.setdefault(s, []).append(ch)
    out = []
    longest = 0
    first_changed = []
    for syllable in sorted(lines, key=lambda s: s.encode("ascii")):
        members = sorted(lines[syllable],
                         key=lambda ch: (-weights[ch][syllable],
                                         -_folded(word_counts.get(ch, {}), readings[ch])[syllable],
                                         code_of[ch]))
        # The first character of the line by the character's frequency alone.
        by_frequency = min(lines[syllable],
                           key=lambda ch: (-char_frequency.get(ch, 0), code_of[ch]))
        if members[0] != by_frequency:
            first_changed.append("%s %s (was %s)" % (syllable, members[0], by_frequency))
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
        "readings gained": gained,
        "first character changed": first_changed,
        "shares from": {name: sum(1 for ch in chars if sources.get(ch) == name)
                        for name in ("kHanyuPinlu", "words", "alike")},
        "weights": weights,
    }
    return data, report
