// Spoken dates: "the fifth of may", "May fifth", years, decades, quarters and eras.
#include "mod.hpp"

namespace textnorm::itn::en {
namespace {
constexpr std::string_view MONTHS[] = {"january", "february", "march",     "april",   "may",      "june",
                                       "july",    "august",   "september", "october", "november", "december"};
bool is_month(std::string_view w) {
  for (auto m : MONTHS) if (w == m) return true;
  return false;
}
constexpr std::pair<std::string_view, std::string_view> DECADES[] = {
    {"tens", "10"},    {"twenties", "20"}, {"thirties", "30"}, {"forties", "40"}, {"fifties", "50"},
    {"sixties", "60"}, {"seventies", "70"}, {"eighties", "80"}, {"nineties", "90"}};

std::optional<int64_t> small(std::string_view t) {
  const auto v = parse_cardinal_words(t);
  if (!v || *v < 0 || *v > INT64_MAX) return std::nullopt;
  return static_cast<int64_t>(*v);
}

// A day: "fifth", "twenty first", "5th" style ordinal words or cardinal words, 1 to 31.
std::optional<int64_t> day_words(std::string_view t) {
  if (auto o = ordinal::parse(t)) {
    std::string digits;
    for (char c : *o) if (is_digit(c)) digits += c;
    const auto v = parse_i64(digits);
    if (v && *v >= 1 && *v <= 31) return v;
    return std::nullopt;
  }
  return std::nullopt;
}
}  // namespace

std::optional<std::string> parse_year_words(std::string_view text) {
  const std::string l = to_lower(trim(text));
  const auto words = split_white(l);
  if (words.empty()) return std::nullopt;
  for (std::string_view w : words)
    if (w == "thousand" || w == "hundred") {
      const auto v = small(l);
      if (v && *v >= 1 && *v <= 9999) return std::to_string(*v);
      return std::nullopt;
    }
  // Two groups: a century (ten to ninety nine) and the rest ("oh five", "eighty four").
  for (size_t split = 1; split < words.size() && split <= 2; ++split) {
    const std::string head = join(std::vector<std::string>(words.begin(), words.begin() + split), " ");
    const std::vector<std::string> tail_words(words.begin() + split, words.end());
    const auto c = small(head);
    if (!c || *c < 10 || *c > 99) continue;
    if (split == 2 && *c % 10 == 0) continue;
    int64_t y;
    if (tail_words.size() == 2 && (tail_words[0] == "oh" || tail_words[0] == "o")) {
      const int d = digit_word_value(tail_words[1]);
      if (d < 1) continue;
      y = d;
    } else {
      const std::string tail = join(tail_words, " ");
      if (tail_words.size() > 2) continue;
      const auto t = small(tail);
      if (!t || *t < 10 || *t > 99) continue;
      if (tail_words.size() == 2 && *t % 10 == 0) continue;
      y = *t;
    }
    return std::to_string(*c * 100 + y);
  }
  return std::nullopt;
}

namespace date {
// Whether the words can take one of the shapes `parse` reads (a quarter, an era, a decade,
// "the ... of", a month first, or two or three words of a year whose first word reads 11
// to 20, the only first words the year alone takes); the words compare as
// their ASCII lower case, as in `parse`.
static bool may_be_date(std::string_view given) {
  const WordShape w = word_shape(given);
  const auto is = [](std::string_view a, std::string_view b) { return iequals_ascii(a, b); };
  if (w.count >= 4 && is(w.first[1], "quarter") && is(w.first[2], "of")) return true;
  if (w.count >= 3 && ((is(w.before_last, "b") && is(w.last, "c")) || (is(w.before_last, "a") && is(w.last, "d"))))
    return true;
  for (const auto &[word, digits] : DECADES) if (is(w.last, word)) return true;
  if (w.count >= 4 && is(w.first[0], "the")) return true;
  if (w.count >= 2)
    for (auto m : MONTHS) if (is(w.first[0], m)) return true;
  // A year alone: its first word reads 11 to 20.
  static constexpr std::string_view CENTURIES[] = {"eleven",  "twelve",    "thirteen", "fourteen", "fifteen",
                                                   "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
  if (w.count >= 2 && w.count <= 3)
    for (auto c : CENTURIES) if (is(w.first[0], c)) return true;
  return false;
}

Answer parse(std::string_view text) {
  const std::string_view given = trim(text);
  if (!may_be_date(given)) return std::nullopt;
  const std::string l = ascii_lower(given);
  const auto words = split_white(l);
  const auto gwords = split_white(given);
  if (words.empty() || words.size() != gwords.size()) return std::nullopt;
  const auto join_range = [&](size_t a, size_t b) {
    return join(std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(a),
                                         words.begin() + static_cast<std::ptrdiff_t>(b)), " ");
  };
  // Quarter: "first quarter of nineteen ninety".
  if (words.size() >= 4 && words[1] == "quarter" && words[2] == "of") {
    const auto q = day_words(words[0]);
    const auto y = parse_year_words(join_range(3, words.size()));
    if (q && *q >= 1 && *q <= 4 && y) return "Q" + std::to_string(*q) + " " + *y;
    return std::nullopt;
  }
  // Era: "five hundred b c", "nineteen eighty four a d".
  if (words.size() >= 3) {
    const std::string tail = join_range(words.size() - 2, words.size());
    if (tail == "b c" || tail == "a d") {
      const std::string body = join_range(0, words.size() - 2);
      std::optional<std::string> y = parse_year_words(body);
      // A year of three digits said as a digit and the rest ("eight fifty b c" 850BC, "three
      // oh five b c" 305BC).
      if (!y) {
        const auto b = split_white(body);
        const int head = b.size() >= 2 ? digit_word_value(b[0]) : -1;
        if (head >= 1) {
          const std::string rest = join(std::vector<std::string>(b.begin() + 1, b.end()), " ");
          std::optional<int64_t> r;
          if (b.size() == 3 && (b[1] == "oh" || b[1] == "o") && digit_word_value(b[2]) >= 1) r = digit_word_value(b[2]);
          else if (b.size() <= 3 && (r = small(rest)) && (*r < 10 || *r > 99)) r.reset();
          if (r) y = std::to_string(head * 100 + *r);
        }
      }
      if (!y) if (auto v = small(body); v && *v >= 1 && *v <= 9999) y = std::to_string(*v);
      if (y) return *y + (tail == "b c" ? "BC" : "AD");
      return std::nullopt;
    }
  }
  // Decades: "eighties", "nineteen eighties".
  for (const auto &[w, d] : DECADES) {
    if (words.back() != w) continue;
    if (words.size() == 1) return std::string(d) + "s";
    const auto c = small(join_range(0, words.size() - 1));
    if (c && *c >= 10 && *c <= 99) return std::to_string(*c) + std::string(d) + "s";
    return std::nullopt;
  }
  // "the fifth of may [year]"
  if (words.size() >= 4 && words[0] == "the") {
    size_t of = 0;
    for (size_t i = 1; i < words.size(); ++i) if (words[i] == "of") { of = i; break; }
    if (of >= 2 && of + 1 < words.size() && is_month(words[of + 1])) {
      const auto d = day_words(join_range(1, of));
      if (!d) return std::nullopt;
      std::string out = std::to_string(*d) + " " + std::string(gwords[of + 1]);
      if (of + 2 < words.size()) {
        const auto y = parse_year_words(join_range(of + 2, words.size()));
        if (!y) return std::nullopt;
        out += " " + *y;
      }
      return out;
    }
    return std::nullopt;
  }
  // "May fifth [year]", "may nineteen ninety", "may twenty".
  if (words.size() >= 2 && is_month(words[0])) {
    const std::string month(gwords[0]);
    const std::string rest = join_range(1, words.size());
    if (auto y = parse_year_words(rest)) return month + " " + *y;
    for (size_t k = words.size(); k > 1; --k) {
      const auto d = day_words(join_range(1, k));
      if (!d) continue;
      std::string out = month + " " + std::to_string(*d);
      if (k < words.size()) {
        const auto y = parse_year_words(join_range(k, words.size()));
        if (!y) return std::nullopt;
        out += " " + *y;
      }
      return out;
    }
    if (auto v = small(rest); v && *v >= 1 && *v <= 31) return month + " " + std::to_string(*v);
    return std::nullopt;
  }
  // A year alone: a teen century, "twenty" with a year below twenty ("twenty ten") or three
  // words after "twenty" ("twenty twenty one" 2021), and "twenty" with a tens word ("in twenty
  // twenty" 2020, which as a count would be a sum of the two, 40).
  if (words.size() >= 2 && words.size() <= 3) {
    if (auto y = parse_year_words(l)) {
      const auto c = small(words[0]);
      const int64_t rest = std::stoll(*y) % 100;
      static constexpr std::string_view TENS[] = {"twenty", "thirty", "forty", "fifty",
                                                  "sixty",  "seventy", "eighty", "ninety"};
      // (the words after "twenty" a tens word, and a digit's word after it: "twenty thirty four")
      bool tens = false;
      for (std::string_view w : TENS) tens = tens || words[1] == w;
      tens = tens && (words.size() == 2 || digit_word_value(words[2]) >= 1);
      if (c && ((*c >= 11 && *c <= 19) || (*c == 20 && (rest < 20 || tens)))) return y;
    }
  }
  return std::nullopt;
}
}  // namespace date
}  // namespace textnorm::itn::en
