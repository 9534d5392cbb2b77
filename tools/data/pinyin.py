"""TONEPY.DIC: one line a toned syllable, a tab, and the GB2312 characters
read so, those most often read so first; lines in ascending byte order.

Within a line a character is ranked by how often it is read with the line's
syllable, in the counts of Unihan's kHanyuPinlu (the readings counted in a
modern text corpus): how often the character is met times the share of that
reading among its readings. How often it is met is its kHanyuPinlu count
blended with its frequency (the summed jieba frequency of the words that hold
it) put in counts by a factor fitted on the characters that have both, the
count trusted the more the more it has; a character without counts takes its
frequency at the low end of those factors, shrunk where the common words bear
out little of it (surnames and place names, which jieba's news-leaning word
list favours). The share comes from kHanyuPinlu (smoothed with the shares of
the words) where it has the character and most of its counts are of readings
the character is listed with, else from the words of WORD.DIC (the summed
frequency of the words whose pinyin gives the character that syllable), else
the readings share alike. A neutral tone the character is not listed with
counts for its toned reading of the same letters (子 zi in 孩子 for zi3)."""

import math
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


# The kHanyuPinlu shares of a character's readings are smoothed with this
# many counts shared out as the words share the readings: a reading the
# corpus never met (钻 zuan4 in 钻石, 茄 qie2 in 茄子) is not taken for one
# nobody uses.
PINLU_PRIOR = 10

# The corpus of kHanyuPinlu wrote 象 for 像 (its texts predate 1986, when 像
# became a character of its own again): 象 has 3043 counts of xiang4, 像 233,
# where jieba has 像 the commoner. The counts of each group are pooled and
# shared out by the characters' frequency.
PINLU_POOLED = ("象像",)

# The factors that put a character's jieba frequency in kHanyuPinlu counts
# are fitted on the characters with at least this many counts, whose own
# noise is small (a seventh or less).
FIT_MIN_COUNT = 50

# A character's counts are trusted in proportion to how many it has: its
# count n weighs n / (n + TRUST_COUNTS) and its frequency the rest, blended
# geometrically since the errors of both are factors. 2.5 is 1 / s^2 for the
# spread s (0.63 in natural log, about a factor 1.9) of the counts about the
# frequency, so that each weighs by how little it scatters (a count of n
# scatters by 1 / sqrt(n)): 10 counts take a fifth of the weight from the
# frequency, 164 (饿) one and a half per cent.
TRUST_COUNTS = 2.5

# A character without counts takes its frequency at the low end of what the
# counts make of a frequency: the LOW_PERCENTILE of the ratios count /
# frequency, not their median, so that a frequency the corpus does not
# confirm does not outweigh counts that are close (闲 89 counts before 贤, 仇
# 71 before 筹). And where common words bear out less of its frequency than
# they do for all but LOW_PERCENTILE of the characters with counts, the rest
# is taken to be names (鄂, 秦, 邓: the common words, those of two or more
# characters in lower-case CC-CEDICT entries, carry a hundredth of it or
# none), and the weight shrinks in proportion, to no less than
# DISCOUNT_FLOOR, since characters used mostly alone (踹, 瞟, 抠) have few
# words too.
LOW_PERCENTILE = 0.10
DISCOUNT_FLOOR = 0.25


def _percentile(values, fraction):
    ordered = sorted(values)
    return ordered[int(fraction * len(ordered))]


def _pooled(pinlu, char_frequency):
    """kHanyuPinlu's counts with the counts of each PINLU_POOLED group summed
    by syllable and shared out by the characters' frequency."""
    pinlu = dict(pinlu)
    for group in PINLU_POOLED:
        total = sum(char_frequency.get(ch, 0) for ch in group)
        if not total:
            continue
        summed = {}
        for ch in group:
            for s, n in pinlu.get(ch, {}).items():
                summed[s] = summed.get(s, 0) + n
        for ch in group:
            pinlu[ch] = {s: n * char_frequency.get(ch, 0) / total for s, n in summed.items()}
    return pinlu


def reading_weights(readings, char_frequency, pinlu, word_counts):
    """({character: {syllable: weight}}, {character: source of the shares},
    {name: fitted factor}). The weight says how often the character is read
    with the syllable, in kHanyuPinlu counts: how often the character is met
    times the share of that reading among its readings.

    How often it is met: its kHanyuPinlu count (of its own readings) blended
    with its jieba frequency put in counts by the median factor (see
    TRUST_COUNTS), or for a character without counts its frequency at the low
    factor, shrunk where it is mostly names (see LOW_PERCENTILE). The shares:
    kHanyuPinlu's, smoothed with the words' (PINLU_PRIOR), else the words',
    else all alike."""
    pinlu = _pooled(pinlu, char_frequency)
    shares, sources, counted, word_share = {}, {}, {}, {}
    for ch, own in readings.items():
        by_words = _folded(word_counts.get(ch, {}), own)
        words_total = sum(by_words.values())
        prior = {s: (n / words_total if words_total else 1.0 / len(own)) for s, n in by_words.items()}
        by_pinlu = _folded(pinlu.get(ch, {}), own)
        pinlu_total = sum(by_pinlu.values())
        # Counts mostly of readings the character is not listed with are of
        # another use of it (甚 shen2 for 什, 著 zhe5 for 着): not its own.
        if pinlu_total > 0 and 2 * pinlu_total > sum(pinlu.get(ch, {}).values()):
            shares[ch] = {s: (by_pinlu[s] + PINLU_PRIOR * prior[s]) / (pinlu_total + PINLU_PRIOR)
                          for s in own}
            counted[ch] = pinlu_total
            sources[ch] = "kHanyuPinlu"
        else:
            shares[ch] = prior
            sources[ch] = "words" if words_total > 0 else "alike"
        f = char_frequency.get(ch, 0)
        # How much of the character's frequency its common words bear out.
        word_share[ch] = words_total / f if f else 0.0

    fit = [ch for ch, n in counted.items() if n >= FIT_MIN_COUNT and char_frequency.get(ch, 0) > 0]
    ratios = [math.log(counted[ch] / char_frequency[ch]) for ch in fit]
    factor = math.exp(_percentile(ratios, 0.5))
    low_factor = math.exp(_percentile(ratios, LOW_PERCENTILE))
    names_below = _percentile([word_share[ch] for ch in fit], LOW_PERCENTILE)

    weights = {}
    for ch, own in readings.items():
        f = char_frequency.get(ch, 0)
        if ch in counted:
            n = counted[ch]
            trust = n / (n + TRUST_COUNTS)
            met = n ** trust * (factor * f) ** (1 - trust) if f > 0 else n
        else:
            met = low_factor * f * min(1.0, max(DISCOUNT_FLOOR, word_share[ch] / names_below))
        weights[ch] = {s: met * shares[ch][s] for s in own}
    fitted = {"factor": factor, "low factor": low_factor, "names below": names_below}
    return weights, sources, fitted


def twice_as_often(lines, counts):
    """The lines (syllable, characters in order) in which a later character
    has at least twice the count (counts: {character: {syllable: count}}) of
    the first: [(syllable, first, its count, that character, its count)]."""
    out = []
    for syllable, members in lines:
        of = {ch: counts.get(ch, {}).get(syllable, 0) for ch in members}
        best = max(members[1:], key=of.get, default=None)
        if best is not None and of[best] > 0 and of[best] >= 2 * of[members[0]]:
            out.append((syllable, members[0], of[members[0]], best, of[best]))
    return out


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
    weights, sources, fitted = reading_weights(readings, char_frequency, pinlu, word_counts)
    code_of = {to_unicode[c]: c for c in hanzi_codes}
    lines = {}
    for ch in chars:
        for s in readings.get(ch, []):
            lines.setdefault(s, []).append(ch)
    out = []
    ordered = []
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
        ordered.append((syllable, members))
        text = syllable.encode("ascii") + b"\t" + b"".join(bytes(code_of[ch]) for ch in members)
        if len(text) > MAX_LINE_BYTES:
            raise ValueError("TONEPY.DIC line %s is %d bytes" % (syllable, len(text)))
        longest = max(longest, len(text))
        out.append(text + b"\r\n")
    data = b"".join(out)
    own_counts = {ch: _folded(pinlu.get(ch, {}), own) for ch, own in readings.items()}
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
        "fitted": fitted,
        # The lines whose first character kHanyuPinlu's counts of the
        # character's own readings (neutral tone folded) put well behind
        # another: what the order is measured by.
        "twice as often": twice_as_often(ordered, own_counts),
    }
    return data, report
