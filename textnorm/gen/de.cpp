// German grammars.
//
// | Class    | Written                  | Spoken                                   |
// |----------|--------------------------|------------------------------------------|
// | cardinal | -5, 1.234                | minus fünf, eintausendzweihundertvierunddreißig |
// | decimal  | 2,5                      | zwei komma fünf                          |
// | money    | 12,50 €, €3              | zwölf euro fünfzig cent                  |
// | time     | 14:30, 14:30 Uhr         | vierzehn uhr dreißig                     |
// | date     | 3. Mai 2024, 03.05.2024  | dritter mai zweitausendvierundzwanzig    |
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

std::string cardinal(long n) {
  if (n == 0) return "null";
  std::string out;
  if (n >= 1000000) {
    const long m = n / 1000000;
    out = m == 1 ? "eine million " : below1000(m, false) + " millionen ";
    n %= 1000000;
  }
  if (n >= 1000) { out += below1000(n / 1000, true) + "tausend"; n %= 1000; }
  if (n) out += below1000(n, false);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string ordinal(long n) {
  if (n == 1) return "erster";
  if (n == 3) return "dritter";
  if (n == 7) return "siebter";
  if (n == 8) return "achter";
  if (n < 20) return cardinal(n) + "ter";
  return cardinal(n) + "ster";
}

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
  L.decimal_sep = ",";
  L.minus = "minus";
  L.point = "komma";
  L.digits = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
  L.currencies = {{"\u20AC", true, "euro", "euro", "cent", "cent"},
                  {"\u20AC", false, "euro", "euro", "cent", "cent"},
                  {"$", false, "dollar", "dollar", "cent", "cent"},
                  {"$", true, "dollar", "dollar", "cent", "cent"},
                  {"EUR", true, "euro", "euro", "cent", "cent"}};
  L.months = {"januar", "februar", "märz", "april", "mai", "juni", "juli", "august", "september",
              "oktober", "november", "dezember"};
  const char *forms[] = {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
                         "Oktober", "November", "Dezember"};
  for (int m = 0; m < 12; ++m) L.month_forms.emplace_back(forms[m], m + 1);
  L.day = [](int d) { return ordinal(d); };
  L.year = year;
  L.clock = [](int h, int m) { return cardinal(h) + " uhr" + (m ? " " + cardinal(m) : ""); };
  L.clock_suffix = "Uhr";
  L.phone_plus = "plus";
  L.numeric_dmy = true;
  L.name_dmy = true;
  L.day_dot = ".";
  // "ein Euro", "ein Kilogramm": one before a noun is "ein".
  L.before_noun = [](long n) { return n == 1 ? std::string("ein") : cardinal(n); };
  // Fractions: "ein halb", "drei halbe", "ein drittel", "zwei drittel", "ein zwanzigstel".
  for (long d = 2; d <= 20; ++d)
    for (long n = 1; n < 20; ++n) {
      std::string den = d == 2 ? (n == 1 ? "halb" : "halbe") : d == 3 ? "drittel" : d == 7 ? "siebtel"
                        : d == 8 ? "achtel" : d < 20 ? cardinal(d) + "tel" : cardinal(d) + "stel";
      L.fractions.emplace_back(std::to_string(n) + "/" + std::to_string(d), (n == 1 ? "ein" : cardinal(n)) + " " + den);
    }
  // Units of measure keep their singular after every number.
  L.plain_units = {{"mm", {"millimeter", "millimeter"}}, {"cm", {"zentimeter", "zentimeter"}},
                   {"m", {"meter", "meter"}},           {"km", {"kilometer", "kilometer"}},
                   {"g", {"gramm", "gramm"}},           {"kg", {"kilogramm", "kilogramm"}},
                   {"l", {"liter", "liter"}},           {"ml", {"milliliter", "milliliter"}},
                   {"km/h", {"kilometer pro stunde", "kilometer pro stunde"}},
                   {"%", {"prozent", "prozent"}}};
  return L;
}
}  // namespace gen
