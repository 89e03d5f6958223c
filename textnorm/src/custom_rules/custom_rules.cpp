#include "custom_rules.hpp"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace textnorm::custom_rules {
namespace {
struct Rule {
  std::string key;
  std::string replacement;
};
struct RuleList {
  std::shared_mutex lock;
  std::vector<Rule> rules;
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
  for (Rule &rule : l.rules)
    if (rule.key == k) { rule.replacement = std::move(r); return; }
  l.rules.push_back({std::move(k), std::move(r)});
}

bool remove_rule(std::string_view key) {
  const std::string k = to_lower(key);
  RuleList &l = list();
  std::unique_lock g(l.lock);
  const size_t before = l.rules.size();
  std::erase_if(l.rules, [&](const Rule &r) { return r.key == k; });
  return l.rules.size() < before;
}

void clear_rules() {
  RuleList &l = list();
  std::unique_lock g(l.lock);
  l.rules.clear();
  l.rules.shrink_to_fit();
}

size_t rule_count() {
  RuleList &l = list();
  std::shared_lock g(l.lock);
  return l.rules.size();
}

Answer lookup_rule(std::string_view text) {
  const std::string lowered = to_lower(text);
  const std::string_view folded = trim(lowered);
  RuleList &l = list();
  std::shared_lock g(l.lock);
  for (const Rule &r : l.rules)
    if (r.key == folded) return r.replacement;
  return std::nullopt;
}
}  // namespace textnorm::custom_rules
