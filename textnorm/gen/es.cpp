// Spanish grammars.
//
// | Class    | Written                     | Spoken                                     |
// |----------|-----------------------------|--------------------------------------------|
// | cardinal | -5, 1.234                   | menos cinco, mil doscientos treinta y cuatro |
// | decimal  | 2,5                         | dos coma cinco                             |
// | money    | 12,50 €, $5                 | doce euros cincuenta céntimos              |
// | time     | 10:30                       | diez y treinta                             |
// | date     | 3 de mayo de 2024, 03/05/2024 | tres de mayo de dos mil veinticuatro     |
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
    out = m == 1 ? "un millón" : apocope(below1000(m)) + " millones";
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
}  // namespace

Lang spanish() {
  Lang L;
  L.code = "es";
  L.cardinal = cardinal;
  L.thousands_sep = ".";
  L.decimal_sep = ",";
  L.minus = "menos";
  L.point = "coma";
  L.digits = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
  L.currencies = {{"\u20AC", true, "euro", "euros", "céntimo", "céntimos"},
                  {"\u20AC", false, "euro", "euros", "céntimo", "céntimos"},
                  {"$", false, "dólar", "dólares", "centavo", "centavos"}};
  L.months = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre",
              "octubre", "noviembre", "diciembre"};
  for (int m = 0; m < 12; ++m) L.month_forms.emplace_back(L.months[static_cast<size_t>(m)], m + 1);
  L.day = [](int d) { return d == 1 ? std::string("primero") : cardinal(d); };
  L.year = [](int y) { return cardinal(y); };
  L.clock = [](int h, int m) { return cardinal(h) + (m ? " y " + cardinal(m) : " en punto"); };
  L.numeric_dmy = true;
  L.name_dmy = true;
  L.date_of = "de";
  return L;
}
}  // namespace gen
