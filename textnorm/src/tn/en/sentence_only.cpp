// Classes tried only inside sentences: US addresses, symbol tokens, alphanumeric codes.
#include "mod.hpp"

namespace textnorm::tn::en {

namespace address {
namespace {
constexpr std::pair<std::string_view, std::string_view> STREETS[] = {
    {"St", "street"},  {"St.", "street"}, {"Ave", "avenue"}, {"Ave.", "avenue"}, {"Rd", "road"},
    {"Rd.", "road"},   {"Blvd", "boulevard"}, {"Blvd.", "boulevard"}, {"Ln", "lane"}, {"Ln.", "lane"},
    {"Dr", "drive"},   {"Dr.", "drive"}, {"Ct", "court"}, {"Ct.", "court"}, {"Street", "street"},
    {"Avenue", "avenue"}, {"Road", "road"}};
}
Answer parse(std::string_view text) {
  // "123 Main St": a house number, one or two capitalised names, a street type.
  const size_t n = count_words(text, 4);
  if (n < 3 || n > 4) return std::nullopt;
  const auto words = split_white(trim(text));
  if (words.size() < 3 || words.size() > 4) return std::nullopt;
  if (!all_digits(words[0]) || words[0].size() > 5) return std::nullopt;
  std::string_view street;
  for (const auto &[k, v] : STREETS) if (words.back() == k) street = v;
  if (street.empty()) return std::nullopt;
  std::vector<std::string> out{year_to_words(*parse_u32(words[0]))};
  for (size_t i = 1; i + 1 < words.size(); ++i) {
    if (!(words[i][0] >= 'A' && words[i][0] <= 'Z')) return std::nullopt;
    for (char c : words[i]) if (!is_alpha(c)) return std::nullopt;
    out.emplace_back(words[i]);
  }
  out.emplace_back(street);
  return join(out, " ");
}
}  // namespace address

namespace symbols {
Answer parse(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> TABLE[] = {
      {"&", "and"}, {"@", "at"}, {"#", "number"}, {"%", "percent"}, {"+", "plus"}, {"=", "equals"},
      {"\u00B0", "degrees"}, {"\u00A9", "copyright"}, {"\u00AE", "registered"}, {"\u2122", "trademark"},
      {"\u00A7", "section"}, {"~", "about"}};
  for (const auto &[k, v] : TABLE) if (text == k) return std::string(v);
  return std::nullopt;
}
}  // namespace symbols

namespace alphanumeric {
Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  // "24/7"
  if (t == "24/7") return "twenty four seven";
  // "COVID-19", "MP3", "A4": upper-case letters then digits, optionally joined by "-".
  size_t i = 0;
  while (i < t.size() && t[i] >= 'A' && t[i] <= 'Z') ++i;
  if (i == 0 || i == t.size()) return std::nullopt;
  const std::string_view letters = t.substr(0, i);
  std::string_view rest = t.substr(i);
  if (rest[0] == '-') rest.remove_prefix(1);
  if (!all_digits(rest) || rest.size() > 4) return std::nullopt;
  const std::string number = rest.size() >= 2 && rest[0] == '0' ? spell_digits(rest)
                                                                 : number_to_words(*parse_i64(rest));
  return std::string(letters) + " " + number;
}
}  // namespace alphanumeric
}  // namespace textnorm::tn::en
