// Ordinal, decimal (with magnitude) and cardinal numbers written with digits.
#include "mod.hpp"

namespace textnorm::tn::en {

namespace ordinal {
Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.size() < 2) return std::nullopt;
  const std::string_view suffix = t.substr(t.size() - 2);
  if (suffix != "st" && suffix != "nd" && suffix != "rd" && suffix != "th") return std::nullopt;
  const std::string number = remove_commas(t.substr(0, t.size() - 2));
  const auto n = parse_i64(number);
  if (!n) return std::nullopt;
  const int64_t r100 = *n % 100, r10 = *n % 10;
  std::string_view expected = "th";
  if (r100 < 11 || r100 > 13) {
    if (r10 == 1) expected = "st";
    else if (r10 == 2) expected = "nd";
    else if (r10 == 3) expected = "rd";
  }
  if (suffix == expected) return number_to_ordinal_words(*n);
  const std::string words = *n >= 100 ? spell_digits(number) : number_to_words(*n);
  return words + " " + std::string(suffix);
}
}  // namespace ordinal

namespace decimal {
Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  std::string_view body = t, suffix;
  static constexpr std::string_view WORDS[] = {"billion", "million", "trillion", "quadrillion", "quintillion",
                                               "thousand"};
  for (std::string_view w : WORDS) {
    if (ends_with(t, w)) {
      const std::string_view rest = trim(t.substr(0, t.size() - w.size()));
      if (!rest.empty()) { body = rest; suffix = w; break; }
    }
  }
  if (suffix.empty() && t.size() > 1) {
    const char last = t.back();
    if ((last == 'K' || last == 'M' || last == 'B' || last == 'G' || last == 'T') && t[t.size() - 2] == ' ') {
      const std::string_view rest = trim(t.substr(0, t.size() - 1));
      if (!rest.empty()) { body = rest; suffix = t.substr(t.size() - 1); }
    }
  }
  std::string words;
  const size_t dot = body.find('.');
  if (dot != std::string_view::npos) {
    bool negative = false;
    std::string_view integer = body.substr(0, dot), fraction = body.substr(dot + 1);
    if (dot != 0 && body[0] == '-') { negative = true; integer.remove_prefix(1); }
    if (!integer.empty() && !all_digits(integer)) return std::nullopt;
    if (!all_digits(fraction)) return std::nullopt;
    if (integer.empty()) words = "point " + spell_digits(fraction);
    else {
      const auto v = parse_i64(integer);
      if (!v) return std::nullopt;
      // "and" joins the hundreds of the last group, a decimal's too ("107.5" one hundred and
      // seven point five), never before a scale word ("730.5 million").
      words = (suffix.empty() && *v > 0 ? large_number_to_words(static_cast<u128>(*v)) : number_to_words(*v)) +
              " point " + spell_digits(fraction);
    }
    if (negative) words = "minus " + words;
  } else {
    if (suffix.empty()) return std::nullopt;
    bool negative = false;
    if (!body.empty() && body[0] == '-') { negative = true; body.remove_prefix(1); }
    const auto v = parse_i64(body);
    if (!v) return std::nullopt;
    words = (negative ? "minus " : "") + number_to_words(*v);
  }
  if (!suffix.empty()) words += " " + std::string(suffix);
  return words;
}
}  // namespace decimal

namespace cardinal {
Answer parse(std::string_view text) {
  std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  const bool negative = t[0] == '-';
  std::string_view rest = negative ? t.substr(1) : t;

  bool any_digit = false;
  for (char c : rest) {
    if (is_digit(c)) any_digit = true;
    else if (c != ',') return std::nullopt;
  }
  if (!any_digit) return std::nullopt;
  const bool has_comma = t.find(',') != std::string_view::npos;
  // Five digits and more without commas, and digits opening with 0, are codes said digit by
  // digit ("12345" one two three four five, "007"); "12,345" and a minus sign make a number.
  if (!has_comma && !negative && (t.size() >= 5 || (t.size() >= 2 && t[0] == '0'))) return spell_digits(t);
  const auto v = parse_u128(remove_commas(rest));
  if (!v) return std::nullopt;  // wider than 128 bits: refused, never wrapped
  return (negative ? "minus " : "") + large_number_to_words(*v);
}
}  // namespace cardinal

namespace grouped {
// Grouped numbers in running text: thousands apart by spaces, as SI writes them ("1 500",
// "12 345 678"), and a decimal whose whole part groups its thousands with commas
// ("1,234.56" one thousand two hundred thirty four point five six).
Answer parse(std::string_view text) {
  std::string_view t = trim(text);
  if (const size_t dot = t.find('.'); dot != std::string_view::npos) {
    const bool minus = !t.empty() && t[0] == '-';
    if (!grouped_digits(t.substr(minus, dot - minus), ',')) return std::nullopt;
    return decimal::parse(remove_commas(t));
  }
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) t.remove_prefix(1);
  const auto digits = grouped_digits(t, ' ');
  if (!digits) return std::nullopt;
  const auto v = parse_u128(*digits);
  if (!v) return std::nullopt;
  return (negative ? "minus " : "") + large_number_to_words(*v);
}
}  // namespace grouped
}  // namespace textnorm::tn::en
