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
Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  const auto words = split_white(t);
  if (words.size() < 2) return std::nullopt;
  // "B twelve": one letter, then number words.
  // ("a" is the article: "a thousand" is a number, not a code.)
  if (words[0].size() == 1 && is_alpha(words[0][0]) && words[0] != "a") {
    const std::string rest(t.substr(static_cast<size_t>(words[1].data() - t.data())));
    if (auto v = parse_cardinal_words(rest)) return std::string(words[0]) + to_string_i128(*v);
    return std::nullopt;
  }
  // "forty two?": a number followed by a punctuation mark.
  const char last = t.back();
  if (last == '?' || last == '!' || last == '.' || last == ',') {
    const std::string_view head = trim(t.substr(0, t.size() - 1));
    if (auto c = cardinal::parse(head)) return *c + " " + std::string(1, last);
  }
  return std::nullopt;
}
}  // namespace word
}  // namespace textnorm::itn::en
