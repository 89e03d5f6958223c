// Ranges and compounds: "mid-1990s", "2+3", "2x8", "10-20", "5-10 kg", "1990-1995".
#include "mod.hpp"

namespace textnorm::tn::en::ranges {
namespace {
// The text before and after the first `c`, both trimmed.
std::pair<std::string_view, std::string_view> split_at(std::string_view t, size_t at) {
  return {trim(t.substr(0, at)), trim(t.substr(at + 1))};
}
bool is_currency_start(std::string_view s) {
  return starts_with(s, "$") || starts_with(s, "\u00A3") || starts_with(s, "\u20AC") ||
         starts_with(s, "\u00A5") || starts_with(s, "\u20B9") || starts_with(s, "\u20A9");
}
// "1980s" or "'80s": digits, an optional leading apostrophe, a final "s".
bool is_decade(std::string_view s) {
  if (s.size() < 2 || s.back() != 's') return false;
  s.remove_suffix(1);
  if (!s.empty() && s.front() == '\'') s.remove_prefix(1);
  return !s.empty() && all_digits(s);
}
Answer joined(const Answer &a, std::string_view mid, const Answer &b) {
  if (!a || !b) return std::nullopt;
  return *a + std::string(mid) + *b;
}
}  // namespace

Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  // An en dash between two readings is always a range: "10–20 kg", "pages 10–20".
  if (const size_t dash = t.find("\u2013"); dash != std::string_view::npos && dash > 0) {
    const std::string hyphen = std::string(t.substr(0, dash)) + "-" + std::string(t.substr(dash + 3));
    if (hyphen.find("\u2013") != std::string::npos) return std::nullopt;
    auto r = parse(hyphen);
    if (!r) return std::nullopt;
    return replace_all(*r, " - ", " to ");
  }
  if (t.size() >= 4 && starts_with(t, "mid-")) {
    auto r = date::parse(t.substr(4));
    if (!r) return std::nullopt;
    return "mid " + *r;
  }
  if (const size_t plus = t.find('+'); plus != std::string_view::npos) {
    const auto [a, b] = split_at(t, plus);
    if (!a.empty() && !b.empty()) return joined(cardinal::parse(a), " plus ", cardinal::parse(b));
  }
  if (const size_t x = t.find('x'); x != std::string_view::npos) {
    const auto [a, b] = split_at(t, x);
    if (!a.empty() && !b.empty())
      if (auto r = joined(cardinal::parse(a), " x ", cardinal::parse(b))) return r;
  }
  // A count followed by a plus sign or a times sign: "5+", "3x".
  if (t.size() > 1 && t.back() == '+' && is_digit(t[0]))
    if (auto r = cardinal::parse(t.substr(0, t.size() - 1))) return *r + " plus";
  if (t.size() > 1 && (t.back() == 'x' || t.back() == 'X') && all_digits(t.substr(0, t.size() - 1)))
    if (auto r = cardinal::parse(t.substr(0, t.size() - 1))) return *r + " times";
  const size_t hy = t.find('-');
  if (hy == std::string_view::npos) return std::nullopt;
  const auto [a, b] = split_at(t, hy);
  if (a.empty() || b.empty()) return std::nullopt;
  // Every reading below starts its sides with a digit, a sign, a period, a comma, an
  // apostrophe or a currency sign ("was 3-2" is no range).
  const auto may_start = [](std::string_view side) {
    const char c = side[0];
    return is_digit(c) || c == '-' || c == '.' || c == ',' || c == '\'' || is_currency_start(side);
  };
  if (!may_start(a) || !may_start(b)) return std::nullopt;
  if (is_currency_start(a) && is_currency_start(b)) return joined(money::parse(a), " to ", money::parse(b));
  if (auto x = time::parse(a))
    if (auto y = time::parse(b)) return *x + " to " + *y;
  if (auto y = measure::parse(b)) {
    // (a decimal on the left too: "1.5-2 kg")
    auto x = cardinal::parse(a);
    if (!x) x = decimal::parse(a);
    if (!x) return std::nullopt;
    return *x + " to " + *y;
  }
  if (is_decade(a) && is_decade(b)) return joined(date::parse(a), " to ", date::parse(b));
  // A year on the left: 1000 to 2099, as a year alone reads ("4928-5000" is two numbers).
  if (a.size() == 4 && all_digits(a) && *parse_u32(a) >= 1000 && *parse_u32(a) <= 2099 && all_digits(b)) {
    const std::string left = year_to_words(*parse_u32(a));
    if (b.size() == 4) return left + " to " + year_to_words(*parse_u32(b));
    if (auto y = cardinal::parse(b)) return left + " to " + *y;
  }
  return joined(cardinal::parse(a), " - ", cardinal::parse(b));
}
}  // namespace textnorm::tn::en::ranges
