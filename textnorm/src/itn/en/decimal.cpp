// Spoken decimals: "one point two five", "point five", "two point five billion".
#include "mod.hpp"

namespace textnorm::itn::en {
std::optional<std::string> parse_decimal_words(std::string_view t);

std::optional<std::string> parse_decimal_words(std::string_view t) {
  std::string sign;
  if (starts_with(t, "minus ")) { sign = "-"; t.remove_prefix(6); }
  else if (starts_with(t, "negative ")) { sign = "-"; t.remove_prefix(9); }
  std::string integer;
  std::string_view fraction;
  if (starts_with(t, "point ")) {
    fraction = t.substr(6);
  } else {
    const size_t k = t.find(" point ");
    if (k == std::string_view::npos) return std::nullopt;
    const std::string_view head = t.substr(0, k);
    fraction = t.substr(k + 7);
    if (!head.empty()) {
      const auto v = parse_cardinal_words(head);
      if (!v) return std::nullopt;
      auto d = int_digits64(*v);
      if (!d) return std::nullopt;
      integer = *d;
    }
  }
  const auto words = split_white(fraction);
  if (words.empty()) return std::nullopt;
  std::string digits;
  for (std::string_view w : words) {
    const int d = digit_word_value(w);
    if (d >= 0) { digits += static_cast<char>('0' + d); continue; }
    const auto v = parse_cardinal_words(w);
    if (!v) return std::nullopt;
    auto s = int_digits64(*v);
    if (!s) return std::nullopt;
    digits += *s;
  }
  return sign + integer + "." + digits;
}

bool holds_scale_word(std::string_view lowered) {
  for (std::string_view w : split_white(lowered))
    if (w == "thousand" || w == "million" || w == "billion" || w == "trillion") return true;
  return false;
}

namespace decimal {
Answer parse(std::string_view text) {
  const std::string_view trimmed = trim(text);
  // Every reading has "point " or ends with a magnitude word; plain ASCII text is checked
  // before it is lower-cased.
  if (is_ascii(trimmed) && !icontains_ascii(trimmed, "point ") && !iends_with_ascii(trimmed, "trillion") &&
      !iends_with_ascii(trimmed, "billion") && !iends_with_ascii(trimmed, "million") &&
      !iends_with_ascii(trimmed, "thousand"))
    return std::nullopt;
  const std::string lowered = to_lower(trimmed);
  size_t mag = 0;
  if (lowered.size() >= 8 && ends_with(lowered, "trillion")) mag = 8;
  else if (lowered.size() >= 7 && (ends_with(lowered, "billion") || ends_with(lowered, "million"))) mag = 7;
  else if (lowered.size() >= 8 && ends_with(lowered, "thousand")) mag = 8;
  if (mag == 0) return parse_decimal_words(lowered);
  // Case mapping can change byte lengths; the magnitude is ASCII, so cut the original at
  // its own end only when the lowered form has the same length.
  const std::string_view number = trim(std::string_view(lowered).substr(0, lowered.size() - mag));
  const std::string magnitude = trimmed.size() >= mag && lowered.size() == trimmed.size()
                                    ? std::string(trimmed.substr(trimmed.size() - mag))
                                    : lowered.substr(lowered.size() - mag);
  if (number.find(" point ") != std::string_view::npos || starts_with(number, "point ")) {
    if (auto d = parse_decimal_words(number)) return *d + " " + magnitude;
  } else if (auto v = parse_cardinal_words(number)) {
    // A scale word before the last one makes the whole text one number ("one billion two
    // hundred million" 1200000000, never 1000000200 million).
    if (holds_scale_word(number)) {
      if (auto whole = parse_cardinal_words(lowered))
        if (auto d = int_digits64(*whole)) return *d;
      return std::nullopt;
    }
    if (auto d = int_digits64(*v)) return *d + " " + magnitude;
  }
  return parse_decimal_words(lowered);
}
}  // namespace decimal
}  // namespace textnorm::itn::en
