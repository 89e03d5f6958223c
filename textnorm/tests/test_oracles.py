"""Our number words against npm number-to-words (hyphens and commas normalized away) and
our spoken-number reader against npm words-to-numbers, on random values. Fails when the npm
converters are not installed (build target "textnorm-oracles", part of every full build)."""
import os
import random
import subprocess
import sys

tool, folder = sys.argv[1], sys.argv[2]
if not os.path.isdir(os.path.join(folder, "node_modules", "number-to-words")):
    print("npm oracles not installed; build the target textnorm-oracles", file=sys.stderr)
    sys.exit(1)
env = dict(os.environ, LC_ALL="C.UTF-8")
rng = random.Random(7)
values = [0, 1, 7, 13, 20, 42, 100, 105, 999, 1000, 1001, 2000005, 9007199254740991]
values += [rng.randint(0, 10 ** rng.randint(1, 15)) for _ in range(2000)]
values += [-v for v in values[:200] if v]


def run(cmd, text):
    return subprocess.run(cmd, input=text, capture_output=True, text=True, env=env, check=True).stdout.splitlines()


reqs = "".join(f"words {v}\n" for v in values)
ours = run([tool], reqs)
theirs = run(["node", os.path.join(folder, "oracle.cjs")], reqs)
failures = []
for v, a, b in zip(values, ours, theirs):
    b = b.replace(",", "").replace("-", " ")
    if a != b:
        failures.append(f"{v}: ours {a!r}, number-to-words {b!r}")
# Spoken numbers: words-to-numbers reads compound numbers above a thousand wrongly
# ("one hundred two thousand one hundred sixty three" gives 2263), so the overlap compared
# is every number below a thousand, in the hyphenated form it reads, against our reading of
# the plain form.
below = list(range(1, 1000))
plain = run([tool], "".join(f"words {v}\n" for v in below))
hyphenated = run(["node", os.path.join(folder, "oracle.cjs")], "".join(f"words {v}\n" for v in below))
reqs = "".join(f"number {w}\n" for w in plain)
words = [l[len("number "):] for l in reqs.splitlines()]
ours_n = run([tool], reqs)
theirs_n = run(["node", os.path.join(folder, "oracle.cjs")], "".join(f"number {w}\n" for w in hyphenated))
for w, a, b in zip(words, ours_n, theirs_n):
    if a != b:
        failures.append(f"{w!r}: ours {a}, words-to-numbers {b}")
for f in failures[:20]:
    print(f, file=sys.stderr)
print(f"{len(values)} values, {len(words)} spoken numbers, {len(failures)} differences")
sys.exit(1 if failures else 0)
