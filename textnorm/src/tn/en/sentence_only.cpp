// Classes tried only inside sentences: US addresses, symbol tokens, alphanumeric codes.
#include <algorithm>
#include <span>
#include <utility>

#include "mod.hpp"

namespace textnorm::tn::en {

namespace address {
namespace {
constexpr std::pair<std::string_view, std::string_view> STREETS[] = {
    {"St", "Street"},  {"St.", "Street"}, {"Ave", "Avenue"}, {"Ave.", "Avenue"}, {"Rd", "Road"},
    {"Rd.", "Road"},   {"Blvd", "Boulevard"}, {"Blvd.", "Boulevard"}, {"Ln", "Lane"}, {"Ln.", "Lane"},
    {"Dr", "Drive"},   {"Dr.", "Drive"}, {"Ct", "Court"}, {"Ct.", "Court"}, {"Street", "Street"},
    {"Avenue", "Avenue"}, {"Road", "Road"}, {"Pkwy", "Parkway"}, {"Pkwy.", "Parkway"}, {"Hwy", "Highway"},
    {"Hwy.", "Highway"}, {"Pl", "Place"}, {"Pl.", "Place"}, {"Ter", "Terrace"}, {"Ter.", "Terrace"},
    {"Cir", "Circle"}, {"Cir.", "Circle"}, {"Sq", "Square"}, {"Sq.", "Square"}, {"Way", "Way"},
    {"Lane", "Lane"}, {"Drive", "Drive"}, {"Court", "Court"}, {"Boulevard", "Boulevard"}, {"Place", "Place"},
    {"Expy", "Expressway"}, {"Expy.", "Expressway"}, {"Fwy", "Freeway"}, {"Fwy.", "Freeway"}, {"Trl", "Trail"},
    {"Trl.", "Trail"}, {"Plz", "Plaza"}, {"Plz.", "Plaza"}, {"Aly", "Alley"}, {"Tpke", "Turnpike"},
    {"Pike", "Pike"}, {"Terrace", "Terrace"}, {"Parkway", "Parkway"}, {"Highway", "Highway"},
    {"Av", "Avenue"}, {"Av.", "Avenue"}, {"Hts", "Heights"}, {"Ctr", "Center"}, {"Ctr.", "Center"},
    {"Cres", "Crescent"}, {"Crk", "Creek"}, {"Xing", "Crossing"}, {"Jct", "Junction"}, {"Rdg", "Ridge"},
    {"Grv", "Grove"}, {"Cv", "Cove"}, {"Sta", "Station"}, {"Vw", "View"}, {"Ext", "Extension"},
    {"Circle", "Circle"}, {"Square", "Square"}, {"Trail", "Trail"}, {"Alley", "Alley"}, {"Plaza", "Plaza"},
    {"Freeway", "Freeway"}, {"Expressway", "Expressway"}, {"Turnpike", "Turnpike"}, {"Loop", "Loop"},
    {"Crescent", "Crescent"}, {"Row", "Row"}, {"Walk", "Walk"}, {"Path", "Path"}, {"Terr", "Terrace"},
    {"Terr.", "Terrace"}, {"Cswy", "Causeway"}, {"Mnr", "Manor"}, {"Gdns", "Gardens"}, {"Grn", "Green"},
    {"Brg", "Bridge"}, {"Vlg", "Village"}, {"Holw", "Hollow"}, {"Ests", "Estates"},
    {"Blf", "Bluff"}, {"Bnd", "Bend"}, {"Mdws", "Meadows"}, {"Spgs", "Springs"}, {"Crossing", "Crossing"},
    {"Cove", "Cove"}, {"Ridge", "Ridge"}, {"Run", "Run"}, {"Pass", "Pass"}, {"Commons", "Commons"}};
// Directions after a street ("Pennsylvania Ave NW").
constexpr std::pair<std::string_view, std::string_view> DIRECTIONS[] = {
    {"N", "North"}, {"S", "South"}, {"E", "East"}, {"W", "West"}, {"NE", "Northeast"}, {"NW", "Northwest"},
    {"SE", "Southeast"}, {"SW", "Southwest"}, {"N.", "North"}, {"S.", "South"}, {"E.", "East"}, {"W.", "West"},
    {"N.E.", "Northeast"}, {"N.W.", "Northwest"}, {"S.E.", "Southeast"}, {"S.W.", "Southwest"},
    {"North", "North"}, {"South", "South"}, {"East", "East"}, {"West", "West"}};
// The postal abbreviations of the states (USPS), said as the state's name.
constexpr std::pair<std::string_view, std::string_view> STATES[] = {
    {"AL", "Alabama"}, {"AK", "Alaska"}, {"AZ", "Arizona"}, {"AR", "Arkansas"}, {"CA", "California"},
    {"CO", "Colorado"}, {"CT", "Connecticut"}, {"DE", "Delaware"}, {"FL", "Florida"}, {"GA", "Georgia"},
    {"HI", "Hawaii"}, {"ID", "Idaho"}, {"IL", "Illinois"}, {"IN", "Indiana"}, {"IA", "Iowa"}, {"KS", "Kansas"},
    {"KY", "Kentucky"}, {"LA", "Louisiana"}, {"ME", "Maine"}, {"MD", "Maryland"}, {"MA", "Massachusetts"},
    {"MI", "Michigan"}, {"MN", "Minnesota"}, {"MS", "Mississippi"}, {"MO", "Missouri"}, {"MT", "Montana"},
    {"NE", "Nebraska"}, {"NV", "Nevada"}, {"NH", "New Hampshire"}, {"NJ", "New Jersey"}, {"NM", "New Mexico"},
    {"NY", "New York"}, {"NC", "North Carolina"}, {"ND", "North Dakota"}, {"OH", "Ohio"}, {"OK", "Oklahoma"},
    {"OR", "Oregon"}, {"PA", "Pennsylvania"}, {"RI", "Rhode Island"}, {"SC", "South Carolina"},
    {"SD", "South Dakota"}, {"TN", "Tennessee"}, {"TX", "Texas"}, {"UT", "Utah"}, {"VT", "Vermont"},
    {"VA", "Virginia"}, {"WA", "Washington"}, {"WV", "West Virginia"}, {"WI", "Wisconsin"}, {"WY", "Wyoming"},
    {"DC", "D C"}, {"PR", "Puerto Rico"},
    // The provinces of Canada (Canada Post).
    {"ON", "Ontario"}, {"QC", "Quebec"}, {"BC", "British Columbia"}, {"AB", "Alberta"}, {"MB", "Manitoba"},
    {"SK", "Saskatchewan"}, {"NS", "Nova Scotia"}, {"NB", "New Brunswick"}, {"NL", "Newfoundland and Labrador"},
    {"PE", "Prince Edward Island"}};
// Words that open a place's name, said in full ("Mt. Vernon": mount vernon, "St. Louis").
constexpr std::pair<std::string_view, std::string_view> NAME_OPENERS[] = {
    {"Mt", "mount"}, {"Mt.", "mount"}, {"Ft", "fort"}, {"Ft.", "fort"}, {"St", "saint"}, {"St.", "saint"},
    {"Pt", "point"}, {"Pt.", "point"}};
// Numbered roads: the kind of road, then its number in pairs as a house number is said
// ("Hwy 101": highway one oh one, "Route 66").
constexpr std::pair<std::string_view, std::string_view> ROADS[] = {
    {"Hwy", "highway"}, {"Hwy.", "highway"}, {"Highway", "highway"}, {"Rte", "route"}, {"Rte.", "route"},
    {"Rt.", "route"}, {"Route", "route"}, {"SR", "state route"}, {"Interstate", "interstate"}};
// Units inside a building.
constexpr std::pair<std::string_view, std::string_view> UNITS[] = {
    {"Apt", "apartment"}, {"Apt.", "apartment"}, {"Suite", "suite"}, {"Ste", "suite"}, {"Ste.", "suite"},
    {"Unit", "unit"}, {"Fl", "floor"}, {"Fl.", "floor"}, {"Rm", "room"}, {"Rm.", "room"}, {"Room", "room"},
    {"Bldg", "building"}, {"Bldg.", "building"}, {"Flr", "floor"}, {"Flr.", "floor"}, {"Ofc", "office"},
    {"Ofc.", "office"}, {"Dept", "department"}, {"Dept.", "department"}, {"Lot", "lot"}, {"Spc", "space"},
    {"Floor", "floor"}, {"Apartment", "apartment"}, {"Building", "building"}, {"Office", "office"},
};

// A house number in pairs from the right ("123" one twenty three, "1600" sixteen hundred,
// "12345" one twenty three forty five, "12000" twelve thousand).
std::string house_words(std::string_view digits) {
  if (digits.size() < 5) return year_to_words(*parse_u32(digits));
  const uint32_t v = *parse_u32(digits);
  if (v % 1000 == 0) return number_to_words(v / 1000) + " thousand";
  const std::string head = year_to_words(v / 100);
  const uint32_t r = v % 100;
  if (r == 0) return number_to_words(v / 1000) + " " + number_to_words(v / 100 % 10) + " hundred";
  return head + (r < 10 ? " oh " : " ") + number_to_words(r);
}

std::string_view lookup(std::span<const std::pair<std::string_view, std::string_view>> table, std::string_view w) {
  for (const auto &[k, v] : table) if (w == k) return v;
  return {};
}

// A unit's number: digits as a number, letters as written ("5B": five B, "#12" number twelve).
Answer unit_number(std::string_view w) {
  if (w.size() >= 2 && w[0] == '#') {
    auto n = unit_number(w.substr(1));
    return n ? std::optional<std::string>("number " + *n) : std::nullopt;
  }
  size_t i = 0;
  while (i < w.size() && is_digit(w[i])) ++i;
  if (i == 0 || i > 5) return std::nullopt;
  const std::string_view letters = w.substr(i);
  if (letters.size() > 2) return std::nullopt;
  for (char c : letters) if (!(c >= 'A' && c <= 'Z')) return std::nullopt;
  // Numbers of three digits and more as a house number is said ("Rm 204" room two oh four,
  // "Suite 1200" suite twelve hundred).
  std::string out = i >= 3 && w[0] != '0' ? house_words(w.substr(0, i)) : number_to_words(*parse_i64(w.substr(0, i)));
  for (char c : letters) { out += ' '; out += c; }
  return out;
}
// What follows `span` in the text the sentence reader looks at, when it is known (empty at
// the end of what it holds).
std::optional<std::string_view> following(std::string_view span) {
  const PrefixScope::Region *r = PrefixScope::holding(span);
  if (!r) return std::nullopt;
  return r->text.substr(span.size());
}

// "St" and "Dr" before a capitalised name are "saint" and "doctor" ("St. Louis", "Dr. Ruiz"),
// and so when nothing says what follows them.
bool name_follows(std::string_view span) {
  const auto rest = following(span);
  if (!rest) return true;
  std::string_view r = *rest;
  if (!r.empty() && r[0] == '.') r.remove_prefix(1);
  return r.size() >= 2 && r[0] == ' ' && r[1] >= 'A' && r[1] <= 'Z';
}

// A street named without a house number: one to three capitalised names or a numbered
// street's ordinal, the street type, a direction ("5th Ave" fifth avenue, "Elm St" Elm street,
// "Park Ave S" Park avenue south).
Answer street_alone(std::string_view t, const std::vector<std::string_view> &words) {
  if (words.size() < 2 || words.size() > 5) return std::nullopt;
  size_t last = words.size() - 1;
  const std::string_view direction = lookup(DIRECTIONS, words[last]);
  if (!direction.empty()) --last;
  if (last < 1 || last > 3) return std::nullopt;
  const std::string_view kind = words[last];
  const std::string_view street = lookup(STREETS, kind);
  if (street.empty()) return std::nullopt;
  const bool numbered = is_digit(words[0][0]);
  if (numbered && last != 1) return std::nullopt;
  const bool saint = kind == "St" || kind == "St.";
  const bool doctor = kind == "Dr" || kind == "Dr.";
  // (after a name these may open the next name; "Dr" after a name alone is as often the title)
  if ((saint || doctor) && direction.empty() && name_follows(t)) return std::nullopt;
  if (doctor && !numbered) return std::nullopt;
  std::vector<std::string> out;
  for (size_t i = 0; i < last; ++i) {
    const std::string_view w = words[i];
    if (numbered) {
      auto ordinal = en::ordinal::parse(w);
      if (!ordinal) return std::nullopt;
      out.emplace_back(*ordinal);
      continue;
    }
    const std::string_view opener = lookup(NAME_OPENERS, w);
    if (!opener.empty() && i + 1 < last) {
      out.emplace_back(opener);
      continue;
    }
    if (!(w[0] >= 'A' && w[0] <= 'Z') || (w.size() < 2 && i == 0)) return std::nullopt;
    for (char c : w) if (!is_alpha(c) && c != '\'' && c != '-') return std::nullopt;
    out.emplace_back(w);
  }
  out.emplace_back(street);
  if (!direction.empty()) out.emplace_back(direction);
  return join(out, " ");
}

// A numbered highway: "I-95" I ninety five, "US 101" U S one oh one, "County Rd 12" county
// road twelve, "State Route 1".
Answer numbered_road(const std::vector<std::string_view> &words) {
  const auto number = [](std::string_view n) -> Answer {
    if (n.empty() || n.size() > 4 || !all_digits(n) || n[0] == '0') return std::nullopt;
    return year_to_words(*parse_u32(n));
  };
  if (words.size() == 1 || words.size() == 2) {
    // "I-95", "I-5 North"
    const std::string_view w = words[0];
    if (w.size() >= 3 && w[0] == 'I' && w[1] == '-')
      if (auto n = number(w.substr(2))) {
        std::string out = "I " + *n;
        if (words.size() == 2) {
          const std::string_view d = lookup(DIRECTIONS, words[1]);
          if (d.empty() || words[1].size() < 4) return std::nullopt;
          out += " " + std::string(d);
        }
        return out;
      }
    if (words.size() == 1) return std::nullopt;
  }
  if (words.size() == 2 && (words[0] == "US" || words[0] == "U.S.")) {
    if (auto n = number(words[1])) return "U S " + *n;
    return std::nullopt;
  }
  if (words.size() == 3 && (words[0] == "County" || words[0] == "State" || words[0] == "Farm" ||
                            words[0] == "U.S." || words[0] == "US")) {
    static constexpr std::pair<std::string_view, std::string_view> KINDS[] = {
        {"Rd", "road"}, {"Rd.", "road"}, {"Road", "road"}, {"Route", "route"}, {"Rte", "route"},
        {"Rte.", "route"}, {"Hwy", "highway"}, {"Hwy.", "highway"}, {"Highway", "highway"}};
    const std::string_view kind = lookup(KINDS, words[1]);
    if (kind.empty()) return std::nullopt;
    const std::string head = words[0] == "U.S." || words[0] == "US" ? "U S" : ascii_lower(words[0]);
    if (auto n = number(words[2])) return head + " " + std::string(kind) + " " + *n;
  }
  return std::nullopt;
}
// What follows a street address after its comma, as a letter writes it: the city, the state
// by its name, a five-digit ZIP code digit by digit, a unit ("Apt 4"), each word else as
// written ("123 Main St, Springfield, IL 62704", "123 Main St,Apt 4"). Only the words of a
// place go with the address; anything else leaves the comma to the sentence.
Answer after_street(std::string_view rest) {
  std::string spaced;
  for (char c : rest) {
    if (c == ',') spaced += " , ";
    else spaced += c;
  }
  std::string out;
  bool unit = false;  // the word before was a unit's
  for (std::string_view w : split_white(spaced)) {
    const bool was_unit = std::exchange(unit, false);
    if (w == ",") {
      out += ',';
      continue;
    }
    out += ' ';
    if (const std::string_view state = lookup(STATES, w); !state.empty()) {
      out += state;
    } else if (w.size() == 5 && all_digits(w)) {
      out += spell_digits(w);
    } else if (w.size() == 10 && w[5] == '-' && all_digits(w.substr(0, 5)) && all_digits(w.substr(6))) {
      out += w;
    } else if (!lookup(UNITS, w).empty()) {
      unit = true;
      out += w;
    } else if (was_unit && unit_number(w)) {
      out += w;
    } else if (w[0] >= 'A' && w[0] <= 'Z') {
      for (char c : w) if (!is_alpha(c) && c != '-' && c != '\'') return std::nullopt;
      out += w;
    } else {
      return std::nullopt;
    }
  }
  if (out.size() < 2 || out[0] != ',') return std::nullopt;
  return out;
}
}  // namespace
Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  // A street address and its place after a comma; the street's type as an abbreviation with
  // no period ("123 N Main St, Springfield, IL 62704"; "123 Main Street, Suite 100" is read
  // piece by piece).
  if (is_digit(t[0]) && (is_alpha(t.back()) || is_digit(t.back())))
    if (const size_t comma = t.find(','); comma != std::string_view::npos) {
      const std::string_view street = trim(t.substr(0, comma));
      const std::string_view kind = street.substr(street.rfind(' ') + 1);
      static constexpr std::string_view ABBREVIATED[] = {"st",  "ave", "blvd", "rd",   "dr",  "ln", "ct",  "pl",
                                                         "cir", "way", "pkwy", "hwy", "expy", "sq", "trl", "ter"};
      const std::string low = ascii_lower(kind);
      bool abbreviated = false;
      for (std::string_view a : ABBREVIATED) abbreviated = abbreviated || low == a;
      if (abbreviated)
        if (auto head = parse(street))
          if (auto rest = after_street(t.substr(comma))) return *head + *rest;
    }
  // Every shape opens with a house number, a state or a unit: most spans are turned down here,
  // before any word is split off. The head ends at ASCII white space or at the first byte
  // outside ASCII: a first word with such a byte is no state or unit, and one that ends in
  // other White_Space (U+00A0) is then the head itself.
  size_t first_end = 0;
  while (first_end < t.size()) {
    const auto c = static_cast<unsigned char>(t[first_end]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D) || c >= 0x80) break;
    ++first_end;
  }
  const std::string_view head = t.substr(0, first_end);
  // "PO Box 123", "P.O. Box 4567": the letters apart, the box's number as a house number.
  if (head == "PO" || head == "P.O." || head == "P.O") {
    if (count_words(t, 3) != 3) return std::nullopt;
    const auto words = split_white(t);
    if (words[1] != "Box" && words[1] != "box" && words[1] != "BOX") return std::nullopt;
    if (!all_digits(words[2]) || words[2].empty() || words[2].size() > 5) return std::nullopt;
    return "P O box " + house_words(words[2]);
  }
  // "Springfield, IL", "St. Louis, MO 63101": a place of one to three capitalised words (a
  // word opening a name said in full), a comma and the state by its name, its ZIP code digit
  // by digit when one follows. ("OK" after a comma is more often the word: "Yes, OK".)
  {
    std::string_view place = t, zip;
    const size_t space = t.rfind(' ');
    if (space != std::string_view::npos && space + 1 < t.size() && is_digit(t[space + 1])) {
      zip = t.substr(space + 1);
      place = t.substr(0, space);
    }
    const bool zip_ok = zip.empty() || (zip.size() >= 5 && all_digits(zip.substr(0, 5)) &&
                                        (zip.size() == 5 || (zip.size() == 10 && zip[5] == '-' && all_digits(zip.substr(6)))));
    const size_t k = place.size();
    // The state by its name before the ZIP code ("Chicago, Illinois 60601"): the code digit by
    // digit, the words as written.
    if (zip_ok && !zip.empty()) {
      const size_t comma = place.rfind(", ");
      if (comma != std::string_view::npos && comma > 0 && count_words(place.substr(0, comma), 4) <= 3) {
        const std::string_view named = place.substr(comma + 2);
        bool state = false;
        for (const auto &[code, name] : STATES) {
          if (named.size() != name.size() || code == "DC") continue;
          state = state || named == name;
        }
        bool names = true;
        for (std::string_view w : split_white(place.substr(0, comma)))
          names = names && w.size() >= 2 && w[0] >= 'A' && w[0] <= 'Z';
        if (state && names) return std::string(place) + " " + spell_digits(zip);
      }
    }
    if (zip_ok && k >= 5 && place[k - 4] == ',' && place[k - 3] == ' ' && place.substr(k - 2) != "OK") {
      const std::string_view state = lookup(STATES, place.substr(k - 2));
      const auto names = split_white(place.substr(0, k - 4));
      bool ok = !state.empty() && !names.empty() && names.size() <= 3;
      // The codes that are also words ("Then, IN the end") follow no word that opens a
      // sentence.
      static constexpr std::string_view WORDLIKE[] = {"IN", "OR", "ME", "HI", "OH", "ON"};
      static constexpr std::string_view OPENING[] = {"Then", "Yes", "No", "And", "But", "So", "Well", "Oh",
                                                     "Now", "Here", "There", "Also", "Or", "Hey", "Hi", "Okay",
                                                     "Sure", "Please", "Thanks", "Look", "Listen", "Again"};
      for (std::string_view code : WORDLIKE)
        if (ok && place.substr(k - 2) == code && names.size() == 1)
          for (std::string_view o : OPENING) ok = ok && names[0] != o;
      std::vector<std::string> out;
      for (size_t i = 0; ok && i < names.size(); ++i) {
        const std::string_view w = names[i];
        const std::string_view opener = lookup(NAME_OPENERS, w);
        if (!opener.empty() && i + 1 < names.size()) {
          out.emplace_back(opener);
          continue;
        }
        ok = w.size() >= 2 && w[0] >= 'A' && w[0] <= 'Z';
        for (char c : w) ok = ok && (is_alpha(c) || c == '-' || c == '\'');
        out.emplace_back(w);
      }
      if (ok) {
        std::string said = join(out, " ") + ", " + std::string(state);
        if (!zip.empty()) said += " " + spell_digits(zip);
        return said;
      }
    }
  }
  // "25th Fl", "3rd Floor": a floor by its ordinal.
  if (head.size() >= 3 && is_digit(head[0]) && count_words(t, 3) == 2) {
    const auto words = split_white(t);
    static constexpr std::string_view FLOORS[] = {"Fl", "Fl.", "Flr", "Flr.", "Floor", "floor", "FL"};
    for (std::string_view f : FLOORS)
      if (words[1] == f)
        if (auto ord = en::ordinal::parse(words[0])) return *ord + " floor";
  }
  // "ZIP 90210", "ZIP code 94103-1234": the code digit by digit.
  if (iequals_ascii(head, "ZIP")) {
    const size_t n = count_words(t, 4);
    if (n < 2 || n > 4) return std::nullopt;
    const auto words = split_white(t);
    // "ZIP is 90210", "ZIP code is 90210"
    if (words[n - 2] == "is") {
      if (n == 4 && !iequals_ascii(words[1], "code")) return std::nullopt;
      const std::string_view zip = words.back();
      if (!(zip.size() == 5 && all_digits(zip))) return std::nullopt;
      return std::string(head) + (n == 4 ? " " + std::string(words[1]) : "") + " is " + spell_digits(zip);
    }
    if (n == 4) return std::nullopt;
    if (n == 3 && !iequals_ascii(words[1], "code")) return std::nullopt;
    const std::string_view zip = words.back();
    if (!(zip.size() >= 5 && all_digits(zip.substr(0, 5)) &&
          (zip.size() == 5 || (zip.size() == 10 && zip[5] == '-' && all_digits(zip.substr(6))))))
      return std::nullopt;
    return std::string(head) + (n == 3 ? " " + std::string(words[1]) : "") + " " + spell_digits(zip);
  }
  if ((head.size() >= 3 && head[0] == 'I' && head[1] == '-') || head == "US" || head == "U.S." ||
      head == "County" || head == "State" || head == "Farm") {
    if (count_words(t, 3) > 3) return std::nullopt;
    return numbered_road(split_white(t));
  }
  // A street named without a house number ("5th Ave", "Elm St", "Park Ave S").
  if (head.size() >= 2 && ((head[0] >= 'A' && head[0] <= 'Z') || (is_digit(head[0]) && is_alpha(head.back())))) {
    const size_t n = count_words(t, 6);
    if (n >= 2 && n <= 5) {
      const auto words = split_white(t);
      if (!lookup(STREETS, words[n - 1]).empty() || !lookup(DIRECTIONS, words[n - 1]).empty())
        if (auto a = street_alone(t, words)) return a;
    }
  }
  if (!is_digit(t[0])) {
    // "Hwy 101", "Route 66": the road, its number as a house number is said.
    const std::string_view road = lookup(ROADS, head);
    if (!road.empty()) {
      if (count_words(t, 3) != 2) return std::nullopt;
      const std::string_view number = split_white(t)[1];
      if (number.empty() || number.size() > 4 || !all_digits(number) || number[0] == '0') return std::nullopt;
      return std::string(road) + " " + year_to_words(*parse_u32(number));
    }
    const bool state = head.size() == 2 && head[0] >= 'A' && head[0] <= 'Z' && head[1] >= 'A' && head[1] <= 'Z';
    const bool unit = head.size() >= 2 && head.size() <= 9 && std::string_view("ASUFRBODL").find(head[0]) != std::string_view::npos;
    if (!state && !unit) return std::nullopt;
    if (lookup(STATES, head).empty() && lookup(UNITS, head).empty()) return std::nullopt;
  }
  const size_t n = count_words(t, 7);
  if (n < 2 || n > 6) return std::nullopt;
  const auto words = split_white(t);
  if (words.size() == 2) {
    // "CA 90028", "IL 62704-1234": the state by its name, the ZIP code digit by digit.
    const std::string_view state = lookup(STATES, words[0]);
    if (!state.empty()) {
      const std::string_view zip = words[1];
      const bool five = zip.size() >= 5 && all_digits(zip.substr(0, 5));
      if (five && (zip.size() == 5 || (zip.size() == 10 && zip[5] == '-' && all_digits(zip.substr(6)))))
        return std::string(state) + " " + spell_digits(zip);
      return std::nullopt;
    }
    // "Apt. 5B", "Suite 200": the unit, its number.
    const std::string_view unit = lookup(UNITS, words[0]);
    if (!unit.empty())
      if (auto num = unit_number(words[1])) return std::string(unit) + " " + *num;
    return std::nullopt;
  }
  // "123 Main St", "1600 Pennsylvania Ave NW": a house number, one or two capitalised names,
  // a street type, a direction.
  size_t last = words.size() - 1;
  const std::string_view direction = lookup(DIRECTIONS, words[last]);
  if (!direction.empty()) --last;
  if (last < 2 || last > 5) return std::nullopt;
  // The house number may end in one capital letter ("221B": two twenty one B).
  std::string_view house = words[0];
  const bool lettered = house.size() >= 2 && house.back() >= 'A' && house.back() <= 'Z';
  if (lettered) house.remove_suffix(1);
  if (!all_digits(house) || house.size() > 5) return std::nullopt;
  std::string_view street = lookup(STREETS, words[last]);
  // Typed in small letters, as a chat holds it ("123 main st", "45 oak ave"): the names in
  // small letters too, no word of a sentence among them, and no "dr" ("2 dr sedan").
  const bool small = street.empty() && words[last].size() >= 2 && words[last][0] >= 'a' && words[last][0] <= 'z' &&
                     words[last] != "dr" && words[last] != "dr.";
  if (small) {
    const std::string cap = upper_first(words[last]);
    street = lookup(STREETS, cap);
    static constexpr std::string_view SENTENCE_WORDS[] = {"a", "an", "the", "and", "or", "of", "to", "at", "in",
                                                          "on", "for", "by", "is", "are", "was", "my", "your",
                                                          "our", "per", "times", "more", "new", "old"};
    for (size_t i = 1; i < last && !street.empty(); ++i)
      for (std::string_view w : SENTENCE_WORDS)
        if (words[i] == w) street = {};
  }
  if (street.empty()) return std::nullopt;
  // The house number as a year is said, a zero said "zero" ("1905" nineteen zero five,
  // "12345" one hundred twenty three forty five).
  std::string number = year_to_words(*parse_u32(house));
  for (size_t at = 0; (at = number.find("oh", at)) != std::string::npos; at += 4)
    if ((at == 0 || number[at - 1] == ' ') && (at + 2 == number.size() || number[at + 2] == ' ')) number.replace(at, 2, "zero");
  std::vector<std::string> out{std::move(number)};
  if (lettered) out.emplace_back(words[0].substr(words[0].size() - 1));
  for (size_t i = 1; i < last; ++i) {
    // A direction before the name ("12 W 42nd St": west forty second street).
    if (i == 1 && last > 2) {
      const std::string_view before = lookup(DIRECTIONS, words[i]);
      if (!before.empty()) {
        out.emplace_back(before);
        continue;
      }
    }
    // A numbered street is its ordinal ("5th Ave": fifth avenue).
    if (is_digit(words[i][0])) {
      auto ordinal = en::ordinal::parse(words[i]);
      if (!ordinal) return std::nullopt;
      out.emplace_back(*ordinal);
      continue;
    }
    const std::string_view opener = lookup(NAME_OPENERS, words[i]);
    if (!opener.empty()) {
      out.emplace_back(opener);
      continue;
    }
    if (i > 1 && (words[i] == "Jr" || words[i] == "Jr.")) {
      out.emplace_back("junior");
      continue;
    }
    // A direction's letter in small letters before the name is a word of the name, as written
    // ("123 n Main St": one twenty three n Main Street).
    const bool small_direction = i == 1 && last > 2 && words[i].size() == 1 &&
                                 std::string_view("nsew").find(words[i][0]) != std::string_view::npos;
    if (!(words[i][0] >= 'A' && words[i][0] <= 'Z') && !small && !small_direction) return std::nullopt;
    for (char c : words[i]) if (!is_alpha(c)) return std::nullopt;
    out.emplace_back(words[i]);
  }
  out.emplace_back(street);
  if (!direction.empty()) out.emplace_back(direction);
  return join(out, " ");
}
}  // namespace address

namespace symbols {
namespace {
// Each symbol a token may hold, with its spoken name.
constexpr std::pair<char32_t, std::string_view> NAMES[] = {
    {U'#', "hash"},         {U'$', "dollar"},      {U'%', "percent"},   {U'&', "and"},
    {U'*', "asterisk"},     {U'+', "plus"},        {U'/', "slash"},     {U'=', "equal sign"},
    {U'@', "at"},           {U'^', "circumflex"},  {U'_', "underscore"}, {U'|', "vertical bar"},
    {U'~', "tilde"},        {0xA3, "pound"},       {0xA5, "yen"},       {0xA7, "section"},
    {0xA9, "copyright"},    {0xAE, "registered trademark"}, {0xB0, "degree"}, {0xBA, "degree"},
    {0x20A9, "won"},        {0x20AC, "euro"},      {0x2122, "trademark"}};

std::string_view name_of(char32_t c) {
  for (const auto &[k, v] : NAMES)
    if (k == c) return v;
  return {};
}
}  // namespace

// One token cut into letter runs (as written), digit runs (digit by digit) and symbols (by
// name): "R&D" R and D, "x^2" x circumflex two, "abc123" abc one two three.
Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  if (t.size() == 6 && iequals_ascii(t, "and/or")) return std::nullopt;
  std::vector<std::string> words;
  bool symbol = false, letters = false, digits = false, lower = false;
  for (size_t i = 0; i < t.size();) {
    size_t j = i;
    if (is_alpha(t[i])) {
      while (j < t.size() && is_alpha(t[j])) lower = lower || (t[j] >= 'a' && t[j] <= 'z'), ++j;
      words.emplace_back(t.substr(i, j - i));
      letters = true;
    } else if (is_digit(t[i])) {
      while (j < t.size() && is_digit(t[j])) ++j;
      words.push_back(spell_digits(t.substr(i, j - i)));
      digits = true;
    } else {
      const std::string_view name = name_of(next_code_point(t, j));
      if (name.empty()) return std::nullopt;  // white space and every unnamed mark too
      words.emplace_back(name);
      symbol = true;
    }
    i = j;
  }
  if (!symbol && !(letters && digits && lower)) return std::nullopt;
  std::string out = join(words, " ");
  if (out == t) return std::nullopt;
  return out;
}
}  // namespace symbols

namespace alphanumeric {
namespace {
// Symbols a code may hold, with their spoken names.
constexpr std::pair<std::string_view, std::string_view> CODE_SYMBOLS[] = {
    {"#", "hash"}, {"$", "dollar"}, {"%", "percent"}, {"&", "and"}, {"*", "asterisk"}, {"+", "plus"},
    {"=", "equals"}, {"@", "at"}, {"\u00A3", "pound"}, {"\u00A5", "yen"}, {"\u20A9", "won"}, {"\u20AC", "euro"}};

// The symbol at the start of `s`, if any.
const std::pair<std::string_view, std::string_view> *symbol_at(std::string_view s) {
  for (const auto &e : CODE_SYMBOLS)
    if (starts_with(s, e.first)) return &e;
  return nullptr;
}

// Appends one piece, a space before it unless the output is empty or ends in a separator.
void put(std::string &out, std::string_view piece) {
  if (!out.empty() && out.back() != '-' && out.back() != '/') out += ' ';
  out.append(piece);
}

// Letters as written, symbols by name, digit runs as a number or digit by digit: in a code
// that holds letters (`letters`) two digits or a round number as a number, others digit by
// digit.
bool read_segment(std::string_view seg, std::string &out, bool letters) {
  size_t i = 0;
  while (i < seg.size()) {
    size_t j = i;
    if (is_alpha(seg[i])) {
      while (j < seg.size() && is_alpha(seg[j])) ++j;
      put(out, seg.substr(i, j - i));
    } else if (is_digit(seg[i])) {
      while (j < seg.size() && is_digit(seg[j])) ++j;
      const std::string_view run = seg.substr(i, j - i);
      bool round = run.size() >= 3;
      for (size_t k = 1; k < run.size(); ++k) round = round && run[k] == '0';
      bool as_number;
      if (!letters) as_number = run.size() <= 4 && run[0] != '0';
      else as_number = run[0] != '0' && (run.size() <= 2 || round);
      if (as_number) {
        const auto v = parse_i64(run);
        if (!v) return false;
        put(out, number_to_words(*v));
      } else {
        put(out, spell_digits(run));
      }
    } else {
      const auto *sym = symbol_at(seg.substr(i));
      if (!sym) return false;
      j = i + sym->first.size();
      put(out, sym->second);
    }
    i = j;
  }
  return true;
}

// A version of three numbers or more apart by dots, or of two after a "v" ("2.1.3" two point
// one point three, "v2.0" version two point oh): each number whole, one opening with 0 digit
// by digit, a 0 alone "oh".
Answer version(std::string_view t) {
  const bool v = t[0] == 'v' || t[0] == 'V';
  if (v) t.remove_prefix(1);
  const auto parts = split_on(t, '.');
  if (parts.size() < (v ? 2u : 3u) || parts.size() > 4) return std::nullopt;
  std::vector<std::string> out;
  for (std::string_view p : parts) {
    if (p.empty() || p.size() > 3 || !all_digits(p)) return std::nullopt;
    out.push_back(p == "0" ? "oh" : p[0] == '0' ? spell_digits(p) : number_to_words(*parse_i64(p)));
  }
  return (v ? "version " : "") + join(out, " point ");
}
}  // namespace

namespace {
// Words after which a number names a model, a flight or a line, said in pairs as such names
// are ("Boeing 747" seven forty seven, "Flight 1549" fifteen forty nine, "Xbox 360").
constexpr std::string_view MODEL_WORDS[] = {"Boeing", "Flight", "flight", "Xbox", "Porsche", "Peugeot", "Nokia",
                                            "Windows", "Train", "train", "Bus", "bus", "Cessna", "Learjet",
                                            "Tupolev", "Embraer", "Pentium", "Opteron", "Galaxy", "Pixel"};
// Words after which a number is an identifier, said digit by digit once it has four digits
// or more ("ID 4521" ID four five two one, "SKU 10293", "PIN 1234", "No. 12345" number one two
// three four five from five digits).
constexpr std::string_view ID_WORDS[] = {"ID", "SKU", "PIN", "OTP", "CVV", "Acct", "Acct.", "Ref", "Ref.", "REF",
                                         "UPC", "EAN", "IMEI", "VIN", "SN", "S/N", "Invoice", "Tracking", "Serial",
                                         "Confirmation", "Policy", "Membership", "Account", "Customer", "Member",
                                         "ISBN", "ISSN", "PNR", "Booking", "Reference", "Claim", "Ticket"};

// Abbreviated words that number a part, said in full before its number ("p. 5" page five,
// "Fig. 3" figure three).
constexpr std::pair<std::string_view, std::string_view> PART_ABBREVIATIONS[] = {
    {"p.", "page"},     {"pp.", "pages"},      {"Fig.", "figure"}, {"fig.", "figure"},   {"Figs.", "figures"},
    {"Vol.", "volume"}, {"vol.", "volume"},    {"Ch.", "chapter"}, {"ch.", "chapter"},   {"Chap.", "chapter"},
    {"Sec.", "section"}, {"Eq.", "equation"},  {"eq.", "equation"}, {"Art.", "article"}, {"para.", "paragraph"},
    {"Para.", "paragraph"}, {"Pt.", "part"},   {"pt.", "part"},    {"Ex.", "exhibit"},   {"Tab.", "table"},
    {"Nos.", "numbers"}, {"nos.", "numbers"}, {"Ep.", "episode"}, {"ep.", "episode"},   {"Vols.", "volumes"},
    {"pg.", "page"},    {"Pg.", "page"},       {"pgs.", "pages"}};

// A listed word and a number after it, as above; absent for anything else.
// An identifier named with "is" or a colon between ("my PIN is 4321", "PIN: 4321", "zip code
// is 02139"): its digits one by one as after the word alone.
Answer named_identifier(std::string_view t) {
  const size_t a = t.find(' ');
  if (a == std::string_view::npos) return std::nullopt;
  // What stands between the word and its digits, kept as written (": " or " is ").
  std::string_view word = t.substr(0, a), rest = t.substr(a + 1), between = t.substr(a, 1);
  if (word.size() > 1 && word.back() == ':') {
    word.remove_suffix(1);
    between = t.substr(a - 1, 2);
  } else {
    const size_t b = rest.find(' ');
    if (b == std::string_view::npos || (rest.substr(0, b) != "is" && rest.substr(0, b) != "was")) return std::nullopt;
    between = t.substr(a, b + 2);
    rest = rest.substr(b + 1);
  }
  if (rest.size() < 4 || rest.size() > 18 || !all_digits(rest)) return std::nullopt;
  for (std::string_view w : ID_WORDS)
    if (word == w) return std::string(word) + std::string(between) + spell_digits(rest);
  return std::nullopt;
}

Answer named_number(std::string_view t) {
  if (auto named = named_identifier(t)) return named;
  const size_t sp = t.find(' ');
  if (sp == std::string_view::npos || sp > 12 || !is_alpha(t[0])) return std::nullopt;
  const std::string_view word = t.substr(0, sp), n = t.substr(sp + 1);
  if (n.empty() || n.size() > 18 || !all_digits(n)) return std::nullopt;
  for (const auto &[abbreviation, said] : PART_ABBREVIATIONS)
    if (word == abbreviation) {
      if (n.size() > 6 || n[0] == '0') return std::nullopt;
      return std::string(said) + " " + number_to_words(*parse_i64(n));
    }
  for (std::string_view w : MODEL_WORDS)
    if (word == w) {
      if (n.size() < 3 || n.size() > 4 || n[0] == '0') return std::nullopt;
      return std::string(word) + " " + year_to_words(*parse_u32(n));
    }
  if (word == "No." || word == "no.") {
    // "no. 5" written small is the same abbreviation; under five digits it is said as a number.
    if (n.size() < 5) return n[0] == '0' ? std::nullopt : Answer("number " + number_to_words(*parse_i64(n)));
    return "number " + spell_digits(n);
  }
  for (std::string_view w : ID_WORDS)
    if (word == w) {
      if (n.size() < 4) return std::nullopt;
      return std::string(word) + " " + spell_digits(n);
    }
  return std::nullopt;
}
}  // namespace

Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  if (auto named = named_number(t)) return named;
  // A handle ("@elonmusk" at elonmusk, "@jane_doe" at jane underscore doe).
  if (t[0] == '@' && t.size() >= 2 && t.size() <= 32) {
    std::string out = "at ";
    bool letter = false;
    for (char c : t.substr(1)) {
      if (c == '_') out += " underscore ";
      else if (is_alnum(c)) out += c;
      else return std::nullopt;
      letter = letter || is_alpha(c);
    }
    if (letter) return out;
  }
  // A fiscal year: "FY2024" F Y twenty twenty four, "FY24" F Y twenty four.
  if (t.size() >= 4 && t.size() <= 6 && t[0] == 'F' && t[1] == 'Y' && all_digits(t.substr(2)) &&
      (t.size() == 4 || t.size() == 6))
    return "F Y " + (t.size() == 6 ? year_to_words(*parse_u32(t.substr(2))) : number_to_words(*parse_i64(t.substr(2))));
  // A version after the name of a standard or a program ("USB 3.0" USB three point oh, "Python
  // 3.12" Python three point twelve, "HTTP/2" stays with its slash).
  if (const size_t sp = t.find(' '); sp != std::string_view::npos && sp + 3 < t.size() && is_digit(t[sp + 1])) {
    static constexpr std::string_view VERSION_WORDS[] = {"USB", "Web", "HTML", "HTTP", "Bluetooth", "CSS", "PHP",
                                                         "Python", "iOS", "Android", "macOS", "Linux", "Java",
                                                         "Ubuntu", "Debian", "Node", "Perl", "Ruby", "Rails",
                                                         "Firefox", "Chrome", "Kotlin", "Swift", "TLS", "SSL",
                                                         "OAuth", "IPv", "Qt", "GTK", "OpenGL", "DirectX"};
    const std::string_view word = t.substr(0, sp), number = t.substr(sp + 1);
    for (std::string_view w : VERSION_WORDS)
      if (word == w && number.find('.') != std::string_view::npos && number.find(' ') == std::string_view::npos)
        if (auto v = version("v" + std::string(number))) return std::string(word) + " " + v->substr(8);
  }
  // A model's capitals and a number of four digits, said in pairs as such names are ("RTX
  // 3090" RTX thirty ninety, "GTX 1080"); codes read out digit by digit are no model.
  // (three digits too, with capitals of two or three: "UA 857" UA eight fifty seven, "BMW 320")
  if (t.size() >= 6 && t.size() <= 7 && t[t.size() - 4] == ' ' && all_digits(t.substr(t.size() - 3)) &&
      t[t.size() - 3] != '0' && (t[t.size() - 2] != '0' || t.back() != '0')) {
    const std::string_view name = t.substr(0, t.size() - 4), n = t.substr(t.size() - 3);
    bool caps = name.size() >= 2;
    for (char c : name) caps = caps && c >= 'A' && c <= 'Z';
    static constexpr std::string_view DIGIT_CODES[] = {"PIN", "OTP", "ID", "SSN", "CVV", "EXT", "PO", "ZIP",
                                                       "US", "SR", "TV", "AM", "FM", "PM", "NO"};
    for (std::string_view c : DIGIT_CODES) caps = caps && name != c;
    if (caps) return std::string(name) + " " + year_to_words(*parse_u32(n));
  }
  if (t.size() >= 7 && t.size() <= 9 && t[t.size() - 5] == ' ') {
    const std::string_view name = t.substr(0, t.size() - 5), n = t.substr(t.size() - 4);
    bool caps = name.size() >= 2 && name.size() <= 4;
    for (char c : name) caps = caps && c >= 'A' && c <= 'Z';
    static constexpr std::string_view DIGIT_CODES[] = {"PIN", "OTP", "ID", "SSN", "CVV", "EXT", "ACCT", "PO", "ZIP"};
    for (std::string_view c : DIGIT_CODES) caps = caps && name != c;
    if (caps && all_digits(n) && n[0] != '0') return std::string(name) + " " + year_to_words(*parse_u32(n));
  }
  // An ordinal written with its ending before a hyphen and a word is the compound's first
  // part ("3rd-place" third-place, "21st-century", "2nd-hand").
  if (const size_t hy = t.find('-'); hy != std::string_view::npos && hy >= 3 && hy + 1 < t.size() &&
                                     is_digit(t[0]) &&
                                     std::all_of(t.begin() + static_cast<std::ptrdiff_t>(hy) + 1, t.end(),
                                                 [](char c) { return is_alpha(c) || c == '-'; }))
    if (auto o = ordinal::parse(t.substr(0, hy))) return *o + std::string(t.substr(hy));
  // A decimal after a word and a hyphen is read, the word as written ("size-2.5" size-two
  // point five).
  if (const size_t hy = t.find('-'); hy != std::string_view::npos && hy >= 2 && hy + 3 < t.size() &&
                                     std::all_of(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(hy),
                                                 [](char c) { return is_alpha(c); })) {
    const std::string_view n = t.substr(hy + 1);
    const size_t dot = n.find('.');
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < n.size() && all_digits(n.substr(0, dot)) &&
        all_digits(n.substr(dot + 1)))
      if (auto d = decimal::parse(n)) return std::string(t.substr(0, hy + 1)) + *d;
  }
  if ((is_digit(t[0]) || ((t[0] == 'v' || t[0] == 'V') && t.size() > 1 && is_digit(t[1]))) &&
      t.find('.') != std::string_view::npos && is_digit(t.back()))
    return version(t);
  // Video modes: "1080p" ten eighty p, "720p", "4320p".
  if (t.size() >= 4 && t.size() <= 5 && (t.back() == 'p' || t.back() == 'i')) {
    const std::string_view n = t.substr(0, t.size() - 1);
    for (std::string_view mode : {"480", "576", "720", "1080", "1440", "2160", "4320"})
      if (n == mode) return year_to_words(*parse_u32(n)) + " " + t.back();
  }
  // Only letters, digits, separators and the symbols above; at least one digit.
  bool digit = false;
  size_t chars = 0;
  for (size_t i = 0; i < t.size(); ++chars) {
    if (is_alnum(t[i]) || t[i] == '-' || t[i] == '/') {
      digit = digit || is_digit(t[i]);
      ++i;
    } else if (const auto *sym = symbol_at(t.substr(i))) {
      i += sym->first.size();
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  // "A1", "B2", "XYZ0": capitals and a final 0, 1 or 2 are no code.
  if (chars > 1 && (t.back() == '0' || t.back() == '1' || t.back() == '2')) {
    bool capitals = true;
    for (size_t i = 0; i + 1 < t.size(); ++i) capitals = capitals && t[i] >= 'A' && t[i] <= 'Z';
    if (capitals) return std::nullopt;
  }
  // Rate: "5/a" -> "five per A".
  if (const size_t slash = t.find('/'); slash != std::string_view::npos && slash > 0 && all_digits(t.substr(0, slash)) &&
                                        t.size() == slash + 2 && is_alpha(t[slash + 1])) {
    const auto v = parse_i64(t.substr(0, slash));
    if (!v) return std::nullopt;
    const char letter = t[slash + 1] >= 'a' ? static_cast<char>(t[slash + 1] - 32) : t[slash + 1];
    return number_to_words(*v) + " per " + letter;
  }
  // A model's letters and a number of three digits, said in pairs as such names are ("F-150"
  // F one fifty, "A320", "UA123").
  {
    size_t k = 0;
    while (k < t.size() && t[k] >= 'A' && t[k] <= 'Z') ++k;
    const size_t letters_end = k;
    if (k < t.size() && t[k] == '-') ++k;
    const std::string_view n = t.substr(k);
    if (letters_end >= 1 && letters_end <= 3 && n.size() == 3 && all_digits(n) && n[0] != '0' &&
        (n[1] != '0' || n[2] != '0'))
      return std::string(t.substr(0, k)) + (k > letters_end ? "" : " ") + year_to_words(*parse_u32(n));
  }
  bool letters = false;
  for (char c : t) letters = letters || is_alpha(c);
  // (every other group all letters: "X7Y-2231" is a serial said digit by digit)
  const auto letter_groups = [t] {
    for (const std::string_view g : split_on(t, '-'))
      if (!all_digits(g) && !std::all_of(g.begin(), g.end(), [](char c) { return is_alpha(c); })) return false;
    return true;
  };
  std::string out;
  size_t start = 0;
  for (size_t i = 0; i <= t.size(); ++i) {
    if (i < t.size() && t[i] != '-' && t[i] != '/') continue;
    // A group of two to four digits of its own beside letters is a whole number ("312-QRX"
    // three hundred twelve-QRX, "QX-2048"); glued to letters it is read as above ("A320").
    const std::string_view seg = t.substr(start, i - start);
    if (letters && seg.size() >= 2 && seg.size() <= 4 && all_digits(seg) && seg[0] != '0' &&
        t.find('-') != std::string_view::npos && t.find('/') == std::string_view::npos && letter_groups()) {
      put(out, number_to_words(*parse_i64(seg)));
    } else if (!read_segment(seg, out, letters)) {
      return std::nullopt;
    }
    if (i < t.size()) out += t[i];
    start = i + 1;
  }
  if (out == t) return std::nullopt;
  return out;
}
}  // namespace alphanumeric

namespace number_sign {
// The number sign before a number or a code of capitals and digits, said as "number" ("We're
// #1!" number one, "#1204" number twelve oh four, "#A1234"); a hashtag is none of these.
Answer parse(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  // "#1", "#12345": the number sign before a number is "number" (a hashtag stays).
  if (t[0] == '#' && t.size() > 1 && all_digits(t.substr(1))) {
    const std::string_view n = t.substr(1);
    // (three and four digits in pairs, as a unit's number is said: "#1204" number twelve oh four)
    if (n[0] != '0' && (n.size() == 3 || n.size() == 4)) return "number " + year_to_words(*parse_u32(n));
    return "number " + (n.size() <= 4 && n[0] != '0' ? number_to_words(*parse_i64(n)) : spell_digits(n));
  }
  // "#A1234", "#B-12": before a code of capitals and digits it is "number" too.
  if (t[0] == '#' && t.size() > 2 && t[1] >= 'A' && t[1] <= 'Z') {
    bool code = false, ok = true;
    for (char c : t.substr(1)) {
      code = code || is_digit(c);
      ok = ok && (is_digit(c) || (c >= 'A' && c <= 'Z') || c == '-');
    }
    if (code && ok)
      if (auto rest = alphanumeric::parse(t.substr(1))) return "number " + *rest;
  }
  return std::nullopt;
}
}  // namespace number_sign
}  // namespace textnorm::tn::en
