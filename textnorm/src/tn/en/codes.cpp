// Digit groups and phone numbers: "555-123-4567", "+1 555 123 4567", "(555) 123-4567".
#include "mod.hpp"

namespace textnorm::tn::en::codes {
Answer parse(std::string_view text) {
  std::string_view t = trim(text);
  std::vector<std::string> groups;
  std::string prefix;
  if (starts_with(t, "+")) {
    const size_t end = t.find_first_of(" -", 1);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view cc = t.substr(1, end - 1);
    if (!all_digits(cc) || cc.size() > 3) return std::nullopt;
    prefix = "plus " + spell_digits(cc);
    t = trim(t.substr(end + 1));
  }
  std::string cur;
  int groups_seen = 0;
  for (size_t i = 0; i <= t.size(); ++i) {
    const char c = i < t.size() ? t[i] : ' ';
    if (is_digit(c)) { cur += c; continue; }
    if (c == '(' && cur.empty() && i == 0) continue;
    if (c == ')' || c == ' ' || c == '-' || c == '.') {
      if (!cur.empty()) { groups.push_back(spell_digits(cur)); cur.clear(); ++groups_seen; }
      if (c == ')' && t[0] != '(') return std::nullopt;
      continue;
    }
    return std::nullopt;
  }
  // A phone number or code has at least two groups and at least seven digits.
  size_t digits = 0;
  for (char c : t) if (is_digit(c)) ++digits;
  if (groups.size() < 2 || (digits < 7 && prefix.empty())) return std::nullopt;
  if (!prefix.empty()) groups.insert(groups.begin(), prefix);
  return join(groups, ", ");
}
}  // namespace textnorm::tn::en::codes
