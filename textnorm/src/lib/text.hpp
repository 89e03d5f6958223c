// Text helpers shared by every part of the library: UTF-8 checks, Unicode White_Space,
// trimming, case mapping (ICU) and small string utilities.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textnorm {

using Answer = std::optional<std::string>;

bool valid_utf8(std::string_view s) noexcept;
// Decodes one code point at i (i advances); invalid bytes give U+FFFD and advance by the
// maximal invalid subpart.
char32_t next_code_point(std::string_view s, size_t &i) noexcept;
std::vector<char32_t> code_points(std::string_view s);
void append_utf8(std::string &out, char32_t c);
// Decodes with U+FFFD for every maximal invalid subpart.
std::string repair_utf8(std::string_view s);

bool is_white_space(char32_t c) noexcept;
std::string_view trim_white_space(std::string_view s) noexcept;
// Drops White_Space at both ends; text that starts and ends with a printable ASCII
// character comes back at once.
inline std::string_view trim(std::string_view s) noexcept {
  const auto solid = [](char c) { return static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) < 0x80; };
  if (!s.empty() && solid(s.front()) && solid(s.back())) return s;
  return trim_white_space(s);
}
// Splits at runs of White_Space; empty pieces are dropped.
std::vector<std::string_view> split_white(std::string_view s);
std::vector<std::string_view> split_on(std::string_view s, char sep);
// Number of White_Space-separated words, counting no further than limit + 1: a cheap
// bound check before split_white.
size_t count_words(std::string_view s, size_t limit) noexcept;
std::string join(const std::vector<std::string> &parts, std::string_view sep);
// The word count (up to 4: 4 stands for four or more) and the first three and last two
// words of a text, split as split_white splits it (missing words are empty): a look at a
// text's shape without splitting it. Plain ASCII text is read only at its two ends.
struct WordShape {
  size_t count = 0;
  std::string_view first[3];
  std::string_view last, before_last;
  bool ascii = false;  // the whole text is ASCII
};
WordShape word_shape(std::string_view s) noexcept;
// While it lives, word_shape and is_ascii of exactly this text (the same bytes in memory,
// which the caller keeps alive and unchanged) answer from one reading made up front: the
// sentence normalizers hold one per span that every class then looks at.
class ShapeScope {
 public:
  explicit ShapeScope(std::string_view s) noexcept;
  ~ShapeScope();
  ShapeScope(const ShapeScope &) = delete;
  ShapeScope &operator=(const ShapeScope &) = delete;

  struct Entry {
    const char *data;
    size_t size;
    WordShape shape;
    bool has_lower;      // the text is ASCII (and fits `own` or lies in a PrefixScope)
    const char *lower;   // ascii_lower of the text: in `own` or in the PrefixScope's copy
    char own[256];
  };

 private:
  Entry entry_;
  const Entry *outer_;
};

// Unicode default lower-case mapping of a whole text (final sigma included).
std::string to_lower(std::string_view s);
// Lower-cases code point by code point and records, for every byte offset of the result
// that starts a character, the byte offset of the source character it came from.
std::string to_lower_mapped(std::string_view s, std::vector<size_t> &source_offset);
std::string ascii_lower(std::string_view s);
inline bool iequals_ascii(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}
// ASCII letters compared without case (what ascii_lower of both sides would compare).
bool iends_with_ascii(std::string_view s, std::string_view suffix) noexcept;
bool icontains_ascii(std::string_view s, std::string_view needle) noexcept;
// While it lives, icontains_ascii of a prefix of this text (the same bytes in memory, kept
// alive and unchanged by the caller) turns a needle down at once when the whole text does
// not hold it: the sentence normalizers hold one for the longest span at each position,
// whose shorter spans are its prefixes.
class PrefixScope {
 public:
  explicit PrefixScope(std::string_view longest) noexcept;
  ~PrefixScope();
  PrefixScope(const PrefixScope &) = delete;
  PrefixScope &operator=(const PrefixScope &) = delete;

  struct Region {
    std::string_view text;
    std::pair<std::string_view, bool> needles[32];  // needle (by address) -> found in text
    // For the number-word readers: where the first word no number reading knows starts
    // and ends (npos: none), found once; `words_read` says whether it was.
    bool words_read;
    size_t unknown_at, unknown_end;
    // Whether the text is ASCII (-1: not looked at yet) and then its ASCII lower case, which
    // a ShapeScope of a prefix shares instead of copying.
    int ascii;
    std::string lower;
  };
  // The region of the innermost scope when `s` is a prefix of it (the same bytes), else null.
  static Region *holding(std::string_view s) noexcept;

 private:
  // Filled in as the spans are read: mutable, so that a const scope is never written as const.
  mutable Region region_;
  Region *outer_;
};
bool is_ascii(std::string_view s) noexcept;
// The lower-cased text held by a ShapeScope for exactly this ASCII text, else nullopt.
std::optional<std::string_view> scoped_ascii_lower(std::string_view s) noexcept;
// For a piece of the lower-cased text a ShapeScope holds, the same bytes of the text it
// was made from; else nullopt.
std::optional<std::string_view> scoped_lower_source(std::string_view piece) noexcept;
bool is_upper_letter(char32_t c) noexcept;
std::string upper_first(std::string_view s);
std::string to_upper_ascii(std::string_view s);

inline bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
inline bool is_alpha(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_alnum(char c) noexcept { return is_digit(c) || is_alpha(c); }
bool all_digits(std::string_view s) noexcept;
// The first byte is compared inline: most texts the rules look at differ there.
inline bool starts_with(std::string_view s, std::string_view p) noexcept {
  return s.size() >= p.size() && (p.empty() || s[0] == p[0]) && s.compare(0, p.size(), p) == 0;
}
inline bool ends_with(std::string_view s, std::string_view p) noexcept {
  return s.size() >= p.size() && (p.empty() || s[s.size() - p.size()] == p[0]) &&
         s.compare(s.size() - p.size(), p.size(), p) == 0;
}
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);
std::string collapse_spaces(std::string_view s);

// Number widths: parse only when the value fits; overflow answers nullopt, never wraps.
std::optional<int64_t> parse_i64(std::string_view digits) noexcept;
std::optional<unsigned __int128> parse_u128(std::string_view digits) noexcept;
std::optional<uint32_t> parse_u32(std::string_view digits) noexcept;
std::string to_string_i128(__int128 v);

}  // namespace textnorm
