// Spoken amounts of money: dollars and cents, scales, won, yen and yuan.
#include <tuple>

#include "mod.hpp"

namespace textnorm::itn::en::money {
namespace {
std::optional<std::string> parse_digit_sequence(std::string_view t) {
  std::string out;
  for (std::string_view w : split_white(t)) {
    const int d = digit_word_value(w);
    if (d < 0) return std::nullopt;
    out += static_cast<char>('0' + d);
  }
  return out;
}

std::optional<std::string> cardinal_digits(std::string_view t) {
  const auto v = parse_cardinal_words(t);
  if (!v) return std::nullopt;
  return int_digits64(*v);
}

std::optional<int64_t> cardinal64(std::string_view t) {
  const auto v = parse_cardinal_words(t);
  if (!v || *v > INT64_MAX || *v < INT64_MIN) return std::nullopt;
  return static_cast<int64_t>(*v);
}

std::optional<int64_t> parse_money_amount(std::string_view t) {
  const auto words = split_white(t);
  if (words.size() >= 2 && words.back() == "hundred") {
    const std::string head(t.substr(0, static_cast<size_t>(words.back().data() - t.data())));
    // ("fifteen hundred" 1500; "one thousand five hundred" is a cardinal of its own)
    if (auto n = cardinal64(head); n && *n >= 1 && *n < 100) {
      int64_t r;
      if (!__builtin_mul_overflow(*n, 100, &r)) return r;
    }
  }
  if (words.size() >= 2) {
    const int first = digit_word_value(words[0]);
    if (first >= 1 && words[0] != "oh" && words[0] != "o") {
      const std::string rest(t.substr(static_cast<size_t>(words[1].data() - t.data())));
      if (auto b = cardinal64(rest); b && *b >= 10 && *b <= 99) return first * 100 + *b;
    }
  }
  return cardinal64(t);
}

std::string_view strip_all(std::string_view t, std::string_view suffix) {
  while (!suffix.empty() && ends_with(t, suffix)) t.remove_suffix(suffix.size());
  return t;
}

std::string cents_text(int64_t c) {
  std::string s = std::to_string(c);
  return s.size() < 2 ? "0" + s : s;
}
// Every reading below ends with a currency word (won, yen, yuan, dollar(s), cent(s)) or
// has " dollars " inside; plain ASCII text without either ends here (outside ASCII,
// lower-casing may bring letters in, so such text goes the whole way).
bool may_name_currency(std::string_view t) {
  if (!is_ascii(t)) return true;
  for (std::string_view w : {"dollar", "dollars", "cent", "cents", "won", "yen", "yuan", "euro", "euros", "rupee",
                             "rupees"})
    if (iends_with_ascii(t, w)) return true;
  return icontains_ascii(t, " dollars ") || icontains_ascii(t, " dollar ");
}
}  // namespace

Answer parse(std::string_view text) {
  const std::string_view trimmed = trim(text);
  if (!may_name_currency(trimmed)) return std::nullopt;
  const auto scoped = scoped_ascii_lower(trimmed);
  const std::string lowered_s = scoped ? std::string() : to_lower(trimmed);
  const std::string_view lowered = scoped ? *scoped : std::string_view(lowered_s);
  if (lowered == "one dollars") return std::nullopt;
  // Whole euros, yen and rupees before their symbol: "ten euros" \u20AC10, "five hundred yen"
  // \u00A5500, "one euro" \u20AC1.
  for (const auto &[one, many, symbol] : {std::tuple<std::string_view, std::string_view, std::string_view>{
                                              " euro", " euros", "\u20AC"},
                                          {" yen", " yen", "\u00A5"}, {" rupee", " rupees", "\u20B9"}}) {
    const bool plural = ends_with(lowered, many), single = !plural && ends_with(lowered, one);
    if (!plural && !single) continue;
    const std::string_view head = lowered.substr(0, lowered.size() - (plural ? many.size() : one.size()));
    // (with a scale word the amount keeps it: "five million yen" \u00A55 million, below)
    if (ends_with(head, "million") || ends_with(head, "billion") || ends_with(head, "trillion")) break;
    const auto n = parse_money_amount(head);
    if (!n || *n < 0 || (one != many && (*n == 1) != single)) break;
    return std::string(symbol) + std::to_string(*n);
  }
  // A range of whole dollars: "five to ten dollars" $5-10 (never the time "five to ten").
  if (ends_with(lowered, " dollars"))
    if (const size_t to = lowered.find(" to "); to != std::string_view::npos) {
      const std::string_view lo = lowered.substr(0, to), hi = lowered.substr(to + 4, lowered.size() - to - 4 - 8);
      const auto a = parse_money_amount(lo), b = parse_money_amount(hi);
      if (a && b && *a >= 0 && *a < *b) return "$" + std::to_string(*a) + "-" + std::to_string(*b);
      return std::nullopt;
    }
  static constexpr std::string_view SCALES[] = {"trillion", "billion", "million"};
  // 2. Won, yen, yuan with a scale word.
  bool decided = false;
  for (std::string_view cur : {"won", "yen", "yuan"}) {
    if (decided) break;
    if (!ends_with(lowered, cur)) continue;  // every ending below ends with it
    for (std::string_view scale : SCALES) {
      const std::string ending = " " + std::string(scale) + " " + std::string(cur);
      if (!ends_with(lowered, ending)) continue;
      decided = true;
      const std::string_view number = strip_all(lowered, ending);
      if (holds_scale_word(number)) break;
      if (cur == "yuan") {
        const size_t k = number.find(" point ");
        if (k != std::string_view::npos && number.find(" point ", k + 1) == std::string_view::npos) {
          auto i = cardinal_digits(number.substr(0, k));
          auto f = parse_digit_sequence(number.substr(k + 7));
          if (i && f) return *i + "." + *f + " " + std::string(scale) + " yuan";
        } else if (auto n = cardinal_digits(number)) {
          return *n + " " + std::string(scale) + " yuan";
        }
      } else if (auto n = cardinal_digits(number)) {
        return std::string(cur == "won" ? "\u20A9" : "\u00A5") + *n + " " + std::string(scale);
      }
      break;
    }
  }
  // 3. Dollars with a scale word.
  for (std::string_view scale : SCALES) {
    if (!ends_with(lowered, " dollars")) break;  // every ending below ends with it
    const std::string ending = " " + std::string(scale) + " dollars";
    if (!ends_with(lowered, ending) || lowered.size() != trimmed.size()) continue;
    const std::string_view number = lowered.substr(0, lowered.size() - ending.size());
    if (holds_scale_word(number)) break;
    const std::string_view scale_text =
        trimmed.substr(trimmed.size() - ending.size() + 1, scale.size());
    const size_t k = number.find(" point ");
    if (k != std::string_view::npos && number.find(" point ", k + 1) == std::string_view::npos) {
      auto i = cardinal_digits(number.substr(0, k));
      auto f = parse_digit_sequence(number.substr(k + 7));
      if (i && f) return "$" + *i + "." + *f + " " + std::string(scale_text);
    } else if (auto n = cardinal_digits(number)) {
      return "$" + *n + " " + std::string(scale_text);
    }
  }
  // 4. Dollars with a decimal point.
  if (lowered.size() >= 8 && ends_with(lowered, " dollars") && lowered.find(" point ") != std::string_view::npos) {
    const std::string_view body = strip_all(lowered, " dollars");
    const size_t k = body.find(" point ");
    if (k != std::string_view::npos) {
      const std::string_view head = body.substr(0, k);
      auto f = parse_digit_sequence(body.substr(k + 7));
      std::optional<std::string> i = head.empty() ? std::optional<std::string>("") : cardinal_digits(head);
      if (i && f && !f->empty()) return "$" + *i + "." + *f;
    }
  }
  // 5. "point five dollars"
  if (lowered.size() >= 14 && starts_with(lowered, "point ") && ends_with(lowered, " dollars")) {
    if (auto f = parse_digit_sequence(lowered.substr(6, lowered.size() - 6 - 8)); f && !f->empty())
      return "$." + *f;
  }
  // 6. Dollars and cents.
  for (std::string_view sep : {" united states dollars and ", " dollar and ", " dollars and "}) {
    const size_t k = lowered.find(sep);
    if (k == std::string_view::npos) continue;
    const std::string_view after = lowered.substr(k + sep.size());
    if (after.size() < 5 || !(ends_with(after, " cents") || ends_with(after, " cent"))) continue;
    const std::string_view cents = strip_all(strip_all(after, " cents"), " cent");
    auto d = cardinal_digits(lowered.substr(0, k));
    auto c = cardinal64(cents);
    if (d && c && *c >= 0) return "$" + *d + "." + cents_text(*c);
  }
  // 7. "five dollars fifty", "ten dollars five cents", and with the "and" dropped: "five
  // dollars and fifty" $5.50.
  if (const size_t k = lowered.find(" dollars "); k != std::string_view::npos) {
    auto d = cardinal_digits(lowered.substr(0, k));
    std::string_view after = lowered.substr(k + 9);
    if (starts_with(after, "and ")) after.remove_prefix(4);
    std::optional<int64_t> c;
    if (!d) {
      // no reading here; the cents need not be read
    } else if (after.size() >= 6 && ends_with(after, " cents")) {
      c = cardinal64(strip_all(after, " cents"));
    } else if (auto v = cardinal64(after); v && *v >= 1 && *v <= 99) {
      c = v;
    }
    if (d && c && *c >= 0) return "$" + *d + "." + cents_text(*c);
  }
  // "a dollar fifty", "one dollar and five cents" without the "cents": one dollar and the cents.
  for (std::string_view one : {"a dollar ", "one dollar "}) {
    if (!starts_with(lowered, one)) continue;
    std::string_view after = lowered.substr(one.size());
    if (starts_with(after, "and ")) after.remove_prefix(4);
    if (after.size() >= 6 && ends_with(after, " cents")) after = strip_all(after, " cents");
    if (auto v = cardinal64(after); v && *v >= 1 && *v <= 99) return "$1." + cents_text(*v);
  }
  // 8. Whole dollars.
  if (lowered == "one dollar") return "$1";
  std::optional<int64_t> amount;
  if (ends_with(lowered, " dollar")) amount = parse_money_amount(strip_all(lowered, " dollar"));
  else if (ends_with(lowered, " dollars")) amount = parse_money_amount(strip_all(lowered, " dollars"));
  if (amount) return "$" + std::to_string(*amount);
  // 9. Cents only.
  if (lowered == "one cent") return "$0.01";
  if (ends_with(lowered, " cents"))
    if (auto c = cardinal64(strip_all(lowered, " cents")); c && *c >= 0) return "$0." + cents_text(*c);
  return std::nullopt;
}
}  // namespace textnorm::itn::en::money
