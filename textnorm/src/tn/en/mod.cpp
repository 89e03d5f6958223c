// English number words.
#include "mod.hpp"

namespace textnorm::tn::en {
namespace {
constexpr const char *UNITS[20] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                                   "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                                   "seventeen", "eighteen", "nineteen"};
constexpr const char *TENS[8] = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
struct Scale { const char *word; uint64_t value; };
constexpr Scale SCALES[6] = {{"quintillion", 1000000000000000000ULL}, {"quadrillion", 1000000000000000ULL},
                             {"trillion", 1000000000000ULL}, {"billion", 1000000000ULL},
                             {"million", 1000000ULL}, {"thousand", 1000ULL}};
constexpr std::pair<const char *, const char *> ORDINALS[32] = {
    {"one", "first"}, {"two", "second"}, {"three", "third"}, {"four", "fourth"}, {"five", "fifth"},
    {"six", "sixth"}, {"seven", "seventh"}, {"eight", "eighth"}, {"nine", "ninth"}, {"ten", "tenth"},
    {"eleven", "eleventh"}, {"twelve", "twelfth"}, {"thirteen", "thirteenth"}, {"fourteen", "fourteenth"},
    {"fifteen", "fifteenth"}, {"sixteen", "sixteenth"}, {"seventeen", "seventeenth"},
    {"eighteen", "eighteenth"}, {"nineteen", "nineteenth"}, {"twenty", "twentieth"}, {"thirty", "thirtieth"},
    {"forty", "fortieth"}, {"fifty", "fiftieth"}, {"sixty", "sixtieth"}, {"seventy", "seventieth"},
    {"eighty", "eightieth"}, {"ninety", "ninetieth"}, {"hundred", "hundredth"}, {"thousand", "thousandth"},
    {"million", "millionth"}, {"billion", "billionth"}, {"trillion", "trillionth"}};
}  // namespace

std::string hundreds_to_words(uint32_t n) {
  // Defined for every value: above 1999 the hundreds count is itself read as a number
  // (the units table has only twenty entries).
  std::vector<std::string> pieces;
  if (n >= 100) {
    const uint32_t h = n / 100;
    pieces.push_back(h < 20 ? std::string(UNITS[h]) : number_to_words(h));
    pieces.emplace_back("hundred");
  }
  const uint32_t r = n % 100;
  if (r >= 20) {
    pieces.emplace_back(TENS[r / 10 - 2]);
    if (r % 10) pieces.emplace_back(UNITS[r % 10]);
  } else if (r) {
    pieces.emplace_back(UNITS[r]);
  }
  return join(pieces, " ");
}

std::string number_to_words(int64_t n) {
  if (n == 0) return "zero";
  uint64_t m = n < 0 ? static_cast<uint64_t>(-(n + 1)) + 1 : static_cast<uint64_t>(n);
  std::vector<std::string> pieces;
  for (const Scale &s : SCALES) {
    if (m >= s.value) {
      pieces.push_back(hundreds_to_words(static_cast<uint32_t>(m / s.value)) + " " + s.word);
      m %= s.value;
    }
  }
  if (m) pieces.push_back(hundreds_to_words(static_cast<uint32_t>(m)));
  std::string out = join(pieces, " ");
  return n < 0 ? "minus " + out : out;
}

namespace {
// Plain reading of an unsigned 128-bit value (no "and"), used for quintillion groups of
// 1000 and more: 2x10^21 reads "two thousand quintillion".
std::string plain_u128_words(u128 n) {
  if (n <= static_cast<u128>(INT64_MAX)) return number_to_words(static_cast<int64_t>(n));
  const u128 q = static_cast<u128>(SCALES[0].value);
  std::string head = plain_u128_words(n / q) + " quintillion";
  const u128 rest = n % q;
  return rest ? head + " " + number_to_words(static_cast<int64_t>(rest)) : head;
}
}  // namespace

std::string large_number_to_words(u128 n) {
  if (n == 0) return "zero";
  std::vector<std::string> pieces;
  for (const Scale &s : SCALES) {
    const u128 v = s.value;
    if (n >= v) {
      const u128 g = n / v;
      if (g < 2000) pieces.push_back(hundreds_to_words(static_cast<uint32_t>(g)) + " " + s.word);
      else pieces.push_back(plain_u128_words(g) + " " + s.word);
      n %= v;
    }
  }
  const uint32_t m = static_cast<uint32_t>(n);
  if (m) {
    if (m < 100) pieces.push_back(hundreds_to_words(m));
    else if (m % 100 == 0) pieces.push_back(std::string(UNITS[m / 100]) + " hundred");
    else pieces.push_back(std::string(UNITS[m / 100]) + " hundred and " + hundreds_to_words(m % 100));
  }
  return join(pieces, " ");
}

std::vector<std::string> digit_words(std::string_view text) {
  std::vector<std::string> out;
  for (char c : text) if (is_digit(c)) out.emplace_back(UNITS[c - '0']);
  return out;
}

std::string spell_digits(std::string_view text) { return join(digit_words(text), " "); }

std::string to_ordinal_words(std::string_view words) {
  const auto pieces = split_white(words);
  if (pieces.empty()) return std::string(words);
  for (const auto &[card, ord] : ORDINALS) {
    if (pieces.back() == card) {
      std::vector<std::string> out(pieces.begin(), pieces.end() - 1);
      out.emplace_back(ord);
      return join(out, " ");
    }
  }
  return std::string(words) + "th";
}

std::string number_to_ordinal_words(int64_t n) { return to_ordinal_words(number_to_words(n)); }

std::string remove_commas(std::string_view text) { return replace_all(text, ",", ""); }

std::optional<std::string> grouped_digits(std::string_view text, char mark) {
  std::string out;
  size_t run = 0, groups = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      out += c;
      ++run;
      continue;
    }
    if (c != mark) return std::nullopt;
    if (run == 0 || run > 3 || (groups > 0 && run != 3)) return std::nullopt;
    ++groups;
    run = 0;
  }
  if (groups == 0 || run != 3) return std::nullopt;
  return out;
}

std::string year_to_words(uint32_t n) {
  const auto w = [](uint64_t x) { return number_to_words(static_cast<int64_t>(x)); };
  if (n == 0) return "zero";
  if (n < 100) return w(n);
  if (n < 1000) {
    const uint32_t h = n / 100, r = n % 100;
    if (r == 0) return w(h) + " hundred";
    if (r < 10) return w(h) + " oh " + w(r);
    return w(h) + " " + w(r);
  }
  const uint32_t r = n % 100;
  if (r != 0 && n >= 2000 && n <= 2099 && r < 10) return "two thousand " + w(r);
  if (r != 0) return w(n / 100) + (r < 10 ? " oh " : " ") + w(r);
  if (n % 1000 != 0) return w(n / 100) + " hundred";
  return w(n / 1000) + " thousand";
}
}  // namespace textnorm::tn::en
