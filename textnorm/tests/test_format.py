"""The built-in grammars against libfst-tools and gzip: every member is a valid gzip file
named after its grammar, and our reader agrees with fstinfo and fstprint. Also: files made
by fstcompile (with and without symbol tables) read the same, and a damaged member stops
the loading with its message."""
import os
import re
import subprocess
import sys
import tempfile

dump, grammar_dir = sys.argv[1], sys.argv[2]
env = dict(os.environ, LC_ALL="C.UTF-8")
failures = []


def run(*cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, env=env, **kw)


def ours(mode, path):
    r = run(dump, mode, path)
    if r.returncode != 0:
        failures.append(f"{path}: {r.stderr.strip()}")
        return {}, r.stdout
    info = dict(line.split(" ", 1) for line in r.stdout.splitlines() if not line.startswith("arc "))
    return info, r.stdout


def fstinfo(path):
    out = run("fstinfo", path).stdout
    get = lambda k: re.search(rf"^{re.escape(k)}\s+(\S+)$", out, re.M).group(1)
    return {"states": get("# of states"), "arcs": get("# of arcs"), "start": get("initial state"),
            "finals": get("# of final states"), "type": get("fst type"), "arc": get("arc type")}


names = sorted(n[:-3] for n in os.listdir(grammar_dir) if n.endswith(".fst.gz"))
if len(names) != 16:
    failures.append(f"expected 16 grammars, found {len(names)}")
for name in names:
    gz = os.path.join(grammar_dir, name + ".gz")
    if run("gzip", "-t", gz).returncode != 0:
        failures.append(f"gzip -t {gz}")
    listing = run("gzip", "-lvN", gz).stdout
    if name not in listing:
        failures.append(f"{gz}: member name {name} missing in {listing!r}")
    info, _ = ours("--gz", gz)
    ref = fstinfo(os.path.join(grammar_dir, name))
    if ref["type"] != "vector" or ref["arc"] != "standard":
        failures.append(f"{name}: {ref['type']}/{ref['arc']}")
    for k in ("states", "arcs", "start", "finals"):
        if info.get(k) != ref[k]:
            failures.append(f"{name}: {k} ours {info.get(k)} fstinfo {ref[k]}")
    if info.get("sorted") != "yes":
        failures.append(f"{name}: arcs not sorted by input label")

with tempfile.TemporaryDirectory() as tmp:
    text = "0 1 97 120 0.5\n0 2 98 0\n1 3 99 121\n2 3 100 122 1.25\n3\n"
    src = os.path.join(tmp, "t.txt")
    open(src, "w").write(text)
    syms = os.path.join(tmp, "s.txt")
    with open(syms, "w") as f:
        f.write("<eps> 0\n")
        for c in range(97, 123):
            f.write(f"{chr(c)} {c}\n")
    stext = os.path.join(tmp, "ts.txt")
    open(stext, "w").write("0 1 a x 0.5\n0 2 b <eps>\n1 3 c y\n2 3 d z 1.25\n3\n")
    for variant, extra in (("plain", []), ("symbols", ["--isymbols=" + syms, "--osymbols=" + syms, "--keep_isymbols",
                                                        "--keep_osymbols"])):
        compiled = os.path.join(tmp, variant + ".fst")
        sorted_ = os.path.join(tmp, variant + ".sorted.fst")
        r = run("fstcompile", *extra, stext if extra else src, compiled)
        if r.returncode != 0:
            failures.append(f"fstcompile {variant}: {r.stderr}")
            continue
        run("fstarcsort", compiled, sorted_)
        info, out = ours("--arcs", sorted_)
        ref = fstinfo(sorted_)
        for k in ("states", "arcs", "start", "finals"):
            if info.get(k) != ref[k]:
                failures.append(f"fstcompile {variant}: {k} ours {info.get(k)} fstinfo {ref[k]}")
        printed = run("fstprint", sorted_).stdout
        ref_arcs = sorted(l for l in printed.splitlines() if len(l.split("\t")) >= 4)
        if variant == "plain":
            our_arcs = sorted(l[4:] for l in out.splitlines() if l.startswith("arc "))
            if our_arcs != ref_arcs:
                failures.append(f"fstprint differs: {our_arcs} vs {ref_arcs}")
    # A damaged member stops the built-in loading with its message; so does a cut one.
    first = os.path.join(grammar_dir, names[0] + ".gz")
    data = open(first, "rb").read()
    for label, damaged, message in (
            ("crc", data[:-8] + bytes([data[-8] ^ 0xFF]) + data[-7:], "bundled grammar is valid gzip"),
            ("cut", data[: len(data) // 2], "bundled grammar is valid gzip")):
        p = os.path.join(tmp, label + ".gz")
        open(p, "wb").write(damaged)
        r = run(dump, "--load", p)
        if r.returncode == 0 or message not in r.stderr:
            failures.append(f"{label}: exit {r.returncode}, stderr {r.stderr!r}")
    notfst = os.path.join(tmp, "notfst.gz")
    subprocess.run(["sh", "-c", f"printf 'hello' | gzip -9 > {notfst}"], check=True)
    r = run(dump, "--load", notfst)
    if r.returncode == 0 or "bundled grammar is valid OpenFST binary" not in r.stderr:
        failures.append(f"not an fst: exit {r.returncode}, stderr {r.stderr!r}")

for f in failures[:30]:
    print(f, file=sys.stderr)
sys.exit(1 if failures else 0)
