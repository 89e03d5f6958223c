// Roman numerals after a word that numbers a part ("Chapter IV"), a monarch's or pope's name
// ("Henry VIII"), a name and a family name ("John Smith III"), and years ("MCMXCIV").
#include "mod.hpp"

namespace textnorm::tn::en::roman {
namespace {
// Words that number a thing by its cardinal (Chicago 9.44, 9.66), the abbreviated ones with
// the word they are said as.
constexpr std::pair<std::string_view, std::string_view> KEYWORDS[] = {
    {"chapter", ""}, {"volume", ""}, {"part", ""}, {"book", ""}, {"act", ""}, {"scene", ""}, {"section", ""},
    {"article", ""}, {"phase", ""}, {"level", ""}, {"season", ""}, {"episode", ""}, {"war", ""},
    {"appendix", ""}, {"type", ""}, {"class", ""}, {"grade", ""}, {"stage", ""}, {"bowl", ""}, {"title", ""},
    {"mark", ""}, {"paragraph", ""}, {"fantasy", ""}, {"rocky", ""}, {"wrestlemania", ""}, {"vatican", ""}, {"tier", ""},
    {"division", ""}, {"annex", ""}, {"figure", ""}, {"plate", ""}, {"table", ""}, {"psalm", ""}, {"canto", ""},
    {"page", ""}, {"schedule", ""}, {"exhibit", ""}, {"lesson", ""}, {"unit", ""}, {"amendment", ""},
    {"symphony", ""}, {"movement", ""}, {"series", ""}, {"category", ""}, {"apollo", ""}, {"saturn", ""},
    {"auto", ""}, {"olympiad", ""}, {"council", ""}, {"congress", ""}, {"dynasty", ""}, {"round", ""},
    {"vol.", "volume"}, {"chap.", "chapter"}, {"ch.", "chapter"}, {"pt.", "part"}, {"sec.", "section"},
    {"art.", "article"}, {"fig.", "figure"}, {"bk.", "book"}, {"ep.", "episode"}, {"p.", "page"},
    {"pp.", "pages"}, {"mk", "mark"}, {"mk.", "mark"}, {"sch.", "schedule"}};
// Names that monarchs and popes reign under, after which a numeral of two letters or more
// is the ordinal ("Elizabeth II": Elizabeth second; "Henry V" may be the letter). A numeral after another capitalised word is a
// number in a name ("Apple II", "Street Fighter II").
constexpr std::string_view REGNAL[] = {
    "Adrian", "Afonso", "Albert", "Alexander", "Alexios", "Alfonso", "Amadeus", "Amenhotep", "Anastasius",
    "Anne", "Antiochus", "Baldwin", "Benedict", "Boleslaw", "Boniface", "Callixtus", "Carl", "Casimir",
    "Catherine", "Celestine", "Charles", "Christian", "Clement", "Constantine", "Cyrus", "Darius", "David",
    "Duarte", "Edmund", "Edward", "Elizabeth", "Eric", "Ernest", "Eugene", "Felipe", "Felix", "Ferdinand",
    "Francis", "Franz", "Frederick", "Friedrich", "George", "Gregory", "Gustav", "Gustavus", "Haakon",
    "Hadrian", "Harald", "Henri", "Henry", "Honorius", "Hussein", "Innocent", "Isabella", "Ivan", "James",
    "Joan", "Joanna", "John", "Joseph", "Juan", "Julius", "Karl", "Leo", "Leopold", "Louis", "Ludwig",
    "Manuel", "Margaret", "Margrethe", "Maria", "Martin", "Mary", "Matthias", "Maximilian",
    "Mehmed", "Michael", "Murad", "Napoleon", "Nicholas", "Olaf", "Olav", "Otto", "Paul", "Pedro", "Peter",
    "Philip", "Philippe", "Pius", "Ptolemy", "Rainier", "Ramesses", "Rama", "Richard", "Robert", "Rudolf",
    "Sancho", "Selim", "Sergius", "Sigismund", "Sixtus", "Stephen", "Suleiman", "Thutmose", "Umberto",
    "Urban", "Victor", "Vittorio", "Wilhelm", "Willem", "William"};

std::optional<int> roman_value(std::string_view r) {
  if (r.empty() || r.size() > 15) return std::nullopt;
  const auto val = [](char c) {
    switch (c) {
      case 'I': return 1; case 'V': return 5; case 'X': return 10; case 'L': return 50;
      case 'C': return 100; case 'D': return 500; case 'M': return 1000; default: return 0;
    }
  };
  int total = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const int v = val(r[i]);
    if (!v) return std::nullopt;
    const int next = i + 1 < r.size() ? val(r[i + 1]) : 0;
    total += v < next ? -v : v;
  }
  if (total <= 0 || total > 3999) return std::nullopt;
  // Accept only the canonical spelling of the value.
  static constexpr std::pair<int, std::string_view> SYMS[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string canon;
  int v = total;
  for (const auto &[n, s] : SYMS) while (v >= n) { canon += s; v -= n; }
  if (canon != r) return std::nullopt;
  return total;
}

bool capitalised(std::string_view w) {
  if (w.size() < 2 || !(w[0] >= 'A' && w[0] <= 'Z')) return false;
  for (size_t i = 1; i < w.size(); ++i) if (!(w[i] >= 'a' && w[i] <= 'z')) return false;
  return true;
}

// The words after which a single L, C, D or M is still a numeral.
bool numbers_far(std::string_view lowered) {
  for (std::string_view w : {"chapter", "chap.", "ch.", "volume", "vol.", "book", "bk.", "psalm", "canto"})
    if (lowered == w) return true;
  return false;
}

bool regnal(std::string_view w) {
  for (std::string_view n : REGNAL) if (w == n) return true;
  return false;
}
}  // namespace

Answer parse(std::string_view text) {
  // The last word is a numeral: anything else ends here, unsplit.
  const std::string_view t = trim(text);
  // A century by its numeral is its ordinal ("the XXI century" the twenty first century).
  if (ends_with(t, " century") && t.size() <= 16) {
    const std::string_view numeral = t.substr(0, t.size() - 8);
    if (numeral.size() >= 2 && numeral.find(' ') == std::string_view::npos)
      if (const auto v = roman_value(std::string(numeral)); v && *v <= 30)
        return number_to_ordinal_words(*v) + " century";
    return std::nullopt;
  }
  if (t.empty() || std::string_view("IVXLCDMivx").find(t.back()) == std::string_view::npos) return std::nullopt;
  const size_t n = count_words(t, 4);
  if (n > 3) return std::nullopt;
  const auto words = split_white(t);
  const std::string_view numeral = words.back();
  // A range of parts after a word that numbers them ("Chapters II-IV" chapters two to four,
  // "pp. iii–v"): both ends numerals of the same case, the first below the second.
  if (words.size() == 2) {
    const size_t hy = numeral.find('-'), dash = numeral.find("\u2013");
    const size_t at = hy != std::string_view::npos ? hy : dash;
    if (at != std::string_view::npos && at > 0) {
      const std::string_view a = numeral.substr(0, at), b = numeral.substr(at + (hy != std::string_view::npos ? 1 : 3));
      const bool low_a = a[0] >= 'a', low_b = !b.empty() && b[0] >= 'a';
      if (b.empty() || low_a != low_b) return std::nullopt;
      const auto canonical = [&](std::string_view r) -> std::optional<int> {
        if (low_a && r.find_first_not_of("ivxlc") != std::string_view::npos) return std::nullopt;
        return roman_value(low_a ? to_upper_ascii(r) : std::string(r));
      };
      const auto x = canonical(a), y = canonical(b);
      if (!x || !y || *x >= *y) return std::nullopt;
      static constexpr std::pair<std::string_view, std::string_view> PARTS[] = {
          {"chapters", ""}, {"volumes", ""}, {"parts", ""}, {"books", ""}, {"acts", ""}, {"scenes", ""},
          {"sections", ""}, {"articles", ""}, {"psalms", ""}, {"cantos", ""}, {"pages", ""}, {"titles", ""},
          {"phases", ""}, {"levels", ""}, {"stages", ""}, {"seasons", ""}, {"episodes", ""}, {"appendices", ""},
          {"figures", ""}, {"plates", ""}, {"tables", ""}, {"lessons", ""}, {"units", ""}, {"amendments", ""},
          {"vols.", "volumes"}, {"chaps.", "chapters"}, {"chs.", "chapters"}, {"pts.", "parts"},
          {"secs.", "sections"}, {"arts.", "articles"}, {"figs.", "figures"}, {"pp.", "pages"}};
      const std::string low = ascii_lower(words[0]);
      for (const auto &[k, said] : PARTS)
        if (low == k)
          return std::string(said.empty() ? words[0] : said) + " " + number_to_words(*x) + " to " +
                 number_to_words(*y);
      return std::nullopt;
    }
  }
  // Lower-case numerals of i, v and x, two letters or more, only after a word that numbers
  // ("chapter xii", "page iv"; "type i" stays).
  const bool lower = numeral[0] >= 'a';
  if (lower && (numeral.size() < 2 || numeral.find_first_not_of("ivx") != std::string_view::npos))
    return std::nullopt;
  const auto value = roman_value(lower ? to_upper_ascii(numeral) : std::string(numeral));
  if (!value) return std::nullopt;
  if (words.size() == 1) {
    // A year written in numerals ("MCMXCIV", a film's copyright): an M and three letters or more.
    if (lower || numeral.size() < 4 || numeral[0] != 'M' || *value >= 3000) return std::nullopt;
    return year_to_words(static_cast<uint32_t>(*value));
  }
  const std::string_view before = words[words.size() - 2];
  if (words.size() == 2) {
    if (!lower && *value >= 1000 && (iequals_ascii(before, "copyright") || before == "\u00A9"))
      return std::string(before) + " " + year_to_words(static_cast<uint32_t>(*value));
    const std::string low = ascii_lower(before);
    for (const auto &[k, said] : KEYWORDS) {
      if (low != k) continue;
      // A single L, C, D or M is a letter ("Type C", "Class D", "Appendix C", "Part D") but
      // after the words that number a book's parts, which run that far ("Chapter L").
      if (numeral.size() == 1 && std::string_view("IVX").find(numeral[0]) == std::string_view::npos &&
          !numbers_far(low))
        return std::nullopt;
      return std::string(said.empty() ? before : said) + " " + number_to_words(*value);
    }
    // "Henry VIII", "Louis xiv": the ordinal.
    if (regnal(before)) {
      if (numeral.size() < 2) return std::nullopt;
      return std::string(before) + " " + number_to_ordinal_words(*value);
    }
    if (lower) return std::nullopt;
    // After another capitalised word a numeral of I, V and X of two letters or more is a
    // number in a name ("Apple II", "Street Fighter II"); a single letter is a letter
    // ("Malcolm X", "Vitamin C", "Then I left"), "IV" the drip ("an IV drip") and "XX" a
    // chromosome.
    if (capitalised(before) && numeral.size() >= 2 && numeral != "IV" && numeral != "XX" &&
        numeral.find_first_not_of("IVX") == std::string_view::npos)
      return std::string(before) + " " + number_to_words(*value);
    return std::nullopt;
  }
  // "John Smith III", "Robert Griffin III": a given name, a family name and II to IV, the
  // ordinal.
  if (lower || !regnal(words[0]) || !capitalised(before) || *value < 2 || *value > 4) return std::nullopt;
  return std::string(words[0]) + " " + std::string(before) + " " + number_to_ordinal_words(*value);
}
}  // namespace textnorm::tn::en::roman
