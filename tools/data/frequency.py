"""Word and character frequencies from jieba's dictionary."""

JIEBA_DICT = "/usr/lib/python3/dist-packages/jieba/dict.txt"


# Single "characters" of jieba's dictionary that are full-width punctuation
# read wrongly: the first two bytes of its UTF-8 (EF BC for ，：！？, E3 80 for
# 。、《, E2 80 for “”…—) read as GBK. 锛 (12605) would otherwise rank as a
# common character.
MOJIBAKE = {bytes(b).decode("gbk") for b in ((0xEF, 0xBC), (0xE3, 0x80), (0xE2, 0x80))}


def is_misread_utf8(word):
    """Whether a single-character entry is the first two bytes of a Chinese
    character's UTF-8 (lead byte E4..E9, then 80..BF) read as GBK: jieba's
    dictionary holds many (涓 12958, 浜 7066, 浠 4587, 澶 3462), which would
    make rare characters rank as common ones. The character's words still
    count for it."""
    if len(word) != 1:
        return False
    try:
        b = word.encode("gbk")
    except UnicodeEncodeError:
        return False
    return len(b) == 2 and 0xE4 <= b[0] <= 0xE9 and 0x80 <= b[1] <= 0xBF


def jieba_words():
    """[(word, frequency, tag)] in the dictionary's order, without the
    punctuation and the single characters read wrongly."""
    words = []
    with open(JIEBA_DICT, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0] not in MOJIBAKE and not is_misread_utf8(parts[0]):
                words.append((parts[0], int(parts[1]), parts[2] if len(parts) > 2 else ""))
    return words


def char_frequency(words):
    """character -> the summed frequency of the words that contain it."""
    freq = {}
    for word, count, _ in words:
        for ch in set(word):
            freq[ch] = freq.get(ch, 0) + count
    return freq
