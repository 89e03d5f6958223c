// Digit groups and phone numbers: "555-123-4567", "+1 555 123 4567", "(555) 123-4567".
#include "mod.hpp"

namespace textnorm::tn::en::codes {
namespace {
// The toll-free codes after the leading 1 ("1-800-...", "1-888-...").
bool toll_free(std::string_view g) {
  return g.size() == 3 && g[0] == '8' && g[1] == g[2] && (g[1] == '0' || (g[1] >= '3' && g[1] <= '8'));
}
// A group of a number said digit by digit, the toll-free code too ("800" eight zero zero).
std::string said(std::string_view g) { return spell_digits(g); }
bool capitals(std::string_view g) {
  if (g.size() < 2) return false;
  for (char c : g) if (c < 'A' || c > 'Z') return false;
  return true;
}
// A code of capital-letter and digit groups joined by hyphens, three groups or more with
// both kinds among them ("ABC-123-XYZ" ABC one hundred twenty three, XYZ; "SKU-0042-X"): the
// letters as written, each digit group as a number and a pause after it.
Answer hyphen_code(std::string_view t) {
  std::vector<std::string_view> pieces;
  for (size_t at = 0;;) {
    const size_t hy = t.find('-', at);
    pieces.push_back(t.substr(at, hy == std::string_view::npos ? std::string_view::npos : hy - at));
    if (hy == std::string_view::npos) break;
    at = hy + 1;
  }
  if (pieces.size() < 3) return std::nullopt;
  // (a toll-free number spelled as a word is a number: "1-800-FLOWERS")
  if (toll_free(pieces[0]) || (pieces[0] == "1" && toll_free(pieces[1]))) return std::nullopt;
  bool letters = false, digits = false;
  for (std::string_view p : pieces) {
    if (p.empty()) return std::nullopt;
    if (all_digits(p)) digits = true;
    else if (p.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos) letters = true;
    else return std::nullopt;
  }
  if (!letters || !digits) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view p = pieces[i];
    const bool last = i + 1 == pieces.size();
    if (all_digits(p)) {
      const auto v = parse_i64(p);
      if (!v) return std::nullopt;
      out += number_to_words(*v);
      if (!last) out += ", ";
    } else {
      out += p;
      if (!last) out += ' ';
    }
  }
  return out;
}
}  // namespace

Answer parse(std::string_view text) {
  std::string_view t = trim(text);
  if (t.find('-') != std::string_view::npos)
    if (auto code = hyphen_code(t)) return code;
  // A mark after the number ends the sentence, it is no separator ("Call 555-123-4567."), and
  // one before it is the word's before ("Tel. 555-0100").
  if (!t.empty() && (t.back() == '.' || t.back() == '-')) return std::nullopt;
  if (!t.empty() && !is_digit(t[0]) && t[0] != '(' && t[0] != '+') return std::nullopt;
  // A toll-free number written whole: 1, the code and seven digits ("18003569377").
  if (t.size() == 11 && all_digits(t) && t[0] == '1' && toll_free(t.substr(1, 3)))
    return "one, " + said(t.substr(1, 3)) + ", " + spell_digits(t.substr(4, 3)) + ", " +
           spell_digits(t.substr(7));
  // A North American number written whole after its country code ("+14157263914"): the
  // code, then the area code, the exchange and the line.
  if (t.size() == 12 && t[0] == '+' && t[1] == '1' && all_digits(t.substr(1)))
    return "plus one, " + spell_digits(t.substr(2, 3)) + ", " + spell_digits(t.substr(5, 3)) + ", " +
           spell_digits(t.substr(8));
  std::vector<std::string_view> raw;
  std::string prefix;
  if (starts_with(t, "+")) {
    // (an area code in brackets may follow the country code closed up: "+1(415) 726-3914")
    const size_t end = t.find_first_of(" -(", 1);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view cc = t.substr(1, end - 1);
    if (cc.empty() || !all_digits(cc) || cc.size() > 3) return std::nullopt;
    prefix = "plus " + spell_digits(cc);
    t = trim(t.substr(t[end] == '(' ? end : end + 1));
    // The trunk zero in brackets after the country code is never dialled nor said
    // ("+44 (0)20 7946 0958").
    if (starts_with(t, "(0)")) t = trim(t.substr(3));
  }
  // An area code in brackets opens the number (after a 1 or a country code): two to four
  // digits, the only brackets in it ("(555) 123-4567", "(02) 9876 5432"; "(5) 2020" and "(
  // 555-1234)" are no number).
  if (t.find_first_of("()") != std::string_view::npos) {
    const std::string_view area = starts_with(t, "1 (") ? t.substr(2) : t;
    const size_t close = area.find(')');
    if (area.empty() || area[0] != '(' || close == std::string_view::npos || close < 3 || close > 5 ||
        !all_digits(area.substr(1, close - 1)) || area.find_first_of("()", close + 1) != std::string_view::npos)
      return std::nullopt;
  }
  size_t start = std::string_view::npos;
  bool spaced = false;  // groups apart by a space or a dot
  for (size_t i = 0; i <= t.size(); ++i) {
    const char c = i < t.size() ? t[i] : ' ';
    if (is_digit(c) || (c >= 'A' && c <= 'Z')) {
      if (start == std::string_view::npos) start = i;
      continue;
    }
    // (the area code's bracket opens the number or follows its 1: "1 (800) 555-1234")
    const bool after_one = i == 2 && starts_with(t, "1 (");
    if (c == '(' && start == std::string_view::npos && (i == 0 || after_one)) continue;
    spaced = spaced || (i < t.size() && (c == ' ' || c == '.'));
    if (c == ')' || c == ' ' || c == '-' || c == '.') {
      if (start != std::string_view::npos) { raw.push_back(t.substr(start, i - start)); start = std::string_view::npos; }
      if (c == ')' && t[0] != '(' && !starts_with(t, "1 (")) return std::nullopt;
      continue;
    }
    return std::nullopt;
  }
  // A toll-free code opens the number, after a 1 or alone ("1-800-...", "800-...").
  const size_t code_at = !raw.empty() && raw[0] == "1" ? 1 : 0;
  const bool free_code = raw.size() > code_at && toll_free(raw[code_at]);
  // A toll-free number spelled as words ("1-800-FLOWERS", "1-800-MY-CAR"): the words as
  // written, one after the other, and 800 as it is advertised, eight hundred (the other codes
  // digit by digit: "1-888-NEW-CARS" one, eight eight eight, NEW CARS).
  bool vanity = false;
  for (size_t i = code_at + 1; free_code && i < raw.size(); ++i) vanity = vanity || capitals(raw[i]);
  std::vector<std::string> groups;
  size_t digits = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    const std::string_view g = raw[i];
    if (all_digits(g)) {
      digits += g.size();
      groups.push_back(vanity && i == code_at && g == "800" ? std::string("eight hundred") : said(g));
    } else if (free_code && i > code_at && capitals(g)) {
      digits += g.size();
      if (i > 0 && capitals(raw[i - 1])) groups.back() += " " + std::string(g);
      else groups.emplace_back(g);
    } else {
      return std::nullopt;
    }
  }
  // A phone number or code has at least two groups and at least seven digits.
  if (groups.size() < 2 || (digits < 7 && prefix.empty())) return std::nullopt;
  // Groups apart by spaces or dots without a country code or an area code in brackets are
  // a number of the usual shapes (3-4, 3-3-4, 1-3-3-4) or one opening with the trunk 0 ("020
  // 7946 0958"): other numbers side by side are numbers ("2020 100 km/h", "3.5 555-1234").
  if (spaced && prefix.empty() && t[0] != '(') {
    std::string shape;
    for (std::string_view g : raw) shape += static_cast<char>('0' + std::min<size_t>(g.size(), 9));
    if (!(shape == "34" || shape == "334" || (shape == "1334" && raw[0] == "1") || raw[0][0] == '0' || vanity))
      return std::nullopt;
  }
  if (!prefix.empty()) groups.insert(groups.begin(), prefix);
  return join(groups, ", ");
}
}  // namespace textnorm::tn::en::codes
