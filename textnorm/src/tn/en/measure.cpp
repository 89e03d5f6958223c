// Measures: a number and one of MEASURE_UNITS, dimensions, and rates.
#include <algorithm>
#include <array>

#include "mod.hpp"

namespace textnorm::tn::en::measure {
namespace {
struct Unit { std::string_view key, one, many; };
constexpr Unit MEASURE_UNITS[] = {
    {"mm", "millimeter", "millimeters"}, {"cm", "centimeter", "centimeters"}, {"m", "meter", "meters"},
    {"km", "kilometer", "kilometers"}, {"in", "inch", "inches"}, {"ft", "foot", "feet"}, {"yd", "yard", "yards"},
    {"mi", "mile", "miles"}, {"mg", "milligram", "milligrams"}, {"g", "gram", "grams"},
    {"kg", "kilogram", "kilograms"}, {"lb", "pound", "pounds"}, {"lbs", "pound", "pounds"},
    {"oz", "ounce", "ounces"}, {"t", "ton", "tons"}, {"ml", "milliliter", "milliliters"}, {"l", "liter", "liters"},
    {"L", "liter", "liters"}, {"gal", "gallon", "gallons"}, {"km/h", "kilometer per hour", "kilometers per hour"},
    {"kmh", "kilometer per hour", "kilometers per hour"}, {"mph", "mile per hour", "miles per hour"},
    {"m/s", "meter per second", "meters per second"}, {"kph", "kilometer per hour", "kilometers per hour"},
    {"mbps", "megabit per second", "megabits per second"}, {"gbps", "gigabit per second", "gigabits per second"},
    {"kbps", "kilobit per second", "kilobits per second"}, {"s", "second", "seconds"},
    {"sec", "second", "seconds"}, {"min", "minute", "minutes"}, {"h", "hour", "hours"}, {"hr", "hour", "hours"},
    {"hrs", "hour", "hours"}, {"\u00B0C", "degree Celsius", "degrees Celsius"},
    {"\u00B0F", "degree Fahrenheit", "degrees Fahrenheit"}, {"\u00B0K", "kelvin", "kelvin"},
    {"C", "degree Celsius", "degrees Celsius"}, {"F", "degree Fahrenheit", "degrees Fahrenheit"},
    {"KB", "kilobyte", "kilobytes"}, {"MB", "megabyte", "megabytes"}, {"GB", "gigabyte", "gigabytes"},
    {"TB", "terabyte", "terabytes"}, {"sq ft", "square foot", "square feet"},
    {"sq m", "square meter", "square meters"}, {"sq km", "square kilometer", "square kilometers"},
    {"mm\u00B3", "cubic millimeter", "cubic millimeters"}, {"cm\u00B3", "cubic centimeter", "cubic centimeters"},
    {"m\u00B3", "cubic meter", "cubic meters"}, {"km\u00B3", "cubic kilometer", "cubic kilometers"},
    {"Hz", "hertz", "hertz"}, {"kHz", "kilohertz", "kilohertz"}, {"MHz", "megahertz", "megahertz"},
    {"GHz", "gigahertz", "gigahertz"}, {"psi", "p s i", "p s i"}, {"atm", "atmosphere", "atmospheres"},
    {"m\u00B2", "square meter", "square meters"}, {"km\u00B2", "square kilometer", "square kilometers"},
    {"cm\u00B2", "square centimeter", "square centimeters"}, {"ft\u00B2", "square foot", "square feet"},
    {"mi\u00B2", "square mile", "square miles"}, {"sq mi", "square mile", "square miles"},
    {"m/s\u00B2", "meter per second squared", "meters per second squared"},
    {"kW", "kilowatt", "kilowatts"}, {"kWh", "kilowatt hour", "kilowatt hours"}, {"mAh", "milliamp hour", "milliamp hours"},
    {"ms", "millisecond", "milliseconds"}, {"fl oz", "fluid ounce", "fluid ounces"},
    {"%", "percent", "percent"}, {"mpg", "mile per gallon", "miles per gallon"},
    {"tbsp", "tablespoon", "tablespoons"}, {"tsp", "teaspoon", "teaspoons"}, {"kcal", "kilocalorie", "kilocalories"},
    {"cal", "calorie", "calories"}, {"nm", "nanometer", "nanometers"}, {"dB", "decibel", "decibels"},
    {"W", "watt", "watts"}, {"MW", "megawatt", "megawatts"}, {"GW", "gigawatt", "gigawatts"},
    {"MWh", "megawatt hour", "megawatt hours"}, {"V", "volt", "volts"}, {"kV", "kilovolt", "kilovolts"},
    {"mA", "milliamp", "milliamps"}, {"qt", "quart", "quarts"}, {"kPa", "kilopascal", "kilopascals"},
    {"hPa", "hectopascal", "hectopascals"}, {"mmHg", "millimeter of mercury", "millimeters of mercury"},
    {"\u00B5m", "micrometer", "micrometers"}, {"\u00B5g", "microgram", "micrograms"},
    {"mcg", "microgram", "micrograms"}, {"yr", "year", "years"}, {"yrs", "year", "years"},
    {"wk", "week", "weeks"}, {"wks", "week", "weeks"}, {"mL", "milliliter", "milliliters"},
    {"dL", "deciliter", "deciliters"}, {"dl", "deciliter", "deciliters"}, {"cl", "centiliter", "centiliters"},
    {"cL", "centiliter", "centiliters"}, {"\u00B5L", "microliter", "microliters"}, {"ha", "hectare", "hectares"},
    {"ac", "acre", "acres"}, {"sq in", "square inch", "square inches"}, {"sq yd", "square yard", "square yards"},
    {"in\u00B2", "square inch", "square inches"}, {"yd\u00B2", "square yard", "square yards"},
    {"cu ft", "cubic foot", "cubic feet"}, {"cu in", "cubic inch", "cubic inches"},
    {"ft\u00B3", "cubic foot", "cubic feet"}, {"in\u00B3", "cubic inch", "cubic inches"},
    {"\u00B0", "degree", "degrees"}, {"\u00BA", "degree", "degrees"}, {"Mbps", "megabit per second", "megabits per second"},
    {"Gbps", "gigabit per second", "gigabits per second"}, {"Kbps", "kilobit per second", "kilobits per second"},
    {"kB", "kilobyte", "kilobytes"}, {"PB", "petabyte", "petabytes"}, {"\u00B5s", "microsecond", "microseconds"},
    {"ns", "nanosecond", "nanoseconds"}, {"mi/h", "mile per hour", "miles per hour"}, {"knots", "knot", "knots"},
    {"lm", "lumen", "lumens"}, {"Wh", "watt hour", "watt hours"}, {"kJ", "kilojoule", "kilojoules"},
    {"J", "joule", "joules"}, {"mmol/L", "millimole per liter", "millimoles per liter"},
    {"mg/dL", "milligram per deciliter", "milligrams per deciliter"},
    {"bpm", "beat per minute", "beats per minute"}, {"rpm", "revolution per minute", "revolutions per minute"},
    {"hp", "horsepower", "horsepower"}, {"bhp", "brake horsepower", "brake horsepower"},
    {"px", "pixel", "pixels"}, {"\u03BCm", "micrometer", "micrometers"}, {"\u03BCg", "microgram", "micrograms"},
    {"\u03BCs", "microsecond", "microseconds"}, {"\u03BCL", "microliter", "microliters"},
    {"m2", "square meter", "square meters"}, {"km2", "square kilometer", "square kilometers"},
    {"cm2", "square centimeter", "square centimeters"}, {"mm2", "square millimeter", "square millimeters"},
    {"ft2", "square foot", "square feet"}, {"m3", "cubic meter", "cubic meters"},
    {"cm3", "cubic centimeter", "cubic centimeters"}, {"m/s2", "meter per second squared", "meters per second squared"},
    {"mm\u00B2", "square millimeter", "square millimeters"}, {"sq. ft.", "square foot", "square feet"},
    {"sqft", "square foot", "square feet"}, {"km/hr", "kilometer per hour", "kilometers per hour"},
    {"ft/s", "foot per second", "feet per second"}, {"mo", "month", "months"}, {"Cal", "calorie", "calories"},
    {"MB/s", "megabyte per second", "megabytes per second"}, {"GB/s", "gigabyte per second", "gigabytes per second"},
    {"mg/kg", "milligram per kilogram", "milligrams per kilogram"}, {"lbs.", "pound", "pounds"},
    {"kWh/yr", "kilowatt hour per year", "kilowatt hours per year"}, {"mi.", "mile", "miles"},
    {"days", "day", "days"}, {"weeks", "week", "weeks"}, {"months", "month", "months"}, {"years", "year", "years"},
    {"fps", "frame per second", "frames per second"}, {"dpi", "dot per inch", "dots per inch"},
    {"ppi", "pixel per inch", "pixels per inch"}, {"m/s^2", "meter per second squared", "meters per second squared"},
    {"km/s", "kilometer per second", "kilometers per second"}, {"cc", "cubic centimeter", "cubic centimeters"},
    {"mm/h", "millimeter per hour", "millimeters per hour"}, {"kn", "knot", "knots"},
    {"lb/ft", "pound per foot", "pounds per foot"}, {"MPa", "megapascal", "megapascals"},
    {"Pa", "pascal", "pascals"}, {"kN", "kilonewton", "kilonewtons"}, {"Nm", "newton meter", "newton meters"},
    {"TWh", "terawatt hour", "terawatt hours"}, {"GWh", "gigawatt hour", "gigawatt hours"},
    {"mg/L", "milligram per liter", "milligrams per liter"}, {"g/km", "gram per kilometer", "grams per kilometer"},
    {"µmol", "micromole", "micromoles"}, {"\u03BCmol", "micromole", "micromoles"},
    {"mmol", "millimole", "millimoles"}, {"mol", "mole", "moles"},
    // Units the inverse road writes (lux, farads, becquerels, sieverts, nautical miles).
    {"lx", "lux", "lux"}, {"\u03BCF", "microfarad", "microfarads"}, {"\u00B5F", "microfarad", "microfarads"},
    {"Bq", "becquerel", "becquerels"}, {"Sv", "sievert", "sieverts"}, {"mSv", "millisievert", "millisieverts"},
    {"nmi", "nautical mile", "nautical miles"},
    {"TB/s", "terabyte per second", "terabytes per second"}, {"KB/s", "kilobyte per second", "kilobytes per second"},
    {"kB/s", "kilobyte per second", "kilobytes per second"}, {"Tbps", "terabit per second", "terabits per second"},
    {"hr.", "hour", "hours"}, {"hrs.", "hour", "hours"}, {"min.", "minute", "minutes"}, {"sec.", "second", "seconds"},
    {"oz.", "ounce", "ounces"}, {"ft.", "foot", "feet"}, {"yd.", "yard", "yards"}, {"gal.", "gallon", "gallons"},
    {"tbsp.", "tablespoon", "tablespoons"}, {"tsp.", "teaspoon", "teaspoons"}, {"qt.", "quart", "quarts"},
    {"Tbsp", "tablespoon", "tablespoons"}, {"lb.", "pound", "pounds"}, {"sq. m", "square meter", "square meters"},
    {"sq. mi.", "square mile", "square miles"}, {"mo.", "month", "months"}, {"yr.", "year", "years"},
    {"yrs.", "year", "years"}, {"wk.", "week", "weeks"}, {"mins", "minute", "minutes"}, {"secs", "second", "seconds"},
    {"kms", "kilometer", "kilometers"}, {"kgs", "kilogram", "kilograms"},
    // Bits with a lower-case b (bytes take the capital), alone and per second.
    {"kb", "kilobit", "kilobits"}, {"Kb", "kilobit", "kilobits"}, {"Mb", "megabit", "megabits"},
    {"Gb", "gigabit", "gigabits"}, {"Tb", "terabit", "terabits"}, {"kb/s", "kilobit per second", "kilobits per second"},
    {"Kb/s", "kilobit per second", "kilobits per second"}, {"Mb/s", "megabit per second", "megabits per second"},
    {"Gb/s", "gigabit per second", "gigabits per second"}, {"Mbit/s", "megabit per second", "megabits per second"},
    {"Gbit/s", "gigabit per second", "gigabits per second"}, {"kbit/s", "kilobit per second", "kilobits per second"},
    {"ppm", "part per million", "parts per million"}, {"ppb", "part per billion", "parts per billion"},
    {"L/100 km", "liter per hundred kilometers", "liters per hundred kilometers"},
    {"L/100km", "liter per hundred kilometers", "liters per hundred kilometers"},
    {"l/100 km", "liter per hundred kilometers", "liters per hundred kilometers"},
    {"l/100km", "liter per hundred kilometers", "liters per hundred kilometers"},
    {"mi/gal", "mile per gallon", "miles per gallon"}, {"km/L", "kilometer per liter", "kilometers per liter"},
    {"km/l", "kilometer per liter", "kilometers per liter"}, {"m/min", "meter per minute", "meters per minute"},
    {"L/min", "liter per minute", "liters per minute"}, {"gal/min", "gallon per minute", "gallons per minute"},
    {"kcal/day", "kilocalorie per day", "kilocalories per day"}, {"g/mol", "gram per mole", "grams per mole"},
    {"kg/m\u00B3", "kilogram per cubic meter", "kilograms per cubic meter"},
    {"g/cm\u00B3", "gram per cubic centimeter", "grams per cubic centimeter"},
    {"W/m\u00B2", "watt per square meter", "watts per square meter"}, {"N/m", "newton per meter", "newtons per meter"},
    {"ft/min", "foot per minute", "feet per minute"},
    // The degree signs of one character, ohms, inches of mercury.
    {"\u2103", "degree Celsius", "degrees Celsius"}, {"\u2109", "degree Fahrenheit", "degrees Fahrenheit"},
    {"\u03A9", "ohm", "ohms"}, {"\u2126", "ohm", "ohms"}, {"k\u03A9", "kilohm", "kilohms"},
    {"M\u03A9", "megohm", "megohms"}, {"inHg", "inch of mercury", "inches of mercury"}};
// A unit's name after "per" or a slash that no unit key holds ("$50/night" fifty dollars per
// night): a word of lower-case letters.
bool per_word(std::string_view w) {
  if (w.size() < 3 || w.size() > 12) return false;
  for (char c : w) if (c < 'a' || c > 'z') return false;
  return true;
}
constexpr std::pair<std::string_view, std::string_view> DIMENSION_UNITS[] = {
    {"m2", "square meters"}, {"m\u00B2", "square meters"}, {"m3", "cubic meters"}, {"m\u00B3", "cubic meters"},
    {"km2", "square kilometers"}, {"km\u00B2", "square kilometers"}, {"cm2", "square centimeters"},
    {"cm\u00B2", "square centimeters"}, {"mm2", "square millimeters"}, {"mm\u00B2", "square millimeters"},
    {"ft2", "square feet"}, {"km3", "cubic kilometers"}, {"km\u00B3", "cubic kilometers"}};
constexpr std::string_view SCALES[] = {"thousand", "million", "billion", "trillion"};

// The units whose key, or whose name (singular or plural), ends in a byte, in the order of
// MEASURE_UNITS: the searches by ending below look only at those.
struct EndingIndex {
  std::array<std::vector<const Unit *>, 256> by_key, by_name;
};
const EndingIndex &endings() {
  static const EndingIndex index = [] {
    EndingIndex ix;
    for (const Unit &u : MEASURE_UNITS) {
      ix.by_key[static_cast<unsigned char>(u.key.back())].push_back(&u);
      const auto one = static_cast<unsigned char>(u.one.back()), many = static_cast<unsigned char>(u.many.back());
      ix.by_name[one].push_back(&u);
      if (many != one) ix.by_name[many].push_back(&u);
    }
    return ix;
  }();
  return index;
}

const Unit *find_unit(std::string_view key) {
  for (const Unit &u : MEASURE_UNITS) if (u.key == key) return &u;
  return nullptr;
}

struct Amount { std::string words; bool one; };

// A plain number: -, digits with commas, a decimal part, an optional scale word.
std::optional<Amount> amount(std::string_view t) {
  t = trim(t);
  std::string scale;
  for (std::string_view s : SCALES)
    if (ends_with(t, s) && t.size() > s.size() && t[t.size() - s.size() - 1] == ' ') {
      scale = s; t = trim(t.substr(0, t.size() - s.size())); break;
    }
  if (t.empty()) return std::nullopt;
  bool negative = false;
  // (a blank may follow the sign: "- 5 kg")
  if (t[0] == '-') { negative = true; t = trim(t.substr(1)); }
  if (t.empty()) return std::nullopt;
  // Thousands grouped with spaces ("5 000 km") or, before a decimal point, commas
  // ("1,234.5 kg") read as the number.
  const size_t dot = t.find('.');
  const auto grouped = grouped_digits(t.substr(0, dot), dot == std::string_view::npos ? ' ' : ',');
  std::string_view integer = grouped ? std::string_view(*grouped) : t.substr(0, dot);
  std::string words;
  bool one = false;
  if (dot != std::string_view::npos) {
    const std::string_view frac = t.substr(dot + 1);
    if (!all_digits(frac)) return std::nullopt;
    if (!integer.empty() && !all_digits(integer)) return std::nullopt;
    const auto v = integer.empty() ? std::optional<int64_t>(0) : parse_i64(integer);
    if (!v) return std::nullopt;
    // (the last group's hundreds say "and", before the point too: "4,107.5 m")
    words = (scale.empty() && *v > 0 ? large_number_to_words(static_cast<u128>(*v)) : number_to_words(*v)) +
            " point " + spell_digits(frac);
  } else {
    if (integer.empty() || !is_digit(integer[0])) return std::nullopt;
    for (char c : integer) if (!is_digit(c) && c != ',') return std::nullopt;
    // (a comma groups thousands only before groups of three: "1,5 km" is no fifteen but, as
    // in running text, the number before it whole, the comma kept, the digits after it one by
    // one: one, five kilometers)
    if (const size_t comma = integer.find(','); comma != std::string_view::npos && !grouped_digits(integer, ',')) {
      const std::string_view head = integer.substr(0, comma), tail = integer.substr(comma + 1);
      if (head.empty() || head.size() > 15 || !all_digits(head) || (head[0] == '0' && head.size() > 1) ||
          tail.empty() || !all_digits(tail) || !scale.empty())
        return std::nullopt;
      words = number_to_words(*parse_i64(head)) + ", " + spell_digits(tail);
      if (negative) words = "minus " + words;
      return Amount{words, false};
    }
    const auto v = parse_u128(remove_commas(integer));
    if (!v) return std::nullopt;
    // (no "and" before a scale word: "730 million km")
    words = !scale.empty() && *v <= static_cast<u128>(INT64_MAX) ? number_to_words(static_cast<int64_t>(*v))
                                                                  : large_number_to_words(*v);
    one = *v == 1 && scale.empty();  // "-1 kg" minus one kilogram
  }
  if (negative) words = "minus " + words;
  if (!scale.empty()) words += " " + scale;
  return Amount{words, one};
}

// A fraction before a unit ("1/2 lb" half a pound, "3/4 in" three quarters of an inch, "2 1/2
// cups" two and a half cups, "1½ tsp"): below one the fraction "of a" unit, above it the
// whole number "and a" fraction and the unit in the plural.
Answer fraction_amount(std::string_view num, const Unit &u) {
  num = trim(num);
  // (a slash or a vulgar fraction's character; "in" after a fraction is as often the word:
  // "2/3 in favor")
  if (u.key == "in" || num.empty() || (num.find('/') == std::string_view::npos && is_ascii(num))) return std::nullopt;
  // (a plain fraction below one: "120/80 mmHg" is no fraction)
  if (const size_t slash = num.find('/'); slash != std::string_view::npos && num.find(' ') == std::string_view::npos) {
    const auto n = parse_i64(num.substr(0, slash)), d = parse_i64(num.substr(slash + 1));
    if (!n || !d || *n <= 0 || *n >= *d) return std::nullopt;
  }
  auto f = fraction::parse(num);
  if (!f) return std::nullopt;
  if (f->find(" and ") != std::string::npos) return *f + " " + std::string(u.many);
  if (starts_with(*f, "minus ")) return std::nullopt;
  const std::string one(u.one);
  const std::string a = std::string_view("aeiou").find(one[0]) != std::string_view::npos ? "an " : "a ";
  if (*f == "one half") return "half " + a + one;
  return *f + " of " + a + one;
}

// "5 x 10 cm" five by ten centimeters, "8.5 × 11 in", "2 m x 3 m", "10 x 20 x 30 cm": the
// sides "by" each other, each with its unit when it has one, the last one's unit required.
Answer sides(std::string_view t) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < t.size();) {
    const bool times = starts_with(t.substr(i), "\u00D7");
    const bool x = (t[i] == 'x' || t[i] == 'X') && i > 0 && (is_digit(t[i - 1]) || t[i - 1] == ' ') &&
                   i + 1 < t.size() && (is_digit(t[i + 1]) || t[i + 1] == ' ');
    if (!times && !x) { ++i; continue; }
    parts.push_back(trim(t.substr(start, i - start)));
    i += times ? 2 : 1;
    start = i;
  }
  if (parts.empty() || parts.size() > 3) return std::nullopt;
  parts.push_back(trim(t.substr(start)));
  std::vector<std::string> out;
  for (size_t k = 0; k < parts.size(); ++k) {
    const std::string_view part = parts[k];
    if (part.empty() || (!is_digit(part[0]) && part[0] != '.')) return std::nullopt;
    if (auto a = amount(part)) {
      if (k + 1 == parts.size()) return std::nullopt;
      out.push_back(a->words);
      continue;
    }
    const size_t sp = part.rfind(' ');
    const std::string_view key = sp == std::string_view::npos ? std::string_view() : part.substr(sp + 1);
    const Unit *u = find_unit(key);
    if (!u) {
      for (const auto &[k2, w] : DIMENSION_UNITS)
        if (k2 == key)
          if (auto a = amount(part.substr(0, sp))) { out.push_back(a->words + " " + std::string(w)); break; }
      if (out.size() != k + 1) return std::nullopt;
      continue;
    }
    const auto a = amount(part.substr(0, sp));
    if (!a) return std::nullopt;
    out.push_back(a->words + " " + std::string(a->one ? u->one : u->many));
  }
  return join(out, " by ");
}

Answer dimension(std::string_view t) {
  // "10x20 m2"
  const size_t x = t.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const size_t sp = t.rfind(' ');
  if (sp == std::string_view::npos || sp < x) return std::nullopt;
  const std::string_view unit = t.substr(sp + 1);
  std::string_view spoken;
  for (const auto &[k, w] : DIMENSION_UNITS) if (k == unit) spoken = w;
  if (spoken.empty()) return std::nullopt;
  const auto a = amount(t.substr(0, x)), b = amount(t.substr(x + 1, sp - x - 1));
  if (!a || !b) return std::nullopt;
  return a->words + " by " + b->words + " " + std::string(spoken);
}
}  // namespace

Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  // A unit's symbol after the word "per" is its name ("10 mg per kg" ... per kilogram, "per h").
  if (t.size() > 4 && starts_with(t, "per ")) {
    const Unit *u = find_unit(t.substr(4));
    if (!u || u->key == "%" || u->one == u->key) return std::nullopt;
    return "per " + std::string(u->one);
  }
  // A price per unit: "$12/kg" twelve dollars per kilogram.
  if (const size_t slash = t.rfind('/'); slash != std::string_view::npos && slash > 0 && !is_digit(t[0]))
  {
    const std::string_view after = trim(t.substr(slash + 1));
    if (const Unit *per = find_unit(after)) {
      if (auto m = money::parse_as_typed(t.substr(0, slash))) return *m + " per " + std::string(per->one);
    } else if (per_word(after)) {
      if (auto m = money::parse_as_typed(t.substr(0, slash))) return *m + " per " + std::string(after);
    }
  }
  const auto lead = static_cast<unsigned char>(t[0]);
  if (!(is_digit(t[0]) || t[0] == '-' || t[0] == '.' || lead == 0xC2 || lead == 0xE2)) return std::nullopt;
  if (lead == 0xC2 || lead == 0xE2) {
    // A vulgar fraction before a unit ("½ cup" stays a fraction and a word; "½ lb" half a pound).
    const size_t sp = t.find(' ');
    if (sp == std::string_view::npos) return std::nullopt;
    const Unit *u = find_unit(t.substr(sp + 1));
    if (!u) return std::nullopt;
    return fraction_amount(t.substr(0, sp), *u);
  }
  if (auto d = dimension(t)) return d;
  if (auto d = sides(t)) return d;
  // Blood pressure: "120/80 mmHg" one twenty over eighty millimeters of mercury.
  if (ends_with(t, " mmHg")) {
    const std::string_view bp = t.substr(0, t.size() - 5);
    const size_t slash = bp.find('/');
    if (slash != std::string_view::npos && slash > 0 && slash <= 3 && bp.size() - slash - 1 >= 2 &&
        bp.size() - slash - 1 <= 3 && all_digits(bp.substr(0, slash)) && all_digits(bp.substr(slash + 1)))
      return year_to_words(*parse_u32(bp.substr(0, slash))) + " over " +
             year_to_words(*parse_u32(bp.substr(slash + 1))) + " millimeters of mercury";
  }
  // Feet and inches: 5'11" (also with the prime marks, 5′11″).
  for (const auto &[foot, inch] : {std::pair<std::string_view, std::string_view>{"'", "\""},
                                   {"\u2032", "\u2033"}}) {
    const size_t f = t.find(foot);
    if (f == std::string_view::npos || f == 0 || !ends_with(t, inch)) continue;
    const std::string_view ft = t.substr(0, f), in = t.substr(f + foot.size(), t.size() - f - foot.size() - inch.size());
    if (!all_digits(ft) || ft.size() > 2 || in.empty() || !all_digits(in) || in.size() > 2) continue;
    const int64_t a = *parse_i64(ft), b = *parse_i64(in);
    if (b >= 12) continue;
    return number_to_words(a) + (a == 1 ? " foot " : " feet ") + number_to_words(b) + (b == 1 ? " inch" : " inches");
  }
  // "2.5-inch": a hyphenated unit reads in the singular, the compound keeps its hyphen ("a
  // 6-meter pole" a six-meter pole).
  if (const size_t hy = t.rfind('-'); hy != std::string_view::npos && hy > 0) {
    if (const Unit *u = nullptr; true) {
      std::string_view name = t.substr(hy + 1);
      for (const Unit &cand : MEASURE_UNITS) if (cand.one == name) u = &cand;
      if (u) {
        if (auto a = amount(t.substr(0, hy))) return a->words + "-" + std::string(u->one);
        // (a fraction too, its denominator singular as in any such compound: "1/2-inch" one
        // half inch, "3/4-inch" three quarter inch)
        const std::string_view f = t.substr(0, hy);
        if (f.find('/') != std::string_view::npos && f.find(' ') == std::string_view::npos && is_digit(f[0]))
          if (auto a = fraction::parse(f)) {
            if (ends_with(*a, "halves")) a->replace(a->size() - 6, 6, "half");
            else if (a->back() == 's') a->pop_back();
            return *a + "-" + std::string(u->one);
          }
      } else if (const std::string_view num = t.substr(0, hy);
                 num.find('.') != std::string_view::npos && !name.empty() &&
                 std::all_of(name.begin(), name.end(), [](char c) { return is_alpha(c); })) {
        // (a decimal before any other word, the word as written: "2.5-Inch" two point five Inch)
        if (auto a = amount(num); a && is_digit(num.back())) return a->words + " " + std::string(name);
      }
    }
  }
  // "1.5X"
  if ((t.back() == 'X' || t.back() == 'x') && t.size() > 1)
    if (auto a = amount(t.substr(0, t.size() - 1)); a && t[t.size() - 2] != ' ') return a->words + " x";
  // Longest unit key that the text ends with.
  const Unit *best = nullptr;
  for (const Unit *u : endings().by_key[static_cast<unsigned char>(t.back())])
    if (ends_with(t, u->key) && (!best || u->key.size() > best->key.size())) best = u;
  if (best) {
    const std::string_view num = t.substr(0, t.size() - best->key.size());
    const bool spaced = !num.empty() && num.back() == ' ';
    // (a one-letter unit needs a blank: "5 L", never "5L")
    const bool letter_key = best->key.size() == 1 && is_alpha(best->key[0]);
    const std::string_view digits = trim(num);
    const bool year_like = best->key == "s" && digits.size() == 4 && all_digits(digits) && digits[3] == '0';
    if ((spaced || !letter_key) && !year_like) {
      if (auto a = amount(num)) return a->words + " " + std::string(a->one ? best->one : best->many);
      if (spaced) if (auto f = fraction_amount(num, *best)) return f;
    }
  }
  // A number before a unit's name written in full ("1500 miles", "1 mile"): a count, never a
  // year.
  if (const size_t sp = t.rfind(' '); sp != std::string_view::npos) {
    const std::string_view name = t.substr(sp + 1);
    // (the text is trimmed: the name after its last space is never empty)
    for (const Unit *u : endings().by_name[static_cast<unsigned char>(name.back())])
      if ((u->many == name || u->one == name) && u->one.find(' ') == std::string_view::npos)
        if (auto a = amount(t.substr(0, sp))) {
          // A singular name after a count is a compound's first part ("a 5 mile run").
          if (u->one == name && !a->one) return a->words + " " + std::string(name);
          return a->words + " " + std::string(a->one ? u->one : u->many);
        }
  }
  // A unit written in capitals ("12KG", "5 LBS") reads as its usual lower-case unit when it
  // is no unit of its own.
  {
    size_t k = t.size();
    while (k > 0 && t[k - 1] >= 'A' && t[k - 1] <= 'Z') --k;
    const std::string_view caps = t.substr(k);
    if (caps.size() >= 2 && k > 0 && !find_unit(caps))
      if (const Unit *u = find_unit(ascii_lower(caps)))
        if (auto a = amount(t.substr(0, k))) return a->words + " " + std::string(a->one ? u->one : u->many);
  }
  // Rates: "5 GB/s", "3 kg/m³", "60/min", "40 hrs/week".
  if (const size_t slash = t.rfind('/'); slash != std::string_view::npos) {
    const std::string_view after = trim(t.substr(slash + 1));
    const Unit *per = find_unit(after);
    if (!per) {
      static constexpr std::string_view PER_WORDS[] = {"day", "week", "month", "year", "night", "hour", "person",
                                                      "unit", "item", "page", "user", "game", "serving"};
      for (std::string_view w : PER_WORDS)
        if (after == w) {
          const std::string_view left = trim(t.substr(0, slash));
          const Unit *u = nullptr;
          for (const Unit &cand : MEASURE_UNITS)
            if (ends_with(left, cand.key) && (!u || cand.key.size() > u->key.size())) u = &cand;
          if (!u) return std::nullopt;
          const std::string_view num = left.substr(0, left.size() - u->key.size());
          if (u->key.size() == 1 && (num.empty() || num.back() != ' ')) return std::nullopt;
          if (auto a = amount(num))
            return a->words + " " + std::string(a->one ? u->one : u->many) + " per " + std::string(w);
          return std::nullopt;
        }
      return std::nullopt;
    }
    const std::string_view left = trim(t.substr(0, slash));
    if (auto a = amount(left)) return a->words + " per " + std::string(per->one);
    const Unit *u = nullptr;
    for (const Unit &cand : MEASURE_UNITS)
      if (ends_with(left, cand.key) && (!u || cand.key.size() > u->key.size())) u = &cand;
    if (!u) return std::nullopt;
    if (auto a = amount(left.substr(0, left.size() - u->key.size())))
      return a->words + " " + std::string(a->one ? u->one : u->many) + " per " + std::string(per->one);
  }
  return std::nullopt;
}
}  // namespace textnorm::tn::en::measure
