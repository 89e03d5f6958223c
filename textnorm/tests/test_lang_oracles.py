"""Number words of the grammar road in every language an npm converter covers, and Roman
numerals of the rules, against independent npm converters (pinned by oracles/package-lock.json,
installed by the build target "textnorm-oracles"; it fails when they are absent):
  en: n2words, written-number, to-words (en-US)   de: n2words
  es: written-number, n2words                     fr: n2words, written-number
  zh: n2words                                     Roman numerals: romans
Known faults of the converters are mended on their side before comparing (each noted
below); hi (to-words spells the regional variants: चौंतालीस for चवालीस, पांच for पाँच ...)
and ja (no converter) are not compared here."""
import os
import random
import re
import subprocess
import sys
import unicodedata

tool, folder = sys.argv[1], sys.argv[2]
if not os.path.isdir(os.path.join(folder, "node_modules", "n2words")):
    print("npm oracles not installed; build the target textnorm-oracles", file=sys.stderr)
    sys.exit(1)
env = dict(os.environ, LC_ALL="C.UTF-8")
oracle = ["node", os.path.join(folder, "lang-oracle.mjs")]


def run(cmd, lines):
    out = subprocess.run(cmd, input="".join(l + "\n" for l in lines), capture_output=True, text=True,
                         env=env, check=True).stdout.splitlines()
    assert len(out) == len(lines), (cmd, len(out), len(lines))
    return out


rng = random.Random(11)
edge = [0, 1, 10, 11, 16, 17, 21, 22, 71, 80, 81, 99, 100, 101, 110, 180, 200, 1000, 1001, 1010, 1100,
        21000, 80000, 81000, 100000, 101000, 200000, 999999]
below_million = edge + list(range(0, 200)) + [rng.randint(0, 999_999) for _ in range(1500)]
zh_values = below_million + [10000, 10010, 100000, 150000, 2000005, 99999999] + \
    [rng.randint(0, 99_999_999) for _ in range(1500)] + \
    [100000000, 100000005, 100001000, 100050000, 120034000, 1000000000, 110001000, 999999999999] + \
    [rng.randint(100_000_000, 999_999_999_999) for _ in range(1500)]


def english(s):
    s = s.lower().replace("-", " ").replace(",", "").replace(" and ", " ")
    return re.sub(r"\s+", " ", s).strip()


def no_accents(s):
    return "".join(c for c in unicodedata.normalize("NFD", s) if unicodedata.category(c) != "Mn")


def spanish_apocope(s):
    # "veintiuno mil": before "mil" the number is cut short (veintiún mil, un mil).
    return s.replace("veintiuno mil", "veintiún mil").replace("uno mil", "un mil")


FINANCIAL = str.maketrans("壹贰叁肆伍陆柒捌玖拾佰仟", "一二三四五六七八九十百千")


def chinese(s):
    s = s.translate(FINANCIAL)
    # n2words writes the formal 一十 at the head of the number (一十五, 一十五万), and a 零
    # for the zero that ends the group of ten thousands (九十万零七千), which is not read.
    s = re.sub("万零(.)千", r"万\1千", s)
    # The same after 亿 when a group of ten thousands follows (一亿零一千 keeps its 零: there
    # the whole group of ten thousands is zeros).
    s = re.sub("亿零(.)千([^亿万]*)万", r"亿\1千\2万", s)
    s = s[1:] if s.startswith("一十") else s
    # After 零 a ten is 十 alone (一千零十), the reading the library keeps; n2words writes 零一十.
    s = s.replace("零一十", "零十")
    # A number opening with two thousand, two ten thousands or two hundred millions says 两
    # (两千, 两万, 两亿), as it is spoken; n2words writes the digit.
    return re.sub("^二(?=[千万亿])", "两", s)


CASES = [
    # (our language, converter request, values, how their text is mended, how ours is)
    ("en", "n2words en", below_million, english, english),
    ("en", "written en", below_million, english, english),
    ("en", "towords en-US", below_million, english, english),
    # n2words: "einstausend" for a group ending in one before "tausend" (eintausend).
    ("de", "n2words de", below_million, lambda s: s.replace("einstausend", "eintausend"), str),
    ("es", "written es", below_million, spanish_apocope, str),
    # n2words writes no accents (dieciseis, veintidos).
    ("es", "n2words es", below_million, lambda s: no_accents(spanish_apocope(s)),
     lambda s: no_accents(s)),
    ("fr", "n2words fr", below_million, str, str),
    # written-number: "quatre-vingts mille", "deux cents mille"; before "mille" neither takes an s.
    ("fr", "written fr", below_million,
     lambda s: s.replace("quatre-vingts mille", "quatre-vingt mille").replace("cents mille", "cent mille"), str),
    ("zh", "n2words zh", zh_values, chinese, str),
]

failures = []
compared = 0
for lang, request, values, theirs_fix, ours_fix in CASES:
    # An English number from 1000 to 2099 alone reads as a year (compared below).
    if lang == "en":
        values = [v for v in values if not 1000 <= v <= 2099]
    # Eleven digits opening with 13 to 19 are a Chinese mobile number, said digit by digit
    # (pairs/zh.telephone.tsv).
    if lang == "zh":
        values = [v for v in values if not re.fullmatch(r"1[3-9]\d{9}", str(v))]
    # Five digits and more without commas are a code said digit by digit: English numbers
    # of that size are written with their commas, as a number is.
    written = [f"{v:,}" if lang == "en" and v >= 10000 else str(v) for v in values]
    ours = run([tool], [f"lang {lang} {w}" for w in written])
    theirs = run(oracle, [f"{request} {v}" for v in values])
    for v, a, b in zip(values, ours, theirs):
        compared += 1
        if ours_fix(a) != theirs_fix(b):
            failures.append(f"{lang} {v}: ours {a!r}, {request.split()[0]} {b!r}")

# English years on the grammar road read as the rules read them (the years of their date
# class): every year from 1000 to 2099, alone and in a sentence.
years = list(range(1000, 2100))
grammar = run([tool], [f"lang en born in {y}" for y in years])
rules = run([tool], [f"rules {y}" for y in years])
for y, g, r in zip(years, grammar, rules):
    compared += 1
    if g != f"born in {r}":
        failures.append(f"year {y}: grammar {g!r}, rules {r!r}")

# English ranges and compounds on the grammar road: each side is the converter's number
# words. Left sides that are years (1000-2099, read as years) and the three-digit by
# four-digit shape of a telephone number (555-1234) are other readings, left out here, and
# so is one dollar (singular). Each side has four digits at most: five and more without
# commas are a code, said digit by digit.
pairs = [(rng.randint(0, 9_999), rng.randint(2, 9_999)) for _ in range(800)]
pairs = [(a, b) for a, b in pairs if a != 1 and not 1000 <= a <= 2099 and not (100 <= a <= 999 and 1000 <= b <= 9999)]
pairs += [(0, 2), (5, 10), (99, 100), (21, 22), (9_999, 9_999)]
nums = sorted({v for p in pairs for v in p})
theirs = dict(zip(nums, (english(s) for s in run(oracle, [f"n2words en {v}" for v in nums]))))
SHAPES = [
    ("{a}-{b}", "{A}-{B}"),
    ("{a}\u2013{b}", "{A} to {B}"),
    ("{a} - {b} kg", "{A} to {B} kilograms"),
    ("${a}-${b}", "{A} dollars to {B} dollars"),
    ("{a}+{b}", "{A} plus {B}"),
    ("{a}x{b}", "{A} x {B}"),
]
requests, expected = [], []
for a, b in pairs:
    for written, spoken in SHAPES:
        requests.append("lang en " + written.format(a=a, b=b))
        expected.append(spoken.format(A=theirs[a], B=theirs[b]))
for req, want, got in zip(requests, expected, run([tool], requests)):
    compared += 1
    if english(got.replace("-", " - ")) != english(want.replace("-", " - ")) or ("-" in want) != ("-" in got):
        failures.append(f"{req[len('lang en '):]}: ours {got!r}, n2words gives {want!r}")

# Roman numerals after a keyword: every value romans writes reads as its number words,
# and letter strings romans turns down are left as they stand.
values = list(range(1, 4000))
numerals = run(oracle, [f"romanize {v}" for v in values])
words = run([tool], [f"words {v}" for v in values])
read = run([tool], [f"rules Chapter {r}" for r in numerals])
for v, r, w, got in zip(values, numerals, words, read):
    compared += 1
    if got != f"Chapter {w}":
        failures.append(f"Chapter {r} ({v}): ours {got!r}")
# romans also reads loose spellings ("CCD" = 500); the rules read only the spelling romans
# writes for that value, and leave everything else as it stands.
letters = sorted({"".join(rng.choice("IVXLCDM") for _ in range(rng.randint(1, 6))) for _ in range(3000)})
verdicts = run(oracle, [f"deromanize {s}" for s in letters])
canonical = run(oracle, [f"romanize {v if v != 'invalid' else 0}" for v in verdicts])
read = run([tool], [f"rules Chapter {s}" for s in letters])
for s, verdict, canon, got in zip(letters, verdicts, canonical, read):
    compared += 1
    valid = verdict != "invalid" and canon == s
    if valid != (got != f"Chapter {s}"):
        failures.append(f"Chapter {s}: romans {verdict} ({canon}), ours {got!r}")

for f in failures[:30]:
    print(f, file=sys.stderr)
print(f"{compared} comparisons, {len(failures)} differences")
sys.exit(1 if failures else 0)
