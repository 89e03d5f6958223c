// Spoken street addresses: a house number, the street's name and its kind, an optional
// direction and unit ("one twenty three main street" -> "123 main street", "four fifty six
// elm avenue apartment three b" -> "456 elm avenue apartment 3B", "three fifty fifth avenue"
// -> "350 5th avenue"). The words are kept as said; only the numbers are written.
#include "mod.hpp"

namespace textnorm::itn::en::address {
namespace {
constexpr std::string_view KINDS[] = {"street", "avenue", "road", "boulevard", "drive", "lane", "court",
                                      "place", "way", "terrace", "parkway", "highway", "circle", "square",
                                      "trail", "plaza", "alley", "crescent", "close", "row", "pike",
                                      "turnpike", "expressway", "freeway"};
constexpr std::string_view DIRECTIONS[] = {"north", "south", "east", "west", "northeast", "northwest",
                                           "southeast", "southwest"};
constexpr std::string_view UNITS[] = {"apartment", "suite", "unit", "floor", "room", "apt"};
// Words that never name a street: they join the words of a sentence.
constexpr std::string_view STOPS[] = {"a", "an", "the", "and", "or", "of", "to", "at", "in", "on", "for",
                                      "by", "from", "with", "is", "are", "was", "were", "be", "it", "i",
                                      "you", "he", "she", "we", "they", "my", "your", "our", "their",
                                      "this", "that", "these", "those", "per", "times", "dollars", "dollar",
                                      "cents", "percent", "years", "year", "days", "minutes", "hours", "then",
                                      "than", "about", "some", "many", "more", "hundred", "thousand",
                                      "million", "point", "minus", "dash", "dot"};
constexpr std::string_view NUMBER_WORDS[] = {
    "zero", "oh", "o", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
    "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen",
    "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety", "hundred", "thousand"};

template <size_t N>
bool among(std::string_view w, const std::string_view (&list)[N]) {
  for (std::string_view x : list)
    if (w == x) return true;
  return false;
}
// As `among`, the word's ASCII letters compared without case.
template <size_t N>
bool among_ci(std::string_view w, const std::string_view (&list)[N]) {
  for (std::string_view x : list)
    if (iequals_ascii(w, x)) return true;
  return false;
}
bool is_number_word(std::string_view w) { return among(w, NUMBER_WORDS); }
bool is_letter(std::string_view w) { return w.size() == 1 && is_alpha(w[0]) && w != "o" && w != "a" && w != "i"; }

// A house or unit number said the ways people say them: digit by digit ("two two one"), in
// groups ("one twenty three", "twelve thirty four"), whole ("three hundred fifty", "sixteen
// hundred"), then an optional letter ("b": 221B).
std::optional<std::string> number_of(const std::vector<std::string_view> &words, size_t from, size_t to) {
  if (from >= to) return std::nullopt;
  std::string letter;
  if (to - from >= 2 && is_letter(words[to - 1])) {
    letter = static_cast<char>(words[to - 1][0] - 'a' + 'A');
    --to;
  }
  std::string said;
  for (size_t i = from; i < to; ++i) {
    if (!is_number_word(words[i])) return std::nullopt;
    said += (i > from ? " " : "") + std::string(words[i]);
  }
  // "oh" is a digit only inside a number ("one oh one"), never its first word.
  if (digit_word_value(words[from]) == 0) return std::nullopt;
  // With "hundred" or "thousand" only a number said whole ("sixteen hundred", "three hundred
  // fifty"); the lenient reader would add "one six hundred" up to 700.
  if ((said.find("hundred") != std::string::npos || said.find("thousand") != std::string::npos) &&
      !is_whole_number_words(said))
    return std::nullopt;
  const auto v = parse_cardinal_words_grouped(said);
  if (!v || *v <= 0 || *v > 999999) return std::nullopt;
  return to_string_i128(*v) + letter;
}

// A numbered road, box or unit said alone: "box forty five sixty seven" box 4567, "highway one
// oh one" highway 101, "route sixty six", "suite two hundred", "room two oh four".
Answer numbered(std::string_view text) {
  static constexpr std::string_view HEADS[] = {"box", "highway", "route", "interstate", "suite",
                                               "room", "apartment", "apt", "unit", "building"};
  const std::string_view given = trim(text);
  const size_t sp = given.find(' ');
  if (sp == std::string_view::npos || !among_ci(given.substr(0, sp), HEADS) || !is_ascii(given)) return std::nullopt;
  const std::string lower = ascii_lower(given);
  const std::vector<std::string_view> words = split_white(lower);
  if (words.size() < 2 || words.size() > 7) return std::nullopt;
  const auto n = number_of(words, 1, words.size());
  if (!n) return std::nullopt;
  return std::string(given.substr(0, sp)) + " " + *n;
}
}  // namespace

Answer parse(std::string_view text) {
  if (auto n = numbered(text)) return n;
  // A number word first, at least three words, and a kind of street, a direction or a unit's
  // number or letter last; plain ASCII text is checked before it is lower-cased and split.
  if (const WordShape s = word_shape(text); s.ascii) {
    if (s.count < 3) return std::nullopt;
    const std::string_view first = s.first[0], last = s.last;
    if (!among_ci(first, NUMBER_WORDS) || iequals_ascii(first, "oh") || iequals_ascii(first, "o") ||
        iequals_ascii(first, "zero"))
      return std::nullopt;
    const bool kind_last = among_ci(last, KINDS);
    if (!kind_last && !among_ci(last, DIRECTIONS) && !among_ci(last, NUMBER_WORDS) &&
        !(last.size() == 1 && is_alpha(last[0])))
      return std::nullopt;
    if (!kind_last) {
      // A direction or a unit comes after the kind of street.
      bool any = false;
      for (std::string_view k : KINDS) any = any || icontains_ascii(text, k);
      if (!any) return std::nullopt;
    }
  } else {
    return std::nullopt;  // addresses are read in plain ASCII text only
  }
  const std::string_view given = trim(text);
  const std::string lower = ascii_lower(given);
  const std::vector<std::string_view> words = split_white(lower);
  const std::vector<std::string_view> said = split_white(given);
  if (words.size() != said.size() || words.size() > 16) return std::nullopt;
  // The kind of street: the last word among KINDS, with one to three name words before it.
  size_t kind = words.size();
  for (size_t i = words.size(); i-- > 0;)
    if (among(words[i], KINDS)) { kind = i; break; }
  if (kind == words.size() || kind < 2) return std::nullopt;
  // After it: an optional direction, then an optional unit word and its number.
  size_t k = kind + 1;
  std::string after;
  if (k < words.size() && among(words[k], DIRECTIONS)) after += " " + std::string(said[k++]);
  if (k < words.size()) {
    if (!among(words[k], UNITS) || k + 1 >= words.size()) return std::nullopt;
    const auto unit = number_of(words, k + 1, words.size());
    if (!unit) {
      // A unit said by a letter alone ("apartment b").
      if (k + 2 != words.size() || !is_letter(words[k + 1])) return std::nullopt;
      after += " " + std::string(said[k]) + " " + static_cast<char>(words[k + 1][0] - 'a' + 'A');
    } else {
      after += " " + std::string(said[k]) + " " + *unit;
    }
  }
  // Before the kind: the house number, then the name: an optional direction and one to three
  // words, each an ordinary word or an ordinal ("fifth", "twenty first").
  // The longest house number first: "three hundred fifty fifth avenue" is 350 5th avenue.
  for (size_t split = kind - 1; split >= 1; --split) {
    const auto house = number_of(words, 0, split);
    if (!house) continue;
    size_t n = split;
    std::string name;
    if (n < kind && among(words[n], DIRECTIONS) && n + 1 < kind) name += " " + std::string(said[n++]);
    if (kind - n > 3 || kind == n) continue;
    // The name is an ordinal ("fifth", "twenty first") or plain words, no number words.
    const std::string name_words(given.substr(static_cast<size_t>(said[n].data() - given.data()),
                                              static_cast<size_t>(said[kind - 1].data() + said[kind - 1].size() -
                                                                  said[n].data())));
    // A tens word alone and a unit's ordinal are one ordinal ("forty second street" 42nd
    // street, no house 40; "three fifty fifth avenue" is still 350 5th avenue), and an
    // ordinal's scale belongs to the number before it ("one hundred and first street" 101st).
    static constexpr std::string_view TENS[] = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy",
                                                "eighty", "ninety"};
    static constexpr std::string_view UNIT_ORDINALS[] = {"first", "second", "third", "fourth", "fifth",
                                                         "sixth", "seventh", "eighth", "ninth"};
    if (split == 1 && among(words[0], TENS) && kind - n == 1 && among(words[n], UNIT_ORDINALS)) continue;
    if (words[n] == "hundred" || words[n] == "thousand" || words[n] == "and") continue;
    if (auto ord = ordinal::parse(name_words)) {
      name += " " + *ord;
    } else {
      bool plain = true;
      for (size_t i = n; i < kind && plain; ++i) {
        const std::string_view w = words[i];
        plain = w.size() >= 2 && !among(w, STOPS) && !is_number_word(w) && !among(w, KINDS) && !among(w, UNITS);
        for (char c : w) plain = plain && (is_alpha(c) || c == '\'' || c == '-');
      }
      if (!plain) continue;
      name += " " + name_words;
    }
    return *house + name + " " + std::string(said[kind]) + after;
  }
  return std::nullopt;
}
}  // namespace textnorm::itn::en::address
