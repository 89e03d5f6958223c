"""Number words, ordinals, month names and years of every language against ICU
(python3-icu): its rule-based spellout (%spellout-cardinal..., %spellout-ordinal... in the
genders and cases the grammars write) and its month names, over generated numbers (every
order of magnitude and a thousand random values per language and form), generated dates,
decimals (de, es, fr) and amounts of euros and cents (de, es, fr), compared without spaces,
soft hyphens or letter case. English is read through
textnorm_tn_normalize_lang(text, "en"), which is the sentence road.

Where ICU and a language's style guide disagree, the style guide wins; each such place is
mended on ICU's side below and says why.

Usage: test_icu_oracles.py LIBTEXTNORM.so [--show N]"""
import ctypes
import random
import re
import sys

try:
    import icu
except ImportError:
    print("python3-icu is missing (Debian package python3-icu)", file=sys.stderr)
    sys.exit(1)

lib = ctypes.CDLL(sys.argv[1])
show = int(sys.argv[sys.argv.index("--show") + 1]) if "--show" in sys.argv else 30
lib.textnorm_tn_normalize_lang.restype = ctypes.c_void_p
lib.textnorm_tn_normalize_lang.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
lib.textnorm_free_string.argtypes = [ctypes.c_void_p]


def read(lang, text):
    p = lib.textnorm_tn_normalize_lang(text.encode(), lang.encode())
    if not p:
        return None
    s = ctypes.string_at(p).decode("utf-8")
    lib.textnorm_free_string(p)
    return s


def spellout(lang, ruleset):
    f = icu.RuleBasedNumberFormat(icu.URBNFRuleSetTag.SPELLOUT, icu.Locale(lang))
    f.setDefaultRuleSet(ruleset)
    return lambda n: f.format(n)


def key(s):
    # Spaces, ICU's soft hyphens and letter case do not count.
    return re.sub(r"[\s\u00AD]+", "", s).lower() if s is not None else None


rng = random.Random(20240501)


def values(limit, count=1000):
    """Every order of magnitude below `limit` (1, 10, 100 ..., each with its neighbours and
    its multiples), the first 120 numbers, and `count` random values spread evenly over the
    orders of magnitude."""
    out = set(range(0, 121))
    p = 1
    while p < limit:
        for v in (p - 1, p, p + 1, 2 * p, 5 * p, 9 * p + 1, 11 * p, 21 * p, 99 * p, 101 * p):
            if 0 <= v < limit:
                out.add(v)
        p *= 10
    digits = len(str(limit - 1))
    for _ in range(count):
        d = rng.randint(1, digits)
        out.add(rng.randint(10 ** (d - 1), min(10 ** d, limit) - 1))
    return sorted(out)


def grouped(n, sep, indian=False):
    s = str(n)
    if indian and len(s) > 3:
        head, tail = s[:-3], s[-3:]
        parts = []
        while len(head) > 2:
            parts.insert(0, head[-2:])
            head = head[:-2]
        return sep.join([head] + parts + [tail])
    parts = []
    while len(s) > 3:
        parts.insert(0, s[-3:])
        s = s[:-3]
    return sep.join([s] + parts)


# --- Where the style guides differ from ICU -------------------------------------------
def en_mend(s):
    # ICU joins tens and units with a hyphen (twenty-one); the spoken form has words apart.
    return s.replace("-", " ")


def en_ours(s):
    # The rules say "and" after the hundreds (British and American style guides both give
    # "two hundred and fifty four" for running text); ICU leaves it out. Compared without it.
    return s.replace(" and ", " ")


def fr_mend(s):
    # ICU writes "et" into 81, 91, 101, 111 of the ordinals (quatre-vingt-et-unième,
    # cent-et-unième); French says quatre-vingt-unième, cent unième (Grevisse, Le bon usage).
    s = re.sub(r"quatre-vingt-et-(?=un|onz)", "quatre-vingt-", s)
    s = re.sub(r"cent-et-(?=un|onz)", "cent ", s)
    # ICU writes the 1990 spelling with hyphens everywhere ("vingt-et-un"); the grammars keep
    # the traditional spelling the Académie still gives first: "vingt et un".
    s = s.replace("-et-", " et ")
    # Before million and milliard, which are nouns, vingt and cent keep their plural s
    # (quatre-vingts millions, deux cents millions: Académie française); ICU drops it.
    s = re.sub(r"quatre-vingt (?=milli)", "quatre-vingts ", s)
    return re.sub(r"\b(deux|trois|quatre|cinq|six|sept|huit|neuf) cent (?=milli)", r"\1 cents ", s)


def zh_mend(s):
    # ICU writes the digit zero 〇 inside a number word; the number word is 零 (一百零一).
    s = s.replace("〇", "零")
    # ICU says 10^12 兆; in the mainland 兆 is the prefix of 10^6 (GB 3100) and 10^12 is 万亿:
    # the 亿 said once, after the group below the 万 or after the 万 where that group is all
    # zeros (一兆〇一 一万亿零一, 二兆一亿 二万零一亿).
    if "兆" in s:
        head, tail = s.split("兆", 1)
        if "亿" in tail:
            gap = not tail.startswith("零") and not re.match(r"[一二三四五六七八九]?千", tail)
            s = head + "万" + ("零" if gap else "") + tail
        else:
            s = head + "万亿" + tail
    # ICU says no 零 after 亿 when the group of ten thousands after it opens with a zero
    # (一亿六十五万); Chinese reads every skipped place once as 零 (一亿零六十五万).
    s = re.sub(r"亿(?![零千]|[一二三四五六七八九]千|$)", "亿零", s)
    # After a 零 a ten says 十 alone (二亿零十八万, 一千零十), the reading the library keeps
    # where ICU writes 零一十.
    s = s.replace("零一十", "零十")
    # A number opening with two thousand, two ten thousands or two hundred millions says 两
    # (两千, 两万, 两亿), as it is spoken; ICU writes 二.
    return re.sub(r"^二(?=[千万亿])", "两", s)


def ja_mend(s):
    # ICU leaves 一 out before 千 inside a number at times (二万千 but 七十八万一千); Japanese
    # style guides (NHK) write 一千 inside a number and 千 only at its head.
    s = re.sub(r"(?<=[万億兆])千", "一千", s)
    # and 一千 at the head of a group of 万, 億 or 兆 (一千五百万), where ICU writes 千; the number
    # zero is 零, the 〇 of ICU the digit.
    s = re.sub(r"(?:^|(?<=^第))千(?=[^万億兆]*[万億兆])", "一千", s)
    return "零" if s == "〇" else s


def de_mend(s):
    return s


def de_ordinal_mend(s):
    # Ordinals of 100 to 199 are said with "ein" (einhundertster; Duden gives both), as the
    # cardinal says einhundert and ICU writes it.
    return s.replace("\u00AD", "")


def es_mend(s):
    return s


def es_ordinal_mend(s):
    # ICU names the eight hundredth "octingésimo"; RAE's word is "octingentésimo".
    s = s.replace("octingésim", "octingentésim")
    # The compounds of the tens are written as one word, the first part without its accent
    # and an "o" met by another said once (RAE: vigesimoprimero, vigesimoctavo), where ICU
    # writes two words ("vigésimo primero", "vigésima primera", "vigésimo primeros").
    s = re.sub(r"\b(vig|trig|cuadrag|quincuag|sexag|septuag|octog|nonag)ésim[oa]s? (\S)",
               lambda m: m.group(1) + "esimo" + m.group(2), s)
    s = s.replace("esimoo", "esimo")
    # RAE makes every word of a plural ordinal agree (centésimos primeros); ICU writes
    # "centésimo primeros".
    if s.endswith("s"):
        s = " ".join(w if w.endswith("s") else w + "s" for w in s.split(" "))
    return s


HINDI_SPELLING = {
    # ICU's spelling of fifteen against that of the Central Hindi Directorate's standard,
    # which the grammars write (anusvara for a nasal before a consonant); 44 and 79 the
    # grammars write as ICU does (चौवालीस, उनासी).
    "पन्द्रह": "पंद्रह"}


def hi_mend(s):
    return " ".join(HINDI_SPELLING.get(w, w) for w in s.split(" "))


def hi_month_mend(s):
    # October: ICU writes अक्तूबर; the grammars write अक्टूबर, as the Hindi press does.
    return s.replace("अक्तूबर", "अक्टूबर")


def identity(s):
    return s


# Cardinals: (language, ICU rule set, written form of n, limit, ICU mend, our mend).
# Past `limit` a language's grammar reads no plain number (noted at each).
# ja and zh read up to 16 digits; ICU's spellout goes through a double, exact below 2^53.
EXACT = 9 * 10 ** 15

CARDINALS = [
    # Five digits and more without commas are an English code, digit by digit: grouped only.
    ("en", "%spellout-cardinal", str, 10 ** 4, en_mend, en_ours),
    ("en", "%spellout-cardinal", lambda n: grouped(n, ","), 10 ** 12, en_mend, en_ours),
    # A number alone is counted: de "eins", es "uno" (%spellout-numbering).
    ("de", "%spellout-numbering", str, 10 ** 12, de_mend, identity),
    ("de", "%spellout-numbering", lambda n: grouped(n, "."), 10 ** 12, de_mend, identity),
    ("es", "%spellout-numbering", str, 10 ** 12, es_mend, identity),
    ("es", "%spellout-numbering", lambda n: grouped(n, "."), 10 ** 12, es_mend, identity),
    ("fr", "%spellout-cardinal-masculine", str, 10 ** 12, fr_mend, identity),
    ("fr", "%spellout-cardinal-masculine", lambda n: grouped(n, " "), 10 ** 12, fr_mend, identity),
    # Ten digits and more without commas are a telephone number in India: grouped only.
    ("hi", "%spellout-cardinal", str, 10 ** 9, hi_mend, identity),
    ("hi", "%spellout-cardinal", lambda n: grouped(n, ",", indian=True), 10 ** 12, hi_mend, identity),
    ("ja", "%spellout-cardinal", str, EXACT, ja_mend, identity),
    ("ja", "%spellout-cardinal", lambda n: grouped(n, ","), EXACT, ja_mend, identity),
    ("zh", "%spellout-cardinal", str, EXACT, zh_mend, identity),
    ("zh", "%spellout-cardinal", lambda n: grouped(n, ","), EXACT, zh_mend, identity),
]

failures = []
compared = 0


def compare(lang, written, want, mend_ours=identity, where=""):
    global compared
    compared += 1
    got = read(lang, written)
    if key(mend_ours(got) if got is not None else None) != key(want):
        failures.append(f"{lang} {where}{written!r}: ours {got!r}, ICU {want!r}")


for lang, ruleset, form, limit, theirs, ours in CARDINALS:
    words = spellout(lang, ruleset)
    for n in values(limit):
        # An English number from 1000 to 2099 alone is a year (compared below).
        if lang == "en" and 1000 <= n <= 2099 and form is str:
            continue
        if lang == "en" and 1000 <= n <= 2099:
            continue
        # Eleven digits opening with 13 to 19 written whole are a Chinese mobile number, said
        # digit by digit (zh.telephone.tsv).
        if lang == "zh" and form is str and re.fullmatch(r"1[3-9]\d{9}", str(n)):
            continue
        compare(lang, form(n), theirs(words(n)), ours, f"{ruleset} ")

# Ordinals: (language, written form, ICU rule set, values, ICU mend, text around).
ORDINALS = [
    ("en", lambda n: f"the {n}{'th' if 10 <= n % 100 <= 20 else {1: 'st', 2: 'nd', 3: 'rd'}.get(n % 10, 'th')} place",
     "%spellout-ordinal", values(10 ** 6, 300), en_mend, ("the ", " place")),
    # German: alone an ordinal is read as the strong masculine form ("2." zweiter); after an
    # article or preposition it takes the ending the word asks for.
    ("de", lambda n: f"{n}.", "%spellout-ordinal-r", values(1000, 300), de_ordinal_mend, ("", "")),
    ("de", lambda n: f"Der {n}. Platz", "%spellout-ordinal", values(1000, 300), de_ordinal_mend, ("Der ", " Platz")),
    ("de", lambda n: f"Im {n}. Stock", "%spellout-ordinal-n", values(1000, 300), de_ordinal_mend, ("Im ", " Stock")),
    ("es", lambda n: f"{n}.º", "%spellout-ordinal-masculine", values(1000, 300), es_ordinal_mend, ("", "")),
    ("es", lambda n: f"{n}.ª", "%spellout-ordinal-feminine", values(1000, 300), es_ordinal_mend, ("", "")),
    ("es", lambda n: f"{n}.os", "%spellout-ordinal-masculine-plural", values(1000, 300), es_ordinal_mend, ("", "")),
    ("es", lambda n: f"{n}.as", "%spellout-ordinal-feminine-plural", values(1000, 300), es_ordinal_mend, ("", "")),
    ("fr", lambda n: "1er" if n == 1 else f"{n}e", "%spellout-ordinal-masculine", values(1000, 300), fr_mend,
     ("", "")),
    ("fr", lambda n: "1re" if n == 1 else f"{n}e", "%spellout-ordinal-feminine", values(1000, 300), fr_mend,
     ("", "")),
]
for lang, form, ruleset, vals, theirs, (before, after) in ORDINALS:
    words = spellout(lang, ruleset)
    for n in vals:
        if n == 0:
            continue
        want = before + theirs(words(n)) + after
        compare(lang, form(n), want, en_ours if lang == "en" else identity, f"{ruleset} ")

# Hindi ordinals in both genders, written with the ending of each gender ("1ला", "1ली", "5वाँ",
# "5वीं"). Two mends on ICU's side: the feminine of -वाँ is written -वीं with its anusvara
# (पाँचवीं, as the Central Hindi Directorate's standard spelling has it; ICU writes पाँचवी), and
# a hundred and a thousand alone are सौवाँ and हज़ारवाँ, as Hindi says a 100th birthday or
# anniversary (ICU: एक सौवाँ).
HI_MASC = {1: "ला", 2: "रा", 3: "रा", 4: "था", 6: "ठा"}
HI_FEM = {1: "ली", 2: "री", 3: "री", 4: "थी", 6: "ठी"}


def hi_ordinal_mend(s):
    s = re.sub(r"वी$", "वीं", hi_mend(s))
    # The number word before the ending is spelled as the cardinals are (पन्द्रहवाँ पंद्रहवाँ).
    head, _, last = s.rpartition(" ")
    m = re.fullmatch(r"(.+?)(वाँ|वीं)", last)
    if m:
        s = (head + " " if head else "") + HINDI_SPELLING.get(m.group(1), m.group(1)) + m.group(2)
    return re.sub(r"^एक (सौ|हज़ार)(वाँ|वीं)$", r"\1\2", s)


hi_values = sorted(set(v for v in values(1000, 300) if v > 0) | set(range(1000, 10001, 1000)))
for ruleset, endings, default in (("%spellout-ordinal-masculine", HI_MASC, "वाँ"),
                                  ("%spellout-ordinal-feminine", HI_FEM, "वीं")):
    words = spellout("hi", ruleset)
    for n in hi_values:
        compare("hi", f"{n}{endings.get(n, default)}", hi_ordinal_mend(words(n)), identity, f"{ruleset} ")

# Japanese and Chinese ordinals: 第 before the number, as ICU's %spellout-ordinal says it.
for lang, mend in (("ja", ja_mend), ("zh", zh_mend)):
    words = spellout(lang, "%spellout-ordinal")
    for n in sorted(v for v in values(10 ** 8, 300) if v > 0):
        compare(lang, f"\u7B2C{n}", mend(words(n)), identity, "%spellout-ordinal ")

# Japanese and Chinese dates: year, month and day with 年月日 or with slashes. ja says the
# year as a number (ICU's %spellout-cardinal); zh digit by digit (%spellout-numbering-year,
# its 〇 the 零 of zh_mend).
CJK_YEAR = {"ja": ("%spellout-cardinal", ja_mend), "zh": ("%spellout-numbering-year", zh_mend)}
for lang, (year_rules, mend) in CJK_YEAR.items():
    year_words, number = spellout(lang, year_rules), spellout(lang, "%spellout-cardinal")
    for _ in range(300):
        y, m = rng.randint(1100, 2099), rng.randint(1, 12)
        d = rng.randint(1, [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1])
        want = mend(year_words(y)) + "年" + mend(number(m)) + "月" + mend(number(d)) + "日"
        for written in (f"{y}年{m}月{d}日", f"{y}/{m}/{d}"):
            compare(lang, written, want, identity, "date ")

# Weekdays abbreviated as ICU's calendar data writes them ("Mo.", "lun."; es "lun." with the
# RAE's period), read as the full names. Left out where the abbreviation is another word's
# too: de "So." (the word so) and "Fr." (Frau before a name, Duden's first reading), es
# "mar." (marzo).
AMBIGUOUS = {"de": {"So.", "Fr."}, "es": {"mar."}}
for lang in ("de", "es", "fr"):
    symbols = icu.DateFormatSymbols(icu.Locale(lang))
    for short, full in zip(list(symbols.getShortWeekdays())[1:], list(symbols.getWeekdays())[1:]):
        written = short if short.endswith(".") else short + "."
        if written in AMBIGUOUS.get(lang, set()):
            continue
        compare(lang, written, full.lower(), identity, "weekday ")

# Dates: the month names of ICU's calendar data, the day as the language says it (ICU's
# ordinal or cardinal), the year as ICU's %spellout-numbering-year.
def months(lang):
    names = [m.lower() for m in icu.DateFormatSymbols(icu.Locale(lang)).getMonths()]
    return [hi_month_mend(m) for m in names] if lang == "hi" else names


DAY = {
    # de: the day alone is the strong ordinal (3. Mai: dritter mai).
    "de": lambda d: spellout("de", "%spellout-ordinal-r")(d),
    # es, fr: the first is "primero"/"premier", other days counted ("treinta y uno de
    # diciembre": no apocope before "de", RAE).
    "es": lambda d: "primero" if d == 1 else spellout("es", "%spellout-numbering")(d),
    "fr": lambda d: "premier" if d == 1 else fr_mend(spellout("fr", "%spellout-cardinal-masculine")(d)),
    "hi": lambda d: hi_mend(spellout("hi", "%spellout-cardinal")(d)),
}
YEAR = {
    "de": lambda y: spellout("de", "%spellout-numbering-year")(y),
    "es": lambda y: spellout("es", "%spellout-numbering-year")(y),
    "fr": lambda y: fr_mend(spellout("fr", "%spellout-cardinal-masculine")(y)),
    # Hindi: ICU counts years as numbers (एक हज़ार नौ सौ सैंतालीस); Hindi speakers and the
    # broadcasters' style say the years 1100-1999 in hundreds (उन्नीस सौ सैंतालीस).
    "hi": lambda y: hi_mend(spellout("hi", "%spellout-cardinal")(y // 100) + " सौ" +
                            (" " + spellout("hi", "%spellout-cardinal")(y % 100) if y % 100 else ""))
    if 1100 <= y <= 1999 else hi_mend(spellout("hi", "%spellout-cardinal")(y)),
}
# French years: ICU's %spellout-numbering-year says 1989 "dix-neuf-cent quatre-vingt-neuf";
# French style guides write and say "mille neuf cent quatre-vingt-neuf": the cardinal.
DATE_FORMS = {
    "de": [lambda d, m, y, M: f"{d}. {M} {y}", lambda d, m, y, M: f"{d:02d}.{m:02d}.{y}"],
    "es": [lambda d, m, y, M: f"{d} de {M} de {y}", lambda d, m, y, M: f"{d:02d}/{m:02d}/{y}"],
    "fr": [lambda d, m, y, M: f"{d} {M} {y}", lambda d, m, y, M: f"{d:02d}/{m:02d}/{y}"],
    "hi": [lambda d, m, y, M: f"{d:02d}/{m:02d}/{y}", lambda d, m, y, M: f"{d}-{m}-{y}"],
}
SPOKEN = {
    "de": lambda d, M, y: f"{d} {M} {y}",
    "es": lambda d, M, y: f"{d} de {M} de {y}",
    "fr": lambda d, M, y: f"{d} {M} {y}",
    "hi": lambda d, M, y: f"{d} {M} {y}",
}
for lang, forms in DATE_FORMS.items():
    names = months(lang)
    written_names = icu.DateFormatSymbols(icu.Locale(lang)).getMonths()
    for _ in range(300):
        y, m = rng.randint(1100, 2099), rng.randint(1, 12)
        d = rng.randint(1, [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1])
        want = SPOKEN[lang](DAY[lang](d), names[m - 1], YEAR[lang](y))
        for form in forms:
            compare(lang, form(d, m, y, written_names[m - 1]), want, identity, "date ")

# Decimals: es and fr say up to three digits after the comma as a number, each zero before it
# as a digit (RAE; Grevisse); de says every digit (Duden). ICU spells the parts.
DECIMALS = {
    "es": ("%spellout-numbering", "coma", "cero", es_mend, lambda w: grouped(w, ".")),
    "fr": ("%spellout-cardinal-masculine", "virgule", "zéro", fr_mend, lambda w: grouped(w, " ")),
}
for lang, (ruleset, point, zero, theirs, group) in DECIMALS.items():
    words = spellout(lang, ruleset)
    for _ in range(400):
        whole = rng.choice([rng.randint(0, 99), rng.randint(100, 999999)])
        frac = str(rng.randint(0, 10 ** rng.randint(1, 3) - 1)).zfill(rng.randint(1, 3))
        lead = len(frac) - len(frac.lstrip("0"))
        lead = min(lead, len(frac) - 1)
        said = " ".join([zero] * lead + [words(int(frac[lead:]))])
        compare(lang, f"{group(whole)},{frac}", f"{theirs(words(whole))} {point} {theirs(said)}", identity, "decimal ")
DE_DIGITS = ["null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"]
for _ in range(200):
    whole, frac = rng.randint(0, 99999), str(rng.randint(0, 999))
    compare("de", f"{grouped(whole, '.')},{frac}",
            spellout("de", "%spellout-numbering")(whole) + " komma " + " ".join(DE_DIGITS[int(c)] for c in frac),
            identity, "decimal ")

# Money: amounts of euros and cents with the symbol after (as de, es and fr write it) or
# before; the units' and cents' numbers in ICU's words before a noun ("un euro", "veintiún
# euros": es %spellout-cardinal-masculine; de "ein euro"). One unit takes the singular.
MONEY = {
    "de": ("%spellout-numbering", "ein", ("euro", "euro"), ("cent", "cent"), ","),
    "es": ("%spellout-cardinal-masculine", "un", ("euro", "euros"), ("céntimo", "céntimos"), ","),
    "fr": ("%spellout-cardinal-masculine", "un", ("euro", "euros"), ("centime", "centimes"), ","),
}
for lang, (ruleset, one, units, cents, sep) in MONEY.items():
    words = spellout(lang, ruleset)
    mend = {"de": de_mend, "es": es_mend, "fr": fr_mend}[lang]
    noun = lambda n: one if n == 1 else mend(words(n))
    for _ in range(300):
        whole, c = rng.choice([rng.randint(1, 99), rng.randint(100, 999999)]), rng.randint(0, 99)
        group = grouped(whole, "." if lang != "fr" else " ")
        amount = f"{group}{sep}{c:02d}" if c else group
        want = f"{noun(whole)} {units[whole != 1]}" + (f" {noun(c)} {cents[c != 1]}" if c else "")
        for written in (f"{amount} €", f"€{amount}"):
            compare(lang, written, want, identity, "money ")

# Measures (de, es): a number and a unit's symbol against ICU's full unit name for that
# number (its plural rules pick the form: de "1 Stunde", "5 Stunden"; es "1,5 horas"), the
# number in ICU's words before a noun of the unit's gender (de "ein Kilometer", "eine Stunde";
# es "un kilómetro", "veintiún kilómetros", "una hora", "doscientas toneladas").
UNITS = {
    "de": [("km", "kilometer", "m"), ("kg", "kilogram", "n"), ("g", "gram", "n"), ("m", "meter", "m"),
           ("cm", "centimeter", "m"), ("mm", "millimeter", "m"), ("l", "liter", "m"), ("ml", "milliliter", "m"),
           ("h", "hour", "f"), ("min", "minute", "f"), ("s", "second", "f"), ("km/h", "kilometer-per-hour", "m"),
           ("m²", "square-meter", "m"), ("km²", "square-kilometer", "m"), ("m³", "cubic-meter", "m"),
           ("°C", "celsius", "m"), ("%", "percent", "n"), ("t", "tonne", "f"), ("kWh", "kilowatt-hour", "f"),
           ("kW", "kilowatt", "n"), ("W", "watt", "n"), ("V", "volt", "n"), ("Hz", "hertz", "n"),
           ("MB", "megabyte", "n"), ("GB", "gigabyte", "n"), ("mg", "milligram", "n"), ("ha", "hectare", "n")],
    "es": [("km", "kilometer", "m"), ("kg", "kilogram", "m"), ("g", "gram", "m"), ("m", "meter", "m"),
           ("cm", "centimeter", "m"), ("mm", "millimeter", "m"), ("l", "liter", "m"), ("ml", "milliliter", "m"),
           ("h", "hour", "f"), ("min", "minute", "m"), ("s", "second", "m"), ("km/h", "kilometer-per-hour", "m"),
           ("m²", "square-meter", "m"), ("km²", "square-kilometer", "m"), ("m³", "cubic-meter", "m"),
           ("°C", "celsius", "m"), ("%", "percent", "m"), ("t", "tonne", "f"), ("kW", "kilowatt", "m"),
           ("W", "watt", "m"), ("V", "volt", "m"), ("MB", "megabyte", "m"), ("GB", "gigabyte", "m"),
           ("mg", "milligram", "m"), ("ha", "hectare", "f")],
}
UNIT_COUNTS = {
    "de": {"m": "%spellout-cardinal-masculine", "n": "%spellout-cardinal-neuter", "f": "%spellout-cardinal-feminine"},
    "es": {"m": "%spellout-cardinal-masculine", "f": "%spellout-cardinal-feminine"},
}
UNIT_POINT = {"de": ("komma", DE_DIGITS), "es": ("coma", ["cero", "uno", "dos", "tres", "cuatro", "cinco",
                                                         "seis", "siete", "ocho", "nueve"])}
def unit_name(formatted):
    return re.sub(r"^[\d.,\s\u00A0\u202F]+", "", formatted)


for lang, units in UNITS.items():
    for sym, unit, gender in units:
        named = icu.NumberFormatter.withLocale(icu.Locale(lang)).unit(
            icu.MeasureUnit.forIdentifier(unit)).unitWidth(icu.UNumberUnitWidth.FULL_NAME)
        count = spellout(lang, UNIT_COUNTS[lang][gender])
        if lang == "es" and sym == "%":
            # (es: "por ciento" is no noun either, its count is said whole: uno por ciento,
            # veintiuno por ciento, as the news says it)
            count = spellout(lang, "%spellout-numbering")
        # (de: a compound ending in one before a noun, "101 km", Duden gives both hunderteins and
        # hundertein; left out. Percent is no noun: "ein Prozent" but "einundzwanzig Prozent".)
        nums = [n for n in values(10 ** 6, 40) if n > 0 and not (lang == "de" and n % 100 == 1 and n > 1)]
        for n in nums:
            name = unit_name(named.formatInt(n))
            said = count(n).replace("\u00AD", "")
            if lang == "es" and gender == "f":
                # The hundreds before "mil" agree with the feminine noun too (RAE, Gramática
                # 21.2: doscientas mil personas); ICU keeps them masculine.
                said = re.sub(r"ientos(?=( [a-zéú]+)* mil\b)", "ientas", said)
            compare(lang, f"{grouped(n, '.')} {sym}", f"{said} {name}", identity, "measure ")
        point, digit_words = UNIT_POINT[lang]
        for _ in range(10):
            whole, tenth = rng.randint(0, 999), rng.randint(1, 9)
            name = unit_name(named.formatDouble(whole + tenth / 10))
            compare(lang, f"{whole},{tenth} {sym}",
                    f"{spellout(lang, '%spellout-numbering')(whole)} {point} {digit_words[tenth]} {name}",
                    identity, "measure ")

# French ordinals of the round thousands, alone and with the space of their thousands
# ("2000e", "2 000e": deux millième).
fr_ordinal = spellout("fr", "%spellout-ordinal-masculine")
for n in range(1000, 10001, 1000):
    for written in (f"{n}e", f"{grouped(n, ' ')}e", f"{n}ème"):
        compare("fr", written, fr_mend(fr_ordinal(n)), identity, "ordinal ")

# (Hindi ordinals written with the English endings, "21st", are said as the English word in
# Devanagari, ट्वेंटी फर्स्ट, which ICU has no rules for: hi.ordinal.tsv holds them.)

# Hindi dates with the English month names and their short forms typed in Hindi text, and
# with a comma before the year ("15 Aug 1947", "15 अगस्त, 1947"): the Hindi month of ICU's
# calendar data, the year said as a year.
hi_names = months("hi")
en_symbols = icu.DateFormatSymbols(icu.Locale("en"))
en_long, en_short = list(en_symbols.getMonths()), list(en_symbols.getShortMonths())
for _ in range(300):
    y, m = rng.randint(1100, 2099), rng.randint(1, 12)
    d = rng.randint(1, [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1])
    want = SPOKEN["hi"](DAY["hi"](d), hi_names[m - 1], YEAR["hi"](y))
    for written in (f"{d} {en_long[m - 1]} {y}", f"{d} {en_short[m - 1]} {y}"):
        compare("hi", written, want, identity, "date ")
    compare("hi", f"{d} {hi_names[m - 1]}, {y}", f"{DAY['hi'](d)} {hi_names[m - 1]}, {YEAR['hi'](y)}", identity,
            "date ")

# Chinese speeds and temperatures below zero: "100km/h" 每小时一百公里 as speech and the press
# say it, and "-5°C" 负五摄氏度 with the minus of any number; the number in ICU's words.
zh_number = spellout("zh", "%spellout-cardinal")
for n in (v for v in values(10 ** 6, 200) if v > 0):
    # two of a unit is 两 (两公里)
    said = "两" if n == 2 else zh_mend(zh_number(n))
    compare("zh", f"{n}km/h", f"每小时{said}公里", identity, "measure ")
    compare("zh", f"{n}m/s", f"每秒{said}米", identity, "measure ")
    if n < 1000:
        compare("zh", f"-{n}°C", f"负{said}摄氏度", identity, "measure ")
        compare("zh", f"-{n}℃", f"负{said}摄氏度", identity, "measure ")

for f in failures[:show]:
    print(f, file=sys.stderr)
print(f"{compared} comparisons, {len(failures)} differences")
sys.exit(1 if failures else 0)
