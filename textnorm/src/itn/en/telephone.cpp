// Spoken phone numbers, dotted numbers and social security numbers.
#include "mod.hpp"

namespace textnorm::itn::en::telephone {
namespace {
// Digits of a run of digit words; "double" and "triple" repeat the next digit; a number
// word of two digits ("eighty") adds its digits. nullopt if any word is not a digit reading.
// With `hundreds`, "hundred" after a lone digit word adds two zeros ("eight hundred" 800, as
// toll-free area codes are said) and the place of each such pair is kept there.
std::optional<std::string> digits_of(const std::vector<std::string_view> &words,
                                     std::vector<size_t> *hundreds = nullptr) {
  std::string out;
  int repeat = 1;
  bool after_digit = false;
  for (std::string_view w : words) {
    if (w == "hundred") {
      if (!hundreds || !after_digit || repeat != 1) return std::nullopt;
      hundreds->push_back(out.size());
      out += "00";
      after_digit = false;
      continue;
    }
    after_digit = false;
    if (w == "double") { repeat = 2; continue; }
    if (w == "triple") { repeat = 3; continue; }
    after_digit = digit_word_value(w) >= 1 && repeat == 1;
    std::string d;
    if (const int v = digit_word_value(w); v >= 0) d = std::string(1, static_cast<char>('0' + v));
    else if (auto n = parse_cardinal_words(w); n && *n >= 10 && *n <= 99) d = to_string_i128(*n);
    else return std::nullopt;
    for (int i = 0; i < repeat; ++i) out += d;
    repeat = 1;
  }
  if (repeat != 1) return std::nullopt;
  return out;
}

std::string group(const std::string &d) {
  if (d.size() == 7) return d.substr(0, 3) + "-" + d.substr(3);
  if (d.size() == 10) return d.substr(0, 3) + "-" + d.substr(3, 3) + "-" + d.substr(6);
  if (d.size() == 11 && d[0] == '1') return "1-" + d.substr(1, 3) + "-" + d.substr(4, 3) + "-" + d.substr(7);
  return d;
}
}  // namespace

Answer parse(std::string_view text) {
  const std::string l = to_lower(trim(text));
  auto words = split_white(l);
  if (words.empty()) return std::nullopt;
  // Dotted numbers: "one nine two dot one six eight dot zero dot one".
  if (l.find(" dot ") != std::string::npos) {
    std::vector<std::string> parts;
    for (std::string_view piece : split_white(replace_all(l, " dot ", " | "))) (void)piece;
    std::string_view rest = l;
    while (true) {
      const size_t k = rest.find(" dot ");
      const std::string_view piece = rest.substr(0, k);
      const auto d = digits_of(split_white(piece));
      if (!d || d->empty()) return std::nullopt;
      parts.push_back(*d);
      if (k == std::string_view::npos) break;
      rest = rest.substr(k + 5);
    }
    return join(parts, ".");
  }
  // "ssn" followed by nine digits.
  if (words[0] == "ssn" || (words.size() > 3 && l.find("ssn is ") != std::string::npos)) {
    const size_t k = l.find("ssn") + 3;
    std::string_view rest = trim(std::string_view(l).substr(k));
    if (starts_with(rest, "is ")) rest.remove_prefix(3);
    const auto d = digits_of(split_white(rest));
    if (!d || d->size() != 9) return std::nullopt;
    const std::string_view given = trim(text);
    const std::string lead(given.substr(0, given.size() - (l.size() - k)));
    const std::string lead_l = ascii_lower(lead.substr(0, lead.size() >= 3 ? lead.size() - 3 : 0));
    const std::string ssn = lead.substr(lead.size() >= 3 ? lead.size() - 3 : 0);
    return lead_l + ssn + " is " + d->substr(0, 3) + "-" + d->substr(3, 2) + "-" + d->substr(5);
  }
  if (auto code = spelled_codes::parse(text)) return code;
  if (words[0] == "plus" && l.find(',') == std::string::npos) {
    words.erase(words.begin());
    const auto d = digits_of(words);
    if (!d || d->size() < 8) return std::nullopt;
    // The country code is the first one or two digits that leave a ten-digit number.
    const size_t cc = d->size() > 10 ? d->size() - 10 : 1;
    if (cc > 3) return std::nullopt;
    return "+" + d->substr(0, cc) + " " + group(d->substr(cc));
  }
  // Groups said with a pause (a comma) between them, as a number is read out: "five five five,
  // one two three, four five six seven" 555-123-4567, "one, eight hundred, flowers"
  // 1-800-FLOWERS, "plus four four, two zero, ..." +44 20...
  if (l.find(',') != std::string::npos) {
    std::string_view rest = l;
    std::string cc;
    if (starts_with(rest, "plus ")) rest.remove_prefix(5);
    const bool plus = rest.size() != l.size();
    std::vector<std::string> groups;
    size_t total = 0;
    bool free_code = false, spelled = false;
    while (true) {
      const size_t k = rest.find(',');
      const std::string_view piece = trim(rest.substr(0, k));
      const auto ws = split_white(piece);
      if (ws.empty()) return std::nullopt;
      std::vector<size_t> hundreds;
      if (auto g = digits_of(ws, &hundreds); g && !spelled) {
        if (!hundreds.empty() && (g->size() != 3 || hundreds[0] != 1)) return std::nullopt;
        const bool code_at = groups.empty() || (groups.size() == 1 && groups[0] == "1");
        if (code_at && g->size() == 3 && (*g)[0] == '8' && (*g)[1] == (*g)[2]) free_code = true;
        total += g->size();
        groups.push_back(*g);
      } else if (free_code && groups.size() >= 1 && ws.size() == 1 && ws[0].size() >= 2) {
        // A toll-free number spelled as a word, in capitals.
        for (char c : ws[0]) if (!is_alpha(c)) return std::nullopt;
        std::string w(ws[0]);
        for (char &c : w) c = static_cast<char>(c - 32);
        total += w.size();
        groups.push_back(w);
        spelled = true;
      } else {
        return std::nullopt;
      }
      if (k == std::string_view::npos) break;
      rest = rest.substr(k + 1);
    }
    if (groups.size() < 2 || total < 7 || total > 15) return std::nullopt;
    if (plus) {
      if (groups[0].size() > 3 || groups.size() < 3) return std::nullopt;
      cc = "+" + groups[0] + " ";
      groups.erase(groups.begin());
      return cc + join(groups, "-");
    }
    // A number read out in groups is of the usual shapes: 3-4, 3-3-4, 1-3-3-4 or a toll-free code
    // and a word.
    std::string shape;
    for (const std::string &g : groups) shape += static_cast<char>('0' + std::min<size_t>(g.size(), 9));
    if (!(shape == "34" || shape == "334" || (shape == "1334" && groups[0] == "1") || spelled)) return std::nullopt;
    return join(groups, "-");
  }
  // Groups said with "dash" between them are written joined by hyphens, as said:
  // "four one five dash five five five dash two six seven one" 415-555-2671.
  if (l.find(" dash ") != std::string::npos || l.find(" hyphen ") != std::string::npos) {
    std::vector<std::string> groups;
    std::vector<std::string_view> run;
    size_t total = 0;
    const auto close = [&]() {
      if (run.empty()) return false;
      std::vector<size_t> hundreds;  // only a group said "eight hundred"
      const auto g = digits_of(run, &hundreds);
      if (!g || (!hundreds.empty() && (g->size() != 3 || hundreds[0] != 1))) return false;
      total += g->size();
      groups.push_back(*g);
      run.clear();
      return true;
    };
    for (std::string_view w : words) {
      if (w == "dash" || w == "hyphen") {
        if (!close()) return std::nullopt;
      } else {
        run.push_back(w);
      }
    }
    if (!close() || groups.size() < 2 || total < 7 || total > 15) return std::nullopt;
    return join(groups, "-");
  }
  std::vector<size_t> hundreds;
  const auto d = digits_of(words, &hundreds);
  if (!d || (d->size() != 7 && d->size() != 10 && d->size() != 11) || words.size() < 3) return std::nullopt;
  // "hundred" is said only in the area code ("one eight hundred", "eight hundred"), after
  // its first digit.
  const size_t area = d->size() == 11 ? 1 : 0;
  for (size_t at : hundreds)
    if (d->size() == 7 || at != area + 1 || (d->size() == 11 && (*d)[0] != '1')) return std::nullopt;
  return group(*d);
}
}  // namespace textnorm::itn::en::telephone
