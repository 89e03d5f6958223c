// Fractions: "1/2", "3/4", "2 1/2".
#include "mod.hpp"

namespace textnorm::tn::en::fraction {
namespace {
std::string denominator_words(int64_t d, bool plural) {
  if (d == 2) return plural ? "halves" : "half";
  if (d == 4) return plural ? "quarters" : "quarter";
  std::string w = number_to_ordinal_words(d);
  return plural ? w + "s" : w;
}
std::optional<std::string> simple(std::string_view t, bool mixed) {
  const size_t slash = t.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto n = parse_i64(t.substr(0, slash)), d = parse_i64(t.substr(slash + 1));
  if (!n || !d || *d < 2 || t.substr(slash + 1).size() > 6) return std::nullopt;
  if (mixed && *n == 1) return (*d == 2 ? "a half" : (*d == 4 ? "a quarter" : "a " + denominator_words(*d, false)));
  const std::string num = number_to_words(*n);
  if (*n == 1) return num + " " + denominator_words(*d, false);
  return num + " " + denominator_words(*d, true);
}
}  // namespace

Answer parse(std::string_view text) {
  if (count_words(text, 2) > 2) return std::nullopt;
  const auto words = split_white(trim(text));
  if (words.size() == 1) {
    const std::string_view w = words[0];
    bool negative = false;
    std::string_view body = w;
    if (!body.empty() && body[0] == '-') { negative = true; body.remove_prefix(1); }
    auto f = simple(body, false);
    if (!f) return std::nullopt;
    return negative ? "minus " + *f : *f;
  }
  if (words.size() == 2) {
    const auto whole = parse_i64(words[0]);
    if (!whole) return std::nullopt;
    auto f = simple(words[1], true);
    if (!f) return std::nullopt;
    return number_to_words(*whole) + " and " + *f;
  }
  return std::nullopt;
}
}  // namespace textnorm::tn::en::fraction
