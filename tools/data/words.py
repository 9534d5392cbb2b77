"""WORD.DIC: words of 2 to 4 GB2312 hanzi from jieba's dictionary, commonest
first, each line "PINYIN WORD" with the toned pinyin of CC-CEDICT written
without spaces (xue2xi2 学习)."""

import json
import re

PINYIN_SYLLABLE = re.compile(r"^(?:[a-z]|u:)+[1-5]$")
MAX_LINE_BYTES = 79


def cedict_readings(text):
    """{simplified word: pinyin} from the text of the cc-cedict package's
    data/all.js. A word with several entries takes the first whose pinyin is
    lower case (a common word, not a name), else the first."""
    data = json.loads(text[text.index("{"):text.rindex("}") + 1])
    readings = {}
    for entry in data["all"]:
        simplified, pinyin = entry[1], entry[2]
        previous = readings.get(simplified)
        if previous is None or (previous != previous.lower() and pinyin == pinyin.lower()):
            readings[simplified] = pinyin
    return readings


def field(pinyin, length):
    """The pinyin as one field, or None when it does not give one toned
    syllable a character."""
    syllables = pinyin.lower().replace("v", "u:").split()
    if len(syllables) != length or not all(PINYIN_SYLLABLE.match(s) for s in syllables):
        return None
    return "".join(syllables)


def build(words, gb_codes_of, cedict):
    """words: jieba's [(word, frequency, tag)]; gb_codes_of: hanzi -> GB2312
    bytes; cedict: {word: pinyin}. Returns (file bytes, report)."""
    freq = {}
    for word, count, tag in words:
        if tag.startswith("nr"):
            continue  # person names
        if 2 <= len(word) <= 4 and all(ch in gb_codes_of for ch in word):
            freq[word] = max(freq.get(word, 0), count)
    lines = []
    no_reading = 0
    for word in sorted(freq, key=lambda w: (-freq[w], w.encode("gb2312"))):
        pinyin = cedict.get(word)
        f = field(pinyin, len(word)) if pinyin else None
        if f is None:
            no_reading += 1
            continue
        line = f.encode("ascii") + b" " + b"".join(gb_codes_of[ch] for ch in word) + b"\n"
        if len(line) > MAX_LINE_BYTES:
            continue
        lines.append(line)
    data = b"".join(lines)
    report = {"lines": len(lines), "bytes": len(data),
              "candidate words": len(freq), "words without a CC-CEDICT reading": no_reading}
    return data, report
