"""WORD.DIC: words of 2 to 4 GB2312 hanzi from jieba's dictionary, everyday
words first, each line "PINYIN WORD" with the toned pinyin of CC-CEDICT
written without spaces (xue2xi2 学习).

Which words: those CC-CEDICT has as a common word (an entry with lower-case
pinyin), whatever jieba's tag; a word CC-CEDICT knows only as a proper noun (天津,
米兰) only when it is among the first 1000 words of the order below (中国,
北京).

Order: by an everyday score, the geometric mean of the word's shares of two
word lists: jieba's frequencies (a large corpus with much classical and
novel text: 驸马, 尚书, 诏书 rank high) and the weights of rime-essay (an
input method's vocabulary of everyday words), so that a word must be common in
both to come first.

Reading: of a word's common entries, the one with the most senses (a
cross-reference such as "variant of ..." is none), then the one with the most
neutral tones (东西 dong1xi5, 多少 duo1shao5), then the first; a few words take
the reading of the hand-made list tools/data/corrections.txt."""

import json
import re
import subprocess

PINYIN_SYLLABLE = re.compile(r"^(?:[a-z]|u:)+[1-5]$")
MAX_LINE_BYTES = 79

ESSAY = "/usr/share/rime-data/essay.txt"

# The everyday score weighs jieba by this and rime-essay by the rest.
JIEBA_EXPONENT = 1.0 / 3

# A word CC-CEDICT has only as a proper noun is kept when it is among this
# many first words by the everyday score (of common and proper words alike):
# 中国, 北京, 香港, 英语 and some twenty more, not 天津 (1011th) or 米兰.
PROPER_NOUN_TOP = 1000

# Definitions that are only a pointer to another entry.
CROSS_REFERENCE = re.compile(r"^(?:old |Taiwan |erhua |archaic |)(?:variant of|see |see also|"
                             r"also written|used in |abbr\. for|also pr\.)")


def cedict_entries(text):
    """[(simplified, pinyin, [definitions])] from the text of the cc-cedict
    package's data/all.js, in the file's order."""
    data = json.loads(text[text.index("{"):text.rindex("}") + 1])
    entries = []
    for entry in data["all"]:
        definitions = entry[3]
        if isinstance(definitions, str):
            definitions = [definitions]
        entries.append((entry[1], entry[2], definitions))
    return entries


def syllables_of(pinyin, length):
    """The pinyin as a tuple of toned syllables, or None when it does not
    give one toned syllable a character."""
    syllables = tuple(pinyin.lower().replace("v", "u:").split())
    if len(syllables) != length or not all(PINYIN_SYLLABLE.match(s) for s in syllables):
        return None
    return syllables


def senses(definitions):
    return sum(1 for d in definitions if not CROSS_REFERENCE.match(d))


def word_readings(entries, corrected=None):
    """({word: syllables} of the common entries, {word: syllables} of the
    words known only as proper nouns). corrected: {word: syllables} that
    override the choice."""
    common, proper = {}, {}
    for index, (word, pinyin, definitions) in enumerate(entries):
        syllables = syllables_of(pinyin, len(word))
        if syllables is None:
            continue
        if pinyin == pinyin.lower():
            key = (-senses(definitions), -sum(s.endswith("5") for s in syllables), index)
            if word not in common or key < common[word][0]:
                common[word] = (key, syllables)
        elif word not in proper:
            proper[word] = syllables
    readings = {w: s for w, (_, s) in common.items()}
    for word, syllables in (corrected or {}).items():
        readings[word] = syllables
    proper = {w: s for w, s in proper.items() if w not in readings}
    return readings, proper


def essay_weights():
    """{simplified word: weight} of rime-essay (a traditional list): each word
    converted with OpenCC's t2s, the weights of words that become one summed."""
    words, weights = [], []
    with open(ESSAY, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) >= 2 and parts[1].isdigit():
                words.append(parts[0])
                weights.append(int(parts[1]))
    out = subprocess.run(["opencc", "-c", "t2s"], input=("\n".join(words) + "\n").encode("utf-8"),
                         stdout=subprocess.PIPE, check=True).stdout.decode("utf-8").split("\n")
    if len(out) < len(words):
        raise RuntimeError("opencc returned %d lines for %d" % (len(out), len(words)))
    result = {}
    for simplified, weight in zip(out, weights):
        result[simplified] = result.get(simplified, 0) + weight
    return result


def everyday_scores(candidates, essay):
    """{word: score} for {word: jieba frequency}: the geometric mean of the
    word's share of jieba and of rime-essay (a word missing from the essay
    counts as weight 1)."""
    jieba_total = float(sum(candidates.values())) or 1.0
    essay_total = float(sum(essay.values())) or 1.0
    return {w: (f / jieba_total) ** JIEBA_EXPONENT * (max(essay.get(w, 0), 1) / essay_total) ** (1 - JIEBA_EXPONENT)
            for w, f in candidates.items()}


def build(words, gb_codes_of, readings, proper, essay):
    """words: jieba's [(word, frequency, tag)]; gb_codes_of: hanzi -> GB2312
    bytes; readings, proper: from word_readings; essay: from essay_weights.
    Returns (file bytes, report)."""
    freq = {}
    for word, count, _ in words:
        if 2 <= len(word) <= 4 and all(ch in gb_codes_of for ch in word):
            freq[word] = max(freq.get(word, 0), count)
    chosen = {}
    no_reading = 0
    for word in freq:
        if word in readings:
            chosen[word] = readings[word]
        elif word in proper:
            chosen[word] = proper[word]
        else:
            no_reading += 1
    scores = everyday_scores({w: freq[w] for w in chosen}, essay)
    order = sorted(chosen, key=lambda w: (-scores[w], -freq[w], w.encode("gb2312")))
    proper_kept = {w for w in order[:PROPER_NOUN_TOP] if w not in readings}
    order = [w for w in order if w in readings or w in proper_kept]
    lines = []
    for word in order:
        line = ("".join(chosen[word]).encode("ascii") + b" " +
                b"".join(gb_codes_of[ch] for ch in word) + b"\n")
        if len(line) > MAX_LINE_BYTES:
            continue
        lines.append(line)
    data = b"".join(lines)
    report = {"lines": len(lines), "bytes": len(data), "candidate words": len(freq),
              "words without a CC-CEDICT reading": no_reading,
              "proper nouns kept": len(proper_kept),
              "proper nouns left out": len(chosen) - len(order),
              "in rime-essay": sum(1 for w in order if essay.get(w, 0) > 0)}
    return data, report
