// Custom replacement rules of the spoken-to-written direction: one process-wide list.
#pragma once
#include "../lib/text.hpp"

namespace textnorm::custom_rules {
void add_rule(std::string_view key, std::string_view replacement);
bool remove_rule(std::string_view key);
void clear_rules();
size_t rule_count();
// The replacement of the rule whose key equals the lower-cased, trimmed text.
Answer lookup_rule(std::string_view text);
}  // namespace textnorm::custom_rules
