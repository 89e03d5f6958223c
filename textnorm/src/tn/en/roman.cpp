// Roman numerals after a keyword ("Chapter IV") or a name ("Henry VIII").
#include "mod.hpp"

namespace textnorm::tn::en::roman {
namespace {
constexpr std::string_view KEYWORDS[] = {"chapter", "volume", "part", "book", "act", "scene", "section",
                                         "article", "phase", "level", "season", "episode", "war", "vol.",
                                         "chap.", "appendix", "type", "class", "grade", "stage", "bowl", "title",
                                         "mark", "fantasy", "rocky", "wrestlemania", "vatican", "tier",
                                         "division", "annex", "figure", "plate", "table", "psalm", "canto"};

std::optional<int> roman_value(std::string_view r) {
  if (r.empty() || r.size() > 15) return std::nullopt;
  const auto val = [](char c) {
    switch (c) {
      case 'I': return 1; case 'V': return 5; case 'X': return 10; case 'L': return 50;
      case 'C': return 100; case 'D': return 500; case 'M': return 1000; default: return 0;
    }
  };
  int total = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const int v = val(r[i]);
    if (!v) return std::nullopt;
    const int next = i + 1 < r.size() ? val(r[i + 1]) : 0;
    total += v < next ? -v : v;
  }
  if (total <= 0 || total > 3999) return std::nullopt;
  // Accept only the canonical spelling of the value.
  static constexpr std::pair<int, std::string_view> SYMS[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string canon;
  int v = total;
  for (const auto &[n, s] : SYMS) while (v >= n) { canon += s; v -= n; }
  if (canon != r) return std::nullopt;
  return total;
}
}  // namespace

Answer parse(std::string_view text) {
  // The last word is a numeral of capital letters: anything else ends here, unsplit.
  const std::string_view t = trim(text);
  if (t.empty() || std::string_view("IVXLCDM").find(t.back()) == std::string_view::npos) return std::nullopt;
  const auto words = split_white(t);
  if (words.size() < 2) return std::nullopt;
  const auto value = roman_value(words.back());
  if (!value) return std::nullopt;
  std::vector<std::string> head(words.begin(), words.end() - 1);
  const std::string last = ascii_lower(head.back());
  bool keyword = false;
  for (std::string_view k : KEYWORDS) if (last == k) keyword = true;
  const std::string prefix = join(head, " ");
  if (keyword) return prefix + " " + number_to_words(*value);
  // A capitalised name: "Henry VIII" reads "Henry the eighth".
  if (head.size() == 1 && head[0].size() > 1 && head[0][0] >= 'A' && head[0][0] <= 'Z') {
    for (size_t i = 1; i < head[0].size(); ++i) if (!(head[0][i] >= 'a' && head[0][i] <= 'z')) return std::nullopt;
    return prefix + " the " + number_to_ordinal_words(*value);
  }
  return std::nullopt;
}
}  // namespace textnorm::tn::en::roman
