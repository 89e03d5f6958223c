"""Written-and-spoken pairs of each class and language, from the languages' style guides and
the forms people type (pairs/LANG.CLASS.tsv, "written<TAB>spoken", "#" notes), read through
textnorm_tn_normalize_lang and compared without spaces or letter case. A class ending in
"-itn" (pairs/en.telephone-itn.tsv) holds "spoken<TAB>written" sentences read through
textnorm_itn_normalize_sentence, compared as they are.

Usage: test_pairs.py LIBTEXTNORM.so PAIRS_DIR [--share]
With --share, prints the share of each table read right and always exits 0."""
import ctypes
import pathlib
import re
import sys

lib = ctypes.CDLL(sys.argv[1])
folder = pathlib.Path(sys.argv[2])
share = "--share" in sys.argv[3:]
lib.textnorm_tn_normalize_lang.restype = ctypes.c_void_p
lib.textnorm_tn_normalize_lang.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
lib.textnorm_itn_normalize_sentence.restype = ctypes.c_void_p
lib.textnorm_itn_normalize_sentence.argtypes = [ctypes.c_char_p]
lib.textnorm_free_string.argtypes = [ctypes.c_void_p]


def read(lang, text, inverse=False):
    if inverse:
        p = lib.textnorm_itn_normalize_sentence(text.encode())
    else:
        p = lib.textnorm_tn_normalize_lang(text.encode(), lang.encode())
    if not p:
        return None
    s = ctypes.string_at(p).decode("utf-8")
    lib.textnorm_free_string(p)
    return s


def key(s):
    return re.sub(r"\s+", "", s).lower() if s is not None else None


failures = []
tables = sorted(folder.glob("*.tsv"))
for path in tables:
    lang, cls = path.name[:-4].split(".", 1)
    hit = count = 0
    for line in path.read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        written, spoken = line.split("\t")
        inverse = cls.endswith("-itn")
        got = read(lang, written, inverse)
        count += 1
        if (got == spoken) if inverse else (key(got) == key(spoken)):
            hit += 1
        else:
            failures.append(f"{path.name}: {written!r} -> {got!r}, expected {spoken!r}")
    if share:
        print(f"{lang} {cls:14} {hit:3}/{count:<3} {100.0 * hit / max(count, 1):5.1f} %")
for f in failures:
    print(f, file=sys.stderr)
print(f"{len(tables)} tables, {len(failures)} pairs read wrong")
sys.exit(0 if share else (1 if failures or not tables else 0))
