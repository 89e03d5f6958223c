// Spoken fractions: "one half", "three quarters", "five hundredths".
#include "mod.hpp"

namespace textnorm::itn::en::fraction {
namespace {
struct Den { std::string_view one, many; int64_t value; };
constexpr Den DENOMINATORS[] = {
    {"half", "halves", 2},      {"third", "thirds", 3},      {"quarter", "quarters", 4},
    {"fourth", "fourths", 4},   {"fifth", "fifths", 5},      {"sixth", "sixths", 6},
    {"seventh", "sevenths", 7}, {"eighth", "eighths", 8},    {"ninth", "ninths", 9},
    {"tenth", "tenths", 10},    {"twelfth", "twelfths", 12}, {"sixteenth", "sixteenths", 16},
    {"twentieth", "twentieths", 20}, {"hundredth", "hundredths", 100}, {"thousandth", "thousandths", 1000},
    {"millionth", "millionths", 1000000}};
// A word that ends as an ordinal does, in the singular or the plural ("fortieth", "firsts").
bool ordinal_ending(std::string_view w) {
  if (w.size() > 3 && (w.back() == 's' || w.back() == 'S')) w.remove_suffix(1);
  if (w.size() < 4) return false;
  const std::string_view end = w.substr(w.size() - 2);
  return iequals_ascii(end, "th") || iequals_ascii(end, "st") || iequals_ascii(end, "nd") || iequals_ascii(end, "rd");
}
}  // namespace

Answer parse(std::string_view text) {
  // At least two words, a denominator last; plain ASCII text is checked before it is
  // lower-cased and split.
  if (const WordShape w = word_shape(text); w.ascii) {
    if (w.count < 2) return std::nullopt;
    bool found = false;
    for (const Den &d : DENOMINATORS)
      if (iequals_ascii(w.last, d.one) || iequals_ascii(w.last, d.many)) { found = true; break; }
    if (!found && !ordinal_ending(w.last)) return std::nullopt;
  }
  const std::string l = to_lower(trim(text));
  const auto words = split_white(l);
  if (words.size() < 2) return std::nullopt;
  const std::string_view last = words.back();
  for (const Den &d : DENOMINATORS) {
    const bool singular = last == d.one, plural = last == d.many;
    if (!singular && !plural) continue;
    const std::string head(std::string_view(l).substr(0, static_cast<size_t>(last.data() - l.data())));
    // A whole number and a fraction: "one and a half" 1 1/2, "two and three quarters" 2 3/4.
    if (const size_t a = head.rfind(" and "); a != std::string::npos && a > 0) {
      const std::string_view part = trim(std::string_view(head).substr(a + 5));
      const auto whole = parse_cardinal_words(std::string_view(head).substr(0, a));
      const auto n = part == "a" || part == "an" || part == "one" ? std::optional<i128>(1) : parse_cardinal_words(part);
      if (whole && *whole > 0 && n && *n > 0 && *n < d.value && singular == (*n == 1) && d.value < 100)
        return to_string_i128(*whole) + " " + to_string_i128(*n) + "/" + std::to_string(d.value);
      return std::nullopt;
    }
    // "minus one quarter" -1/4
    const bool minus = starts_with(head, "minus ");
    const auto n = parse_cardinal_words(minus ? std::string_view(head).substr(6) : std::string_view(head));
    if (!n || *n <= 0) return std::nullopt;
    if (singular != (*n == 1)) return std::nullopt;
    // "one hundredth" reads as an ordinal, not a fraction.
    if (singular && d.value >= 100) return std::nullopt;
    return (minus ? "-" : "") + to_string_i128(*n) + "/" + std::to_string(d.value);
  }
  // Any other denominator is the ordinal the words after the numerator say, in the plural
  // after a numerator above one ("twenty one fortieths" 21/40, "five twenty thirds" 5/23,
  // "one thirtieth" 1/30): the shortest run of last words the ordinal reader reads.
  const bool minus = !words.empty() && words[0] == "minus";
  const size_t first = minus ? 1 : 0;
  // (the numerator opens the text: a number word)
  if (first >= words.size() || !parse_cardinal_words(words[first])) return std::nullopt;
  const std::string_view last_word = words.back();
  const bool plural = last_word.size() > 3 && last_word.back() == 's';
  // (an ordinal said whole is no fraction, "one hundred and first"; seconds are time, "seven
  // thirty seconds")
  if (last_word == "second" || last_word == "seconds" || (!plural && ordinal::parse(l))) return std::nullopt;
  for (size_t k = words.size() - 1; k > first; --k) {
    const std::string_view tail = std::string_view(l).substr(static_cast<size_t>(words[k].data() - l.data()));
    const std::string ord(plural ? tail.substr(0, tail.size() - 1) : tail);
    const auto o = ordinal::parse(ord);
    if (!o || o->size() < 3 || !all_digits(std::string_view(*o).substr(0, o->size() - 2))) continue;
    const auto den = parse_i64(std::string_view(*o).substr(0, o->size() - 2));
    const std::string_view head = trim(std::string_view(l).substr(0, static_cast<size_t>(words[k].data() - l.data())));
    const auto n = parse_cardinal_words(minus ? trim(head.substr(5)) : head);
    if (!den || *den < 3 || !n || *n <= 0 || plural != (*n != 1)) continue;
    return (minus ? "-" : "") + to_string_i128(*n) + "/" + std::to_string(*den);
  }
  return std::nullopt;
}
}  // namespace textnorm::itn::en::fraction
