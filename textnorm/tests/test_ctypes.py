"""Python ctypes through the C interface: random bytes against Python's strict UTF-8
decoder, many threads at once, the version pointer, ownership."""
import ctypes
import random
import sys
import threading

lib = ctypes.CDLL(sys.argv[1])
TEXT = ["textnorm_tn_normalize", "textnorm_itn_normalize", "textnorm_tn_normalize_sentence",
        "textnorm_itn_normalize_sentence"]
for name in TEXT:
    getattr(lib, name).restype = ctypes.c_void_p
    getattr(lib, name).argtypes = [ctypes.c_char_p]
lib.textnorm_tn_normalize_lang.restype = ctypes.c_void_p
lib.textnorm_tn_normalize_lang.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
lib.textnorm_free_string.argtypes = [ctypes.c_void_p]
lib.textnorm_version.restype = ctypes.c_void_p
lib.textnorm_rule_count.restype = ctypes.c_size_t
lib.textnorm_remove_rule.restype = ctypes.c_bool
lib.textnorm_add_rule.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
lib.textnorm_remove_rule.argtypes = [ctypes.c_char_p]

failures = []


def call(name, *args):
    p = getattr(lib, name)(*args)
    if not p:
        return None
    s = ctypes.string_at(p)
    lib.textnorm_free_string(p)
    return s


def check(cond, what):
    if not cond:
        failures.append(what)


# The version text is one static pointer.
check(lib.textnorm_version() == lib.textnorm_version(), "version pointer")
check(ctypes.string_at(lib.textnorm_version()) == b"0.3.0", "version text")

# Random byte strings: the library accepts exactly what Python's strict decoder accepts,
# and every accepted text gives valid UTF-8 back.
rng = random.Random(1234)
alphabet = [bytes([b]) for b in range(1, 256)] + ["é".encode(), "€".encode(), "𝄞".encode(), b"$", b"5", b" "]
for i in range(3000):
    data = b"".join(rng.choice(alphabet) for _ in range(rng.randint(0, 12)))
    try:
        data.decode("utf-8", "strict")
        valid = True
    except UnicodeDecodeError:
        valid = False
    for name in TEXT:
        out = call(name, data)
        check((out is not None) == valid, f"{name} {data!r}: valid={valid} got {out!r}")
        if out is not None:
            try:
                out.decode("utf-8", "strict")
            except UnicodeDecodeError:
                failures.append(f"{name} {data!r} gave invalid UTF-8 {out!r}")
    out = call("textnorm_tn_normalize_lang", data, b"en")
    check((out is not None) == valid, f"lang en {data!r}")

# Threads: rules and normalizers at once.
lib.textnorm_clear_rules()
errors = []


def worker(k):
    try:
        for i in range(200):
            key = f"key {k} {i}".encode()
            lib.textnorm_add_rule(key, b"value")
            if call("textnorm_itn_normalize", key) != b"value":
                errors.append("lookup")
            if call("textnorm_tn_normalize_lang", b"It costs $12.50 today", b"en") != \
                    b"It costs twelve dollars fifty cents today":
                errors.append("grammar")
            if not lib.textnorm_remove_rule(key):
                errors.append("remove")
    except Exception as e:  # noqa: BLE001
        errors.append(repr(e))


threads = [threading.Thread(target=worker, args=(k,)) for k in range(8)]
for t in threads:
    t.start()
for t in threads:
    t.join()
check(not errors, f"thread errors: {errors[:3]}")
check(lib.textnorm_rule_count() == 0, "rules left after threads")

for f in failures[:20]:
    print(f, file=sys.stderr)
sys.exit(1 if failures else 0)
