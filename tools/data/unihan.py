"""Fields of the Unihan database as Debian's unicode-data ships it."""

import bz2
import os

UNIHAN_DIR = "/usr/share/unicode"


def fields(file_name, wanted):
    """{field: {character: value}} for the wanted fields of one Unihan file."""
    result = {name: {} for name in wanted}
    with bz2.open(os.path.join(UNIHAN_DIR, file_name), "rt", encoding="utf-8") as f:
        for line in f:
            if not line.startswith("U+"):
                continue
            code, name, value = line.rstrip("\n").split("\t", 2)
            if name in result:
                result[name][chr(int(code[2:], 16))] = value
    return result


def code_points(value):
    """The characters of a variant field such as "U+767C U+9AEE"."""
    chars = []
    for item in value.split():
        item = item.split("<")[0]
        if item.startswith("U+"):
            chars.append(chr(int(item[2:], 16)))
    return chars
