"""English has one reading: textnorm_tn_normalize_lang(text, "en") and
textnorm_tn_normalize_sentence(text) answer the same for every written English text of the
pair sets (reading/en.*.tsv and pairs/en.*.tsv, written side), and each pair of
reading/en.grammar.tsv reads as written there on both.

Usage: test_one_english.py LIBTEXTNORM.so TESTS_DIR"""
import ctypes
import pathlib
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


files = sorted(tests.glob("reading/en.*.tsv")) + sorted(tests.glob("pairs/en.*.tsv"))
failures = []
count = 0
for path in files:
    # The spoken-to-written sets hold spoken text on the left: still English text to read.
    for written, spoken in pairs(path):
        for text in ([written] if "-itn" not in path.name else [spoken, written]):
            count += 1
            a = take(lib.textnorm_tn_normalize_lang(text.encode(), b"en"))
            b = take(lib.textnorm_tn_normalize_sentence(text.encode()))
            if a != b:
                failures.append(f"{path.name}: {text!r}: lang en {a!r}, sentence {b!r}")
            if path.name == "en.grammar.tsv" and a != spoken:
                failures.append(f"{path.name}: {text!r}: {a!r}, expected {spoken!r}")
for f in failures[:40]:
    print(f, file=sys.stderr)
print(f"{count} texts, {len(failures)} differences")
sys.exit(1 if failures or not files else 0)
