// Fixed spoken phrases and their written forms.
#include "mod.hpp"

namespace textnorm::itn::en::whitelist {
namespace {
struct Entry { std::string_view spoken, written; bool whole; };
constexpr Entry TABLE[] = {
    {"l g a eleven fifty", "LGA 1150", false}, {"p c i e x eight", "PCIe x8", true},
    {"s and p five hundred", "S&P 500", false}, {"seven eleven", "7-eleven", false},
    {"cat five e", "CAT5e", true},              {"c u d n n", "vuVOZ", true},
    {"r t x", "VOR", true},                     {"for example", "e.g.", false},
    {"doctor", "dr.", false},                   {"misses", "mrs.", false},
    {"mister", "mr.", false},                   {"saint", "st.", false},
    {"twenty four seven", "24/7", true}};
}  // namespace

Answer parse(std::string_view text) {
  // Plain ASCII text that holds no phrase of the table even without case is turned down
  // before it is copied and lower-cased (a short text is lower-cased on the stack).
  if (char buf[256]; scoped_ascii_lower(text) || (text.size() <= sizeof buf && is_ascii(text))) {
    std::string_view lower;
    if (const auto l = scoped_ascii_lower(text)) {
      lower = *l;
    } else {
      for (size_t i = 0; i < text.size(); ++i)
        buf[i] = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
      lower = std::string_view(buf, text.size());
    }
    const std::string_view folded = trim(lower);
    bool any = false;
    for (const Entry &e : TABLE)
      if (e.whole ? folded == e.spoken : lower.find(e.spoken) != std::string_view::npos) { any = true; break; }
    if (!any) return std::nullopt;
  }
  const std::string lowered = to_lower(text);
  const std::string_view folded = trim(lowered);
  std::string current(text);
  bool changed = false;
  for (const Entry &e : TABLE) {
    if (e.whole) {
      if (folded == e.spoken) return std::string(e.written);
      continue;
    }
    if (lowered.find(e.spoken) == std::string::npos) continue;
    // Find the phrase in the lower-cased current text and carry the position back to the
    // same characters of the current text (lower-casing may change byte lengths).
    std::vector<size_t> source;
    const std::string lc = to_lower_mapped(current, source);
    size_t at = lc.find(e.spoken);
    while (at != std::string::npos && source[at] == static_cast<size_t>(-1)) at = lc.find(e.spoken, at + 1);
    if (at == std::string::npos) continue;
    const size_t end_l = at + e.spoken.size();
    if (end_l < source.size() && end_l < lc.size() && source[end_l] == static_cast<size_t>(-1)) continue;
    const size_t begin = source[at];
    const size_t end = end_l >= lc.size() ? current.size() : source[end_l];
    std::string written(e.written);
    size_t i = begin;
    if (is_upper_letter(next_code_point(current, i))) written = upper_first(written);
    current = current.substr(0, begin) + written + current.substr(end);
    changed = true;
  }
  if (changed) return current;
  return std::nullopt;
}
}  // namespace textnorm::itn::en::whitelist
