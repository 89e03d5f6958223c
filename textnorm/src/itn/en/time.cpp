// Spoken clock times: past/to, o'clock, meridiem markers and zones.
// Cuts are made by byte counts of ASCII matches; the lower text is lower-cased on ASCII
// letters only so that its byte offsets always equal those of the given text.
#include "mod.hpp"

namespace textnorm::itn::en::time {
namespace {
std::optional<int64_t> num(std::string_view t) {
  const auto v = parse_cardinal_words(t);
  if (!v) return std::nullopt;
  return static_cast<int64_t>(*v);
}

std::string pad2(int64_t v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::string format_time(int64_t h, int64_t m, const std::string &marker, const std::string &zone) {
  std::string out = pad2(h) + ":" + pad2(m);
  if (!marker.empty()) out += " " + marker;
  if (!zone.empty()) out += " " + zone;
  return out;
}

std::string_view strip_leading(std::string_view t, std::string_view p) {
  while (starts_with(t, p)) t.remove_prefix(p.size());
  return t;
}
std::string_view strip_trailing(std::string_view t, std::string_view s) {
  while (ends_with(t, s)) t.remove_suffix(s.size());
  return t;
}

int hour_word(std::string_view w, bool &two_digit) {
  static constexpr std::string_view H[] = {"one", "two", "three", "four", "five", "six",
                                           "seven", "eight", "nine", "ten", "eleven", "twelve"};
  for (int i = 0; i < 12; ++i)
    if (w == H[i]) { two_digit = i >= 9; return i + 1; }
  return 0;
}
}  // namespace

// Whether the text can take a shape `parse` reads: with a zone or meridiem at the end,
// "quarter ..." or "half past ..." first, "o'clock" last, " to " inside, or an hour word
// first in two or three words. Letters compare as their ASCII lower case, as in `parse`.
static bool may_be_time(std::string_view t) {
  static constexpr std::string_view ENDINGS[] = {
      "gmt", "g m t", "est", "e s t", "pst", "p s t", "cst", "c s t", "mst", "m s t", " am", " a m", " pm", " p m",
      " in the morning", " in the afternoon", " in the evening", "o'clock", "oclock", " o clock"};
  const char last = t.empty() ? 0 : static_cast<char>(t.back() | 0x20);
  if (last == 't' || last == 'm' || last == 'g' || last == 'n' || last == 'k')  // how the endings end
    for (std::string_view e : ENDINGS) if (iends_with_ascii(t, e)) return true;
  if (t.size() >= 8 && (iequals_ascii(t.substr(0, 8), "quarter ") || iequals_ascii(t.substr(0, 8), "half pas") ||
                        iequals_ascii(t.substr(0, 8), "a quarte")))
    return true;
  if (icontains_ascii(t, " to ")) return true;
  static constexpr std::string_view H[] = {"one", "two", "three", "four", "five", "six",
                                           "seven", "eight", "nine", "ten", "eleven", "twelve"};
  const WordShape w = word_shape(t);
  if (w.count < 2 || w.count > 3) return false;
  for (std::string_view h : H) if (iequals_ascii(w.first[0], h)) return true;
  return false;
}

Answer parse(std::string_view text) {
  std::string_view given = trim(text);
  if (!may_be_time(given)) return std::nullopt;
  const std::string lower_s = ascii_lower(given);
  std::string_view lower = lower_s;
  std::string zone, marker;
  // Zone.
  static constexpr std::string_view ZONES[] = {"g m t", "gmt", "e s t", "est", "p s t",
                                               "pst",   "c s t", "cst", "m s t", "mst"};
  for (std::string_view z : ZONES) {
    if (lower.size() < 3 || (lower.size() < 5 && z.size() == 5)) continue;
    if (!ends_with(lower, z)) continue;
    // A zone is a word of its own.
    if (lower.size() > z.size() && lower[lower.size() - z.size() - 1] != ' ') continue;
    zone = replace_all(given.substr(given.size() - z.size()), " ", "");
    lower = trim(lower.substr(0, lower.size() - z.size()));
    given = trim(given.substr(0, given.size() - z.size()));
    break;
  }
  // Meridiem.
  static constexpr std::string_view SHORT[] = {" a m", " am", " p m", " pm"};
  for (std::string_view f : SHORT) {
    if (lower.size() < 4 || !ends_with(lower, f)) continue;
    const std::string_view words = given.substr(given.size() - f.size());
    bool all_upper = true;
    for (char c : words) if (is_alpha(c) && !(c >= 'A' && c <= 'Z')) all_upper = false;
    const bool morning = f.find('a') != std::string_view::npos;
    marker = all_upper ? (morning ? "A.M." : "P.M.") : (morning ? "a.m." : "p.m.");
    lower = trim(lower.substr(0, lower.size() - f.size()));
    given = trim(given.substr(0, given.size() - f.size()));
    break;
  }
  if (marker.empty()) {
    static constexpr std::pair<std::string_view, std::string_view> LONG[] = {
        {" in the morning", "a.m."}, {" in the afternoon", "p.m."}, {" in the evening", "p.m."}};
    for (const auto &[f, m] : LONG) {
      if (!ends_with(lower, f) || lower.size() == f.size()) continue;
      marker = m;
      lower = trim(lower.substr(0, lower.size() - f.size()));
      given = trim(given.substr(0, given.size() - f.size()));
      break;
    }
  }
  // ("a quarter past three", "a quarter to five": the article is the quarter's)
  const std::string_view r = starts_with(lower, "a quarter ") ? lower.substr(2) : lower;
  const size_t n = r.size();
  const bool qualified = !marker.empty() || !zone.empty();
  const auto before = [](int64_t h) -> std::optional<int64_t> {
    // Hour 0 before "to" would give a negative hour: refused.
    if (h - 1 < 0) return std::nullopt;
    return h - 1 == 0 ? 12 : h - 1;
  };
  if (n >= 13 && starts_with(r, "quarter past "))
    if (auto h = num(strip_leading(r, "quarter past "))) return format_time(*h, 15, marker, zone);
  if (n >= 10 && starts_with(r, "half past "))
    if (auto h = num(strip_leading(r, "half past "))) return format_time(*h, 30, marker, zone);
  // (also "o clock" apart, as speech recognition writes it)
  if ((n >= 8 && (ends_with(r, " o'clock") || ends_with(r, " o clock"))) || (n >= 7 && ends_with(r, " oclock")))
    if (auto h = num(strip_trailing(strip_trailing(strip_trailing(r, " o'clock"), " oclock"), " o clock")))
      return format_time(*h, 0, marker, zone);
  const bool quarter_to = n >= 11 && starts_with(r, "quarter to ");
  if (quarter_to)
    if (auto h = num(strip_leading(r, "quarter to ")))
      if (auto b = before(*h)) return format_time(*b, 45, marker, zone);
  if (!quarter_to && r.find(" to ") != std::string_view::npos) {
    const size_t k = r.find(" to ");
    if (r.find(" to ", k + 1) == std::string_view::npos) {
      std::string_view minutes = r.substr(0, k);
      for (std::string_view u : {" min", " mins", " minute", " minutes"}) minutes = strip_trailing(minutes, u);
      // Minutes said before "to" without their word are five, ten, twenty or twenty five ("ten
      // to five" 04:50); other counts are a range ("three to four p m", "nine to five").
      const bool unit_said = minutes.size() != k;
      const auto said_to = [&](int64_t m) { return unit_said || m % 5 == 0; };
      if (auto h = num(r.substr(k + 4))) {
        if (auto m = num(minutes)) {
          // "zero to two" or "seventy to two" is no time of day.
          if (*m >= 1 && *m <= 59 && said_to(*m))
            if (auto b = before(*h)) return format_time(*b, 60 - *m, marker, zone);
        } else if (qualified) {
          const auto mw = split_white(minutes);
          if (mw.size() >= 2 && *h >= 1 && *h <= 24)
            if (auto m2 = num(mw.back()); m2 && *m2 >= 1 && *m2 <= 59 && said_to(*m2)) {
              const auto gw = split_white(given);
              std::vector<std::string> lead;
              for (size_t i = 0; i + 1 < mw.size(); ++i)
                lead.emplace_back(gw.size() > mw.size() - 1 ? gw[i] : mw[i]);
              return join(lead, " ") + " " + format_time(*h - 1 == 0 ? 12 : *h - 1, 60 - *m2, marker, zone);
            }
        }
      }
    }
  }
  const auto words = split_white(r);
  if (words.size() == 1 && qualified) {
    if (auto h = num(words[0]); h && *h >= 1 && *h <= 24) return format_time(*h, 0, marker, zone);
    return std::nullopt;
  }
  if (words.size() >= 2) {
    bool two_digit = false;
    const int hour = hour_word(words[0], two_digit);
    if (!hour) return std::nullopt;
    std::vector<std::string_view> mw(words.begin() + 1, words.end());
    std::optional<int64_t> m;
    static constexpr std::string_view TENS[] = {"twenty", "thirty", "forty", "fifty"};
    if (mw.size() == 1) {
      // Minutes under ten are said "oh five": "nine nine" is two digits of a run, no time.
      if (auto v = num(mw[0]); v && *v >= 10 && *v < 60) m = v;
    } else if (mw.size() == 2 && (mw[0] == "o" || mw[0] == "oh")) {
      if (auto v = num(mw[1]); v && *v >= 0 && *v < 10) m = v;
    } else if (mw.size() == 2) {
      bool tens = false;
      for (auto t : TENS) if (mw[0] == t) tens = true;
      const int unit = digit_word_value(mw[1]);
      if (tens && unit >= 1 && mw[1] != "o" && mw[1] != "oh")
        if (auto v = num(std::string(mw[0]) + " " + std::string(mw[1])); v && *v <= 59) m = v;
    }
    if (!m) return std::nullopt;
    if (two_digit && *m >= 10 && !qualified) return std::nullopt;
    return format_time(hour, *m, marker, zone);
  }
  return std::nullopt;
}
}  // namespace textnorm::itn::en::time
