// Equations ("2+2=4", "x = 5"), and sums, products and comparisons of numbers written with
// spaced operators, the times sign or decimals ("3 * 4", "7\u00D78", "5 < 6", "1.5 + 2 = 3.5").
#include "mod.hpp"

namespace textnorm::tn::en::math {
namespace {
constexpr std::pair<char, std::string_view> OPS[] = {
    {'=', "equals"}, {'+', "plus"}, {'-', "minus"}, {'*', "times"}, {'/', "divided by"},
    {'<', "is less than"}, {'>', "is greater than"}};
}

namespace {
// An equation: each operator spaced out and said, numbers and letter names between them
// ("x = 5" x equals five, "a*b=c", "x=-5" x equals minus five, "X == Y").
Answer equation(std::string_view t) {
  std::string spaced;
  for (char c : t) {
    if (c == '=' || c == '+' || c == '-' || c == '*' || c == '/') {
      spaced += ' ';
      spaced += c;
      spaced += ' ';
    } else {
      spaced += c;
    }
  }
  std::vector<std::string> words;
  for (std::string_view piece : split_white(spaced)) {
    std::string_view op;
    if (piece.size() == 1)
      for (const auto &[s, w] : OPS) if (piece[0] == s && s != '<' && s != '>') op = w;
    if (!op.empty()) {
      words.emplace_back(op);
    } else if (all_digits(piece)) {
      const auto v = parse_i64(piece);
      if (!v) return std::nullopt;
      words.push_back(number_to_words(*v));
    } else {
      for (char c : piece) if (!is_alpha(c)) return std::nullopt;
      words.emplace_back(piece);
    }
  }
  return join(words, " ");
}
}  // namespace

Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.find('=') == std::string_view::npos) return std::nullopt;
  return equation(t);
}

Answer operations(std::string_view text) {
  std::string_view t = trim(text);
  // Must contain '=', spaced operators or the times sign, with number operands only.
  bool candidate = false;  // one pass for '=', " * ", " + ", " / ", " < ", " > " and U+00D7
  for (size_t i = 0; i < t.size() && !candidate; ++i) {
    const char c = t[i];
    const bool times_sign = c == '\xC3' && i + 1 < t.size() && t[i + 1] == '\x97';
    const bool minus_sign = c == '\xE2' && i + 2 < t.size() && t[i + 1] == '\x88' && t[i + 2] == '\x92';
    candidate = times_sign || minus_sign || c == '=' ||
                ((c == '*' || c == '+' || c == '/' || c == '<' || c == '>') && i > 0 && i + 1 < t.size() &&
                 t[i - 1] == ' ' && t[i + 1] == ' ');
  }
  if (!candidate) return std::nullopt;
  // Without "=", a smaller number over a larger one is a fraction ("1 / 2" one half); "10 / 2"
  // is a division.
  if (t.find('=') == std::string_view::npos)
    if (const size_t s = t.find(" / "); s != std::string_view::npos) {
      const auto a = parse_i64(trim(t.substr(0, s))), b = parse_i64(trim(t.substr(s + 3)));
      if (a && b && *a < *b) return std::nullopt;
    }
  // The times sign between numbers, spaced or not ("7×8", "3 × 4"), is "times" as '*' is;
  // the minus sign U+2212 ("5\u22123") is "minus", never a hyphen's range or score.
  std::string timed;
  if (t.find("\u00D7") != std::string_view::npos || t.find("\u2212") != std::string_view::npos) {
    timed = replace_all(replace_all(t, "\u00D7", " * "), "\u2212", " - ");
    t = timed;
  }
  std::vector<std::string> words;
  std::string operand;
  const auto flush = [&]() -> bool {
    const std::string_view o = trim(operand);
    if (o.empty()) return false;
    const bool dec = o.find('.') != std::string_view::npos;
    if (!dec && !all_digits(o)) return false;
    if (dec) {
      auto d = decimal::parse(o);
      if (!d) return false;
      words.push_back(*d);
    } else {
      const auto v = parse_u128(o);
      if (!v) return false;
      words.push_back(large_number_to_words(*v));
    }
    operand.clear();
    return true;
  };
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    std::string_view op;
    for (const auto &[s, w] : OPS) if (c == s) op = w;
    if (!op.empty()) {
      if (c == '-' && trim(operand).empty()) { operand += c; continue; }  // a sign
      if (!flush()) return std::nullopt;
      words.emplace_back(op);
    } else {
      operand += c;
    }
  }
  if (!flush() || words.size() < 3) return std::nullopt;
  return join(words, " ");
}
}  // namespace textnorm::tn::en::math
