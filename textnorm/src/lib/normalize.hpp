// The rule roads: one expression or a sentence, in both directions.
#pragma once
#include "text.hpp"

namespace textnorm {
std::string tn_normalize(std::string_view text);
std::string itn_normalize(std::string_view text, bool protect_second);

struct Token {
  std::string text;
  std::string separator;  // "" or " "
};
std::vector<Token> tokenize(std::string_view text);
void append_token(std::string &out, std::string_view separator, std::string_view text);

struct Ranked {
  std::string text;
  uint8_t rank;
};
std::optional<Ranked> tn_normalize_span(std::string_view span);
std::optional<Ranked> itn_normalize_span(std::string_view span, bool cardinal_first, bool protect_second);

std::string tn_normalize_sentence(std::string_view text, uint32_t span);
std::string itn_normalize_sentence(std::string_view text, uint32_t span, bool cardinal_first, bool protect_second);
}  // namespace textnorm
