#include "text.hpp"

#include <cstring>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace textnorm {

namespace {
// Length of the valid sequence starting at s[i], or 0 with `bad` set to the length of the
// maximal invalid subpart (at least 1), following the Unicode "U+FFFD substitution of
// maximal subparts" practice.
size_t sequence(std::string_view s, size_t i, char32_t &cp, size_t &bad) noexcept {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  bad = 1;
  if (c < 0x80) { cp = c; return 1; }
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) { need = 1; cp = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) {
    need = 2; cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3; cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else return 0;
  for (size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) { bad = k; return 0; }
    const unsigned char d = b(i + k);
    const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (d < l || d > h) { bad = k; return 0; }
    cp = (cp << 6) | (d & 0x3F);
  }
  return need + 1;
}
}  // namespace

bool valid_utf8(std::string_view s) noexcept {
  size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) { ++i; continue; }
    char32_t cp; size_t bad;
    const size_t n = sequence(s, i, cp, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

char32_t next_code_point(std::string_view s, size_t &i) noexcept {
  char32_t cp; size_t bad;
  const size_t n = sequence(s, i, cp, bad);
  if (n == 0) { i += bad; return 0xFFFD; }
  i += n;
  return cp;
}

std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out.push_back(next_code_point(s, i));
  return out;
}

void append_utf8(std::string &out, char32_t c) {
  if (c < 0x80) out += static_cast<char>(c);
  else if (c < 0x800) { out += static_cast<char>(0xC0 | (c >> 6)); out += static_cast<char>(0x80 | (c & 0x3F)); }
  else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12)); out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18)); out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string repair_utf8(std::string_view s) {
  if (valid_utf8(s)) return std::string(s);
  std::string out;
  for (size_t i = 0; i < s.size();) append_utf8(out, next_code_point(s, i));
  return out;
}

bool is_white_space(char32_t c) noexcept {
  // ASCII answers without the property lookup: every rule reads mostly ASCII text.
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

std::string_view trim_white_space(std::string_view s) noexcept {
  const auto ascii_white = [](char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
  const auto plain = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  if (!s.empty() && plain(s.front()) && !ascii_white(s.front()) && plain(s.back()) && !ascii_white(s.back()))
    return s;
  size_t b = 0;
  while (b < s.size()) {
    size_t j = b;
    if (!is_white_space(next_code_point(s, j))) break;
    b = j;
  }
  size_t e = s.size();
  while (e > b) {
    // step back to the start of the previous character
    size_t k = e - 1;
    while (k > b && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80 && e - k < 4) --k;
    size_t j = k;
    const char32_t c = next_code_point(s, j);
    if (j != e || !is_white_space(c)) break;
    e = k;
  }
  return s.substr(b, e - b);
}

std::vector<std::string_view> split_white(std::string_view s) {
  std::vector<std::string_view> out;
  out.reserve(8);
  size_t i = 0, start = 0;
  bool in_word = false;
  while (i < s.size()) {
    const size_t at = i;
    const unsigned char byte = static_cast<unsigned char>(s[i]);
    const char32_t c = byte < 0x80 ? (++i, byte) : next_code_point(s, i);
    if (c < 0x80 ? (c == ' ' || (c >= 0x09 && c <= 0x0D)) : is_white_space(c)) {
      if (in_word) out.push_back(s.substr(start, at - start));
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      start = at;
    }
  }
  if (in_word) out.push_back(s.substr(start));
  return out;
}

size_t count_words(std::string_view s, size_t limit) noexcept {
  size_t n = 0, i = 0;
  bool in_word = false;
  while (i < s.size()) {
    const unsigned char byte = static_cast<unsigned char>(s[i]);
    const char32_t c = byte < 0x80 ? (++i, byte) : next_code_point(s, i);
    if (c < 0x80 ? (c == ' ' || (c >= 0x09 && c <= 0x0D)) : is_white_space(c)) {
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      if (++n > limit) return n;
    }
  }
  return n;
}

std::vector<std::string_view> split_on(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == sep) { out.push_back(s.substr(start, i - start)); start = i + 1; }
  return out;
}

std::string join(const std::vector<std::string> &parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

std::string to_lower(std::string_view s) {
  bool ascii = true;
  for (char c : s) if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
  if (ascii) return ascii_lower(s);
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string to_lower_mapped(std::string_view s, std::vector<size_t> &source_offset) {
  std::string out;
  source_offset.clear();
  for (size_t i = 0; i < s.size();) {
    const size_t at = i;
    const char32_t c = next_code_point(s, i);
    const size_t before = out.size();
    if (c < 0x80) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    else {
      icu::UnicodeString u(static_cast<UChar32>(c));
      u.toLower(icu::Locale::getRoot());
      u.toUTF8String(out);
    }
    source_offset.resize(out.size(), static_cast<size_t>(-1));
    if (out.size() > before) source_offset[before] = at;
  }
  source_offset.push_back(s.size());
  return out;
}

bool iends_with_ascii(std::string_view s, std::string_view suffix) noexcept {
  return s.size() >= suffix.size() && iequals_ascii(s.substr(s.size() - suffix.size()), suffix);
}

namespace {
bool read_icontains(std::string_view s, std::string_view needle) noexcept {
  if (needle.empty()) return true;
  if (needle.size() > s.size()) return false;
  bool lower_needle = true;
  for (char c : needle) if (c >= 'A' && c <= 'Z') lower_needle = false;
  if (lower_needle)
    if (const auto l = scoped_ascii_lower(s)) return l->find(needle) != std::string_view::npos;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // Candidates are found by the needle's first character other than a space (spaces are
  // common in the texts searched).
  size_t k = 0;
  while (k + 1 < needle.size() && needle[k] == ' ') ++k;
  const char key = lower(needle[k]);
  for (size_t i = k; i + needle.size() - k <= s.size(); ++i)
    if (lower(s[i]) == key && iequals_ascii(s.substr(i - k, needle.size()), needle)) return true;
  return false;
}
}  // namespace

namespace {
// The scopes' pointers are read on every class attempt: the initial-exec model reads them
// without a call (two pointers fit the static TLS space kept for libraries loaded later).
#define TEXTNORM_FAST_TLS __attribute__((tls_model("initial-exec")))
thread_local PrefixScope::Region *prefix_region TEXTNORM_FAST_TLS = nullptr;
}  // namespace

PrefixScope::PrefixScope(std::string_view longest) noexcept
    : region_{longest, {}, false, 0, 0, -1, {}}, outer_(prefix_region) {
  prefix_region = &region_;
}
PrefixScope::Region *PrefixScope::holding(std::string_view s) noexcept {
  Region *r = prefix_region;
  return r && s.data() == r->text.data() && s.size() <= r->text.size() ? r : nullptr;
}
PrefixScope::~PrefixScope() { prefix_region = outer_; }

bool icontains_ascii(std::string_view s, std::string_view needle) noexcept {
  PrefixScope::Region *r = prefix_region;
  if (r && s.data() == r->text.data() && s.size() <= r->text.size() && !needle.empty()) {
    // Found once per needle over the whole region: a region without it has no prefix with
    // it. Needles are kept by address in a small table (a clash reads the text again).
    auto &slot = r->needles[(reinterpret_cast<uintptr_t>(needle.data()) >> 2) % std::size(r->needles)];
    if (slot.first.data() != needle.data() || slot.first.size() != needle.size())
      slot = {needle, read_icontains(r->text, needle)};
    const bool found = slot.second;
    if (!found) return false;
    if (s.size() == r->text.size()) return true;
  }
  return read_icontains(s, needle);
}

namespace {
WordShape read_word_shape(std::string_view s, bool known_ascii = false) noexcept;
thread_local const ShapeScope::Entry *scoped TEXTNORM_FAST_TLS = nullptr;
const WordShape *scoped_shape(std::string_view s) noexcept {
  const ShapeScope::Entry *c = scoped;
  return c && c->data == s.data() && c->size == s.size() ? &c->shape : nullptr;
}
bool read_ascii(std::string_view s) noexcept {
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w & 0x8080808080808080ULL) return false;
  }
  for (; i < s.size(); ++i) if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}
}  // namespace

bool is_ascii(std::string_view s) noexcept {
  if (const WordShape *w = scoped_shape(s)) return w->ascii;
  return read_ascii(s);
}


WordShape word_shape(std::string_view s) noexcept {
  if (const WordShape *cached = scoped_shape(s)) return *cached;
  return read_word_shape(s);
}

namespace {
WordShape read_word_shape(std::string_view s, bool known_ascii) noexcept {
  WordShape w;
  if (known_ascii || read_ascii(s)) {
    w.ascii = true;
    const auto white = [](char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
    size_t i = 0;
    while (w.count < 4) {
      while (i < s.size() && white(s[i])) ++i;
      if (i == s.size()) break;
      const size_t start = i;
      while (i < s.size() && !white(s[i])) ++i;
      if (w.count < 3) w.first[w.count] = s.substr(start, i - start);
      ++w.count;
    }
    size_t j = s.size();
    for (std::string_view *slot : {&w.last, &w.before_last}) {
      while (j > 0 && white(s[j - 1])) --j;
      if (j == 0) break;
      const size_t end = j;
      while (j > 0 && !white(s[j - 1])) --j;
      *slot = s.substr(j, end - j);
    }
    return w;
  }
  size_t i = 0, start = 0;
  bool in_word = false;
  const auto word = [&](std::string_view piece) {
    if (w.count < 3) w.first[w.count] = piece;
    w.before_last = w.last;
    w.last = piece;
    if (w.count < 4) ++w.count;
  };
  while (i < s.size()) {
    const size_t at = i;
    const unsigned char byte = static_cast<unsigned char>(s[i]);
    const char32_t c = byte < 0x80 ? (++i, byte) : next_code_point(s, i);
    if (c < 0x80 ? (c == ' ' || (c >= 0x09 && c <= 0x0D)) : is_white_space(c)) {
      if (in_word) word(s.substr(start, at - start));
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      start = at;
    }
  }
  if (in_word) word(s.substr(start));
  return w;
}
}  // namespace

ShapeScope::ShapeScope(std::string_view s) noexcept : outer_(scoped) {
  entry_.data = s.data();
  entry_.size = s.size();
  entry_.has_lower = false;
  entry_.lower = nullptr;
  // A prefix of the sentence's longest span: whether it is ASCII, and its lower case, come
  // from one reading of that span.
  PrefixScope::Region *r = PrefixScope::holding(s);
  if (r && r->ascii < 0) {
    r->ascii = read_ascii(r->text) ? 1 : 0;
    if (r->ascii) {
      try {
        r->lower = ascii_lower(r->text);
      } catch (...) {
        r->ascii = 0;  // no memory for the copy: each span is read on its own
      }
    }
  }
  const bool shared = r && r->ascii == 1;
  entry_.shape = read_word_shape(s, shared);
  if (shared) {
    entry_.lower = r->lower.data();
    entry_.has_lower = true;
  } else if (entry_.shape.ascii && s.size() <= sizeof entry_.own) {
    for (size_t i = 0; i < s.size(); ++i)
      entry_.own[i] = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] + 32) : s[i];
    entry_.lower = entry_.own;
    entry_.has_lower = true;
  }
  scoped = &entry_;
}

std::optional<std::string_view> scoped_ascii_lower(std::string_view s) noexcept {
  const ShapeScope::Entry *c = scoped;
  if (c && c->data == s.data() && c->size == s.size() && c->has_lower) return std::string_view(c->lower, c->size);
  return std::nullopt;
}

ShapeScope::~ShapeScope() { scoped = outer_; }

std::optional<std::string_view> scoped_lower_source(std::string_view piece) noexcept {
  const ShapeScope::Entry *c = scoped;
  if (!c || !c->has_lower || piece.data() < c->lower || piece.data() + piece.size() > c->lower + c->size)
    return std::nullopt;
  return std::string_view(c->data + (piece.data() - c->lower), piece.size());
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char &c : out) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

std::string to_upper_ascii(std::string_view s) {
  std::string out(s);
  for (char &c : out) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}



bool is_upper_letter(char32_t c) noexcept {
  if (c >= 'A' && c <= 'Z') return true;
  return c >= 0xC0 && u_isUUppercase(static_cast<UChar32>(c));
}

std::string upper_first(std::string_view s) {
  if (s.empty()) return {};
  size_t i = 0;
  const char32_t c = next_code_point(s, i);
  icu::UnicodeString u(static_cast<UChar32>(c));
  u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  out.append(s.substr(i));
  return out;
}

bool all_digits(std::string_view s) noexcept {
  if (s.empty()) return false;
  for (char c : s) if (!is_digit(c)) return false;
  return true;
}

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  size_t i = 0;
  while (true) {
    const size_t k = from.empty() ? std::string_view::npos : s.find(from, i);
    if (k == std::string_view::npos) { out.append(s.substr(i)); return out; }
    out.append(s.substr(i, k - i));
    out.append(to);
    i = k + from.size();
  }
}

std::string collapse_spaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

std::optional<int64_t> parse_i64(std::string_view d) noexcept {
  if (!all_digits(d)) return std::nullopt;
  uint64_t v = 0;
  for (char c : d) {
    const uint64_t x = static_cast<uint64_t>(c - '0');
    if (v > (static_cast<uint64_t>(INT64_MAX) - x) / 10) return std::nullopt;
    v = v * 10 + x;
  }
  return static_cast<int64_t>(v);
}

std::optional<unsigned __int128> parse_u128(std::string_view d) noexcept {
  if (!all_digits(d)) return std::nullopt;
  using u128 = unsigned __int128;
  const u128 max = ~static_cast<u128>(0);
  u128 v = 0;
  for (char c : d) {
    const u128 x = static_cast<u128>(c - '0');
    if (v > (max - x) / 10) return std::nullopt;
    v = v * 10 + x;
  }
  return v;
}

std::optional<uint32_t> parse_u32(std::string_view d) noexcept {
  if (!all_digits(d)) return std::nullopt;
  uint64_t v = 0;
  for (char c : d) {
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

std::string to_string_i128(__int128 v) {
  if (v == 0) return "0";
  const bool neg = v < 0;
  unsigned __int128 m = neg ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
  std::string out;
  while (m) { out += static_cast<char>('0' + static_cast<int>(m % 10)); m /= 10; }
  if (neg) out += '-';
  return {out.rbegin(), out.rend()};
}

}  // namespace textnorm
