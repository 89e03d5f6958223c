// Money: six currency symbols, cents, magnitudes and rates; and amounts as people also type
// them (the symbol after the number, a currency code, more currencies and rate words).
#include "mod.hpp"

namespace textnorm::tn::en::money {
namespace {
struct Currency { std::string_view symbol, one, many, minor_one, minor_many; };
// The first six lead an amount of the class itself; the rest only an amount as typed.
constexpr size_t LEADING_SYMBOLS = 6;
constexpr Currency CURRENCIES[] = {
    {"US$", "us dollar", "us dollars", "cent", "cents"}, {"$", "dollar", "dollars", "cent", "cents"},
    {"\u20AC", "euro", "euros", "cent", "cents"},       {"\u00A3", "pound", "pounds", "penny", "pence"},
    {"\u00A5", "yen", "yen", "sen", "sen"},             {"\u20A9", "won", "won", "jeon", "jeon"},
    {"\u20B9", "rupee", "rupees", "paisa", "paise"},     {"Rs.", "rupee", "rupees", "paisa", "paise"},
    {"Rs", "rupee", "rupees", "paisa", "paise"},         {"C$", "canadian dollar", "canadian dollars", "cent", "cents"},
    {"CA$", "canadian dollar", "canadian dollars", "cent", "cents"},
    {"A$", "australian dollar", "australian dollars", "cent", "cents"},
    {"AU$", "australian dollar", "australian dollars", "cent", "cents"},
    // The codes of ISO 4217 before the amount, with a space ("USD 100").
    {"USD ", "us dollar", "us dollars", "cent", "cents"}, {"EUR ", "euro", "euros", "cent", "cents"},
    {"GBP ", "pound", "pounds", "penny", "pence"},       {"INR ", "rupee", "rupees", "paisa", "paise"},
    {"JPY ", "yen", "yen", "sen", "sen"},                {"CAD ", "canadian dollar", "canadian dollars", "cent", "cents"},
    {"AUD ", "australian dollar", "australian dollars", "cent", "cents"},
    {"CHF ", "swiss franc", "swiss francs", "centime", "centimes"},
    {"CNY ", "yuan", "yuan", "fen", "fen"},           {"MXN ", "mexican peso", "mexican pesos", "centavo", "centavos"},
    {"NZ$", "new zealand dollar", "new zealand dollars", "cent", "cents"},
    {"HK$", "hong kong dollar", "hong kong dollars", "cent", "cents"},
    {"S$", "singapore dollar", "singapore dollars", "cent", "cents"},
    {"R$", "brazilian real", "brazilian reais", "centavo", "centavos"}};
constexpr std::pair<std::string_view, std::string_view> MAGNITUDES[] = {
    {"b", "billion"}, {"m", "million"}, {"k", "thousand"}, {"t", "trillion"}};
// The first seven follow an amount of the class itself; the whole words only one as typed.
constexpr size_t RATE_ABBREVIATIONS = 7;
constexpr std::pair<std::string_view, std::string_view> RATES[] = {
    {"d", "day"}, {"mo", "month"}, {"yr", "year"}, {"wk", "week"}, {"hr", "hour"}, {"sec", "second"},
    {"min", "minute"}, {"day", "day"}, {"month", "month"}, {"year", "year"}, {"week", "week"},
    {"hour", "hour"}, {"second", "second"}, {"minute", "minute"}};

// An amount says "and" before a last group below one hundred after a scale word ("one
// thousand and fifty", "one million and one"), and between hundred and the rest of a last
// group of its own ("one hundred and twenty three").
std::string amount_words(int64_t n) {
  if (n <= 0) return number_to_words(n);
  if (n < 1000) return large_number_to_words(static_cast<u128>(n));
  const int64_t rest = n % 1000;
  const std::string head = number_to_words(n - rest);
  if (rest == 0) return head;
  if (rest < 100) return head + " and " + number_to_words(rest);
  return head + " " + large_number_to_words(static_cast<u128>(rest));
}
}  // namespace

namespace {
Answer read(std::string_view text, bool as_typed) {
  std::string_view t = trim(text);
  if (as_typed) {
    if (auto a = read(t, false)) return a;
    // A minus before the symbol ("-$5"): the amount below zero.
    if (t.size() > 2 && t[0] == '-' && !is_digit(t[1]) && t[1] != '-')
      if (auto m = read(t.substr(1), true)) return "minus " + *m;
    // The symbol typed after the amount ("5$", "20\u20AC", "10\u00A3") reads as before it.
    for (std::string_view sign : {std::string_view("$"), std::string_view("\u20AC"), std::string_view("\u00A3")})
      if (t.size() > sign.size() && ends_with(t, sign) && is_digit(t[0]) && is_digit(t[t.size() - sign.size() - 1]))
        return read(std::string(sign) + std::string(t.substr(0, t.size() - sign.size())), true);
    // Cents written with their sign ("50\u00A2", "1\u00A2").
    if (ends_with(t, "\u00A2") && t.size() > 2 && t.size() <= 5 && all_digits(t.substr(0, t.size() - 2))) {
      const int64_t c = *parse_i64(t.substr(0, t.size() - 2));
      return number_to_words(c) + (c == 1 ? " cent" : " cents");
    }
    // A code after the amount ("100 USD", "5.50 EUR") reads as before it.
    if (t.size() >= 5 && t[t.size() - 4] == ' ' && is_digit(t[0])) {
      const std::string_view code = t.substr(t.size() - 3);
      for (const Currency &c : CURRENCIES)
        if (c.symbol.size() == 4 && c.symbol.substr(0, 3) == code)
          return read(std::string(c.symbol) + std::string(t.substr(0, t.size() - 4)), true);
    }
  }
  const Currency *cur = nullptr;
  for (size_t i = 0; i < (as_typed ? std::size(CURRENCIES) : LEADING_SYMBOLS); ++i)
    if (starts_with(t, CURRENCIES[i].symbol)) { cur = &CURRENCIES[i]; t.remove_prefix(cur->symbol.size()); break; }
  if (!cur) return std::nullopt;
  t = trim(t);
  // Rate: "/hr", " / mo".
  std::string rate;
  if (const size_t slash = t.find('/'); slash != std::string_view::npos) {
    // (as typed, in capitals too: "$20/HR")
    const std::string unit = as_typed ? ascii_lower(trim(t.substr(slash + 1))) : std::string(trim(t.substr(slash + 1)));
    for (size_t i = 0; i < (as_typed ? std::size(RATES) : RATE_ABBREVIATIONS); ++i)
      if (unit == RATES[i].first) rate = RATES[i].second;
    if (rate.empty()) return std::nullopt;
    t = trim(t.substr(0, slash));
  }
  // Magnitude: a word or a letter, glued or after a space.
  std::string magnitude;
  for (const auto &[letter, word] : MAGNITUDES) {
    if (ends_with(t, word)) { magnitude = word; t = trim(t.substr(0, t.size() - word.size())); break; }
  }
  if (magnitude.empty() && !t.empty()) {
    const std::string last = ascii_lower(t.substr(t.size() - 1));
    for (const auto &[letter, word] : MAGNITUDES)
      if (last == letter) { magnitude = word; t = trim(t.substr(0, t.size() - 1)); break; }
  }
  if (t.empty()) return std::nullopt;
  // (a point with no cents after it is the amount's end: "$5." five dollars)
  if (t.size() > 1 && t.back() == '.' && t.find('.') == t.size() - 1) t.remove_suffix(1);
  const size_t dot = t.find('.');
  std::string_view integer = t.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : t.substr(dot + 1);
  if (integer.empty() && dot == std::string_view::npos) return std::nullopt;
  for (char c : integer) if (!is_digit(c) && c != ',') return std::nullopt;
  if (!integer.empty() && !is_digit(integer[0])) return std::nullopt;
  // Commas only between groups of three ("$1,250"): a comma after the amount ("$5, not $6")
  // is the sentence's.
  if (const size_t comma = integer.find(','); comma != std::string_view::npos) {
    if (comma > 3) return std::nullopt;
    for (size_t i = comma; i < integer.size(); i += 4)
      if (integer[i] != ',' || i + 4 > integer.size() || !all_digits(integer.substr(i + 1, 3))) return std::nullopt;
  }
  if (dot != std::string_view::npos && !all_digits(fraction)) return std::nullopt;
  if (!magnitude.empty() && dot != std::string_view::npos && integer.find(',') != std::string_view::npos)
    return std::nullopt;
  const std::string whole_digits = integer.empty() ? "0" : remove_commas(integer);
  const auto whole = parse_i64(whole_digits);
  if (!whole) return std::nullopt;
  std::string words;
  // Cents need at most two significant digits; more digits read as a decimal amount.
  std::string cents(fraction);
  while (cents.size() > 2 && cents.back() == '0') cents.pop_back();
  if (!magnitude.empty() || cents.size() > 2) {
    // Before a scale word no group says "and" ("£730 million" seven hundred thirty million
    // pounds); an amount with no whole part says its point alone ("$.125" point one two five).
    words = dot == std::string_view::npos ? (magnitude.empty() ? amount_words(*whole) : number_to_words(*whole))
            : integer.empty()             ? "point " + spell_digits(fraction)
                                          : number_to_words(*whole) + " point " + spell_digits(fraction);
    if (!magnitude.empty()) words += " " + magnitude;
    words += " ";
    words += cur->many;
  } else {
    if (cents.size() == 1) cents += '0';
    const int64_t c = cents.empty() ? 0 : (cents[0] - '0') * 10 + (cents[1] - '0');
    if (*whole != 0 || c == 0) {
      words = amount_words(*whole) + " ";
      words += *whole == 1 ? cur->one : cur->many;
    }
    if (c != 0) {
      if (!words.empty()) words += " ";
      words += number_to_words(c) + " ";
      words += c == 1 ? cur->minor_one : cur->minor_many;
    }
  }
  if (!rate.empty()) words += " per " + rate;
  return words;
}
}  // namespace

Answer parse(std::string_view text) { return read(text, false); }
Answer parse_as_typed(std::string_view text) { return read(text, true); }
}  // namespace textnorm::tn::en::money
