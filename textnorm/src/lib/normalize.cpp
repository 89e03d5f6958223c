#include "normalize.hpp"

#include <algorithm>

#include "../custom_rules/custom_rules.hpp"
#include "../itn/en/mod.hpp"
#include "../tn/en/mod.hpp"

namespace textnorm {
namespace tnr = ::textnorm::tn::en;
namespace itnr = ::textnorm::itn::en;

namespace {
// Several words, or one token that holds a capital, a number sign, a slash or a hyphen, on one
// line: a text of several lines that no class reads keeps its line breaks.
bool reads_as_sentence(std::string_view t) {
  for (std::string_view brk : {"\n", "\r", "\v", "\f", "\u0085", "\u2028", "\u2029"})
    if (t.find(brk) != std::string_view::npos) return false;
  if (t.find(' ') != std::string_view::npos) return true;
  for (char c : t)
    if ((c >= 'A' && c <= 'Z') || c == '#' || c == '/' || c == '-') return true;
  return false;
}
}  // namespace

std::string tn_normalize(std::string_view text) {
  const std::string_view t = trim(text);
  using Parse = Answer (*)(std::string_view);
  static constexpr Parse CHAIN[] = {tnr::whitelist::parse, tnr::math::parse, tnr::math::operations, tnr::roman::parse,
                                    tnr::money::parse_as_typed, tnr::measure::parse,  tnr::date::parse,
                                    tnr::time::parse,      tnr::fraction::parse, tnr::electronic::parse,
                                    tnr::ranges::parse,    tnr::codes::parse,    tnr::ordinal::parse,
                                    tnr::decimal::parse,   tnr::cardinal::parse};
  for (Parse p : CHAIN)
    if (auto a = p(t)) return std::move(*a);
  // No class reads the whole text: it is running text ("123 Main St.", "Meet me at 5pm") or a
  // code the sentence classes read ("B-52", "2/3rds", "I-95"), so it is read as a sentence is.
  // A lone lower-case token stays ("5g", "+5": no class of their own).
  if (reads_as_sentence(t)) return tn_normalize_sentence(t, 16);
  return std::string(t);
}

namespace {
bool is_second(std::string_view t) { return t.size() == 6 && iequals_ascii(t, "second"); }
}  // namespace

namespace {
bool is_edge_punct(char32_t c) {
  switch (c) {
    case '!': case '"': case '(': case ')': case ',': case '.': case ':': case ';': case '?': case '[':
    case ']': case '`': case '{': case '}': case '*': return true;
    // Typographic quotes, guillemets, the ellipsis and the inverted marks mark a word's edge
    // as ASCII marks do ("\u201C5 stars\u201D", "5\u2026", "\u00BF5?").
    case 0x201C: case 0x201D: case 0x2018: case 0x2019: case 0x2026: case 0xAB: case 0xBB: case 0xBF:
    case 0xA1: return true;
    default: return false;
  }
}
bool is_inner_break(char32_t c) {
  switch (c) {
    // (the right single quote is the typographic apostrophe: "5th\u2019s" as "5th's")
    case '!': case '\'': case '(': case ')': case '?': case '[': case ']': case '{': case '}': case 0xA7:
    case 0x2013: case 0x2019: return true;
    default: return false;
  }
}
bool wants_space_after(char32_t c) {
  return c == '!' || c == ')' || c == '?' || c == ']' || c == '}' || c == 0x2013;
}
char32_t last_code_point(std::string_view s) {
  size_t k = s.size() - 1;
  while (k > 0 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
  return next_code_point(s, k);
}
}  // namespace

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> out;
  bool first_word = true;
  for (std::string_view word : split_white(text)) {
    std::string sep = first_word ? "" : " ";
    first_word = false;
    // Characters of the word with their byte ranges.
    std::vector<std::pair<size_t, size_t>> chars;
    std::vector<char32_t> cps;
    for (size_t i = 0; i < word.size();) {
      const size_t at = i;
      cps.push_back(next_code_point(word, i));
      chars.emplace_back(at, i - at);
    }
    bool first_token = true;
    const auto emit = [&](std::string_view s) {
      out.push_back({std::string(s), first_token ? sep : std::string()});
      first_token = false;
    };
    const auto ch = [&](size_t k) { return word.substr(chars[k].first, chars[k].second); };
    size_t lead = 0;
    while (lead < cps.size() && is_edge_punct(cps[lead])) ++lead;
    if (lead == cps.size()) {
      for (size_t k = 0; k < cps.size(); ++k) emit(ch(k));
      continue;
    }
    size_t trail = 0;
    while (trail < cps.size() - lead && is_edge_punct(cps[cps.size() - 1 - trail])) ++trail;
    for (size_t k = 0; k < lead; ++k) emit(ch(k));
    std::string collected;
    for (size_t k = lead; k < cps.size() - trail; ++k) {
      if (is_inner_break(cps[k])) {
        if (!collected.empty()) { emit(collected); collected.clear(); }
        emit(ch(k));
      } else {
        collected.append(ch(k));
      }
    }
    if (!collected.empty()) emit(collected);
    for (size_t k = cps.size() - trail; k < cps.size(); ++k) emit(ch(k));
  }
  return out;
}

void append_token(std::string &out, std::string_view separator, std::string_view text) {
  if (!separator.empty()) {
    out.append(separator);
  } else if (!out.empty() && !text.empty() && wants_space_after(last_code_point(out)) && is_alnum(text[0])) {
    out += ' ';
  }
  out.append(text);
}

namespace {
// A number inside running text groups its thousands with commas or has none: a comma after
// its digits is the sentence's ("Buy 1, get 1 free", "In 2020, we moved"), so the span
// without it is read instead and the comma stays.
// Digits after a comma that groups no thousands ("45,00087", "4321,98765", "1,234,5678") are
// a number of their own: the number before it whole (its own thousands grouped or not), the
// comma kept, the rest digit by digit.
Answer cardinal_in_text(std::string_view span) {
  const std::string_view t = trim(span);
  if (const size_t comma = t.rfind(','); comma != std::string_view::npos &&
                                         !tnr::grouped_digits(t.substr(!t.empty() && t[0] == '-'), ',')) {
    const std::string_view head = t.substr(0, comma), tail = t.substr(comma + 1);
    const bool plain = all_digits(head) && head.size() <= 15;
    if (head.empty() || !(plain || tnr::grouped_digits(head, ',')) || (head[0] == '0' && head.size() > 1) ||
        tail.empty() || !all_digits(tail))
      return std::nullopt;
    const Answer whole = tnr::cardinal::parse(head);
    if (!whole) return std::nullopt;
    return *whole + ", " + tnr::spell_digits(tail);
  }
  return tnr::cardinal::parse(t);
}

// An amount or a measure as the first part of a compound after "a" or "an" names its
// currency or unit in the singular ("a $5 bill" a five dollar bill, "an $80 fee", "a $1,000
// gift card", "a 10km run").
Answer amount_before_noun(std::string_view span) {
  const bool a = starts_with(span, "a "), an = starts_with(span, "an ");
  if (!a && !an) return std::nullopt;
  const std::string_view rest = span.substr(an ? 3 : 2);
  // (the amount is one word, or a count and a unit apart: "a 10 km run")
  const size_t sp = rest.rfind(' '), first = rest.find(' ');
  if (sp == std::string_view::npos || sp < 2) return std::nullopt;
  // (or an amount and its scale word: "a $5 million budget" a five million dollar budget)
  bool scaled = false;
  if (first != sp && rest.find(' ', first + 1) == sp)
    for (std::string_view w : {"thousand", "million", "billion", "trillion"})
      scaled = scaled || rest.substr(first + 1, sp - first - 1) == w;
  if (first != sp && !scaled && (!is_digit(rest[0]) || rest.find(' ', first + 1) != sp)) return std::nullopt;
  const std::string_view amount = rest.substr(0, sp), noun = rest.substr(sp + 1);
  if (amount[0] != '$' && !starts_with(amount, "\u20AC") && !starts_with(amount, "\u00A3") && !is_digit(amount[0]))
    return std::nullopt;
  // (a noun in small letters, or an initialism of two to four capitals: "a 55\" TV")
  bool capitals = noun.size() >= 2 && noun.size() <= 4;
  for (char c : noun) capitals = capitals && c >= 'A' && c <= 'Z';
  capitals = capitals && noun != "OK";
  if (!capitals && (noun.size() < 3 || noun.size() > 12)) return std::nullopt;
  for (char c : noun)
    if (!capitals && (c < 'a' || c > 'z')) return std::nullopt;
  static constexpr std::string_view NOT_NOUNS[] = {"and", "for", "per", "the", "off", "but", "not", "from", "with",
                                                   "each", "plus", "more", "less", "than", "only", "now", "was",
                                                   "will", "can", "could", "would", "today", "month", "year",
                                                   "week", "day", "night", "hour", "apiece", "total",
                                                   "hundred", "thousand", "million", "billion", "trillion"};
  for (std::string_view w : NOT_NOUNS)
    if (noun == w) return std::nullopt;
  if (is_digit(amount[0])) {
    // A whole count and a unit's symbol, the unit singular as in any compound ("a 10km run"
    // a ten kilometer run, "a 50mm lens"); a decimal keeps its plural.
    size_t k = 0;
    while (k < amount.size() && is_digit(amount[k])) ++k;
    // (a fraction and its unit apart, "a 1/2\" pipe" a one half inch pipe)
    if (const size_t gap = amount.find(' '); k < amount.size() && amount[k] == '/' && gap != std::string_view::npos) {
      // (read as the hyphened compound is, "a 3/4-inch pipe" a three quarter inch pipe)
      const auto one = tnr::measure::parse("1" + std::string(amount.substr(gap)));
      if (!one || !starts_with(*one, "one ")) return std::nullopt;
      auto compound = tnr::measure::parse(std::string(amount.substr(0, gap)) + "-" + one->substr(4));
      const size_t hy = compound ? compound->rfind('-') : std::string::npos;
      if (hy == std::string::npos) return std::nullopt;
      (*compound)[hy] = ' ';
      return std::string(span.substr(0, an ? 2 : 1)) + " " + *compound + " " + std::string(noun);
    }
    if (k == amount.size() || k > 6 || amount[0] == '0') return std::nullopt;
    if (amount.find(' ') != std::string_view::npos && amount.find(' ') != k) return std::nullopt;
    const auto one = tnr::measure::parse("1" + std::string(amount.substr(k)));
    const auto count = tnr::cardinal::parse(amount.substr(0, k));
    if (!one || !count || !starts_with(*one, "one ")) return std::nullopt;
    return std::string(span.substr(0, an ? 2 : 1)) + " " + *count + " " + one->substr(4) + " " + std::string(noun);
  }
  auto m = scaled ? tnr::money::parse(amount) : tnr::money::parse_as_typed(amount);
  if (!m || m->find(" cent") != std::string::npos || m->find(" penn") != std::string::npos) return std::nullopt;
  for (std::string_view plural : {"dollars", "euros", "pounds"})
    if (ends_with(*m, plural)) {
      m->pop_back();
      return std::string(span.substr(0, an ? 2 : 1)) + " " + *m + " " + std::string(noun);
    }
  return std::nullopt;
}

// A count with a scale's letter before a plural noun ("20k followers" twenty thousand
// followers, "1M views", "3.5k likes"): the letter is the scale ("the 5k race" stays a K).
Answer scaled_count_before_noun(std::string_view span) {
  const size_t sp = span.find(' ');
  if (sp == std::string_view::npos || sp < 2 || sp > 8 || !is_digit(span[0])) return std::nullopt;
  const std::string_view count = span.substr(0, sp), noun = span.substr(sp + 1);
  if (noun.size() < 4 || noun.size() > 14 || (noun.back() != 's' && noun != "people")) return std::nullopt;
  for (char c : noun)
    if (c < 'a' || c > 'z') return std::nullopt;
  const char letter = count.back();
  const std::string_view scale = letter == 'k' || letter == 'K' ? "thousand"
                                 : letter == 'M'                 ? "million"
                                 : letter == 'B'                 ? "billion"
                                                                 : "";
  if (scale.empty()) return std::nullopt;
  const std::string_view number = count.substr(0, count.size() - 1);
  if (number.empty() || !is_digit(number.back())) return std::nullopt;
  const auto said =
      number.find('.') != std::string_view::npos ? tnr::decimal::parse(number) : tnr::cardinal::parse(number);
  if (!said) return std::nullopt;
  return *said + " " + std::string(scale) + " " + std::string(noun);
}

// A number of four digits that would read as a year, before a noun that it counts: the
// count ("2024 people" two thousand twenty four people, "1500 students"). Nouns that also
// follow a year ("the 2020 elections") are not listed.
Answer count_before_noun(std::string_view span) {
  // After a word of time it is still the year ("in 2020 people moved", "since 1990 users"):
  // the span from that word reads the year and leaves the noun.
  if (const size_t sp = span.find(' '); sp != std::string_view::npos && sp <= 6 && sp + 1 < span.size() &&
                                        is_digit(span[sp + 1])) {
    static constexpr std::string_view TIME_WORDS[] = {"in", "In", "since", "Since", "by", "By", "until", "Until",
                                                      "from", "From", "during", "During", "of", "before", "after",
                                                      "Before", "After", "around", "circa", "till"};
    const std::string_view word = span.substr(0, sp), rest = span.substr(sp + 1);
    for (std::string_view w : TIME_WORDS)
      if (word == w) {
        if (!count_before_noun(rest)) return std::nullopt;
        return std::string(word) + " " + tnr::year_to_words(*parse_u32(rest.substr(0, 4))) +
               std::string(rest.substr(4));
      }
    return std::nullopt;
  }
  if (span.size() < 7 || span[4] != ' ' || !all_digits(span.substr(0, 4))) return std::nullopt;
  const std::string_view noun = span.substr(5);
  static constexpr std::string_view NOUNS[] = {
      "people", "persons", "students", "children", "men", "women", "employees", "workers", "jobs", "members",
      "users", "visitors", "votes", "copies", "deaths", "homes", "houses", "cars", "vehicles", "words", "pages",
      "items", "points", "calories", "steps", "times", "residents", "participants", "attendees", "soldiers",
      "troops", "customers", "patients", "fans", "subscribers", "followers", "views", "likes", "signatures",
      "applications", "books", "songs", "images", "photos", "files", "lines", "rows", "tickets", "seats",
      "rooms", "beds", "runners", "passengers", "minutes", "seconds", "days", "pieces", "stores",
      "schools", "teachers", "nurses", "doctors", "cases", "samples", "respondents", "volunteers", "acres"};
  for (std::string_view n : NOUNS)
    if (noun == n) {
      const uint32_t v = *parse_u32(span.substr(0, 4));
      if (v < 1000 || v > 2099) return std::nullopt;
      return tnr::cardinal::parse(span.substr(0, 4)).value_or(std::string()) + " " + std::string(noun);
    }
  return std::nullopt;
}
}  // namespace

namespace {
// Two numbers joined by a hyphen inside running text keep it closed up ("The score was 3-2."
// three-two), as the grammar reads them.
Answer ranges_in_text(std::string_view span) {
  auto r = tnr::ranges::parse(span);
  if (r && span.find(' ') == std::string_view::npos)
    if (const size_t at = r->find(" - "); at != std::string::npos) r->replace(at, 3, "-");
  return r;
}

// A ratio in running text: a number, a colon and one digit ("3:1" three to one, "a 16:9
// screen"); a time's minutes have two digits.
Answer ratio_in_text(std::string_view span) {
  const size_t colon = span.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 3 || colon + 2 != span.size()) return std::nullopt;
  const std::string_view left = span.substr(0, colon), right = span.substr(colon + 1);
  if (!all_digits(left) || !all_digits(right)) return std::nullopt;
  return tnr::number_to_words(*parse_i64(left)) + " to " + tnr::number_to_words(*parse_i64(right));
}

// A symbol token; a lone asterisk cut from a word's edge is its mark ("$9.99*").
Answer symbols_in_text(std::string_view span) {
  if (span == "*") return std::nullopt;
  return tnr::symbols::parse(span);
}
}  // namespace

namespace {
// The last digits of a card, an account or a telephone after "ending in" are read one by one
// ("ending in 3307" ending in three three zero seven), as they are read out; so are digits
// named as digits or a code ("the last four digits are 4821", "the code is 4821").
Answer digits_after_ending(std::string_view span) {
  for (std::string_view lead : {"ending in ", "ends in ", "ending with ", "ends with ", "Ending in ",
                                "digits ", "digits are ", "code is ", "Code is "}) {
    if (!starts_with(span, lead)) continue;
    const std::string_view digits = span.substr(lead.size());
    if (digits.size() < 2 || digits.size() > 8 || !all_digits(digits)) continue;
    return std::string(lead) + tnr::spell_digits(digits);
  }
  return std::nullopt;
}
}  // namespace

std::optional<Ranked> tn_normalize_span(std::string_view span) {
  if (span.empty()) return std::nullopt;
  struct Entry { Answer (*parse)(std::string_view); uint8_t rank; };
  static constexpr Entry CHAIN[] = {
      {tnr::whitelist::parse, 100}, {digits_after_ending, 97}, {tnr::math::parse, 96},       {tnr::math::operations, 96},  {tnr::roman::parse, 94},
      {amount_before_noun, 95},     {tnr::money::parse_as_typed, 95},      {tnr::measure::parse, 90},
      {count_before_noun, 89},      {scaled_count_before_noun, 89}, {tnr::address::parse, 89},
      {tnr::date::parse, 88},       {ratio_in_text, 85},          {tnr::time::parse, 85},       {tnr::fraction::parse, 81},
      {tnr::electronic::parse, 82}, {ranges_in_text, 79},     {tnr::grouped::parse, 78},
      {tnr::codes::parse, 78},
      {tnr::ordinal::parse, 75},    {tnr::decimal::parse, 73},    {cardinal_in_text, 70},
      {tnr::number_sign::parse, 65},  {tnr::alphanumeric::parse, 65}, {symbols_in_text, 60}};
  for (const Entry &e : CHAIN)
    if (auto a = e.parse(span)) return Ranked{std::move(*a), e.rank};
  return std::nullopt;
}

namespace {
// A decimal said with a magnitude word, but a whole number of thousands is written whole as
// the cardinal reads it ("two thousand" 2000, "five hundred thousand" 500000): only millions
// and more, or a point, keep the word.
Answer decimal_or_whole_thousands(std::string_view span) {
  const std::string_view t = trim(span);
  if (iends_with_ascii(t, "thousand") && !icontains_ascii(t, "point ")) return std::nullopt;
  return itnr::decimal::parse(t);
}
}  // namespace

namespace {
// An address read inside running text: two ordinary words in a row are sentence, not
// address ("visit example dot com today" keeps "visit" and "today" as they are).
Answer electronic_in_text(std::string_view span) {
  // The class reads nothing without a spoken or written dot.
  if (span.find(". ") == std::string_view::npos && !icontains_ascii(span, " dot ")) return std::nullopt;
  static constexpr std::string_view MARKS[] = {"dot", "dash", "hyphen", "underscore", "slash", "colon", "at",
                                               "zero", "one", "two", "three", "four", "five", "six",
                                               "seven", "eight", "nine", "oh", "plus", "question", "mark",
                                               "equals", "ampersand", "hash", "tilde", "percent"};
  bool plain_before = false;
  const bool www = icontains_ascii(span, "w w w dot ") || icontains_ascii(span, "www dot ");
  std::string_view before_pair;  // the word before the plain word before this one
  std::string_view last;
  size_t i = 0;
  while (i < span.size()) {
    const size_t end = std::min(span.find(' ', i), span.size());
    const std::string_view w = span.substr(i, end - i);
    i = end + 1;
    bool plain = w.size() >= 2;
    for (char c : w) plain = plain && is_alpha(c);
    for (std::string_view m : MARKS) plain = plain && !iequals_ascii(w, m);
    // (but a mail host's or a "www" address's first label said as two words: "at hot mail dot
    // com", "w w w dot my site dot com")
    if (plain && plain_before &&
        !((iequals_ascii(before_pair, "at") || (www && iequals_ascii(before_pair, "dot"))) &&
          starts_with(span.substr(std::min(i, span.size())), "dot ")))
      return std::nullopt;
    before_pair = last;
    last = w;
    plain_before = plain;
  }
  return itnr::electronic::parse(span);
}
// Spoken telephone numbers, dotted numbers and "plus" numbers are digit readings word by
// word ("double"/"triple" repeat, "dot" and "dash" separate, "hundred" ends a toll-free area
// code); social security numbers hold "ssn" and spelled codes begin with a letter. Other plain ASCII spans are turned down before the
// class lower-cases and splits them.
Answer telephone_in_text(std::string_view span) {
  if (const auto lower = scoped_ascii_lower(span)) {
    const std::string_view l = *lower;
    // (a toll-free number said with its word after "one eight ..." is read by the class itself)
    if (l.find("ssn") == std::string_view::npos && l.find(' ') != 1 && !starts_with(l, "one eight ")) {
      static constexpr std::string_view DIGITISH[] = {
          "double", "triple", "dot", "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
          "seventeen", "eighteen", "nineteen", "twenty", "thirty", "forty", "fifty", "sixty", "seventy",
          "eighty", "ninety", "hundred", "dash", "hyphen"};
      size_t i = 0;
      bool first = true, after_pause = false;
      while (i < l.size()) {
        const size_t end = std::min(l.find(' ', i), l.size());
        std::string_view w = l.substr(i, end - i);
        i = end + 1;
        // (groups read out with a pause between them: "five five five, one two three, ...";
        // a toll-free number's word after a pause: "one, eight hundred, flowers")
        const bool paused = w.size() > 1 && w.back() == ',';
        if (paused) w.remove_suffix(1);
        bool ok = itnr::digit_word_value(w) >= 0 || (first && w == "plus") ||
                  (after_pause && w.size() >= 2 && std::all_of(w.begin(), w.end(), [](char c) { return is_alpha(c); }));
        after_pause = paused && !first;
        for (std::string_view d : DIGITISH) ok = ok || w == d;
        if (!ok) return std::nullopt;
        first = false;
      }
    }
  }
  return itnr::telephone::read_out(span);
}

// Every word a digit word ("zero" ... "nine", "oh"), as ASCII.
bool all_digit_words(std::string_view span) {
  size_t i = 0;
  while (i < span.size()) {
    const size_t end = std::min(span.find(' ', i), span.size());
    const std::string_view w = span.substr(i, end - i);
    i = end + 1;
    if (w.empty()) continue;
    if (w.size() > 5) return false;
    char low[6] = {};
    for (size_t i = 0; i < w.size(); ++i) low[i] = static_cast<char>(w[i] >= 'A' && w[i] <= 'Z' ? w[i] + 32 : w[i]);
    if (itnr::digit_word_value(std::string_view(low, w.size())) < 0) return false;
  }
  return true;
}
}  // namespace


std::string itn_normalize(std::string_view text, bool protect_second) {
  const std::string_view t = trim(text);
  if (auto a = custom_rules::lookup_rule(t)) return std::move(*a);
  using Parse = Answer (*)(std::string_view);
  // (an address is read as in running text: two ordinary words in a row are no address)
  static constexpr Parse CHAIN[] = {itnr::whitelist::parse,  itnr::symbols::parse,   itnr::word::parse,
                                    itnr::time::parse,       itnr::date::parse,      itnr::money::parse,
                                    itnr::measure::parse,    decimal_or_whole_thousands, itnr::telephone::parse,
                                    electronic_in_text,      itnr::electronic::parse_whole,
                                    itnr::fraction::parse};
  for (Parse p : CHAIN)
    if (auto a = p(t)) return std::move(*a);
  if (!(protect_second && is_second(t)))
    if (auto a = itnr::ordinal::parse(t)) return std::move(*a);
  // (past four words only a number said whole or digit by digit: "one eight hundred five five
  // five ..." is a phone number read out, never the sum of its words)
  if (count_words(t, 5) < 5 || itnr::is_whole_number_words(t) || all_digit_words(t))
    if (auto a = itnr::cardinal::parse(t)) return std::move(*a);
  // Four words or more that no class reads whole are running text ("call me at five five
  // five one two three four", "my email is john at example dot com"), read as a sentence when
  // that writes a number or an address ("my site dot com" stays words).
  if (count_words(t, 4) >= 4) {
    std::string s = itn_normalize_sentence(t, 16, false, protect_second);
    // (or a web address and the words after it: "example dot com slash the page")
    bool written = s.find('@') != std::string::npos || s.find("://") != std::string::npos ||
                   icontains_ascii(s, "www.") || (s != t && icontains_ascii(t, " dot "));
    for (char c : s) written = written || is_digit(c);
    if (written) return s;
  }
  return std::string(t);
}

namespace {
// A model, a flight or a line and its number said in pairs ("the boeing seven forty seven"
// the boeing 747, "flight three seventy" flight 370): the number in digits, never a time or a
// sum of its groups.
Answer model_number_in_text(std::string_view span) {
  const size_t sp = span.find(' ');
  if (sp == std::string_view::npos || sp < 3 || sp > 7) return std::nullopt;
  static constexpr std::string_view WORDS[] = {"boeing", "flight", "xbox", "porsche", "train", "bus"};
  const std::string_view word = span.substr(0, sp), number = span.substr(sp + 1);
  bool listed = false;
  for (std::string_view w : WORDS) listed = listed || iequals_ascii(word, w);
  if (!listed || !is_ascii(number)) return std::nullopt;
  // Two or three words of the number, the first a digit word ("seven forty seven", "three
  // seventy", "fifteen forty nine").
  const auto words = split_white(number);
  if (words.size() < 2 || words.size() > 3) return std::nullopt;
  const auto v = itnr::parse_cardinal_words_grouped(ascii_lower(number));
  if (!v || *v < 100 || *v > 9999 || itnr::is_whole_number_words(number)) return std::nullopt;
  return std::string(word) + " " + to_string_i128(*v);
}

// A monarch's or pope's ordinal after the name, written as the numeral ("henry the eighth"
// henry VIII, "pope john paul the second" ... II): after the names the written side lists.
Answer regnal_in_text(std::string_view span) {
  const size_t the = span.find(" the ");
  if (the == std::string_view::npos || the < 3 || the > 12 || span.find(' ') != the) return std::nullopt;
  static constexpr std::string_view NAMES[] = {"henry", "edward", "elizabeth", "george", "louis", "charles",
                                               "william", "richard", "james", "mary", "victoria", "philip",
                                               "napoleon", "peter", "catherine", "frederick", "ferdinand",
                                               "pius", "benedict", "leo", "gregory", "innocent", "clement",
                                               "urban", "paul", "ramesses", "alexander", "nicholas"};
  const std::string_view name = span.substr(0, the), ordinal = span.substr(the + 5);
  bool listed = false;
  for (std::string_view n : NAMES) listed = listed || iequals_ascii(name, n);
  if (!listed || ordinal.find(' ') != std::string_view::npos) return std::nullopt;
  static constexpr std::string_view ORDINALS[] = {"first", "second", "third", "fourth", "fifth", "sixth",
                                                  "seventh", "eighth", "ninth", "tenth", "eleventh", "twelfth",
                                                  "thirteenth", "fourteenth", "fifteenth", "sixteenth",
                                                  "seventeenth", "eighteenth", "nineteenth", "twentieth"};
  static constexpr std::string_view NUMERALS[] = {"I",    "II",  "III", "IV",  "V",    "VI",  "VII",
                                                  "VIII", "IX",  "X",   "XI",  "XII",  "XIII", "XIV",
                                                  "XV",   "XVI", "XVII", "XVIII", "XIX", "XX"};
  // ("told paul the first time", "peter the second to leave": the ordinal is the sentence's)
  if (const PrefixScope::Region *r = PrefixScope::holding(span)) {
    std::string_view next = trim(r->text.substr(span.size()));
    next = next.substr(0, std::min(next.find(' '), next.size()));
    static constexpr std::string_view GOES_ON[] = {"time", "times", "one", "ones", "person", "place", "day", "week",
                                                   "year", "thing", "step", "of", "to", "in", "at", "who", "that",
                                                   "round", "half", "game", "try", "line", "floor"};
    for (std::string_view w : GOES_ON)
      if (iequals_ascii(next, w)) return std::nullopt;
  }
  for (size_t i = 0; i < std::size(ORDINALS); ++i)
    if (iequals_ascii(ordinal, ORDINALS[i])) return std::string(name) + " " + std::string(NUMERALS[i]);
  return std::nullopt;
}
}  // namespace

namespace {
// A handle said with "at" and the underscores that join its words ("at jane underscore doe"
// @jane_doe): one underscore at least, as "at" alone is as often the preposition.
Answer handle_in_text(std::string_view span) {
  if (!starts_with(span, "at ") || span.find(" underscore ") == std::string_view::npos) return std::nullopt;
  std::string out = "@";
  size_t i = 3;
  bool joined = true;  // the next word opens the handle or follows an underscore
  while (i < span.size()) {
    const size_t end = std::min(span.find(' ', i), span.size());
    const std::string_view w = span.substr(i, end - i);
    i = end + 1;
    if (w == "underscore") {
      if (joined) return std::nullopt;
      out += '_';
      joined = true;
      continue;
    }
    if (!joined || w.empty() || w.size() > 30) return std::nullopt;
    for (char c : w)
      if (!is_alnum(c)) return std::nullopt;
    out += w;
    joined = false;
  }
  if (joined || out.size() > 33) return std::nullopt;
  return out;
}
}  // namespace

namespace {
// A tens word right after another number word below a hundred ("thirty forty", "one twenty"):
// no count says so (the lenient reader would give their sum, 70 or 21), so each is read alone.
bool tens_after_number(std::string_view span) {
  static constexpr std::string_view TENS[] = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
  const auto words = split_white(span);
  for (size_t k = 1; k < words.size(); ++k) {
    bool tens = false;
    for (std::string_view t : TENS) tens = tens || iequals_ascii(words[k], t);
    if (!tens) continue;
    const std::string_view w = words[k - 1];
    const auto v = w.size() <= 9 && is_ascii(w) ? itnr::parse_cardinal_words(ascii_lower(w)) : std::nullopt;
    if (v && *v >= 1 && *v < 100) return true;
  }
  return false;
}
}  // namespace

std::optional<Ranked> itn_normalize_span(std::string_view span, bool cardinal_first, bool protect_second) {
  const ShapeScope shape(span);  // every class below looks at the same span
  size_t words = 0;  // runs of characters other than ' '
  for (size_t i = 0; i < span.size(); ++i)
    if (span[i] != ' ' && (i == 0 || span[i - 1] == ' ')) ++words;
  if (auto a = custom_rules::lookup_rule(span)) return Ranked{std::move(*a), 110};
  struct Entry { Answer (*parse)(std::string_view); uint8_t rank; };
  static constexpr Entry HEAD[] = {{itnr::whitelist::parse, 100}, {itnr::symbols::parse, 98},
                                   {itnr::money::parse, 95},      {itnr::measure::parse, 90}};
  for (const Entry &e : HEAD)
    if (auto a = e.parse(span)) return Ranked{std::move(*a), e.rank};
  if (auto a = handle_in_text(span)) return Ranked{std::move(*a), 89};
  if (auto a = model_number_in_text(span)) return Ranked{std::move(*a), 89};
  if (auto a = regnal_in_text(span)) return Ranked{std::move(*a), 89};
  if (cardinal_first)
    if (auto a = itnr::cardinal::parse_grouped(span)) return Ranked{std::move(*a), 89};
  static constexpr Entry TAIL[] = {{itnr::address::parse, 89}, {itnr::date::parse, 88}, {itnr::time::parse, 85},
                                   {electronic_in_text, 82}, {decimal_or_whole_thousands, 80},
                                   {itnr::fraction::parse, 78}, {telephone_in_text, 77}};
  for (const Entry &e : TAIL)
    if (auto a = e.parse(span)) return Ranked{std::move(*a), e.rank};
  if (!(protect_second && words == 1 && is_second(trim(span))))
    if (auto a = itnr::ordinal::parse(span)) return Ranked{std::move(*a), 75};
  // Past four words only a number said whole or digit by digit is read, so that a long
  // number is not cut into pieces ("nine four one zero three" 94103, a postcode, not 9410 3)
  // while runs of groups stay with the readings made for them.
  if (!cardinal_first && (words < 5 || itnr::is_whole_number_words(span) || all_digit_words(span)) &&
      !tens_after_number(span))
    if (auto a = itnr::cardinal::parse(span)) return Ranked{std::move(*a), 70};
  return std::nullopt;
}

namespace {
// The end of a contraction or possessive after an apostrophe, written without a space
// ("it's", "we'll", "don't"): part of the word before, never the start of a reading.
bool contraction_tail(const std::vector<Token> &tokens, size_t p) {
  if (p == 0 || !tokens[p].separator.empty() || (tokens[p - 1].text != "'" && tokens[p - 1].text != "\u2019"))
    return false;
  static constexpr std::string_view TAILS[] = {"s", "t", "d", "ll", "re", "ve", "m"};
  for (std::string_view t : TAILS)
    if (iequals_ascii(tokens[p].text, t)) return true;
  return false;
}

// A reading that opens a name ("Dr." doctor, "St." saint, "Mt." mount): its period is the
// abbreviation's, never a sentence's end.
bool is_title_reading(std::string_view r) {
  static constexpr std::string_view TITLES[] = {"doctor", "mister", "misses", "miss", "saint", "professor",
                                                "mount", "fort", "general", "governor", "sergeant", "captain",
                                                "lieutenant", "reverend", "number", "president", "senator"};
  const size_t sp = r.rfind(' ');
  const std::string_view last = sp == std::string_view::npos ? r : r.substr(sp + 1);
  for (std::string_view t : TITLES)
    if (iequals_ascii(last, t)) return true;
  return false;
}

// A written span that ends with an abbreviation's period before a new sentence ("on Elm St.
// Then" "on Elm street. Then"): the period also ends the sentence, so the reading keeps it
// where a new sentence opens with a capital. At the end of the text the period is the
// abbreviation's own ("at 6:45 p.m." at six forty five PM), as a voice reads it.
bool keeps_sentence_period(const std::vector<Token> &tokens, size_t end, std::string_view span,
                           std::string_view reading) {
  if (span.size() < 2 || span.back() != '.' || reading.empty() || reading.back() == '.') return false;
  if (end == tokens.size()) {
    // (an amount's period is the sentence's: "It costs $15." fifteen dollars.)
    const char before = span[span.size() - 2];
    return !((before >= 'a' && before <= 'z') || (before >= 'A' && before <= 'Z'));
  }
  // Initials said letter by letter go on into a name as often as a sentence ends after them
  // ("the U.S. Army", "J.R.R. Tolkien"): their period is only the abbreviation's.
  bool initials = true;
  for (char c : span) initials = initials && ((c >= 'A' && c <= 'Z') || c == '.' || c == ' ');
  for (char c : reading) initials = initials && c >= 'A' && c <= 'Z';
  if (initials) return false;
  const std::string &next = tokens[end].text;
  if (tokens[end].separator.empty() || next.empty() || next[0] < 'A' || next[0] > 'Z') return false;
  // A unit of the same address goes on ("123 Main St. Apt. 4B"): no sentence ends there.
  static constexpr std::string_view UNITS[] = {"Apt", "Apt.", "Apartment", "Suite", "Ste", "Ste.", "Unit", "Rm",
                                               "Rm.", "Room", "Bldg", "Bldg.", "Fl", "Fl.", "Floor", "Dept",
                                               "Dept.", "Lot", "Box"};
  for (std::string_view u : UNITS)
    if (next == u) return false;
  return !is_title_reading(reading);
}

// "in" after a number is the preposition more often than the inch ("at 4 in the morning",
// "3 in a row", "21-14 in the end"): an inch when nothing follows, when the words of a size
// follow ("12 in wide", "a 55 in TV", "6 in of snow") or when feet come before ("5 ft 10 in").
bool preposition_in(const std::vector<Token> &tokens, size_t begin, size_t end) {
  if (end - begin < 2 || end >= tokens.size() || tokens[end - 1].text != "in") return false;
  std::string_view next = tokens[end].text;
  while (!next.empty() && std::string_view(".,;:!?)").find(next.back()) != std::string_view::npos) next.remove_suffix(1);
  static constexpr std::string_view SIZE_WORDS[] = {
      "", "tall", "long", "wide", "high", "deep", "thick", "across", "diagonal", "diameter", "x", "by",
      "of", "square", "round", "tv", "tvs", "screen", "screens", "monitor", "monitors", "display", "laptop",
      "tablet", "pipe", "pipes", "pizza", "wheel", "wheels", "rim", "rims", "ruler", "blade", "board",
      "frame", "deck", "bed", "cube", "gap", "cut", "and", "or", "to", "\u00D7"};
  for (std::string_view w : SIZE_WORDS)
    if (iequals_ascii(next, w)) return false;
  if (end - begin >= 3) {
    const std::string_view before = tokens[end - 3].text;
    if (before == "ft" || before == "feet" || before == "foot" || before == "ft.") return false;
  }
  return true;
}

template <typename Chain>
std::string span_search(const std::vector<Token> &tokens, uint32_t span_size, Chain &&chain,
                        bool sentence_periods = false, const std::vector<bool> *as_written = nullptr) {
  const size_t n = tokens.size();
  const size_t s = span_size == 0 ? 1 : span_size;
  std::string out;
  // The longest span from p, joined once; shorter spans are its prefixes.
  std::string joined;
  std::vector<size_t> ends;
  size_t p = 0;
  while (p < n) {
    if (contraction_tail(tokens, p) || (as_written && (*as_written)[p])) {
      // "it's five": the "s" after the apostrophe is the word's end, no letter of a code.
      append_token(out, tokens[p].separator, tokens[p].text);
      ++p;
      continue;
    }
    const size_t last = std::min(p + s, n);
    joined.assign(tokens[p].text);
    ends.assign(1, joined.size());
    for (size_t k = p + 1; k < last; ++k) {
      joined += tokens[k].separator;
      joined += tokens[k].text;
      ends.push_back(joined.size());
    }
    PrefixScope prefixes(joined);  // every span tried below is a prefix of joined (it changes as they are read)
    // Longest span first: the first one that reads differently wins.
    std::optional<std::string> best;
    size_t best_end = 0;
    for (size_t e = last; e > p; --e) {
      const std::string_view span = std::string_view(joined).substr(0, ends[e - p - 1]);
      if (sentence_periods && preposition_in(tokens, p, e)) continue;
      auto r = chain(span);
      if (!r) continue;
      const std::string_view trimmed = trim(r->text);
      if (trimmed.empty() || trimmed == span) continue;
      best = std::move(r->text);
      best_end = e;
      if (sentence_periods && keeps_sentence_period(tokens, e, span, trim(*best))) {
        best->assign(trim(*best));
        *best += '.';
      }
      break;
    }
    if (best) {
      append_token(out, tokens[p].separator, *best);
      p = best_end;
    } else {
      append_token(out, tokens[p].separator, tokens[p].text);
      ++p;
    }
  }
  return out;
}
}  // namespace

std::string tn_normalize_sentence(std::string_view text, uint32_t span) {
  const std::string_view t = trim(text);
  if (t.empty()) return {};
  std::string replaced = replace_all(t, "``", "\"");
  // "~5 km": the tilde before a number is the word "about" ("~5 km" about five kilometers).
  for (size_t i = replaced.find('~'); i != std::string::npos; i = replaced.find('~', i + 1))
    if (i + 1 < replaced.size() && is_digit(replaced[i + 1]) && (i == 0 || replaced[i - 1] == ' '))
      replaced.replace(i, 1, "about ");
  // So are the plus-minus and the approximately signs before a number ("\u00B10.5 mm", "5\u00B11",
  // "\u22485", "20 \u00B1 2"): the sign's words apart from the numbers beside it.
  for (const auto &[sign, words] : {std::pair<std::string_view, std::string_view>{"\u00B1", "plus or minus"},
                                    std::pair<std::string_view, std::string_view>{"\u2248", "approximately"}})
    for (size_t i = replaced.find(sign); i != std::string::npos; i = replaced.find(sign, i + 1)) {
      size_t after = i + sign.size();
      if (after + 1 < replaced.size() && replaced[after] == ' ') ++after;  // "20 \u00B1 2"
      if (after >= replaced.size() || !is_digit(replaced[after])) continue;
      std::string said = std::string(words) + " ";
      if (i > 0 && replaced[i - 1] != ' ') said.insert(0, " ");
      replaced.replace(i, sign.size(), said);
    }
  // A mark glued between a number and the word after it ("5pm,then", "3;now", "42!Yes") and a
  // number glued to a tag ("<voice=x>42</voice>") are set apart by a space, so that the
  // number is read and the mark kept.
  std::string spaced;
  spaced.reserve(replaced.size() + 8);
  bool digit_in_word = false;
  for (size_t i = 0; i < replaced.size(); ++i) {
    const char c = replaced[i];
    const char next = i + 1 < replaced.size() ? replaced[i + 1] : '\0';
    // (or an amount's sign: "$5,$10!")
    const std::string_view after = std::string_view(replaced).substr(i + 1);
    const bool letter_next = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '$' ||
                             starts_with(after, "\u20AC") || starts_with(after, "\u00A3");
    if (c == '<' && digit_in_word && i > 0 && replaced[i - 1] != ' ') spaced += ' ';
    // The minus sign U+2212 opening a number is its minus ("\u22125 \u00B0C" minus five).
    if (c == '\xE2' && starts_with(std::string_view(replaced).substr(i), "\u2212") && i + 3 < replaced.size() &&
        (is_digit(replaced[i + 3]) || replaced[i + 3] == '$') && (i == 0 || replaced[i - 1] == ' ' || replaced[i - 1] == '(')) {
      spaced += '-';
      i += 2;
      continue;
    }
    // A number and a scale word joined by a hyphen are one number ("a 5-million budget" a
    // five million budget): the hyphen of a number-word compound is dropped.
    if (c == '-' && i > 0 && is_digit(replaced[i - 1])) {
      bool scale = false;
      for (std::string_view w : {"hundred", "thousand", "million", "billion", "trillion"})
        scale = scale || (starts_with(after, w) && (after.size() == w.size() || !is_alpha(after[w.size()])));
      if (scale) {
        spaced += ' ';
        continue;
      }
    }
    // After a number a double quote closing no quotation is the inch mark ("a 9\" screen" a
    // nine inches screen), and a slash before no digit is said ("31/ later" thirty one slash).
    const bool word_end = next == '\0' || next == ' ' || next == ',' || next == '.';
    if (i > 0 && is_digit(replaced[i - 1]) && word_end && (c == '"' || c == '/')) {
      size_t start = i;
      while (start > 0 && replaced[start - 1] != ' ') --start;
      // (a height keeps its marks: "5'11\"")
      const bool height = std::string_view(replaced).substr(start, i - start).find('\'') != std::string_view::npos;
      // (nor does a quotation opened before it: "\"Chapter 11\" is next")
      const bool quoted = std::count(replaced.begin(), replaced.begin() + static_cast<std::ptrdiff_t>(i), '"') % 2 == 1;
      if (c == '/' || (!quoted && !height)) {
        spaced += c == '"' ? " inches" : " slash";
        continue;
      }
    }
    spaced += c;
    if (c == ' ') digit_in_word = false;
    else if (is_digit(c)) digit_in_word = true;
    // (an ellipsis too, "5pm\u2026then": its last byte ends it)
    const bool ellipsis = c == '\xA6' && i >= 2 && replaced.compare(i - 2, 3, "\u2026") == 0;
    const char before = ellipsis ? (i >= 3 ? replaced[i - 3] : ' ') : (i > 0 ? replaced[i - 1] : ' ');
    if (digit_in_word && letter_next && (c == ',' || c == ';' || c == '!' || c == '?' || ellipsis) && i > 0 &&
        (is_digit(before) || (before >= 'a' && before <= 'z') || (before >= 'A' && before <= 'Z'))) {
      spaced += ' ';
      digit_in_word = false;
    }
    if (c == '>' && (is_digit(next) || next == '$' || starts_with(after, "\u20AC") || starts_with(after, "\u00A3"))) {
      spaced += ' ';
      digit_in_word = false;
    }
  }
  return span_search(
      tokenize(spaced), span, [](std::string_view s) { return tn_normalize_span(s); }, true);
}

std::string itn_normalize_sentence(std::string_view text, uint32_t span, bool cardinal_first, bool protect_second) {
  const std::string_view t = trim(text);
  if (t.empty()) return {};
  auto tokens = tokenize(t);
  // A number said with descending scale words is one number at any length: the spans reach
  // over the longest run of number words (up to 64), however long the run.
  {
    static constexpr std::string_view NUMBER_WORDS[] = {
        "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
        "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen",
        "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety", "hundred", "thousand",
        "million", "billion", "trillion", "quadrillion", "quintillion", "and", "a"};
    uint32_t run = 0, longest = 0;
    for (const auto &tok : tokens) {
      bool number = false;
      for (std::string_view w : NUMBER_WORDS) number = number || iequals_ascii(tok.text, w);
      run = number ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest > span && span != 0) span = std::min<uint32_t>(longest, 64);
  }
  // A digit's word standing alone between marks or the text's ends (", six", ", seven , eight",
  // "one, two, three") stays a word, as prose writes such words; beside a word it is a count
  // ("it's five" it's 5).
  std::vector<bool> lone(tokens.size(), false);
  {
    static constexpr std::string_view DIGIT_WORDS[] = {"one", "two", "three", "four", "five",
                                                       "six", "seven", "eight", "nine"};
    const auto mark = [&](size_t k) {
      if (k >= tokens.size()) return true;
      const std::string_view w = tokens[k].text;
      return !w.empty() && w.find_first_not_of(",;:.!?") == std::string_view::npos;
    };
    for (size_t k = 0; k < tokens.size(); ++k) {
      bool digit = false;
      for (std::string_view w : DIGIT_WORDS) digit = digit || iequals_ascii(tokens[k].text, w);
      lone[k] = digit && (k == 0 || mark(k - 1)) && mark(k + 1);
    }
    // "one" before a currency's plural with no amount after it ("one dollars") is no amount of
    // one: the words stay as said ("one dollars fifty" is still $1.50).
    static constexpr std::string_view PLURALS[] = {"dollars", "euros", "pounds", "cents", "rupees"};
    for (size_t k = 0; k + 1 < tokens.size(); ++k) {
      if (!iequals_ascii(tokens[k].text, "one") ||
          (k > 0 && itnr::parse_cardinal_words(ascii_lower(tokens[k - 1].text))))
        continue;
      bool plural = false;
      for (std::string_view w : PLURALS) plural = plural || iequals_ascii(tokens[k + 1].text, w);
      if (plural && (k + 2 == tokens.size() || !itnr::parse_cardinal_words(ascii_lower(tokens[k + 2].text))))
        lone[k] = lone[k + 1] = true;
    }
  }
  return span_search(
      tokens, span, [&](std::string_view s) { return itn_normalize_span(s, cardinal_first, protect_second); },
      false, &lone);
}
}  // namespace textnorm
