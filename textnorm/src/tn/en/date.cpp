// Dates: month names, numeric dates, decades, quarters, eras and years.
#include <algorithm>

#include "mod.hpp"

namespace textnorm::tn::en {
namespace {
constexpr std::string_view MONTHS[13] = {"",     "january", "february", "march",     "april",   "may",     "june",
                                          "july", "august",  "september", "october", "november", "december"};
constexpr std::pair<std::string_view, int> MONTH_FORMS[] = {
    {"jan", 1}, {"january", 1}, {"feb", 2}, {"february", 2}, {"mar", 3}, {"march", 3}, {"apr", 4},
    {"april", 4}, {"may", 5}, {"jun", 6}, {"june", 6}, {"jul", 7}, {"july", 7}, {"aug", 8}, {"august", 8},
    {"sep", 9}, {"sept", 9}, {"september", 9}, {"oct", 10}, {"october", 10}, {"nov", 11}, {"november", 11},
    {"dec", 12}, {"december", 12}};
constexpr std::pair<std::string_view, std::string_view> DECADES[] = {
    {"ten", "tens"},       {"twenty", "twenties"}, {"thirty", "thirties"}, {"forty", "forties"},
    {"fifty", "fifties"},  {"sixty", "sixties"},   {"seventy", "seventies"}, {"eighty", "eighties"},
    {"ninety", "nineties"}, {"hundred", "hundreds"}, {"thousand", "thousands"}};

int month_from_name(std::string_view text) {
  std::string_view t = trim(text);
  while (!t.empty() && t.back() == '.') t.remove_suffix(1);
  const std::string l = ascii_lower(t);
  for (const auto &[f, m] : MONTH_FORMS) if (l == f) return m;
  return 0;
}

int day_from_text(std::string_view text) {
  std::string_view t = trim(text);
  for (std::string_view s : {"st", "nd", "rd", "th"})
    while (ends_with(t, s)) t.remove_suffix(2);
  const auto v = parse_u32(t);
  if (!v || *v < 1 || *v > 31 || t.size() > 2) return 0;
  return static_cast<int>(*v);
}

std::string day_ordinal_words(int d) { return number_to_ordinal_words(d); }

std::optional<std::string> decade_plural(std::string_view words) {
  const auto pieces = split_white(words);
  if (pieces.empty()) return std::nullopt;
  for (const auto &[w, p] : DECADES) {
    if (pieces.back() == w) {
      std::vector<std::string> out(pieces.begin(), pieces.end() - 1);
      out.emplace_back(p);
      return join(out, " ");
    }
  }
  return std::nullopt;
}

std::optional<std::string> numeric_year_to_words(std::string_view t) {
  if (!all_digits(t)) return std::nullopt;
  if (t.size() == 4) return year_to_words(*parse_u32(t));
  if (t.size() == 2) {
    if (t[0] == '0') return spell_digits(t);
    return number_to_words(*parse_u32(t));
  }
  return std::nullopt;
}

// "January 5, 2020", "Jan. 5th", "Sept 11 2001".
Answer month_name_date(std::string_view t, size_t words_up_to_4) {
  if (words_up_to_4 > 3) return std::nullopt;
  const auto words = split_white(t);
  if (words.size() < 2 || words.size() > 3) return std::nullopt;
  // (a comma after the month moves before the year: "January, 5 2020" january fifth, twenty twenty)
  std::string_view month = words[0];
  const bool month_comma = words.size() == 3 && ends_with(month, ",");
  if (month_comma) month.remove_suffix(1);
  const int m = month_from_name(month);
  if (!m) return std::nullopt;
  std::string_view day = words[1];
  const bool comma = ends_with(day, ",") || month_comma;
  if (ends_with(day, ",")) day.remove_suffix(1);
  // A month and a year ("Aug. 2020" august twenty twenty, "Sept 2019"): the month in full.
  if (words.size() == 2 && !comma && day.size() == 4 && all_digits(day))
    if (const uint32_t y = *parse_u32(day); y >= 1000 && y <= 2099)
      return std::string(MONTHS[m]) + " " + year_to_words(y);
  const int d = day_from_text(day);
  if (!d) return std::nullopt;
  std::string out = std::string(MONTHS[m]) + " " + day_ordinal_words(d);
  if (words.size() == 3) {
    const auto y = numeric_year_to_words(words[2]);
    if (!y || words[2].size() != 4) return std::nullopt;
    out += (comma ? ", " : " ") + *y;
  } else if (comma) {
    return std::nullopt;
  }
  return out;
}

// "5 January 2020", "5 January, 2020", "the 5th January".
Answer day_first_date(std::string_view t, size_t words_up_to_4) {
  if (words_up_to_4 > 4) return std::nullopt;
  auto words = split_white(t);
  bool the = false;
  if (!words.empty() && iequals_ascii(words[0], "the")) { the = true; words.erase(words.begin()); }
  if (words.size() < 2 || words.size() > 3) return std::nullopt;
  const int d = day_from_text(words[0]);
  if (!d) return std::nullopt;
  std::string_view month = words[1];
  const bool comma = ends_with(month, ",");
  if (comma) month.remove_suffix(1);
  const int m = month_from_name(month);
  if (!m) return std::nullopt;
  std::string out = "the " + day_ordinal_words(d) + " of " + std::string(MONTHS[m]);
  if (words.size() == 3) {
    if (the || words[2].size() != 4) return std::nullopt;
    const auto y = numeric_year_to_words(words[2]);
    if (!y) return std::nullopt;
    out += (comma ? ", " : " ") + *y;
  } else if (comma) {
    return std::nullopt;
  }
  return out;
}

// A month and a day without a year ("12/31" december thirty first, "Due 4/15"): only where
// the day is one no fraction is written with (thirteen to thirty one, but sixteenths and
// twentieths, and twenty fourths, twenty fifths and thirtieths of fewer than four), so "3/4",
// "1/16" and "1/25" stay fractions.
Answer month_day(std::string_view t) {
  const size_t slash = t.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash > 2 || t.size() - slash - 1 != 2) return std::nullopt;
  const std::string_view a = t.substr(0, slash), b = t.substr(slash + 1);
  if (!all_digits(a) || !all_digits(b)) return std::nullopt;
  const uint32_t m = *parse_u32(a), d = *parse_u32(b);
  if (m < 1 || m > 12 || d < 13 || d > 31 || d == 16 || d == 20) return std::nullopt;
  if ((d == 24 || d == 25 || d == 30) && m < 4) return std::nullopt;  // ("1/25" one twenty fifth; "12/25")
  if ((m == 2 && d > 29) || ((m == 4 || m == 6 || m == 9 || m == 11) && d > 30)) return std::nullopt;
  return std::string(MONTHS[m]) + " " + day_ordinal_words(static_cast<int>(d));
}

// "2020-01-05", "01/05/2020", "13.05.2020", "Jan/5/2020", "5-Jan-2020".
Answer numeric_date(std::string_view t) {
  char sep = 0;
  for (char c : {'/', '-', '.'})
    if (t.find(c) != std::string_view::npos) { sep = c; break; }
  if (!sep || std::count(t.begin(), t.end(), sep) != 2) return std::nullopt;
  const auto f = split_on(t, sep);
  if (f.size() != 3) return std::nullopt;
  // Year first: YYYY-MM-DD.
  if (f[0].size() == 4 && all_digits(f[0])) {
    const auto m = parse_u32(f[1]);
    const int d = all_digits(f[2]) ? day_from_text(f[2]) : 0;
    if (!m || *m < 1 || *m > 12 || !d || f[1].size() > 2) return std::nullopt;
    return std::string(MONTHS[*m]) + " " + day_ordinal_words(d) + " " + year_to_words(*parse_u32(f[0]));
  }
  const auto y = numeric_year_to_words(f[2]);
  if (!y) return std::nullopt;
  if (const int m = month_from_name(f[0]); m) {
    const int d = all_digits(f[1]) ? day_from_text(f[1]) : 0;
    if (!d) return std::nullopt;
    return std::string(MONTHS[m]) + " " + day_ordinal_words(d) + " " + *y;
  }
  if (const int m = month_from_name(f[1]); m) {
    const int d = all_digits(f[0]) ? day_from_text(f[0]) : 0;
    if (!d) return std::nullopt;
    return "the " + day_ordinal_words(d) + " of " + std::string(MONTHS[m]) + " " + *y;
  }
  if (!all_digits(f[0]) || !all_digits(f[1]) || f[0].size() > 2 || f[1].size() > 2) return std::nullopt;
  const uint32_t a = *parse_u32(f[0]), b = *parse_u32(f[1]);
  // Month first, whatever the separator, unless the first field cannot be a month ("12.05.2019"
  // december fifth, as "12/05/2019"; "13.05.2020" the thirteenth of may).
  if (a >= 1 && a <= 12 && b >= 1 && b <= 31)
    return std::string(MONTHS[a]) + " " + day_ordinal_words(static_cast<int>(b)) + " " + *y;
  if (a >= 1 && a <= 31 && b >= 1 && b <= 12)
    return "the " + day_ordinal_words(static_cast<int>(a)) + " of " + std::string(MONTHS[b]) + " " + *y;
  return std::nullopt;
}

// A month's name and a day or a year joined by a hyphen, as a calendar or a table writes them
// ("Mar-17" march seventeenth, "Sept-5", "Dec-2019" december twenty nineteen).
Answer month_hyphen(std::string_view t) {
  const size_t hy = t.find('-');
  if (hy == std::string_view::npos || hy < 3 || hy > 10 || t.size() > 15) return std::nullopt;
  const int m = month_from_name(t.substr(0, hy));
  const std::string_view after = t.substr(hy + 1);
  if (!m || after.empty() || after.size() > 4 || !all_digits(after)) return std::nullopt;
  const uint32_t v = *parse_u32(after);
  if (after.size() == 4) {
    if (v < 1000 || v > 2099) return std::nullopt;
    return std::string(MONTHS[m]) + " " + year_to_words(v);
  }
  if (after.size() > 2 || v < 1 || v > 31) return std::nullopt;
  if ((m == 2 && v > 29) || ((m == 4 || m == 6 || m == 9 || m == 11) && v > 30)) return std::nullopt;
  return std::string(MONTHS[m]) + " " + day_ordinal_words(static_cast<int>(v));
}

Answer decade(std::string_view t) {
  // A year cut to its last two digits ("class of '99", "in '05" oh five).
  if (starts_with(t, "'") && t.size() == 3 && all_digits(t.substr(1)))
    return t[1] == '0' ? "oh " + number_to_words(t[2] - '0') : number_to_words(*parse_u32(t.substr(1)));
  if (starts_with(t, "'") && t.size() == 4 && all_digits(t.substr(1, 2)) && t[2] == '0' && t[3] == 's')
    return decade_plural(number_to_words(*parse_u32(t.substr(1, 2))));
  // A decade or an age by its tens alone, without the apostrophe or with a typographic one
  // ("the 90s", "in her 40s", "the \u201980s": nineties, forties, eighties).
  if (starts_with(t, "\u2019") && t.size() == 6 && all_digits(t.substr(3, 2)) && t[4] == '0' && t[5] == 's')
    return decade_plural(number_to_words(*parse_u32(t.substr(3, 2))));
  if (t.size() == 3 && is_digit(t[0]) && t[0] >= '1' && t[1] == '0' && t[2] == 's')
    return decade_plural(number_to_words(*parse_u32(t.substr(0, 2))));
  std::string_view body = t;
  if (ends_with(body, " s")) body.remove_suffix(2);
  else if (ends_with(body, "s")) body.remove_suffix(1);
  else return std::nullopt;
  if (body.size() != 4 || !all_digits(body) || body[3] != '0') return std::nullopt;
  const uint32_t v = *parse_u32(body);
  if (v < 1000) return std::nullopt;
  return decade_plural(year_to_words(v));
}

// A quarter of a year: its number, "Q" in either case, a space or none, and the year of two
// or four digits ("2Q24", "1q 20", "3Q2023": the third quarter of twenty twenty three).
Answer quarter(std::string_view t) {
  if (t.size() < 4 || !is_digit(t[0]) || (t[1] != 'Q' && t[1] != 'q')) return std::nullopt;
  std::string_view year = t.substr(2);
  if (!year.empty() && year[0] == ' ') year.remove_prefix(1);
  if ((year.size() != 2 && year.size() != 4) || !all_digits(year)) return std::nullopt;
  const int q = t[0] - '0';
  if (q < 1 || q > 4) return std::nullopt;
  return "the " + number_to_ordinal_words(q) + " quarter of " + year_to_words(*parse_u32(year));
}

Answer era(std::string_view t, size_t words_up_to_4) {
  if (words_up_to_4 != 2) return std::nullopt;
  const auto words = split_white(t);
  if (words.size() != 2 || words[0].size() > 4 || !all_digits(words[0])) return std::nullopt;
  const std::string e = ascii_lower(words[1]);
  std::string_view word;
  if (e == "bc" || e == "b.c." || e == "b.c") word = "BC";
  else if (e == "ad" || e == "a.d." || e == "a.d") word = "AD";
  else if (e == "ce" || e == "c.e.") word = "CE";
  else return std::nullopt;
  return year_to_words(*parse_u32(words[0])) + " " + std::string(word);
}
}  // namespace

namespace {
// A range of weekdays written short ("Mon.\u2013Fri." Monday to Friday, "Mon-Sat").
Answer weekday_range(std::string_view t) {
  const size_t hy = t.find('-'), dash = t.find("\u2013");
  const size_t at = hy != std::string_view::npos ? hy : dash;
  if (at == std::string_view::npos || at < 3 || t.size() > 16) return std::nullopt;
  static constexpr std::pair<std::string_view, std::string_view> DAYS[] = {
      {"Mon", "Monday"}, {"Tue", "Tuesday"}, {"Tues", "Tuesday"}, {"Wed", "Wednesday"}, {"Thu", "Thursday"},
      {"Thur", "Thursday"}, {"Thurs", "Thursday"}, {"Fri", "Friday"}, {"Sat", "Saturday"}, {"Sun", "Sunday"}};
  const auto day = [&](std::string_view w) -> std::string_view {
    if (!w.empty() && w.back() == '.') w.remove_suffix(1);
    for (const auto &[k, v] : DAYS)
      if (w == k) return v;
    return {};
  };
  const std::string_view a = day(t.substr(0, at)), b = day(t.substr(at + (hy != std::string_view::npos ? 1 : 3)));
  if (a.empty() || b.empty() || a == b) return std::nullopt;
  return std::string(a) + " to " + std::string(b);
}
}  // namespace

namespace date {
Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  if (t[0] >= 'M' && t[0] <= 'W')
    if (auto r = weekday_range(t)) return r;
  // Word count, counted no further than five: the shapes that need few words look at it.
  const size_t n = count_words(t, 4);
  if (n > 4) return std::nullopt;  // no shape below takes five words
  // (a quarter after "the" says it once: "the 3Q19 results" the third quarter of nineteen)
  if ((n == 2 || n == 3) && (starts_with(t, "the ") || starts_with(t, "The ")))
    if (auto a = quarter(t.substr(4))) return std::string(t.substr(0, 3)) + a->substr(3);
  if (auto a = month_name_date(t, n)) return a;
  if (auto a = day_first_date(t, n)) return a;
  for (auto *f : {numeric_date, decade, quarter, month_day, month_hyphen})
    if (auto a = f(t)) return a;
  if (auto a = era(t, n)) return a;
  // A plain year of four digits, 1000 to 2099.
  if (t.size() == 4 && all_digits(t)) {
    const uint32_t v = *parse_u32(t);
    if (v >= 1000 && v <= 2099) return year_to_words(v);
  }
  return std::nullopt;
}
}  // namespace date
}  // namespace textnorm::tn::en
