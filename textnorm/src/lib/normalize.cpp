#include "normalize.hpp"

#include <algorithm>

#include "../custom_rules/custom_rules.hpp"
#include "../itn/en/mod.hpp"
#include "../tn/en/mod.hpp"

namespace textnorm {
namespace tnr = ::textnorm::tn::en;
namespace itnr = ::textnorm::itn::en;

namespace {
// Several words, or one token that holds a capital, a number sign, a slash or a hyphen.
bool reads_as_sentence(std::string_view t) {
  if (t.find(' ') != std::string_view::npos) return t.find('\n') == std::string_view::npos;
  for (char c : t)
    if ((c >= 'A' && c <= 'Z') || c == '#' || c == '/' || c == '-') return true;
  return false;
}
}  // namespace

std::string tn_normalize(std::string_view text) {
  const std::string_view t = trim(text);
  using Parse = Answer (*)(std::string_view);
  static constexpr Parse CHAIN[] = {tnr::whitelist::parse, tnr::math::parse,     tnr::roman::parse,
                                    tnr::money::parse,     tnr::measure::parse,  tnr::date::parse,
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
    default: return false;
  }
}
bool is_inner_break(char32_t c) {
  switch (c) {
    case '!': case '\'': case '(': case ')': case '?': case '[': case ']': case '{': case '}': case 0xA7:
    case 0x2013: return true;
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

std::optional<Ranked> tn_normalize_span(std::string_view span) {
  if (span.empty()) return std::nullopt;
  struct Entry { Answer (*parse)(std::string_view); uint8_t rank; };
  static constexpr Entry CHAIN[] = {
      {tnr::whitelist::parse, 100}, {tnr::math::parse, 96},       {tnr::roman::parse, 94},
      {tnr::money::parse, 95},      {tnr::measure::parse, 90},    {tnr::address::parse, 89},
      {tnr::date::parse, 88},       {tnr::time::parse, 85},       {tnr::fraction::parse, 81},
      {tnr::electronic::parse, 82}, {tnr::ranges::parse, 79},     {tnr::grouped::parse, 78},
      {tnr::codes::parse, 78},
      {tnr::ordinal::parse, 75},    {tnr::decimal::parse, 73},    {tnr::cardinal::parse, 70},
      {tnr::alphanumeric::parse, 65}, {tnr::symbols::parse, 60}};
  for (const Entry &e : CHAIN)
    if (auto a = e.parse(span)) return Ranked{std::move(*a), e.rank};
  return std::nullopt;
}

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
  size_t i = 0;
  while (i < span.size()) {
    const size_t end = std::min(span.find(' ', i), span.size());
    const std::string_view w = span.substr(i, end - i);
    i = end + 1;
    bool plain = w.size() >= 2;
    for (char c : w) plain = plain && is_alpha(c);
    for (std::string_view m : MARKS) plain = plain && !iequals_ascii(w, m);
    if (plain && plain_before) return std::nullopt;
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
    if (l.find("ssn") == std::string_view::npos && l.find(' ') != 1) {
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
  return itnr::telephone::parse(span);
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

namespace {
size_t word_count(std::string_view t) {
  size_t words = 0;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] != ' ' && (i == 0 || t[i - 1] == ' ')) ++words;
  return words;
}
}  // namespace

std::string itn_normalize(std::string_view text, bool protect_second) {
  const std::string_view t = trim(text);
  if (auto a = custom_rules::lookup_rule(t)) return std::move(*a);
  using Parse = Answer (*)(std::string_view);
  // (an address is read as in running text: two ordinary words in a row are no address)
  static constexpr Parse CHAIN[] = {itnr::whitelist::parse,  itnr::symbols::parse,   itnr::word::parse,
                                    itnr::time::parse,       itnr::date::parse,      itnr::money::parse,
                                    itnr::measure::parse,    itnr::decimal::parse,   itnr::telephone::parse,
                                    electronic_in_text,      itnr::fraction::parse};
  for (Parse p : CHAIN)
    if (auto a = p(t)) return std::move(*a);
  if (!(protect_second && is_second(t)))
    if (auto a = itnr::ordinal::parse(t)) return std::move(*a);
  if (auto a = itnr::cardinal::parse(t)) return std::move(*a);
  // Four words or more that no class reads whole are running text ("call me at five five
  // five one two three four", "my email is john at example dot com"), read as a sentence when
  // that writes a number or an address ("my site dot com" stays words).
  if (word_count(t) >= 4) {
    std::string s = itn_normalize_sentence(t, 16, false, protect_second);
    bool written = s.find('@') != std::string::npos || s.find("://") != std::string::npos ||
                   icontains_ascii(s, "www.");
    for (char c : s) written = written || is_digit(c);
    if (written) return s;
  }
  return std::string(t);
}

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
  if (cardinal_first)
    if (auto a = itnr::cardinal::parse_grouped(span)) return Ranked{std::move(*a), 89};
  static constexpr Entry TAIL[] = {{itnr::address::parse, 89}, {itnr::date::parse, 88}, {itnr::time::parse, 85},
                                   {electronic_in_text, 82}, {itnr::decimal::parse, 80},
                                   {itnr::fraction::parse, 78}, {telephone_in_text, 77}};
  for (const Entry &e : TAIL)
    if (auto a = e.parse(span)) return Ranked{std::move(*a), e.rank};
  if (!(protect_second && words == 1 && is_second(trim(span))))
    if (auto a = itnr::ordinal::parse(span)) return Ranked{std::move(*a), 75};
  // Past four words only a number said whole or digit by digit is read, so that a long
  // number is not cut into pieces ("nine four one zero three" 94103, a postcode, not 9410 3)
  // while runs of groups stay with the readings made for them.
  if (!cardinal_first && (words < 5 || itnr::is_whole_number_words(span) || all_digit_words(span)))
    if (auto a = itnr::cardinal::parse(span)) return Ranked{std::move(*a), 70};
  return std::nullopt;
}

namespace {
// The end of a contraction or possessive after an apostrophe, written without a space
// ("it's", "we'll", "don't"): part of the word before, never the start of a reading.
bool contraction_tail(const std::vector<Token> &tokens, size_t p) {
  if (p == 0 || !tokens[p].separator.empty() || tokens[p - 1].text != "'") return false;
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

// A written span that ends with an abbreviation's period at the end of a sentence ("on Elm
// St." "on Elm street."): the period also ends the sentence, so the reading keeps it when
// the text ends there or a new sentence opens with a capital.
bool keeps_sentence_period(const std::vector<Token> &tokens, size_t end, std::string_view span,
                           std::string_view reading) {
  if (span.size() < 2 || span.back() != '.' || reading.empty() || reading.back() == '.') return false;
  if (end == tokens.size()) return true;
  const std::string &next = tokens[end].text;
  if (tokens[end].separator.empty() || next.empty() || next[0] < 'A' || next[0] > 'Z') return false;
  return !is_title_reading(reading);
}

template <typename Chain>
std::string span_search(const std::vector<Token> &tokens, uint32_t span_size, Chain &&chain,
                        bool sentence_periods = false) {
  const size_t n = tokens.size();
  const size_t s = span_size == 0 ? 1 : span_size;
  std::string out;
  // The longest span from p, joined once; shorter spans are its prefixes.
  std::string joined;
  std::vector<size_t> ends;
  size_t p = 0;
  while (p < n) {
    if (contraction_tail(tokens, p)) {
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
  // "~5 km": the tilde before a number is a word of its own ("about").
  for (size_t i = replaced.find('~'); i != std::string::npos; i = replaced.find('~', i + 2))
    if (i + 1 < replaced.size() && is_digit(replaced[i + 1]) && (i == 0 || replaced[i - 1] == ' '))
      replaced.insert(i + 1, " ");
  return span_search(
      tokenize(replaced), span, [](std::string_view s) { return tn_normalize_span(s); }, true);
}

std::string itn_normalize_sentence(std::string_view text, uint32_t span, bool cardinal_first, bool protect_second) {
  const std::string_view t = trim(text);
  if (t.empty()) return {};
  return span_search(tokenize(t), span, [&](std::string_view s) {
    return itn_normalize_span(s, cardinal_first, protect_second);
  });
}
}  // namespace textnorm
