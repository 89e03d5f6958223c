// Ranges and compounds: "mid-1990s", "5+", "3x", "10-20".
#include "mod.hpp"

namespace textnorm::tn::en::ranges {
namespace {
Answer number_or_year(std::string_view t) {
  if (auto d = date::parse(t)) return d;
  if (auto d = decimal::parse(t)) return d;
  return cardinal::parse(t);
}
}  // namespace

Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  if (starts_with(t, "mid-") && t.size() > 4)
    if (auto r = number_or_year(t.substr(4))) return "mid " + *r;
  if (t.size() > 1 && t.back() == '+')
    if (auto r = cardinal::parse(t.substr(0, t.size() - 1)); r && is_digit(t[0])) return *r + " plus";
  if (t.size() > 1 && (t.back() == 'x' || t.back() == 'X') && all_digits(t.substr(0, t.size() - 1)))
    return *cardinal::parse(t.substr(0, t.size() - 1)) + " times";
  const size_t hy = t.find('-', 1);
  if (hy != std::string_view::npos && hy + 1 < t.size()) {
    const std::string_view a = t.substr(0, hy), b = t.substr(hy + 1);
    if (!is_digit(a[0]) || !is_digit(b[0])) return std::nullopt;
    auto x = cardinal::parse(a), y = cardinal::parse(b);
    if (!x || !y) return std::nullopt;
    return *x + " - " + *y;
  }
  return std::nullopt;
}
}  // namespace textnorm::tn::en::ranges
