// The grammar pipeline and the token text exchanged between classify and verbalize.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "../lib/text.hpp"
#include "fst.hpp"

// Compressed grammars, placed in the library image by the generated assembly file.
#define TEXTNORM_GRAMMAR(lang, role)                \
  extern "C" const uint8_t textnorm_gz_##lang##_##role[]; \
  extern "C" const uint8_t textnorm_gz_##lang##_##role##_end[];
#define TEXTNORM_LANG(lang) TEXTNORM_GRAMMAR(lang, classify) TEXTNORM_GRAMMAR(lang, verbalize)
TEXTNORM_LANG(en) TEXTNORM_LANG(de) TEXTNORM_LANG(es) TEXTNORM_LANG(fr) TEXTNORM_LANG(hi) TEXTNORM_LANG(ja)
TEXTNORM_LANG(zh) TEXTNORM_GRAMMAR(en, postprocess) TEXTNORM_GRAMMAR(hi, postprocess)

namespace textnorm::grammar {
namespace {
struct Cell {
  const char *lang;
  Role role;
  const uint8_t *begin;
  const uint8_t *end;
  std::once_flag once;
  std::shared_ptr<const Grammar> grammar;
};
#define CELL(lang, role) {#lang, Role::role, textnorm_gz_##lang##_##role, textnorm_gz_##lang##_##role##_end, {}, {}}
Cell CELLS[16] = {CELL(en, classify), CELL(en, verbalize), CELL(en, postprocess), CELL(de, classify),
                  CELL(de, verbalize), CELL(es, classify), CELL(es, verbalize), CELL(fr, classify),
                  CELL(fr, verbalize), CELL(hi, classify), CELL(hi, verbalize), CELL(hi, postprocess),
                  CELL(ja, classify), CELL(ja, verbalize), CELL(zh, classify), CELL(zh, verbalize)};
#undef CELL
std::atomic<int> loads{0};

bool is_ws(char32_t c) { return is_white_space(c); }
bool is_name_char(char32_t c) {
  return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
std::string utf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) append_utf8(out, c);
  return out;
}
}  // namespace

const Grammar *builtin(std::string_view lang, Role role) {
  for (Cell &c : CELLS) {
    if (lang != c.lang || role != c.role) continue;
    std::call_once(c.once, [&c] {
      c.grammar = load_builtin_grammar(c.begin, static_cast<size_t>(c.end - c.begin));
      loads.fetch_add(1, std::memory_order_relaxed);
    });
    return c.grammar.get();
  }
  return nullptr;
}

int builtin_load_count() noexcept { return loads.load(std::memory_order_relaxed); }

std::vector<TokenField> parse_token_fields(std::u32string_view t, size_t &pos) {
  std::vector<TokenField> out;
  const auto skip_ws = [&] { while (pos < t.size() && is_ws(t[pos])) ++pos; };
  while (true) {
    skip_ws();
    if (pos >= t.size() || t[pos] == U'}') break;
    const size_t name_start = pos;
    while (pos < t.size() && is_name_char(t[pos])) ++pos;
    if (pos == name_start) break;
    TokenField f;
    f.name = utf8(t.substr(name_start, pos - name_start));
    skip_ws();
    if (f.name == "preserve_order") {
      if (pos < t.size() && t[pos] == U':') ++pos;
      skip_ws();
      while (pos < t.size() && ((t[pos] >= 'a' && t[pos] <= 'z') || (t[pos] >= 'A' && t[pos] <= 'Z'))) ++pos;
      f.kind = TokenField::Kind::order;
      out.push_back(std::move(f));
      continue;
    }
    if (pos < t.size() && t[pos] == U':') {
      ++pos;
      skip_ws();
      if (pos < t.size() && t[pos] == U'"') ++pos;
      std::u32string value;
      while (pos < t.size()) {
        if (t[pos] == U'"' && (pos + 1 == t.size() || t[pos + 1] == U' ')) { ++pos; break; }
        value += t[pos++];
      }
      f.kind = TokenField::Kind::text;
      f.value = utf8(value);
      out.push_back(std::move(f));
      continue;
    }
    if (pos < t.size() && t[pos] == U'{') ++pos;
    f.kind = TokenField::Kind::nested;
    f.fields = parse_token_fields(t, pos);
    skip_ws();
    if (pos < t.size() && t[pos] == U'}') ++pos;
    out.push_back(std::move(f));
  }
  return out;
}

std::vector<std::vector<size_t>> field_orders(size_t n) {
  if (n <= 1) return {std::vector<size_t>(n == 1 ? 1 : 0, 0)};
  std::vector<std::vector<size_t>> out;
  for (size_t j = 0; j < n; ++j) {
    for (const auto &rest : field_orders(n - 1)) {
      std::vector<size_t> o{j};
      for (size_t r : rest) o.push_back(r < j ? r : r + 1);
      out.push_back(std::move(o));
    }
  }
  return out;
}

std::vector<std::string> verbalize_candidates(const std::vector<TokenField> &fields) {
  bool marker = false;
  for (const auto &f : fields) if (f.kind == TokenField::Kind::order) marker = true;
  // Orders beyond 6 fields (720 orders) are not generated: the first order is always the
  // classify order, which the verbalize grammars accept.
  std::vector<std::vector<size_t>> orders;
  if (marker || fields.size() > 6) {
    std::vector<size_t> o(fields.size());
    for (size_t i = 0; i < o.size(); ++i) o[i] = i;
    orders.push_back(std::move(o));
  } else {
    orders = field_orders(fields.size());
  }
  std::vector<std::string> result;
  for (const auto &order : orders) {
    std::vector<std::string> texts{""};
    for (size_t idx : order) {
      const TokenField &f = fields[idx];
      if (f.kind == TokenField::Kind::text) {
        for (auto &t : texts) t += f.name + ": \"" + f.value + "\" ";
      } else if (f.kind == TokenField::Kind::order) {
        for (auto &t : texts) t += "preserve_order: true ";
      } else {
        const auto inner = verbalize_candidates(f.fields);
        std::vector<std::string> next;
        for (const auto &t : texts)
          for (const auto &c : inner) next.push_back(t + " " + f.name + " { " + c + " } ");
        texts = std::move(next);
      }
      if (texts.size() > 5040) texts.resize(5040);  // bounds the product of nested orders
    }
    for (auto &t : texts) result.push_back(std::move(t));
  }
  return result;
}

namespace {
constexpr std::string_view PUNCT = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

std::string restore_punctuation(std::string_view reference, std::string_view text) {
  const std::vector<char32_t> r = code_points(reference);
  std::vector<std::string> o;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    next_code_point(text, i);
    o.emplace_back(text.substr(at, i - at));
  }
  const size_t k = o.size(), m = r.size();
  // A comma or dot between two digits ("12,50", "1.000") belongs to a number: a class reads
  // it or a plain word keeps it, so it is never paired with a mark a class wrote ("null,
  // eins" of a telephone number would lose its space to the comma of "12,50 €").
  const auto digit_r = [&](size_t x) { return x < m && r[x] >= U'0' && r[x] <= U'9'; };
  const auto digit_o = [&](size_t x) { return x < k && o[x].size() == 1 && o[x][0] >= '0' && o[x][0] <= '9'; };
  const auto inner_r = [&](size_t x) { return (r[x] == U',' || r[x] == U'.') && x > 0 && digit_r(x - 1) && digit_r(x + 1); };
  const auto inner_o = [&](size_t x) { return (o[x] == "," || o[x] == ".") && x > 0 && digit_o(x - 1) && digit_o(x + 1); };
  for (char uc : PUNCT) {
    const char32_t u = static_cast<unsigned char>(uc);
    const std::string us(1, uc);
    size_t nR = 0, nO = 0;
    for (size_t x = 0; x < m; ++x) if (r[x] == u && !inner_r(x)) ++nR;
    if (nR == 0) continue;
    for (size_t x = 0; x < k; ++x) if (o[x] == us && !inner_o(x)) ++nO;
    size_t i = 0, j = 0;
    const auto rtext = [&](size_t x) { std::string s; append_utf8(s, r[x]); return s; };
    while (true) {
      while (j < m && (r[j] != u || inner_r(j))) ++j;
      if (j >= m || i >= k) break;
      while (i < k && (o[i] != us || inner_o(i))) ++i;
      if (i >= k) break;
      bool together, matched_before = false;
      if (i > 0 && j > 0 && o[i - 1] == rtext(j - 1)) {
        together = matched_before = true;
      } else if (i < k - 1 && j < m - 1) {
        together = !(o[i + 1] != rtext(j + 1) && nO != nR);
      } else {
        together = nO == nR;
      }
      if (!together) { ++j; continue; }
      if (i > 0 && j > 0 && !matched_before) {
        if (o[i - 1] == " " && r[j - 1] != U' ') o[i - 1].clear();
        else if (o[i - 1] != " " && r[j - 1] == U' ') o[i - 1] += " ";
      }
      if (i < k - 1 && j < m - 1) {
        if (o[i + 1] == " " && r[j + 1] != U' ') o[i + 1].clear();
        else if (o[i + 1] != " " && r[j + 1] == U' ') o[i] += " ";
      }
      ++i;
      ++j;
    }
  }
  std::string out;
  for (const auto &p : o) out += p;
  return out;
}
}  // namespace

std::string normalize_with_grammars(const Grammar &classify, const Grammar &verbalize, const Grammar *post,
                                    std::string_view text, std::string_view joiner) {
  const auto tokens = apply_grammar(classify, text);
  if (!tokens) return std::string(text);
  const std::u32string cps = [&] {
    std::u32string s;
    for (char32_t c : code_points(*tokens)) s += c;
    return s;
  }();
  size_t pos = 0;
  const auto fields = parse_token_fields(cps, pos);
  std::vector<std::string> spoken;
  for (const auto &f : fields) {
    std::string words;
    for (const auto &cand : verbalize_candidates({f})) {
      if (auto w = apply_grammar(verbalize, cand)) { words = std::move(*w); break; }
    }
    spoken.push_back(std::move(words));
  }
  std::string joined = join(spoken, joiner);
  joined = std::string(trim(collapse_spaces(joined)));
  if (post)
    if (auto p = apply_grammar(*post, joined)) joined = std::move(*p);
  for (std::string_view mark : {" .", " ,", " !", " ?", " ;", " :"})
    joined = replace_all(joined, mark, mark.substr(1));
  std::string reference(text);
  if (reference.find("``") != std::string::npos && joined.find("``") == std::string::npos)
    reference = replace_all(reference, "``", "\"");
  return collapse_spaces(restore_punctuation(reference, joined));
}

namespace {
// A text that is a sentence closing with an abbreviation's dot ("Es dauert 5 Min."): it ends in
// a letter and a dot, starts with a capital (after an opening mark) and is four words or more,
// one of them a word in small letters that is no abbreviation. "Nr.", "2.", "z. T.", "Mo. bis
// Fr." or "vom 1. Jan. bis 3. Febr." are headings, marks or phrases.
bool ends_sentence_with_abbreviation(std::string_view t) {
  const auto letter = [](unsigned char c) { return is_alpha(static_cast<char>(c)) || c >= 0x80; };
  if (t.size() < 2 || t.back() != '.' || !letter(static_cast<unsigned char>(t[t.size() - 2]))) return false;
  size_t words = 0;
  bool plain = false;
  for (size_t at = 0; at < t.size();) {
    const size_t end = std::min(t.find_first_of(" \t\n", at), t.size());
    std::string_view w = t.substr(at, end - at);
    while (!w.empty() && (w.back() == ',' || w.back() == ';' || w.back() == ':')) w.remove_suffix(1);
    if (!w.empty()) {
      ++words;
      bool small = w.size() >= 2;
      for (unsigned char c : w) small = small && ((c >= 'a' && c <= 'z') || c >= 0x80);
      plain = plain || small;
    }
    at = end + 1;
  }
  if (words < 4 || !plain) return false;
  for (std::string_view open : {"\u00BF", "\u00A1", "\u00AB", "\u201E", "\u201C", "\"", "("})
    if (starts_with(t, open)) t.remove_prefix(open.size());
  if (t.empty()) return false;
  const auto c = static_cast<unsigned char>(t[0]);
  // A to Z, or a capital of Latin-1 (À to Þ but ×).
  return (c >= 'A' && c <= 'Z') ||
         (c == 0xC3 && t.size() > 1 && static_cast<unsigned char>(t[1]) >= 0x80 &&
          static_cast<unsigned char>(t[1]) <= 0x9E && static_cast<unsigned char>(t[1]) != 0x97);
}
// Every white space of `text` is a single space between a digit and a fraction of digits
// ("1 1/2", "3 2/5個").
bool only_mixed_number_spaces(std::string_view text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') continue;
    if (c != ' ' || i == 0 || !digit(text[i - 1])) return false;
    size_t j = i + 1;
    const size_t numerator = j;
    while (j < text.size() && digit(text[j])) ++j;
    if (j == numerator || j >= text.size() || text[j] != '/') return false;
    const size_t denominator = ++j;
    while (j < text.size() && digit(text[j])) ++j;
    if (j == denominator) return false;
  }
  return true;
}
}  // namespace

std::optional<std::string> fst_normalize(std::string_view lang, std::string_view text) {
  static constexpr std::string_view LANGS[] = {"en", "de", "es", "fr", "hi", "ja", "zh"};
  bool known = false;
  for (auto l : LANGS) if (l == lang) known = true;
  if (!known) return std::nullopt;
  // White space alone has nothing to say, in every language.
  if (trim(text).empty()) return std::string();
  // Japanese is written without spaces: a text that holds a space, a tab or a line break is
  // mixed with other writing and is left as it came, untrimmed ("5 個", " x ").
  // A space inside a mixed number ("1 1/2") is the number's own and doesn't count.
  if (lang == "ja" && !only_mixed_number_spaces(text)) return std::string(text);
  const Grammar *c = builtin(lang, Role::classify);
  const Grammar *v = builtin(lang, Role::verbalize);
  const Grammar *p = (lang == "en" || lang == "hi") ? builtin(lang, Role::postprocess) : nullptr;
  const std::string_view joiner = (lang == "ja" || lang == "zh") ? "" : " ";
  std::string said = normalize_with_grammars(*c, *v, p, text, joiner);
  // An abbreviation's dot at the end of a sentence is also the sentence's ("Es dauert 5 Min."
  // fünf minuten., "usw." und so weiter.): the reading that took the abbreviation keeps it.
  const std::string_view reading = trim(said);
  if (joiner == " " && ends_sentence_with_abbreviation(trim(text)) && !reading.empty() &&
      !ends_with(reading, ".") && !ends_with(reading, "!") && !ends_with(reading, "?") &&
      !ends_with(reading, "\u2026"))
    said = std::string(reading) + ".";
  return said;
}
}  // namespace textnorm::grammar
