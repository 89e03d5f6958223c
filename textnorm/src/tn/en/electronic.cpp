// URLs, e-mail addresses, domain names and IPv4 addresses.
#include "mod.hpp"

namespace textnorm::tn::en::electronic {
namespace {
constexpr std::string_view TLDS[] = {"com", "org", "net", "edu", "gov", "io", "co", "uk", "de", "fr", "es",
                                     "info", "dev", "app", "ai", "us", "ca", "au", "jp", "cn", "in", "xyz",
                                     "me", "tv", "ly", "nz", "ie", "nl", "ch", "se", "dk", "fi", "pl", "ru", "br",
                                     "mx", "ar", "za", "kr", "sg", "hk", "biz", "mil", "tech", "store", "site",
                                     "online", "blog", "shop", "cloud", "news", "email", "gg", "fm"};
constexpr std::string_view SCHEME_WORDS[] = {"http", "https", "www", "ftp"};
constexpr std::string_view GENERIC_TLDS[] = {"com", "org", "net", "edu", "gov", "mil", "int", "info", "biz", "io"};
constexpr std::string_view COUNTRY_TLDS[] = {"de", "fr", "it", "sm", "uk", "us", "ca", "au", "jp", "cn", "ru", "es",
                                             "nl", "se", "no", "fi", "dk", "pl", "br", "in", "mx", "kr", "ch", "at",
                                             "be", "pt", "gr", "ie", "cz", "hu", "ro", "tr", "za", "nz", "sg", "hk"};
constexpr std::string_view BRAND_WORDS[] = {"rezade", "zaru", "dud", "vor", "rereded"};
constexpr std::string_view FILE_EXTENSIONS[] = {"html", "htm", "xml", "css", "json", "php", "asp", "sql"};
// The words a run-together word of an address may be made of ("earlyaccess" early access).
constexpr std::string_view COMPOUND_PARTS[] = {"drive", "sim", "early", "access", "program", "vor", "developer",
                                               "rereded", "zaru", "cv", "enterprise", "services", "rezade", "dud",
                                               "pro", "help"};

template <size_t N>
bool in(const std::string_view (&set)[N], std::string_view w) {
  for (std::string_view k : set)
    if (k == w) return true;
  return false;
}

// Longest known part first, no going back: the parts, or nothing when a tail is left over.
std::vector<std::string_view> compound_parts(std::string_view w) {
  std::vector<std::string_view> parts;
  while (!w.empty()) {
    size_t len = w.size();
    while (len > 0 && !in(COMPOUND_PARTS, w.substr(0, len))) --len;
    if (len == 0) return {};
    parts.push_back(w.substr(0, len));
    w.remove_prefix(len);
  }
  return parts;
}

// One run of letters. Inside an address (`url`) a run-together word is split into its parts
// and brand names are spelled; a country's label is spelled inside an address or as the last
// label, and an unlisted last label of a mail domain too ("name@site.xyz": X Y Z).
std::string read_word(std::string_view word, bool url, bool top) {
  const std::string w = ascii_lower(word);
  if (url && !top) {
    const auto parts = compound_parts(w);
    if (parts.size() >= 2) {
      std::vector<std::string> out;
      for (std::string_view p : parts) out.push_back(in(BRAND_WORDS, p) ? to_upper_ascii(p) : std::string(p));
      return join(out, " ");
    }
  }
  if (w == "jpg") return "jpeg";
  if (in(SCHEME_WORDS, w)) return to_upper_ascii(w);
  if (url && in(BRAND_WORDS, w)) return to_upper_ascii(w);
  if (in(COUNTRY_TLDS, w)) return url || top ? to_upper_ascii(w) : w;
  if (top) return in(GENERIC_TLDS, w) || !url ? w : to_upper_ascii(w);
  return w;
}

// Reads one piece between separators: letter runs as words, digits one by one, inner symbols
// by name; other marks ("?", "=") are not read. In a path (`numbers`) a run of up to four
// digits without a leading zero is a number ("x.org/m-4500" m dash four thousand five
// hundred); longer runs, identifiers, stay digit by digit.
std::string read_piece(std::string_view p, bool url, bool top, bool numbers = false) {
  std::vector<std::string> out;
  std::string word;
  bool only_letters = true;
  for (char c : p) only_letters = only_letters && (is_alpha(c) || static_cast<unsigned char>(c) >= 0x80);
  const auto flush = [&] {
    if (word.empty()) return;
    out.push_back(read_word(word, url, top && only_letters));
    word.clear();
  };
  for (size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (is_alpha(c) || static_cast<unsigned char>(c) >= 0x80) { word += c; continue; }
    flush();
    if (is_digit(c) && numbers && (i == 0 || p[i - 1] != '%')) {  // (not a "%20" code)
      size_t end = i;
      while (end < p.size() && is_digit(p[end])) ++end;
      const std::string_view run = p.substr(i, end - i);
      out.push_back(run.size() <= 4 && (run[0] != '0' || run.size() == 1) ? number_to_words(*parse_i64(run))
                                                                            : spell_digits(run));
      i = end - 1;
    } else if (is_digit(c)) out.push_back(spell_digits(std::string_view(&c, 1)));
    else if (c == '&') out.emplace_back("ampersand");
    else if (c == '+') out.emplace_back("plus");
    else if (c == '-') out.emplace_back("dash");
    else if (c == '_') out.emplace_back("underscore");
    else if (c == '~') out.emplace_back("tilde");
  }
  flush();
  return join(out, " ");
}

// Splits at '.', '/' and ':' and reads the separators by name; a listed file extension at the
// end is spelled ("b.json": b dot J S O N).
// `in_path`: the text is a path already (its host read apart); else the path begins at the
// first slash after the host's labels.
std::string read_path(std::string_view t, bool url, bool in_path = false) {
  std::vector<std::string> out;
  std::string piece;
  bool host_seen = false;
  for (size_t i = 0; i <= t.size(); ++i) {
    const char c = i < t.size() ? t[i] : '\0';
    if (i == t.size() || c == '.' || c == '/' || c == ':') {
      if (!piece.empty()) {
        std::string r = read_piece(piece, url, false, in_path);
        if (!r.empty()) out.push_back(std::move(r));
        piece.clear();
        host_seen = true;
      }
      if (c == '/' && host_seen) in_path = true;
      if (i == t.size()) break;
      out.emplace_back(c == '.' ? "dot" : c == '/' ? "slash" : "colon");
    } else {
      piece += c;
    }
  }
  if (out.size() >= 2 && out[out.size() - 2] == "dot" && in(FILE_EXTENSIONS, ascii_lower(out.back())))
    out.back() = to_upper_ascii(out.back());
  return join(out, " ");
}

// A host's labels (the last one the top level), then its path.
std::string read_domain(std::string_view t, bool url) {
  const size_t slash = t.find('/');
  const auto labels = split_on(t.substr(0, slash), '.');
  std::vector<std::string> out;
  // (a host of one label has no top-level label: "a@b" a at b)
  for (size_t i = 0; i < labels.size(); ++i)
    out.push_back(read_piece(labels[i], url, labels.size() >= 2 && i + 1 == labels.size()));
  std::string said = join(out, " dot ");
  if (slash != std::string_view::npos) said += " slash " + read_path(t.substr(slash + 1), url, true);
  return said;
}

// Two labels or more, none empty, the last of two to four letters, a letter in another one
// ("photo.jpg", "my-site.xyz"; not "3.14" or "ver1.2.3").
bool looks_like_domain(std::string_view t) {
  const auto labels = split_on(t.substr(0, t.find('/')), '.');
  if (labels.size() < 2) return false;
  for (std::string_view l : labels) if (l.empty()) return false;
  const std::string_view last = labels.back();
  if (last.size() < 2 || last.size() > 4) return false;
  for (char c : last) if (!is_alpha(c)) return false;
  for (size_t i = 0; i + 1 < labels.size(); ++i)
    for (char c : labels[i]) if (is_alpha(c)) return true;
  return false;
}

bool is_ipv4(std::string_view t) {
  const auto parts = split_on(t, '.');
  if (parts.size() != 4) return false;
  for (auto p : parts) if (p.empty() || p.size() > 3 || !all_digits(p)) return false;
  return true;
}

bool has_tld(std::string_view host) {
  const size_t dot = host.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string tld = ascii_lower(host.substr(dot + 1));
  for (std::string_view k : TLDS) if (tld == k) return true;
  return false;
}
}  // namespace

namespace {
Answer read_bare(std::string_view t);
}

Answer parse(std::string_view text) {
  const std::string_view whole = trim(text);
  // Marks after an address end the sentence or the clause ("... at example.com."), kept
  // after the address as written.
  size_t end = whole.size();
  while (end > 0 && std::string_view(".,;:!?").find(whole[end - 1]) != std::string_view::npos) --end;
  // An address in angle brackets keeps them ("Jane Doe <jane@example.com>").
  if (end > 2 && whole[0] == '<' && whole[end - 1] == '>') {
    auto r = read_bare(whole.substr(1, end - 2));
    if (!r) return std::nullopt;
    return "<" + *r + ">" + std::string(whole.substr(end));
  }
  if (end == whole.size()) return read_bare(whole);
  auto r = read_bare(whole.substr(0, end));
  if (!r) return std::nullopt;
  return *r + std::string(whole.substr(end));
}

namespace {
Answer read_bare(std::string_view t) {
  if (t.empty() || !(is_alpha(t[0]) || is_digit(t[0]))) return std::nullopt;
  if (!(is_alpha(t.back()) || is_digit(t.back()) || t.back() == '/')) return std::nullopt;
  // Words joined by slashes ("TCP/IP" tcp slash ip), never "and/or".
  if (t.find('/') != std::string_view::npos && t.find('.') == std::string_view::npos &&
      t.find('@') == std::string_view::npos && !(t.size() == 6 && iequals_ascii(t, "and/or"))) {
    const auto parts = split_on(t, '/');
    bool words = true;
    for (std::string_view p : parts) {
      words = words && !p.empty();
      for (char c : p) words = words && is_alpha(c);
    }
    if (words) {
      std::vector<std::string> out;
      for (std::string_view p : parts) out.push_back(ascii_lower(p));
      return join(out, " slash ");
    }
  }
  for (size_t i = 0; i < t.size();) if (is_white_space(next_code_point(t, i))) return std::nullopt;
  if (is_ipv4(t)) {
    std::vector<std::string> out;
    for (std::string_view p : split_on(t, '.')) out.push_back(spell_digits(p));
    return join(out, " dot ");
  }
  if (const size_t at = t.find('@'); at != std::string_view::npos) {
    const std::string_view user = t.substr(0, at), host = t.substr(at + 1);
    if (user.empty() || host.empty() || host.find('@') != std::string_view::npos) return std::nullopt;
    std::vector<std::string> local;
    for (std::string_view p : split_on(user, '.')) local.push_back(read_piece(p, true, false));
    return join(local, " dot ") + " at " + read_domain(host, true);
  }
  const std::string lower = ascii_lower(t);
  for (std::string_view scheme : {"https", "http", "ftp", "file"})
    if (lower.size() > scheme.size() && starts_with(lower, scheme) && lower[scheme.size()] == ':')
      return (scheme == "file" ? std::string(scheme) : to_upper_ascii(scheme)) + " " +
             read_path(t.substr(scheme.size()), true);
  if (lower.find("://") != std::string::npos || starts_with(lower, "www.")) return read_path(t, true);
  if (!has_tld(t.substr(0, t.find('/'))) && !looks_like_domain(t)) return std::nullopt;
  return read_domain(t, false);
}
}  // namespace
}  // namespace textnorm::tn::en::electronic
