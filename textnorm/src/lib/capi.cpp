// The twelve C entries. Every entry is a barrier: nothing unwinds across it.
#include <textnorm.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "../custom_rules/custom_rules.hpp"
#include "../fst/fst.hpp"
#include "normalize.hpp"

namespace {
using textnorm::valid_utf8;

std::optional<std::string_view> arg(const char *p) noexcept {
  if (!p) return std::nullopt;
  const std::string_view s(p);
  if (!valid_utf8(s)) return std::nullopt;
  return s;
}

// Hands an owned text to the caller; a text with an inner NUL cannot be expressed.
char *give(const std::string &s) noexcept {
  if (std::memchr(s.data(), 0, s.size())) return nullptr;
  char *out = static_cast<char *>(std::malloc(s.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, s.data(), s.size());
  out[s.size()] = '\0';
  return out;
}

template <typename F>
char *text_entry(const char *text, F &&f) noexcept {
  const auto t = arg(text);
  if (!t) return nullptr;
  try {
    return give(f(*t));
  } catch (...) {
    // Out of memory or an internal fault: the caller keeps its own text.
    return nullptr;
  }
}
}  // namespace

extern "C" {

char *textnorm_itn_normalize(const char *text) noexcept {
  return text_entry(text, [](std::string_view t) { return textnorm::itn_normalize(t, false); });
}

char *textnorm_itn_normalize_sentence(const char *text) noexcept {
  return text_entry(text, [](std::string_view t) { return textnorm::itn_normalize_sentence(t, 16, false, false); });
}

char *textnorm_itn_normalize_sentence_with_options(const char *text, int32_t cardinal_first, uint32_t max_span,
                                                   int32_t protect_second) noexcept {
  return text_entry(text, [&](std::string_view t) {
    return textnorm::itn_normalize_sentence(t, max_span == 0 ? 16 : max_span, cardinal_first != 0,
                                            protect_second != 0);
  });
}

char *textnorm_tn_normalize(const char *text) noexcept {
  return text_entry(text, [](std::string_view t) { return textnorm::tn_normalize(t); });
}

char *textnorm_tn_normalize_sentence(const char *text) noexcept {
  return text_entry(text, [](std::string_view t) { return textnorm::tn_normalize_sentence(t, 16); });
}

char *textnorm_tn_normalize_lang(const char *text, const char *lang) noexcept {
  const auto code = arg(lang);
  if (!code || code->size() != 2) return nullptr;
  const auto t = arg(text);
  if (!t) return nullptr;
  try {
    // English has one reading, whichever road asks: its rules, as for running text.
    if (*code == "en") return give(textnorm::tn_normalize_sentence(*t, 16));
    auto r = textnorm::grammar::fst_normalize(*code, *t);
    return r ? give(*r) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

void textnorm_add_rule(const char *key, const char *replacement) noexcept {
  const auto k = arg(key), r = arg(replacement);
  if (!k || !r) return;
  try {
    textnorm::custom_rules::add_rule(*k, *r);
  } catch (...) {
  }
}

bool textnorm_remove_rule(const char *key) noexcept {
  const auto k = arg(key);
  if (!k) return false;
  try {
    return textnorm::custom_rules::remove_rule(*k);
  } catch (...) {
    return false;
  }
}

void textnorm_clear_rules(void) noexcept {
  try {
    textnorm::custom_rules::clear_rules();
  } catch (...) {
  }
}

size_t textnorm_rule_count(void) noexcept {
  try {
    return textnorm::custom_rules::rule_count();
  } catch (...) {
    return 0;
  }
}

void textnorm_free_string(char *text) noexcept { std::free(text); }

const char *textnorm_version(void) noexcept {
  static constexpr char VERSION[] = "0.3.0";
  return VERSION;
}
}
