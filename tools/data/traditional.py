"""The traditional form of every GB2312 hanzi.

Candidates: OpenCC's STCharacters and Unihan's kTraditionalVariant. Where a
character has one candidate other than itself, that one; where it has several,
the one OpenCC's phrase-aware Taiwan conversion (s2tw) gives it most often over
jieba's words, weighted by word frequency (so 发 -> 發, 干 -> 幹). The Taiwan
forms are the ones the fonts cover best (为 -> 為 rather than 爲)."""

import subprocess
import tempfile

import unihan

STCHARACTERS = "/usr/share/opencc/STCharacters.ocd2"


def stcharacters():
    """{simplified: [traditional candidates]} from OpenCC's dictionary."""
    with tempfile.NamedTemporaryFile(suffix=".txt") as out:
        subprocess.run(["opencc_dict", "-i", STCHARACTERS, "-o", out.name,
                        "-f", "ocd2", "-t", "text"], check=True)
        with open(out.name, encoding="utf-8") as f:
            table = {}
            for line in f:
                key, _, values = line.rstrip("\n").partition("\t")
                table[key] = values.split()
    return table


def s2tw(lines):
    """The lines converted by OpenCC's s2tw, one output line per input line."""
    text = "".join(line + "\n" for line in lines)
    result = subprocess.run(["opencc", "-c", "s2tw"], input=text.encode("utf-8"),
                            stdout=subprocess.PIPE, check=True)
    out = result.stdout.decode("utf-8").split("\n")
    if len(out) < len(lines):
        raise RuntimeError("opencc returned %d lines for %d" % (len(out), len(lines)))
    return out[:len(lines)]


def build(hanzi, words):
    """hanzi: the GB2312 hanzi (characters, in code order); words: jieba's
    [(word, frequency, tag)]. Returns {simplified: traditional} for every hanzi
    and a report."""
    st = stcharacters()
    variants = unihan.fields("Unihan_Variants.txt.bz2", ["kTraditionalVariant"])["kTraditionalVariant"]
    candidates = {}
    for ch in hanzi:
        c = list(st.get(ch, []))
        for v in unihan.code_points(variants.get(ch, "")):
            if v not in c:
                c.append(v)
        if any(v != ch for v in c):
            candidates[ch] = c

    # Tally what s2tw makes of each ambiguous character inside jieba's words.
    ambiguous = {ch for ch, c in candidates.items() if len(c) > 1}
    chosen_words = sorted({w for w, _, _ in words if ambiguous.intersection(w)})
    freq = {}
    for w, f, _ in words:
        freq[w] = freq.get(w, 0) + f
    tally = {ch: {} for ch in ambiguous}
    for word, converted in zip(chosen_words, s2tw(chosen_words)):
        if len(converted) != len(word):
            continue
        for s, t in zip(word, converted):
            if s in ambiguous:
                tally[s][t] = tally[s].get(t, 0) + freq[word]
    singles = sorted(candidates)
    single_tw = dict(zip(singles, s2tw(singles)))

    result = {}
    for ch in hanzi:
        c = candidates.get(ch)
        if not c:
            result[ch] = ch
        elif ch in ambiguous and tally[ch]:
            counts = tally[ch]
            result[ch] = max(sorted(counts), key=lambda t: (counts[t], -_rank(c, t)))
        else:
            # One candidate, or no word to decide by: the Taiwan conversion of
            # the character alone.
            tw = single_tw[ch]
            result[ch] = tw if len(tw) == 1 else c[0]
    report = {"differing": sum(1 for ch in hanzi if result[ch] != ch)}
    return result, report


def _rank(candidates, t):
    return candidates.index(t) if t in candidates else len(candidates)
