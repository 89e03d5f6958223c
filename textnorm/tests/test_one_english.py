"""English has one reading whichever road is asked: textnorm_tn_normalize_lang(text, "en")
and textnorm_tn_normalize_sentence(text) each read every written English text of the pair
tables (pairs/en.*.tsv) and of reading/en.grammar.tsv as the table says.

Usage: test_one_english.py LIBTEXTNORM.so TESTS_DIR"""
import ctypes
import pathlib
import re
import sys

lib = ctypes.CDLL(sys.argv[1])
tests = pathlib.Path(sys.argv[2])
lib.textnorm_tn_normalize_sentence.restype = ctypes.c_void_p
lib.textnorm_tn_normalize_sentence.argtypes = [ctypes.c_char_p]
lib.textnorm_tn_normalize_lang.restype = ctypes.c_void_p
lib.textnorm_tn_normalize_lang.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
lib.textnorm_free_string.argtypes = [ctypes.c_void_p]


def take(p):
    if not p:
        return None
    s = ctypes.string_at(p).decode("utf-8")
    lib.textnorm_free_string(p)
    return s


def pairs(path):
    for line in path.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            written, spoken = line.split("\t")
            yield written, spoken


def key(s):
    return re.sub(r"\s+", "", s).lower() if s is not None else None


# Each road is held to the pairs themselves: the written English of pairs/en.*.tsv (compared
# without spaces or letter case, as test_pairs.py compares) and reading/en.grammar.tsv
# (exactly).
files = sorted(p for p in tests.glob("pairs/en.*.tsv") if "-itn" not in p.name) + [tests / "reading/en.grammar.tsv"]
roads = {"lang en": lambda t: take(lib.textnorm_tn_normalize_lang(t.encode(), b"en")),
         "sentence": lambda t: take(lib.textnorm_tn_normalize_sentence(t.encode()))}
failures = []
count = 0
for path in files:
    exact = path.name == "en.grammar.tsv"
    for written, spoken in pairs(path):
        count += 1
        for road, read in roads.items():
            got = read(written)
            if (got != spoken) if exact else (key(got) != key(spoken)):
                failures.append(f"{path.name}: {written!r}: {road} {got!r}, expected {spoken!r}")
for f in failures[:40]:
    print(f, file=sys.stderr)
print(f"{count} texts, {len(failures)} read wrong")
sys.exit(1 if failures or not files else 0)
