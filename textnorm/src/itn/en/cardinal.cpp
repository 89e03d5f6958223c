// Number readers and the cardinal class.
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "mod.hpp"

namespace textnorm::itn::en {
namespace {
constexpr i128 I128_MAX = static_cast<i128>((~static_cast<unsigned __int128>(0)) >> 1);

struct Maps {
  std::unordered_map<std::string, int64_t> ones, tens;
  std::unordered_map<std::string, i128> scales;
};
const Maps &maps() {
  static std::once_flag once;
  static Maps *m = nullptr;
  std::call_once(once, [] {
    auto *x = new Maps;
    const char *ones[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                          "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                          "seventeen", "eighteen", "nineteen"};
    for (int i = 0; i < 20; ++i) x->ones[ones[i]] = i;
    const char *tens[] = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    for (int i = 0; i < 8; ++i) x->tens[tens[i]] = (i + 2) * 10;
    i128 p = 1000;
    x->scales["hundred"] = 100;
    for (const char *s : {"thousand", "million", "billion", "trillion", "quadrillion", "quintillion", "sextillion"}) {
      x->scales[s] = p;
      p *= 1000;
    }
    x->scales["lakh"] = 100000;
    x->scales["crore"] = 10000000;
    m = x;
  });
  return *m;
}

bool add(i128 a, i128 b, i128 &out) { return !__builtin_add_overflow(a, b, &out); }
bool mul(i128 a, i128 b, i128 &out) { return !__builtin_mul_overflow(a, b, &out); }

std::vector<std::string> word_list(std::string_view text) {
  const std::string lowered = to_lower(text);
  std::vector<std::string> out;
  const auto ws = split_white(lowered);
  for (size_t i = 0; i < ws.size(); ++i) {
    // "a" counts only before a scale ("a hundred", "a million"): before any other word it is
    // the article ("a five pound bag"), and the words are no number.
    if (ws[i] == "a" && (i + 1 == ws.size() || !maps().scales.count(std::string(ws[i + 1])))) return {};
    // "and" joins a scale to what follows it ("one hundred and five", "two thousand and one"),
    // never two numbers ("five and ten" is no fifteen).
    if (ws[i] == "and" && (i == 0 || !maps().scales.count(std::string(ws[i - 1])))) return {};
    if (ws[i] != "a" && ws[i] != "and") out.emplace_back(ws[i]);
  }
  return out;
}

// False when plain ASCII text holds a word that no number reading knows: the readers below
// would turn it down after lower-casing and copying every word. Other text answers true.
constexpr std::string_view NUMBER_VOCABULARY[] = {
    "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
    "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen",
    "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety", "hundred", "thousand",
    "million", "billion", "trillion", "quadrillion", "quintillion", "sextillion", "lakh", "crore",
    "o", "oh", "a", "and"};
bool is_space_byte(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The first word of plain ASCII text that no number reading knows: its start and end, or
// npos for both when every word is known (and for text outside ASCII).
std::pair<size_t, size_t> first_unknown_word(std::string_view text) {
  constexpr size_t none = std::string_view::npos;
  for (char c : text) if (static_cast<unsigned char>(c) >= 0x80) return {none, none};
  char word[16];
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space_byte(text[i])) ++i;
    const size_t start = i;
    size_t len = 0;
    bool too_long = false;
    while (i < text.size() && !is_space_byte(text[i])) {
      char c = text[i++];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (len < sizeof word) word[len++] = c;
      else too_long = true;
    }
    if (len == 0) break;
    if (too_long) return {start, i};
    bool known = false;
    for (std::string_view v : NUMBER_VOCABULARY) if (std::string_view(word, len) == v) { known = true; break; }
    if (!known) return {start, i};
  }
  return {none, none};
}

bool read_may_be_number_words(std::string_view text) {
  return first_unknown_word(text).first == std::string_view::npos;
}

// False when plain ASCII text holds a word that no number reading knows: the readers below
// would turn it down after lower-casing and copying every word. Other text answers true.
// A prefix of a sentence's longest span is answered from where that span's first unknown
// word lies.
bool may_be_number_words(std::string_view text) {
  // The span's lower case stands for the span itself: the words are read without case.
  if (const auto source = scoped_lower_source(text)) text = *source;
  PrefixScope::Region *r = PrefixScope::holding(text);
  if (!r) return read_may_be_number_words(text);
  if (!r->words_read) {
    // Text outside ASCII is read as a whole every time (lower-casing may make words).
    if (is_ascii(r->text)) std::tie(r->unknown_at, r->unknown_end) = first_unknown_word(r->text);
    else r->unknown_at = r->unknown_end = 0;
    r->words_read = true;
  }
  if (r->unknown_end == 0) return read_may_be_number_words(text);
  const size_t n = text.size();
  const bool at_word_end = n == r->text.size() || is_space_byte(r->text[n]);
  if (n <= r->unknown_at && at_word_end) return true;  // only whole words before the unknown one
  if (r->unknown_at != std::string_view::npos && n >= r->unknown_end) return false;  // holds it whole
  return read_may_be_number_words(text);
}

std::optional<i128> digits_value(std::string_view digits) {
  i128 v = 0;
  for (char c : digits)
    if (!mul(v, 10, v) || !add(v, c - '0', v)) return std::nullopt;
  return v;
}

std::optional<i128> all_digit_words(const std::vector<std::string> &words) {
  if (words.size() < 2) return std::nullopt;
  std::string digits;
  for (const auto &w : words) {
    const int d = digit_word_value(w);
    if (d < 0) return std::nullopt;
    digits += static_cast<char>('0' + d);
  }
  return digits_value(digits);
}

std::string join_from(const std::vector<std::string> &w, size_t from) {
  return join(std::vector<std::string>(w.begin() + static_cast<std::ptrdiff_t>(from), w.end()), " ");
}

std::optional<i128> accumulate(const std::vector<std::string> &words) {
  const Maps &m = maps();
  const size_t n = words.size();
  if (n >= 2 && words[1] == "hundred") {
    const auto o = m.ones.find(words[0]);
    const auto t = m.tens.find(words[0]);
    const bool teen = o != m.ones.end() && o->second >= 11;
    if (n == 2) {
      if (teen) return static_cast<i128>(o->second) * 100;
      if (t != m.tens.end()) return static_cast<i128>(t->second) * 100;
    } else {
      const int64_t base = teen ? o->second : (t != m.tens.end() ? t->second : -1);
      if (base >= 0)
        if (auto r = parse_cardinal_words(join_from(words, 2))) {
          i128 v;
          if (add(static_cast<i128>(base) * 100, *r, v)) return v;
        }
    }
  }
  i128 total = 0, current = 0;
  for (const auto &w : words) {
    if (auto o = m.ones.find(w); o != m.ones.end()) {
      if (!add(current, o->second, current)) return std::nullopt;
    } else if (auto t = m.tens.find(w); t != m.tens.end()) {
      if (!add(current, t->second, current)) return std::nullopt;
    } else if (w == "hundred") {
      if (!mul(current == 0 ? 1 : current, 100, current)) return std::nullopt;
    } else if (auto s = m.scales.find(w); s != m.scales.end()) {
      i128 part;
      if (!mul(current == 0 ? 1 : current, s->second, part) || !add(total, part, total)) return std::nullopt;
      current = 0;
    } else {
      return std::nullopt;
    }
  }
  i128 r;
  if (!add(total, current, r)) return std::nullopt;
  return r;
}

Answer class_parse(std::string_view text, std::optional<i128> (*reader)(std::string_view)) {
  const std::string_view trimmed = trim(text);
  const std::string lowered = to_lower(trimmed);
  if (lowered == "zero") return std::string(trimmed);
  if (!trimmed.empty() && lowered == "twelve") {
    size_t i = 0;
    if (is_upper_letter(next_code_point(trimmed, i))) return std::string(trimmed);
  }
  bool negative = false;
  std::string_view rest = lowered;
  if (starts_with(rest, "minus ")) { negative = true; rest.remove_prefix(6); }
  else if (starts_with(rest, "negative ")) { negative = true; rest.remove_prefix(9); }
  const auto v = reader(rest);
  if (!v) return std::nullopt;
  return negative ? "-" + to_string_i128(*v) : to_string_i128(*v);
}
}  // namespace

int digit_word_value(std::string_view w) {
  static constexpr std::string_view WORDS[] = {"zero", "one", "two", "three", "four",
                                               "five", "six", "seven", "eight", "nine"};
  if (w == "o" || w == "oh") return 0;
  for (int i = 0; i < 10; ++i) if (w == WORDS[i]) return i;
  return -1;
}

std::optional<i128> parse_cardinal_words(std::string_view text) {
  if (!may_be_number_words(text)) return std::nullopt;
  const auto words = word_list(text);
  if (words.empty()) return std::nullopt;
  if (words.size() >= 2) {
    bool all = true;
    for (const auto &w : words) if (digit_word_value(w) < 0) all = false;
    if (all) return all_digit_words(words);
  }
  return accumulate(words);
}

bool is_whole_number_words(std::string_view text) {
  {
    // The first word is a sign, "a" or a number word below a hundred (no lower-casing of
    // other text makes one of these).
    static constexpr std::string_view FIRST[] = {
        "minus", "negative", "a", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
        "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen",
        "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    const std::string_view t = trim(text);
    const std::string_view first = t.substr(0, std::min(t.find(' '), t.size()));
    bool known = false;
    for (std::string_view w : FIRST) known = known || iequals_ascii(first, w);
    if (!known) return false;
    std::string_view rest = t;
    for (std::string_view sign : {"minus ", "negative "})
      if (rest.size() > sign.size() && iequals_ascii(rest.substr(0, sign.size()), sign)) rest.remove_prefix(sign.size());
    if (!may_be_number_words(rest)) return false;
  }
  const Maps &m = maps();
  const std::string lowered = to_lower(trim(text));
  std::vector<std::string_view> words = split_white(lowered);
  size_t i = 0;
  if (i < words.size() && (words[i] == "minus" || words[i] == "negative")) ++i;
  if (i == words.size()) return false;
  // A chunk below a thousand: [ones|teens|"a"] "hundred" ["and"] [below a hundred], or
  // below a hundred alone. Answers whether one was read.
  const auto below_hundred = [&] {
    if (i < words.size())
      if (auto t = m.tens.find(std::string(words[i])); t != m.tens.end()) {
        ++i;
        if (i < words.size())
          if (auto o = m.ones.find(std::string(words[i])); o != m.ones.end() && o->second >= 1 && o->second <= 9) ++i;
        return true;
      }
    if (i < words.size())
      if (auto o = m.ones.find(std::string(words[i])); o != m.ones.end() && o->second >= 1) { ++i; return true; }
    return false;
  };
  const auto chunk = [&] {
    const size_t start = i;
    bool lead = false;
    if (i < words.size() && words[i] == "a") { lead = true; ++i; }
    else if (i < words.size())
      if (auto o = m.ones.find(std::string(words[i])); o != m.ones.end() && o->second >= 1) { lead = true; ++i; }
    if (lead && i < words.size() && words[i] == "hundred") {
      ++i;
      if (i < words.size() && words[i] == "and") { ++i; return below_hundred(); }
      below_hundred();
      return true;
    }
    i = start;
    if (!below_hundred()) return false;
    // Hundreds counted by a number above ten ("thirty two hundred and six" 3206, "twelve
    // hundred five").
    if (i < words.size() && words[i] == "hundred") {
      ++i;
      if (i < words.size() && words[i] == "and") { ++i; return below_hundred(); }
      below_hundred();
    }
    return true;
  };
  i128 last_scale = 0;
  while (i < words.size()) {
    const bool article_scale = words[i] == "a" && i + 1 < words.size() && m.scales.count(std::string(words[i + 1])) &&
                               words[i + 1] != "hundred";
    if (article_scale) ++i;
    else if (!chunk()) return false;
    if (i == words.size()) return true;
    const auto s = m.scales.find(std::string(words[i]));
    if (s == m.scales.end() || s->second < 1000) return false;
    if (last_scale != 0 && s->second >= last_scale) return false;
    last_scale = s->second;
    ++i;
    if (i < words.size() && words[i] == "and") {
      ++i;
      if (!below_hundred() || i != words.size()) return false;
    }
  }
  return true;
}

std::optional<i128> parse_cardinal_words_grouped(std::string_view text) {
  if (!may_be_number_words(text)) return std::nullopt;
  const auto words = word_list(text);
  if (words.empty()) return std::nullopt;
  if (words.size() >= 2) {
    bool all = true;
    for (const auto &w : words) if (digit_word_value(w) < 0) all = false;
    if (all) return all_digit_words(words);
  }
  const Maps &m = maps();
  for (const auto &w : words) if (m.scales.count(w)) return accumulate(words);
  std::vector<int64_t> groups;
  for (size_t i = 0; i < words.size(); ++i) {
    if (auto t = m.tens.find(words[i]); t != m.tens.end()) {
      if (i + 1 < words.size())
        if (auto o = m.ones.find(words[i + 1]); o != m.ones.end() && o->second >= 1 && o->second <= 9) {
          groups.push_back(t->second + o->second);
          ++i;
          continue;
        }
      groups.push_back(t->second);
    } else if (auto o = m.ones.find(words[i]); o != m.ones.end()) {
      groups.push_back(o->second);
    } else {
      return accumulate(words);
    }
  }
  if (groups.size() < 2) return accumulate(words);
  std::string digits;
  for (int64_t g : groups) digits += std::to_string(g);
  return digits_value(digits);
}

namespace cardinal {
Answer parse(std::string_view text) { return class_parse(text, parse_cardinal_words); }
Answer parse_grouped(std::string_view text) { return class_parse(text, parse_cardinal_words_grouped); }
}  // namespace cardinal

namespace ordinal {
namespace {
std::optional<std::pair<int64_t, bool>> ordinal_word(std::string_view w) {
  static constexpr std::pair<std::string_view, int64_t> ONES[] = {
      {"zeroth", 0},      {"first", 1},         {"second", 2},     {"third", 3},       {"fourth", 4},
      {"fifth", 5},       {"sixth", 6},         {"seventh", 7},    {"eighth", 8},      {"ninth", 9},
      {"tenth", 10},      {"eleventh", 11},     {"twelfth", 12},   {"thirteenth", 13}, {"fourteenth", 14},
      {"fifteenth", 15},  {"sixteenth", 16},    {"seventeenth", 17}, {"eighteenth", 18}, {"nineteenth", 19},
      {"twentieth", 20},  {"thirtieth", 30},    {"fortieth", 40},  {"fiftieth", 50},   {"sixtieth", 60},
      {"seventieth", 70}, {"eightieth", 80},    {"ninetieth", 90}};
  static constexpr std::pair<std::string_view, int64_t> SCALES[] = {
      {"hundredth", 100}, {"thousandth", 1000}, {"millionth", 1000000}, {"billionth", 1000000000}};
  for (const auto &[k, v] : ONES) if (w == k) return std::pair{v, false};
  for (const auto &[k, v] : SCALES) if (w == k) return std::pair{v, true};
  return std::nullopt;
}
}  // namespace

Answer parse(std::string_view text) {
  // Every reading ends with an ordinal word; plain ASCII text is checked before it is
  // lower-cased and split.
  if (const WordShape w = word_shape(text); w.ascii && !ordinal_word(ascii_lower(w.last))) return std::nullopt;
  const std::string lowered = to_lower(text);
  const auto words = split_white(lowered);
  if (words.empty()) return std::nullopt;
  const auto f = ordinal_word(words.back());
  if (!f) return std::nullopt;
  int64_t m = f->first;
  if (words.size() >= 2) {
    std::vector<std::string> head(words.begin(), words.end() - 1);
    const auto c = parse_cardinal_words(join(head, " "));
    if (!c || *c > INT64_MAX || *c < INT64_MIN) return std::nullopt;
    const int64_t cv = static_cast<int64_t>(*c);
    if (f->second) {
      if (__builtin_mul_overflow(cv, f->first, &m)) return std::nullopt;
    } else {
      const int64_t d = f->first < 10 ? 10 : 100;
      if (cv % d != 0) return std::nullopt;
      if (__builtin_add_overflow(cv, f->first, &m)) return std::nullopt;
    }
  }
  const int64_t r100 = m % 100, r10 = m % 10;
  std::string suffix = "th";
  if (r100 != 11 && r100 != 12 && r100 != 13) {
    if (r10 == 1) suffix = "st";
    else if (r10 == 2) suffix = "nd";
    else if (r10 == 3) suffix = "rd";
  }
  return std::to_string(m) + suffix;
}
}  // namespace ordinal

std::optional<std::string> int_digits64(i128 v) {
  if (v > INT64_MAX || v < INT64_MIN) return std::nullopt;
  return std::to_string(static_cast<int64_t>(v));
}
}  // namespace textnorm::itn::en
