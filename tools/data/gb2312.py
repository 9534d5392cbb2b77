"""GB2312 <-> Unicode as glibc's iconv maps it (through ctypes, so the program
and its tests agree with the generator on every code)."""

import ctypes
import ctypes.util

_libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
_libc.iconv_open.restype = ctypes.c_void_p
_libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
_libc.iconv.restype = ctypes.c_size_t
_libc.iconv.argtypes = [ctypes.c_void_p,
                        ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                        ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
_libc.iconv_close.argtypes = [ctypes.c_void_p]

_ERROR = ctypes.c_size_t(-1).value


def _convert(cd, data):
    out = ctypes.create_string_buffer(16)
    inbuf = ctypes.c_char_p(data)
    inleft = ctypes.c_size_t(len(data))
    outp = ctypes.cast(out, ctypes.c_char_p)
    outleft = ctypes.c_size_t(16)
    _libc.iconv(cd, None, None, None, None)  # reset the shift state
    r = _libc.iconv(cd, ctypes.byref(inbuf), ctypes.byref(inleft),
                    ctypes.byref(outp), ctypes.byref(outleft))
    if r == _ERROR or inleft.value != 0:
        return None
    return out.raw[:16 - outleft.value]


def table():
    """Every GB2312 code (row byte, cell byte) that iconv maps, in code order,
    as a dict code -> one Unicode character."""
    cd = _libc.iconv_open(b"UTF-8", b"GB2312")
    if cd == ctypes.c_void_p(-1).value or cd is None:
        raise OSError("iconv cannot convert from GB2312")
    result = {}
    try:
        for row in range(0xA1, 0xF8):
            for cell in range(0xA1, 0xFF):
                out = _convert(cd, bytes([row, cell]))
                if out:
                    text = out.decode("utf-8")
                    if len(text) == 1:
                        result[(row, cell)] = text
    finally:
        _libc.iconv_close(cd)
    return result


def is_hanzi_code(code):
    return code[0] >= 0xB0


def code_index(code):
    """The index shared by the fonts, the difference table and the printer
    fonts: negative for the rows 0xA1..0xA8."""
    return (code[0] - 0xA9) * 94 + (code[1] - 0xA1)


def glyph_number(code):
    """Glyph number of a code in a full font file of 87 rows."""
    return (code[0] - 0xA1) * 94 + (code[1] - 0xA1)
