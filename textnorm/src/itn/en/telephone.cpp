// Spoken phone numbers, dotted numbers and social security numbers.
#include <algorithm>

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
  for (size_t k = 0; k < words.size(); ++k) {
    const std::string_view w = words[k];
    // A tens word and a digit after it are one pair of digits ("twenty one" 21, never 201).
    if (k + 1 < words.size() && repeat == 1)
      if (const int unit = digit_word_value(words[k + 1]); unit >= 1 && words[k + 1] != "oh" && words[k + 1] != "o")
        if (auto tens = parse_cardinal_words(w); tens && *tens >= 20 && *tens <= 90 && *tens % 10 == 0) {
          out += to_string_i128(*tens + unit);
          after_digit = false;
          ++k;
          continue;
        }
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

// The length of the country code that opens `d` (ITU E.164): 1 and 7 alone, the listed
// codes of two digits, three digits otherwise.
size_t country_code_length(std::string_view d) {
  if (d.empty()) return 0;
  if (d[0] == '1' || d[0] == '7') return 1;
  static constexpr std::string_view TWO[] = {"20", "27", "30", "31", "32", "33", "34", "36", "39", "40", "41",
                                             "43", "44", "45", "46", "47", "48", "49", "51", "52", "53", "54",
                                             "55", "56", "57", "58", "60", "61", "62", "63", "64", "65", "66",
                                             "81", "82", "84", "86", "90", "91", "92", "93", "94", "95", "98"};
  for (std::string_view c : TWO)
    if (d.substr(0, 2) == c) return 2;
  return 3;
}

// A national number after a country code other than 1, in the groups its country writes
// apart by spaces (UK "20 7946 0958", "7911 123456"; France "1 23 45 67 89"; India "98765
// 43210"; Australia "412 345 678"); other countries' numbers whole.
std::string national_groups(std::string_view cc, std::string_view n) {
  const auto cut = [&](std::initializer_list<size_t> sizes) {
    std::string out;
    size_t at = 0;
    for (size_t k : sizes) {
      if (!out.empty()) out += ' ';
      out += n.substr(at, k);
      at += k;
    }
    return out;
  };
  if (cc == "44" && n.size() == 10) return n[0] == '2' ? cut({2, 4, 4}) : cut({4, 6});
  if (cc == "33" && n.size() == 9) return cut({1, 2, 2, 2, 2});
  if (cc == "91" && n.size() == 10) return cut({5, 5});
  if (cc == "61" && n.size() == 9) return n[0] == '4' ? cut({3, 3, 3}) : cut({1, 4, 4});
  // (ten digits elsewhere as the North American plan writes them: "+33 614-829-5073")
  if (n.size() == 10) return std::string(n.substr(0, 3)) + "-" + std::string(n.substr(3, 3)) + "-" + std::string(n.substr(6));
  return std::string(n);
}

std::string group(const std::string &d) {
  if (d.size() == 7) return d.substr(0, 3) + "-" + d.substr(3);
  if (d.size() == 10) return d.substr(0, 3) + "-" + d.substr(3, 3) + "-" + d.substr(6);
  if (d.size() == 11 && d[0] == '1') return "1-" + d.substr(1, 3) + "-" + d.substr(4, 3) + "-" + d.substr(7);
  // Eleven digits opening with another digit: a country code of one and a number of ten
  // ("6 294-713-8506").
  if (d.size() == 11) return d.substr(0, 1) + " " + d.substr(1, 3) + "-" + d.substr(4, 3) + "-" + d.substr(7);
  return d;
}
}  // namespace

Answer read_out(std::string_view text) {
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
  // (in running text a code is letters and number words alone, a letter among them other
  // than the article and the pronoun: "r t x thirty eighty"; "a five", "p o box" are words)
  const bool code_words =
      std::all_of(words.begin(), words.end(), [](std::string_view w) {
        if (w.size() == 1 && w[0] >= 'a' && w[0] <= 'z' && w[0] != 'o') return true;
        const auto v = parse_cardinal_words(w);
        return v && *v >= 0 && *v <= 90 && w != "hundred" && w != "o" && w != "oh";
      }) &&
      std::any_of(words.begin(), words.end(), [](std::string_view w) {
        return w.size() == 1 && w[0] >= 'b' && w[0] <= 'z' && w[0] != 'i' && w[0] != 'o';
      });
  if (code_words)
    if (auto code = spelled_codes::parse(text)) return code;
  if (words[0] == "plus" && l.find(',') == std::string::npos) {
    words.erase(words.begin());
    const auto d = digits_of(words);
    if (!d || d->size() < 8) return std::nullopt;
    // The country code by its first digits (1 before a ten-digit North American number).
    const size_t cc = country_code_length(*d);
    if (cc == 1 && (*d)[0] == '1') return "+1 " + group(d->substr(1));
    if (d->size() - cc < 6 || d->size() > 15) return std::nullopt;
    const std::string_view all(*d);
    return "+" + d->substr(0, cc) + " " + national_groups(all.substr(0, cc), all.substr(cc));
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
        // A toll-free code said "eight hundred" and the exchange after it without a pause
        // ("eight hundred two seven three, three four five seven"): two groups.
        if (groups.empty() && hundreds.size() == 1 && hundreds[0] == 1 && g->size() == 6 && (*g)[0] == '8') {
          groups.push_back(g->substr(0, 3));
          *g = g->substr(3);
          hundreds.clear();
          free_code = true;
          total += 3;
        }
        // ("hundred" only in the toll-free code said "eight hundred")
        if (!hundreds.empty() && (g->size() != 3 || hundreds[0] != 1 || *g != "800")) return std::nullopt;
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
  // A toll-free number said with its word and no pauses, after the leading one: "one eight
  // hundred flowers" 1-800-FLOWERS (one word: the words after it are the sentence's).
  if (words.size() >= 4 && words.size() <= 5 && words[0] == "one") {
    size_t k = 1;
    std::vector<std::string_view> code;
    if (words[1] == "eight" && words[2] == "hundred") {
      code = {words[1], words[2]};
      k = 3;
    } else if (words.size() >= 5) {
      code = {words[1], words[2], words[3]};
      k = 4;
    }
    std::vector<size_t> hs;
    const auto c = code.empty() ? std::nullopt : digits_of(code, &hs);
    if (c && c->size() == 3 && (*c)[0] == '8' && (*c)[1] == (*c)[2] && k + 1 == words.size()) {
      std::string out = "1-" + *c;
      bool spelled = true;
      for (size_t i = k; i < words.size(); ++i) {
        const std::string_view w = words[i];
        spelled = spelled && w.size() >= 3 && w.size() <= 7 && digit_word_value(w) < 0 && !parse_cardinal_words(w);
        for (char ch : w) spelled = spelled && ch >= 'a' && ch <= 'z';
        out += '-';
        for (char ch : w) out += static_cast<char>(ch - 32);
      }
      if (spelled) return out;
    }
  }
  std::vector<size_t> hundreds;
  const auto d = digits_of(words, &hundreds);
  // Three digits with a digit said twice or three times are a code ("double oh seven" 007,
  // "triple five" 555).
  if (d && d->size() == 3 && hundreds.empty() &&
      std::any_of(words.begin(), words.end(), [](std::string_view w) { return w == "double" || w == "triple"; }))
    return *d;
  if (!d || (d->size() != 7 && d->size() != 10 && d->size() != 11) || words.size() < 3) return std::nullopt;
  // "hundred" is said only in the area code ("one eight hundred", "eight hundred"), after
  // its first digit.
  const size_t area = d->size() == 11 ? 1 : 0;
  for (size_t at : hundreds)
    if (d->size() == 7 || at != area + 1 || (d->size() == 11 && (*d)[0] != '1')) return std::nullopt;
  return group(*d);
}

// A number said alone: no pause (a comma) and no scale word in it, so that "one eight
// hundred" and "five five five, one two three four" are a count and words; three digits are
// a short number ("nine one one" 911).
Answer parse(std::string_view text) {
  const std::string l = to_lower(trim(text));
  if (l.find(',') != std::string::npos) return std::nullopt;
  const auto words = split_white(l);
  static constexpr std::string_view SCALES[] = {"hundred",     "thousand",    "million",    "billion", "trillion",
                                                "quadrillion", "quintillion", "sextillion", "lakh",    "crore"};
  if (l.find(" dot ") == std::string::npos)
    for (std::string_view w : words)
      for (std::string_view s : SCALES)
        if (w == s) return std::nullopt;
  if (l.find(" dot ") == std::string::npos && l.find("ssn") == std::string::npos)
    if (auto code = spelled_codes::parse(text)) return code;
  if (auto a = read_out(text)) return a;
  if (words.size() >= 2 && l.find(" point ") == std::string::npos)
    if (const auto d = digits_of(words); d && d->size() == 3) return *d;
  return std::nullopt;
}
}  // namespace textnorm::itn::en::telephone
