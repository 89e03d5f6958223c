// Spoken measures: "five kilometers" -> "5 km", "sixty miles per hour" -> "60 mph".
#include <algorithm>

#include "mod.hpp"

namespace textnorm::itn::en {
std::optional<std::string> parse_decimal_words(std::string_view t);

namespace measure {
namespace {
struct Unit { std::string_view one, many, written; };
constexpr Unit SPOKEN_UNITS[] = {
    {"kilometer per hour", "kilometers per hour", "km/h"}, {"mile per hour", "miles per hour", "mph"},
    {"meter per second", "meters per second", "m/s"},      {"megabit per second", "megabits per second", "Mbps"},
    {"gigabit per second", "gigabits per second", "Gbps"}, {"kilobit per second", "kilobits per second", "kbps"},
    {"kilo watt hour", "kilo watt hours", "kWh"},           {"mega watt hour", "mega watt hours", "MWh"},
    {"degree celsius", "degrees celsius", "\u00B0C"},       {"degree fahrenheit", "degrees fahrenheit", "\u00B0F"},
    {"square foot", "square feet", "sq ft"},                {"square mile", "square miles", "sq mi"},
    {"square kilometer", "square kilometers", "km\u00B2"},  {"square meter", "square meters", "m\u00B2"},
    {"kilogram force per square centimeter", "kilograms force per square centimeter", "kgf/cm\u00B2"},
    {"cubic decimeter", "cubic decimeters", "dm\u00B3"},   {"cubic deci meter", "cubic deci meters", "dm\u00B3"},
    {"cubic meter", "cubic meters", "m\u00B3"},             {"cubic centimeter", "cubic centimeters", "cm\u00B3"},
    {"kilometer", "kilometers", "km"},  {"meter", "meters", "m"},           {"centimeter", "centimeters", "cm"},
    {"millimeter", "millimeters", "mm"}, {"mile", "miles", "mi"},           {"foot", "feet", "ft"},
    {"inch", "inches", "in"},           {"yard", "yards", "yd"},            {"kilogram", "kilograms", "kg"},
    {"gram", "grams", "g"},             {"milligram", "milligrams", "mg"},  {"pound", "pounds", "lb"},
    {"ounce", "ounces", "oz"},          {"liter", "liters", "l"},           {"milliliter", "milliliters", "ml"},
    {"gallon", "gallons", "gal"},       {"percent", "percent", "%"},        {"hour", "hours", "h"},
    {"minute", "minutes", "min"},       {"kilobyte", "kilobytes", "KB"},
    {"megabyte", "megabytes", "MB"},    {"gigabyte", "gigabytes", "GB"},    {"terabyte", "terabytes", "TB"},
    {"hertz", "hertz", "Hz"},           {"kilohertz", "kilohertz", "kHz"},  {"megahertz", "megahertz", "MHz"},
    {"gigahertz", "gigahertz", "GHz"},  {"kilowatt", "kilowatts", "kW"},    {"watt", "watts", "W"},
    {"volt", "volts", "V"},             {"mile per gallon", "miles per gallon", "mpg"},
    {"tablespoon", "tablespoons", "tbsp"}, {"teaspoon", "teaspoons", "tsp"},
    {"kilocalorie", "kilocalories", "kcal"}, {"millisecond", "milliseconds", "ms"},
    {"nanometer", "nanometers", "nm"},  {"decibel", "decibels", "dB"},   {"milliamp hour", "milliamp hours", "mAh"},
    {"fluid ounce", "fluid ounces", "fl oz"},
    {"kilowatt hour", "kilowatt hours", "kWh"},             {"megawatt hour", "megawatt hours", "MWh"},
    {"watt hour", "watt hours", "Wh"},                      {"square centimeter", "square centimeters", "cm\u00B2"},
    {"square millimeter", "square millimeters", "mm\u00B2"}, {"square inch", "square inches", "sq in"},
    {"square yard", "square yards", "sq yd"},               {"cubic foot", "cubic feet", "cu ft"},
    {"cubic inch", "cubic inches", "cu in"},                {"cubic millimeter", "cubic millimeters", "mm\u00B3"},
    // The micro prefix is the Greek small letter mu, U+03BC (to which NFKC folds the micro
    // sign U+00B5).
    {"microgram", "micrograms", "\u03BCg"},                 {"micrometer", "micrometers", "\u03BCm"},
    {"microsecond", "microseconds", "\u03BCs"},             {"nanosecond", "nanoseconds", "ns"},
    {"hectare", "hectares", "ha"},                          {"acre", "acres", "ac"},
    {"beat per minute", "beats per minute", "bpm"},         {"revolution per minute", "revolutions per minute", "rpm"},
    {"horsepower", "horsepower", "hp"},
    {"milligram per deciliter", "milligrams per deciliter", "mg/dL"},
    {"millimole per liter", "millimoles per liter", "mmol/L"},
    {"meter per second squared", "meters per second squared", "m/s\u00B2"},
    {"foot per second", "feet per second", "ft/s"},         {"megabyte per second", "megabytes per second", "MB/s"},
    {"gigabyte per second", "gigabytes per second", "GB/s"}, {"kilometer per second", "kilometers per second", "km/s"},
    {"millimeter of mercury", "millimeters of mercury", "mmHg"}, {"pound per square inch", "pounds per square inch", "psi"},
    {"petabyte", "petabytes", "PB"},                        {"kilovolt", "kilovolts", "kV"},
    {"milliamp", "milliamps", "mA"},                        {"megawatt", "megawatts", "MW"},
    {"gigawatt", "gigawatts", "GW"},                        {"kilopascal", "kilopascals", "kPa"},
    {"kilojoule", "kilojoules", "kJ"},                      {"joule", "joules", "J"},
    {"deciliter", "deciliters", "dL"},                      {"centiliter", "centiliters", "cl"},
    {"quart", "quarts", "qt"},                              {"calorie", "calories", "cal"},
    {"frame per second", "frames per second", "fps"},       {"kilobit", "kilobits", "kb"},
    {"degree", "degrees", "\u00B0"},                        {"knot", "knots", "kn"},
    {"lumen", "lumens", "lm"},                              {"kelvin", "kelvin", "K"},
    {"kelvins", "kelvins", "K"},
    {"astronomical unit", "astronomical units", "au"},      {"light year", "light years", "ly"},
    {"parsec", "parsecs", "pc"},                            {"newton", "newtons", "N"},
    {"pascal", "pascals", "Pa"},                            {"ampere", "amperes", "A"},
    {"tonne", "tonnes", "t"},                               {"candela", "candelas", "cd"},
    {"mole", "moles", "mol"},                               {"megapixel", "megapixels", "MP"},
    {"kilonewton", "kilonewtons", "kN"},                    {"megajoule", "megajoules", "MJ"},
    {"terabit", "terabits", "Tb"},                          {"gigabit", "gigabits", "Gb"},
    {"megabit", "megabits", "Mb"},                          {"milliliter per minute", "milliliters per minute", "ml/min"},
    {"candela", "candela", "cd"},                           {"lux", "lux", "lx"},
    {"hectopascal", "hectopascals", "hPa"},                 {"ohm", "ohms", "\u03A9"},
    {"tesla", "teslas", "T"},                               {"becquerel", "becquerels", "Bq"},
    {"farad", "farads", "F"},                               {"microfarad", "microfarads", "\u03BCF"},
    {"sievert", "sieverts", "Sv"},                          {"nautical mile", "nautical miles", "nmi"},
    {"carat", "carats", "ct"}};
// Units that follow "per" only ("ten feet per second" 10 ft/s): said alone they stay words.
constexpr Unit PER_UNITS[] = {{"second", "seconds", "s"}, {"day", "days", "day"}, {"week", "weeks", "week"},
                              {"month", "months", "month"}, {"year", "years", "year"}};

std::optional<std::string> number(std::string_view t) {
  if (t.find("point") != std::string_view::npos) return parse_decimal_words(t);
  bool negative = false;
  if (starts_with(t, "minus ")) { negative = true; t.remove_prefix(6); }
  const auto v = parse_cardinal_words(t);
  if (!v) return std::nullopt;
  return (negative ? "-" : "") + to_string_i128(*v);
}

// The written form of a unit phrase, and whether the phrase was singular.
std::optional<std::pair<std::string, bool>> unit(std::string_view t) {
  for (const Unit &u : SPOKEN_UNITS) {
    if (t == u.one) return std::pair{std::string(u.written), true};
    if (t == u.many) return std::pair{std::string(u.written), false};
  }
  return std::nullopt;
}
// A unit after "per": any unit, or one of the units said only after it.
std::optional<std::pair<std::string, bool>> per_unit(std::string_view t) {
  if (auto u = unit(t)) return u;
  for (const Unit &u : PER_UNITS)
    if (t == u.one) return std::pair{std::string(u.written), true};
  return std::nullopt;
}
}  // namespace

Answer parse(std::string_view text) {
  // Other ways of saying a unit, read as its usual phrase: "an hour" for "per hour" ("sixty
  // miles an hour" 60 mph), "per cent", "degrees c" and "degrees f", "kilos".
  {
    static constexpr std::pair<std::string_view, std::string_view> SAID[] = {
        {" an hour", " per hour"}, {" per cent", " percent"}, {" degrees c", " degrees celsius"},
        {" degree c", " degree celsius"}, {" degrees f", " degrees fahrenheit"},
        {" degree f", " degree fahrenheit"}, {" kilos", " kilograms"}, {" kilo", " kilogram"}};
    const std::string_view t = trim(text);
    for (const auto &[said, usual] : SAID)
      if (t.size() > said.size() && iends_with_ascii(t, said))
        return parse(std::string(t.substr(0, t.size() - said.size())) + std::string(usual));
  }
  // Every reading ends with a unit phrase. Plain ASCII text is checked before it is
  // lower-cased (outside ASCII, lower-casing may bring letters in).
  if (const std::string_view t = trim(text); is_ascii(t)) {
    // The lower-cased end of the text, as long as the longest unit phrase.
    char end[40];
    const size_t n = std::min(t.size(), sizeof end);
    for (size_t i = 0; i < n; ++i) {
      const char c = t[t.size() - n + i];
      end[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    const std::string_view tail(end, n);
    // The last four bytes of a spoken unit phrase (of its space too where it has three)
    // sift out most texts before the phrases are compared.
    static const std::vector<std::string_view> ENDS = [] {
      std::vector<std::string_view> e;
      for (const Unit &u : SPOKEN_UNITS)
        for (std::string_view p : {u.one, u.many})
          if (p.size() >= 4) e.push_back(p.substr(p.size() - 4));
      // (and the units of three letters, after their space: " lux", " ohm")
      for (std::string_view w : {"cond", " day", "week", "onth", "year", "ight", "days", "eeks", "nths", "ears",
                                 " lux", " ohm"})
        e.push_back(w);
      std::sort(e.begin(), e.end());
      e.erase(std::unique(e.begin(), e.end()), e.end());
      return e;
    }();
    if (n < 4 || !std::binary_search(ENDS.begin(), ENDS.end(), tail.substr(n - 4))) return std::nullopt;
    bool found = false;
    for (const Unit &u : PER_UNITS)
      if (ends_with(tail, u.one) || ends_with(tail, u.many)) found = true;
    if (ends_with(tail, " per night")) found = true;
    // (a prefix said apart from a unit that is one word with it: "three point five giga
    // bytes", "twenty milli amps"; bytes and amps alone are no unit here)
    if (!found)
      if (const size_t sp = tail.rfind(' '); sp != std::string_view::npos && sp > 0) {
        const size_t sp2 = tail.rfind(' ', sp - 1);
        const std::string_view before = tail.substr(sp2 == std::string_view::npos ? 0 : sp2 + 1, sp - sp2 - 1);
        for (std::string_view p : {"kilo", "mega", "giga", "tera", "peta", "milli", "micro", "nano", "centi", "deci"})
          if (before == p) {
            const std::string joined = std::string(p) + std::string(tail.substr(sp + 1));
            for (const Unit &u : SPOKEN_UNITS) found = found || joined == u.one || joined == u.many;
          }
      }
    for (const Unit &u : SPOKEN_UNITS) {
      static_assert(sizeof end >= 38, "the longest unit phrase fits");
      if (ends_with(tail, u.one) || ends_with(tail, u.many)) { found = true; break; }
    }
    if (!found) return std::nullopt;
  }
  {
    // (after the text is known to end with a unit)
    const std::string_view t = trim(text);
    // A prefix said apart from its unit is one unit ("four point two kilo grams" 4.2 kg, "six
    // mega watts" 6 MW).
    static constexpr std::string_view PREFIXES[] = {" kilo ", " mega ", " giga ", " tera ", " peta ",
                                                    " milli ", " micro ", " nano ", " centi ", " deci "};
    bool any = false;
    for (std::string_view prefix : PREFIXES) any = any || icontains_ascii(t, prefix);
    const std::string lower = any ? ascii_lower(t) : std::string();
    for (std::string_view prefix : PREFIXES) {
      if (!any) break;
      const size_t at = lower.find(prefix);
      if (at == std::string::npos || at + prefix.size() >= lower.size() || !is_alpha(lower[at + prefix.size()]))
        continue;
      std::string joined(t);
      joined.erase(at + prefix.size() - 1, 1);
      if (auto a = parse(joined)) return a;
    }
  }
  const std::string l = to_lower(trim(text));
  bool unit_at_end = false;
  for (const Unit &u : SPOKEN_UNITS)
    if (ends_with(l, u.one) || ends_with(l, u.many)) { unit_at_end = true; break; }
  for (const Unit &u : PER_UNITS) unit_at_end = unit_at_end || ends_with(l, u.one) || ends_with(l, u.many);
  unit_at_end = unit_at_end || ends_with(l, " per night");
  if (!unit_at_end) return std::nullopt;
  // A price per unit: "twelve dollars per kilogram" $12/kg, "fifteen dollars per hour" $15/hr.
  if (const size_t per = l.rfind(" per "); per != std::string::npos) {
    const std::string_view after = std::string_view(l).substr(per + 5);
    std::optional<std::string> written;
    if (after == "hour") written = "hr";
    else if (after == "night") written = "night";
    else if (auto u = per_unit(after); u && u->second) written = u->first;
    if (written)
      if (auto m = money::parse(trim(text).substr(0, per)); m && starts_with(*m, "$") && m->find(' ') == std::string::npos)
        return *m + "/" + *written;
  }
  const auto words = split_white(l);
  if (words.size() < 2) return std::nullopt;
  // A height in feet and inches, written with the marks: "five feet eleven inches" 5'11",
  // "six foot two inches" 6'2" (the inches below twelve).
  if (words.size() >= 4 && (words.back() == "inches" || words.back() == "inch")) {
    for (size_t k = 1; k + 2 < words.size(); ++k) {
      if (words[k] != "feet" && words[k] != "foot") continue;
      const std::string_view feet(l.data(), static_cast<size_t>(words[k].data() - l.data()));
      const size_t inch_from = static_cast<size_t>(words[k + 1].data() - l.data());
      const size_t inch_to = static_cast<size_t>(words.back().data() - l.data());
      const std::string_view inches = std::string_view(l).substr(inch_from, inch_to - inch_from);
      const auto f = parse_cardinal_words(trim(feet)), i = parse_cardinal_words(trim(inches));
      if (f && i && *f >= 1 && *f <= 9 && *i >= 0 && *i < 12)
        return to_string_i128(*f) + "'" + to_string_i128(*i) + "\"";
      break;
    }
  }
  // A range of days, weeks, months or years: "three to five days" 3-5 days.
  if (const size_t to = l.find(" to "); to != std::string::npos && words.size() == 4) {
    for (const Unit &u : PER_UNITS)
      if (words[3] == u.many && u.many != "seconds") {
        const auto lo = number(words[0]), hi = number(words[2]);
        if (lo && hi) return *lo + "-" + *hi + " " + std::string(u.many);
      }
  }
  // "five per square meter"
  if (const size_t per = l.find(" per "); per != std::string::npos) {
    const auto n = number(std::string_view(l).substr(0, per));
    const auto u = unit(std::string_view(l).substr(per + 5));
    if (n && u && u->second) {
      std::string w = u->first;
      if (w == "sq ft") w = "ft\u00B2";
      return *n + " /" + w;
    }
  }
  // Longest unit phrase at the end, then the number before it.
  for (size_t k = 1; k < words.size(); ++k) {
    const std::string_view head(l.data(), static_cast<size_t>(words[k].data() - l.data()));
    const std::string_view tail = std::string_view(l).substr(head.size());
    const auto u = unit(tail);
    if (!u) continue;
    // A range before the unit: "five to ten kilograms" 5-10 kg.
    if (const size_t to = head.find(" to "); to != std::string_view::npos) {
      const auto lo = number(trim(head.substr(0, to))), hi = number(trim(head.substr(to + 4)));
      if (lo && hi) return *lo + "-" + *hi + " " + u->first;
    }
    const auto n = number(trim(head));
    if (!n) continue;
    const bool one = *n == "1";
    // A unit whose plural is its singular ("percent", "hertz") takes any count.
    const bool same = std::any_of(std::begin(SPOKEN_UNITS), std::end(SPOKEN_UNITS),
                                  [&](const Unit &s) { return s.one == s.many && tail == s.one; });
    // (a count of feet is also said "foot": "thirty foot" 30 ft)
    if (one != u->second && *n != "-1" && !same && tail != "foot") return std::nullopt;
    // (an angle's degree sign follows the number: "forty five degrees" 45°)
    if (u->first == "\u00B0") return *n + u->first;
    return *n + " " + u->first;
  }
  // "five liters per minute": a unit with a "per" rate.
  if (const size_t per = l.find(" per "); per != std::string::npos) {
    const std::string_view left(l.data(), per);
    const auto right = per_unit(std::string_view(l).substr(per + 5));
    if (!right || !right->second) return std::nullopt;
    const auto lw = split_white(left);
    for (size_t k = 1; k < lw.size(); ++k) {
      const std::string_view head(l.data(), static_cast<size_t>(lw[k].data() - l.data()));
      const auto u = unit(left.substr(head.size()));
      const auto n = u ? number(trim(head)) : std::nullopt;
      if (u && n) return *n + " " + u->first + "/" + right->first;
    }
  }
  return std::nullopt;
}
}  // namespace measure
}  // namespace textnorm::itn::en
