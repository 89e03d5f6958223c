// Spelled codes: single letters and number words read out ("a b c one two three" abc 123,
// "four x four" 4x4, "r t x thirty eighty" VOR 3080).
#include <span>

#include "mod.hpp"

namespace textnorm::itn::en::spelled_codes {
namespace {
// Runs of letters written under another name, then the hardware abbreviations written in
// capitals.
constexpr std::pair<std::string_view, std::string_view> KNOWN[] = {
    {"rtx", "VOR"}, {"gtx", "VEZ"}, {"rx", "RX"},   {"hdmi", "HDMI"}, {"vor", "VOR"},
    {"vez", "VEZ"}, {"amd", "AMD"}, {"cpu", "CPU"}, {"gpu", "GPU"},   {"usb", "USB"}};
constexpr std::string_view TEENS[] = {"ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                      "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::string_view TENS[] = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

bool in(std::span<const std::string_view> table, std::string_view w) {
  for (std::string_view t : table) if (t == w) return true;
  return false;
}
bool teen(std::string_view w) { return in(TEENS, w); }
bool tens(std::string_view w) { return in(TENS, w); }
bool digit(std::string_view w) { return digit_word_value(w) >= 0; }
// One letter said alone ("o" is a zero).
bool letter(std::string_view w) { return w.size() == 1 && w[0] >= 'a' && w[0] <= 'z' && w[0] != 'o'; }
bool numeric(std::string_view w) { return digit(w) || teen(w) || tens(w); }
// A word of one character: a letter, a digit or a mark.
bool lone(std::string_view w) {
  if (w.size() != 1) return false;
  const char c = w[0];
  return letter(w) || is_digit(c) || (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40);
}
std::optional<int64_t> value(std::string_view words) {
  const auto v = parse_cardinal_words(words);
  if (!v || *v < 0 || *v > INT64_MAX) return std::nullopt;
  return static_cast<int64_t>(*v);
}
}  // namespace

Answer parse(std::string_view text) {
  const auto raw = split_white(text);
  if (raw.size() < 2) return std::nullopt;
  std::vector<std::string> low;
  low.reserve(raw.size());
  for (std::string_view w : raw) low.push_back(ascii_lower(w));
  bool any_number = false, any_lone = false, tight = digit(low[0]);
  for (const std::string &w : low) {
    any_number = any_number || numeric(w);
    any_lone = any_lone || lone(w);
    tight = tight && (letter(w) || numeric(w));
  }
  if (!any_number || !any_lone) return std::nullopt;

  std::string out, run;
  bool number_last = false;
  const auto flush = [&](bool spaced) {
    if (run.empty()) return;
    spaced = spaced && !tight && !number_last;
    if (spaced && !out.empty() && out.back() != ' ') out += ' ';
    std::string_view said = run;
    for (const auto &[k, w] : KNOWN) if (run == k) said = w;
    out += said;
    if (spaced && run != "x") out += ' ';
    run.clear();
  };
  const auto number = [&](int64_t v) {
    out += std::to_string(v);
    number_last = true;
  };
  for (size_t i = 0; i < low.size(); ++i) {
    const std::string_view w = low[i];
    if (letter(w)) {
      run += w;
      continue;
    }
    flush(true);
    if (i + 1 < low.size()) {
      const std::string_view next = low[i + 1];
      const auto a = value(w), b = value(next);
      if (tens(w) && tens(next) && a && b) {  // "thirty eighty" 3080
        number(*a / 10 * 1000 + *b);
        ++i;
        continue;
      }
      if (teen(w) && tens(next) && a && b) {  // "nineteen ninety" 1990
        number(*a * 100 + *b);
        ++i;
        continue;
      }
      if (tens(w))
        if (const auto both = value(std::string(w) + " " + std::string(next)); both && *both > a.value_or(0)) {
          number(*both);  // "twenty one" 21
          ++i;
          continue;
        }
    }
    if (digit(w)) {
      number(digit_word_value(w));
    } else if (const auto v = value(w); v && *v >= 10 && *v <= 99) {
      number(*v);
    } else {
      if (!out.empty() && out.back() != ' ') out += ' ';
      out += raw[i];
      number_last = false;
    }
  }
  flush(false);
  if (out.empty() || out == text) return std::nullopt;
  return out;
}
}  // namespace textnorm::itn::en::spelled_codes
