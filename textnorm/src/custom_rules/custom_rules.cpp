#include "custom_rules.hpp"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace textnorm::custom_rules {
namespace {
// Keys (lower-cased) to replacements; keys are unique.
struct RuleList {
  std::shared_mutex lock;
  std::unordered_map<std::string, std::string> rules;
};
RuleList &list() {
  // Created on first use, never released (a function-local static is initialised once,
  // concurrent first callers wait).
  static RuleList *l = new RuleList;
  return *l;
}
}  // namespace

void add_rule(std::string_view key, std::string_view replacement) {
  std::string k = to_lower(key);
  std::string r(replacement);
  RuleList &l = list();
  std::unique_lock g(l.lock);
  l.rules.insert_or_assign(std::move(k), std::move(r));
}

bool remove_rule(std::string_view key) {
  const std::string k = to_lower(key);
  RuleList &l = list();
  std::unique_lock g(l.lock);
  return l.rules.erase(k) > 0;
}

void clear_rules() {
  RuleList &l = list();
  std::unique_lock g(l.lock);
  std::unordered_map<std::string, std::string>().swap(l.rules);
}

size_t rule_count() {
  RuleList &l = list();
  std::shared_lock g(l.lock);
  return l.rules.size();
}

Answer lookup_rule(std::string_view text) {
  RuleList &l = list();
  std::shared_lock g(l.lock);
  if (l.rules.empty()) return std::nullopt;
  const std::string lowered = to_lower(text);
  const auto it = l.rules.find(std::string(trim(lowered)));
  if (it == l.rules.end()) return std::nullopt;
  return it->second;
}
}  // namespace textnorm::custom_rules
