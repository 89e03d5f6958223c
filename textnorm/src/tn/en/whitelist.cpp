// Fixed written forms: titles, abbreviations and initialisms.
#include "mod.hpp"

namespace textnorm::tn::en::whitelist {
namespace {
constexpr std::pair<std::string_view, std::string_view> TABLE[] = {
    {"Dr.", "doctor"}, {"Dr", "doctor"}, {"Mrs.", "misses"}, {"Mrs", "misses"}, {"Mr.", "mister"},
    {"Mr", "mister"}, {"Ms.", "miss"}, {"Ms", "miss"}, {"St.", "saint"}, {"St", "saint"},
    {"Prof.", "professor"}, {"Jr.", "junior"}, {"Sr.", "senior"}, {"Gen.", "general"}, {"Gov.", "governor"},
    {"Sgt.", "sergeant"}, {"Capt.", "captain"}, {"Lt.", "lieutenant"}, {"Rev.", "reverend"},
    {"e.g.", "for example"}, {"i.e.", "that is"}, {"etc.", "et cetera"}, {"vs.", "versus"}, {"vs", "versus"},
    {"ft.", "feet"}, {"in.", "inches"}, {"oz.", "ounces"}, {"lb.", "pounds"}, {"lbs.", "pounds"},
    {"Ave.", "avenue"}, {"Blvd.", "boulevard"}, {"Dept.", "department"}, {"Inc.", "incorporated"},
    {"Corp.", "corporation"}, {"Ltd.", "limited"}, {"Co.", "company"}, {"No.", "number"},
    {"approx.", "approximately"}, {"Mt.", "mount"}, {"Mt", "mount"}, {"tv", "TV"}, {"ssn", "SSN"}, {"401(k)", "four oh one k"},
    {"24/7", "twenty four seven"}, {"9/11", "nine eleven"}, {"Bldg.", "building"}, {"Bldg", "building"},
    // The world wars as they are said, and chemical formulas letter by letter (the capitals
    // and a final digit are otherwise left as written: "A1").
    {"WWII", "world war two"}, {"WWI", "world war one"}, {"WW2", "world war two"}, {"WW1", "world war one"},
    {"CO2", "C O two"}, {"O2", "O two"}, {"NO2", "N O two"}, {"SO2", "S O two"}, {"N2", "N two"},
    {"N2O", "N two O"}, {"CH4", "C H four"}, {"O3", "O three"}, {"NH3", "N H three"},
    {"PM2.5", "P M two point five"}, {"PM10", "P M ten"}, {"H2O2", "H two O two"},
    // Weekdays abbreviated with their period.
    {"Mon.", "Monday"}, {"Tue.", "Tuesday"}, {"Tues.", "Tuesday"}, {"Wed.", "Wednesday"}, {"Thu.", "Thursday"},
    {"Thur.", "Thursday"}, {"Thurs.", "Thursday"}, {"Fri.", "Friday"}, {"Sat.", "Saturday"},
    // An extension's number, the fiscal year, and names of programming languages and
    // platforms with marks in them.
    {"ext.", "extension"}, {"Ext.", "extension"}, {"FY", "F Y"},
    {"C++", "C plus plus"}, {"C#", "C sharp"}, {"F#", "F sharp"}, {".NET", "dot net"}};
constexpr bool longest_is_7() {
  size_t n = 0;
  for (const auto &[k, v] : TABLE) n = k.size() > n ? k.size() : n;
  return n == 7;
}
static_assert(longest_is_7());
}  // namespace

Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.size() <= 7)
    for (const auto &[k, v] : TABLE) if (t == k) return std::string(v);
  // The emergency number is dialled digit by digit ("Call 911" call nine one one); elsewhere
  // 911 is a count ("911 deaths").
  for (std::string_view verb : {"Call", "call", "Dial", "dial", "CALL", "DIAL"})
    if (t.size() == verb.size() + 4 && starts_with(t, verb) && t.substr(verb.size()) == " 911")
      return std::string(verb) + " nine one one";
  // Initials with their periods are said as the bare letters ("U.S.A." USA, "U. S." US): two
  // or more single capitals between periods and spaces.
  if (t.find('.') == std::string_view::npos || t.size() > 64) return std::nullopt;
  std::string said;
  size_t piece = 0;
  for (char c : t) {
    if (c == '.' || c == ' ') {
      piece = 0;
      continue;
    }
    if (c < 'A' || c > 'Z' || ++piece > 1) return std::nullopt;
    said += c;
  }
  if (said.size() < 2) return std::nullopt;
  return said;
}
}  // namespace textnorm::tn::en::whitelist
