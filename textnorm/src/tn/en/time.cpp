// Clock times: H:MM, H:MM:SS, am/pm, time zones.
#include "mod.hpp"

namespace textnorm::tn::en::time {
namespace {
constexpr std::pair<std::string_view, std::string_view> ZONES[] = {
    {"e.s.t", "EST"}, {"p.s.t", "PST"}, {"c.s.t", "CST"}, {"m.s.t", "MST"}, {"g.m.t", "GMT"}, {"u.t.c", "UTC"},
    {"est", "EST"},   {"pst", "PST"},   {"cst", "CST"},   {"mst", "MST"},   {"gmt", "GMT"},   {"utc", "UTC"}};
constexpr std::pair<std::string_view, std::string_view> HALVES[] = {
    {"a.m.", "AM"}, {"p.m.", "PM"}, {"a.m", "AM"}, {"p.m", "PM"}, {"am", "AM"}, {"pm", "PM"}};

std::string w(uint32_t n) { return number_to_words(n); }

std::string clock_words(uint32_t h, uint32_t m, bool say_oclock) {
  if (m == 0) return say_oclock ? w(h) + " o'clock" : w(h);
  if (m < 10) return w(h) + " oh " + w(m);
  return w(h) + " " + w(m);
}

// Strips a suffix (case-insensitive) from the end of t when present.
bool take_suffix(std::string_view &t, std::string_view suffix) {
  if (t.size() < suffix.size()) return false;
  if (!iequals_ascii(t.substr(t.size() - suffix.size()), suffix)) return false;
  t = trim(t.substr(0, t.size() - suffix.size()));
  return true;
}

std::string unit(uint32_t n, std::string_view one) {
  return w(n) + " " + std::string(one) + (n == 1 ? "" : "s");
}
}  // namespace

Answer parse(std::string_view text) {
  std::string_view t = trim(text);
  // At most three fields of two digits and their separators, a zone and a half of the day:
  // more printable ASCII than that is no time.
  // The first field is digits, and zones and halves are only taken off the end.
  if (t.empty() || !is_digit(t[0])) return std::nullopt;
  size_t solid = 0;
  for (char c : t)
    if ((solid += c > ' ' && static_cast<unsigned char>(c) < 0x80) > 17) return std::nullopt;
  std::string zone, half;
  for (const auto &[k, z] : ZONES) {
    if (t.size() > k.size() && take_suffix(t, k)) { zone = z; break; }
  }
  for (const auto &[k, h] : HALVES) {
    if (t.size() > k.size() && take_suffix(t, k)) { half = h; break; }
  }
  if (!zone.empty() && half.empty() && t.find(':') == std::string_view::npos) return std::nullopt;
  if (t.empty()) return std::nullopt;
  // Split into numeric fields at ':' (or '.' when a half of the day is given).
  std::vector<std::string_view> fields;
  const char sep = t.find(':') != std::string_view::npos ? ':' : (!half.empty() ? '.' : ':');
  for (std::string_view f : split_on(t, sep)) fields.push_back(trim(f));
  if (fields.size() > 3) return std::nullopt;
  std::vector<uint32_t> v;
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string_view f = fields[i];
    // (a minute of one digit is that minute: "1:2" one oh two, "7.5 pm" seven oh five PM)
    if (f.empty() || f.size() > 2) return std::nullopt;
    const auto n = parse_u32(f);
    if (!n) return std::nullopt;
    v.push_back(*n);
  }
  if (v.size() == 1 && half.empty()) return std::nullopt;
  if (v[0] > 23 && !(half.empty() ? false : v[0] <= 23)) return std::nullopt;
  if (v.size() >= 2 && v[1] > 59) return std::nullopt;
  if (v.size() == 3 && v[2] > 59) return std::nullopt;
  std::string words;
  if (v.size() == 3) {
    words = unit(v[0], "hour") + " " + unit(v[1], "minute") + " and " + unit(v[2], "second");
  } else {
    words = clock_words(v[0], v.size() == 2 ? v[1] : 0, half.empty());
  }
  if (!half.empty()) words += " " + half;
  if (!zone.empty()) words += " " + zone;
  return words;
}
}  // namespace textnorm::tn::en::time
