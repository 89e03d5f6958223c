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
    {"24/7", "twenty four seven"}, {"9/11", "nine eleven"}, {"Bldg.", "building"}, {"Bldg", "building"}};
constexpr bool longest_is_7() {
  size_t n = 0;
  for (const auto &[k, v] : TABLE) n = k.size() > n ? k.size() : n;
  return n == 7;
}
static_assert(longest_is_7());
}  // namespace

Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.size() > 7) return std::nullopt;  // longer than every form ("approx.")
  for (const auto &[k, v] : TABLE) if (t == k) return std::string(v);
  return std::nullopt;
}
}  // namespace textnorm::tn::en::whitelist
