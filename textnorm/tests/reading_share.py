#!/usr/bin/env python3
"""Reports how many written-and-spoken pairs each road reads exactly.

Usage: reading_share.py LIBTEXTNORM.so READING_DIR [--show-misses]

Each file in READING_DIR is named LANG.ROAD.tsv and holds lines "input<TAB>expected"
(lines starting with "#" are notes). Roads: rules-tn and rules-itn (single expressions),
sentence-tn and sentence-itn (sentences), grammar (the language's built-in grammars).
"""
import ctypes
import pathlib
import sys

def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    lib = ctypes.CDLL(sys.argv[1])
    show = "--show-misses" in sys.argv[3:]
    one = ["textnorm_tn_normalize", "textnorm_itn_normalize", "textnorm_tn_normalize_sentence",
           "textnorm_itn_normalize_sentence"]
    for name in one:
        getattr(lib, name).restype = ctypes.c_void_p
        getattr(lib, name).argtypes = [ctypes.c_char_p]
    lib.textnorm_tn_normalize_lang.restype = ctypes.c_void_p
    lib.textnorm_tn_normalize_lang.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    lib.textnorm_free_string.argtypes = [ctypes.c_void_p]

    def take(p):
        if not p:
            return None
        text = ctypes.cast(p, ctypes.c_char_p).value.decode("utf-8")
        lib.textnorm_free_string(p)
        return text

    roads = {"rules-tn": "textnorm_tn_normalize", "rules-itn": "textnorm_itn_normalize",
             "sentence-tn": "textnorm_tn_normalize_sentence", "sentence-itn": "textnorm_itn_normalize_sentence"}
    total_hit = total = 0
    for path in sorted(pathlib.Path(sys.argv[2]).glob("*.tsv")):
        lang, road = path.name[:-4].split(".", 1)
        hit = count = 0
        for line in path.read_text(encoding="utf-8").splitlines():
            if not line or line.startswith("#"):
                continue
            written, expected = line.split("\t")
            if road == "grammar":
                got = take(lib.textnorm_tn_normalize_lang(written.encode(), lang.encode()))
            else:
                got = take(getattr(lib, roads[road])(written.encode()))
            count += 1
            if got == expected:
                hit += 1
            elif show:
                print(f"  {lang} {road}: {written!r} -> {got!r}, expected {expected!r}")
        total_hit += hit
        total += count
        print(f"{lang:3} {road:13} {hit:4}/{count:<4} {100.0 * hit / count:5.1f} %")
    print(f"all {'':13} {total_hit:4}/{total:<4} {100.0 * total_hit / total:5.1f} %")
    return 0

if __name__ == "__main__":
    sys.exit(main())
