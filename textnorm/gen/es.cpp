// Spanish grammars.
//
// | Class    | Written                     | Spoken                                     |
// |----------|-----------------------------|--------------------------------------------|
// | cardinal | -5, 1.234                   | menos cinco, mil doscientos treinta y cuatro |
// | decimal  | 2,5                         | dos coma cinco                             |
// | money    | 12,50 €, $5                 | doce euros cincuenta céntimos              |
// | time     | 10:30                       | diez y treinta                             |
// | date     | 3 de mayo de 2024, 03/05/2024 | tres de mayo de dos mil veinticuatro     |
#include <algorithm>

#include "lang.hpp"

namespace gen {
namespace {
const char *U[30] = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve",
                     "diez", "once", "doce", "trece", "catorce", "quince", "dieciséis", "diecisiete",
                     "dieciocho", "diecinueve", "veinte", "veintiuno", "veintidós", "veintitrés",
                     "veinticuatro", "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve"};
const char *T[10] = {"", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
const char *H[10] = {"", "ciento", "doscientos", "trescientos", "cuatrocientos", "quinientos", "seiscientos",
                     "setecientos", "ochocientos", "novecientos"};

std::string below100(long r) {
  if (r < 30) return U[r];
  return std::string(T[r / 10]) + (r % 10 ? std::string(" y ") + U[r % 10] : "");
}
std::string below1000(long n) {
  if (n == 100) return "cien";
  std::string out = n >= 100 ? H[n / 100] : "";
  const long r = n % 100;
  if (r) out += (out.empty() ? "" : " ") + below100(r);
  return out;
}
// Before "mil": a final "uno" becomes "un", "veintiuno" becomes "veintiún".
std::string apocope(std::string s) {
  if (s.size() >= 9 && s.compare(s.size() - 9, 9, "veintiuno") == 0) return s.substr(0, s.size() - 9) + "veintiún";
  if (s.size() >= 3 && s.compare(s.size() - 3, 3, "uno") == 0) return s.substr(0, s.size() - 1);
  return s;
}
std::string cardinal(long n) {
  if (n == 0) return "cero";
  std::string out;
  if (n >= 1000000) {
    const long m = n / 1000000;
    // Past a thousand millions the millions are counted on: "dos mil quinientos millones".
    out = m == 1 ? "un millón" : apocope(m < 1000 ? below1000(m) : cardinal(m)) + " millones";
    n %= 1000000;
  }
  if (n >= 1000) {
    const long t = n / 1000;
    out += (out.empty() ? "" : " ") + (t == 1 ? std::string("mil") : apocope(below1000(t)) + " mil");
    n %= 1000;
  }
  if (n) out += (out.empty() ? "" : " ") + below1000(n);
  return out;
}
// A number's words fused and without their accents ("treinta y tres" treintaitres,
// "veintidós" veintidos), as they stand before "-avo" and "milésimo".
std::string fused(long n) {
  std::string w = cardinal(n), out;
  for (size_t i = 0; i < w.size(); ++i) {
    if (w.compare(i, 3, " y ") == 0) { out += "i"; i += 2; continue; }
    if (w[i] == ' ') continue;
    static const std::pair<const char *, const char *> plain[] = {{"á", "a"}, {"é", "e"}, {"í", "i"}, {"ó", "o"}, {"ú", "u"}};
    bool done = false;
    for (const auto &[accented, bare] : plain)
      if (w.compare(i, 2, accented) == 0) { out += bare; ++i; done = true; break; }
    if (!done) out += w[i];
  }
  return out;
}
// A count fused before "milésimo" or "millonésimo", its "uno" cut as before a noun
// (veintiunmilésimo, cienmilésimo).
std::string fused_count(long n) {
  std::string w = fused(n);
  if (w.size() >= 3 && w.compare(w.size() - 3, 3, "uno") == 0) w.pop_back();
  return w;
}
// Before a masculine noun the number loses its final "o": "un dólar", "veintiún
// kilogramos", "treinta y un euros" (feminine nouns are left to the counting form).
std::string before_noun(long n) {
  std::string s = cardinal(n);
  // Whole millions join their noun with "de": "un millón de dólares".
  if (n % 1000000 == 0 && n >= 1000000) return s + " de";
  if (s.size() >= 9 && s.compare(s.size() - 9, 9, "veintiuno") == 0) return s.substr(0, s.size() - 9) + "veintiún";
  if (s == "uno" || (s.size() >= 4 && s.compare(s.size() - 4, 4, " uno") == 0)) return s.substr(0, s.size() - 1);
  return s;
}

// Before a feminine noun: "una", "veintiuna", "doscientas" (also "doscientas una").
std::string feminine(long n) {
  std::string s = cardinal(n), out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(' ', start);
    if (end == std::string::npos) end = s.size();
    std::string w = s.substr(start, end - start);
    if (w.size() >= 3 && w.compare(w.size() - 3, 3, "uno") == 0) w.back() = 'a';
    if (w.size() >= 6 && w.compare(w.size() - 6, 6, "ientos") == 0) w[w.size() - 2] = 'a';
    out += (out.empty() ? "" : " ") + w;
    start = end + 1;
  }
  return out;
}

// A count of any size before a feminine noun (RAE, Gramática 21.2): the hundreds and ones
// agree on both sides of "mil", the one before "mil" losing its "a" ("200.000 libras"
// doscientas mil libras, "21.000 libras" veintiún mil, "1.021 libras" mil veintiuna); the
// millions, a masculine noun, keep their count ("300.000.021 libras" trescientos millones
// veintiuna libras, "2.000.000 de libras" dos millones de).
std::string feminine_count(long n) {
  if (n < 1000) return feminine(n);
  std::string out;
  if (n >= 1000000) {
    out = cardinal(n / 1000000 * 1000000);
    n %= 1000000;
    if (n == 0) return out + " de";
  }
  if (n >= 1000) {
    std::string w = feminine(n / 1000);
    if (w.size() >= 9 && w.compare(w.size() - 9, 9, "veintiuna") == 0) w = w.substr(0, w.size() - 9) + "veintiún";
    else if (w == "una" || (w.size() >= 4 && w.compare(w.size() - 4, 4, " una") == 0)) w.pop_back();
    out += (out.empty() ? "" : " ") + (n / 1000 == 1 ? std::string("mil") : w + " mil");
    n %= 1000;
  }
  if (n) out += (out.empty() ? "" : " ") + feminine(n);
  return out;
}

// Numbers from a billón (10^12) below a trillón (10^18), written whole or in groups of three
// apart by spaces or periods (RAE, long scale): "8 000 000 000 000" ocho billones, "1 500 000
// 000 000" un billón quinientos mil millones, "2 000 001 000 000" dos billones un millón.
F big_number() {
  const auto pad = [](long n) { return std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n); };
  const auto counted = [](long n) { return apocope(below1000(n)); };
  std::vector<std::pair<std::string, std::string>> heads, thousands_m, millions_alone, millions_after, thousands,
      units;
  for (long n = 1; n < 1000; ++n) {
    heads.emplace_back(std::to_string(n), n == 1 ? std::string("un billón") : counted(n) + " billones");
    thousands_m.emplace_back(pad(n), n == 1 ? std::string(" mil") : " " + counted(n) + " mil");
    millions_alone.emplace_back(pad(n), n == 1 ? std::string(" un millón") : " " + counted(n) + " millones");
    millions_after.emplace_back(pad(n), " " + counted(n) + " millones");
    thousands.emplace_back(pad(n), n == 1 ? std::string(" mil") : " " + counted(n) + " mil");
    units.emplace_back(pad(n), " " + below1000(n));
  }
  millions_alone.emplace_back("000", "");
  millions_after.emplace_back("000", " millones");
  thousands.emplace_back("000", "");
  units.emplace_back("000", "");
  const F sep = opt(uni(std::vector<F>{del(" "), del("."), del("\u00A0"), del("\u202F")}));
  const F millions = uni(cat(del("000"), sep, table(millions_alone)), cat(table(thousands_m), sep, table(millions_after)));
  return optimize(cat(table(heads), sep, millions, sep, table(thousands), sep, table(units)));
}

// A tens ordinal as the first part of a compound: its accent dropped (vigésimo vigesimo).
std::string unaccented(const std::string &w) {
  std::string out = w;
  const size_t at = out.find("\u00E9simo");
  if (at != std::string::npos) out.replace(at, 2, "e");
  return out;
}
// Two parts of a compound ordinal as one word, an "o" met by another said once (vigesimoctavo).
std::string fuse(const std::string &tens, const std::string &ones) {
  return !tens.empty() && tens.back() == 'o' && ones[0] == 'o' ? tens + ones.substr(1) : tens + ones;
}
// Ordinal words of 1..999, masculine singular; `short_form` gives "primer", "tercer" as
// they stand before a noun.
std::string ordinal(long n, bool short_form) {
  static const char *ONES[10] = {"", "primero", "segundo", "tercero", "cuarto", "quinto", "sexto", "séptimo",
                                 "octavo", "noveno"};
  // The compounds of the tens are one word, the first part without its accent (RAE:
  // decimoprimero, vigesimotercera, cuadragesimoquinto), the usage the library keeps
  // for every ordinal below a hundred.
  static const char *TEENS[10] = {"décimo", "decimoprimero", "decimosegundo", "decimotercero", "decimocuarto",
                                  "decimoquinto", "decimosexto", "decimoséptimo", "decimoctavo", "decimonoveno"};
  static const char *TENS[10] = {"", "", "vigésimo", "trigésimo", "cuadragésimo", "quincuagésimo", "sexagésimo",
                                 "septuagésimo", "octogésimo", "nonagésimo"};
  static const char *HUNDREDS[10] = {"", "centésimo", "ducentésimo", "tricentésimo", "cuadringentésimo",
                                     "quingentésimo", "sexcentésimo", "septingentésimo", "octingentésimo",
                                     "noningentésimo"};
  // Past a thousand: milésimo, or the count of thousands fused before it (cuatromilésimo), and
  // the rest ("1700.º" milésimo septingentésimo).
  // (RAE, Gramática 21.4: the count fused as it stands before a noun, "veintiunmilésimo",
  // "cienmilésimo"; millions likewise, "dosmillonésimo")
  if (n >= 1000000)
    return (n / 1000000 == 1 ? std::string() : fused_count(n / 1000000)) + "millonésimo" +
           (n % 1000000 ? " " + ordinal(n % 1000000, short_form) : std::string());
  if (n >= 1000)
    return (n / 1000 == 1 ? std::string() : fused_count(n / 1000)) + "milésimo" +
           (n % 1000 ? " " + ordinal(n % 1000, short_form) : std::string());
  if (n >= 100) return HUNDREDS[n / 100] + (n % 100 ? " " + ordinal(n % 100, short_form) : std::string());
  std::string w = n < 10 ? ONES[n] : n < 20 ? TEENS[n - 10]
                                            : n % 10 ? fuse(unaccented(TENS[n / 10]), ONES[n % 10]) : std::string(TENS[n / 10]);
  if (short_form && (w.size() >= 7 && (w.compare(w.size() - 7, 7, "primero") == 0 ||
                                       w.compare(w.size() - 7, 7, "tercero") == 0)))
    w.pop_back();
  return w;
}
// Every word of an ordinal agrees: "vigésima primera", "primeros".
std::string agree(const std::string &masc, bool feminine, bool plural) {
  std::string out;
  size_t start = 0;
  while (start <= masc.size()) {
    size_t end = masc.find(' ', start);
    if (end == std::string::npos) end = masc.size();
    std::string w = masc.substr(start, end - start);
    if (feminine && !w.empty() && w.back() == 'o') w.back() = 'a';
    if (plural) w += "s";
    out += (out.empty() ? "" : " ") + w;
    start = end + 1;
  }
  return out;
}

// Fractions: halves to tenths by their ordinal names, then "-avo" from eleven to twenty.
std::string denominator(long d) {
  static const char *NAMES[] = {"", "", "medio", "tercio", "cuarto", "quinto", "sexto", "séptimo", "octavo",
                                "noveno", "décimo", "onceavo", "doceavo", "treceavo", "catorceavo",
                                "quinceavo", "dieciseisavo", "diecisieteavo", "dieciochoavo", "diecinueveavo",
                                "veinteavo"};
  if (d <= 20) return NAMES[d];
  // From 21 to 99 the cardinal and "-avo", fused (RAE, Gramática 21.5): treintavo,
  // veinticincoavo, treintaitresavo, cuarentaiunavo.
  if (d < 100) {
    std::string w = fused(d);
    if (w.back() == 'a') w.pop_back();
    else if (w.size() >= 3 && w.compare(w.size() - 3, 3, "uno") == 0) w.pop_back();
    return w + "avo";
  }
  // Round hundreds by the ordinal (centésimo, tricentésimo); round thousands and millions
  // with the count fused before them (milésimo, tresmilésimo, dosmillonésimo).
  if (d < 1000 && d % 100 == 0) {
    static const char *H[10] = {"", "centésimo", "ducentésimo", "tricentésimo", "cuadringentésimo", "quingentésimo",
                                "sexcentésimo", "septingentésimo", "octingentésimo", "noningentésimo"};
    return H[d / 100];
  }
  if (d < 1000000 && d % 1000 == 0) return (d == 1000 ? std::string() : fused_count(d / 1000)) + "milésimo";
  if (d % 1000000 == 0 && d < 1000000000) return (d == 1000000 ? std::string() : fused_count(d / 1000000)) + "millonésimo";
  return "";
}
// A fraction in words: the count before the partitive, which is in the plural from two
// ("tres octavos", "un treintaitresavo"); a denominator with no partitive of its own is said
// "sobre" ("uno sobre ciento cincuenta y siete").
std::string fraction_said(long n, long d) {
  const std::string den = denominator(d);
  if (den.empty()) return cardinal(n) + " sobre " + cardinal(d);
  return n == 1 ? before_noun(1) + " " + den : before_noun(n) + " " + den + "s";
}
// Day and month in digits after the article ("el 5/5", "del 24/12 al 6/1"): a date, el cinco
// de mayo (the RAE writes the day first).
std::string pad2(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
std::string pad3(long n) { return std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n); }
std::string day_word(int d) { return d == 1 ? std::string("primero") : cardinal(d); }
// Roman numerals (RAE, Ortografía 2010): a century after "siglo" is said as the cardinal
// ("siglo XXI" siglo veintiuno); after a name, a king's or pope's number is the ordinal to
// ten and the cardinal above ("Carlos V" Carlos quinto, "Alfonso XIII" Alfonso trece).
std::string roman(long n) {
  static const char *R[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  static const char *X[] = {"", "X", "XX", "XXX"};
  return std::string(X[n / 10]) + R[n % 10];
}
// The time of day: the quarter and the half have their own words ("nueve y cuarto", "catorce
// y media"), a full hour is the hour alone; the hour agrees with "hora" ("la una", "las
// veintiuna").
std::string clock_said(int h, int m) {
  const std::string hour = h == 1 ? "una" : h == 21 ? "veintiuna" : cardinal(h);
  // Midnight on the 24-hour clock is "las cero horas" (RAE), never "cero en punto".
  if (h == 0 && m == 0) return "cero horas";
  // A full hour is the hour alone, as the news says it ("7:00" siete).
  if (m == 0) return hour;
  return hour + " y " + (m == 15 ? std::string("cuarto") : m == 30 ? std::string("media") : cardinal(m));
}
// The units read after a number: written -> (one, many).
const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> &units() {
  static const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> list = {
                   {"mm", {"milímetro", "milímetros"}}, {"cm", {"centímetro", "centímetros"}},
                   {"m", {"metro", "metros"}},         {"km", {"kilómetro", "kilómetros"}},
                   {"g", {"gramo", "gramos"}},         {"kg", {"kilogramo", "kilogramos"}},
                   {"l", {"litro", "litros"}},         {"ml", {"mililitro", "mililitros"}},
                   {"km/h", {"kilómetro por hora", "kilómetros por hora"}},
                   {"%", {"por ciento", "por ciento"}},
                   {"°C", {"grado celsius", "grados celsius"}}, {"°", {"grado", "grados"}},
                   {"m²", {"metro cuadrado", "metros cuadrados"}},
                   {"km²", {"kilómetro cuadrado", "kilómetros cuadrados"}},
                   {"m³", {"metro cúbico", "metros cúbicos"}}, {"h", {"hora", "horas"}},
                   {"min", {"minuto", "minutos"}}, {"s", {"segundo", "segundos"}}, {"t", {"tonelada", "toneladas"}},
                   {"kWh", {"kilovatio hora", "kilovatios hora"}}, {"kW", {"kilovatio", "kilovatios"}},
                   {"W", {"vatio", "vatios"}}, {"MB", {"megabyte", "megabytes"}}, {"GB", {"gigabyte", "gigabytes"}},
                   // More of the units of the Sistema Internacional people type, cents and prices per unit.
                   {"mg", {"miligramo", "miligramos"}}, {"dl", {"decilitro", "decilitros"}},
                   {"cl", {"centilitro", "centilitros"}}, {"ha", {"hectárea", "hectáreas"}},
                   {"cm²", {"centímetro cuadrado", "centímetros cuadrados"}},
                   {"cm³", {"centímetro cúbico", "centímetros cúbicos"}},
                   {"m/s", {"metro por segundo", "metros por segundo"}}, {"°F", {"grado fahrenheit", "grados fahrenheit"}},
                   {"V", {"voltio", "voltios"}}, {"Hz", {"hercio", "hercios"}}, {"kHz", {"kilohercio", "kilohercios"}},
                   {"MHz", {"megahercio", "megahercios"}}, {"GHz", {"gigahercio", "gigahercios"}},
                   {"kB", {"kilobyte", "kilobytes"}}, {"TB", {"terabyte", "terabytes"}},
                   {"Mb/s", {"megabit por segundo", "megabits por segundo"}},
                   {"Mbps", {"megabit por segundo", "megabits por segundo"}}, {"dB", {"decibelio", "decibelios"}},
                   {"kcal", {"kilocaloría", "kilocalorías"}}, {"min.", {"minuto", "minutos"}},
                   {"seg.", {"segundo", "segundos"}}, {"cts.", {"céntimo", "céntimos"}},
                   {"cént.", {"céntimo", "céntimos"}}, {"hab.", {"habitante", "habitantes"}},
                   {"uds.", {"unidad", "unidades"}}, {"€/kg", {"euro el kilo", "euros el kilo"}},
                   {"€/mes", {"euro al mes", "euros al mes"}}, {"€/h", {"euro la hora", "euros la hora"}},
                   {"€/l", {"euro el litro", "euros el litro"}}, {"€/m²", {"euro el metro cuadrado", "euros el metro cuadrado"}},
                   // The degree written with the ordinal indicator, as keyboards in Spain give it ("25 ºC").
                   {"\u00BAC", {"grado celsius", "grados celsius"}}, {"\u00BA C", {"grado celsius", "grados celsius"}},
                   {"° C", {"grado celsius", "grados celsius"}},
                   {"mm²", {"milímetro cuadrado", "milímetros cuadrados"}}, {"dm", {"decímetro", "decímetros"}},
                   {"CV", {"caballo de vapor", "caballos de vapor"}}, {"A", {"amperio", "amperios"}},
                   {"mAh", {"miliamperio hora", "miliamperios hora"}}, {"MW", {"megavatio", "megavatios"}},
                   {"Wh", {"vatio hora", "vatios hora"}}, {"hPa", {"hectopascal", "hectopascales"}},
                   {"km/l", {"kilómetro por litro", "kilómetros por litro"}},
                   {"l/100 km", {"litro a los cien kilómetros", "litros a los cien kilómetros"}},
                   // Speeds in miles and kilometres, temperatures in the other scales, rates per
                   // second, and the imperial units.
                   {"mph", {"milla por hora", "millas por hora"}}, {"kph", {"kilómetro por hora", "kilómetros por hora"}},
                   {"mi", {"milla", "millas"}}, {"ft", {"pie", "pies"}}, {"in", {"pulgada", "pulgadas"}},
                   {"yd", {"yarda", "yardas"}}, {"lb", {"libra", "libras"}}, {"oz", {"onza", "onzas"}},
                   {"gal", {"galón", "galones"}}, {"K", {"kelvin", "kelvin"}},
                   {"°c", {"grado centígrado", "grados centígrados"}}, {"° c", {"grado centígrado", "grados centígrados"}},
                   {"°k", {"kelvin", "kelvin"}}, {"° k", {"kelvin", "kelvin"}}, {"°K", {"kelvin", "kelvin"}},
                   {"°f", {"grado fahrenheit", "grados fahrenheit"}}, {"° F", {"grado fahrenheit", "grados fahrenheit"}},
                   {"m/s²", {"metro por segundo al cuadrado", "metros por segundo al cuadrado"}},
                   {"km/s", {"kilómetro por segundo", "kilómetros por segundo"}},
                   {"l/s", {"litro por segundo", "litros por segundo"}}, {"m³/s", {"metro cúbico por segundo", "metros cúbicos por segundo"}},
                   {"kb/s", {"kilobit por segundo", "kilobits por segundo"}}, {"MB/s", {"megabyte por segundo", "megabytes por segundo"}},
                   {"µm", {"micrómetro", "micrómetros"}}, {"μm", {"micrómetro", "micrómetros"}}, {"nm", {"nanómetro", "nanómetros"}},
                   {"mV", {"milivoltio", "milivoltios"}}, {"kV", {"kilovoltio", "kilovoltios"}}, {"mA", {"miliamperio", "miliamperios"}},
                   {"ms", {"milisegundo", "milisegundos"}}, {"mm/h", {"milímetro por hora", "milímetros por hora"}},
      // A rate per unit of time after a count ("10 /s" diez por segundo), and the seconds
      // written without their period.
      {"/s", {"por segundo", "por segundo"}}, {"/h", {"por hora", "por hora"}},
      {"/min", {"por minuto", "por minuto"}}, {"seg", {"segundo", "segundos"}}};
  return list;
}
// The feminine units take "una" (una hora, una tonelada, una hectárea, setecientas millas).
const std::vector<std::string> &feminine_units() {
  static const std::vector<std::string> list = {"h", "t", "ha", "kcal", "uds.", "mph", "mi", "in", "yd", "lb", "oz"};
  return list;
}
F context(const Kit &k) {
  const F article = k.name(uni(std::vector<F>{acc("el"), acc("El"), acc("del"), acc("Del"), acc("al"), acc("Al")}));
  std::vector<std::pair<std::string, std::string>> centuries, regnal;
  for (long n = 1; n <= 30; ++n) {
    centuries.emplace_back(roman(n), cardinal(n));
    std::string lower = roman(n);  // and in small letters ("siglo xvi")
    for (char &c : lower) c = static_cast<char>(c + 32);
    centuries.emplace_back(lower, cardinal(n));
    // "I" and "X" stay letters ("Rayos X", "Generación X")
    if (n >= 2 && n != 10) regnal.emplace_back(roman(n), n <= 10 ? ordinal(n, false) : cardinal(n));
  }
  // and after the name of a king or a pope typed in small letters, the numeral too ("felipe vi"
  // felipe sexto, "juan pablo ii" juan pablo segundo)
  std::vector<std::pair<std::string, std::string>> regnal_lower;
  for (const auto &[r, said] : regnal) {
    std::string lower = r;
    for (char &c : lower) c = static_cast<char>(c + 32);
    regnal_lower.emplace_back(lower, said);
  }
  std::vector<F> ruler_names;
  for (const char *w : {"felipe", "carlos", "alfonso", "fernando", "isabel", "enrique", "juan", "pablo", "luis",
                        "pedro", "jaime", "sancho", "pío", "benedicto", "gregorio", "león", "clemente", "urbano",
                        "inocencio", "juana", "amadeo", "ramiro", "ordoño", "bermudo", "alejandro", "nicolás",
                        "jorge", "eduardo", "guillermo", "federico", "napoleón"})
    ruler_names.push_back(acc(w));
  const F ruler = k.name(uni(ruler_names));
  // (also abbreviated, RAE: "s. XVI" siglo dieciséis)
  const F century = uni(k.name(uni(std::vector<F>{acc("siglo"), acc("Siglo"), acc("siglos"), acc("SIGLO")})),
                        k.said(table({{"s.", "siglo"}, {"S.", "siglo"}, {"ss.", "siglos"}})));
  // A day and month after a weekday is a date ("el lunes 3/2": el lunes tres de febrero), as
  // after an article.
  const F weekday = k.name(uni(std::vector<F>{acc("lunes"), acc("martes"), acc("miércoles"), acc("jueves"),
                                              acc("viernes"), acc("sábado"), acc("domingo"), acc("Lunes"),
                                              acc("Martes"), acc("Miércoles"), acc("Jueves"), acc("Viernes"),
                                              acc("Sábado"), acc("Domingo")}));
  // A name: a capital, then small letters (ASCII or any letter outside ASCII).
  const F name = k.name(cat(bytes([](int c) { return c >= 'A' && c <= 'Z'; }),
                            plus(bytes([](int c) { return (c >= 'a' && c <= 'z') || c >= 0x80; }))));
  // A count before a noun agrees with it (RAE, Gramática 21.2): before a masculine one "uno"
  // loses its "o" ("21 años" veintiún años, "1 millón" un millón), before a feminine one
  // "uno" and the hundreds take the feminine ("1 persona" una persona, "21 horas" veintiuna
  // horas, "200 personas" doscientas personas).
  std::vector<std::pair<std::string, std::string>> masc, fem;
  for (long n = 1; n < 1000; ++n) {
    masc.emplace_back(std::to_string(n), before_noun(n));
    fem.emplace_back(std::to_string(n), feminine(n));
  }
  const auto listed = [&k](std::initializer_list<const char *> ws) {
    std::vector<F> fs;
    for (const char *w : ws) fs.push_back(acc(w));
    return k.name(uni(fs));
  };
  const F masc_nouns = listed({"millón", "millones", "año", "años", "día", "días", "mes", "meses", "hombre",
                               "hombres", "niño", "niños", "minuto", "minutos", "segundo", "segundos", "habitante",
                               "habitantes", "punto", "puntos", "voto", "votos", "gol", "goles", "partido",
                               "partidos", "libro", "libros", "coche", "coches", "kilo", "kilos", "grado", "grados",
                               "euro", "euros", "dólar", "dólares", "peso", "pesos", "céntimo", "céntimos",
                               "centavo", "centavos", "alumno", "alumnos", "estudiante", "estudiantes", "paso",
                               "pasos", "piso", "pisos", "capítulo", "capítulos", "muerto", "muertos", "herido",
                               "heridos", "trabajador", "trabajadores", "empleado", "empleados", "metro", "metros",
                               "litro", "litros", "billete", "billetes", "país", "países", "siglo", "siglos", "mil",
                               // masculine nouns in "-a"
                               "problema", "problemas", "programa", "programas", "sistema", "sistemas", "tema",
                               "temas", "mapa", "mapas", "idioma", "idiomas", "planeta", "planetas", "clima",
                               "poema", "poemas", "esquema", "esquemas", "drama", "dramas", "dilema", "dilemas",
                               "dálmata", "dálmatas", "cometa", "cometas", "pijama", "pijamas", "diagrama",
                               "diagramas", "telegrama", "telegramas", "síntoma", "síntomas", "fantasma",
                               "fantasmas", "tranvía", "tranvías", "sofá", "sofás"});
  const F fem_nouns = listed({"persona", "personas", "libra", "libras", "hora", "horas", "semana", "semanas",
                              "vez", "veces", "página", "páginas", "mujer", "mujeres", "niña", "niñas", "casa",
                              "casas", "vivienda", "viviendas", "plaza", "plazas", "tonelada", "toneladas",
                              "hectárea", "hectáreas", "caloría", "calorías", "unidad", "unidades", "copia",
                              "copias", "entrada", "entradas", "cosa", "cosas", "botella", "botellas", "caja",
                              "cajas", "palabra", "palabras", "línea", "líneas", "pregunta", "preguntas", "clase",
                              "clases", "sesión", "sesiones", "noche", "noches", "cama", "camas", "habitación",
                              "habitaciones", "empresa", "empresas", "familia", "familias", "víctima", "víctimas",
                              "milla", "millas", "pulgada", "pulgadas", "onza", "onzas", "peseta", "pesetas",
                              "rupia", "rupias", "corona", "coronas", "estrella", "estrellas", "taza", "tazas",
                              "cucharada", "cucharadas", "vuelta", "vueltas", "parada", "paradas", "escuela",
                              "escuelas", "ciudad", "ciudades", "provincia", "provincias", "especie", "especies",
                              // feminine nouns in "-o"
                              "mano", "manos", "foto", "fotos", "moto", "motos", "radio", "radios"});
  const F m_num = k.said(table(masc)), f_num = k.said(table(fem));
  // A noun in neither list agrees by its ending, as most do: "-a", "-ión", "-dad" and "-tud"
  // are feminine ("21 sillas" veintiuna sillas, "1 mesa" una mesa), "-o", "-or" and "-al"
  // masculine ("101 invitados" ciento un invitados); the masculine nouns in "-a" ("día",
  // "problema"), the feminine in "-o" ("mano", "foto") and the words that are no noun
  // ("1 para todos", "1 enero") are left to the number read alone.
  const auto lower = plus(bytes([](int c) { return (c >= 'a' && c <= 'z') || c >= 0x80; }));
  const auto ending = [&lower](std::initializer_list<const char *> ends) {
    std::vector<F> fs;
    for (const char *e : ends) fs.push_back(cat(lower, acc(e)));
    return uni(fs);
  };
  const auto but = [](F words, std::initializer_list<const char *> not_these) {
    std::vector<F> fs;
    for (const char *w : not_these) fs.push_back(acc(w));
    F stop = uni(fs);
    fst::RmEpsilon(&stop);
    F det;
    fst::Determinize(stop, &det);
    fst::RmEpsilon(&words);
    F out;
    fst::Difference(words, det, &out);
    return out;
  };
  const std::initializer_list<const char *> no_noun = {
      "para", "hasta", "contra", "cada", "nada", "toda", "todas", "otra", "otras", "esta", "estas", "esa", "esas",
      "aquella", "aquellas", "ninguna", "alguna", "algunas", "sola", "solas", "como", "solo", "pero", "tampoco",
      "todo", "todos", "otro", "otros", "esto", "estos", "eso", "esos", "nosotros", "nosotras", "vosotros",
      "vosotras", "ellos", "ellas", "ambos", "ambas", "unos", "unas", "algo", "nunca", "ahora", "mayor", "menor",
      "enero", "febrero", "marzo", "mayo", "junio", "julio", "agosto", "septiembre", "setiembre", "octubre",
      "noviembre", "diciembre", "día", "días", "problema", "problemas", "programa", "programas", "sistema",
      "sistemas", "tema", "temas", "mapa", "mapas", "idioma", "idiomas", "planeta", "planetas", "clima", "climas",
      "poema", "poemas", "esquema", "esquemas", "drama", "dramas", "dilema", "dilemas", "mano", "manos", "foto",
      "fotos", "moto", "motos", "radio", "radios", "modelo", "modelos", "cuya", "cuyas", "cuyo", "cuyos",
      "tuya", "suya", "mía", "nuestra", "nuestras", "vuestra", "vuestras", "misma", "mismas", "mismo", "mismos",
      "tanto", "tantos", "tanta", "tantas", "cuanto", "cuantos", "muchos", "muchas", "pocos", "pocas", "varios",
      "varias", "más", "menos"};
  const F fem_any = k.name(but(ending({"a", "as", "ión", "iones", "dad", "dades", "tud", "tudes"}), no_noun));
  const F masc_any = k.name(but(ending({"o", "os", "or", "ores", "al", "ales"}), no_noun));
  // A noun in "-ista" names either sex, its count the masculine of a mixed group ("21
  // periodistas" veintiún periodistas).
  const F masc_ista = k.name(but(ending({"ista", "istas"}),
                                 {"vista", "vistas", "lista", "listas", "pista", "pistas", "revista", "revistas",
                                  "entrevista", "entrevistas", "conquista", "conquistas", "arista", "aristas"}));
  // Past a thousand a count agrees with a feminine noun in its hundreds on both sides of
  // "mil", the one before "mil" losing its "a" (RAE, Gramática 21.2: "1.500 toneladas" mil
  // quinientas toneladas, "200.000 personas" doscientas mil personas, "21.000 horas" veintiún
  // mil horas).
  std::vector<std::pair<std::string, std::string>> fem_thousands, fem_rest;
  for (long t = 1; t < 1000; ++t) {
    std::string w = feminine(t);
    if (w.size() >= 9 && w.compare(w.size() - 9, 9, "veintiuna") == 0) w = w.substr(0, w.size() - 9) + "veintiún";
    else if (w == "una" || (w.size() >= 4 && w.compare(w.size() - 4, 4, " una") == 0)) w.pop_back();
    fem_thousands.emplace_back(std::to_string(t), t == 1 ? std::string("mil") : w + " mil");
  }
  for (long r = 0; r < 1000; ++r) {
    std::string digits = std::to_string(r);
    digits.insert(0, 3 - digits.size(), '0');
    fem_rest.emplace_back(digits, r == 0 ? std::string() : " " + feminine(r));
  }
  // (and past a million, the millions a masculine noun: "1.000.021 personas" un millón
  // veintiuna personas, "2.300.000 personas" dos millones trescientas mil personas)
  std::vector<std::pair<std::string, std::string>> fem_millions, fem_thousands3, fem_rest_nz;
  for (long m = 1; m < 1000; ++m) fem_millions.emplace_back(std::to_string(m), cardinal(m * 1000000));
  for (long t = 1; t < 1000; ++t) fem_thousands3.emplace_back(pad3(t), " " + fem_thousands[static_cast<size_t>(t - 1)].second);
  for (long r = 1; r < 1000; ++r) fem_rest_nz.emplace_back(pad3(r), " " + feminine(r));
  const F dot = opt(del("."));
  const F f_millions = cat(table(fem_millions), dot, uni(cat(table(fem_thousands3), dot, table(fem_rest)),
                                                         cat(del("000"), dot, table(fem_rest_nz))));
  const F f_big = k.said(optimize(uni(cat(table(fem_thousands), dot, table(fem_rest)), f_millions)));
  // and before a listed masculine noun the count past a thousand cuts its "uno" on both sides
  // of "mil" ("6.021 millones" seis mil veintiún millones, "21.000 años" veintiún mil años).
  std::vector<std::pair<std::string, std::string>> masc_thousands, masc_rest;
  for (long t = 1; t < 1000; ++t) masc_thousands.emplace_back(std::to_string(t), t == 1 ? std::string("mil") : apocope(cardinal(t)) + " mil");
  for (long r = 0; r < 1000; ++r) masc_rest.emplace_back(pad3(r), r == 0 ? std::string() : " " + before_noun(r));
  const F m_big = k.said(cat(table(masc_thousands), opt(del(".")), table(masc_rest)));
  // A percentage keeps the "uno" whole, "por ciento" being no noun it agrees with, as the
  // news says it ("1 %" uno por ciento, "21 %" veintiuno por ciento).
  std::vector<std::pair<std::string, std::string>> percent_uno, rest_whole;
  for (long n = 1; n < 1000; ++n)
    if (before_noun(n) != cardinal(n)) percent_uno.emplace_back(std::to_string(n), cardinal(n));
  for (long r = 1; r < 1000; ++r)
    if (before_noun(r) != cardinal(r)) rest_whole.emplace_back(pad3(r), " " + cardinal(r));
  const F percent_mark = cat(uni(std::vector<F>{del("%"), del(" %"), del("\u00A0%")}), ins(" por ciento"));
  const F percent_count = optimize(cat(uni(table(percent_uno), cat(table(masc_thousands), opt(del(".")), table(rest_whole))),
                                       percent_mark));
  // A count of millions of a unit ("3 millones de t" tres millones de toneladas).
  std::vector<std::pair<std::string, std::string>> unit_plurals;
  for (const auto &[w, names] : units())
    if (w != "%" && w[0] != '/') unit_plurals.emplace_back(w, names.second);
  const F millions_of = cat(uni(acc("millones"), acc("millón")), k.sep, acc("de"));
  // A full hour of the 24-hour clock before "h" is said with "horas", as "h" abbreviates
  // it (RAE: "a las 20:00 h" a las veinte horas, "1:00 h" una hora).
  std::vector<std::pair<std::string, std::string>> full_hours, one_hour;
  for (int h = 0; h < 25; ++h)
    for (const char *mark : {":", "."})
      for (const std::string &hour : {std::to_string(h), "0" + std::to_string(h)}) {
        if (hour.size() > 2) continue;
        (h == 1 ? one_hour : full_hours).emplace_back(hour + mark + "00", h == 21 ? "veintiuna" : h == 1 ? "una" : cardinal(h));
      }
  const F full_hour = uni(cat(k.said(table(one_hour)), k.sep, k.said(cross("h", "hora"))),
                          cat(k.said(table(full_hours)), k.sep, k.said(cross("h", "horas"))));
  // After "las" ("la" before one) an hour and its minutes with a period between are a time
  // without the "h" too ("a las 7.30" a las siete y media, "a la 1.15" a la una y cuarto),
  // where anywhere else they would be a number with the decimal point of the Americas.
  std::vector<std::pair<std::string, std::string>> dotted_las, dotted_la;
  for (int h = 0; h < 24; ++h)
    for (int m = 0; m < 60; ++m)
      for (const std::string &hour : {std::to_string(h), "0" + std::to_string(h)}) {
        if (hour.size() > 2) continue;
        (h == 1 ? dotted_la : dotted_las).emplace_back(hour + "." + (m < 10 ? "0" : "") + std::to_string(m), clock_said(h, m));
      }
  // Two times of a range ("de 9:00 a 14:00", "desde las 9:00 hasta las 14:00", "9:30-14:00")
  // are said without "en punto", which stresses a time alone: de nueve a catorce. Before
  // "horas" or "h" both are said as the 24-hour clock reads them, the minutes as a number
  // ("de 9:30 a 14:30 horas" de nueve treinta a catorce treinta horas). (The hour and the
  // minutes are two small tables one after the other.)
  std::vector<std::pair<std::string, std::string>> range_hours, range_minutes, clock_minutes;
  for (int h = 0; h < 24; ++h) {
    const std::string said_hour = h == 1 ? "una" : h == 21 ? "veintiuna" : cardinal(h);
    range_hours.emplace_back(std::to_string(h), said_hour);
    if (h < 10) range_hours.emplace_back("0" + std::to_string(h), said_hour);
  }
  for (int m = 0; m < 60; ++m) {
    const std::string written = std::string(":") + (m < 10 ? "0" : "") + std::to_string(m);
    range_minutes.emplace_back(written, m == 0 ? std::string()
                                               : " y " + (m == 15 ? std::string("cuarto")
                                                          : m == 30 ? std::string("media") : cardinal(m)));
    clock_minutes.emplace_back(written, m == 0 ? std::string() : " " + std::string(m < 10 ? "cero " : "") + cardinal(m));
  }
  const F range_clock = optimize(cat(table(range_hours), table(range_minutes)));
  const F range_time = k.said(range_clock);
  const F range_hour = k.said(optimize(cat(table(range_hours), table(clock_minutes))));
  const F range_from = k.name(uni(acc("de"), acc("De")));
  const F range_to = k.name(acc("a"));
  const F range_since = k.name(uni(acc("desde"), acc("Desde")));
  const F range_until = k.name(acc("hasta"));
  const F range_las = opt(cat(k.name(uni(std::vector<F>{acc("las"), acc("la"), acc("Las"), acc("La")})), k.sep));
  const F range_dash = uni(std::vector<F>{cross("-", " a "), cross("\u2013", " a "), cross("\u2014", " a ")});
  const F time_range = uni(std::vector<F>{
      cat(eps(-0.3f), uni(cat(range_from, k.sep), cat(range_since, k.sep, range_las)), range_time, k.sep,
          uni(cat(range_to, k.sep), cat(range_until, k.sep, range_las)), range_time, k.punct),
      cat(eps(-0.4f), range_from, k.sep, range_hour, k.sep, range_to, k.sep, range_hour, k.sep,
          k.said(uni(acc("horas"), cross("h", "horas"))), k.punct),
      cat(eps(-0.3f), k.said(optimize(cat(range_clock, range_dash, range_clock))), k.punct)});
  // A fraction of "partes" (or "parte") is said with the feminine ordinal the noun asks
  // for (RAE, Gramática 21.5: "2/3 partes" dos terceras partes, "1/4 parte" una cuarta parte).
  std::vector<std::pair<std::string, std::string>> part_fractions;
  for (long d = 3; d <= 10; ++d)
    for (long n = 1; n < d; ++n)
      part_fractions.emplace_back(std::to_string(n) + "/" + std::to_string(d),
                                  feminine(n) + " " + agree(ordinal(d, false), true, n > 1));
  const F parts = k.name(uni(std::vector<F>{acc("partes"), acc("parte")}));
  const F dotted_time = uni(cat(k.name(uni(acc("las"), acc("Las"))), k.sep, k.said(table(dotted_las))),
                            cat(k.name(uni(acc("la"), acc("La"))), k.sep, k.said(table(dotted_la))));
  static const char *const MONTHS[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto",
                                       "septiembre", "octubre", "noviembre", "diciembre"};
  std::vector<std::pair<std::string, std::string>> month_day, years_said;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= DAYS_IN_MONTH[m - 1]; ++d) {
      const std::string said = day_word(d) + " de " + MONTHS[m - 1];
      std::string capital = MONTHS[m - 1];
      capital[0] = static_cast<char>(capital[0] - 32);
      for (const std::string &name : {std::string(MONTHS[m - 1]), capital})
        month_day.emplace_back(name + " " + std::to_string(d), said);
    }
  for (int y = 1900; y <= 2099; ++y) years_said.emplace_back(std::to_string(y), cardinal(y));
  // An hour of two digits and its minutes with a period between are a time anywhere ("17.30"
  // diecisiete y media, "09.45"), as timetables write it.
  std::vector<std::pair<std::string, std::string>> dotted_two;
  for (int h = 0; h < 24; ++h)
    for (int m = 0; m < 60; ++m)
      dotted_two.emplace_back(pad2(h) + "." + pad2(m), clock_said(h, m));
  // A time with seconds is said with its units ("10:30:05" diez horas treinta minutos y cinco
  // segundos).
  std::vector<std::pair<std::string, std::string>> hms_h, hms_m, hms_s;
  for (int h = 0; h < 24; ++h) {
    const std::string said = h == 1 ? "una hora" : (h == 21 ? "veintiuna" : cardinal(h)) + std::string(" horas");
    hms_h.emplace_back(std::to_string(h), said);
    if (h < 10) hms_h.emplace_back(pad2(h), said);
  }
  for (int m = 0; m < 60; ++m) {
    hms_m.emplace_back(":" + pad2(m), m == 1 ? " un minuto" : " " + cardinal(m) + " minutos");
    hms_s.emplace_back(":" + pad2(m), m == 1 ? " y un segundo" : " y " + cardinal(m) + " segundos");
  }
  const F hms = k.said(optimize(cat(table(hms_h), table(hms_m), table(hms_s))));
  const F f_units = k.said(table({{"t", "toneladas"}, {"h", "horas"}, {"ha", "hectáreas"}, {"kcal", "kilocalorías"}}));
  // Millions and thousands of a currency: the count before "millones" and "mil" loses its
  // "o" as before any masculine noun ("21 millones de euros" veintiún millones de euros,
  // "31 mil €" treinta y un mil euros), the symbol said as the currency's plural.
  // (Said tokens all: the reading must be cheaper than the amount read as money.)
  const auto kept = [&k](std::initializer_list<const char *> ws) {
    std::vector<F> fs;
    for (const char *w : ws) fs.push_back(acc(w));
    return k.said(uni(fs));
  };
  const F currency = uni(kept({"euros", "dólares", "libras", "pesos"}),
                         k.said(table({{"\u20AC", "euros"}, {"EUR", "euros"}, {"$", "dólares"}, {"USD", "dólares"},
                                       {"US$", "dólares"}, {"\u00A3", "libras"}})));
  const F scaled_money = uni(cat(kept({"millones", "millón"}), k.sep, kept({"de"}), k.sep, currency),
                             cat(kept({"mil"}), k.sep, currency));
  // The part of the day after a time of the twelve-hour clock, as it is said (RAE, DPD
  // "a. m."): from eight in the evening "de la noche", noon "del mediodía", midnight "de la
  // noche" and the small hours "de la madrugada"; the other hours keep "de la tarde" and "de
  // la mañana" of the listed abbreviations.
  const auto part_of_day = [](std::initializer_list<int> hours, const char *mark, const char *said) {
    std::vector<std::pair<std::string, std::string>> times;
    for (int h : hours)
      for (int m = -1; m < 60; ++m) {
        const std::string hour = h == 1 ? "una" : cardinal(h);
        if (m < 0) times.emplace_back(std::to_string(h), hour);
        else
          times.emplace_back(std::to_string(h) + ":" + (m < 10 ? "0" : "") + std::to_string(m),
                             m == 0 ? hour
                                    : hour + " y " + (m == 15 ? std::string("cuarto")
                                                      : m == 30 ? std::string("media") : cardinal(m)));
      }
    const std::string dotted = std::string(mark) + ". m.", tight = std::string(mark) + ".m.";
    return cat(table(times), del(" "), ins(" "),
               uni(std::vector<F>{cross(dotted, said), cross(tight, said)}));
  };
  const F day_part = k.said(optimize(uni(std::vector<F>{part_of_day({8, 9, 10, 11}, "p", "de la noche"),
                                                        part_of_day({12}, "p", "del mediodía"),
                                                        part_of_day({12}, "a", "de la noche"),
                                                        part_of_day({1, 2, 3, 4, 5}, "a", "de la madrugada")})));
  // Nine digits written whole after a word that names a telephone ("Móvil: 612345678", "tel.
  // 912345678", "llama al 612345678") are a telephone number, said digit by digit as one group,
  // as after a country code; elsewhere they stay a number.
  std::vector<F> phone_names;
  for (const char *w : {"teléfono", "Teléfono", "móvil", "Móvil", "celular", "Celular", "fax", "Fax", "WhatsApp",
                        "whatsapp", "Whatsapp", "número", "Número"})
    phone_names.push_back(acc(w));
  const F colon = opt(acc(":"));
  const F phone_word = uni(k.name(cat(uni(phone_names), colon)),
                           k.said(cat(table({{"tel.", "teléfono"}, {"Tel.", "teléfono"}, {"tfno.", "teléfono"},
                                             {"Tfno.", "teléfono"}, {"telf.", "teléfono"}, {"Telf.", "teléfono"},
                                             {"tlf.", "teléfono"}, {"Tlf.", "teléfono"}, {"móv.", "móvil"},
                                             {"Móv.", "móvil"}}),
                                      colon)));
  std::vector<F> calls;
  for (const char *w : {"llama", "Llama", "llámame", "Llámame", "llámanos", "Llámanos", "llame", "Llame", "llamar",
                        "Llamar", "llamen", "Llamen", "marca", "Marca", "marque", "Marque"})
    calls.push_back(acc(w));
  const F call = cat(k.name(uni(calls)), k.sep, k.name(acc("al")));
  static const char *const digit_words[] = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
  std::vector<std::pair<std::string, std::string>> first;
  for (int d = 6; d <= 9; ++d) first.emplace_back(std::to_string(d), digit_words[d]);
  const F whole_phone = k.said(cat(table(first), ins(" "), k.digits(8)));
  // The emergency and service numbers of three digits after a word that calls them or names
  // them ("Llama al 112", "Urgencias: 112", "el 911") are said digit by digit, as they are
  // dialled; elsewhere they stay numbers ("112 personas").
  std::vector<F> services;
  for (const char *w : {"Emergencias", "emergencias", "Urgencias", "urgencias", "Policía", "policía", "Bomberos",
                        "bomberos", "Ambulancia", "ambulancia", "Emergencia", "emergencia"})
    services.push_back(acc(w));
  const F service = k.name(cat(uni(services), colon));
  std::vector<std::pair<std::string, std::string>> emergency;
  for (const char *n : {"112", "911", "091", "092", "062", "061", "080", "085", "016", "010", "012", "060", "066",
                        "088", "065", "089", "123", "132", "133", "105", "107", "100"}) {
    std::string said;
    for (const char *c = n; *c; ++c) said += std::string(said.empty() ? "" : " ") + digit_words[*c - '0'];
    emergency.emplace_back(n, said);
  }
  const F emergency_number = k.said(table(emergency));
  // Before a masculine noun a masculine ordinal ending in primero or tercero loses its "o"
  // (RAE, Gramática 21.4: "1.º piso" primer piso, "21.º aniversario" vigésimo primer
  // aniversario); before anything else it stays whole ("el 1.º de la lista").
  std::vector<std::pair<std::string, std::string>> short_ordinals;
  for (long n = 1; n < 1000; ++n) {
    const std::string full = ordinal(n, false), cut = ordinal(n, true);
    if (cut == full) continue;
    for (const char *dot : {".", ""}) short_ordinals.emplace_back(std::to_string(n) + dot + "\u00BA", cut);
    if (n <= 100) short_ordinals.emplace_back(std::to_string(n) + "\u00B0", cut);  // ("3° lugar", the degree sign for º)
  }
  // Ordinals from a thousand to below a million and the whole millions, every word agreeing
  // with the indicator ("1700.º" milésimo septingentésimo, "4000.ª" cuatromilésima, "1500.as"
  // milésimas quingentésimas, "1001.er" milésimo primer, "1.000.000.º" millonésimo), the
  // groups of digits apart by a period or not.
  std::vector<F> big_ordinals;
  {
    struct Mark { std::vector<const char *> forms; bool fem, plural, cut; };
    const std::vector<Mark> marks = {{{"\u00BA"}, false, false, false}, {{"\u00AA"}, true, false, false},
                                     {{"os"}, false, true, false},       {{"as"}, true, true, false},
                                     {{"er", "\u1D49\u02B3"}, false, false, true}};
    for (const Mark &mk : marks) {
      std::vector<std::pair<std::string, std::string>> millions, thousands, rest;
      for (long g = 1; g < 1000; ++g) {
        millions.emplace_back(std::to_string(g), agree(ordinal(g * 1000000, false), mk.fem, mk.plural));
        thousands.emplace_back(std::to_string(g), agree(ordinal(g * 1000, false), mk.fem, mk.plural));
      }
      for (long g = 0; g < 1000; ++g) {
        // (the short form only where the last words end in primero or tercero)
        if (mk.cut && (g % 10 != 1 && g % 10 != 3)) continue;
        rest.emplace_back(pad3(g), g == 0 ? std::string() : " " + agree(ordinal(g, mk.cut), mk.fem, mk.plural));
      }
      std::vector<F> forms;
      for (const char *f : mk.forms) forms.push_back(del(f));
      const F dot = opt(del(".")), end = cat(dot, uni(forms));
      // (the millions whole only: "3000000.º" tresmillonésimo)
      big_ordinals.push_back(uni(cat(table(thousands), dot, table(rest), end),
                                 cat(table(millions), dot, del("000"), dot, del("000"), end)));
    }
  }
  // A fraction of any numerator below a thousand (RAE, Gramática 21.5): over a denominator
  // with a partitive of its own the count agrees as before a masculine noun and the partitive
  // takes the plural from zero and two ("0/25" cero veinticincoavos, "1/20000" un
  // veintemilésimo, "101/1000" ciento un milésimos); over any other up to 9999 "sobre" ("5/1001"
  // cinco sobre mil uno). A little dearer than the listed fractions and dates ("3/2024").
  std::vector<std::pair<std::string, std::string>> over_one, over_many, over_other, numer_many, numer_said;
  for (long d = 2; d < 10000; ++d) {
    const std::string den = denominator(d);
    if (!den.empty()) {
      over_one.emplace_back("/" + std::to_string(d), " " + den);
      over_many.emplace_back("/" + std::to_string(d), " " + den + "s");
    } else if (d > 100 && d < 1000) {
      over_other.emplace_back("/" + std::to_string(d), " sobre " + cardinal(d));
    }
  }
  // (from a thousand the thousands and the rest, one after the other: "5/1001" ... mil uno)
  std::vector<std::pair<std::string, std::string>> other_thousands, other_rest;
  for (long t = 1; t < 10; ++t) other_thousands.emplace_back("/" + std::to_string(t), " sobre " + cardinal(t * 1000));
  for (long r = 1; r < 1000; ++r) other_rest.emplace_back(pad3(r), " " + cardinal(r));
  // (and the round thousands and millions above: "1/21000" un veintiunmilésimo)
  // (the counts up to a hundred and the round hundreds: "1/21000", "1/300000")
  for (long scale : {1000L, 1000000L})
    for (long m = scale == 1000 ? 10 : 1; m < 1000; ++m) {
      const long v = scale * m;
      if ((m > 100 && m % 100 != 0) || denominator(v).empty()) continue;
      over_one.emplace_back("/" + std::to_string(v), " " + denominator(v));
      over_many.emplace_back("/" + std::to_string(v), " " + denominator(v) + "s");
    }
  for (long n = 0; n < 1000; ++n) {
    if (n != 1) numer_many.emplace_back(std::to_string(n), n == 0 ? cardinal(0) : before_noun(n));
    numer_said.emplace_back(std::to_string(n), cardinal(n));
  }
  const F minus_sign = opt(uni(cross("-", "menos "), cross("\u2212", "menos ")));
  const F any_fraction = k.said(optimize(cat(minus_sign, uni(std::vector<F>{cat(cross("1", "un"), table(over_one)),
                                                                            cat(table(numer_many), table(over_many)),
                                                                            cat(table(numer_said), uni(table(over_other),
                                                                                cat(table(other_thousands), table(other_rest))))}))));
  // A fraction before a unit is a part of one unit, said with "de" and the unit in the
  // singular ("3/4 km" tres cuartos de kilómetro, "2 3/4 km" dos y tres cuartos de kilómetro);
  // a half is said as the adjective it is, agreeing with the unit ("1/2 kg" medio kilogramo,
  // "1/2 h" media hora, "2 1/2 h" dos horas y media, "1 1/2 kg" un kilogramo y medio).
  std::vector<std::pair<std::string, std::string>> parts_of, whole_y, one_m, one_f, many_m, many_f, sing_of,
      counts_m, counts_f;
  for (long d = 3; d <= 12; ++d)
    for (long n = 1; n < d; ++n) parts_of.emplace_back(std::to_string(n) + "/" + std::to_string(d), fraction_said(n, d));
  for (long n : {1L, 3L})
    parts_of.emplace_back(std::to_string(n) + "/4", fraction_said(n, 4));
  for (const auto &[f, n, d] : VULGAR_FRACTIONS)
    if (d != 2) parts_of.emplace_back(f, fraction_said(n, d));
  for (long w = 1; w < 100; ++w) {
    whole_y.emplace_back(std::to_string(w), cardinal(w) + " y ");
    if (w > 1) {
      counts_m.emplace_back(std::to_string(w), before_noun(w));
      counts_f.emplace_back(std::to_string(w), feminine(w));
    }
  }
  const std::vector<std::string> &fem_units = feminine_units();
  for (const auto &[w, names] : units()) {
    if (w == "%" || w[0] == '/' || w.find("\u20AC") != std::string::npos || w.find("\u00B0") != std::string::npos ||
        w.find("\u00BA") != std::string::npos)
      continue;
    const bool fem = std::find(fem_units.begin(), fem_units.end(), w) != fem_units.end();
    sing_of.emplace_back(w, "de " + names.first);
    (fem ? one_f : one_m).emplace_back(w, names.first);
    (fem ? many_f : many_m).emplace_back(w, names.second);
  }
  const F space = uni(del(" "), del("\u00A0")), half = uni(del("1/2"), del("\u00BD"));
  const F unit_gap = cat(opt(space), ins(" "));
  const F part_of_unit = k.said(optimize(uni(std::vector<F>{
      cat(opt(cat(table(whole_y), uni(space, eps()))), table(parts_of), unit_gap, table(sing_of)),
      cat(half, unit_gap, uni(cat(ins("medio "), table(one_m)), cat(ins("media "), table(one_f)))),
      cat(del("1"), opt(space), half, unit_gap,
          uni(cat(ins("un "), table(one_m), ins(" y medio")), cat(ins("una "), table(one_f), ins(" y media")))),
      cat(table(counts_m), opt(space), half, unit_gap, table(many_m), ins(" y medio")),
      cat(table(counts_f), opt(space), half, unit_gap, table(many_f), ins(" y media"))})));
  // Hours, minutes and seconds written with their units are said with "y" before the last
  // ("3 h 20 min 10 seg" tres horas veinte minutos y diez segundos, "2 h 30 min" dos horas y
  // treinta minutos).
  std::vector<std::pair<std::string, std::string>> span_h, span_m, span_s;
  for (long n = 0; n < 100; ++n) {
    const std::string d = std::to_string(n);
    const std::string hours = n == 1 ? "una hora" : feminine(n) + " horas";
    const std::string mins = n == 1 ? "un minuto" : before_noun(n) + " minutos";
    const std::string secs = n == 1 ? "un segundo" : before_noun(n) + " segundos";
    for (const char *u : {" h", "h"}) span_h.emplace_back(d + u, hours);
    for (const char *u : {" min", "min", " min.", "min."}) span_m.emplace_back(d + u, mins);
    for (const char *u : {" s", "s", " seg", "seg", " seg.", "seg.", " s."}) span_s.emplace_back(d + u, secs);
  }
  const F next = cat(space, ins(" "));
  const F time_span = k.said(optimize(uni(cat(table(span_h), next, ins("y "), table(span_m)),
                                          cat(opt(cat(table(span_h), next)), table(span_m), next, ins("y "), table(span_s)))));
  // A handle after "@" is spelled letter by letter, its digits and underscore by name ("@juan"
  // arroba j u a n, "@ana_22" arroba a n a guion bajo dos dos), as German reads it; a power
  // written with "^" between two numbers is "elevado a" ("2^3" dos elevado a tres).
  std::vector<std::pair<std::string, std::string>> handle_signs, powers_base, powers_exp;
  for (char c = 'a'; c <= 'z'; ++c) {
    handle_signs.emplace_back(std::string(1, c), std::string(" ") + c);
    handle_signs.emplace_back(std::string(1, static_cast<char>(c - 32)), std::string(" ") + c);
  }
  for (int d = 0; d < 10; ++d) handle_signs.emplace_back(std::to_string(d), " " + cardinal(d));
  handle_signs.emplace_back("_", " guion bajo");
  for (long n = 0; n < 1000; ++n) {
    powers_base.emplace_back(std::to_string(n), cardinal(n));
    powers_exp.emplace_back(std::to_string(n), " elevado a " + cardinal(n));
  }
  const F handle = k.said(cat(cross("@", "arroba"), table(handle_signs), star(table(handle_signs))));
  const F power = k.said(optimize(cat(opt(cross("-", "menos ")), table(powers_base), del("^"), table(powers_exp))));
  const F ordinal_nouns = listed({"piso", "puesto", "lugar", "premio", "aniversario", "capítulo", "curso", "año",
                                  "día", "paso", "intento", "nivel", "grado", "trimestre", "semestre", "acto",
                                  "volumen", "tomo", "congreso", "festival", "encuentro", "concurso", "clasificado",
                                  "ministro", "secretario", "ciclo", "mundo", "plano", "párrafo", "artículo",
                                  "apartado", "round", "set", "tiempo", "hijo", "nieto", "cumpleaños", "mes"});
  // The degree sign written against a number alone stands for the ordinal indicator, as a
  // keyboard without º gives it ("35°" trigesimoquinto); a temperature keeps its scale ("35 °C").
  std::vector<std::pair<std::string, std::string>> degree_ordinals;
  for (long n = 1; n <= 100; ++n) degree_ordinals.emplace_back(std::to_string(n) + "\u00B0", ordinal(n, false));
  return uni(std::vector<F>{cat(eps(-0.3f), k.said(table(short_ordinals)), k.sep, ordinal_nouns, k.punct),
                            cat(k.ordinal(optimize(uni(big_ordinals))), k.punct),
                            cat(eps(-0.3f), k.said(big_number()), k.punct),
                            cat(eps(-0.3f), handle, k.punct),
                            cat(eps(-0.3f), power, k.punct),
                            cat(eps(0.02f), any_fraction, k.punct),
                            cat(eps(-0.3f), part_of_unit, k.punct),
                            cat(eps(-0.3f), time_span, k.punct),
                            cat(eps(-0.2f), k.said(table(degree_ordinals)), k.punct),
                            cat(eps(-0.3f), day_part, k.punct),
                            cat(eps(-0.3f), uni(phone_word, call), k.sep, whole_phone, k.punct),
                            cat(eps(-0.3f), uni(std::vector<F>{call, service, phone_word}), k.sep, emergency_number,
                                k.punct),
                            cat(eps(-0.3f), article, k.sep, k.day_month("/", day_word), k.punct),
                            cat(eps(-0.3f), weekday, k.sep, k.day_month("/", day_word), k.punct),
                            cat(eps(-0.3f), uni(m_num, m_big), k.sep, masc_nouns, k.punct),
                            cat(eps(-0.35f), m_num, k.sep, scaled_money, k.punct),
                            // Sizes with "x" between them ("2 x 3 m" dos por tres metros).
                            cat(eps(-0.3f), k.said(k.number(1000)), k.sep, k.said(cross("x", "por"))),
                            cat(eps(-0.3f), f_num, k.sep, fem_nouns, k.punct),
                            cat(eps(-0.3f), f_big, k.sep, uni(fem_nouns, f_units), k.punct),
                            cat(eps(-0.29f), m_num, k.sep, masc_any, k.punct),
                            cat(eps(-0.3f), k.said(percent_count), k.punct),
                            cat(eps(-0.3f), m_num, k.sep, k.name(millions_of), k.sep, k.said(table(unit_plurals)), k.punct),
                            cat(eps(-0.295f), m_num, k.sep, masc_ista, k.punct),
                            cat(eps(-0.29f), f_num, k.sep, fem_any, k.punct),
                            cat(eps(-0.29f), f_big, k.sep, fem_any, k.punct),
                            cat(eps(-0.3f), full_hour, k.punct),
                            cat(eps(-0.3f), dotted_time, k.punct),
                            cat(eps(-0.25f), k.said(table(dotted_two)), k.punct),
                            // A month before its day, as the Americas write it ("mayo 7" siete de
                            // mayo, "mayo 7 2024" ... de dos mil veinticuatro).
                            cat(eps(-0.3f), k.said(cat(table(month_day),
                                                       opt(cat(opt(del(",")), del(" "), ins(" de "), table(years_said))))),
                                k.punct),
                            // Digits grouped three and four by a hyphen are a telephone number
                            // read digit by digit ("487-6921"), never a range.
                            cat(eps(-0.35f), k.said(cat(k.digits(3), cross("-", ", "), k.digits(4))), k.punct),
                            cat(eps(-0.3f), hms, k.punct),
                            time_range,
                            cat(eps(-0.3f), k.said(table(part_fractions)), k.sep, parts, k.punct),
                            cat(eps(-0.3f), century, k.sep, k.said(table(centuries)), k.punct),
                            cat(eps(-0.3f), name, k.sep, k.said(table(regnal)), k.punct),
                            cat(eps(-0.3f), ruler, k.sep, k.said(table(regnal_lower)), k.punct)});
}
}  // namespace

Lang spanish() {
  Lang L;
  L.code = "es";
  L.cardinal = cardinal;
  L.thousands_sep = ".";
  // and the space the RAE writes between groups of a number of five digits and more
  // ("12 500", "1 000 000"), also a fixed or narrow one.
  L.thousands_more = {" ", "\u00A0", "\u202F"};
  L.millions = true;
  L.billions = true;
  L.billion_joiner = " millones";
  L.decimal_sep = ",";
  L.minus = "menos";
  L.point = "coma";
  L.digits = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
  L.money_trim_zeros = true;
  L.currencies = {{"\u20AC", true, "euro", "euros", "céntimo", "céntimos"},
                  {"\u20AC", false, "euro", "euros", "céntimo", "céntimos"},
                  {"EUR", true, "euro", "euros", "céntimo", "céntimos"},
                  {"EUR", false, "euro", "euros", "céntimo", "céntimos"},
                  {"euros", true, "euro", "euros", "céntimo", "céntimos"},
                  {"$", false, "dólar", "dólares", "centavo", "centavos"},
                  {"US$", false, "dólar", "dólares", "centavo", "centavos"},
                  {"USD", false, "dólar", "dólares", "centavo", "centavos"},
                  {"USD", true, "dólar", "dólares", "centavo", "centavos"},
                  {"\u00A3", false, "libra", "libras", "penique", "peniques", true},
                  {"\u00A5", false, "yen", "yenes", "", ""},
                  // The symbol after the amount as Spain writes every one ("25 $", "10 £").
                  {"$", true, "dólar", "dólares", "centavo", "centavos"},
                  {"\u00A3", true, "libra", "libras", "penique", "peniques", true},
                  // The pesos of the Americas by their codes ("MXN 500", "500 MXN").
                  {"MXN", false, "peso mexicano", "pesos mexicanos", "centavo", "centavos"},
                  {"MXN", true, "peso mexicano", "pesos mexicanos", "centavo", "centavos"},
                  // (after the amount only: each currency before it holds a copy of the number machine)
                  {"ARS", true, "peso argentino", "pesos argentinos", "centavo", "centavos"},
                  {"COP", true, "peso colombiano", "pesos colombianos", "centavo", "centavos"},
                  {"CLP", true, "peso chileno", "pesos chilenos", "centavo", "centavos"}};
  // The codes of ISO 4217 and the symbols of other currencies, in capitals or small letters as
  // they are typed, after the amount ("2 chf" dos francos suizos, "300 kr" trescientas coronas);
  // the symbols written before it too ("₩500" quinientos wones), with the names of the
  // currencies already read so where there are ("us$", "eur", "usd" after the amount).
  struct Named { std::vector<const char *> forms; const char *one, *many, *minor_one, *minor_many; bool fem, before; };
  const std::vector<Named> more = {
      {{"CHF", "chf", "Fr."}, "franco suizo", "francos suizos", "céntimo", "céntimos", false, false},
      {{"HKD", "hkd", "HK$"}, "dólar de hong kong", "dólares de hong kong", "centavo", "centavos", false, false},
      {{"Rs", "rs", "Rs.", "rs.", "INR", "inr", "\u20B9"}, "rupia", "rupias", "", "", true, false},
      {{"kr", "Kr"}, "corona", "coronas", "", "", true, false},
      {{"SEK", "sek"}, "corona sueca", "coronas suecas", "", "", true, false},
      {{"NOK", "nok"}, "corona noruega", "coronas noruegas", "", "", true, false},
      {{"DKK", "dkk"}, "corona danesa", "coronas danesas", "", "", true, false},
      {{"\u20A1", "CRC", "crc"}, "colón", "colones", "céntimo", "céntimos", false, false},
      {{"\u20A9", "KRW", "krw"}, "won", "wones", "", "", false, false},
      {{"\u00A5", "JPY", "jpy"}, "yen", "yenes", "", "", false, false},
      {{"\u20A7", "ESP", "esp", "pta", "ptas", "Pta", "Ptas"}, "peseta", "pesetas", "céntimo", "céntimos", true, false},
      {{"GBP", "gbp"}, "libra esterlina", "libras esterlinas", "penique", "peniques", true, false},
      {{"eur", "Eur"}, "euro", "euros", "céntimo", "céntimos", false, false},
      {{"usd", "us$"}, "dólar", "dólares", "centavo", "centavos", false, false},
      {{"mxn", "MN"}, "peso mexicano", "pesos mexicanos", "centavo", "centavos", false, false},
      {{"ars"}, "peso argentino", "pesos argentinos", "centavo", "centavos", false, false},
      {{"cop"}, "peso colombiano", "pesos colombianos", "centavo", "centavos", false, false},
      {{"clp"}, "peso chileno", "pesos chilenos", "centavo", "centavos", false, false},
      {{"\u20BD", "RUB", "rub"}, "rublo", "rublos", "", "", false, false},
      {{"CNY", "cny", "RMB", "rmb"}, "yuan", "yuanes", "", "", false, false},
      {{"BRL", "brl", "R$"}, "real", "reales", "centavo", "centavos", false, false},
      {{"PEN", "pen", "S/"}, "sol", "soles", "céntimo", "céntimos", false, false},
      {{"\u20BA", "TRY", "try"}, "lira", "liras", "", "", true, false},
      {{"CAD", "cad", "C$"}, "dólar canadiense", "dólares canadienses", "centavo", "centavos", false, false},
      {{"AUD", "aud", "A$"}, "dólar australiano", "dólares australianos", "centavo", "centavos", false, false},
      // (before the amount the symbols only: each currency there holds a copy of the number machine)
      {{"\u20A9"}, "won", "wones", "", "", false, true},
      {{"\u20A1"}, "colón", "colones", "céntimo", "céntimos", false, true},
      {{"\u20A7"}, "peseta", "pesetas", "céntimo", "céntimos", true, true},
      {{"\u20B9"}, "rupia", "rupias", "", "", true, true},
      {{"us$", "u$s"}, "dólar", "dólares", "centavo", "centavos", false, true},
      {{"CHF", "chf", "Fr."}, "franco suizo", "francos suizos", "céntimo", "céntimos", false, true}
      // (R$, HK$ and the other symbols of the codes are read after the amount only)
      };
  for (const Named &c : more)
    for (const char *form : c.forms)
      L.currencies.push_back({form, !c.before, c.one, c.many, c.minor_one, c.minor_many, c.fem});
  // "2,5 millones de €": the scale word, "de" and the currency.
  L.money_scales = {{"millones de", "millones de"}, {"mill. de", "millones de"},
                    // and the scale word after the amount without "de", as the press of the
                    // Americas writes it ("$3 millones", "US$2,5 millones")
                    {"millones", "millones de"},
                    // and the larger scale words, the thousands of millions and the billions (10^12)
                    {"mil millones de", "mil millones de"}, {"mil millones", "mil millones de"},
                    {"billones de", "billones de"}, {"billones", "billones de"}};
  // Decimals are said as numbers after the comma (RAE: 3,14 "tres coma catorce").
  L.decimal_as_number = true;
  L.months = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre",
              "octubre", "noviembre", "diciembre"};
  for (int m = 0; m < 12; ++m) L.month_forms.emplace_back(L.months[static_cast<size_t>(m)], m + 1);
  // and the RAE's short forms ("15 may. 2024"; "set." is the American September)
  for (const auto &[form, m] : std::vector<std::pair<const char *, int>>{
           {"ene.", 1}, {"feb.", 2}, {"mar.", 3}, {"abr.", 4}, {"may.", 5}, {"jun.", 6}, {"jul.", 7}, {"ago.", 8},
           {"sep.", 9}, {"sept.", 9}, {"set.", 9}, {"oct.", 10}, {"nov.", 11}, {"dic.", 12}})
    L.month_forms.emplace_back(form, m);
  // A year of two digits after "del" ("05/05/24": cinco de mayo del veinticuatro).
  L.two_digit_years = true;
  L.short_year_of = "del";
  // Times with a period, as the RAE also writes them, before "h" ("9.30 h").
  L.clock_dot = true;
  L.day = day_word;
  L.context = context;
  L.year = [](int y) { return cardinal(y); };
  L.clock = clock_said;
  L.money_decimal_alt = ".";  // $12.50 as written in the Americas
  L.numeric_dmy = true;
  L.name_dmy = true;
  L.date_of = "de";
  L.before_noun = before_noun;
  // Ordinal indicators: "1.º" "1.ª", the plural ".os" ".as", the short ".er" ("1.er piso"),
  // with or without the period.
  for (long n = 1; n < 1000; ++n) {
    const std::string d = std::to_string(n);
    const std::string m = ordinal(n, false);
    for (const char *dot : {".", ""}) {
      L.ordinals.emplace_back(d + dot + "\u00BA", m);
      L.ordinals.emplace_back(d + dot + "\u00AA", agree(m, true, false));
      L.ordinals.emplace_back(d + dot + "os", agree(m, false, true));
      L.ordinals.emplace_back(d + dot + "as", agree(m, true, true));
      const long last = n % 10;
      if (last == 1 || last == 3) {
        L.ordinals.emplace_back(d + dot + "er", ordinal(n, true));
        L.ordinals.emplace_back(d + dot + "\u1D49\u02B3", ordinal(n, true));
      }
    }
  }
  // The ordinal's last letters as chats and the Americas write them ("1ro" primero, "2do"
  // segundo, "3ra" tercera, "5to" quinto, "7mo" séptimo, "10mo" décimo).
  for (long n = 1; n < 100; ++n) {
    const std::string m = ordinal(n, false);
    const std::string last = m.substr(m.rfind(' ') == std::string::npos ? 0 : m.rfind(' ') + 1);
    const std::string end = last.substr(last.size() - 2, 1);  // the consonant before the final o
    L.ordinals.emplace_back(std::to_string(n) + end + "o", m);
    L.ordinals.emplace_back(std::to_string(n) + end + "a", agree(m, true, false));
  }
  // Every denominator (the numerator from 1 to 19 up to twenty, where "25/12" is a date, and
  // to 99 above): "1/25" un veinticincoavo, "7/100" siete centésimos, "21/100" veintiún
  // centésimos, "1/4000" un cuatromilésimo, "3/157" tres sobre ciento cincuenta y siete; the
  // numerator up to 19 over a denominator that is no round hundred above 100).
  for (long d = 2; d <= 20; ++d)
    for (long n = 1; n < 20; ++n) L.fractions.emplace_back(std::to_string(n) + "/" + std::to_string(d), fraction_said(n, d));
  for (long d = 21; d <= 1000; ++d)
    for (long n = 1; n < (d < 100 || d % 100 == 0 ? 100 : 20); ++n)
      L.fractions.emplace_back(std::to_string(n) + "/" + std::to_string(d), fraction_said(n, d));
  for (long d : {2000L, 3000L, 4000L, 5000L, 6000L, 7000L, 8000L, 9000L, 10000L, 100000L, 1000000L})
    for (long n = 1; n < 100; ++n) L.fractions.emplace_back(std::to_string(n) + "/" + std::to_string(d), fraction_said(n, d));
  // A whole number and a fraction are joined by "y" whatever the denominator: "2 1/2" dos y
  // medio, "7 3/10" siete y tres décimos; the half after a whole is "medio".
  const auto part = [](long n, long d) { return n == 1 && d == 2 ? std::string("medio") : fraction_said(n, d); };
  for (long w = 1; w < 100; ++w)
    for (long d = 2; d <= 12; ++d)
      for (long n = 1; n < d; ++n)
        L.fractions.emplace_back(std::to_string(w) + " " + std::to_string(n) + "/" + std::to_string(d),
                                 cardinal(w) + " y " + part(n, d));
  // The fraction characters ("½" un medio, "⅗" tres quintos, "2½": dos y medio).
  for (const auto &[f, n, d] : VULGAR_FRACTIONS) {
    L.fractions.emplace_back(f, fraction_said(n, d));
    for (long w = 1; w < 100; ++w) {
      L.fractions.emplace_back(std::to_string(w) + f, cardinal(w) + " y " + part(n, d));
      L.fractions.emplace_back(std::to_string(w) + " " + f, cardinal(w) + " y " + part(n, d));
    }
  }
  // A decimal point as the Americas write it ("3.14": tres punto catorce), where the digits
  // after it are no group of thousands.
  L.decimal_alt = ".";
  L.point_alt = "punto";
  L.at_word = "arroba";
  L.dot_word = "punto";
  L.slash_word = "barra";
  L.colon_word = "dos puntos";
  L.mail_digits = true;
  L.mail_signs = {{"_", "guion bajo"}, {"-", "guion"}, {"+", "más"}};
  L.url_signs = {{"?", "signo de interrogación"}, {"=", "igual"}, {"&", "ampersand"}, {"#", "almohadilla"},
                 {"~", "virgulilla"}, {"%", "por ciento"}};
  // Telephone numbers: "+34 912 345 678", and nine digits opening with 6, 7, 8 or 9 in the
  // groups Spain writes them in ("612 345 678", "912 34 56 78", "91 123 45 67"); written
  // whole without a "+34" they stay a number.
  // A dash between two numbers or two times is "a" ("10-20 kg" diez a veinte kilogramos,
  // "9:00-14:00" nueve a catorce, a score "2-1" dos a uno).
  L.range_word = "a";
  L.phone_plus = "más";
  // The groups are said apart by commas, so that a voice pauses between them as a number is
  // dictated (the default `Lang::phone_gap`).
  L.phone_code_number = true;
  L.phone_first = "6789";
  L.phone_shapes = {{3, 3, 3}, {3, 2, 2, 2}, {2, 3, 2, 2}};
  L.clock_suffix = "h";
  // "horas" after a time of the 24-hour clock, as the RAE writes it: the minutes said as a
  // number ("14:30 horas" catorce treinta horas, "9:05 horas" nueve cero cinco horas), the
  // full hour alone ("14:00 horas" catorce horas, "1:00 horas" una hora).
  L.clock_word = "horas";
  L.clock_with_word = [](int h, int m) {
    const std::string hour = h == 1 ? "una" : h == 21 ? "veintiuna" : cardinal(h);
    if (m == 0) return hour + (h == 1 ? " hora" : " horas");
    return hour + (m < 10 ? " cero " : " ") + cardinal(m) + " horas";
  };
  // Abbreviations said in full (the RAE's list of the common ones).
  L.whitelist = {{"Sr.", "señor"}, {"Sra.", "señora"}, {"Srta.", "señorita"}, {"Sres.", "señores"},
                 {"Sras.", "señoras"}, {"Dr.", "doctor"}, {"Dra.", "doctora"}, {"Dres.", "doctores"}, {"D.", "don"},
                 {"Dña.", "doña"}, {"D.ª", "doña"}, {"Ud.", "usted"}, {"Uds.", "ustedes"}, {"Vd.", "usted"},
                 {"Vds.", "ustedes"}, {"etc.", "etcétera"}, {"p. ej.", "por ejemplo"}, {"p.ej.", "por ejemplo"},
                 {"núm.", "número"}, {"n.º", "número"}, {"nº", "número"}, {"nro.", "número"}, {"Avda.", "avenida"},
                 {"Av.", "avenida"}, {"avda.", "avenida"}, {"C/", "calle"}, {"c/", "calle"}, {"pág.", "página"},
                 {"págs.", "páginas"}, {"aprox.", "aproximadamente"}, {"tel.", "teléfono"}, {"Tel.", "teléfono"},
                 {"tfno.", "teléfono"}, {"Tfno.", "teléfono"}, {"telf.", "teléfono"}, {"S.A.", "sociedad anónima"},
                 {"S. A.", "sociedad anónima"}, {"S.L.", "sociedad limitada"}, {"S. L.", "sociedad limitada"},
                 {"EE. UU.", "estados unidos"}, {"EE.UU.", "estados unidos"}, {"a. C.", "antes de cristo"},
                 {"d. C.", "después de cristo"}, {"Prof.", "profesor"}, {"Profa.", "profesora"},
                 {"Ing.", "ingeniero"}, {"Lic.", "licenciado"}, {"Lcdo.", "licenciado"}, {"Lcda.", "licenciada"},
                 {"máx.", "máximo"}, {"mín.", "mínimo"}, {"a. m.", "de la mañana"}, {"a.m.", "de la mañana"},
                 {"p. m.", "de la tarde"}, {"p.m.", "de la tarde"}, {"admón.", "administración"},
                 {"apdo.", "apartado"}, {"art.", "artículo"}, {"Bco.", "banco"}, {"cap.", "capítulo"},
                 {"Cía.", "compañía"}, {"dcha.", "derecha"}, {"izq.", "izquierda"}, {"izqda.", "izquierda"},
                 {"dpto.", "departamento"}, {"depto.", "departamento"}, {"Dpto.", "departamento"},
                 {"ej.", "ejemplo"}, {"Excmo.", "excelentísimo"}, {"Excma.", "excelentísima"}, {"fig.", "figura"},
                 {"Gral.", "general"}, {"Ilmo.", "ilustrísimo"}, {"Ilma.", "ilustrísima"}, {"Ltda.", "limitada"},
                 {"Pza.", "plaza"}, {"pza.", "plaza"}, {"P.º", "paseo"}, {"pta.", "puerta"}, {"Sto.", "santo"},
                 {"Sta.", "santa"}, {"s/n", "sin número"}, {"vol.", "volumen"}, {"vols.", "volúmenes"},
                 {"atte.", "atentamente"}, {"Atte.", "atentamente"}, {"a/a", "a la atención"},
                 {"C.P.", "código postal"}, {"C. P.", "código postal"}, {"cf.", "compárese"},
                 {"ed.", "edición"}, {"ss.", "siguientes"}, {"sig.", "siguiente"}, {"Hnos.", "hermanos"},
                 {"Mons.", "monseñor"}, {"Fdo.", "firmado"}, {"V.º B.º", "visto bueno"}, {"Vo. Bo.", "visto bueno"},
                 {"c. c.", "con copia"}, {"c.c.", "con copia"}, {"N. del T.", "nota del traductor"},
                 {"adj.", "adjunto"}, {"ctra.", "carretera"}, {"Ctra.", "carretera"}, {"prov.", "provincia"},
                 {"ene.", "enero"}, {"feb.", "febrero"}, {"abr.", "abril"}, {"jun.", "junio"}, {"jul.", "julio"},
                 {"ago.", "agosto"}, {"sept.", "septiembre"}, {"sep.", "septiembre"}, {"oct.", "octubre"},
                 {"nov.", "noviembre"}, {"dic.", "diciembre"}, {"lun.", "lunes"}, {"miér.", "miércoles"},
                 {"jue.", "jueves"}, {"vie.", "viernes"}, {"sáb.", "sábado"}, {"dom.", "domingo"},
                 {"mié.", "miércoles"}, {"Arq.", "arquitecto"}, {"Mtro.", "maestro"}, {"Mtra.", "maestra"},
                 {"Pdte.", "presidente"}, {"Pdta.", "presidenta"}, {"Rvdo.", "reverendo"}, {"Rvda.", "reverenda"},
                 {"Pbro.", "presbítero"}, {"Hno.", "hermano"}, {"Hna.", "hermana"}, {"S. M.", "su majestad"},
                 {"S.M.", "su majestad"}, {"S. S.", "su santidad"}, {"vda.", "viuda"}, {"Vda.", "viuda"},
                 {"esq.", "esquina"}, {"dto.", "descuento"}, {"cód.", "código"}, {"cta.", "cuenta"},
                 {"dir.", "dirección"}, {"doc.", "documento"}, {"docs.", "documentos"}, {"p.", "página"},
                 {"pp.", "páginas"}, {"v. gr.", "verbigracia"}, {"íd.", "ídem"}, {"ib.", "ibídem"},
                 {"ibid.", "ibídem"}, {"ob. cit.", "obra citada"}, {"op. cit.", "obra citada"},
                 {"P. D.", "posdata"}, {"P.D.", "posdata"}, {"P. S.", "posdata"}, {"Rte.", "remitente"},
                 {"ext.", "extensión"}, {"Ext.", "extensión"}, {"s. f.", "sin fecha"}, {"trad.", "traducción"}, {"Univ.", "universidad"}, {"vs.", "versus"},
                 {"tlf.", "teléfono"}, {"Tlf.", "teléfono"}, {"Telf.", "teléfono"}, {"N.º", "número"},
                 {"Nº", "número"}, {"ntra.", "nuestra"}, {"Ntra.", "nuestra"}, {"ntro.", "nuestro"},
                 {"Ntro.", "nuestro"}, {"Bs. As.", "buenos aires"}, {"coord.", "coordinador"},
                 {"obs.", "observaciones"}, {"pral.", "principal"}, {"ppal.", "principal"}, {"Gob.", "gobierno"},
                 {"Dir.", "director"}, {"Sr. D.", "señor don"}, {"Sra. D.ª", "señora doña"},
                 {"Sra. Dña.", "señora doña"}, {"a. de C.", "antes de cristo"}, {"d. de C.", "después de cristo"},
                 {"aux.", "auxiliar"}, {"bco.", "banco"}, {"col.", "colonia"}, {"Col.", "colonia"},
                 {"C. A.", "compañía anónima"}, {"lib.", "libro"}, {"S. R. L.", "sociedad de responsabilidad limitada"},
                 {"S.R.L.", "sociedad de responsabilidad limitada"}, {"Sdad.", "sociedad"}, {"&", "y"},
                 // More of the list of the Academy's spelling and of letters, addresses and ranks.
                 {"Srs.", "señores"}, {"Dras.", "doctoras"}, {"Profs.", "profesores"}, {"Lics.", "licenciados"},
                 {"Ings.", "ingenieros"}, {"Ldo.", "licenciado"}, {"Lda.", "licenciada"}, {"c/c", "cuenta corriente"},
                 {"dcho.", "derecho"}, {"dcha", "derecha"}, {"izqda", "izquierda"}, {"esc.", "escalera"},
                 {"párr.", "párrafo"}, {"q. e. p. d.", "que en paz descanse"}, {"q.e.p.d.", "que en paz descanse"},
                 {"R. D.", "real decreto"}, {"R.D.", "real decreto"}, {"v.", "véase"}, {"vid.", "véase"},
                 {"Urb.", "urbanización"}, {"urb.", "urbanización"}, {"Edif.", "edificio"}, {"edif.", "edificio"},
                 {"Cd.", "ciudad"}, {"Tte.", "teniente"}, {"Cnel.", "coronel"}, {"Sgto.", "sargento"},
                 {"Cmdte.", "comandante"}, {"Alm.", "almirante"}, {"núms.", "números"},
                 {"nros.", "números"}, {"arts.", "artículos"}, {"caps.", "capítulos"}, {"figs.", "figuras"},
                 {"S.A. de C.V.", "sociedad anónima de capital variable"},
                 {"S. A. de C. V.", "sociedad anónima de capital variable"}, {"Corp.", "corporación"},
                 {"ud.", "usted"}, {"uds.", "ustedes"}, {"vd.", "usted"}, {"vds.", "ustedes"}, {"Dto.", "departamento"},
                 {"Of.", "oficina"}, {"of.", "oficina"}, {"B\u00BA", "barrio"}, {"B.\u00BA", "barrio"}, {"Bo.", "barrio"},
                 {"pje.", "pasaje"}, {"Pje.", "pasaje"}, {"Mpio.", "municipio"}, {"Edo.", "estado"}, {"Del.", "delegación"},
                 {"entlo.", "entresuelo"}, {"fra.", "factura"}, {"Fra.", "factura"}, {"bjo.", "bajo"},
                 {"n.\u00B0", "número"}, {"N.\u00B0", "número"},
                 {"n\u00B0", "número"}, {"N\u00B0", "número"}, {"Nro.", "número"}, {"nro", "número"},
                 {"Avda", "avenida"}, {"avd.", "avenida"}, {"Avd.", "avenida"}, {"Ctra", "carretera"},
                 {"Pº", "paseo"}, {"P.º", "paseo"}, {"Pso.", "paseo"}, {"Ptda.", "partida"}, {"Rda.", "ronda"},
                 {"Trav.", "travesía"}, {"Gta.", "glorieta"}, {"Cjón.", "callejón"}, {"Pol. Ind.", "polígono industrial"},
                 {"Apdo.", "apartado"}, {"hrs.", "horas"}, {"Hrs.", "horas"}, {"seg.", "segundos"},
                 {"aprox", "aproximadamente"}, {"etc", "etcétera"}, {"Sr", "señor"}, {"Sra", "señora"},
                 {"Dr", "doctor"}, {"Dra", "doctora"}, {"Ud", "usted"}, {"Uds", "ustedes"}, {"Srta", "señorita"},
                 {"Dña", "doña"}, {"pág", "página"}, {"tel", "teléfono"}, {"Tel", "teléfono"},
                 {"Emmo.", "eminentísimo"}, {"Rmo.", "reverendísimo"}, {"S. E.", "su excelencia"},
                 {"S.E.", "su excelencia"}, {"SS. MM.", "sus majestades"}, {"AA. VV.", "autores varios"},
                 {"VV. AA.", "varios autores"}, {"CC. OO.", "comisiones obreras"}, {"JJ. OO.", "juegos olímpicos"},
                 {"FF. AA.", "fuerzas armadas"}, {"RR. HH.", "recursos humanos"}, {"Dir. Gral.", "director general"},
                 {"ntra. sra.", "nuestra señora"}, {"Ntra. Sra.", "nuestra señora"}, {"O. M.", "orden ministerial"},
                 {"s. a.", "sin año"}, {"S. S.ª", "su señoría"},
                 {"Rep.", "república"}, {"Sto. Dgo.", "santo domingo"}, {"Cía", "compañía"}, {"cía.", "compañía"},
                 {"Hno", "hermano"}, {"Hnos", "hermanos"}, {"mín", "mínimo"},
                 {"máx", "máximo"}, {"tfno", "teléfono"}, {"tlf", "teléfono"}, {"Tlf", "teléfono"}};
  // A sentence opens with a capital: the abbreviations written in small letters are also
  // read so ("P. ej.", "Aprox.", "Etc."), where the capital form means nothing else; one or
  // two letters ("v.", "p.") are left out, initials of a name with a capital.
  {
    std::vector<std::pair<std::string, std::string>> capitals;
    for (const auto &[form, said] : L.whitelist) {
      if (form.size() <= 2 || form[0] < 'a' || form[0] > 'z') continue;
      std::string up = form;
      up[0] = static_cast<char>(up[0] - 32);
      bool taken = false;
      for (const auto &[f2, s2] : L.whitelist) taken = taken || f2 == up;
      for (const auto &[f2, s2] : capitals) taken = taken || f2 == up;
      if (!taken) capitals.emplace_back(up, said);
    }
    L.whitelist.insert(L.whitelist.end(), capitals.begin(), capitals.end());
  }
  // Titles typed in small letters ("sra. gómez" señora gómez), the part of the day written
  // without its dots ("4:10 pm" de la tarde), the zones of the clock spelled ("cst" c s t) and
  // their offsets said with their sign ("utc-2" u t c menos dos).
  for (const auto &[form, said] : std::vector<std::pair<const char *, const char *>>{
           {"sr.", "señor"}, {"sra.", "señora"}, {"srta.", "señorita"}, {"sres.", "señores"}, {"dr.", "doctor"},
           {"dra.", "doctora"}, {"prof.", "profesor"}, {"lic.", "licenciado"}, {"ing.", "ingeniero"},
           {"p.m", "de la tarde"}, {"a.m", "de la mañana"}, {"p. m", "de la tarde"}, {"a. m", "de la mañana"},
           {"pm", "de la tarde"}, {"am", "de la mañana"}, {"PM", "de la tarde"}, {"AM", "de la mañana"},
           {"P.M.", "de la tarde"}, {"A.M.", "de la mañana"}})
    L.whitelist.emplace_back(form, said);
  for (const char *zone : {"utc", "gmt", "cst", "est", "pst", "mst", "cet", "cest", "edt", "pdt", "cdt", "mdt", "bst",
                           "hst", "clt", "brt"}) {
    std::string up, spelled;
    for (const char *c = zone; *c; ++c) {
      up += static_cast<char>(*c - 32);
      spelled += std::string(spelled.empty() ? "" : " ") + *c;
    }
    for (const std::string &form : {std::string(zone), up}) {
      L.whitelist.emplace_back(form, spelled);
      for (int h = 0; h <= 14; ++h) {
        L.whitelist.emplace_back(form + "-" + std::to_string(h), spelled + " menos " + cardinal(h));
        L.whitelist.emplace_back(form + "+" + std::to_string(h), spelled + " más " + cardinal(h));
      }
    }
  }
  // The signs of a sum written apart between its numbers ("2 + 2 = 4" dos más dos es igual a
  // cuatro).
  L.whitelist.emplace_back("+", "más");
  L.whitelist.emplace_back("=", "es igual a");
  // Counts of times as chats write them ("3x semana" tres veces semana; "1x" una vez).
  for (long n = 1; n <= 20; ++n)
    L.whitelist.emplace_back(std::to_string(n) + "x", n == 1 ? std::string("una vez") : feminine(n) + " veces");
  L.plain_units = units();
  L.feminine_units = feminine_units();
  L.one_feminine = "una";
  // and "veintiuna", "doscientas", "trescientas una" (RAE: "21 h" veintiuna horas).
  for (long n = 2; n < 1000; ++n)
    if (feminine(n) != before_noun(n)) L.feminine_counts.emplace_back(std::to_string(n), feminine(n));
  L.feminine_cardinal = feminine_count;
  // A month and a year in digits ("03/2024": marzo de dos mil veinticuatro).
  for (auto &form : month_year_written({"/"}, [&L](int y, int m) {
         return L.months[static_cast<size_t>(m - 1)] + " de " + L.year(y);
       }))
    L.fractions.push_back(std::move(form));
  return L;
}
}  // namespace gen
