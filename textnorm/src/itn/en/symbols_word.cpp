// Spoken names of punctuation marks and symbols, and the word class ("B twelve", "forty two?").
#include "mod.hpp"

namespace textnorm::itn::en {
namespace {
constexpr std::pair<std::string_view, std::string_view> SPOKEN_SYMBOLS[] = {
    {"comma", ","},           {"period", "."},          {"full stop", "."},     {"dot", "."},
    {"question mark", "?"},   {"exclamation mark", "!"}, {"exclamation point", "!"}, {"colon", ":"},
    {"semicolon", ";"},       {"hyphen", "-"},          {"dash", "-"},          {"slash", "/"},
    {"forward slash", "/"},   {"backslash", "\\"},      {"ellipsis", "..."},    {"at sign", "@"},
    {"hash", "#"},            {"hashtag", "#"},         {"pound sign", "#"},    {"percent sign", "%"},
    {"ampersand", "&"},       {"asterisk", "*"},        {"plus sign", "+"},     {"equals sign", "="},
    {"underscore", "_"},      {"tilde", "~"},           {"dollar sign", "$"},   {"open parenthesis", "("},
    {"close parenthesis", ")"}, {"left parenthesis", "("}, {"right parenthesis", ")"},
    {"open bracket", "["},    {"close bracket", "]"},   {"quote", "\""},        {"apostrophe", "'"},
    {"caret", "^"},           {"vertical bar", "|"},    {"pipe", "|"}};
}  // namespace

namespace symbols {
Answer parse(std::string_view text) {
  // Plain ASCII text that matches no name even without case is turned down unchanged.
  if (const std::string_view t = trim(text); is_ascii(t)) {
    bool any = false;
    for (const auto &[k, v] : SPOKEN_SYMBOLS) if (iequals_ascii(t, k)) { any = true; break; }
    if (!any) return std::nullopt;
  }
  const std::string l = to_lower(trim(text));
  for (const auto &[k, v] : SPOKEN_SYMBOLS) if (l == k) return std::string(v);
  return std::nullopt;
}
}  // namespace symbols

namespace word {
namespace {
bool is_ascii_punct(char c) { return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~'); }
}  // namespace

Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  const auto words = split_white(t);
  // "B twelve", "x y z nine": single letters, then a number word: written together.
  // ("a thousand": two words after the article "a" are a number, not a code.)
  if (words.size() >= 2 && !(words.size() == 2 && (words[0] == "a" || words[0] == "A"))) {
    bool letters = true;
    for (size_t i = 0; i + 1 < words.size(); ++i) letters = letters && words[i].size() == 1 && is_alpha(words[i][0]);
    if (letters)
      if (auto v = parse_cardinal_words(to_lower(words.back())))
        if (auto d = int_digits64(*v)) {
          std::string out;
          for (size_t i = 0; i + 1 < words.size(); ++i) out += words[i];
          return out + *d;
        }
  }
  // "forty two?", "zero!": a number and the mark after it, apart.
  const char last = t.back();
  if (t.size() > 1 && is_ascii_punct(last))
    if (auto c = cardinal::parse(t.substr(0, t.size() - 1))) return *c + " " + std::string(1, last);
  return std::nullopt;
}
}  // namespace word
}  // namespace textnorm::itn::en
