// URLs, e-mail addresses, domain names and IPv4 addresses.
#include "mod.hpp"

namespace textnorm::tn::en::electronic {
namespace {
constexpr std::string_view TLDS[] = {"com", "org", "net", "edu", "gov", "io", "co", "uk", "de", "fr", "es",
                                     "info", "dev", "app", "ai", "us", "ca", "au", "jp", "cn", "in", "xyz",
                                     "me", "tv", "ly", "nz", "ie", "nl", "ch", "se", "dk", "fi", "pl", "ru", "br",
                                     "mx", "ar", "za", "kr", "sg", "hk", "biz", "mil", "tech", "store", "site",
                                     "online", "blog", "shop", "cloud", "news", "email", "gg", "fm"};
constexpr std::string_view ACRONYMS[] = {"www", "http", "https", "ftp", "html", "htm", "php", "pdf", "ftps"};

// Reads one label: acronyms in capitals, digits one by one, inner symbols by name.
std::string read_piece(std::string_view p) {
  std::vector<std::string> out;
  std::string word;
  const auto flush = [&] {
    if (word.empty()) return;
    const std::string l = ascii_lower(word);
    bool acro = false;
    for (std::string_view a : ACRONYMS) if (l == a) acro = true;
    out.push_back(acro ? to_upper_ascii(word) : l);
    word.clear();
  };
  for (size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (is_alpha(c) || static_cast<unsigned char>(c) >= 0x80) { word += c; continue; }
    flush();
    if (is_digit(c)) out.push_back(spell_digits(std::string_view(&c, 1)));
    else if (c == '&') out.emplace_back("ampersand");
    else if (c == '+') out.emplace_back("plus");
    else if (c == '-') out.emplace_back("dash");
    else if (c == '_') out.emplace_back("underscore");
    else if (c == '~') out.emplace_back("tilde");
    else if (c == '?') out.emplace_back("question mark");
    else if (c == '=') out.emplace_back("equals");
    else if (c == '#') out.emplace_back("hash");
    else if (c == '%') out.emplace_back("percent");
    else return {};
  }
  flush();
  return join(out, " ");
}

// Splits at '.', '/' and ':' and reads the separators by name.
std::optional<std::string> read_address(std::string_view t) {
  std::vector<std::string> out;
  std::string piece;
  for (size_t i = 0; i <= t.size(); ++i) {
    const char c = i < t.size() ? t[i] : '\0';
    if (i == t.size() || c == '.' || c == '/' || c == ':') {
      if (!piece.empty()) {
        std::string r = read_piece(piece);
        if (r.empty()) return std::nullopt;
        out.push_back(r);
        piece.clear();
      }
      if (i == t.size()) break;
      out.emplace_back(c == '.' ? "dot" : c == '/' ? "slash" : "colon");
    } else {
      piece += c;
    }
  }
  return join(out, " ");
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
  if (t.empty()) return std::nullopt;
  for (size_t i = 0; i < t.size();) if (is_white_space(next_code_point(t, i))) return std::nullopt;
  if (is_ipv4(t)) return read_address(t);
  const std::string lower = ascii_lower(t);
  if (const size_t at = t.find('@'); at != std::string_view::npos) {
    const std::string_view user = t.substr(0, at), host = t.substr(at + 1);
    if (user.empty() || host.find('@') != std::string_view::npos || host.find('.') == std::string_view::npos)
      return std::nullopt;
    auto u = read_address(user), h = read_address(host);
    if (!u || !h) return std::nullopt;
    return *u + " at " + *h;
  }
  const bool scheme = lower.find("://") != std::string::npos;
  const bool www = starts_with(lower, "www.");
  if (scheme || www) return read_address(t);
  const size_t slash = t.find('/');
  const std::string_view host = t.substr(0, slash);
  if (!has_tld(host)) return std::nullopt;
  return read_address(t);
}
}  // namespace
}  // namespace textnorm::tn::en::electronic
