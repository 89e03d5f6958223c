// Spoken e-mail addresses and URLs: "john dot smith at example dot com".
#include "mod.hpp"

namespace textnorm::itn::en::electronic {
namespace {
// The mark a sign word of a web address's path stands for ("question mark" ?), and how
// many words it takes; 0 when the words at i are no such sign.
size_t path_sign(const std::vector<std::string_view> &l, size_t i, char *mark) {
  static constexpr std::pair<std::string_view, char> ONE[] = {
      {"equals", '='}, {"ampersand", '&'}, {"hash", '#'}, {"tilde", '~'}, {"percent", '%'}};
  for (const auto &[w, c] : ONE)
    if (l[i] == w) { *mark = c; return 1; }
  if (i + 1 < l.size() && l[i + 1] == "mark" && l[i] == "question") { *mark = '?'; return 2; }
  return 0;
}
// Joins words, turning separator words into their marks and runs of single letters into
// one word; in the user part of an e-mail "plus" is "+", after a slash the path's signs
// are their marks.
std::optional<std::string> compose(std::string_view given, std::string_view lower, bool user = false) {
  const auto g = split_white(given);
  const auto l = split_white(lower);
  if (g.size() != l.size()) return std::nullopt;
  std::string out;
  bool path = false;
  for (size_t i = 0; i < l.size(); ++i) {
    char mark = 0;
    if (l[i] == "dot") out += '.';
    else if (l[i] == "slash") { out += '/'; path = true; }
    else if (l[i] == "colon") out += ':';
    else if (l[i] == "dash" || l[i] == "hyphen") out += '-';
    else if (l[i] == "underscore") out += '_';
    else if (user && l[i] == "plus") out += '+';
    else if (const size_t n = path ? path_sign(l, i, &mark) : 0; n) { out += mark; i += n - 1; }
    else if (const int d = digit_word_value(l[i]); d >= 0 && l[i] != "o") out += static_cast<char>('0' + d);
    else out.append(g[i]);
  }
  return out;
}
// The labels of a host are joined by separator words: two plain words in a row end it, but
// a label may be spelled letter by letter or digit by digit ("a o l", "one two three"). In a
// path its signs are separators too.
bool labels_apart(std::string_view lower, bool join_words) {
  const auto words = split_white(lower);
  bool plain_before = false, letter_before = false, digit_before = false, path = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string_view w = words[i];
    char mark = 0;
    const size_t n = path ? path_sign(words, i, &mark) : 0;
    const bool sep = n || w == "dot" || w == "dash" || w == "hyphen" || w == "underscore" || w == "slash" ||
                     w == "colon";
    path = path || w == "slash";
    const bool digit = digit_word_value(w) >= 0;
    const bool letter = (w.size() == 1 && is_alpha(w[0])) || digit;  // spelled
    // (a spelled letter before a word joins it, "y mail" ymail, "g mail" gmail, but a digit
    // before a word is the address's end, "dot one now"; two words join only where the whole
    // text is the address)
    if (!sep && plain_before && (!letter_before || (digit_before && !letter)) && !join_words) return false;
    plain_before = !sep;
    letter_before = letter;
    digit_before = digit;
    if (n) i += n - 1;
  }
  return true;
}
// Words of running speech that never stand inside a spoken address: a span that holds one
// reaches past the address into the sentence around it.
bool is_stop_word(std::string_view w) {
  static constexpr std::string_view WORDS[] = {
      "or", "an", "is", "in", "on", "at", "to", "of", "by", "as", "it", "be", "do", "and",
      "the", "for", "but", "not", "are", "was", "has", "had", "did", "may", "can", "with", "from",
      "this", "that", "were", "been", "have", "does", "will", "would", "could", "might", "shall", "should"};
  for (std::string_view s : WORDS) if (w == s) return true;
  return false;
}
bool holds_stop_word(std::string_view lower) {
  for (std::string_view w : split_white(lower)) if (is_stop_word(w)) return true;
  return false;
}
// A host ends in a top-level domain: a known generic one or a country's two letters
// ("gmail dot com", "bbc dot co dot uk"), said as a word or letter by letter ("c o m").
// "john dot smith" is a name, no host.
bool ends_in_tld(std::string_view host) {
  const size_t dot = host.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string tld = ascii_lower(host.substr(dot + 1));
  if (tld.size() == 2 && is_alpha(tld[0]) && is_alpha(tld[1])) return true;
  static constexpr std::string_view KNOWN[] = {"com", "org", "net", "edu", "gov", "mil", "int", "info", "biz",
                                                "name", "pro", "app", "dev", "io", "ai", "co", "tv", "me",
                                                "shop", "online", "site", "tech", "store", "blog", "xyz",
                                                "cloud", "email", "news", "html", "htm", "php", "asp", "aspx"};
  for (std::string_view k : KNOWN) if (tld == k) return true;
  return false;
}
// The user part of an address: its words run together ("john smith" johnsmith, "j smith"
// jsmith, "doe one two three" doe123), but a plain word before a spelled letter is the
// sentence's ("contact a dot b at ...": contact a.b@...).
bool user_words(std::string_view lower) {
  const auto words = split_white(lower);
  bool plain_before = false;
  for (std::string_view w : words) {
    const bool sep = w == "dot" || w == "dash" || w == "hyphen" || w == "underscore" || w == "plus";
    const bool digit = digit_word_value(w) >= 0 && w != "o";
    const bool letter = w.size() == 1 && is_alpha(w[0]);
    if (letter && plain_before) return false;
    plain_before = !sep && !letter && !digit;
  }
  return true;
}

// An IP address: four numbers below 256 apart by "dot", each said digit by digit ("o" and
// "oh" are zero there: "one nine two dot one six eight dot o dot one" 192.168.0.1) or whole
// ("ten dot zero dot zero dot one").
Answer ip_address(std::string_view lower) {
  std::string out;
  size_t labels = 0, i = 0;
  while (i <= lower.size()) {
    const size_t dot = std::min(lower.find(" dot ", i), lower.size());
    const std::string_view label = lower.substr(i, dot - i);
    i = dot + 5;
    if (++labels > 4 || label.empty()) return std::nullopt;
    std::string digits;
    for (std::string_view w : split_white(label)) {
      const int d = digit_word_value(w);
      if (d < 0) { digits.clear(); break; }
      digits += static_cast<char>('0' + d);
    }
    if (digits.empty()) {
      const auto v = parse_cardinal_words(label);
      if (!v || *v < 0) return std::nullopt;
      digits = to_string_i128(*v);
    }
    if (digits.size() > 3 || std::stoi(digits) > 255) return std::nullopt;
    out += (out.empty() ? "" : ".") + digits;
  }
  if (labels != 4) return std::nullopt;
  return out;
}

Answer read(std::string_view text, bool join_words) {
  const std::string_view given = trim(text);
  if (given.find(". ") == std::string_view::npos && !icontains_ascii(given, " dot ")) return std::nullopt;
  const std::string lower = ascii_lower(given);
  if (lower.find(" dot ") == std::string::npos && lower.find(". ") == std::string::npos) return std::nullopt;
  if (auto ip = ip_address(lower)) return ip;
  // E-mail: user " at " host with a " dot " after " at ".
  if (const size_t at = lower.find(" at "); at != std::string::npos) {
    const std::string_view host_l = std::string_view(lower).substr(at + 4);
    if (host_l.find(" dot ") == std::string_view::npos) return std::nullopt;
    if (holds_stop_word(std::string_view(lower).substr(0, at)) || holds_stop_word(host_l)) return std::nullopt;
    // (a mail host's first label said as two words runs together, "hot mail dot com"
    // hotmail.com: no space stands inside a host)
    const std::string_view first_label = host_l.substr(0, host_l.find(" dot "));
    const auto label_words = split_white(first_label);
    bool two_words = label_words.size() == 2;
    for (std::string_view w : label_words) two_words = two_words && w.size() >= 2 && digit_word_value(w) < 0;
    if (!labels_apart(host_l, join_words || two_words) || !user_words(std::string_view(lower).substr(0, at)))
      return std::nullopt;
    auto user = compose(given.substr(0, at), std::string_view(lower).substr(0, at), true);
    auto host = compose(given.substr(at + 4), host_l);
    if (!user || !host || user->empty() || !ends_in_tld(*host)) return std::nullopt;
    // Words of a name run together: "John Smith" -> "JohnSmith".
    return *user + "@" + *host;
  }
  std::string_view g = given, l = lower;
  std::string head;
  // "h t t p s colon slash slash", "w w w dot".
  for (std::string_view scheme : {"h t t p s colon slash slash ", "h t t p colon slash slash ",
                                  "https colon slash slash ", "http colon slash slash "}) {
    if (starts_with(l, scheme)) {
      head = scheme.find('s') != std::string_view::npos && scheme.find("p s") != std::string_view::npos
                 ? "https://" : (starts_with(scheme, "https") ? "https://" : "http://");
      g.remove_prefix(scheme.size());
      l.remove_prefix(scheme.size());
      break;
    }
  }
  for (std::string_view www : {"w w w dot ", "w w w. ", "www dot ", "double u double u double u dot ",
                                "triple w dot "}) {
    if (starts_with(l, www)) {
      head += "www.";
      g.remove_prefix(www.size());
      l.remove_prefix(www.size());
      break;
    }
  }
  if (l.find(" dot ") == std::string_view::npos && head.empty()) return std::nullopt;
  // (after "www" too, a first label said as two words runs together: "w w w dot my site dot
  // com" www.mysite.com)
  bool two_words = false;
  if (ends_with(head, "www.")) {
    const auto label_words = split_white(l.substr(0, l.find(" dot ")));
    two_words = label_words.size() == 2;
    for (std::string_view w : label_words) two_words = two_words && w.size() >= 2 && digit_word_value(w) < 0;
  }
  if (holds_stop_word(l) || !labels_apart(l, join_words || two_words)) return std::nullopt;
  auto rest = compose(g, l);
  if (!rest || rest->empty() || rest->find(' ') != std::string::npos) return std::nullopt;
  if (rest->front() == '.' || rest->back() == '.') return std::nullopt;
  return head + *rest;
}
}  // namespace

Answer parse(std::string_view text) { return read(text, false); }
// The whole text as one web address: its plain words run together too ("my site dot com"
// mysite.com).
Answer parse_whole(std::string_view text) {
  // (an e-mail address is read as in running text: "contact support at ..." keeps its words)
  if (icontains_ascii(text, " at ")) return std::nullopt;
  return read(text, true);
}
}  // namespace textnorm::itn::en::electronic
