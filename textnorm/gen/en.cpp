// English grammars.
//
// | Class    | Written                         | Spoken                                   |
// |----------|---------------------------------|------------------------------------------|
// | cardinal | -5, 1,234                       | minus five, one thousand two hundred thirty four |
// | decimal  | 3.14                            | three point one four                     |
// | ordinal  | 3rd, 21st                       | third, twenty first                      |
// | money    | $12.50, €3, £1.01               | twelve dollars fifty cents               |
// | time     | 3:30pm, 10:30, 3 PM             | three thirty PM, ten thirty, three PM    |
// | date     | Jan 5, 2024; 05/03/2024; 5 May  | january fifth, twenty twenty four        |
// | measure  | 6 ft, 2.5 km, 1 kg, 50%         | six feet, two point five kilometers      |
// | fraction | 1/2, 3/4                        | one half, three quarters                 |
#include "lang.hpp"

namespace gen {
namespace {
const char *UNITS[20] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                         "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                         "seventeen", "eighteen", "nineteen"};
const char *TENS[10] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

std::string below1000(long n) {
  std::string out;
  if (n >= 100) out = std::string(UNITS[n / 100]) + " hundred";
  const long r = n % 100;
  if (r == 0) return out;
  if (!out.empty()) out += " ";
  if (r < 20) return out + UNITS[r];
  out += TENS[r / 10];
  if (r % 10) out += std::string(" ") + UNITS[r % 10];
  return out;
}

std::string cardinal(long n) {
  if (n == 0) return "zero";
  std::string out;
  if (n >= 1000000) { out = below1000(n / 1000000) + " million"; n %= 1000000; }
  if (n >= 1000) { out += (out.empty() ? "" : " ") + below1000(n / 1000) + " thousand"; n %= 1000; }
  if (n) out += (out.empty() ? "" : " ") + below1000(n);
  return out;
}

std::string ordinal(long n) {
  static const std::pair<const char *, const char *> ORD[] = {
      {"one", "first"}, {"two", "second"}, {"three", "third"}, {"five", "fifth"}, {"eight", "eighth"},
      {"nine", "ninth"}, {"twelve", "twelfth"}, {"twenty", "twentieth"}, {"thirty", "thirtieth"}};
  const std::string c = cardinal(n);
  const size_t sp = c.rfind(' ');
  const std::string head = sp == std::string::npos ? "" : c.substr(0, sp + 1);
  const std::string last = sp == std::string::npos ? c : c.substr(sp + 1);
  for (const auto &[k, v] : ORD) if (last == k) return head + v;
  return c + "th";
}

std::string year(int y) {
  const int r = y % 100;
  if ((y >= 2000 && y <= 2009) || y % 1000 == 0) return cardinal(y);
  if (r == 0) return cardinal(y / 100) + " hundred";
  if (r < 10) return cardinal(y / 100) + " oh " + cardinal(r);
  return cardinal(y / 100) + " " + cardinal(r);
}
}  // namespace

Lang english() {
  Lang L;
  L.code = "en";
  L.cardinal = cardinal;
  L.thousands_sep = ",";
  L.millions = true;
  L.decimal_sep = ".";
  L.minus = "minus";
  L.point = "point";
  L.digits = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  L.currencies = {{"US$", false, "us dollar", "us dollars", "cent", "cents"},
                  {"$", false, "dollar", "dollars", "cent", "cents"},
                  {"\u20AC", false, "euro", "euros", "cent", "cents"},
                  {"\u00A3", false, "pound", "pounds", "penny", "pence"},
                  {"\u00A5", false, "yen", "yen", "", ""},
                  {"\u20B9", false, "rupee", "rupees", "paisa", "paise"}};
  L.months = {"january", "february", "march", "april", "may", "june", "july", "august", "september",
              "october", "november", "december"};
  const char *forms[][3] = {{"Jan", "January", "Jan."}, {"Feb", "February", "Feb."}, {"Mar", "March", "Mar."},
                            {"Apr", "April", "Apr."},   {"May", "May", "May"},       {"Jun", "June", "Jun."},
                            {"Jul", "July", "Jul."},    {"Aug", "August", "Aug."},   {"Sep", "September", "Sept"},
                            {"Oct", "October", "Oct."}, {"Nov", "November", "Nov."}, {"Dec", "December", "Dec."}};
  for (int m = 0; m < 12; ++m) {
    for (int k = 0; k < 3; ++k)
      if (k == 0 || std::string(forms[m][k]) != forms[m][0]) L.month_forms.emplace_back(forms[m][k], m + 1);
    L.month_forms.emplace_back(L.months[static_cast<size_t>(m)], m + 1);  // "july 25 2012"
  }
  L.day = [](int d) { return ordinal(d); };
  L.year = year;
  L.clock = [](int h, int m) {
    if (m == 0) return cardinal(h) + " o'clock";
    return cardinal(h) + (m < 10 ? " oh " : " ") + cardinal(m);
  };
  // The plural of the year's last word: "nineteen eighties", "nineteen hundreds".
  L.decade = [](int y) {
    const std::string w = y < 100 ? cardinal(y) : year(y);
    if (w.size() > 1 && w.back() == 'y') return w.substr(0, w.size() - 1) + "ies";
    return w + "s";
  };
  L.numeric_dmy = false;
  L.numeric_mdy = true;
  L.name_dmy = true;
  L.name_mdy = true;
  L.date = nullptr;
  L.extras = true;
  L.units = {{"mm", {"millimeter", "millimeters"}}, {"cm", {"centimeter", "centimeters"}},
             {"m", {"meter", "meters"}},           {"km", {"kilometer", "kilometers"}},
             {"in", {"inch", "inches"}},           {"ft", {"foot", "feet"}},
             {"mi", {"mile", "miles"}},            {"g", {"gram", "grams"}},
             {"kg", {"kilogram", "kilograms"}},    {"lb", {"pound", "pounds"}},
             {"lbs", {"pound", "pounds"}},         {"oz", {"ounce", "ounces"}},
             {"l", {"liter", "liters"}},           {"ml", {"milliliter", "milliliters"}},
             {"mph", {"mile per hour", "miles per hour"}}, {"km/h", {"kilometer per hour", "kilometers per hour"}},
             {"\u00B0C", {"degree\u00A0Celsius", "degrees\u00A0Celsius"}},
             {"\u00B0F", {"degree\u00A0Fahrenheit", "degrees\u00A0Fahrenheit"}},
             {"%", {"percent", "percent"}},        {"GB", {"gigabyte", "gigabytes"}},
             {"MB", {"megabyte", "megabytes"}},    {"h", {"hour", "hours"}},
             {"min", {"minute", "minutes"}},       {"s", {"second", "seconds"}},
             // Units written in capitals.
             {"MM", {"millimeter", "millimeters"}}, {"CM", {"centimeter", "centimeters"}},
             {"KM", {"kilometer", "kilometers"}},   {"FT", {"foot", "feet"}},
             {"KG", {"kilogram", "kilograms"}},     {"LB", {"pound", "pounds"}},
             {"LBS", {"pound", "pounds"}},          {"OZ", {"ounce", "ounces"}},
             {"ML", {"milliliter", "milliliters"}}, {"MPH", {"mile per hour", "miles per hour"}}};
  L.punct_attach = {",", ".", "!", "?", ";", ":"};
  L.codes = true;
  L.whitelist = {{"Dr.", "doctor"},     {"Dr", "doctor"},      {"Mr.", "mister"},   {"Mr", "mister"},
                 {"Mrs.", "misses"},    {"Mrs", "misses"},     {"Ms.", "miss"},     {"Prof.", "professor"},
                 {"Jr.", "junior"},     {"Sr.", "senior"},     {"e.g.", "for example"}, {"i.e.", "that is"},
                 {"etc.", "et cetera"}, {"vs.", "versus"}};
  return L;
}
}  // namespace gen
