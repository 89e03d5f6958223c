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

namespace {
// Words naming what a range of numbers counts ("pages 10-20" pages ten to twenty, "ages
// 5-12", "pp. 4-9"): after them a hyphen between two numbers is "to", the abbreviated ones
// said in full.
constexpr std::pair<std::string_view, std::string_view> COUNTED[] = {
    {"pages", ""}, {"pp.", "pages"}, {"ages", ""}, {"aged", ""}, {"chapters", ""}, {"verses", ""},
    {"lines", ""}, {"items", ""}, {"steps", ""}, {"sections", ""}, {"rows", ""}, {"seats", ""},
    {"rooms", ""}, {"grades", ""}, {"levels", ""}, {"episodes", ""}, {"questions", ""}, {"slides", ""},
    {"exercises", ""}, {"problems", ""}, {"nos.", "numbers"}, {"vv.", "verses"}, {"chs.", "chapters"},
    {"ll.", "lines"}, {"paragraphs", ""}, {"weeks", ""}, {"days", ""}, {"years", ""}, {"pgs.", "pages"}};

Answer counted_range(std::string_view t) {
  const size_t sp = t.find(' ');
  if (sp == std::string_view::npos || sp > 10) return std::nullopt;
  const std::string_view word = t.substr(0, sp), range = t.substr(sp + 1);
  const size_t hy = range.find('-');
  if (hy == std::string_view::npos || hy == 0 || hy + 1 >= range.size()) return std::nullopt;
  const std::string_view a = range.substr(0, hy), b = range.substr(hy + 1);
  if (a.size() > 6 || b.size() > 6 || !all_digits(a) || !all_digits(b) || a[0] == '0' || b[0] == '0')
    return std::nullopt;
  if (*parse_u32(a) >= *parse_u32(b)) return std::nullopt;
  const std::string low = ascii_lower(word);
  for (const auto &[k, said] : COUNTED)
    if (low == k)
      return std::string(said.empty() ? word : said) + " " + number_to_words(*parse_i64(a)) + " to " +
             number_to_words(*parse_i64(b));
  return std::nullopt;
}
}  // namespace

Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  // (a comma after a range is the sentence's: "555-1234," "5-10,")
  if (t.empty() || t.back() == ',') return std::nullopt;
  if (is_alpha(t[0]) && t.find(' ') != std::string_view::npos) return counted_range(t);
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
  // Three digits and four after a hyphen are a local telephone number ("555-1234"), read by
  // the codes; an exchange never opens with 0 or 1.
  if (a.size() == 3 && b.size() == 4 && a[0] >= '2' && all_digits(a) && all_digits(b)) return std::nullopt;
  if (is_currency_start(a) && is_currency_start(b)) return joined(money::parse(a), " to ", money::parse(b));
  // The symbol only before the first amount ("$20-30" twenty to thirty dollars): the second
  // takes it, the first whole amount is said as its number.
  if (is_currency_start(a) && is_digit(b[0])) {
    size_t k = 0;
    while (k < a.size() && !is_digit(a[k])) ++k;
    const std::string_view first = a.substr(k);
    // (a scale word after the second takes both: "$5-10 million" five to ten million dollars)
    std::string_view amount = b;
    for (std::string_view scale : {" thousand", " million", " billion", " trillion"})
      if (ends_with(amount, scale)) amount.remove_suffix(scale.size());
    if (first.empty() || !all_digits(first) || !all_digits(amount)) return std::nullopt;
    auto second = money::parse(std::string(a.substr(0, k)) + std::string(b));
    if (!second) return std::nullopt;
    return joined(cardinal::parse(first), " to ", second);
  }
  if (auto x = time::parse(a))
    if (auto y = time::parse(b)) return *x + " to " + *y;
  // An hour alone before a time that says its half of the day ("1-2 p.m." one to two p m,
  // "9-11am"): the hour of the same half.
  if (a.size() <= 2 && all_digits(a) && *parse_u32(a) >= 1 && *parse_u32(a) <= 12 && !all_digits(b))
    if (auto y = time::parse(b)) return number_to_words(*parse_i64(a)) + " to " + *y;
  if (auto y = measure::parse(b)) {
    // (a decimal on the left too: "1.5-2 kg")
    auto x = cardinal::parse(a);
    if (!x) x = decimal::parse(a);
    if (!x) return std::nullopt;
    return *x + " to " + *y;
  }
  // A range of counts before what they count, no unit ("3-4 people" three to four people,
  // "10-15 students"): a plural noun of small letters after the second number.
  if (const size_t sp = b.find(' '); sp != std::string_view::npos && all_digits(a) && all_digits(b.substr(0, sp))) {
    const std::string_view noun = b.substr(sp + 1);
    bool plural = noun.size() >= 3 && noun.size() <= 14 && (noun.back() == 's' || noun == "people");
    for (char c : noun) plural = plural && c >= 'a' && c <= 'z';
    if (plural && a.size() <= 3 && sp <= 4 && *parse_u32(a) < *parse_u32(b.substr(0, sp)))
      return number_to_words(*parse_i64(a)) + " to " + number_to_words(*parse_i64(b.substr(0, sp))) + " " +
             std::string(noun);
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
