// French grammars.
//
// | Class    | Written              | Spoken                                   |
// |----------|----------------------|------------------------------------------|
// | cardinal | -5, 1 234 (no sep.)  | moins cinq, mille deux cent trente-quatre |
// | decimal  | 2,5                  | deux virgule cinq                        |
// | money    | 12,50 €              | douze euros cinquante centimes           |
// | time     | 14:30                | quatorze heures trente                   |
// | date     | 3 mai 2024, 03/05/2024 | trois mai deux mille vingt-quatre      |
#include <algorithm>
#include <tuple>

#include "lang.hpp"

namespace gen {
namespace {
const char *U[20] = {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf",
                     "dix", "onze", "douze", "treize", "quatorze", "quinze", "seize", "dix-sept",
                     "dix-huit", "dix-neuf"};
const char *T[7] = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};

std::string below100(long r) {
  if (r < 20) return U[r];
  if (r < 70) {
    const long u = r % 10;
    if (u == 0) return T[r / 10];
    if (u == 1) return std::string(T[r / 10]) + " et un";
    return std::string(T[r / 10]) + "-" + U[u];
  }
  if (r < 80) return r == 71 ? "soixante et onze" : "soixante-" + std::string(U[r - 60]);
  if (r == 80) return "quatre-vingts";
  return "quatre-vingt-" + std::string(U[r - 80]);
}
std::string below1000(long n, bool before_mille) {
  std::string out;
  const long h = n / 100, r = n % 100;
  if (h == 1) out = "cent";
  else if (h > 1) out = std::string(U[h]) + (r == 0 && !before_mille ? " cents" : " cent");
  if (r) {
    std::string w = below100(r);
    if (before_mille && w == "quatre-vingts") w = "quatre-vingt";
    out += (out.empty() ? "" : " ") + w;
  }
  return out;
}
std::string cardinal(long n) {
  if (n == 0) return "zéro";
  std::string out;
  if (n >= 1000000000) {
    const long b = n / 1000000000;
    out = b == 1 ? "un milliard" : below1000(b, false) + " milliards";
    n %= 1000000000;
  }
  if (n >= 1000000) {
    const long m = n / 1000000;
    out += (out.empty() ? "" : " ") + (m == 1 ? std::string("un million") : below1000(m, false) + " millions");
    n %= 1000000;
  }
  if (n >= 1000) {
    const long t = n / 1000;
    out += (out.empty() ? "" : " ") + (t == 1 ? std::string("mille") : below1000(t, true) + " mille");
    n %= 1000;
  }
  if (n) out += (out.empty() ? "" : " ") + below1000(n, false);
  return out;
}
// Before a feminine noun a final "un" is "une": une heure, vingt et une tonnes,
// quatre-vingt-une minutes (Grevisse).
std::string feminine(long n) {
  std::string c = cardinal(n);
  if (c == "un" || (c.size() > 2 && c.compare(c.size() - 2, 2, "un") == 0 &&
                    (c[c.size() - 3] == ' ' || c[c.size() - 3] == '-')))
    c += "e";
  return c;
}
// Ordinal words from 2: the cardinal with "-ième", its final "e" dropped, "cinq" and
// "neuf" changed, a final "un" as "unième" and the plural "s" of "vingts"/"cents" gone.
bool ends(const std::string &s, const std::string &tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
std::string ordinal(long n) {
  std::string c = cardinal(n);
  if (ends(c, "un")) return c + "ième";
  if (ends(c, "cinq")) return c + "uième";
  if (ends(c, "neuf")) return c.substr(0, c.size() - 1) + "vième";
  if (ends(c, "vingts") || ends(c, "cents")) c.pop_back();
  if (!c.empty() && c.back() == 'e') c.pop_back();
  return c + "ième";
}
// Units read after a number, written -> (one, many); the symbol is never written in the plural.
std::vector<std::pair<std::string, std::pair<std::string, std::string>>> units() {
  return {{"mm", {"millimètre", "millimètres"}}, {"cm", {"centimètre", "centimètres"}},
          {"m", {"mètre", "mètres"}},           {"km", {"kilomètre", "kilomètres"}},
          {"g", {"gramme", "grammes"}},         {"kg", {"kilogramme", "kilogrammes"}},
          {"l", {"litre", "litres"}},           {"ml", {"millilitre", "millilitres"}},
          {"km/h", {"kilomètre par heure", "kilomètres par heure"}},
          {"%", {"pour cent", "pour cent"}},
          {"°C", {"degré celsius", "degrés celsius"}}, {"°", {"degré", "degrés"}},
          {"m²", {"mètre carré", "mètres carrés"}}, {"km²", {"kilomètre carré", "kilomètres carrés"}},
          {"m³", {"mètre cube", "mètres cubes"}}, {"h", {"heure", "heures"}},
          {"min", {"minute", "minutes"}}, {"s", {"seconde", "secondes"}}, {"t", {"tonne", "tonnes"}},
          {"kWh", {"kilowattheure", "kilowattheures"}}, {"Mo", {"mégaoctet", "mégaoctets"}},
          {"Go", {"gigaoctet", "gigaoctets"}},
          // More of the units of the Système international people type (Imprimerie
          // nationale: the symbol is never written in the plural).
          {"mg", {"milligramme", "milligrammes"}}, {"cl", {"centilitre", "centilitres"}},
          {"dl", {"décilitre", "décilitres"}}, {"ha", {"hectare", "hectares"}},
          {"cm²", {"centimètre carré", "centimètres carrés"}},
          {"cm³", {"centimètre cube", "centimètres cubes"}}, {"m/s", {"mètre par seconde", "mètres par seconde"}},
          {"°F", {"degré fahrenheit", "degrés fahrenheit"}}, {"V", {"volt", "volts"}},
          {"W", {"watt", "watts"}}, {"kW", {"kilowatt", "kilowatts"}}, {"A", {"ampère", "ampères"}},
          {"Hz", {"hertz", "hertz"}}, {"kHz", {"kilohertz", "kilohertz"}}, {"MHz", {"mégahertz", "mégahertz"}},
          {"GHz", {"gigahertz", "gigahertz"}}, {"ko", {"kilooctet", "kilooctets"}},
          {"To", {"téraoctet", "téraoctets"}}, {"Mbit/s", {"mégabit par seconde", "mégabits par seconde"}},
          {"dB", {"décibel", "décibels"}}, {"kcal", {"kilocalorie", "kilocalories"}},
          {"cal", {"calorie", "calories"}}, {"mn", {"minute", "minutes"}}, {"sec", {"seconde", "secondes"}},
          {"€/kg", {"euro le kilo", "euros le kilo"}}, {"€/h", {"euro de l'heure", "euros de l'heure"}},
          {"€/mois", {"euro par mois", "euros par mois"}}, {"€/l", {"euro le litre", "euros le litre"}},
          {"€/m²", {"euro le mètre carré", "euros le mètre carré"}}};
}
// Day and month in digits after the article ("le 25/12", "du 24/12 au 2/1"): a date, le
// vingt-cinq décembre, the first day premier.
std::string day_word(int d) { return d == 1 ? std::string("premier") : cardinal(d); }
// A count before a feminine noun ends in "une" (Grevisse: vingt et une personnes, une
// semaine, quatre-vingt-une pages).
// Ordinals from a thousand to below a thousand millions (Grevisse: only the last word takes
// "-ième": "3705e" trois mille sept cent cinquième, "1001e" mille unième, "2000e" deux
// millième, "3 000 000e" trois millionième), the groups of three apart by a space or not,
// with "e", "ème" or "ᵉ", the plural with "es", "èmes".
F big_ordinals() {
  const auto pad3 = [](long n) { return std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n); };
  const auto million_ord = [](long m) { return (m == 1 ? std::string() : cardinal(m) + " ") + "millionième"; };
  std::vector<std::pair<std::string, std::string>> m_card, m_ord, t_card, t_card3, t_ord, t_ord3, r_ord;
  for (long g = 1; g < 1000; ++g) {
    m_card.emplace_back(std::to_string(g), cardinal(g * 1000000) + " ");
    m_ord.emplace_back(std::to_string(g), million_ord(g));
    t_card.emplace_back(std::to_string(g), cardinal(g * 1000) + " ");
    t_card3.emplace_back(pad3(g), cardinal(g * 1000) + " ");
    t_ord.emplace_back(std::to_string(g), ordinal(g * 1000));
    t_ord3.emplace_back(pad3(g), ordinal(g * 1000));
    r_ord.emplace_back(pad3(g), ordinal(g));
  }
  const F sep = opt(uni(std::vector<F>{del(" "), del("\u00A0"), del("\u202F")}));
  const F zeros = del("000");
  const F thousands_on = uni(std::vector<F>{cat(table(t_card3), sep, table(r_ord)), cat(table(t_ord3), sep, zeros),
                                            cat(zeros, sep, table(r_ord))});
  const F number = uni(std::vector<F>{cat(table(t_card), sep, table(r_ord)), cat(table(t_ord), sep, zeros),
                                      cat(table(m_card), sep, thousands_on),
                                      cat(table(m_ord), sep, zeros, sep, zeros)});
  const F one = uni(std::vector<F>{del("e"), del("\u00E8me"), del("\u1D49")});
  const F many = cat(uni(del("es"), del("\u00E8mes")), ins("s"));
  return optimize(cat(number, uni(one, many)));
}
// A fraction before a unit is a part of one unit, said with "de" ("d'" before a vowel) and the
// unit in the singular ("3/4 h" trois quarts d'heure, "1/3 l" un tiers de litre); a half is
// "demi-" joined to it ("1/2 h" une demi-heure, "1/2 kg" un demi-kilogramme); after a whole
// number the unit comes first and the part after "et", a half agreeing with the unit, a
// quarter without its "un" ("2 1/2 kg" deux kilogrammes et demi, "1 1/2 h" une heure et
// demie, "3 1/4 h" trois heures et quart).
F part_of_unit(const Kit &k) {
  const std::vector<std::string> fem = {"h", "min", "mn", "s", "sec", "t", "kcal", "cal"};
  const auto part = [](long n, long d) {
    const std::string one = d == 3 ? "tiers" : d == 4 ? "quart" : ordinal(d);
    return cardinal(n) + " " + (n == 1 ? one : d == 3 ? one : one + "s");
  };
  std::vector<std::pair<std::string, std::string>> parts, of_m, of_f, one_m, one_f, many_m, many_f, demi_m, demi_f,
      wholes_m, wholes_f, after;
  for (long d = 3; d <= 10; ++d)
    for (long n = 1; n < d; ++n) {
      parts.emplace_back(std::to_string(n) + "/" + std::to_string(d), part(n, d));
      after.emplace_back(" " + std::to_string(n) + "/" + std::to_string(d), n == 1 && d == 4 ? "quart" : part(n, d));
    }
  for (const auto &[w, names] : units()) {
    if (w == "%" || w.find("\u20AC") != std::string::npos || w.find("\u00B0") != std::string::npos) continue;
    const bool f = std::find(fem.begin(), fem.end(), w) != fem.end();
    const char c = names.first[0];
    const bool vowel = std::string("aeiouh").find(c) != std::string::npos || names.first.rfind("\u00E9", 0) == 0;
    (f ? of_f : of_m).emplace_back(w, (vowel ? "d'" : "de ") + names.first);
    (f ? demi_f : demi_m).emplace_back(w, "demi-" + names.first);
    (f ? one_f : one_m).emplace_back(w, names.first);
    (f ? many_f : many_m).emplace_back(w, names.second);
  }
  for (long n = 2; n < 100; ++n) {
    wholes_m.emplace_back(std::to_string(n), cardinal(n));
    wholes_f.emplace_back(std::to_string(n), feminine(n));
  }
  // (a whole number and a fraction before a unit: the unit said between them, one table of
  // each fraction and unit)
  std::vector<std::pair<std::string, std::string>> mixed_m, mixed_f, mixed_one_m, mixed_one_f;
  for (const auto &[f, said] : after)
    for (const char *sep : {" ", ""})
      for (const auto &[w, names] : units()) {
        if (w == "%" || w.find("\u20AC") != std::string::npos || w.find("\u00B0") != std::string::npos) continue;
        const bool is_f = std::find(fem.begin(), fem.end(), w) != fem.end();
        (is_f ? mixed_f : mixed_m).emplace_back(f + sep + w, " " + names.second + " et " + said);
        (is_f ? mixed_one_f : mixed_one_m).emplace_back(f + sep + w, " " + names.first + " et " + said);
      }
  const F space = uni(del(" "), del("\u00A0")), gap = cat(opt(space), ins(" "));
  const F half = uni(std::vector<F>{del("1/2"), del("\u00BD")}), and_half = cat(opt(space), half);
  const F of = uni(table(of_m), table(of_f));
  return k.said(optimize(uni(std::vector<F>{
      cat(table(parts), gap, of),
      cat(half, gap, uni(cat(ins("un "), table(demi_m)), cat(ins("une "), table(demi_f)))),
      cat(del("1"), and_half, gap, uni(cat(ins("un "), table(one_m), ins(" et demi")),
                                        cat(ins("une "), table(one_f), ins(" et demie")))),
      cat(table(wholes_m), and_half, gap, table(many_m), ins(" et demi")),
      cat(table(wholes_f), and_half, gap, table(many_f), ins(" et demie")),
      cat(table(wholes_m), table(mixed_m)), cat(table(wholes_f), table(mixed_f)),
      cat(cross("1", "un"), table(mixed_one_m)), cat(cross("1", "une"), table(mixed_one_f)),
  })));
}
F context(const Kit &k) {
  const F article = k.name(uni(std::vector<F>{acc("le"), acc("Le"), acc("du"), acc("Du"), acc("au"), acc("Au")}));
  std::vector<std::pair<std::string, std::string>> fem;
  for (long n = 1; n < 1000; ++n)
    if (feminine(n) != cardinal(n)) fem.emplace_back(std::to_string(n), feminine(n));
  std::vector<F> nouns;
  for (const char *w : {"personne", "heure", "minute", "seconde", "semaine", "année", "fois", "page", "femme", "fille",
                        "maison", "voiture", "ville", "place", "tonne", "classe", "journée", "nuit", "chambre",
                        "entreprise", "étoile", "victime", "question", "langue", "lettre", "ligne", "école", "région",
                        "commune", "équipe", "victoire", "chose", "pièce", "bouteille", "tasse", "cuillère", "étape",
                        "édition", "saison", "fiche", "photo", "vidéo", "carte", "porte", "table", "chaise", "réponse"}) {
    nouns.push_back(acc(w));
    if (std::string(w) != "fois") nouns.push_back(acc(std::string(w) + "s"));
  }
  // A ruler's or pope's number after the name is the cardinal, the first one "premier"
  // (Imprimerie nationale: "Louis XIV" Louis quatorze, "Jean-Paul II" Jean-Paul deux,
  // "François Ier" as a listed ordinal); so after a word that numbers a part ("tome III").
  // "I" and "X" alone stay letters.
  std::vector<std::pair<std::string, std::string>> regnal;
  for (long n = 2; n <= 30; ++n) {
    if (n == 10) continue;
    static const char *R[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    static const char *X[] = {"", "X", "XX", "XXX"};
    regnal.emplace_back(std::string(X[n / 10]) + R[n % 10], cardinal(n));
  }
  // A name: capitalised parts, joined by hyphens ("Louis", "Jean-Paul").
  const F part = cat(bytes([](int c) { return c >= 'A' && c <= 'Z'; }),
                     plus(bytes([](int c) { return (c >= 'a' && c <= 'z') || c >= 0x80; })));
  const F name = k.name(cat(part, star(cat(acc("-"), part))));
  std::vector<F> parts;
  for (const char *w : {"tome", "livre", "chapitre", "acte", "scène", "titre", "article", "partie", "volume",
                        "annexe", "section", "Tome", "Livre", "Chapitre", "Acte", "Scène", "Titre", "Article",
                        "Partie", "Volume", "Annexe", "Section"})
    parts.push_back(acc(w));
  // "n°" written against its number ("n°5", "N°12"): numéro cinq.
  const F number_sign = uni(std::vector<F>{cross("n°", "numéro "), cross("N°", "numéro "), cross("n\u00BA", "numéro "),
                                           cross("N\u00BA", "numéro "), cross("n\u1D52", "numéro ")});
  // Day and month in digits without the article, where they are no fraction: a zero before
  // either ("01/04", "3/05"), or a day from 10 after an earlier month ("25/12", "14/7"); "3/4"
  // stays trois quarts. After a weekday they are a date whatever they are ("lundi 3/5").
  static const char *MONTHS[] = {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août",
                                 "septembre", "octobre", "novembre", "décembre"};
  std::vector<std::pair<std::string, std::string>> month_names;
  for (int m = 1; m <= 12; ++m) {
    const std::string mm = (m < 10 ? "0" : "") + std::to_string(m), said_month = MONTHS[m - 1];
    month_names.emplace_back(mm, said_month);
    if (m < 10) month_names.emplace_back(std::to_string(m), said_month);
  }
  const auto day_months =
      day_month_written("/", 10, [&](int d, int m) { return day_word(d) + " " + std::string(MONTHS[m - 1]); });
  // A month and a year in digits ("03/2024", "échéance 12/2025"): mars deux mille vingt-quatre.
  std::vector<std::pair<std::string, std::string>> years;
  for (int y = 1900; y <= 2099; ++y) years.emplace_back(std::to_string(y), cardinal(y));
  const F year = table(years);
  const F month_year = cat(table(month_names), cross("/", " "), year);
  // Two years apart by a hyphen or a slash, a season or a school year ("2023-2024",
  // "1939-1945"): each said as a year, the sign unsaid.
  const F year_range = cat(year, uni(std::vector<F>{cross("-", " "), cross("/", " "), cross("\u2013", " ")}), year);
  std::vector<F> weekdays, short_weekdays;
  for (const char *w : {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche", "Lundi", "Mardi",
                        "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"})
    weekdays.push_back(acc(w));
  for (const auto &[w, said] : std::vector<std::pair<const char *, const char *>>{
           {"lun.", "lundi"}, {"mar.", "mardi"}, {"mer.", "mercredi"}, {"jeu.", "jeudi"}, {"ven.", "vendredi"},
           {"sam.", "samedi"}, {"dim.", "dimanche"}, {"Lun.", "lundi"}, {"Mar.", "mardi"}, {"Mer.", "mercredi"},
           {"Jeu.", "jeudi"}, {"Ven.", "vendredi"}, {"Sam.", "samedi"}, {"Dim.", "dimanche"}})
    short_weekdays.push_back(cross(w, said));
  // A height in metres and centimetres written against the "m" ("1m80"): un mètre
  // quatre-vingts, as it is said.
  std::vector<std::pair<std::string, std::string>> metres, centimetres;
  for (int m = 1; m < 10; ++m) metres.emplace_back(std::to_string(m), cardinal(m) + (m == 1 ? " mètre " : " mètres "));
  for (int c = 1; c < 100; ++c) centimetres.emplace_back((c < 10 ? "0" : "") + std::to_string(c), cardinal(c));
  const F height = cat(table(metres), del("m"), table(centimetres));
  // A mark out of a whole written with a decimal ("4,5/5", "9,5/10", "15,5/20"): quatre
  // virgule cinq sur cinq, as ratings and school marks are said.
  std::vector<std::pair<std::string, std::string>> tenths;
  for (int d = 0; d < 10; ++d) tenths.emplace_back(std::to_string(d), cardinal(d));
  const F out_of = uni(std::vector<F>{cross("5", "cinq"), cross("10", "dix"), cross("20", "vingt"), cross("100", "cent")});
  const F rating = cat(k.number(100), cross(",", " virgule "), table(tenths), cross("/", " sur "), out_of);
  // Two days joined by a hyphen before a month's name are the days from one to the other
  // ("3-5 mai": trois au cinq mai, "1er-3 juin" premier au trois juin).
  std::vector<std::pair<std::string, std::string>> first_days, last_days;
  for (int d = 1; d <= 31; ++d) {
    first_days.emplace_back(std::to_string(d), day_word(d));
    last_days.emplace_back(std::to_string(d), day_word(d));
  }
  first_days.emplace_back("1er", "premier");
  std::vector<F> month_words;
  for (const char *m : MONTHS) month_words.push_back(acc(m));
  const F day_range = cat(table(first_days), uni(cross("-", " au "), cross("\u2013", " au ")), table(last_days));
  // Two numbers below a hundred joined by a hyphen are a range or a score ("3-5 personnes":
  // trois à cinq personnes, "2-1" deux à un).
  const F range = cat(k.number(100), uni(cross("-", " à "), cross("\u2013", " à ")), k.number(100));
  // A unit after them is said in the plural ("5-10 kg": cinq à dix kilogrammes).
  std::vector<std::pair<std::string, std::string>> unit_names;
  for (const auto &[w, names] : units()) unit_names.emplace_back(w, names.second);
  const F range_unit = cat(uni(k.sep, ins(" ")), k.said(table(unit_names)));
  // "St-" and "Ste-" joined to a place's or a saint's name are said in full ("St-Denis"
  // Saint-Denis, "Ste-Foy-lès-Lyon" Sainte-Foy-lès-Lyon).
  const F saint = k.said(cat(uni(cross("St-", "Saint-"), cross("Ste-", "Sainte-")),
                             bytes([](int c) { return (c >= 'A' && c <= 'Z') || c >= 0x80; }),
                             plus(bytes([](int c) {
                               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '\'' || c >= 0x80;
                             }))));
  // Days listed before a month are each its day, after "les" ("les 3/4 mai" les trois quatre
  // mai, "les 12-13-14 avril"): no fraction, no range.
  const F list_mark = uni(std::vector<F>{cross("/", " "), cross("-", " "), cross(",", " ")});
  const F day_list = cat(table(last_days), plus(cat(list_mark, table(last_days))));
  const F les = k.name(uni(acc("les"), acc("Les")));
  // A day and a month in digits with a dot between, where the month is one ("23.09"
  // vingt-trois septembre, "05.11" cinq novembre).
  const auto dotted_day_months = day_month_written(".", 1, [&](int d, int m) {
    return day_word(d) + " " + std::string(MONTHS[m - 1]);
  });
  std::vector<std::pair<std::string, std::string>> dotted_dm;
  for (const auto &[w, said] : dotted_day_months)
    if (w.size() == 5) dotted_dm.emplace_back(w, said);  // "dd.mm" only
  // A number with the degree sign alone is read as the ordinal it abbreviates ("3°" troisième,
  // "1°" premier), the reading the library keeps; a temperature keeps its scale ("25 °C").
  std::vector<std::pair<std::string, std::string>> degree_ordinals{{"1\u00B0", "premier"}};
  for (long n = 2; n <= 100; ++n) degree_ordinals.emplace_back(std::to_string(n) + "\u00B0", ordinal(n));
  // A decade written in digits with an "s" after "les" or "des" is said as the French say
  // it ("les 70s" les années soixante-dix, "des 1980s" des années quatre-vingt), never seconds.
  std::vector<std::pair<std::string, std::string>> decades;
  for (long n = 20; n <= 90; n += 10)
    for (const std::string &w : {std::to_string(n) + "s", std::to_string(n) + "'s", std::to_string(1900 + n) + "s"})
      decades.emplace_back(w, "années " + (n == 80 ? std::string("quatre-vingt") : cardinal(n)));  // (invariable)
  const F decade_article = k.name(uni(std::vector<F>{acc("les"), acc("Les"), acc("des"), acc("Des")}));
  return uni(std::vector<F>{cat(eps(-0.3f), saint, k.punct),
                            cat(eps(-0.3f), part_of_unit(k), k.punct),
                            cat(eps(-0.3f), decade_article, k.sep, k.said(table(decades)), k.punct),
                            cat(k.ordinal(big_ordinals()), k.punct),
                            cat(eps(-0.3f), k.said(table(degree_ordinals)), k.punct),
                            cat(eps(-0.4f), les, k.sep, k.said(day_list), k.sep, k.name(uni(month_words)), k.punct),
                            cat(eps(-0.3f), k.said(table(dotted_dm)), k.punct),
                            cat(eps(-0.3f), article, k.sep, k.day_month("/", day_word), k.punct),
                            cat(eps(-0.3f), k.said(day_range), k.sep, k.name(uni(month_words)), k.punct),
                            cat(eps(0.05f), k.said(range), opt(range_unit), k.punct),
                            cat(eps(-0.3f), k.said(height), k.punct),
                            cat(eps(-0.3f), k.said(rating), k.punct),
                            cat(eps(-0.3f), k.name(uni(weekdays)), k.sep, k.day_month("/", day_word), k.punct),
                            cat(eps(-0.3f), k.said(uni(short_weekdays)), k.sep, k.day_month("/", day_word), k.punct),
                            cat(eps(-0.3f), k.said(table(day_months)), k.punct),
                            cat(eps(-0.3f), k.said(month_year), k.punct),
                            cat(eps(-0.3f), k.said(year_range), k.punct),
                            cat(eps(-0.3f), k.said(cat(number_sign, k.number(1000))), k.punct),
                            cat(eps(-0.3f), k.said(table(fem)), k.sep, k.name(uni(nouns)), k.punct),
                            cat(eps(-0.3f), uni(name, k.name(uni(parts))), k.sep, k.said(table(regnal)), k.punct)});
}
}  // namespace

Lang french() {
  Lang L;
  L.code = "fr";
  L.cardinal = cardinal;
  // Groups of three apart by a space (2 500, 1 000 000), also a fixed or narrow one.
  L.thousands_sep = " ";
  // and a point, as older print, Belgian text and spreadsheets write them ("10.000": dix
  // mille); a point before fewer or more digits than three is the decimal comma (`decimal_alt`).
  L.thousands_more = {"\u00A0", "\u202F", "."};
  L.millions = true;
  L.billions = true;
  L.decimal_sep = ",";
  L.minus = "moins";
  L.point = "virgule";
  L.digits = {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"};
  L.currencies = {{"\u20AC", true, "euro", "euros", "centime", "centimes"},
                  {"\u20AC", false, "euro", "euros", "centime", "centimes"},
                  {"EUR", true, "euro", "euros", "centime", "centimes"},
                  {"$", false, "dollar", "dollars", "cent", "cents"},
                  {"$", true, "dollar", "dollars", "cent", "cents"},
                  {"CHF", true, "franc", "francs", "centime", "centimes"},
                  {"CHF", false, "franc", "francs", "centime", "centimes"},
                  {"\u00A3", true, "livre", "livres", "penny", "pence", true},
                  {"\u00A3", false, "livre", "livres", "penny", "pence", true}};
  // Millions and thousand millions of a currency join it with "de", "d'" before a vowel
  // (Grevisse: un million d'euros, deux milliards de dollars), also where the scale is
  // abbreviated as the press writes it ("3 M€", "1,2 Md€"); one alone is "un million".
  L.scale_currency = [](const std::string &plural) {
    const bool vowel = !plural.empty() && std::string("aeiouy").find(plural[0]) != std::string::npos;
    return (vowel ? "d'" : "de ") + plural;
  };
  L.money_scales = {{"millions", "millions"}, {"million", "million"}, {"milliards", "milliards"},
                    {"milliard", "milliard"}, {"M", "millions"}, {"Md", "milliards"}, {"Mds", "milliards"}};
  L.money_scales_one = {{"million", "un million"}, {"M", "un million"}, {"milliard", "un milliard"},
                        {"Md", "un milliard"}};
  // After the comma a number ("3,14": trois virgule quatorze, Grevisse), zeros before it said.
  L.decimal_as_number = true;
  // A point typed for the comma, as in mail and chats ("1.5 kg", "3.5"): read as the comma,
  // where the digits after it are no group of thousands.
  L.decimal_alt = ".";
  L.point_alt = "virgule";
  L.money_decimal_alt = ".";  // and before the cents ("2.50 €")
  L.months = {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre",
              "octobre", "novembre", "décembre"};
  for (int m = 0; m < 12; ++m) L.month_forms.emplace_back(L.months[static_cast<size_t>(m)], m + 1);
  // Months written with a capital, as titles and forms do ("1er Janvier"), and in capitals, and
  // the short forms of the Imprimerie nationale and of calendars, with their period or without
  // ("3 janv. 2024", "3 fév 2024"; "sept" only with its period: "3 sept" is a count).
  for (int m = 0; m < 12; ++m) {
    std::string cap = L.months[static_cast<size_t>(m)];
    cap[0] = static_cast<char>(cap[0] - 'a' + 'A');  // (every month opens with an ASCII letter)
    L.month_forms.emplace_back(cap, m + 1);
  }
  for (const auto &[w, m] : std::vector<std::pair<const char *, int>>{
           {"JANVIER", 1}, {"FÉVRIER", 2}, {"FEVRIER", 2}, {"MARS", 3}, {"AVRIL", 4}, {"MAI", 5}, {"JUIN", 6},
           {"JUILLET", 7}, {"AOÛT", 8}, {"AOUT", 8}, {"SEPTEMBRE", 9}, {"OCTOBRE", 10}, {"NOVEMBRE", 11},
           {"DÉCEMBRE", 12}, {"DECEMBRE", 12}, {"fevrier", 2}, {"aout", 8}, {"decembre", 12},
           {"janv.", 1}, {"janv", 1}, {"jan.", 1}, {"Janv.", 1}, {"Janv", 1}, {"Jan.", 1}, {"févr.", 2}, {"févr", 2},
           {"fév.", 2}, {"fév", 2}, {"Févr.", 2}, {"Fév.", 2}, {"Fév", 2}, {"fevr.", 2}, {"fev.", 2}, {"avr.", 4},
           {"avr", 4}, {"Avr.", 4}, {"juil.", 7}, {"juil", 7}, {"juill.", 7}, {"Juil.", 7}, {"sept.", 9},
           {"Sept.", 9}, {"oct.", 10}, {"oct", 10}, {"Oct.", 10}, {"nov.", 11}, {"nov", 11}, {"Nov.", 11},
           {"déc.", 12}, {"déc", 12}, {"Déc.", 12}, {"dec.", 12}})
    L.month_forms.emplace_back(w, m);
  L.day = day_word;
  L.context = context;
  L.year = [](int y) { return cardinal(y); };
  // The hour agrees with "heure": une heure, vingt et une heures.
  L.clock = [](int h, int m) {
    return feminine(h) + (h < 2 ? " heure" : " heures") + (m ? " " + cardinal(m) : "");
  };
  L.clock_h = true;  // 14h30
  // Titles, with the raised letters of French typography or without.
  L.whitelist = {{"D\u02B3", "docteur"}, {"Dr", "docteur"},     {"M.", "monsieur"},   {"MM.", "messieurs"},
                 {"Mme", "madame"},     {"M\u1D50\u1D49", "madame"}, {"Mlle", "mademoiselle"},
                 {"M\u1D38\u1D38\u1D49", "mademoiselle"}, {"Pr", "professeur"}};
  L.numeric_dmy = true;
  L.two_digit_years = true;  // "31/12/99": trente et un décembre quatre-vingt-dix-neuf
  L.name_dmy = true;
  L.phone_plus = "plus";
  L.phone_pairs = true;
  L.phone_special = "8";
  L.at_word = "arobase";
  L.dot_word = "point";
  L.slash_word = "barre oblique";
  L.colon_word = "deux-points";
  L.mail_digits = true;
  L.mail_signs = {{"_", "tiret bas"}, {"-", "tiret"}, {"+", "plus"}};
  L.url_signs = {{"?", "point d'interrogation"}, {"=", "égal"}, {"&", "esperluette"}, {"#", "dièse"},
                 {"~", "tilde"}, {"%", "pour cent"}};
  for (const auto &w : std::vector<std::pair<std::string, std::string>>{
           {"etc.", "et cetera"}, {"p. ex.", "par exemple"}, {"c.-à-d.", "c'est-à-dire"}, {"env.", "environ"},
           {"av.", "avenue"}, {"bd", "boulevard"}, {"n°", "numéro"}, {"tél.", "téléphone"}, {"Mgr", "monseigneur"},
           {"Me", "maître"}, {"St", "saint"}, {"Ste", "sainte"}, {"apr. J.-C.", "après jésus-christ"},
           {"av. J.-C.", "avant jésus-christ"}, {"Mmes", "mesdames"}, {"Mlles", "mesdemoiselles"},
           {"M\u1D50\u1D49\u02E2", "mesdames"}, {"Drs", "docteurs"}, {"Pr.", "professeur"}, {"Prs", "professeurs"},
           {"M\u1D49", "maître"}, {"M\u1D4D\u02B3", "monseigneur"}, {"S\u1D57", "saint"}, {"S\u1D57\u1D49", "sainte"},
           {"bd.", "boulevard"}, {"boul.", "boulevard"}, {"pl.", "place"}, {"fg", "faubourg"}, {"imp.", "impasse"},
           {"bât.", "bâtiment"}, {"Tél.", "téléphone"}, {"tél", "téléphone"}, {"N\u00BA", "numéro"},
           {"n\u00BA", "numéro"}, {"n\u1D52", "numéro"}, {"N\u00B0", "numéro"}, {"n\u00B0s", "numéros"},
           {"n\u1D52\u02E2", "numéros"}, {"p.", "page"}, {"pp.", "pages"}, {"cf.", "confer"}, {"ex.", "exemple"},
           {"vol.", "volume"}, {"chap.", "chapitre"}, {"fig.", "figure"}, {"éd.", "édition"}, {"art.", "article"},
           {"Cie", "compagnie"}, {"C\u1D62\u1D49", "compagnie"}, {"Sté", "société"}, {"Éts", "établissements"},
           {"éts", "établissements"}, {"N.B.", "nota bene"}, {"N. B.", "nota bene"}, {"P.-S.", "post-scriptum"},
           {"P.S.", "post-scriptum"}, {"s.v.p.", "s'il vous plaît"},
           {"S.V.P.", "s'il vous plaît"}, {"svp", "s'il vous plaît"}, {"SVP", "s'il vous plaît"},
           {"stp", "s'il te plaît"}, {"R.S.V.P.", "répondez s'il vous plaît"}, {"RSVP", "répondez s'il vous plaît"},
           {"Vve", "veuve"}, {"ss.", "suivantes"}, {"sqq.", "et suivantes"}, {"hab.", "habitants"},
           {"janv.", "janvier"}, {"févr.", "février"}, {"avr.", "avril"}, {"juill.", "juillet"},
           {"sept.", "septembre"}, {"oct.", "octobre"}, {"nov.", "novembre"}, {"déc.", "décembre"},
           {"lun.", "lundi"}, {"mar.", "mardi"}, {"ven.", "vendredi"},
           {"sam.", "samedi"}, {"dim.", "dimanche"}, {"max.", "maximum"},
           {"qqch.", "quelque chose"}, {"qqn", "quelqu'un"}, {"qqn.", "quelqu'un"}, {"càd", "c'est-à-dire"},
           {"c-à-d", "c'est-à-dire"}, {"env", "environ"}, {"resp.", "respectivement"}, {"réf.", "référence"},
           {"suiv.", "suivant"}, {"apr.", "après"}, {"hôp.", "hôpital"}, {"dépt", "département"},
           {"dép.", "département"}, {"ibid.", "ibidem"}, {"id.", "idem"}, {"op. cit.", "opere citato"},
           {"ndlr", "note de la rédaction"}, {"N.D.L.R.", "note de la rédaction"}, {"NDLR", "note de la rédaction"},
           {"T.S.V.P.", "tournez s'il vous plaît"}, {"TSVP", "tournez s'il vous plaît"},
           {"arr.", "arrondissement"}, {"fbg", "faubourg"}, {"Fbg", "faubourg"}, {"ch.", "chemin"},
           {"rte", "route"}, {"all.", "allée"}, {"sq.", "square"}, {"c/o", "aux bons soins de"},
           {"mer.", "mercredi"}, {"jeu.", "jeudi"}, {"bcp", "beaucoup"}, {"Vx", "vieux"},
           {"loc. cit.", "loco citato"}, {"coll.", "collection"}, {"trad.", "traduction"},
           {"dir.", "direction"}, {"sté", "société"}, {"av. JC", "avant jésus-christ"},
           {"apr. JC", "après jésus-christ"}, {"c.à.d.", "c'est-à-dire"}, {"Mgrs", "messeigneurs"},
           {"&", "et"},
           // Titles and forms written with a period or without, as people type them too.
           {"Dr.", "docteur"}, {"Dre", "docteure"}, {"Dres", "docteures"}, {"Mr", "monsieur"}, {"Mr.", "monsieur"},
           {"Mme.", "madame"}, {"Mlle.", "mademoiselle"}, {"Melle", "mademoiselle"}, {"St.", "saint"},
           {"Ste.", "sainte"}, {"etc", "et cetera"}, {"p.ex.", "par exemple"}, {"p. ex", "par exemple"},
           {"apt.", "appartement"}, {"app.", "appartement"}, {"appt", "appartement"}, {"esc.", "escalier"},
           {"ét.", "étage"}, {"HT", "hors taxes"}, {"H.T.", "hors taxes"}, {"TTC", "toutes taxes comprises"},
           {"T.T.C.", "toutes taxes comprises"}, {"RDV", "rendez-vous"}, {"rdv", "rendez-vous"},
           {"rdv.", "rendez-vous"}, {"J.-C.", "jésus-christ"}, {"s.", "siècle"}, {"cf", "confer"}, {"vs", "versus"},
           {"vs.", "versus"}, {"Cdt", "commandant"}, {"Gal", "général"}, {"Gén.", "général"}, {"Lt", "lieutenant"},
           {"Lt.", "lieutenant"}, {"Col.", "colonel"}, {"Cne", "capitaine"}, {"Sgt", "sergent"}, {"Adj.", "adjudant"},
           {"Pdt", "président"}, {"Pdte", "présidente"}, {"Prés.", "président"}, {"tjs", "toujours"},
           {"qqch", "quelque chose"}, {"qqs", "quelques"}, {"qqf", "quelquefois"}, {"pcq", "parce que"},
           {"S.A.", "société anonyme"}, {"SARL", "société à responsabilité limitée"},
           {"S.A.R.L.", "société à responsabilité limitée"}, {"r.", "rue"}, {"Ets", "établissements"},
           {"P.S", "post-scriptum"}, {"NB", "nota bene"}, {"N.B", "nota bene"}, {"Mmes.", "mesdames"},
           {"Mgr.", "monseigneur"}, {"av", "avenue"}, {"Av.", "avenue"}, {"Bd", "boulevard"}, {"Bd.", "boulevard"},
           {"bld", "boulevard"}, {"Bld", "boulevard"}, {"bvd", "boulevard"}, {"imp", "impasse"}, {"Pl.", "place"},
           {"chem.", "chemin"}, {"lot.", "lotissement"}, {"rés.", "résidence"}, {"Rés.", "résidence"},
           {"ZI", "zone industrielle"}, {"Z.I.", "zone industrielle"}, {"ZA", "zone artisanale"},
           {"BP", "boîte postale"}, {"B.P.", "boîte postale"}, {"Tél", "téléphone"}, {"tel.", "téléphone"},
           {"Tel.", "téléphone"}, {"port.", "portable"}, {"Port.", "portable"}, {"mob.", "mobile"},
           {"dép", "département"}, {"Dépt", "département"}, {"Dpt", "département"}, {"arrdt", "arrondissement"},
           {"Arr.", "arrondissement"}, {"approx.", "approximativement"}, {"éd", "édition"}, {"réf", "référence"},
           {"Réf.", "référence"}, {"Réf", "référence"}, {"obs.", "observation"}, {"cad", "c'est-à-dire"},
           {"c-a-d", "c'est-à-dire"}, {"c.-à-d", "c'est-à-dire"}, {"ibid", "ibidem"}, {"janv", "janvier"},
           {"févr", "février"}, {"fév.", "février"}, {"juil.", "juillet"},
           // More forms of letters and notices, and those of mail and chats (Office québécois
           // de la langue française: qqch., auj.; the short forms of texting said in full).
           {"av J.-C.", "avant jésus-christ"}, {"apr J.-C.", "après jésus-christ"}, {"av. J.C.", "avant jésus-christ"},
           {"apr. J.C.", "après jésus-christ"}, {"cie", "compagnie"}, {"qq.", "quelques"}, {"qq", "quelques"},
           {"qqes", "quelques"}, {"auj.", "aujourd'hui"}, {"Univ.", "université"}, {"univ.", "université"},
           {"dépt.", "département"}, {"bur.", "bureau"}, {"Sr", "sœur"}, {"sup.", "supérieur"},
           {"inf.", "inférieur"}, {"min.", "minimum"}, {"tjrs", "toujours"}, {"pb", "problème"},
           {"pbm", "problème"}, {"bjr", "bonjour"}, {"slt", "salut"}, {"msg", "message"}, {"dsl", "désolé"},
           {"pq", "pourquoi"}, {"pk", "pourquoi"}, {"tkt", "t'inquiète"}, {"jsp", "je sais pas"},
           {"qd", "quand"}, {"dc", "donc"}, {"ds", "dans"}, {"bsr", "bonsoir"}, {"PDG", "président-directeur général"},
           {"P.-D.G.", "président-directeur général"}, {"Vᵛᵉ", "veuve"},
           {"No.", "numéro"},
           {"tél.:", "téléphone :"}, {"Tél.:", "téléphone :"}, {"sté.", "société"}, {"Sté.", "société"},
           {"ste", "sainte"}, {"st", "saint"}, {"Mtl", "Montréal"}, {"Qc", "Québec"}, {"QC", "Québec"},
           // Those of mail, invoices and addresses (Le Robert's list of abbreviations).
           {"P.J.", "pièce jointe"}, {"PJ", "pièce jointe"}, {"p.j.", "pièce jointe"}, {"Prof.", "professeur"},
           {"Rte", "route"}, {"Imp.", "impasse"}, {"All.", "allée"}, {"Sq.", "square"}, {"tab.", "tableau"},
           {"ann.", "annexe"}, {"trim.", "trimestre"}, {"Jr", "junior"}, {"qté", "quantité"}, {"Qté", "quantité"},
           {"sem.", "semaine"}, {"adr.", "adresse"}, {"Cdlt", "cordialement"}, {"cdlt", "cordialement"},
           {"Bât.", "bâtiment"}, {"Esc.", "escalier"}, {"dept", "département"}, {"Rdv", "rendez-vous"},
           {"ttc", "toutes taxes comprises"}, {"ht", "hors taxes"},
           // Titles with raised letters and their plurals (Imprimerie nationale).
           {"P\u02B3", "professeur"}, {"P\u02B3\u1D49", "professeure"}, {"P\u02B3\u02E2", "professeurs"},
           {"P\u02B3\u1D49\u02E2", "professeures"}, {"D\u02B3\u1D49", "docteure"}, {"D\u02B3\u02E2", "docteurs"},
           {"D\u02B3\u1D49\u02E2", "docteures"}, {"M\u1D49\u02E2", "maîtres"}, {"M\u1D4D\u02B3\u02E2", "messeigneurs"},
           {"M\u02E1\u02E1\u1D49\u02E2", "mesdemoiselles"}, {"V\u1D5B\u1D49", "veuve"},
           {"C\u2071\u1D49", "compagnie"}, {"N\u1D52", "numéro"}})
    L.whitelist.push_back(w);
  // Ordinals: "1er", "1re"/"1ère" and their plurals, then "2e", "2ème", "2ᵉ".
  for (const char *w : {"1er", "1\u1D49\u02B3"}) L.ordinals.emplace_back(w, "premier");
  for (const char *w : {"1re", "1ère", "1\u02B3\u1D49"}) L.ordinals.emplace_back(w, "première");
  L.ordinals.emplace_back("1ers", "premiers");
  for (const char *w : {"1res", "1ères"}) L.ordinals.emplace_back(w, "premières");
  for (long n = 2; n < 1000; ++n) {
    const std::string d = std::to_string(n), o = ordinal(n);
    for (const char *suf : {"e", "ème", "\u1D49"}) L.ordinals.emplace_back(d + suf, o);
    for (const char *suf : {"es", "èmes"}) L.ordinals.emplace_back(d + suf, o + "s");
  }
  // Centuries and other ordinals in Roman numerals ("XXIe siècle": vingt et unième siècle,
  // "Ier" premier), and "2nd"/"2nde": second, seconde.
  // L and C alone are left out: "Le", "Ce" are words.
  for (long n = 1; n < 100; ++n) {
    if (n == 50) continue;
    static const char *R[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    static const char *X[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC", "C"};
    const std::string roman = std::string(X[n / 10]) + R[n % 10];
    if (n == 1) {
      for (const char *suf : {"er", "\u1D49\u02B3"}) L.ordinals.emplace_back(roman + suf, "premier");
      for (const char *suf : {"re", "ère"}) L.ordinals.emplace_back(roman + suf, "première");
      continue;
    }
    for (const char *suf : {"e", "ème", "\u1D49"}) L.ordinals.emplace_back(roman + suf, ordinal(n));
  }
  // The round thousand millions ("2 000 000 000e" deux milliardième; below them the machine of
  // `big_ordinals`).
  for (long m = 1; m <= 10; ++m)
    for (const auto &[zeros, word] : {std::pair<const char *, const char *>{" 000 000 000", "milliardième"}}) {
      const std::string said = m == 1 ? std::string(word) : cardinal(m) + " " + word;
      std::string plain = std::string(zeros);
      plain.erase(std::remove(plain.begin(), plain.end(), ' '), plain.end());
      for (const char *suf : {"e", "ème", "\u1D49"}) {
        L.ordinals.emplace_back(std::to_string(m) + zeros + suf, said);
        L.ordinals.emplace_back(std::to_string(m) + plain + suf, said);
      }
    }
  for (const char *w : {"I\u02B3\u1D49"}) L.ordinals.emplace_back(w, "première");

  // The first also as it is often typed ("1ème", "1e"), and "second" with its raised letters.
  for (const char *w : {"1ème", "1e", "1\u1D49"}) L.ordinals.emplace_back(w, "premier");
  for (const char *w : {"2nd", "2d", "2\u1D48"}) L.ordinals.emplace_back(w, "second");
  for (const char *w : {"2nde", "2de", "2\u1D48\u1D49", "2\u207F\u1D48\u1D49"}) L.ordinals.emplace_back(w, "seconde");
  for (const char *w : {"2nds", "2ds"}) L.ordinals.emplace_back(w, "seconds");
  for (const char *w : {"2ndes", "2des"}) L.ordinals.emplace_back(w, "secondes");
  // Fractions: "un demi", "un tiers", "trois quarts", "deux cinquièmes".
  for (long d = 2; d <= 20; ++d)
    for (long n = 1; n < 20; ++n) {
      const std::string one = d == 2 ? "demi" : d == 3 ? "tiers" : d == 4 ? "quart" : ordinal(d);
      const std::string many = d == 2 ? "demis" : d == 3 ? "tiers" : one + "s";
      L.fractions.emplace_back(std::to_string(n) + "/" + std::to_string(d), cardinal(n) + " " + (n == 1 ? one : many));
    }
  // Hundredths and thousandths ("7/100" sept centièmes, "1/1000" un millième).
  for (long d : {100L, 1000L})
    for (long n = 1; n < 100; ++n)
      L.fractions.emplace_back(std::to_string(n) + "/" + std::to_string(d),
                               cardinal(n) + " " + ordinal(d) + (n == 1 ? "" : "s"));
  // A whole number before a fraction written with a slash is joined by "et" ("2 1/2": deux et
  // demi, "1 3/4" un et trois quarts, "5 3/8" cinq et trois huitièmes).
  for (long w = 1; w < 100; ++w)
    for (long d = 2; d <= 12; ++d)
      for (long n = 1; n < d; ++n) {
        const std::string one = d == 2 ? "demi" : d == 3 ? "tiers" : d == 4 ? "quart" : ordinal(d);
        const std::string many = d == 3 ? "tiers" : one + "s";
        const std::string part = d == 2 ? "demi" : cardinal(n) + " " + (n == 1 ? one : many);
        L.fractions.emplace_back(std::to_string(w) + " " + std::to_string(n) + "/" + std::to_string(d),
                                 cardinal(w) + " et " + part);
      }
  // The fraction characters ("½", "2½": deux et demi).
  for (const auto &[f, alone, after] : std::vector<std::tuple<const char *, const char *, const char *>>{
           {"\u00BD", "un demi", "demi"}, {"\u00BC", "un quart", "quart"}, {"\u00BE", "trois quarts", "trois quarts"},
           {"\u2153", "un tiers", "tiers"}, {"\u2154", "deux tiers", "deux tiers"},
           {"\u2155", "un cinquième", "un cinquième"}, {"\u2156", "deux cinquièmes", "deux cinquièmes"},
           {"\u2157", "trois cinquièmes", "trois cinquièmes"}, {"\u2158", "quatre cinquièmes", "quatre cinquièmes"},
           {"\u2159", "un sixième", "un sixième"}, {"\u215A", "cinq sixièmes", "cinq sixièmes"},
           {"\u215B", "un huitième", "un huitième"}, {"\u215C", "trois huitièmes", "trois huitièmes"},
           {"\u215D", "cinq huitièmes", "cinq huitièmes"}, {"\u215E", "sept huitièmes", "sept huitièmes"},
           {"\u2152", "un dixième", "un dixième"}}) {
    L.fractions.emplace_back(f, alone);
    for (long n = 1; n < 100; ++n) {
      L.fractions.emplace_back(std::to_string(n) + f, cardinal(n) + " et " + after);
      L.fractions.emplace_back(std::to_string(n) + " " + f, cardinal(n) + " et " + after);
    }
  }
  L.plain_units = units();
  // The feminine units take "une" (une heure, vingt et une tonnes).
  L.feminine_units = {"h", "min", "mn", "s", "sec", "t", "kcal", "cal"};
  L.one_feminine = "une";
  for (long n = 2; n < 1000; ++n)
    if (feminine(n) != cardinal(n)) L.feminine_counts.emplace_back(std::to_string(n), feminine(n));
  L.decimal_singular_below_two = true;
  // A month and a year in digits ("03/2024": mars deux mille vingt-quatre).
  for (auto &form : month_year_written({"/"}, [&L](int y, int m) {
         return L.months[static_cast<size_t>(m - 1)] + " " + L.year(y);
       }))
    L.fractions.push_back(std::move(form));
  return L;
}
}  // namespace gen
