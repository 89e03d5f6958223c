// Fractions: "1/2", "3/4", "2 1/2".
#include "mod.hpp"

namespace textnorm::tn::en::fraction {
namespace {
std::string denominator_words(int64_t d, bool plural) {
  if (d == 2) return plural ? "halves" : "half";
  if (d == 4) return plural ? "quarters" : "quarter";
  std::string w = number_to_ordinal_words(d);
  // A round hundred, thousand or million is the scale alone ("3/100" three hundredths,
  // "1/1000" one thousandth).
  if (d == 100 || d == 1000 || d == 1000000) w = w.substr(4);
  return plural ? w + "s" : w;
}
// "a" or "an" before a denominator ("an eighth", "an eleventh").
std::string one_of(int64_t d) {
  const std::string w = denominator_words(d, false);
  return (w[0] == 'e' ? "an " : "a ") + w;
}
// A whole number with an optional sign ("+3", "-1").
std::optional<int64_t> signed_i64(std::string_view t) {
  const bool minus = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
  const auto v = parse_i64(t);
  if (!v) return std::nullopt;
  return minus ? -*v : *v;
}
std::optional<std::string> simple(std::string_view t, bool mixed) {
  const size_t slash = t.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view den = trim(t.substr(slash + 1));
  // A denominator written with an ordinal ending is the number ("1/2nd", "1/4TH").
  if (den.size() > 2 && all_digits(den.substr(0, den.size() - 2))) {
    for (std::string_view suffix : {"st", "nd", "rd", "th"})
      if (iequals_ascii(den.substr(den.size() - 2), suffix)) {
        den.remove_suffix(2);
        break;
      }
  }
  const auto n = signed_i64(trim(t.substr(0, slash))), d = signed_i64(den);
  if (!n || !d) return std::nullopt;
  // Over a whole one the fraction is said as written ("5/1" five over one).
  if (*d == 1) return number_to_words(*n) + " over one";
  // Over zero the denominator is the ordinal of zero ("1/0" one zeroth), as written.
  if (*d == 0 && den.size() == 1) return number_to_words(*n) + (*n == 1 ? " zeroth" : " zeroths");
  if (*d < 2 || (den.size() > 6 && *d != 1000000)) return std::nullopt;
  if (mixed && *n == 1) return one_of(*d);
  const std::string num = number_to_words(*n);
  if (*n == 1) return num + " " + denominator_words(*d, false);
  return num + " " + denominator_words(*d, true);
}
// "2/3rds", "1/3rd", "4/5ths": the denominator's own ordinal ending, with or without a plural
// "s", is the fraction written as it is said; the fraction without it (empty for anything else).
std::string without_ordinal_tail(std::string_view t) {
  size_t k = t.size();
  while (k > 0 && is_alpha(t[k - 1])) --k;
  const std::string_view tail = t.substr(k), digits = t.substr(0, k);
  const size_t slash = digits.find('/');
  if (tail.empty() || slash == std::string_view::npos || slash + 1 >= digits.size()) return {};
  const auto d = parse_i64(digits.substr(slash + 1));
  if (!d || *d < 3) return {};
  const int64_t last = *d % 10, tens = *d % 100;
  const std::string_view ending = tens >= 11 && tens <= 13 ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
  std::string lower = ascii_lower(tail);
  if (lower.size() == 3 && lower.back() == 's') lower.pop_back();
  if (lower != ending) return {};
  return std::string(digits);
}

// The vulgar fraction characters of Unicode (U+00BC-00BE, U+2150-215E) as "n/d".
std::string_view vulgar(std::string_view ch) {
  static constexpr std::pair<std::string_view, std::string_view> TABLE[] = {
      {"\u00BD", "1/2"}, {"\u00BC", "1/4"}, {"\u00BE", "3/4"}, {"\u2153", "1/3"}, {"\u2154", "2/3"},
      {"\u2155", "1/5"}, {"\u2156", "2/5"}, {"\u2157", "3/5"}, {"\u2158", "4/5"}, {"\u2159", "1/6"},
      {"\u215A", "5/6"}, {"\u2150", "1/7"}, {"\u215B", "1/8"}, {"\u215C", "3/8"}, {"\u215D", "5/8"},
      {"\u215E", "7/8"}, {"\u2151", "1/9"}, {"\u2152", "1/10"}};
  for (const auto &[k, v] : TABLE) if (ch == k) return v;
  return {};
}

// "½", "1½", "2 ¾": a whole number before a vulgar fraction, with or without a space.
Answer with_vulgar(std::string_view whole, std::string_view ch) {
  const std::string_view f = vulgar(ch);
  if (f.empty()) return std::nullopt;
  if (whole.empty()) return simple(f, false);
  if (!all_digits(whole) || whole.size() > 9) return std::nullopt;
  return number_to_words(*parse_i64(whole)) + " and " + *simple(f, true);
}
}  // namespace

Answer parse(std::string_view text) {
  {
    // A vulgar fraction is two or three bytes at the end of the text (all start with C2 or E2).
    const std::string_view t = trim(text);
    for (size_t len : {size_t{2}, size_t{3}}) {
      if (t.size() < len) continue;
      const auto lead = static_cast<unsigned char>(t[t.size() - len]);
      if (!((len == 2 && lead == 0xC2) || (len == 3 && lead == 0xE2))) continue;
      std::string_view whole = trim(t.substr(0, t.size() - len));
      bool negative = false;
      if (!whole.empty() && whole[0] == '-') { negative = true; whole.remove_prefix(1); }
      if (auto f = with_vulgar(whole, t.substr(t.size() - len))) return negative ? "minus " + *f : *f;
      return std::nullopt;
    }
  }
  // A slash with spaces around it is closed up ("1 / 2", "1 1 / 2").
  std::string closed(trim(text));
  if (closed.find('/') == std::string::npos) return std::nullopt;
  closed = replace_all(replace_all(closed, " /", "/"), "/ ", "/");
  if (count_words(closed, 2) > 2) return std::nullopt;
  const auto words = split_white(closed);
  // A score or rating "out of" its whole: the same number both sides ("10/10"), a decimal
  // before the slash ("4.5/5"), or any before "stars" ("4/5 stars" four out of five stars).
  if (!words.empty() && words.size() <= 2) {
    const std::string_view w = words[0];
    const size_t slash = w.find('/');
    const bool stars = words.size() == 2 && (words[1] == "stars" || words[1] == "star");
    if (slash != std::string_view::npos && slash > 0 && slash + 1 < w.size() && slash + 4 >= w.size() &&
        all_digits(w.substr(slash + 1)) && w[slash + 1] != '0' && w.substr(slash + 1) != "1") {
      const std::string_view n = w.substr(0, slash), d = w.substr(slash + 1);
      // (an even split is said as one: "a 50/50 chance" fifty fifty)
      if (n == "50" && d == "50" && words.size() == 1) return std::string("fifty fifty");
      const bool decimal = n.find('.') != std::string_view::npos;
      const auto said = decimal ? decimal::parse(n) : (all_digits(n) ? cardinal::parse(n) : std::nullopt);
      // (a word after it other than "stars" is the sentence's: "a 10/10 movie" keeps "movie")
      if (said && (stars || ((decimal || n == d) && words.size() == 1)))
        return *said + " out of " + number_to_words(*parse_i64(d)) + (stars ? " " + std::string(words[1]) : "");
    }
    if (words.size() == 2 && stars) return std::nullopt;
  }
  if (words.size() == 1) {
    const std::string_view w = words[0];
    // A season or fiscal year over two years ("2019/20" twenty nineteen twenty, "2023/2024"):
    // a year and the next one, whole or by its last two digits, each said as a year.
    if (const size_t slash = w.find('/');
        slash == 4 && (w.size() == 7 || w.size() == 9) && all_digits(w.substr(0, 4)) && all_digits(w.substr(5))) {
      const uint32_t y = *parse_u32(w.substr(0, 4)), next = *parse_u32(w.substr(5));
      const bool whole = w.size() == 9;
      if (y >= 1900 && y <= 2098 && y % 100 != 99 && next == (whole ? y + 1 : (y + 1) % 100)) {
        if (whole) return year_to_words(y) + " " + year_to_words(next);
        return year_to_words(y) + " " + (next < 10 ? "oh " : "") + number_to_words(next);
      }
    }
    bool negative = false;
    std::string_view body = w;
    if (!body.empty() && body[0] == '-') { negative = true; body.remove_prefix(1); }
    const std::string bare = without_ordinal_tail(body);
    if (!bare.empty()) body = bare;
    auto f = simple(body, false);
    if (!f) return std::nullopt;
    return negative ? "minus " + *f : *f;
  }
  if (words.size() == 2) {
    const auto whole = signed_i64(words[0]);
    if (!whole) return std::nullopt;
    auto f = simple(words[1], true);
    if (!f) return std::nullopt;
    return number_to_words(*whole) + " and " + *f;
  }
  return std::nullopt;
}
}  // namespace textnorm::tn::en::fraction
