// German grammars.
//
// | Class    | Written                  | Spoken                                   |
// |----------|--------------------------|------------------------------------------|
// | cardinal | -5, 1.234                | minus fünf, eintausendzweihundertvierunddreißig |
// | decimal  | 2,5                      | zwei komma fünf                          |
// | money    | 12,50 €, €3              | zwölf euro fünfzig cent                  |
// | time     | 14:30, 14:30 Uhr         | vierzehn uhr dreißig                     |
// | date     | 3. Mai 2024, 03.05.2024  | dritter mai zweitausendvierundzwanzig    |
#include <tuple>

#include "lang.hpp"

namespace gen {
namespace {
const char *U[20] = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun",
                     "zehn", "elf", "zwölf", "dreizehn", "vierzehn", "fünfzehn", "sechzehn", "siebzehn",
                     "achtzehn", "neunzehn"};
const char *T[10] = {"", "", "zwanzig", "dreißig", "vierzig", "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"};

// Words of 1..999 inside a compound: a final one is "ein" when `compound`.
std::string below1000(long n, bool compound) {
  std::string out;
  if (n >= 100) out = std::string(n / 100 == 1 ? "ein" : U[n / 100]) + "hundert";
  const long r = n % 100;
  if (r == 0) return out;
  if (r == 1) return out + (compound ? "ein" : "eins");
  if (r < 20) return out + U[r];
  const long u = r % 10;
  if (u == 0) return out + T[r / 10];
  return out + (u == 1 ? std::string("ein") : std::string(U[u])) + "und" + T[r / 10];
}

// A count of millions or milliards (feminine nouns): a final one is "eine"
// (hunderteine Millionen).
std::string feminine(long n) {
  std::string w = below1000(n, true);
  if (w.size() >= 3 && w.compare(w.size() - 3, 3, "ein") == 0) w += "e";
  return w;
}

std::string cardinal(long n) {
  if (n == 0) return "null";
  std::string out;
  if (n >= 1000000000) {
    const long b = n / 1000000000;
    out = b == 1 ? "eine milliarde " : feminine(b) + " milliarden ";
    n %= 1000000000;
  }
  if (n >= 1000000) {
    const long m = n / 1000000;
    out += m == 1 ? "eine million " : feminine(m) + " millionen ";
    n %= 1000000;
  }
  if (n >= 1000) { out += below1000(n / 1000, true) + "tausend"; n %= 1000; }
  if (n) out += below1000(n, false);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}


// Numbers from a billion (10^12) below a trillion (10^18), written whole or in groups of
// three apart by dots or spaces (DIN 5008): each group said with its word of the long scale,
// a count of one as "eine" ("4000000000000" vier billionen, "5.000.000.000.000.000" fünf
// billiarden, "1 000 000 000 001" eine billion eins).
F big_number() {
  const auto pad = [](long n, int) { return (n < 100 ? "0" : "") + std::string(n < 10 ? "0" : "") + std::to_string(n); };
  static const char *SCALES[4][2] = {{"billiarde", "billiarden"}, {"billion", "billionen"},
                                     {"milliarde", "milliarden"}, {"million", "millionen"}};
  const auto scale_words = [](long n, int s) {
    return n == 1 ? std::string("eine ") + SCALES[s][0] : feminine(n) + " " + SCALES[s][1];
  };
  const F sep = opt(uni(del("."), del(" ")));
  // A group of three below the head: nothing for 000, else its words after a space.
  const auto group = [&](int s) {
    std::vector<std::pair<std::string, std::string>> t{{"000", ""}};
    for (long n = 1; n < 1000; ++n) t.emplace_back(pad(n, 3), " " + scale_words(n, s));
    return table(t);
  };
  // The last six digits: thousands and units joined into one word, after a space.
  std::vector<std::pair<std::string, std::string>> thousands, units, units_alone{{"000", ""}};
  for (long n = 1; n < 1000; ++n) {
    thousands.emplace_back(pad(n, 3), " " + below1000(n, true) + "tausend");
    units.emplace_back(pad(n, 3), below1000(n, false));
    units_alone.emplace_back(pad(n, 3), " " + below1000(n, false));
  }
  units.emplace_back("000", "");
  const F low = uni(cat(table(thousands), sep, table(units)), cat(del("000"), sep, table(units_alone)));
  std::vector<F> heads;
  for (int s = 0; s < 2; ++s)
    for (int digits = 1; digits <= 3; ++digits) {
      std::vector<std::pair<std::string, std::string>> t;
      for (long n = digits == 1 ? 1 : digits == 2 ? 10 : 100; n < (digits == 1 ? 10 : digits == 2 ? 100 : 1000); ++n)
        t.emplace_back(std::to_string(n), scale_words(n, s));
      F f = table(t);
      for (int below = s + 1; below < 4; ++below) f = cat(f, sep, group(below));
      heads.push_back(cat(f, sep, low));
    }
  return optimize(uni(heads));
}

// The stem of an ordinal, its ending still to come: "erst", "dritt", "zwanzigst",
// "hunderterst" (101.), "hundertst" (100.: a leading "ein" before hundert or tausend is
// not said).
std::string ordinal_stem(long n) {
  static const char *SMALL[20] = {"", "erst", "zweit", "dritt", "viert", "fünft", "sechst", "siebt", "acht",
                                  "neunt", "zehnt", "elft", "zwölft", "dreizehnt", "vierzehnt", "fünfzehnt",
                                  "sechzehnt", "siebzehnt", "achtzehnt", "neunzehnt"};
  const long r = n % 100;
  std::string s = (r == 0 || r >= 20) ? cardinal(n) + "st" : (n >= 100 ? cardinal(n - r) : "") + SMALL[r];
  return s;
}
// The stem of a fraction's denominator: hundertstel, tausendstel without "ein".
std::string fraction_stem(long n) {
  std::string s = ordinal_stem(n);
  for (const char *big : {"einhundert", "eintausend"})
    if (s.rfind(big, 0) == 0) s.erase(0, 3);
  return s;
}

// An ordinal where no word before it says otherwise: "dritter" (the day of a date alone).
std::string ordinal(long n) { return ordinal_stem(n) + "er"; }

// "über" -> "Über": the first letter in capitals (ASCII or ä, ö, ü).
std::string capital(const std::string &w) {
  if (w.empty()) return w;
  if (w[0] >= 'a' && w[0] <= 'z') return std::string(1, static_cast<char>(w[0] - 32)) + w.substr(1);
  for (const auto &[lo, up] : {std::pair{"ä", "Ä"}, std::pair{"ö", "Ö"}, std::pair{"ü", "Ü"}})
    if (w.rfind(lo, 0) == 0) return up + w.substr(2);
  return w;
}

// The abbreviated adjectives of the Duden's list, written -> stem: before a noun they take
// the ending an ordinal takes there ("der ehem. Präsident": der ehemalige, "im stellv.
// Vorsitz": im stellvertretenden, "ein dt. Unternehmen": ein deutsches); elsewhere the
// listed word stands as it is (ehem.: ehemals). Left out: what also abbreviates a noun or
// a title's part ("min." Minute, "gem." gemäß, "Dr. med.", "Dr. jur.").
const std::pair<const char *, const char *> ADJECTIVES[] = {
    {"ehem.", "ehemalig"},        {"stellv.", "stellvertretend"}, {"sog.", "sogenannt"},
    {"kath.", "katholisch"},      {"ev.", "evangelisch"},         {"evang.", "evangelisch"},
    {"allg.", "allgemein"},       {"dt.", "deutsch"},             {"engl.", "englisch"},
    {"frz.", "französisch"},      {"franz.", "französisch"},      {"ital.", "italienisch"},
    {"span.", "spanisch"},        {"lat.", "lateinisch"},         {"griech.", "griechisch"},
    {"russ.", "russisch"},        {"österr.", "österreichisch"},  {"schweiz.", "schweizerisch"},
    {"europ.", "europäisch"},     {"amerik.", "amerikanisch"},    {"internat.", "international"},
    {"öffentl.", "öffentlich"},   {"städt.", "städtisch"},        {"staatl.", "staatlich"},
    {"techn.", "technisch"},      {"wiss.", "wissenschaftlich"},  {"wirtsch.", "wirtschaftlich"},
    {"lfd.", "laufend"},
    {"versch.", "verschieden"},   {"entspr.", "entsprechend"},    {"urspr.", "ursprünglich"},
    {"übl.", "üblich"},           {"gesetzl.", "gesetzlich"},     {"amtl.", "amtlich"},
    {"jährl.", "jährlich"},       {"monatl.", "monatlich"},       {"mtl.", "monatlich"},
    {"tägl.", "täglich"},         {"wöchentl.", "wöchentlich"},   {"zust.", "zuständig"},
    {"gepr.", "geprüft"},         {"möbl.", "möbliert"},          {"verst.", "verstorben"},
    {"zahlr.", "zahlreich"},      {"nördl.", "nördlich"},         {"südl.", "südlich"},
    {"östl.", "östlich"},         {"westl.", "westlich"},         {"zul.", "zulässig"},
    {"erf.", "erforderlich"},     {"max.", "maximal"},            {"bish.", "bisherig"},
    {"ehrenamtl.", "ehrenamtlich"},
};

// Ordinals in running text inflect like adjectives, so the word before one picks its
// ending (Duden: weak declension after der, die, das and their kin, mixed after ein and the
// possessives):
//   am, im, zum, dem, den, des, einem, ihren ...  -en   am dritten mai, im vierten Stock
//   das, ins, eine, jede ...                      -e    das fünfte Mal
//   der, dieser, jeder                            -e    der erste Platz; after a
//                                                       preposition -en: in der zweiten Runde
//   die, diese, meine ...                         -e    die dritte Klasse; before a plural
//                                                       noun -en: die dritten Plätze
//   ein, kein, sein, ihr ...                      -er   ein dritter Platz; before a neuter
//                                                       noun -es: sein zweites Tor
// Without such a word an ordinal stays as it was read ("3. Mai 2024": dritter mai ...).
// `last`: the readings that end the text, whose dot also ends the sentence.
// Roman numerals (Duden): a ruler's or pope's number after the name, written with the
// ordinal's dot, is the ordinal after the article ("Ludwig XIV." Ludwig der vierzehnte,
// "Elisabeth II." Elisabeth die zweite); after a word that numbers a part the cardinal,
// a dot after it then ends the sentence ("Teil II" Teil zwei, "Band III." Band drei.).
std::string roman(long n) {
  static const char *R[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  static const char *X[] = {"", "X", "XX", "XXX"};
  return std::string(X[n / 10]) + R[n % 10];
}
F regnal(const Kit &k) {
  std::vector<std::pair<std::string, std::string>> masc, fem, parts;
  for (long n = 1; n <= 30; ++n) {
    masc.emplace_back(roman(n) + ".", "der " + ordinal_stem(n) + "e");
    fem.emplace_back(roman(n) + ".", "die " + ordinal_stem(n) + "e");
    parts.emplace_back(roman(n), cardinal(n));
  }
  const auto listed = [&k](std::initializer_list<const char *> ws) {
    std::vector<F> fs;
    for (const char *w : ws) fs.push_back(acc(w));
    return k.name(uni(fs));
  };
  // A name: a capital, then small letters (ASCII or any letter outside ASCII).
  const F name = k.name(cat(bytes([](int c) { return c >= 'A' && c <= 'Z'; }),
                            plus(bytes([](int c) { return (c >= 'a' && c <= 'z') || c >= 0x80; }))));
  const F queens = listed({"Elisabeth", "Elizabeth", "Katharina", "Maria", "Viktoria", "Victoria", "Margarethe",
                           "Margrethe", "Isabella", "Christina", "Beatrix", "Juliana", "Wilhelmina", "Johanna",
                           "Anna", "Luise", "Mathilde", "Königin", "Kaiserin", "Zarin"});
  const F part_words = listed({"Teil", "Band", "Kapitel", "Akt", "Szene", "Staffel", "Folge", "Abschnitt", "Buch",
                               "Artikel", "Anhang", "Klasse", "Stufe", "Phase", "Punkt", "Typ", "Level", "Runde",
                               "Tafel", "Abbildung", "Anlage", "Titel", "Psalm", "Gesang"});
  return uni(std::vector<F>{cat(eps(-0.3f), name, k.sep, k.said(table(masc)), k.punct),
                            cat(eps(-0.35f), queens, k.sep, k.said(table(fem)), k.punct),
                            cat(eps(-0.4f), part_words, k.sep, k.said(table(parts)), k.punct)});
}

std::string year(int y);

// Units of measure, written -> (one, many); most keep their singular after every number.
const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> &units() {
  static const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> list = {
                  {"mm", {"millimeter", "millimeter"}}, {"cm", {"zentimeter", "zentimeter"}},
                   {"m", {"meter", "meter"}},           {"km", {"kilometer", "kilometer"}},
                   {"g", {"gramm", "gramm"}},           {"kg", {"kilogramm", "kilogramm"}},
                   {"l", {"liter", "liter"}},           {"ml", {"milliliter", "milliliter"}},
                   {"km/h", {"kilometer pro stunde", "kilometer pro stunde"}},
                   {"%", {"prozent", "prozent"}},
                   {"°C", {"grad celsius", "grad celsius"}}, {"°", {"grad", "grad"}},
                   {"m²", {"quadratmeter", "quadratmeter"}}, {"qm", {"quadratmeter", "quadratmeter"}}, {"km²", {"quadratkilometer", "quadratkilometer"}},
                   {"m³", {"kubikmeter", "kubikmeter"}}, {"h", {"stunde", "stunden"}},
                   {"min", {"minute", "minuten"}}, {"Min.", {"minute", "minuten"}}, {"s", {"sekunde", "sekunden"}},
                   {"t", {"tonne", "tonnen"}}, {"kWh", {"kilowattstunde", "kilowattstunden"}},
                   {"kW", {"kilowatt", "kilowatt"}}, {"W", {"watt", "watt"}}, {"MB", {"megabyte", "megabyte"}},
                   {"GB", {"gigabyte", "gigabyte"}}, {"PS", {"ps", "ps"}}, {"Std.", {"stunde", "stunden"}},
                   {"ct", {"cent", "cent"}}, {"Rp.", {"rappen", "rappen"}},
                   // The units of DIN 1301 people type, and the kitchen's spoons.
                   {"mg", {"milligramm", "milligramm"}}, {"dl", {"deziliter", "deziliter"}},
                   {"cl", {"zentiliter", "zentiliter"}}, {"ha", {"hektar", "hektar"}},
                   {"cm²", {"quadratzentimeter", "quadratzentimeter"}},
                   {"cm³", {"kubikzentimeter", "kubikzentimeter"}}, {"m/s", {"meter pro sekunde", "meter pro sekunde"}},
                   {"°F", {"grad fahrenheit", "grad fahrenheit"}}, {"V", {"volt", "volt"}},
                   {"A", {"ampere", "ampere"}}, {"mA", {"milliampere", "milliampere"}},
                   {"Hz", {"hertz", "hertz"}}, {"kHz", {"kilohertz", "kilohertz"}},
                   {"MHz", {"megahertz", "megahertz"}}, {"GHz", {"gigahertz", "gigahertz"}},
                   {"kB", {"kilobyte", "kilobyte"}}, {"TB", {"terabyte", "terabyte"}},
                   {"Mbit/s", {"megabit pro sekunde", "megabit pro sekunde"}},
                   {"Gbit/s", {"gigabit pro sekunde", "gigabit pro sekunde"}},
                   {"dB", {"dezibel", "dezibel"}}, {"hPa", {"hektopascal", "hektopascal"}},
                   {"bar", {"bar", "bar"}}, {"kcal", {"kilokalorie", "kilokalorien"}},
                   {"Sek.", {"sekunde", "sekunden"}}, {"EL", {"esslöffel", "esslöffel"}},
                   {"TL", {"teelöffel", "teelöffel"}}, {"Pers.", {"person", "personen"}},
                   {"Stk.", {"stück", "stück"}},
                   {"mm²", {"quadratmillimeter", "quadratmillimeter"}}, {"dm", {"dezimeter", "dezimeter"}},
                   {"µm", {"mikrometer", "mikrometer"}}, {"MW", {"megawatt", "megawatt"}},
                   {"GW", {"gigawatt", "gigawatt"}}, {"Wh", {"wattstunde", "wattstunden"}},
                   {"mAh", {"milliamperestunde", "milliamperestunden"}}, {"Nm", {"newtonmeter", "newtonmeter"}},
                   {"mbar", {"millibar", "millibar"}}, {"ccm", {"kubikzentimeter", "kubikzentimeter"}},
                   {"l/100 km", {"liter auf hundert kilometer", "liter auf hundert kilometer"}},
                   // Prices per unit, as shops and ads write them ("5 €/kg" fünf euro pro kilogramm).
                   {"€/kg", {"euro pro kilogramm", "euro pro kilogramm"}}, {"€/l", {"euro pro liter", "euro pro liter"}},
                   {"€/Monat", {"euro pro monat", "euro pro monat"}}, {"€/Jahr", {"euro pro jahr", "euro pro jahr"}},
                   {"€/Tag", {"euro pro tag", "euro pro tag"}}, {"€/h", {"euro pro stunde", "euro pro stunde"}},
                   {"€/Std.", {"euro pro stunde", "euro pro stunde"}}, {"€/m²", {"euro pro quadratmeter", "euro pro quadratmeter"}},
                   {"€/Stück", {"euro pro stück", "euro pro stück"}}, {"€/Person", {"euro pro person", "euro pro person"}},
                   {"€/Nacht", {"euro pro nacht", "euro pro nacht"}}, {"€/kWh", {"euro pro kilowattstunde", "euro pro kilowattstunde"}},
                   {"ct/kWh", {"cent pro kilowattstunde", "cent pro kilowattstunde"}},
                   // Units typed in small letters, the Greek mu, feet, and rates per area.
                   {"kwh", {"kilowattstunde", "kilowattstunden"}}, {"mV", {"millivolt", "millivolt"}},
                   {"mv", {"millivolt", "millivolt"}}, {"\u03BCm", {"mikrometer", "mikrometer"}},
                   {"ft", {"fuß", "fuß"}}, {"kV", {"kilovolt", "kilovolt"}}, {"nm", {"nanometer", "nanometer"}},
                   {"ms", {"millisekunde", "millisekunden"}}, {"kmh", {"kilometer pro stunde", "kilometer pro stunde"}},
                   {"/m\u00B2", {"pro quadratmeter", "pro quadratmeter"}},
                   {"/km²", {"pro quadratkilometer", "pro quadratkilometer"}}, {"/h", {"pro stunde", "pro stunde"}},
                   {"mi", {"meile", "meilen"}}, {"lb", {"pfund", "pfund"}}};
  return list;
}
const char *const MONTH_NAMES[] = {"januar", "februar", "märz", "april", "mai", "juni", "juli", "august",
                                   "september", "oktober", "november", "dezember"};
F readings(const Kit &k, bool last) {
  const auto words = [](std::initializer_list<const char *> ws) {
    std::vector<F> fs;
    for (const char *w : ws) {
      fs.push_back(acc(w));
      if (capital(w) != w) fs.push_back(acc(capital(w)));
    }
    return uni(fs);
  };
  const F weak_en = words({"dem", "den", "des", "am", "im", "vom", "zum", "beim", "zur", "hinterm", "überm",
                           "unterm", "vorm", "einem", "einen", "eines", "einer", "keinem", "keinen", "keines",
                           "keiner", "meinem", "meinen", "meines", "meiner", "deinem", "deinen", "deines",
                           "deiner", "seinem", "seinen", "seines", "seiner", "ihrem", "ihren", "ihres", "ihrer",
                           "unserem", "unseren", "unseres", "unserer", "eurem", "euren", "eures", "eurer",
                           "diesem", "diesen", "jedem", "jeden", "jenem", "jenen", "welchem", "welchen"});
  const F weak_e = words({"das", "ins", "ans", "aufs", "fürs", "ums", "übers", "durchs", "eine", "jede", "jedes"});
  const F der = words({"der", "dieser", "jeder", "jener", "welcher"});
  const F die = words({"die", "diese", "jene", "welche", "meine", "deine", "seine", "ihre", "unsere", "eure",
                       "keine"});
  const F ein = words({"ein", "kein", "mein", "dein", "sein", "ihr", "unser", "euer"});
  const F prep = words({"an", "auf", "aus", "bei", "mit", "nach", "seit", "von", "zu", "vor", "hinter", "über",
                        "unter", "neben", "zwischen", "in", "während", "wegen", "trotz", "statt", "außer",
                        "innerhalb", "außerhalb", "laut", "dank", "gemäß"});
  const auto ord = [&k](const std::string &ending) {
    std::vector<std::pair<std::string, std::string>> t;
    for (long n = 1; n < 1000; ++n) t.emplace_back(std::to_string(n) + ".", ordinal_stem(n) + ending);
    // (the round thousands below a hundred thousand, the round hundred thousands and a
    // million: "der 25000. Besucher" der fünfundzwanzigtausendste, "der 1000000. Kunde" der
    // millionste)
    for (long n = 1000; n < 100000; n += 1000) t.emplace_back(std::to_string(n) + ".", ordinal_stem(n) + ending);
    for (long n = 100000; n < 1000000; n += 100000) t.emplace_back(std::to_string(n) + ".", ordinal_stem(n) + ending);
    t.emplace_back("1000000.", "millionst" + ending);
    // and the abbreviated adjectives, which take the same endings after the same words
    for (const auto &[w, stem] : ADJECTIVES) {
      t.emplace_back(w, stem + ending);
      t.emplace_back(capital(w), stem + ending);
    }
    return k.ordinal(table(t));
  };
  const auto day = [](const std::string &ending) {
    return [ending](int d) { return ordinal_stem(d) + ending; };
  };
  // Ordinals joined by und, oder, bis take the same ending ("die 1. und 2. Klasse"), also
  // before a date ("am 3. und 4. Mai").
  const F conj = k.name(words({"und", "oder", "bis", "sowie", "bzw."}));
  const auto ords = [&](const std::string &ending) {
    const F o = ord(ending);
    return cat(o, star(cat(k.sep, conj, k.sep, o)));
  };
  // A dash between two days is "bis" ("1.–3. Mai": erster bis dritter mai).
  const F day_dash = k.said(uni(cross("\u2013", "bis"), cross("-", "bis")));
  const auto dated = [&](const std::string &ending) {
    return cat(opt(uni(cat(ords(ending), k.sep, conj, k.sep), cat(ord(ending), day_dash))), k.date(day(ending)));
  };
  // Nouns are written with a capital. A plural: one ending in -en, or a listed plural (also
  // closing a compound: "Parkplätze"); a neuter: a listed one or one with a neuter suffix.
  const F cap = uni(bytes([](int c) { return c >= 'A' && c <= 'Z'; }),
                    uni(std::vector<F>{acc("Ä"), acc("Ö"), acc("Ü")}));
  const F rest = star(bytes([](int c) { return c > ' ' && c != 0x7F; }));
  const F marks = opt(bytes([](int c) { return std::string(",.!?;:").find(static_cast<char>(c)) != std::string::npos && c; }));
  const auto nouns = [&](std::initializer_list<const char *> listed, std::initializer_list<const char *> suffixes) {
    std::vector<F> fs;
    for (const char *w : listed) {
      fs.push_back(acc(w));
      std::string lower = w;
      lower[0] = static_cast<char>(lower[0] + 32);
      if (lower.size() >= 4) fs.push_back(cat(cap, rest, acc(lower)));
    }
    for (const char *suf : suffixes) fs.push_back(cat(cap, rest, acc(suf)));
    return k.name(cat(uni(fs), marks));
  };
  const F plural = nouns({"Plätze", "Ränge", "Preise", "Tage", "Jahre", "Monate", "Siege", "Tore", "Teile",
                          "Schritte", "Punkte", "Spiele", "Abschnitte", "Sätze", "Gänge", "Züge", "Stöcke",
                          "Bände", "Versuche", "Kurse", "Fälle", "Hefte", "Kinder", "Bücher", "Häuser", "Länder",
                          "Männer", "Lieder", "Bilder", "Stücke", "Akte", "Mannschaften"},
                         {"en"});
  const F neuter = nouns({"Mal", "Tor", "Jahr", "Kind", "Buch", "Spiel", "Rennen", "Treffen", "Semester",
                          "Unternehmen", "Verfahren", "Zeichen", "Leben", "Essen", "Wappen", "Becken", "Schreiben",
                          "Vermögen", "Verbrechen", "Abkommen", "Einkommen", "Zentrum", "Museum", "Institut",
                          "Amt", "Gericht", "Ministerium", "Parlament", "Rathaus", "Krankenhaus", "Gymnasium",
                          "Kapitel", "Quartal", "Jahrhundert", "Jahrzehnt", "Jahrtausend", "Stockwerk", "Programm",
                          "Team", "Mitglied", "Auto", "Haus", "Land", "Lied", "Werk", "Konzert", "Gesetz", "Finale",
                          "Bild", "Wort", "Stück", "Gebot", "Level", "Match", "Turnier", "Projekt", "Zimmer",
                          "Geschoss", "Gebäude", "Baby", "Produkt", "Modell", "Gespräch", "Angebot", "Heft",
                          "Viertel", "Drittel", "Los", "Rad", "Album", "Tier", "Glas", "Bier", "Ergebnis"},
                         {"chen", "lein", "ment", "um", "tum"});
  const F sep = k.sep;
  const auto with = [](F f, float w) { return cat(eps(w), f); };
  const float bonus = -0.3f, noun_bonus = -0.1f;
  std::vector<std::pair<std::string, std::string>> clock_hours, clock_minutes, clock_seconds;
  // With seconds the minutes and the seconds are said with their units ("05:06:07 Uhr" fünf
  // uhr sechs minuten sieben sekunden).
  for (int h = 0; h < 24; ++h) {
    const std::string said = (h == 1 ? std::string("ein") : cardinal(h)) + " uhr";
    clock_hours.emplace_back(std::to_string(h) + ":", said);
    if (h < 10) clock_hours.emplace_back("0" + std::to_string(h) + ":", said);
  }
  for (int m = 0; m < 60; ++m) {
    const std::string two = (m < 10 ? "0" : "") + std::to_string(m);
    clock_minutes.emplace_back(two + ":", m == 0 ? std::string() : m == 1 ? std::string(" eine minute")
                                                                          : " " + cardinal(m) + " minuten");
    clock_seconds.emplace_back(two, m == 0 ? std::string()
                                           : m == 1 ? std::string(" eine sekunde")
                                                    : " " + cardinal(m) + " sekunden");
  }
  // Decades (Duden: "die 1990er-Jahre", "in den 80ern"): the year or the tens with -er, the
  // dative -ern, Jahre after a hyphen ("1990er" neunzehnhundertneunziger, "20er-Jahre"
  // zwanziger jahre).
  std::vector<std::pair<std::string, std::string>> decade_forms;
  const auto decade = [&decade_forms](const std::string &digits, const std::string &said) {
    for (const char *end : {"er", "ern"}) decade_forms.emplace_back(digits + end, said + end);
    decade_forms.emplace_back(digits + "er-Jahre", said + "er jahre");
    decade_forms.emplace_back(digits + "er-Jahren", said + "er jahren");
  };
  for (int y = 1000; y < 2100; y += 10) decade(std::to_string(y), year(y));
  for (int n = 10; n < 100; n += 10) decade(std::to_string(n), cardinal(n));
  const F decades = with(cat(k.said(table(decade_forms)), k.punct), bonus);
  // Determiners that ask for the same ending share one copy of the ordinals after them.
  const F en_pre = uni(cat(k.name(weak_en), sep), with(cat(k.name(prep), sep, k.name(der), sep), noun_bonus));
  const F e_pre = uni(std::vector<F>{cat(k.name(weak_e), sep), cat(k.name(der), sep), cat(k.name(die), sep)});
  const F er_pre = cat(k.name(ein), sep);
  // A placing after werden ("Er wurde 2.": er wurde zweiter, "Sie wurde 1." erste): the ending
  // of the pronoun before it, else of the noun Zweiter. Only placings to 20, where a higher
  // number is the age one turns ("Er wurde 80.").
  const auto placing = [&k](const std::string &ending) {
    std::vector<std::pair<std::string, std::string>> t;
    for (long n = 1; n <= 20; ++n) t.emplace_back(std::to_string(n) + ".", ordinal_stem(n) + ending);
    return k.ordinal(table(t));
  };
  const F become = k.name(words({"wurde", "wurden", "wird", "werden", "blieb", "bleibt"}));
  if (last) {
    // At the end of the text the ordinal's dot also ends the sentence, after the words that
    // bring a date ("Wir kommen am 3.": am dritten.); after an article alone it may be a
    // number ending the sentence ("Ich nehme die 3.").
    const F dot = k.written(".");
    // A placing closing the sentence.
    const F placed = uni(std::vector<F>{
        cat(k.name(words({"Er", "er"})), sep, become, sep, placing("er")),
        cat(k.name(words({"Sie", "sie"})), sep, become, sep, placing("e")),
        cat(become, eps(0.01f), sep, placing("er"))});
    // A placing after "als" closing the sentence, a pronoun and a verb before it ("Er kam als
    // 3.": als dritter., "Sie ging als 1." als erste.); without them "mehr als 3." is a number.
    const F als = k.name(words({"als"}));
    const F as_placed = uni(cat(k.name(words({"Er", "er"})), sep, k.name(k.word), sep, als, sep, placing("er")),
                            cat(k.name(words({"Sie", "sie"})), sep, k.name(k.word), sep, als, sep, placing("e")));
    // A day after der closing the sentence is a date ("Heute ist der 5.": der fünfte.).
    return uni(std::vector<F>{
        with(cat(as_placed, dot), bonus - 0.01f),
        decades,
        with(cat(k.name(words({"am", "im", "vom", "zum", "beim", "zur", "dem"})), sep, ord("en"), dot), bonus - 0.01f),
        with(cat(k.name(words({"der"})), sep, ord("e"), dot), bonus - 0.01f),
        with(cat(placed, dot), bonus - 0.01f)});
  }
  // The centuries and millennia abbreviated after their ordinal ("im 19. Jh.": im
  // neunzehnten jahrhundert, "das 3. Jt." dritte, "19. Jh." neunzehntes), a little cheaper
  // than the abbreviation read apart.
  const F ages = cat(eps(-0.01f), sep,
                     k.said(table({{"Jh.", "jahrhundert"}, {"Jhd.", "jahrhundert"}, {"Jht.", "jahrhundert"},
                                   {"Jt.", "jahrtausend"}, {"Jtsd.", "jahrtausend"},
                                   // and the floors, neuter as well ("2. OG" zweites obergeschoss,
                                   // "im 3. OG" im dritten)
                                   {"OG", "obergeschoss"}, {"UG", "untergeschoss"}})),
                     k.punct);
  // Inside the text a word follows the ordinal.
  const F follow = uni(cat(sep, k.name(k.word)), ages);
  // A year after a word that names a time ("im Jahr 1989", "seit 1989", "Mai 1989") is said
  // in hundreds (neunzehnhundertneunundachtzig); elsewhere a number is a number.
  const F year_words = k.name(words({"Jahr", "Jahre", "Jahres", "Jahren", "anno", "seit", "ab", "bis", "Sommer",
                                     "Winter", "Herbst", "Frühjahr", "Frühling", "Anfang", "Mitte", "Ende", "Januar",
                                     "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
                                     "Oktober", "November", "Dezember"}));
  std::vector<std::pair<std::string, std::string>> range_years;
  for (int y = 1800; y < 2100; ++y) range_years.emplace_back(std::to_string(y), year(y));
  const F years_said = table(range_years);
  const F year_range = cat(years_said, uni(std::vector<F>{cross("-", " bis "), cross("\u2013", " bis "),
                                                          cross(" - ", " bis "), cross(" \u2013 ", " bis ")}),
                           years_said);
  // A score or ratio: "2:1" zwei zu eins (one digit after the colon: never a time of day).
  const F small = k.number(100), one_digit = k.number(10);
  // Without an article an ordinal before a listed noun takes the strong ending of the noun's
  // gender ("1. FC Köln" erster FC Köln, "2. Bundesliga" zweite, "3. Reich" drittes), a little
  // dearer than a reading after an article.
  const auto small_ord = [&k](const std::string &ending) {
    std::vector<std::pair<std::string, std::string>> t;
    for (long n = 1; n < 1000; ++n) t.emplace_back(std::to_string(n) + ".", ordinal_stem(n) + ending);
    for (long n = 1000; n <= 10000; n += 1000) t.emplace_back(std::to_string(n) + ".", ordinal_stem(n) + ending);
    return k.ordinal(table(t));
  };
  const auto listed = [&](std::initializer_list<const char *> ws) {
    std::vector<F> fs;
    for (const char *w : ws) fs.push_back(acc(w));
    return k.name(cat(uni(fs), marks));
  };
  const F noun_m = listed({"FC", "SC", "SV", "FSV", "VfB", "VfL", "TSV", "Weltkrieg", "Platz", "Preis",
                              "Vorsitzender", "Bürgermeister", "Advent", "Stock", "Teil", "Band", "Akt", "Satz",
                              "Rang", "Sieger", "Versuch", "Schritt", "Spieltag", "Geburtstag", "Jahrestag"});
  const F noun_f = listed({"Bundesliga", "Liga", "Klasse", "Etage", "Hilfe", "Reihe", "Runde", "Staffel",
                             "Halbzeit", "Mannschaft", "Ausgabe", "Auflage", "Person", "Strophe", "Wahl",
                             "Folge", "Stufe", "Instanz", "Lesung", "Sinfonie"});
  const F noun_n = listed({"Programm", "Kapitel", "Reich", "Semester", "Obergeschoss", "Untergeschoss",
                           "Geschoss", "Buch", "Jahrhundert", "Jahrtausend", "Quartal", "Halbjahr", "Gebot",
                           "Klavierkonzert", "Schuljahr", "Lebensjahr"});
  const float strong = bonus + 0.05f;
  const F weekday = uni(k.name(cat(words({"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag",
                                          "Sonnabend", "Sonntag"}),
                                   opt(acc(",")))),
                        cat(k.said(table({{"Mo.", "montag"}, {"Di.", "dienstag"}, {"Mi.", "mittwoch"},
                                          {"Do.", "donnerstag"}, {"Fr.", "freitag"}, {"Sa.", "samstag"},
                                          {"So.", "sonntag"}})),
                            k.punct));
  // An abbreviated adjective without an article before a noun takes the strong ending of the
  // noun's gender, guessed from the noun: a listed neuter or a neuter suffix -es
  // ("dt. Unternehmen" deutsches); a feminine suffix, a listed feminine, a word in -e or a
  // plural in -en -e ("ehem. Präsidentin" ehemalige, "zahlr. Besucherinnen" zahlreiche); a
  // masculine in -e that is listed -er ("ehem. Kollege" ehemaliger); any other noun -er
  // ("stellv. Bürgermeister" stellvertretender).
  const auto adj = [&k](const std::string &ending) {
    std::vector<std::pair<std::string, std::string>> t;
    for (const auto &[w, stem] : ADJECTIVES) {
      t.emplace_back(w, stem + ending);
      t.emplace_back(capital(w), stem + ending);
    }
    return k.ordinal(table(t));
  };
  const F letters = plus(bytes([](int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80 || c == '-'; }));
  // A mark after it, but no period after a word of five letters or fewer: "Nr." and its
  // kin are abbreviations with readings of their own.
  const F no_dot = opt(bytes([](int c) { return std::string(",!?;:").find(static_cast<char>(c)) != std::string::npos && c; }));
  const F letter = bytes([](int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80 || c == '-'; });
  const F any_noun = k.name(uni(cat(cap, opt(letters), no_dot),
                                cat(cap, letter, letter, letter, letter, letter, star(letter), acc("."))));
  const F noun_fem = nouns({"Bahn", "Bank", "Post", "Stadt", "Welt", "Zeit", "Frau", "Kunst", "Nacht", "Macht",
                            "Fahrt", "Wahl", "Kraft", "Schrift", "Hand", "Arbeit", "Uni", "Polizei", "Partei",
                            "Regierung", "Gemeinde", "Kirche", "Schule", "Firma"},
                           {"ung", "heit", "keit", "schaft", "ion", "tät", "in", "ei", "ie", "ik", "e", "en"});
  const F noun_masc_e = nouns({"Kollege", "Experte", "Kunde", "Junge", "Zeuge", "Franzose", "Name", "Gedanke",
                               "Biologe", "Psychologe", "Pädagoge", "Geologe", "Soziologe"},
                              {"loge"});
  // "zahlr." counts: always the plural (zahlreiche Besucher).
  const F many = k.ordinal(table({{"zahlr.", "zahlreiche"}, {"Zahlr.", "zahlreiche"}}));
  // An abbreviated noun after the adjective keeps its reading ("lfd. Nr." laufende nummer).
  const F short_noun_f = k.said(table({{"Nr.", "nummer"}, {"Nrn.", "nummern"}}));
  // One machine for them all, each reading's weight after its adjective (not at its start,
  // nor at its end, where it would become a final weight that the loop of tokens does not
  // carry), so that its readings share the token's opening: a composition walks that
  // opening once at each word, not once for each reading.
  const auto then = [&sep](const F &adjective, float w, const F &noun) { return cat(adjective, eps(w), sep, noun); };
  // "1" before a noun is the article's "ein" in the noun's gender, and in the dative after a
  // preposition that asks for it ("1 Tag" ein tag, "1 Stunde" eine stunde, "mit 1 Freund"
  // mit einem freund, "in 1 Woche" in einer woche); the gender guessed from the noun as for
  // the adjectives above, a few more feminines and masculines listed.
  // (here a noun may close the sentence with its period: "für 1 Kind.")
  const F noun_closing = k.name(cat(cap, opt(letters), marks));
  const F fem_more = nouns({"Person", "Nacht", "Portion", "Tablette", "Tasse", "Flasche", "Woche", "Stunde",
                            "Minute", "Sekunde", "Kugel", "Scheibe", "Prise", "Packung", "Dose", "Tüte",
                            // (as chats type them: "1 stunde" eine stunde)
                            "person", "nacht", "woche", "stunde", "minute", "sekunde", "tasse", "flasche"},
                           {});
  const F masc_more = nouns({"Kaffee", "Tee", "Käse", "See", "Euro", "Tag", "Monat", "Abend", "Morgen"}, {});
  // Masculine and neuter share their article but in the accusative (einen, ein), which is left
  // to the nominative's "ein": a feminine guessed from the noun, a listed masculine or neuter
  // that looks feminine ("Kaffee", "Ende") kept apart from it, anything else "ein".
  const F not_fem = uni(std::vector<F>{noun_masc_e, masc_more, neuter});
  const F fem = uni(noun_fem, fem_more);
  const auto one_before = [&](const char *other, const char *feminine) {
    const auto one = [&k](const char *w) { return k.said(cross("1", w)); };
    return optimize(uni(std::vector<F>{then(one(other), strong - 0.05f, not_fem),
                                       then(one(feminine), strong - 0.03f, fem),
                                       then(one(other), strong, noun_closing)}));
  };
  const F ones = uni(std::vector<F>{
      one_before("ein", "eine"),
      with(cat(k.name(words({"mit", "Mit", "nach", "Nach", "bei", "Bei", "seit", "Seit", "von", "Von", "zu", "aus",
                             "in", "In", "vor", "Vor"})),
               sep, one_before("einem", "einer")),
           bonus)});
  // Half of something before its noun is the adjective "halb" after the article, both in the
  // noun's gender ("1/2 Stunde" eine halbe stunde, "½ Liter" ein halber liter, "1/2 Jahr" ein
  // halbes jahr).
  std::vector<F> halves;
  for (const char *half : {"1/2", "\u00BD"}) {
    const auto say = [&k, half](const char *w) { return k.said(cross(half, w)); };
    halves.push_back(then(say("eine halbe"), strong - 0.05f, fem));
    halves.push_back(then(say("ein halbes"), strong - 0.05f, neuter));
    halves.push_back(then(say("ein halber"), strong - 0.05f, uni(noun_masc_e, masc_more)));
    halves.push_back(then(say("ein halber"), strong - 0.05f, nouns({"Liter", "Meter", "Kilometer", "Zentimeter", "Zentner"}, {})));
  }
  const F half_before = optimize(uni(halves));
  const F adjectives = optimize(uni(std::vector<F>{
      then(many, strong - 0.05f, any_noun),
      then(adj("e"), strong - 0.05f, short_noun_f),
      then(adj("es"), strong - 0.03f, neuter),
      then(adj("er"), strong - 0.04f, noun_masc_e),
      then(adj("e"), strong - 0.02f, noun_fem),
      then(adj("er"), strong, any_noun)}));
  // A placing after "als" before a word in small letters ("Er ging als 3. ins Ziel": als
  // dritter, Duden "als Erster"): the masculine's ending, a feminine or plural pronoun and a
  // verb before it the ending -e ("Sie kam als 1. an": als erste); a noun after the placing
  // takes its gender's ending above ("als 3. Mannschaft").
  const F small_letters = k.name(cat(uni(std::vector<F>{bytes([](int c) { return c >= 'a' && c <= 'z'; }), acc("ä"),
                                                        acc("ö"), acc("ü")}),
                                     rest));
  const F als = k.name(words({"als"}));
  const auto placed_as = [&](const std::string &ending) {
    std::vector<std::pair<std::string, std::string>> t;
    for (long n = 1; n < 100; ++n) t.emplace_back(std::to_string(n) + ".", ordinal_stem(n) + ending);
    const F o = k.ordinal(table(t));
    return cat(als, sep, o, star(cat(k.sep, conj, k.sep, o)), sep, small_letters);
  };
  // A placing after werden before a word in small letters ("Er wurde 2. im Rennen": wurde
  // zweiter; a sentence never goes on in small letters), the ending of "Sie" -e.
  const auto placed_become = [&](const std::string &ending) {
    return cat(become, sep, placing(ending), sep, small_letters);
  };
  // The emergency and service numbers after the word that names them are said digit by
  // digit ("Notruf 112": notruf eins eins zwei, "Bereitschaftsdienst 116 117"); elsewhere they
  // are numbers ("112 Teilnehmer").
  const F service = k.name(cat(words({"Notruf", "Notrufnummer", "Polizei", "Polizeinotruf", "Feuerwehr",
                                      "Rettungsdienst", "Notarzt", "Bereitschaftsdienst", "Behördennummer",
                                      "Telefonseelsorge", "Sperr-Notruf", "Sperrnotruf", "Giftnotruf",
                                      "Kartensperrung", "Hilfetelefon", "Jugendtelefon", "Elterntelefon",
                                      "Opfer-Telefon", "Patientenservice", "Terminservice"}),
                               opt(acc(":"))));
  // (the numbers of 116 are said as two groups of three: "116 116" eins eins sechs eins eins sechs)
  std::vector<std::pair<std::string, std::string>> service_numbers{
      {"110", "eins eins null"}, {"112", "eins eins zwei"}, {"115", "eins eins fünf"},
      {"19222", "eins neun zwei zwei zwei"}};
  for (const char *tail : {"117", "116", "111", "006", "123"}) {
    std::string said;
    for (const char *c = tail; *c; ++c) said += std::string(said.empty() ? "" : " ") + U[*c - '0'];
    service_numbers.emplace_back(std::string("116") + tail, "eins eins sechs " + said);
    service_numbers.emplace_back(std::string("116 ") + tail, "eins eins sechs " + said);
  }
  const F service_number = k.said(table(service_numbers));
  // "3D-" and "3-D-" before a compound: the number said, the D and the hyphen kept
  // ("3-D-Brille" drei-D-Brille); a handle after "@" spelled letter by letter ("@anna" at a n
  // n a).
  std::vector<std::pair<std::string, std::string>> dims, handle_letters;
  for (int n = 2; n <= 9; ++n) dims.emplace_back(std::to_string(n), cardinal(n));
  for (char c = 'a'; c <= 'z'; ++c) {
    handle_letters.emplace_back(std::string(1, c), std::string(" ") + c);
    handle_letters.emplace_back(std::string(1, static_cast<char>(c - 32)), std::string(" ") + c);
  }
  const F compound_rest = plus(bytes([](int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c >= 0x80; }));
  const F dimension = k.said(cat(table(dims), uni(cross("-D-", "-D-"), cross("D-", "-D-")), compound_rest));
  const F handle = k.said(cat(cross("@", "at"), plus(table(handle_letters))));
  return uni(std::vector<F>{
      with(cat(k.said(big_number()), k.punct), bonus),
      with(cat(dimension, k.punct), bonus),
      with(cat(handle, k.punct), bonus),
      with(cat(service, sep, service_number, k.punct), bonus),
      with(placed_as("er"), bonus),
      with(placed_become("er"), bonus),
      with(cat(k.name(words({"Sie", "sie"})), sep, placed_become("e")), bonus - 0.01f),
      with(cat(k.name(words({"Sie", "sie"})), sep, k.name(k.word), sep, placed_as("e")), bonus - 0.01f),
      adjectives,
      ones,
      half_before,
      decades,
      with(cat(small_ord("er"), sep, noun_m), strong),
      with(cat(small_ord("e"), sep, noun_f), strong),
      with(cat(small_ord("es"), uni(cat(sep, noun_n), ages)), strong),
      // and after the abbreviations of such words ("Jg. 1980", "geb. 1950", "Bj. 1998"), one
      // copy of the year machine for both.
      with(cat(uni(year_words, k.said(table({{"Jg.", "jahrgang"}, {"Bj.", "baujahr"}, {"geb.", "geboren"},
                                             {"gest.", "gestorben"}, {"ca.", "circa"}, {"um", "um"}}))),
               sep, k.year, k.punct),
           bonus),
      with(cat(k.said(cat(small, cross(":", " zu "), one_digit)), k.punct), bonus),
      // Sizes and counts with "x" between them ("3 x 5 m" drei mal fünf meter).
      with(cat(k.said(k.number(1000)), sep, k.said(cross("x", "mal"))), bonus),
      // A range of years: "1990-2000", "von 1990 bis 2000", "zwischen 1990 und 2000" in hundreds.
      with(cat(k.said(year_range), k.punct), bonus),
      with(cat(k.name(words({"von"})), sep, k.year, sep, k.name(words({"bis"})), sep, k.year, k.punct), bonus),
      with(cat(k.name(words({"zwischen"})), sep, k.year, sep, k.name(words({"und"})), sep, k.year, k.punct), bonus),
      // One of a scale word, no money after it ("1 Mio. Einwohner"): eine million (Duden),
      // where the money machine reads "1 Mio. €" itself.
      cat(k.said(cross("1", "eine")), sep,
          k.said(table({{"Mio.", "million"}, {"Mrd.", "milliarde"}, {"Million", "million"}, {"Milliarde", "milliarde"}})),
          k.punct),
      // A time with its seconds ("13:45:10", "13:45:10 Uhr"): dreizehn uhr fünfundvierzig und
      // zehn sekunden, as the speaking clock says it.
      with(cat(k.said(optimize(cat(table(clock_hours), table(clock_minutes), table(clock_seconds),
                                   opt(del(" Uhr"))))),
               k.punct),
           bonus),
      // Hours from and to before "Uhr" ("9–17 Uhr", "9-12 Uhr"): neun bis siebzehn uhr.
      with(cat(k.said(cat(k.number(25), uni(cross("-", " bis "), cross("\u2013", " bis ")), k.number(25))), sep,
               k.name(acc("Uhr")), k.punct),
           bonus),
      with(cat(en_pre, ords("en"), follow), bonus),
      // A date takes the ordinals joined before it ("vom 3. bis 5. Mai": dritten bis fünften
      // mai), a little cheaper than reading them apart from it.
      // (also after "ab", with the accusative Duden allows there: "ab 1. Januar" ab ersten januar)
      // (a weekday may stand between, written out or abbreviated, a comma after it: "am Mo., 3.6."
      // am montag dritten juni, "am Dienstag, 14.01.2025"; one copy of the date machine for both)
      with(cat(k.name(uni(weak_en, words({"bis", "ab", "Am", "Vom", "Zum", "Ab", "Bis"}))), sep,
               opt(cat(weekday, sep)), dated("en"), k.punct),
           bonus - 0.02f),  // "bis 5. Mai"
      // Two days apart by a dash before their month, alone: "1.–3. Mai" erster bis dritter mai.
      // (dearer than the same days after a word that asks for another ending: "vom 1.–3. Mai")
      with(cat(ord("er"), day_dash, k.date(day("er")), k.punct), bonus - 0.01f),
      // "seit" asks for the dative, strong without an article: "seit 1. Januar" seit erstem januar.
      with(cat(k.name(words({"seit"})), sep, dated("em"), k.punct), bonus - 0.02f),
      with(cat(e_pre, ords("e"), follow), bonus),
      with(cat(k.name(der), sep, dated("e"), k.punct), bonus - 0.02f),
      with(cat(k.name(die), sep, ords("en"), sep, plural), bonus + noun_bonus),
      with(cat(er_pre, ords("er"), follow), bonus),
      with(cat(k.name(ein), sep, ords("es"), sep, neuter), bonus + noun_bonus),
      regnal(k),
  });
}

// A unit after a scale word or a fraction, where the amount is no count of the unit alone
// ("5 millionen g" fünf millionen gramm, "2,5 Mio. t" zwei komma fünf millionen tonnen, "1
// Million t" eine million tonnen, "3/4 l" drei viertel liter, "2 3/4 h" zweidreiviertel
// stunden), and a time after midnight of the day's 24th hour ("24:10 Uhr" vierundzwanzig uhr
// zehn, as the set of clocks that count on writes it).
F measure_more(const Kit &k) {
  std::vector<std::pair<std::string, std::string>> counts, digits, one_unit, many_units, parts, mixed, late;
  for (long n = 0; n < 1000; ++n) counts.emplace_back(std::to_string(n), cardinal(n));
  static const char *const DIGITS[] = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
  for (int d = 0; d < 10; ++d) digits.emplace_back(std::to_string(d), DIGITS[d]);
  for (const auto &[w, names] : units()) {
    if (w == "%" || w[0] == '/' || w.find("\u20AC") != std::string::npos || w.find("ct/") == 0) continue;
    one_unit.emplace_back(w, names.first);
    many_units.emplace_back(w, names.second);
  }
  const F space = uni(del(" "), del("\u00A0"));
  const F unit_gap = cat(opt(space), ins(" "));
  const F amount = cat(table(counts), opt(cat(cross(",", " komma"), plus(cat(ins(" "), table(digits))))));
  const F scale = uni(std::vector<F>{table({{"Millionen", "millionen"}, {"millionen", "millionen"}, {"Mio.", "millionen"},
                                            {"Mio", "millionen"}, {"Milliarden", "milliarden"},
                                            {"milliarden", "milliarden"}, {"Mrd.", "milliarden"}, {"Mrd", "milliarden"},
                                            {"Billionen", "billionen"}, {"Tsd.", "tausend"}})});
  const F scale_one = table({{"Million", "eine million"}, {"million", "eine million"}, {"Mio.", "eine million"},
                             {"Milliarde", "eine milliarde"}, {"Mrd.", "eine milliarde"}});
  const F scaled = uni(cat(amount, space, ins(" "), scale), cat(del("1"), space, scale_one));
  for (long d = 3; d <= 12; ++d)
    for (long n = 1; n < d; ++n) {
      const std::string den = d == 3 ? "drittel" : d == 7 ? "siebtel" : d == 8 ? "achtel" : cardinal(d) + "tel";
      parts.emplace_back(std::to_string(n) + "/" + std::to_string(d), (n == 1 ? "ein" : cardinal(n)) + " " + den);
      for (long w = 1; w <= 12; ++w)
        if (d <= 4 || d == 8)
          mixed.emplace_back(std::to_string(w) + " " + std::to_string(n) + "/" + std::to_string(d),
                             (w == 1 ? std::string("ein") : cardinal(w)) + (n == 1 ? "ein" : cardinal(n)) + den);
    }
  // A half of a unit is the adjective "halb" in the unit's gender ("1/2 kg" ein halbes
  // kilogramm, "1/2 l" ein halber liter, "1/2 h" eine halbe stunde); after a whole number one
  // word ("2 1/2 kg" zweieinhalb kilogramm).
  std::vector<std::pair<std::string, std::string>> halves;
  for (const auto &[w, said] : std::vector<std::pair<const char *, const char *>>{
           {"kg", "ein halbes kilogramm"}, {"g", "ein halbes gramm"}, {"l", "ein halber liter"},
           {"m", "ein halber meter"}, {"km", "ein halber kilometer"}, {"cm", "ein halber zentimeter"},
           {"h", "eine halbe stunde"}, {"Std.", "eine halbe stunde"}, {"t", "eine halbe tonne"},
           {"min", "eine halbe minute"}, {"ml", "ein halber milliliter"}})
    for (const char *half : {"1/2 ", "1/2", "\u00BD ", "\u00BD"}) halves.emplace_back(std::string(half) + w, said);
  for (const char *half : {" 1/2", " \u00BD", "\u00BD"})
    for (long w = 1; w <= 12; ++w) mixed.emplace_back(std::to_string(w) + half, (w == 1 ? std::string("ein") : cardinal(w)) + "einhalb");
  // A list of numbers apart by commas without a space ("5,6,7": fünf, sechs, sieben), as a
  // newsreader says it, where two would be a decimal: three and more of one or two digits.
  std::vector<std::pair<std::string, std::string>> small;
  for (long n = 0; n < 100; ++n) small.emplace_back(std::to_string(n), cardinal(n));
  const F item = table(small), comma = cross(",", ", ");
  const F listed_numbers = cat(item, comma, item, plus(cat(comma, item)));
  for (int m = 1; m < 60; ++m) late.emplace_back("24:" + std::string(m < 10 ? "0" : "") + std::to_string(m), "vierundzwanzig uhr " + cardinal(m));
  const F late_time = cat(table(late), opt(cat(space, del("Uhr"))));
  return uni(std::vector<F>{cat(eps(-0.3f), k.said(optimize(cat(scaled, unit_gap, table(many_units)))), k.punct),
                            cat(eps(-0.3f), k.said(optimize(cat(table(parts), unit_gap, table(one_unit)))), k.punct),
                            cat(eps(-0.3f), k.said(optimize(cat(table(mixed), unit_gap, table(many_units)))), k.punct),
                            cat(eps(-0.3f), k.said(optimize(late_time)), k.punct),
                            cat(eps(-0.35f), k.said(table(halves)), k.punct),
                            cat(eps(-0.3f), k.said(optimize(listed_numbers)), k.punct)});
}
F context(const Kit &k) { return uni(readings(k, false), measure_more(k)); }
// "2." standing alone (a heading, a list, an answer) is an ordinal, in the form no article
// asks for: zweiter (also the round thousands: "1000." tausendster).
F whole(const Kit &k) {
  std::vector<std::pair<std::string, std::string>> t;
  for (long n = 1; n <= 1000; ++n) t.emplace_back(std::to_string(n) + ".", ordinal(n));
  // (and 0, the round thousands and millions: "0." nullter, "25000." fünfundzwanzigtausendster,
  // "2000000." zweimillionster)
  t.emplace_back("0.", "nullter");
  for (long n = 2000; n < 1000000; n += 1000) t.emplace_back(std::to_string(n) + ".", ordinal(n));  // tausendster
  for (long n = 1; n < 1000; ++n)
    t.emplace_back(std::to_string(n) + "000000.", (n == 1 ? std::string() : cardinal(n)) + "millionster");
  // A day and a month in digits apart by a dot and nothing else ("5.7" fünfter juli); in a
  // sentence such a pair is as often a version or a number ("Version 2.5").
  std::vector<std::pair<std::string, std::string>> day_month_dots;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= DAYS_IN_MONTH[m - 1]; ++d)
      day_month_dots.emplace_back(std::to_string(d) + "." + std::to_string(m),
                                  ordinal(d) + " " + std::string(MONTH_NAMES[m - 1]));
  return uni(k.ordinal(table(t)), k.said(table(day_month_dots)));
}
F context_last(const Kit &k) { return readings(k, true); }

std::string year(int y) {
  if (y >= 1100 && y < 2000) {
    const std::string tail = y % 100 ? below1000(y % 100, false) : "";
    return below1000(y / 100, false) + "hundert" + tail;
  }
  return cardinal(y);
}
}  // namespace

Lang german() {
  Lang L;
  L.code = "de";
  L.cardinal = cardinal;
  L.thousands_sep = ".";
  // and the space DIN 5008 and the Duden give between groups of three ("12 500", "1 000 000"),
  // also a fixed or narrow one.
  L.thousands_more = {" ", "\u00A0", "\u202F"};
  L.decimal_sep = ",";
  L.minus = "minus";
  L.point = "komma";
  L.digits = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
  L.currencies = {{"\u20AC", true, "euro", "euro", "cent", "cent"},
                  {"\u20AC", false, "euro", "euro", "cent", "cent"},
                  {"$", false, "dollar", "dollar", "cent", "cent"},
                  {"$", true, "dollar", "dollar", "cent", "cent"},
                  {"EUR", true, "euro", "euro", "cent", "cent"},
                  {"EUR", false, "euro", "euro", "cent", "cent"},
                  {"Euro", true, "euro", "euro", "cent", "cent"},
                  {"USD", true, "dollar", "dollar", "cent", "cent"},
                  {"US$", false, "US-Dollar", "US-Dollar", "cent", "cent"},
                  {"US$", true, "US-Dollar", "US-Dollar", "cent", "cent"},
                  {"\u00A3", true, "pfund", "pfund", "penny", "pence"},
                  {"CHF", false, "franken", "franken", "rappen", "rappen"},
                  {"CHF", true, "franken", "franken", "rappen", "rappen"},
                  {"Fr.", true, "franken", "franken", "rappen", "rappen"},
                  {"Fr.", false, "franken", "franken", "rappen", "rappen"},  // Swiss prices: "Fr. 12.50"
                  {"\u00A3", false, "pfund", "pfund", "penny", "pence"},
                  {"GBP", true, "pfund", "pfund", "penny", "pence"},
                  {"GBP", false, "pfund", "pfund", "penny", "pence"},
                  {"USD", false, "dollar", "dollar", "cent", "cent"},
                  {"\u00A5", true, "yen", "yen", "", ""},
                  {"\u00A5", false, "yen", "yen", "", ""},
                  {"JPY", true, "yen", "yen", "", ""}};
  // Swiss amounts are written with a point before the Rappen ("CHF 12.50"); two digits after
  // a point are no group of thousands.
  L.money_trim_zeros = true;
  L.money_decimal_alt = ".";
  L.money_scales = {{"Mio.", "millionen"}, {"Mrd.", "milliarden"}, {"Millionen", "millionen"},
                    {"Milliarden", "milliarden"}, {"Tsd.", "tausend"}, {"millionen", "millionen"},
                    {"milliarden", "milliarden"}, {"Mio", "millionen"}, {"Mrd", "milliarden"}};
  // One million is "eine Million" (Duden), not "eins Millionen".
  L.money_scales_one = {{"Mio.", "eine million"}, {"Mrd.", "eine milliarde"}, {"Million", "eine million"},
                        {"Milliarde", "eine milliarde"}, {"Tsd.", "eintausend"}};
  L.months = {"januar", "februar", "märz", "april", "mai", "juni", "juli", "august", "september",
              "oktober", "november", "dezember"};
  const char *forms[] = {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
                         "Oktober", "November", "Dezember"};
  for (int m = 0; m < 12; ++m) L.month_forms.emplace_back(forms[m], m + 1);
  // and the short forms of Duden ("3. Jan. 2024")
  for (const auto &[form, m] : std::vector<std::pair<const char *, int>>{
           {"Jan.", 1}, {"Feb.", 2}, {"Febr.", 2}, {"Mrz.", 3}, {"Apr.", 4}, {"Jun.", 6}, {"Jul.", 7}, {"Aug.", 8},
           {"Sep.", 9}, {"Sept.", 9}, {"Okt.", 10}, {"Nov.", 11}, {"Dez.", 12}, {"Mär.", 3}}) {
    L.month_forms.emplace_back(form, m);
    // (and in small letters, as chats type them: "31. dez. 2020")
    std::string lower = form;
    lower[0] = static_cast<char>(lower[0] + 32);
    L.month_forms.emplace_back(lower, m);
  }
  // and the names in small letters, as chats type them ("4. oktober").
  for (int m = 0; m < 12; ++m) L.month_forms.emplace_back(L.months[static_cast<size_t>(m)], m + 1);
  L.day = [](int d) { return ordinal(d); };
  L.year = year;
  // One o'clock is "ein Uhr" (Duden), and the Duden also writes times with a period ("14.30 Uhr").
  L.clock = [](int h, int m) { return (h == 1 ? std::string("ein") : cardinal(h)) + " uhr" + (m ? " " + cardinal(m) : ""); };
  L.clock_suffix = "Uhr";
  L.clock_dot = true;
  L.clock_end_of_day = true;
  L.range_word = "bis";  // "10-20" zehn bis zwanzig, "9:00–17:00" neun uhr bis siebzehn uhr
  L.phone_plus = "plus";
  // The groups are said apart by commas, so that a voice pauses between them as a number is
  // dictated (the default `Lang::phone_gap`).
  L.numeric_dmy = true;
  L.name_dmy = true;
  L.day_dot = ".";
  L.numeric_dm = true;
  L.two_digit_years = true;  // "05.05.24": fünfter mai vierundzwanzig
  L.millions = true;
  L.billions = true;
  L.context = context;
  L.context_last = context_last;
  L.whole = whole;
  // "ein Euro", "ein Kilogramm": one before a noun is "ein".
  L.before_noun = [](long n) { return n == 1 ? std::string("ein") : cardinal(n); };
  // Fractions: "ein halb", "drei halbe", "ein drittel", "zwei drittel", "ein zwanzigstel".
  for (long d = 2; d <= 20; ++d)
    for (long n = 1; n < 20; ++n) {
      std::string den = d == 2 ? (n == 1 ? "halb" : "halbe") : d == 3 ? "drittel" : d == 7 ? "siebtel"
                        : d == 8 ? "achtel" : d < 20 ? cardinal(d) + "tel" : cardinal(d) + "stel";
      L.fractions.emplace_back(std::to_string(n) + "/" + std::to_string(d), (n == 1 ? "ein" : cardinal(n)) + " " + den);
    }
  // Hundredths and thousandths ("1/100" ein hundertstel, "3/1000" drei tausendstel), and every
  // denominator above twenty with -stel ("1/25" ein fünfundzwanzigstel, "1/90" ein neunzigstel).
  for (long d = 21; d <= 1000; ++d)
    for (long n = 1; n < (d <= 100 || d % 100 == 0 ? 20 : 10); ++n) {
      std::string den = fraction_stem(d) + "el";
      L.fractions.emplace_back(std::to_string(n) + "/" + std::to_string(d), (n == 1 ? "ein" : cardinal(n)) + " " + den);
    }
  // No part ("0/5" null fünftel) and millionths ("1/1000000" ein millionstel).
  for (long d = 2; d <= 100; ++d) {
    const std::string den = d == 2 ? "halbe" : d == 3 ? "drittel" : d == 7 ? "siebtel" : d == 8 ? "achtel"
                            : d < 20 ? cardinal(d) + "tel" : fraction_stem(d) + "el";
    L.fractions.emplace_back("0/" + std::to_string(d), "null " + den);
  }
  for (long n = 1; n < 20; ++n) L.fractions.emplace_back(std::to_string(n) + "/1000000", (n == 1 ? "ein" : cardinal(n)) + " millionstel");
  // A whole number before a fraction joins it ("1 1/2" eineinhalb, "2 3/4" zweidreiviertel).
  for (const auto &[f, said] : std::vector<std::pair<const char *, const char *>>{
           {"1/2", "einhalb"}, {"1/4", "einviertel"}, {"3/4", "dreiviertel"}, {"1/3", "eindrittel"},
           {"2/3", "zweidrittel"}, {"1/8", "einachtel"}})
    for (long n = 1; n <= 12; ++n)
      L.fractions.emplace_back(std::to_string(n) + " " + f, (n == 1 ? std::string("ein") : cardinal(n)) + said);
  // The fraction characters ("½" ein halb, "2½" zweieinhalb, "1¾" eindreiviertel).
  for (const auto &[f, alone, after] : std::vector<std::tuple<const char *, const char *, const char *>>{
           {"\u00BD", "ein halb", "einhalb"}, {"\u00BC", "ein viertel", "einviertel"},
           {"\u00BE", "drei viertel", "dreiviertel"}}) {
    L.fractions.emplace_back(f, alone);
    for (long n = 1; n <= 12; ++n) {  // the amounts a recipe or a timetable writes so
      const std::string whole = n == 1 ? "ein" : cardinal(n);
      L.fractions.emplace_back(std::to_string(n) + f, whole + after);
      L.fractions.emplace_back(std::to_string(n) + " " + f, whole + after);
    }
  }
  // Electronic addresses: "max.muster@example.de" max punkt muster at example punkt de.
  L.at_word = "at";
  L.dot_word = "punkt";
  L.slash_word = "schrägstrich";
  L.colon_word = "doppelpunkt";
  L.mail_digits = true;
  L.mail_signs = {{"_", "unterstrich"}, {"-", "bindestrich"}, {"+", "plus"}};
  L.url_signs = {{"?", "fragezeichen"}, {"=", "gleich"}, {"&", "und"}, {"#", "raute"}, {"~", "tilde"},
                 {"%", "prozent"}};
  // Abbreviations said in full (Duden's list of the common ones), with and without the
  // space inside ("z. B.", "z.B.").
  L.whitelist = {{"Mr.", "mister"}, {"Mrs.", "missis"}, {"Ms.", "miss"}, {"usw.", "und so weiter"}, {"bzw.", "beziehungsweise"}, {"ca.", "circa"}, {"Nr.", "nummer"},
                 {"Str.", "straße"}, {"Dr.", "doktor"}, {"Prof.", "professor"}, {"Hr.", "herr"}, {"Fr.", "frau"},
                 {"evtl.", "eventuell"}, {"ggf.", "gegebenenfalls"}, {"inkl.", "inklusive"},
                 {"zzgl.", "zuzüglich"}, {"vgl.", "vergleiche"}, {"Mio.", "millionen"}, {"Mrd.", "milliarden"},
                 {"Tel.", "telefon"}, {"bzgl.", "bezüglich"}, {"etc.", "et cetera"}, {"Jh.", "jahrhundert"},
                 {"St.", "sankt"}, {"Abb.", "abbildung"}, {"S.", "seite"}, {"Abs.", "absatz"},
                 {"Abt.", "abteilung"}, {"allg.", "allgemein"}, {"Anm.", "anmerkung"}, {"Bd.", "band"},
                 {"Bde.", "bände"}, {"bes.", "besonders"}, {"betr.", "betreffend"}, {"Betr.", "betreff"},
                 {"Bhf.", "bahnhof"}, {"Hbf.", "hauptbahnhof"}, {"bspw.", "beispielsweise"}, {"Bsp.", "beispiel"},
                 {"dgl.", "dergleichen"}, {"ebd.", "ebenda"}, {"eigtl.", "eigentlich"},
                 {"einschl.", "einschließlich"}, {"entspr.", "entsprechend"}, {"Fa.", "firma"},
                 {"Frl.", "fräulein"}, {"geb.", "geboren"}, {"gegr.", "gegründet"}, {"gem.", "gemäß"},
                 {"gez.", "gezeichnet"}, {"Hrsg.", "herausgeber"}, {"hrsg.", "herausgegeben"},
                 {"jmd.", "jemand"}, {"Kap.", "kapitel"}, {"kath.", "katholisch"}, {"ev.", "evangelisch"},
                 {"lt.", "laut"}, {"max.", "maximal"}, {"mind.", "mindestens"}, {"mtl.", "monatlich"},
                 {"nachm.", "nachmittags"}, {"vorm.", "vormittags"}, {"Pl.", "platz"}, {"rd.", "rund"},
                 {"s.", "siehe"}, {"sog.", "sogenannt"}, {"Std.", "stunde"}, {"tägl.", "täglich"},
                 {"Tsd.", "tausend"}, {"u.", "und"}, {"ugs.", "umgangssprachlich"}, {"usf.", "und so fort"},
                 {"verh.", "verheiratet"}, {"Verf.", "verfasser"}, {"Vors.", "vorsitzender"},
                 {"wg.", "wegen"}, {"Ztg.", "zeitung"}, {"zz.", "zurzeit"}, {"zzt.", "zurzeit"},
                 {"Mo.", "montag"}, {"Di.", "dienstag"}, {"Mi.", "mittwoch"}, {"Do.", "donnerstag"},
                 {"Sa.", "samstag"}, {"bis Fr.", "bis freitag"}, {"bis So.", "bis sonntag"},
                 {"Jan.", "januar"}, {"Febr.", "februar"}, {"Feb.", "februar"}, {"Aug.", "august"},
                 {"Sept.", "september"}, {"Okt.", "oktober"}, {"Nov.", "november"}, {"Dez.", "dezember"},
                 {"Dipl.-Ing.", "diplomingenieur"}, {"Kfz", "kraftfahrzeug"}, {"Lkw", "lastkraftwagen"},
                 {"Pkw", "personenkraftwagen"}, {"PLZ", "postleitzahl"}, {"MwSt.", "mehrwertsteuer"},
                 {"Nrn.", "nummern"}, {"exkl.", "exklusive"}, {"Abk.", "abkürzung"}, {"Anh.", "anhang"},
                 {"Aufl.", "auflage"}, {"Tab.", "tabelle"}, {"Ziff.", "ziffer"}, {"Zi.", "zimmer"},
                 {"Whg.", "wohnung"}, {"Bj.", "baujahr"}, {"insb.", "insbesondere"}, {"urspr.", "ursprünglich"},
                 {"zus.", "zusammen"}, {"zw.", "zwischen"}, {"Hg.", "herausgeber"}, {"Inh.", "inhaber"},
                 {"Jg.", "jahrgang"}, {"lfd.", "laufende"}, {"gest.", "gestorben"}, {"verw.", "verwitwet"},
                 {"Dipl.-Kfm.", "diplomkaufmann"}, {"Dipl.-Inf.", "diplominformatiker"}, {"Gebr.", "gebrüder"},
                 {"Ing.", "ingenieur"}, {"Mag.", "magister"}, {"Wdh.", "wiederholung"}, {"Pkt.", "punkt"},
                 {"od.", "oder"}, {"Mitgl.", "mitglied"}, {"Apr.", "april"}, {"Jun.", "juni"}, {"Jul.", "juli"},
                 {"Mrz.", "märz"}, {"Ausg.", "ausgabe"}, {"Bl.", "blatt"}, {"Chr.", "christus"},
                 {"Dir.", "direktor"}, {"Gde.", "gemeinde"}, {"Kl.", "klasse"}, {"Lkr.", "landkreis"},
                 {"näml.", "nämlich"}, {"Obb.", "oberbayern"}, {"Sr.", "senior"},
                 {"jun.", "junior"}, {"übl.", "üblich"},
                 {"versch.", "verschieden"}, {"Vorw.", "vorwort"}, {"Zs.", "zeitschrift"}, {"zit.", "zitiert"},
                 {"&", "und"}, {"Erw.", "erwachsene"}, {"OG", "obergeschoss"}, {"EG", "erdgeschoss"},
                 {"UG", "untergeschoss"}, {"DG", "dachgeschoss"},
                 // More of the Duden's list and of letters, forms and addresses.
                 {"ggü.", "gegenüber"}, {"ggfs.", "gegebenenfalls"}, {"zB", "zum beispiel"}, {"usw", "und so weiter"},
                 {"bzw", "beziehungsweise"}, {"evtl", "eventuell"}, {"ggf", "gegebenenfalls"}, {"Nr", "nummer"},
                 {"\u00A7", "paragraf"}, {"\u00A7\u00A7", "paragrafen"}, {"Art.", "artikel"}, {"Tel.-Nr.", "telefonnummer"},
                 {"Tel.Nr.", "telefonnummer"}, {"Telefonnr.", "telefonnummer"}, {"Kto.-Nr.", "kontonummer"},
                 {"Kto.", "konto"}, {"BLZ", "bankleitzahl"}, {"MfG", "mit freundlichen grüßen"},
                 {"Fam.", "familie"}, {"Jhd.", "jahrhundert"}, {"Jhdt.", "jahrhundert"}, {"Jt.", "jahrtausend"},
                 {"Dtzd.", "dutzend"}, {"Fn.", "fußnote"}, {"vs.", "versus"}, {"Ri.", "richtung"},
                 {"Bez.", "bezirk"}, {"Reg.-Bez.", "regierungsbezirk"}, {"Pfr.", "pfarrer"},
                 {"Dr.-Ing.", "doktoringenieur"}, {"Dres.", "doktores"},
                 {"Anl.", "anlage"}, {"Anlg.", "anlage"}, {"Bem.", "bemerkung"}, {"Best.-Nr.", "bestellnummer"},
                 {"Art.-Nr.", "artikelnummer"}, {"Kd.-Nr.", "kundennummer"}, {"Rg.-Nr.", "rechnungsnummer"},
                 {"Gesch.-Z.", "geschäftszeichen"}, {"Az.", "aktenzeichen"},
                 {"Fax-Nr.", "faxnummer"}, {"Durchw.", "durchwahl"}, {"Mobil-Nr.", "mobilnummer"},
                 {"Wwe.", "witwe"}, {"Stv.", "stellvertreter"},
                 {"Kfm.", "kaufmann"}, {"kfm.", "kaufmännisch"}, {"Ldkr.", "landkreis"}, {"Kr.", "kreis"},
                 {"Gem.", "gemeinde"}, {"Hs.", "haus"}, {"Hausnr.", "hausnummer"},
                 {"Flgh.", "flughafen"}, {"Ztr.", "zentrum"}, {"Bhf", "bahnhof"}, {"Hbf", "hauptbahnhof"},
                 {"Stck.", "stück"}, {"Stk.", "stück"}, {"Tsd", "tausend"},
                 {"Sa./So.", "samstag/sonntag"}, {"Sa/So", "samstag/sonntag"}, {"am Fr.", "am freitag"},
                 {"ab Fr.", "ab freitag"}, {"am So.", "am sonntag"}, {"ab So.", "ab sonntag"},
                 {"und So.", "und sonntag"}, {"und Fr.", "und freitag"}, {"Okt", "oktober"}, {"Dez", "dezember"},
                 {"Bsp", "beispiel"}, {"inkl", "inklusive"}, {"zzgl", "zuzüglich"}, {"exkl", "exklusive"},
                 {"ca", "circa"}, {"Jh", "jahrhundert"}, {"Mio", "millionen"}, {"Mrd", "milliarden"},
                 {"d.h.", "das heißt"}, {"z.B.", "zum beispiel"}, {"KW", "kalenderwoche"},
                 // A weekday before the date, its comma kept ("Fr., 3. Mai" freitag, dritter mai).
                 {"Fr.,", "freitag,"}, {"So.,", "sonntag,"}};
  // Counts of times as chats write them ("3x täglich" dreimal täglich).
  for (long n = 1; n <= 20; ++n)
    L.whitelist.emplace_back(std::to_string(n) + "x", (n == 1 ? std::string("ein") : cardinal(n)) + "mal");
  // The abbreviated adjectives not listed above, where no noun follows: the word as it stands.
  for (const auto &[w, stem] : ADJECTIVES) {
    bool listed = false;
    for (const auto &[form, said] : L.whitelist) listed = listed || form == w;
    if (!listed) L.whitelist.emplace_back(w, std::string(w) == "ehem." ? "ehemals" : stem);
  }
  // Ranges of weekdays ("Mo.-Fr.", "Mo–Sa"): von ... bis.
  const char *week[7][2] = {{"Mo", "montag"}, {"Di", "dienstag"}, {"Mi", "mittwoch"}, {"Do", "donnerstag"},
                            {"Fr", "freitag"}, {"Sa", "samstag"}, {"So", "sonntag"}};
  for (int a = 0; a < 7; ++a)
    for (int z = a + 1; z < 7; ++z)
      for (const char *dot : {".", ""})
        for (const char *dash : {"-", "\u2013"})
          L.whitelist.emplace_back(std::string(week[a][0]) + dot + dash + week[z][0] + dot,
                                   std::string(week[a][1]) + " bis " + week[z][1]);
  for (const auto &[short_form, said] : std::vector<std::pair<std::string, std::string>>{
           {"z. B.", "zum beispiel"}, {"d. h.", "das heißt"}, {"u. a.", "unter anderem"},
           {"v. Chr.", "vor christus"}, {"n. Chr.", "nach christus"}, {"a. D.", "außer dienst"},
           {"d. J.", "dieses jahres"}, {"d. M.", "dieses monats"}, {"e. V.", "eingetragener verein"},
           {"i. A.", "im auftrag"}, {"i. V.", "in vertretung"}, {"i. d. R.", "in der regel"},
           {"o. Ä.", "oder ähnliches"}, {"u. Ä.", "und ähnliches"}, {"o. g.", "oben genannt"},
           {"s. o.", "siehe oben"}, {"s. u.", "siehe unten"}, {"u. U.", "unter umständen"},
           {"u. v. m.", "und vieles mehr"}, {"v. a.", "vor allem"}, {"z. T.", "zum teil"},
           {"z. Z.", "zurzeit"}, {"z. Zt.", "zurzeit"}, {"z. Hd.", "zu händen"}, {"m. E.", "meines erachtens"},
           {"o. B.", "ohne befund"}, {"u. d. M.", "unter dem meeresspiegel"}, {"ü. d. M.", "über dem meeresspiegel"},
           {"i. H. v.", "in höhe von"}, {"k. A.", "keine angabe"}, {"a. a. O.", "am angegebenen ort"},
           {"s. a.", "siehe auch"}, {"u. dgl.", "und dergleichen"}, {"u. a. m.", "und anderes mehr"},
           {"i. Allg.", "im allgemeinen"}, {"i. e. S.", "im engeren sinne"}, {"i. w. S.", "im weiteren sinne"},
           {"v. l. n. r.", "von links nach rechts"}, {"a. M.", "am main"}, {"a. d. O.", "an der oder"},
           {"a. Rh.", "am rhein"}, {"i. d. F.", "in der fassung"}, {"u. v. a.", "und viele andere"},
           {"z. K.", "zur kenntnis"}, {"b. w.", "bitte wenden"}, {"n. V.", "nach vereinbarung"},
           {"u. A. w. g.", "um antwort wird gebeten"}, {"m. W.", "meines wissens"},
           {"o. J.", "ohne jahr"}, {"v. H.", "vom hundert"}, {"o. ä.", "oder ähnliches"}, {"u. ä.", "und ähnliches"},
           {"i. R.", "im ruhestand"}, {"z. b.", "zum beispiel"}, {"i. d. F. v.", "in der fassung vom"},
           {"i. V. m.", "in verbindung mit"}, {"u. E.", "unseres erachtens"}, {"z. S.", "zur see"},
           {"a. d.", "an der"}, {"i. Br.", "im breisgau"}, {"v. u. z.", "vorgelesen und zugestimmt"},
           {"m. b. H.", "mit beschränkter haftung"}, {"n. u. Z.", "nach unserer zeitrechnung"},
           {"v. u. Z.", "vor unserer zeitrechnung"}, {"d. Ä.", "der ältere"},
           {"d. Gr.", "der große"}, {"p. A.", "per adresse"}}) {
    L.whitelist.emplace_back(short_form, said);
    std::string tight;
    for (char c : short_form) if (c != ' ') tight += c;
    L.whitelist.emplace_back(tight, said);
  }
  // More of the Duden's list: the tax, page and editor abbreviations of letters and bills.
  for (const auto &[form, said] : std::vector<std::pair<const char *, const char *>>{
           {"Mwst.", "mehrwertsteuer"}, {"MwSt", "mehrwertsteuer"}, {"USt.", "umsatzsteuer"},
           {"ff.", "folgende"}, {"tgl.", "täglich"}, {"Anm. d. Red.", "anmerkung der redaktion"},
           {"d. Red.", "der redaktion"}})
    L.whitelist.emplace_back(form, said);
  // A sentence opens with a capital: the abbreviations written in small letters are also
  // read so ("Z. B.", "Ggf.", "Bzw."), where the capital form means nothing else. One or two
  // letters ("u.", "s.") are left out: with a capital they are initials of a name.
  {
    std::vector<std::pair<std::string, std::string>> capitals;
    for (const auto &[form, said] : L.whitelist) {
      // (nor "max." and "sog.": "Max." is a name, "Sog." a noun closing a sentence)
      if (form.size() <= 2 || capital(form) == form || form == "max." || form == "sog.") continue;
      const std::string up = capital(form);
      bool taken = false;
      for (const auto &[f2, s2] : L.whitelist) taken = taken || f2 == up;
      for (const auto &[f2, s2] : capitals) taken = taken || f2 == up;
      if (!taken) capitals.emplace_back(up, said);
    }
    L.whitelist.insert(L.whitelist.end(), capitals.begin(), capitals.end());
  }
  L.suffix_words = {{"str.", "straße"}, {"pl.", "platz"}, {"nr.", "nummer"}, {"-Nr.", "nummer"}};
  // Units of measure keep their singular after every number.
  L.plain_units = units();
  // The feminine units take "eine" (Duden): eine Stunde, eine Tonne, eine Kilowattstunde.
  L.feminine_units = {"h", "Std.", "min", "Min.", "s", "Sek.", "t", "kWh", "kcal", "Pers.", "kwh", "Wh", "mAh", "ms", "mi"};
  L.one_feminine = "eine";
  // A year and a month in digits ("2011-04", "2011/4": april zweitausendelf, ISO 8601).
  for (auto &form : year_month_written([&L](int y, int m) { return L.months[static_cast<size_t>(m - 1)] + " " + L.year(y); }))
    L.fractions.push_back(std::move(form));
  // A month and a year in digits ("03/2024", "03.2024": märz zweitausendvierundzwanzig).
  for (auto &form : month_year_written({"/", "."}, [&L](int y, int m) {
         return L.months[static_cast<size_t>(m - 1)] + " " + L.year(y);
       }))
    L.fractions.push_back(std::move(form));
  return L;
}
}  // namespace gen
