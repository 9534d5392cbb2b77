"""Word and character frequencies from jieba's dictionary."""

JIEBA_DICT = "/usr/lib/python3/dist-packages/jieba/dict.txt"


def jieba_words():
    """[(word, frequency, tag)] in the dictionary's order."""
    words = []
    with open(JIEBA_DICT, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2:
                words.append((parts[0], int(parts[1]), parts[2] if len(parts) > 2 else ""))
    return words


def char_frequency(words):
    """character -> the summed frequency of the words that contain it."""
    freq = {}
    for word, count, _ in words:
        for ch in set(word):
            freq[ch] = freq.get(ch, 0) + count
    return freq
