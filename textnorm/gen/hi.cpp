// Hindi grammars. The words for 1 to 99 are irregular and typed in as a table.
//
// | Class    | Written               | Spoken                                  |
// |----------|-----------------------|-----------------------------------------|
// | cardinal | -5, 12,345            | ऋण पाँच, बारह हज़ार तीन सौ पैंतालीस       |
// | decimal  | 2.5                   | दो दशमलव पाँच                            |
// | money    | ₹12.50, 12.50 रुपए      | बारह रुपए पचास पैसे                      |
// | time     | 14:30                 | चौदह बजकर तीस मिनट                        |
// | date     | 05/03/2024            | पाँच मार्च दो हज़ार चौबीस                  |
#include <algorithm>
#include <cctype>

#include "lang.hpp"

namespace gen {
namespace {
const char *WORDS[100] = {
    "शून्य", "एक", "दो", "तीन", "चार", "पाँच", "छह", "सात", "आठ", "नौ",
    "दस", "ग्यारह", "बारह", "तेरह", "चौदह", "पंद्रह", "सोलह", "सत्रह", "अठारह", "उन्नीस",
    "बीस", "इक्कीस", "बाईस", "तेईस", "चौबीस", "पच्चीस", "छब्बीस", "सत्ताईस", "अट्ठाईस", "उनतीस",
    "तीस", "इकतीस", "बत्तीस", "तैंतीस", "चौंतीस", "पैंतीस", "छत्तीस", "सैंतीस", "अड़तीस", "उनतालीस",
    "चालीस", "इकतालीस", "बयालीस", "तैंतालीस", "चौवालीस", "पैंतालीस", "छियालीस", "सैंतालीस", "अड़तालीस", "उनचास",
    "पचास", "इक्यावन", "बावन", "तिरेपन", "चौवन", "पचपन", "छप्पन", "सत्तावन", "अट्ठावन", "उनसठ",
    "साठ", "इकसठ", "बासठ", "तिरेसठ", "चौंसठ", "पैंसठ", "छियासठ", "सड़सठ", "अड़सठ", "उनहत्तर",
    "सत्तर", "इकहत्तर", "बहत्तर", "तिहत्तर", "चौहत्तर", "पचहत्तर", "छिहत्तर", "सतहत्तर", "अठहत्तर", "उनासी",
    "अस्सी", "इक्यासी", "बयासी", "तिरासी", "चौरासी", "पचासी", "छियासी", "सत्तासी", "अट्ठासी", "नवासी",
    "नब्बे", "इक्यानबे", "बानबे", "तिरानबे", "चौरानबे", "पंचानबे", "छियानबे", "सत्तानबे", "अट्ठानबे", "निन्यानबे"};

std::string below1000(long n) {
  std::string out;
  if (n >= 100) out = std::string(WORDS[n / 100]) + " सौ";
  if (n % 100) out += (out.empty() ? "" : " ") + std::string(WORDS[n % 100]);
  return out;
}
// Indian grouping: shankh (10^17), padm (10^15), neel (10^13), kharab (10^11), arab (10^9),
// crore (10^7), lakh (100,000), hazaar (1,000).
std::string cardinal(long n) {
  if (n == 0) return WORDS[0];
  std::string out;
  static const std::pair<long, const char *> BIG[] = {
      {100000000000000000L, "शंख"}, {1000000000000000L, "पद्म"}, {10000000000000L, "नील"},
      {100000000000L, "खरब"}, {1000000000L, "अरब"}, {10000000L, "करोड़"}, {100000L, "लाख"}};
  for (const auto &[v, w] : BIG)
    if (n >= v) { out += (out.empty() ? "" : " ") + below1000(n / v) + " " + w; n %= v; }
  if (n >= 1000) { out += (out.empty() ? "" : " ") + below1000(n / 1000) + " हज़ार"; n %= 1000; }
  if (n) out += (out.empty() ? "" : " ") + below1000(n);
  return out;
}
// The English ordinal words of 1..999 as Hindi writes them in Devanagari.
std::string english_ordinal(long n) {
  static const char *ORD[20] = {"", "फर्स्ट", "सेकंड", "थर्ड", "फोर्थ", "फिफ्थ", "सिक्स्थ", "सेवंथ", "एटथ", "नाइंथ",
                                "टेंथ", "इलेवंथ", "ट्वेल्फ्थ", "थर्टींथ", "फोर्टींथ", "फिफ्टींथ", "सिक्सटींथ",
                                "सेवनटींथ", "एटींथ", "नाइनटींथ"};
  static const char *TENS[10] = {"", "", "ट्वेंटी", "थर्टी", "फोर्टी", "फिफ्टी", "सिक्सटी", "सेवंटी", "एटी", "नाइंटी"};
  static const char *TENTHS[10] = {"", "", "ट्वेंटिएथ", "थर्टिएथ", "फोर्टिएथ", "फिफ्टिएथ", "सिक्सटिएथ", "सेवंटिएथ",
                                   "एटिएथ", "नाइंटिएथ"};
  // Past a hundred: the English hundreds in Devanagari, then the ordinal of the rest ("112th"
  // वन हंड्रेड ट्वेल्फ्थ, "200th" टू हंड्रेडथ).
  static const char *ONES[10] = {"", "वन", "टू", "थ्री", "फोर", "फाइव", "सिक्स", "सेवन", "एट", "नाइन"};
  if (n >= 100) return std::string(n / 100 == 1 && n == 100 ? "" : std::string(ONES[n / 100]) + " ") +
                       (n % 100 ? "हंड्रेड " + english_ordinal(n % 100) : "हंड्रेडथ");
  if (n < 20) return ORD[n];
  if (n % 10 == 0) return TENTHS[n / 10];
  return std::string(TENS[n / 10]) + " " + ORD[n % 10];
}
// A Devanagari letter or sign (U+0900-U+0963: no danda, no digit), as written.
F devanagari() {
  return uni(cat(acc("\xE0\xA4"), bytes([](int c) { return c >= 0x80 && c <= 0xBF; })),
             cat(acc("\xE0\xA5"), bytes([](int c) { return c >= 0x80 && c <= 0xA3; })));
}

// Numbers of ten digits to eighteen in the Indian grouping, each group of two above the last
// three said with its unit, up to शंख ("1,00,00,00,00,00,000" एक नील): with the commas at every
// place from thirteen digits (fewer are the cardinal's), or from ten digits without any (then
// only before a decimal part: ten digits alone are a telephone number or a code). `from`
// and `to` bound the count of digits above the last three (from 1: a thousand and up).
F indian_long(bool commas, size_t from = 0, size_t to = 15) {
  static const char *UNITS[] = {"हज़ार", "लाख", "करोड़", "अरब", "खरब", "नील", "पद्म", "शंख"};
  const F comma = commas ? del(",") : eps();
  std::vector<std::pair<std::string, std::string>> tail;
  for (long x = 0; x < 1000; ++x)
    tail.emplace_back((x < 100 ? "0" : "") + std::string(x < 10 ? "0" : "") + std::to_string(x), x ? " " + below1000(x) : "");
  std::vector<F> lengths;
  if (!from) from = commas ? 10 : 7;  // digits above the last three (fewer: the cardinal's)
  for (size_t m = from; m <= to; ++m) {
    const size_t g = (m + 1) / 2;
    std::vector<std::pair<std::string, std::string>> top;
    for (long x = (m % 2 ? 1 : 10); x < (m % 2 ? 10 : 100); ++x) top.emplace_back(std::to_string(x), std::string(WORDS[x]) + " " + UNITS[g - 1]);
    F f = table(top);
    for (size_t i = g - 1; i-- > 0;) {
      std::vector<std::pair<std::string, std::string>> grp;
      for (long x = 0; x < 100; ++x)
        grp.emplace_back((x < 10 ? "0" : "") + std::to_string(x), x ? " " + std::string(WORDS[x]) + " " + UNITS[i] : "");
      f = cat(f, comma, table(grp));
    }
    lengths.push_back(cat(f, comma, table(tail)));
  }
  return optimize(uni(lengths));
}

// Units read after a number, written -> (one, many).
std::vector<std::pair<std::string, std::pair<std::string, std::string>>> units() {
  return {{"kg", {"किलोग्राम", "किलोग्राम"}}, {"g", {"ग्राम", "ग्राम"}},
          {"km", {"किलोमीटर", "किलोमीटर"}},   {"m", {"मीटर", "मीटर"}},
          {"cm", {"सेंटीमीटर", "सेंटीमीटर"}}, {"m\u00B2", {"वर्ग मीटर", "वर्ग मीटर"}},
          {"km\u00B2", {"वर्ग किलोमीटर", "वर्ग किलोमीटर"}}, {"%", {"प्रतिशत", "प्रतिशत"}},
          {"mm", {"मिलीमीटर", "मिलीमीटर"}}, {"mg", {"मिलीग्राम", "मिलीग्राम"}},
          {"l", {"लीटर", "लीटर"}}, {"L", {"लीटर", "लीटर"}}, {"ml", {"मिलीलीटर", "मिलीलीटर"}},
          {"km/h", {"किलोमीटर प्रति घंटा", "किलोमीटर प्रति घंटा"}},
          {"\u00B0C", {"डिग्री सेल्सियस", "डिग्री सेल्सियस"}}, {"\u00B0", {"डिग्री", "डिग्री"}},
          {"t", {"टन", "टन"}}, {"h", {"घंटा", "घंटे"}}, {"min", {"मिनट", "मिनट"}},
          {"s", {"सेकंड", "सेकंड"}}, {"kWh", {"किलोवाट घंटा", "किलोवाट घंटे"}}, {"kW", {"किलोवाट", "किलोवाट"}},
          {"W", {"वाट", "वाट"}}, {"MB", {"मेगाबाइट", "मेगाबाइट"}}, {"GB", {"गीगाबाइट", "गीगाबाइट"}},
          {"ft", {"फुट", "फीट"}}, {"sq ft", {"वर्ग फुट", "वर्ग फीट"}}, {"sq. ft.", {"वर्ग फुट", "वर्ग फीट"}},
          // Units written in Devanagari, said in full.
          {"किमी", {"किलोमीटर", "किलोमीटर"}}, {"मी", {"मीटर", "मीटर"}}, {"सेमी", {"सेंटीमीटर", "सेंटीमीटर"}},
          {"मिमी", {"मिलीमीटर", "मिलीमीटर"}}, {"किग्रा", {"किलोग्राम", "किलोग्राम"}},
          // (not ली: "१ली" is an ordinal, पहली)
          {"ग्रा", {"ग्राम", "ग्राम"}}, {"मिली", {"मिलीलीटर", "मिलीलीटर"}},
          {"किमी/घं", {"किलोमीटर प्रति घंटा", "किलोमीटर प्रति घंटा"}}, {"किमी/घंटा", {"किलोमीटर प्रति घंटा", "किलोमीटर प्रति घंटा"}},
          {"\u00B0से", {"डिग्री सेल्सियस", "डिग्री सेल्सियस"}},
          // The short forms with their periods (the sentence ends with "।"), and the hour.
          {"मि.ली.", {"मिलीलीटर", "मिलीलीटर"}}, {"ग्रा.", {"ग्राम", "ग्राम"}}, {"मी.", {"मीटर", "मीटर"}},
          {"मि.ग्रा.", {"मिलीग्राम", "मिलीग्राम"}}, {"मिग्रा", {"मिलीग्राम", "मिलीग्राम"}},
          {"घं.", {"घंटा", "घंटे"}}, {"घं", {"घंटा", "घंटे"}},
          // The units as people type them in capitals, plurals and the short forms of
          // shop bills and chats ("5 KG", "10 Km", "2 ltr", "500 gm", "3 hrs").
          {"KG", {"किलोग्राम", "किलोग्राम"}}, {"Kg", {"किलोग्राम", "किलोग्राम"}},
          {"kgs", {"किलोग्राम", "किलोग्राम"}}, {"Kgs", {"किलोग्राम", "किलोग्राम"}},
          {"KM", {"किलोमीटर", "किलोमीटर"}}, {"Km", {"किलोमीटर", "किलोमीटर"}},
          {"kms", {"किलोमीटर", "किलोमीटर"}}, {"Kms", {"किलोमीटर", "किलोमीटर"}},
          {"gm", {"ग्राम", "ग्राम"}}, {"gms", {"ग्राम", "ग्राम"}}, {"Gm", {"ग्राम", "ग्राम"}},
          {"ltr", {"लीटर", "लीटर"}}, {"Ltr", {"लीटर", "लीटर"}}, {"ltrs", {"लीटर", "लीटर"}},
          {"mtr", {"मीटर", "मीटर"}}, {"mtrs", {"मीटर", "मीटर"}}, {"CM", {"सेंटीमीटर", "सेंटीमीटर"}},
          {"MM", {"मिलीमीटर", "मिलीमीटर"}}, {"ML", {"मिलीलीटर", "मिलीलीटर"}},
          {"hr", {"घंटा", "घंटे"}}, {"hrs", {"घंटा", "घंटे"}}, {"mins", {"मिनट", "मिनट"}},
          {"sec", {"सेकंड", "सेकंड"}}, {"kmph", {"किलोमीटर प्रति घंटा", "किलोमीटर प्रति घंटा"}},
          {"km/hr", {"किलोमीटर प्रति घंटा", "किलोमीटर प्रति घंटा"}}, {"TB", {"टेराबाइट", "टेराबाइट"}},
          {"KB", {"किलोबाइट", "किलोबाइट"}}, {"mAh", {"मिलीएम्पियर घंटा", "मिलीएम्पियर घंटा"}},
          {"\u00B0F", {"डिग्री फारेनहाइट", "डिग्री फारेनहाइट"}}, {"ha", {"हेक्टेयर", "हेक्टेयर"}},
          {"acre", {"एकड़", "एकड़"}}, {"acres", {"एकड़", "एकड़"}}, {"inch", {"इंच", "इंच"}},
          {"in", {"इंच", "इंच"}}, {"V", {"वोल्ट", "वोल्ट"}}, {"A", {"एम्पियर", "एम्पियर"}},
          {"Hz", {"हर्ट्ज़", "हर्ट्ज़"}}, {"GHz", {"गीगाहर्ट्ज़", "गीगाहर्ट्ज़"}}, {"MHz", {"मेगाहर्ट्ज़", "मेगाहर्ट्ज़"}},
          {"kcal", {"किलोकैलोरी", "किलोकैलोरी"}}, {"q", {"क्विंटल", "क्विंटल"}}, {"क्विंटल", {"क्विंटल", "क्विंटल"}},
          // and those of property listings and heights, written in full or short
          {"feet", {"फुट", "फीट"}}, {"foot", {"फुट", "फीट"}}, {"inches", {"इंच", "इंच"}},
          {"sq.ft.", {"वर्ग फुट", "वर्ग फीट"}}, {"sq.ft", {"वर्ग फुट", "वर्ग फीट"}}, {"sqft", {"वर्ग फुट", "वर्ग फीट"}},
          {"sq. ft", {"वर्ग फुट", "वर्ग फीट"}}, {"sq ft.", {"वर्ग फुट", "वर्ग फीट"}},
          // The imperial and the rarer metric units, and the year.
          {"ac", {"एकड़", "एकड़"}}, {"mi", {"मील", "मील"}}, {"yd", {"गज़", "गज़"}}, {"yds", {"गज़", "गज़"}},
          {"\u00B5m", {"माइक्रोमीटर", "माइक्रोमीटर"}}, {"\u03BCm", {"माइक्रोमीटर", "माइक्रोमीटर"}},
          {"mi/hr", {"मील प्रति घंटा", "मील प्रति घंटा"}}, {"mph", {"मील प्रति घंटा", "मील प्रति घंटा"}},
          {"K", {"केल्विन", "केल्विन"}}, {"qt", {"क्वार्ट", "क्वार्ट"}}, {"gal", {"गैलन", "गैलन"}},
          {"pt", {"पाइंट", "पाइंट"}}, {"cg", {"सेंटीग्राम", "सेंटीग्राम"}}, {"dg", {"डेसीग्राम", "डेसीग्राम"}},
          {"lb", {"पाउंड", "पाउंड"}}, {"lbs", {"पाउंड", "पाउंड"}},
          {"oz", {"औंस", "औंस"}}, {"yr", {"साल", "साल"}}, {"yrs", {"साल", "साल"}}, {"nm", {"नैनोमीटर", "नैनोमीटर"}},
          {"dm", {"डेसीमीटर", "डेसीमीटर"}}, {"dl", {"डेसीलीटर", "डेसीलीटर"}}, {"cl", {"सेंटीलीटर", "सेंटीलीटर"}},
          {"ms", {"मिलीसेकंड", "मिलीसेकंड"}}, {"kV", {"किलोवोल्ट", "किलोवोल्ट"}}, {"MW", {"मेगावाट", "मेगावाट"}},
          {"m/s", {"मीटर प्रति सेकंड", "मीटर प्रति सेकंड"}}, {"m\u00B3", {"घन मीटर", "घन मीटर"}},
          {"cm\u00B2", {"वर्ग सेंटीमीटर", "वर्ग सेंटीमीटर"}}, {"cm\u00B3", {"घन सेंटीमीटर", "घन सेंटीमीटर"}},
          {"dB", {"डेसिबल", "डेसिबल"}}, {"kHz", {"किलोहर्ट्ज़", "किलोहर्ट्ज़"}}, {"Wh", {"वाट घंटा", "वाट घंटे"}}};
}

// Addresses. "नं." and "नंबर" before a house number: the number is said digit by digit,
// Latin letters by their Hindi names, a slash as बटा and a hyphen हाइफ़न ("12/4" एक दो बटा चार,
// "A-12" ए हाइफ़न एक दो, "3बी" तीन बी). A PIN code (six digits) after a city or state, or after पिन or कोड, is
// said digit by digit ("नई दिल्ली 110001": ... एक एक शून्य शून्य शून्य एक), also joined to
// the city by a hyphen ("दिल्ली-110001"). House numbers with letters are read so anywhere.
// The Hindi names of the Latin letters, as Hindi speech spells them.
const char *LETTERS[26] = {"ए", "बी", "सी", "डी", "ई", "एफ़", "जी", "एच", "आई", "जे", "के", "एल", "एम",
                           "एन", "ओ", "पी", "क्यू", "आर", "एस", "टी", "यू", "वी", "डब्ल्यू", "एक्स", "वाई", "ज़ेड"};
F context(const Kit &k) {
  std::vector<std::pair<std::string, std::string>> letters;
  for (int i = 0; i < 26; ++i) {
    letters.emplace_back(std::string(1, static_cast<char>('A' + i)), LETTERS[i]);
    letters.emplace_back(std::string(1, static_cast<char>('a' + i)), LETTERS[i]);
  }
  const F latin = cat(table(letters), opt(cat(ins(" "), table(letters))));
  std::vector<std::pair<std::string, std::string>> capitals(letters.begin(), letters.end());
  capitals.erase(std::remove_if(capitals.begin(), capitals.end(), [](const auto &p) { return p.first[0] >= 'a'; }),
                 capitals.end());
  const F latin_capital = cat(table(capitals), opt(cat(ins(" "), table(capitals))));
  const F letter_part = uni(latin, plus(devanagari()));
  // The first number up to 9999, the parts after a sign and the lettered ones up to 999.
  const F part = cat(k.number(10000), opt(cat(ins(" "), letter_part)));
  const F num = k.number(1000), later = cat(num, opt(cat(ins(" "), letter_part)));
  // After a word that names it a house, flat or room number is said digit by digit, as an
  // address is dictated, the hyphen हाइफ़न and the slash बटा ("मकान 207" मकान दो शून्य सात,
  // "नं. 12/4" नंबर एक दो बटा चार, "A-12" ए हाइफ़न एक दो).
  std::vector<std::pair<std::string, std::string>> digit_words;
  for (int d = 0; d < 10; ++d) digit_words.emplace_back(std::to_string(d), WORDS[d]);
  const F one_digit = table(digit_words), next_digit = cat(ins(" "), one_digit);
  const F digit_run = cat(one_digit, star(next_digit));
  // (up to four digits, the first of the number no zero: a telephone number after नंबर is
  // read as one)
  std::vector<std::pair<std::string, std::string>> nonzero(digit_words.begin() + 1, digit_words.end());
  const F short_run = cat(one_digit, opt(next_digit), opt(next_digit), opt(next_digit));
  const F first_run = cat(table(nonzero), opt(next_digit), opt(next_digit), opt(next_digit));
  const F house = cat(opt(cat(letter_part, cross("-", " हाइफ़न "))), first_run, opt(cat(ins(" "), letter_part)),
                      star(cat(uni(cross("/", " बटा "), cross("-", " हाइफ़न ")),
                               uni(cat(short_run, opt(cat(ins(" "), letter_part))), letter_part))));
  const F number_word = uni(std::vector<F>{cross("नं.", "नंबर"), cross("नं", "नंबर"), acc("नंबर"), acc("नम्बर"),
                                           acc("संख्या"), cross("म.नं.", "मकान नंबर"), cross("H.No.", "हाउस नंबर"),
                                           cross("h.no.", "हाउस नंबर")});
  // The words that name a house, a flat, a room, a shop or a plot, and the address itself
  // ("मेरा पता 12/4": the number of a house, no date).
  std::vector<F> house_names;
  for (const char *w : {"मकान", "फ्लैट", "फ़्लैट", "घर", "प्लॉट", "प्लाट", "कमरा", "कमरे", "दुकान", "क्वार्टर", "पता",
                        "Flat", "flat", "House", "house", "Plot", "plot", "Room", "room"})
    house_names.push_back(acc(w));
  const F house_word = uni(house_names);
  const F after_number = uni(k.sep, ins(" "));  // "नं.12" too
  std::vector<F> places;
  for (const char *w : {"पिन", "पिनकोड", "कोड", "दिल्ली", "मुंबई", "कोलकाता", "चेन्नई", "बेंगलुरु", "बेंगलूरु",
                        "बैंगलोर", "हैदराबाद", "अहमदाबाद", "पुणे", "सूरत", "जयपुर", "लखनऊ", "कानपुर", "नागपुर",
                        "इंदौर", "भोपाल", "पटना", "वडोदरा", "लुधियाना", "आगरा", "नासिक", "फ़रीदाबाद", "फरीदाबाद",
                        "मेरठ", "राजकोट", "वाराणसी", "श्रीनगर", "अमृतसर", "प्रयागराज", "इलाहाबाद", "रांची", "राँची",
                        "चंडीगढ़", "गुवाहाटी", "नोएडा", "गाज़ियाबाद", "गाजियाबाद", "गुड़गांव", "गुड़गाँव", "गुरुग्राम",
                        "देहरादून", "शिमला", "जम्मू", "कोच्चि", "तिरुवनंतपुरम", "भुवनेश्वर", "रायपुर", "उदयपुर",
                        "जोधपुर", "कोटा", "अजमेर", "मथुरा", "अलीगढ़", "गोरखपुर", "बरेली", "मैसूर", "मदुरै",
                        "कोयंबटूर", "विशाखापत्तनम", "विजयवाड़ा", "ग्वालियर", "जबलपुर", "हरिद्वार", "पणजी", "गोवा",
                        "प्रदेश", "बिहार", "राजस्थान", "महाराष्ट्र", "गुजरात", "पंजाब", "हरियाणा", "केरल", "कर्नाटक",
                        "तमिलनाडु", "बंगाल", "ओडिशा", "असम", "झारखंड", "छत्तीसगढ़", "उत्तराखंड", "तेलंगाना",
                        "मेघालय", "मणिपुर", "मिज़ोरम", "मिजोरम", "नागालैंड", "त्रिपुरा", "सिक्किम", "अरुणाचल", "लद्दाख",
                        "पुडुचेरी", "कश्मीर", "आंध्र", "भारत"})
    places.push_back(acc(w));
  const F place = uni(places);
  const F pin = cat(k.digits(3), opt(del(" ")), ins(" "), k.digits(3));
  std::vector<std::pair<std::string, std::string>> pin_heads;  // a PIN code opens with 1 to 8
  for (int d = 1; d <= 8; ++d) pin_heads.emplace_back(std::to_string(d), WORDS[d]);
  const F pin_any = cat(table(pin_heads), ins(" "), k.digits(5));
  // (after a dash only where the post office's three digits are no zeros: "कुल - 500000" is an
  // amount)
  const F zero_word = cross("0", WORDS[0]);
  const F office = uni(std::vector<F>{cat(table(nonzero), next_digit, next_digit),
                                      cat(zero_word, ins(" "), table(nonzero), next_digit),
                                      cat(zero_word, ins(" "), zero_word, ins(" "), table(nonzero))});
  const F pin_dash = cat(table(pin_heads), next_digit, next_digit, ins(" "), office);

  const F place_mark = opt(uni(acc(","), acc(":")));
  // Standing alone, only house numbers with Latin capitals or a letter before a hyphen
  // ("221B", "ए-12"); "5वाँ" stays an ordinal, "5a" a plain word.
  const F lettered = uni(cat(num, ins(" "), latin_capital), cat(letter_part, del("-"), ins(" "), later));
  // After such a word a toll-free number stays a telephone number ("नंबर 1800 180 1551"): 1800
  // or 1860 and two or three groups of two to four digits, said digit by digit, the groups
  // apart.
  const F group = uni(std::vector<F>{k.digits(2), k.digits(3), k.digits(4)});
  const F gap = cat(uni(del(" "), del("-")), ins(" "));
  const F toll_free = cat(uni(cross("1800", "एक आठ शून्य शून्य"), cross("1860", "एक आठ छह शून्य")), gap, group, gap, group,
                          opt(cat(gap, group)));
  // Initials of Latin capitals, with dots or without, are spelled by the letters' Hindi
  // names ("BJP" बी जे पी, "U.S.A." यू एस ए, "IIT दिल्ली" आई आई टी दिल्ली), as Hindi speech
  // says them; two to six letters.
  F initials = table(capitals), dotted = cat(table(capitals), del("."));
  F run = initials, dotted_run = dotted;
  for (int i = 1; i < 6; ++i) {
    run = cat(run, opt(cat(ins(" "), table(capitals))));
    dotted_run = cat(dotted_run, opt(cat(ins(" "), dotted)));
  }
  const F spelled = uni(cat(table(capitals), ins(" "), run), cat(dotted, ins(" "), dotted_run));
  // A date with a comma before its year ("15 अगस्त, 1947") and a year after सन् or वर्ष ("सन्
  // 1947") or before ई. ("1947 ई." उन्नीस सौ सैंतालीस ईसवी): the year said as a year.
  const F year_word = uni(std::vector<F>{acc("सन्"), acc("सन"), acc("वर्ष"), acc("साल"), acc("ईस्वी"), acc("ईसवी")});
  const F era = uni(std::vector<F>{cross("ई.", "ईसवी"), cross("ई", "ईसवी", 0.05f), cross("ई.पू.", "ईसा पूर्व"), cross("ई. पू.", "ईसा पूर्व"),
                                   cross("ईसा पूर्व", "ईसा पूर्व")});
  // Day and month in digits without a year, apart by a slash or a dash, in either digit set
  // ("15/08", "26-01", "१५/०८": पंद्रह अगस्त), where they are no fraction or range: a zero
  // before either, or a day from 10 (by a dash from 13) after an earlier month; "3/4" stays
  // तीन चौथाई, "10-12" a range.
  static const char *MONTHS[] = {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून", "जुलाई", "अगस्त", "सितंबर",
                                 "अक्टूबर", "नवंबर", "दिसंबर"};
  const auto said = [](int d, int m) { return cardinal(d) + " " + std::string(MONTHS[m - 1]); };
  std::vector<std::pair<std::string, std::string>> day_months = day_month_written("/", 10, said);
  for (auto &form : day_month_written("-", 13, said)) day_months.push_back(std::move(form));
  // A year before a postposition is said as a year ("1947 में" उन्नीस सौ सैंतालीस में, "1857 से"):
  // in hundreds before 2000 (later years are said as their number).
  std::vector<std::pair<std::string, std::string>> centuries, in_century;
  for (int c = 11; c < 20; ++c) centuries.emplace_back(std::to_string(c), std::string(WORDS[c]) + " सौ");
  for (int r = 0; r < 100; ++r) in_century.emplace_back((r < 10 ? "0" : "") + std::to_string(r), r ? " " + std::string(WORDS[r]) : "");
  // (and past 2100 a year is said in hundreds again: "2150 में" इक्कीस सौ पचास में; a round
  // hundred there is as often an amount)
  for (int c = 21; c < 30; ++c)
    for (int r = 1; r < 100; ++r)
      centuries.emplace_back(std::to_string(c) + (r < 10 ? "0" : "") + std::to_string(r),
                             std::string(WORDS[c]) + " सौ " + WORDS[r]);
  const F hundreds_year = uni(cat(table(std::vector<std::pair<std::string, std::string>>(centuries.begin(), centuries.begin() + 9)),
                                  table(in_century)),
                              table(std::vector<std::pair<std::string, std::string>>(centuries.begin() + 9, centuries.end())));
  // A span of years with the second written short before a postposition ("2011-12 तक" दो हज़ार
  // ग्यारह से बारह तक, "1998-99 में" उन्नीस सौ अट्ठानबे से निन्यानबे में).
  const auto year_said = [](int y) {
    return y >= 1100 && y < 2000 ? std::string(WORDS[y / 100]) + " सौ" + (y % 100 ? " " + std::string(WORDS[y % 100]) : "")
                                 : cardinal(y);
  };
  std::vector<std::pair<std::string, std::string>> span_starts, short_years;
  for (int y = 1100; y < 2100; ++y) span_starts.emplace_back(std::to_string(y) + "-", year_said(y) + " से ");
  for (int r = 0; r < 100; ++r) short_years.emplace_back((r < 10 ? "0" : "") + std::to_string(r), WORDS[r]);
  const F year_span = cat(table(span_starts), table(short_years));
  // A month before its day with a dash, as forms from abroad write it: with a zero before the
  // month, or a year after it ("05-20" मई बीस, "11-23-2024" नवंबर तेईस दो हज़ार चौबीस), where the
  // day (above 12) can't be a month; "11-23" alone closes a text (context_last).
  std::vector<std::pair<std::string, std::string>> month_days, padded_month_days, years;
  for (int m = 1; m <= 12; ++m)
    for (int d = 13; d <= DAYS_IN_MONTH[m - 1]; ++d) {
      const std::string w = (m < 10 ? "0" : "") + std::to_string(m) + "-" + std::to_string(d),
                        said_md = std::string(MONTHS[m - 1]) + " " + cardinal(d);
      (m < 10 ? padded_month_days : month_days).emplace_back(w, said_md);
      if (m < 10) month_days.emplace_back(std::to_string(m) + "-" + std::to_string(d), said_md);
    }
  for (int y = 1100; y < 2100; ++y) years.emplace_back("-" + std::to_string(y), " " + year_said(y));
  std::vector<std::pair<std::string, std::string>> all_month_days(month_days);
  all_month_days.insert(all_month_days.end(), padded_month_days.begin(), padded_month_days.end());
  const F month_day_year = cat(table(all_month_days), table(years));
  const F postposition = uni(std::vector<F>{acc("में"), acc("से"), acc("तक"), acc("का"), acc("की"), acc("के"),
                                            acc("को")});
  // Two numbers below a hundred joined by a dash are a range, the dash से ("10-12 लोग" दस से
  // बारह लोग), a day and a month above staying a date; apart by a slash they are any other
  // fraction, "n बटा d" ("7/32" सात बटा बत्तीस), a little dearer than a listed one. A unit
  // after them is said once ("5-10 kg" पाँच से दस किलोग्राम, "5/8 inch" पाँच बटा आठ इंच).
  std::vector<std::pair<std::string, std::string>> unit_names;
  for (const auto &[w, names] : units()) unit_names.emplace_back(w, names.second);
  // Two sizes joined by an "x" are said with बाई ("10x10 ft" दस बाई दस फीट).
  const F range = cat(k.number(100), uni(std::vector<F>{cross("-", " से "), cross("\u2013", " से "), cross("/", " बटा "),
                                                        cross("x", " बाई "), cross("X", " बाई "), cross("\u00D7", " बाई ")}),
                      k.number(100));
  // A height in feet and inches ("5'6\"": पाँच फीट छह इंच).
  std::vector<std::pair<std::string, std::string>> heights;
  for (int f = 1; f < 10; ++f)
    for (int i = 0; i < 12; ++i)
      for (const char *inch : {"\"", "''", "\u2033"}) {
        const std::string said = cardinal(f) + " फीट" + (i ? " " + cardinal(i) + " इंच" : "");
        for (const char *foot : {"'", "\u2032"}) heights.emplace_back(std::to_string(f) + foot + std::to_string(i) + inch, said);
      }
  const F range_unit = cat(uni(k.sep, ins(" ")), k.said(table(unit_names)));
  // An ordinal's ending written apart from its number ("10 वीं कक्षा": दसवीं कक्षा, "5 वां"
  // पाँचवाँ, "1 ला" पहला), said as one word.
  std::vector<std::pair<std::string, std::string>> apart;
  static const char *SPECIAL[7][2] = {{"", ""}, {"ला", "पहल"}, {"रा", "दूसर"}, {"रा", "तीसर"}, {"था", "चौथ"}, {"", ""}, {"ठा", "छठ"}};
  for (long n = 1; n <= 100; ++n) {
    const std::string num = std::to_string(n) + " ";
    if (n <= 6 && n != 5) {
      const std::string w = SPECIAL[n][0], stem = SPECIAL[n][1], base = w.substr(0, w.size() - std::string("ा").size());
      for (const auto &[end, said] : std::vector<std::pair<std::string, std::string>>{
               {w, stem + "ा"}, {base + "ी", stem + "ी"}, {base + "े", stem + "े"}})
        apart.emplace_back(num + end, said);
    } else {
      const std::string c = n == 100 ? "सौ" : cardinal(n);
      for (const auto &[end, said] : std::vector<std::pair<std::string, std::string>>{
               {"वाँ", c + "वाँ"}, {"वां", c + "वां"}, {"वीं", c + "वीं"}, {"वें", c + "वें"}})
        apart.emplace_back(num + end, said);
    }
  }
  // After a word that names a telephone the groups of digits are said digit by digit, apart
  // by a hyphen or a space ("फ़ोन 98-4617", "फ़ोन 22 4455").
  std::vector<F> phone_names;
  for (const char *w : {"फ़ोन", "फोन", "मोबाइल", "टेलीफ़ोन", "टेलीफोन", "फ़ैक्स", "फैक्स", "संपर्क", "कॉल", "व्हाट्सएप"})
    phone_names.push_back(acc(w));
  const F phone_name = uni(k.name(uni(phone_names)),
                           k.said(uni(std::vector<F>{cross("मो.", "मोबाइल"), cross("Mob.", "मोबाइल"),
                                                     cross("Ph.", "फ़ोन"), cross("Tel.", "टेलीफ़ोन")})));
  // An extension after the number is said digit by digit too ("एक्सटेंशन 12", "ext. 204"
  // एक्सटेंशन दो शून्य चार).
  const F extension = cat(del(" "), ins(" "),
                          uni(std::vector<F>{acc("एक्सटेंशन"), cross("ext.", "एक्सटेंशन"), cross("ext", "एक्सटेंशन"),
                                             cross("Ext.", "एक्सटेंशन"), cross("Ext", "एक्सटेंशन"), cross("x", "एक्सटेंशन")}),
                          uni(std::vector<F>{del(" "), del(". "), eps()}), ins(" "), digit_run);
  const F phone_groups = cat(digit_run, star(cat(uni(del("-"), del(" ")), ins(" "), digit_run)), opt(extension));
  // A card's or an account's number after the word naming it, in groups of digits, is said
  // digit by digit as a telephone number is ("कार्ड 4111 1111 1111 1111", "खाता संख्या 1234 5678").
  std::vector<F> card_names;
  for (const char *w : {"कार्ड", "खाता", "अकाउंट", "एकाउंट", "Card", "card", "A/c", "a/c"}) card_names.push_back(acc(w));
  const F card_name = cat(k.name(uni(card_names)), opt(cat(k.sep, k.name(uni(std::vector<F>{acc("नंबर"), acc("संख्या"), cross("नं.", "नंबर")})))));
  // Any whole number of the Indian grouping below a crore (99,99,999), commas or none.
  const F whole = optimize(uni(std::vector<F>{k.number(1000), indian_long(true, 1, 4), indian_long(false, 1, 4)}));
  // An ordinal past the listed ones, of any number below a crore ("5432वाँ" पाँच हज़ार चार सौ
  // बत्तीसवाँ), the ending as written; a little dearer than the listed.
  const F ordinal_end = uni(std::vector<F>{acc("वाँ"), acc("वां"), acc("वीं"), acc("वें")});
  // A whole number and a fraction of any size joined by और ("125 3/17" एक सौ पच्चीस और तीन बटा
  // सत्रह), dearer than the listed ones (साढ़े, सवा, पौने, तिहाई).
  const F small = k.number(1000);
  const F mixed_tail = cat(cross(" ", " और "), small, cross("/", " बटा "), small);
  // Any two numbers apart by a slash: "a बटा b" ("3400/17" तीन हज़ार चार सौ बटा सत्रह).
  const F slash_tail = cat(cross("/", " बटा "), whole);
  // Two sizes of any length joined by an "x" ("1920x1080", "120x80 cm").
  const F by_tail = cat(uni(std::vector<F>{cross("x", " बाई "), cross("X", " बाई "), cross("\u00D7", " बाई ")}), whole);
  // With a unit of time, a half is said by Hindi's own words: डेढ़ (1.5), ढाई (2.5), साढ़े
  // (and a half: "4.5 yr" साढ़े चार साल, "1.5 घंटे" डेढ़ घंटे).
  std::vector<std::pair<std::string, std::string>> halves;
  // (below a hundred: past it the decimal is said, सौ दशमलव पाँच घंटे)
  for (long n = 1; n < 100; ++n)
    halves.emplace_back(std::to_string(n) + ".5", n == 1 ? std::string("डेढ़") : n == 2 ? std::string("ढाई") : "साढ़े " + cardinal(n));
  std::vector<std::pair<std::string, std::string>> time_units;
  for (const char *w : {"h", "hr", "hrs", "min", "mins", "sec", "s", "yr", "yrs", "घं", "घं."})
    for (const auto &[u, names] : units())
      if (u == w) time_units.emplace_back(u, names.second);
  for (const auto &[u, said] : std::vector<std::pair<const char *, const char *>>{
           {"years", "साल"}, {"year", "साल"}, {"days", "दिन"}, {"day", "दिन"}, {"hours", "घंटे"}, {"hour", "घंटे"},
           {"minutes", "मिनट"}, {"months", "महीने"}, {"weeks", "हफ़्ते"}})
    time_units.emplace_back(u, said);
  std::vector<F> time_words;
  for (const char *w : {"घंटे", "घंटा", "घंटों", "मिनट", "सेकंड", "साल", "वर्ष", "दिन", "महीने", "महीना", "हफ़्ते",
                        "हफ्ते", "सप्ताह", "सदी"})
    time_words.push_back(acc(w));
  const F time_unit = uni(cat(uni(k.sep, ins(" ")), k.said(table(time_units))), cat(k.sep, k.name(uni(time_words))));
  // A time with its seconds: h बजकर m मिनट s सेकंड ("10:20:30" दस बजकर बीस मिनट तीस सेकंड; a
  // full hour "h बजे", no minutes said for :00).
  std::vector<std::pair<std::string, std::string>> hms_hours, hms_minutes, hms_seconds;
  for (int h = 0; h < 24; ++h) {
    hms_hours.emplace_back(std::to_string(h) + ":", cardinal(h) + " बजकर");
    if (h < 10) hms_hours.emplace_back("0" + std::to_string(h) + ":", cardinal(h) + " बजकर");
  }
  for (int m = 0; m < 60; ++m) {
    const std::string two = (m < 10 ? "0" : "") + std::to_string(m);
    hms_minutes.emplace_back(two + ":", m ? " " + cardinal(m) + " मिनट" : "");
    hms_seconds.emplace_back(two, " " + cardinal(m) + " सेकंड");
  }
  const F hms = cat(table(hms_hours), table(hms_minutes), table(hms_seconds));
  // मा. before an office is माननीय ("मा. मुख्यमंत्री"); elsewhere मास्टर (the list's).
  std::vector<F> offices;
  for (const char *w : {"मुख्यमंत्री", "प्रधानमंत्री", "मंत्री", "उपमुख्यमंत्री", "राज्यपाल", "राष्ट्रपति", "उपराष्ट्रपति",
                        "न्यायालय", "उच्च", "सर्वोच्च", "न्यायमूर्ति", "सांसद", "विधायक", "अध्यक्ष", "सभापति", "महापौर",
                        "कुलपति", "मंत्रीजी", "मुख्य", "केंद्रीय", "श्री"})
    offices.push_back(acc(w));
  // "प्रो" after a model's number is the model's word, no title ("आईफ़ोन 15 प्रो").
  std::vector<F> model_words;
  for (const char *w : {"प्रो", "Pro"}) model_words.push_back(acc(w));
  return uni(std::vector<F>{
      cat(eps(-0.3f), k.said(table(apart)), k.punct),
      cat(eps(-0.5f), uni(phone_name, card_name), opt(k.name(acc(":"))), k.sep, k.said(phone_groups), k.punct),
      // (one copy of the whole number for all that follow it)
      cat(k.said(cat(whole, uni(std::vector<F>{cat(ordinal_end, eps(0.05f)), cat(mixed_tail, eps(0.1f)),
                                               cat(by_tail, eps(0.05f)), cat(slash_tail, eps(0.06f))}))),
          opt(range_unit), k.punct),
      // "प्रो" after a model's number; the stone, only apart from its number ("21st" is an ordinal).
      cat(k.said(small), k.sep, k.said(uni(cat(uni(model_words), eps(-0.3f)), cross("st", "स्टोन"))), k.punct),
      cat(eps(-0.3f), k.said(table(halves)), time_unit, k.punct),
      cat(eps(-0.3f), k.said(hms), k.punct),
      cat(eps(-0.3f), k.said(cross("मा.", "माननीय")), k.sep, k.name(uni(offices)), k.punct),
      cat(eps(-0.3f), k.said(table(heights)), k.punct),
      // (after "नं." a house number is read before them: "नं. 12/4" बारह बटा चार)
      cat(eps(-0.05f), k.said(table(day_months)), k.punct),
      cat(eps(0.05f), k.said(range), opt(range_unit), k.punct),
      cat(eps(-0.3f), k.said(hundreds_year), k.sep, k.name(postposition), k.punct),
      cat(eps(-0.3f), k.said(year_span), k.sep, k.name(postposition), k.punct),
      cat(eps(-0.3f), k.said(month_day_year), k.punct),
      cat(eps(-0.3f), k.said(table(padded_month_days)), k.punct),
      // Numbers past the cardinal's reach, and a decimal of ten digits and more before the
      // point ("3000000000.25" तीन अरब दशमलव दो पाँच).
      cat(eps(-0.3f), k.said(indian_long(true)), k.punct),
      cat(eps(-0.3f), k.said(cat(uni(indian_long(true), indian_long(false)), cross(".", " दशमलव "), digit_run)), k.punct),
      cat(eps(-0.3f), k.said(lettered), k.punct),
      cat(k.said(optimize(spelled)), k.punct),
      cat(eps(-0.3f), k.date(cardinal), k.punct, k.sep, k.year, k.punct),
      cat(eps(-0.3f), k.name(year_word), k.sep, k.year, k.punct),
      cat(eps(-0.3f), k.year, k.sep, k.said(era), k.punct),
      cat(eps(-0.6f), k.name(number_word), after_number, k.said(house), k.punct),
      cat(eps(-0.6f), k.name(house_word), k.sep, k.said(house), k.punct),
      // A number written with zeros before it is said digit by digit ("00042": शून्य शून्य
      // शून्य चार दो).
      cat(eps(0.1f), k.said(cat(cross("0", WORDS[0]), ins(" "), digit_run)), k.punct),

      cat(eps(-0.7f), k.name(number_word), k.sep, k.said(toll_free), k.punct),
      cat(eps(-0.3f), k.name(cat(place, place_mark)), k.sep, k.said(pin), k.punct),
      cat(eps(-0.3f), k.name(place), k.sep, k.name(acc("-")), k.sep, k.said(pin), k.punct),
      cat(eps(-0.3f), k.name(place), del("-"), ins(" "), k.said(pin), k.punct),
      // and after any place before a listed one ("जालंधर 144001, पंजाब"): a PIN code between
      // the town and its state.
      // and after any place with a dash ("शिलांग - 793001", "शिलांग-793001"; one copy of the
      // place's word for the three)
      cat(eps(-0.2f), k.name(plus(devanagari())),
          optimize(uni(std::vector<F>{cat(k.sep, k.said(pin_any), k.punct, k.sep, k.name(place)),
                                      cat(k.sep, k.name(acc("-")), k.sep, k.said(pin_dash), k.punct),
                                      cat(del("-"), ins(" "), k.said(pin_dash), k.punct)}))),
      // "PIN 110001", "Pincode: 110001": the word said in Hindi, the code digit by digit.
      cat(eps(-0.3f), k.said(cat(uni(std::vector<F>{cross("PIN", "पिन"), cross("Pin", "पिन"), cross("PIN Code", "पिन कोड"),
                                                   cross("Pincode", "पिनकोड"), cross("PINCODE", "पिनकोड"),
                                                   cross("Pin Code", "पिन कोड")}), place_mark)),
          k.sep, k.said(pin), k.punct),
  });
}
// A PIN code of six digits closing a text after any place ("शिलांग 793001": ... सात नौ तीन
// शून्य शून्य एक), where a count would be written with its commas.
F context_last(const Kit &k) {
  std::vector<std::pair<std::string, std::string>> heads;
  for (int d = 1; d <= 8; ++d) heads.emplace_back(std::to_string(d), WORDS[d]);
  const F pin = cat(table(heads), ins(" "), k.digits(5));
  // A month before its day with a dash, closing the text ("11-23" नवंबर तेईस): inside one, two
  // such numbers are as often a range ("10-15 लोग").
  static const char *MONTHS[] = {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून", "जुलाई", "अगस्त", "सितंबर",
                                 "अक्टूबर", "नवंबर", "दिसंबर"};
  std::vector<std::pair<std::string, std::string>> month_days;
  for (int m = 1; m <= 12; ++m)
    for (int d = 13; d <= DAYS_IN_MONTH[m - 1]; ++d)
      month_days.emplace_back(std::to_string(m) + "-" + std::to_string(d), std::string(MONTHS[m - 1]) + " " + cardinal(d));
  return uni(cat(eps(-0.2f), k.name(cat(plus(devanagari()), opt(uni(acc(","), acc(":"))))), k.sep, k.said(pin), k.punct),
             cat(eps(-0.3f), k.said(table(month_days)), k.punct));
}
}  // namespace

Lang hindi() {
  Lang L;
  L.code = "hi";
  L.cardinal = cardinal;
  L.thousands_sep = ",";
  L.indian_grouping = true;
  L.decimal_sep = ".";
  L.minus = "ऋण";
  L.point = "दशमलव";
  L.digits = {WORDS[0], WORDS[1], WORDS[2], WORDS[3], WORDS[4], WORDS[5], WORDS[6], WORDS[7], WORDS[8], WORDS[9]};
  // Amounts in lakhs and crores ("₹10 लाख" दस लाख रुपए, "₹1.5 करोड़" एक दशमलव पाँच करोड़ रुपए).
  L.money_scales = {{"हज़ार", "हज़ार"}, {"हजार", "हज़ार"}, {"ह\u095Bार", "हज़ार"}, {"लाख", "लाख"},
                    {"करोड़", "करोड़"}, {"करो\u095C", "करोड़"}, {"अरब", "अरब"}};
  L.currencies = {{"\u20B9", false, "रुपया", "रुपए", "पैसा", "पैसे"},
                  {"रुपए", true, "रुपया", "रुपए", "पैसा", "पैसे"},
                  {"रुपये", true, "रुपया", "रुपये", "पैसा", "पैसे"},  // (the other spelling, kept)
                  {"Rs.", false, "रुपया", "रुपए", "पैसा", "पैसे"},
                  {"Rs", false, "रुपया", "रुपए", "पैसा", "पैसे"},
                  {"INR", false, "रुपया", "रुपए", "पैसा", "पैसे"},
                  {"रु.", false, "रुपया", "रुपए", "पैसा", "पैसे"},
                  {"$", false, "डॉलर", "डॉलर", "सेंट", "सेंट"},
                  {"\u00A3", false, "पाउंड", "पाउंड", "पेंस", "पेंस"},
                  {"\u20AC", false, "यूरो", "यूरो", "सेंट", "सेंट"},
                  {"\u20A9", false, "वॉन", "वॉन", "जिओन", "जिओन"},
                  // The lira, the taka, the yen and the naira with their minor units ("₩40.70"
                  // चालीस वॉन सत्तर जिओन).
                  {"\u20BA", false, "लीरा", "लीरा", "कुरुश", "कुरुश"},
                  {"\u09F3", false, "टका", "टका", "पैसा", "पैसे"},
                  {"\u00A5", false, "येन", "येन", "सेन", "सेन"},
                  {"\u20A6", false, "नाइरा", "नाइरा", "कोबो", "कोबो"}};
  L.money_trim_zeros = true;
  // Indian bills and cheques close a whole amount with "/-" ("₹500/-", "Rs. 1,200/-").
  L.money_end = {"/-", "/="};
  L.months = {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून", "जुलाई", "अगस्त", "सितंबर", "अक्टूबर", "नवंबर", "दिसंबर"};
  for (int m = 0; m < 12; ++m) L.month_forms.emplace_back(L.months[static_cast<size_t>(m)], m + 1);
  // The other spellings Hindi text has for them (without the nukta, with the half nasal
  // consonant, अक्तूबर), and the English names and their short forms typed in Hindi text
  // ("15 Aug 1947"), said as the Hindi month.
  for (const auto &[w, m] : std::vector<std::pair<const char *, int>>{
           {"फरवरी", 2}, {"अप्रेल", 4}, {"अप्रील", 4}, {"जुलायी", 7}, {"सितम्बर", 9}, {"अक्तूबर", 10},
           {"अकटूबर", 10}, {"नवम्बर", 11}, {"दिसम्बर", 12}, {"January", 1}, {"February", 2}, {"March", 3},
           {"April", 4}, {"May", 5}, {"June", 6}, {"July", 7}, {"August", 8}, {"September", 9}, {"October", 10},
           {"November", 11}, {"December", 12}, {"Jan", 1}, {"Feb", 2}, {"Mar", 3}, {"Apr", 4}, {"Jun", 6},
           {"Jul", 7}, {"Aug", 8}, {"Sep", 9}, {"Sept", 9}, {"Oct", 10}, {"Nov", 11}, {"Dec", 12}, {"Jan.", 1},
           {"Feb.", 2}, {"Mar.", 3}, {"Apr.", 4}, {"Jun.", 6}, {"Jul.", 7}, {"Aug.", 8}, {"Sep.", 9},
           {"Sept.", 9}, {"Oct.", 10}, {"Nov.", 11}, {"Dec.", 12}})
    L.month_forms.emplace_back(w, m);
  L.day = [](int d) { return cardinal(d); };
  // Years before 2000 are said in hundreds: 1947 "उन्नीस सौ सैंतालीस"; later ones as numbers.
  L.year = [](int y) {
    if (y < 1100 || y >= 2000) return cardinal(y);
    return std::string(WORDS[y / 100]) + " सौ" + (y % 100 ? " " + std::string(WORDS[y % 100]) : "");
  };
  // On the twelve-hour clock the quarters have words of their own: सवा (a quarter past),
  // साढ़े (half past; डेढ़ and ढाई for 1:30 and 2:30), पौने (a quarter to the next hour).
  // A written "बजे" after the time is said once.
  L.clock = [](int h, int m) {
    const bool twelve = h >= 1 && h <= 12;
    if (m == 0) return cardinal(h) + " बजे";
    if (twelve && m == 30) {
      if (h == 1) return std::string("डेढ़ बजे");
      if (h == 2) return std::string("ढाई बजे");
      return "साढ़े " + cardinal(h) + " बजे";
    }
    if (twelve && m == 15) return "सवा " + cardinal(h) + " बजे";
    if (twelve && m == 45) return "पौने " + cardinal(h % 12 + 1) + " बजे";
    return cardinal(h) + " बजकर " + cardinal(m) + " मिनट";
  };
  L.clock_suffix = "बजे";
  L.native_digits = true;
  L.phone_plus = "प्लस";
  L.mobile_first = "6789";
  L.phone_open = {"1800", "1860"};
  L.mobile_country = "91";
  // The groups of a number said one after the other ("+91 98765 43210": प्लस नौ एक नौ आठ ...).
  L.phone_gap = " ";
  L.mail_digits = true;
  L.mail_signs = {{"_", "अंडरस्कोर"}, {"-", "हाइफ़न"}, {"+", "प्लस"}};
  L.url_signs = {{"?", "क्वेश्चन मार्क"}, {"=", "इक्वल्स"}, {"&", "एंड"}, {"#", "हैश"}, {"~", "टिल्ड"},
                 {"%", "परसेंट"}, {"\\", "बैकवर्ड स्लैश"}};
  // The labels of an address are spelled by the Hindi names of their letters, the words of
  // the common domains and providers said as Hindi says them ("raju@outlook.com": आर ए जे यू
  // एट आउटलुक डॉट कॉम).
  for (const char *name : LETTERS) L.mail_letters.push_back(name);
  L.mail_words = {{"com", "कॉम"}, {"org", "ऑर्ग"}, {"net", "नेट"}, {"in", "इन"}, {"co", "को"}, {"gov", "गव"},
                  {"edu", "एडु"}, {"info", "इन्फो"}, {"nic", "निक"}, {"gmail", "जीमेल"}, {"yahoo", "याहू"},
                  {"outlook", "आउटलुक"}, {"hotmail", "हॉटमेल"}, {"rediffmail", "रेडिफ़मेल"}, {"google", "गूगल"},
                  {"facebook", "फ़ेसबुक"}, {"youtube", "यूट्यूब"}, {"mail", "मेल"}, {"live", "लाइव"},
                  {"icloud", "आईक्लाउड"}, {"amazon", "अमेज़न"}, {"flipkart", "फ्लिपकार्ट"}, {"paytm", "पेटीएम"},
                  {"india", "इंडिया"}, {"online", "ऑनलाइन"}, {"news", "न्यूज़"}, {"app", "ऐप"}, {"blog", "ब्लॉग"},
                  {"shop", "शॉप"}, {"store", "स्टोर"}, {"web", "वेब"}, {"home", "होम"}, {"login", "लॉगिन"},
                  {"help", "हेल्प"}, {"support", "सपोर्ट"}, {"contact", "कॉन्टैक्ट"}};
  // (also with a capital: "Gmail.Com"; the builder adds those in capitals)
  for (size_t i = 0, n = L.mail_words.size(); i < n; ++i) {
    std::string title = L.mail_words[i].first;
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    L.mail_words.emplace_back(title, L.mail_words[i].second);
  }
  L.marks = {"\u0964"};  // ।
  // Abbreviations said in full: titles, ranks, firms, states, measures, and the English
  // ones written in Hindi text.
  L.whitelist = {{"नं.", "नंबर"}, {"डॉ.", "डॉक्टर"}, {"श्री.", "श्री"}, {"श्रीमती.", "श्रीमती"}, {"कु.", "कुमारी"},
                 {"प्रो.", "प्रोफेसर"}, {"सं.", "संख्या"}, {"पृ.", "पृष्ठ"}, {"ई.", "ईसवी"}, {"ई.पू.", "ईसा पूर्व"}, {"ई. पू.", "ईसा पूर्व"},
                 {"रु.", "रुपए"}, {"कि.मी.", "किलोमीटर"}, {"मि.", "मिनट"}, {"वि.", "विक्रम संवत"},
                 {"पं.", "पंडित"}, {"स्व.", "स्वर्गीय"}, {"ले.", "लेफ्टिनेंट"}, {"कै.", "कैप्टन"}, {"जन.", "जनरल"},
                 {"न्या.", "न्यायमूर्ति"}, {"उ.प्र.", "उत्तर प्रदेश"}, {"म.प्र.", "मध्य प्रदेश"},
                 {"हि.प्र.", "हिमाचल प्रदेश"}, {"आं.प्र.", "आंध्र प्रदेश"}, {"लि.", "लिमिटेड"}, {"प्रा.", "प्राइवेट"},
                 {"कं.", "कंपनी"}, {"दि.", "दिनांक"}, {"क्र.", "क्रमांक"}, {"कि.ग्रा.", "किलोग्राम"},
                 {"से.मी.", "सेंटीमीटर"}, {"मि.मी.", "मिलीमीटर"}, {"ग्रा.", "ग्राम"}, {"मी.", "मीटर"},
                 {"ई.सन्", "ईसवी सन्"}, {"फ़ो.", "फ़ोन"}, {"फो.", "फ़ोन"},
                 {"Dr.", "डॉक्टर"}, {"Mr.", "मिस्टर"}, {"Mrs.", "मिसेज़"}, {"Ms.", "मिस"}, {"Prof.", "प्रोफेसर"},
                 {"Er.", "इंजीनियर"}, {"Adv.", "एडवोकेट"}, {"Ltd.", "लिमिटेड"}, {"Pvt.", "प्राइवेट"},
                 {"Co.", "कंपनी"}, {"No.", "नंबर"}, {"Rd.", "रोड"}, {"St.", "स्ट्रीट"}, {"Sec.", "सेक्टर"},
                 {"e.g.", "उदाहरण के लिए"}, {"i.e.", "यानी"}, {"vs", "बनाम"}, {"vs.", "बनाम"},
                 {"etc.", "इत्यादि"}, {"मो.", "मोबाइल"}, {"कृ.", "कृपया"}, {"मा.", "मास्टर"}, {"वै.", "वैज्ञानिक"}, {"सौ.", "सौभाग्यवती"},
                 {"चि.", "चिरंजीव"}, {"अ.भा.", "अखिल भारतीय"}, {"ता.", "तारीख़"}, {"Govt.", "गवर्नमेंट"},
                 {"Dept.", "डिपार्टमेंट"}, {"Capt.", "कैप्टन"}, {"Col.", "कर्नल"}, {"Lt.", "लेफ्टिनेंट"},
                 {"Jr.", "जूनियर"}, {"Sr.", "सीनियर"}, {"Smt.", "श्रीमती"}, {"Kum.", "कुमारी"},
                 {"Gen.", "जनरल"}, {"Maj.", "मेजर"}, {"Mt.", "माउंट"}, {"Univ.", "यूनिवर्सिटी"},
                 {"Hosp.", "हॉस्पिटल"}, {"Ave.", "एवेन्यू"}, {"जि.", "ज़िला"}, {"वि.वि.", "विश्वविद्यालय"},
                 {"वि.सं.", "विक्रम संवत"}, {"&", "एंड"},
                 // Titles written without their period, and more of the forms of letters,
                 // addresses, parties and law.
                 {"डॉ", "डॉक्टर"}, {"प्रो", "प्रोफेसर"}, {"पं", "पंडित"}, {"सु.", "सुश्री"}, {"म.नं.", "मकान नंबर"},
                 {"मं.नं.", "मकान नंबर"}, {"पो.ऑ.", "पोस्ट ऑफ़िस"}, {"पो.", "पोस्ट"}, {"पो.बॉ.", "पोस्ट बॉक्स"},
                 {"उदा.", "उदाहरण"}, {"भा.ज.पा.", "भारतीय जनता पार्टी"}, {"प्रा.लि.", "प्राइवेट लिमिटेड"},
                 {"प्रा. लि.", "प्राइवेट लिमिटेड"}, {"न.नि.", "नगर निगम"}, {"न.पा.", "नगर पालिका"}, {"धा.", "धारा"},
                 {"अनु.", "अनुच्छेद"}, {"चौ.", "चौधरी"}, {"इं.", "इंजीनियर"}, {"एड.", "एडवोकेट"},
                 {"ग्रा.पं.", "ग्राम पंचायत"}, {"ग्रा. पं.", "ग्राम पंचायत"}, {"तह.", "तहसील"}, {"नि.", "निवासी"},
                 {"भा.प्र.से.", "भारतीय प्रशासनिक सेवा"}, {"भा.पु.से.", "भारतीय पुलिस सेवा"},
                 {"सं.रा.अ.", "संयुक्त राज्य अमेरिका"}, {"ब्रि.", "ब्रिगेडियर"}, {"ठा.", "ठाकुर"},
                 {"मि.मी", "मिलीमीटर"}, {"अ.जा.", "अनुसूचित जाति"}, {"अ.ज.जा.", "अनुसूचित जनजाति"},
                 {"वि.स.", "विधानसभा"}, {"लो.स.", "लोकसभा"}, {"रा.स.", "राज्यसभा"}, {"Mob.", "मोबाइल"},
                 {"Tel.", "टेलीफ़ोन"}, {"Ph.", "फ़ोन"}, {"Add.", "एड्रेस"}, {"Dist.", "डिस्ट्रिक्ट"},
                 {"Smt", "श्रीमती"}, {"Dr", "डॉक्टर"}, {"Mr", "मिस्टर"}, {"Mrs", "मिसेज़"}, {"Prof", "प्रोफेसर"},
                 {"Sh.", "श्री"}, {"Shri", "श्री"}, {"H.No.", "हाउस नंबर"}, {"H. No.", "हाउस नंबर"},
                 {"h.no.", "हाउस नंबर"}, {"म.न.", "मकान नंबर"}, {"Km.", "किलोमीटर"}, {"Rs.", "रुपए"}, {"Rs", "रुपए"}};
  L.slash_word = "फॉरवर्ड स्लैश";
  L.colon_word = "कोलन";
  L.context = context;
  L.context_last = context_last;
  L.at_word = "एट";
  L.dot_word = "डॉट";
  L.numeric_dmy = true;
  L.two_digit_years = true;  // "15/08/47": पंद्रह अगस्त सैंतालीस
  L.name_dmy = true;
  L.punct_attach = {",", ".", "!", "?", "।"};
  // Ordinals agree in gender and number: "1ला" पहला, "1ली" पहली, "1ले" पहले, from five on
  // "-वाँ", "-वीं", "-वें"; Devanagari digits (१ली) are read like all digits (native_digits).
  // The hundreds too, and the round thousands ("100वाँ" सौवाँ, "101वीं" एक सौ एकवीं, "1000वाँ"
  // हज़ारवाँ).
  std::vector<long> ordinal_values;
  // (past a thousand the readings across words say any number below a crore with its ending:
  // "1204वीं" एक हज़ार दो सौ चारवीं)
  for (long n = 1; n <= 1000; ++n) ordinal_values.push_back(n);
  for (long n : ordinal_values) {
    std::vector<std::pair<std::string, std::string>> forms;  // written ending -> spoken word
    static const char *SPECIAL[7][2] = {{"", ""}, {"ला", "पहल"}, {"रा", "दूसर"}, {"रा", "तीसर"},
                                        {"था", "चौथ"}, {"", ""}, {"ठा", "छठ"}};
    if (n <= 6 && n != 5) {
      const std::string w = SPECIAL[n][0], stem = SPECIAL[n][1];
      const std::string base = w.substr(0, w.size() - std::string("ा").size());
      forms = {{w, stem + "ा"}, {base + "ी", stem + "ी"}, {base + "े", stem + "े"}};
    } else {
      const std::string c = n == 100 ? "सौ" : n == 1000 ? "हज़ार" : cardinal(n);
      // The ending is said as it is written, with the candrabindu or the anusvara ("27वां"
      // सत्ताईसवां, "27वाँ" सत्ताईसवाँ).
      forms = {{"वाँ", c + "वाँ"}, {"वां", c + "वां"}, {"वीं", c + "वीं"}, {"वें", c + "वें"}};
    }
    for (const auto &[end, word] : forms) {
      L.ordinals.emplace_back(std::to_string(n) + end, word);
    }
    // The English endings typed in Hindi text are said as the English word, in Devanagari
    // ("1st" फर्स्ट, "11th" इलेवंथ, "21st" ट्वेंटी फर्स्ट), as Hindi speech reads them.
    if (n < 1000) {
      const long t = n % 100;
      const char *en = (t / 10 == 1) ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
      L.ordinals.emplace_back(std::to_string(n) + en, english_ordinal(n));
    }
  }
  // Fractions: आधा, the quarters (चौथाई) and thirds (तिहाई) by name, others "n बटा d".
  L.fractions = {{"1/2", "आधा"}, {"1/4", "एक चौथाई"}, {"3/4", "तीन चौथाई"}, {"1/3", "एक तिहाई"},
                 {"2/3", "दो तिहाई"}};
  // (numerators and denominators up to 30, and the hundredths)
  std::vector<long> denominators;
  for (long d = 2; d <= 30; ++d) denominators.push_back(d);
  denominators.push_back(100);
  for (long d : denominators)
    for (long n = 1; n <= (d == 100 ? 99 : 30); ++n) {
      const std::string w = std::to_string(n) + "/" + std::to_string(d);
      const bool named = (d == 2 && n == 1) || (d == 4 && (n == 1 || n == 3)) || (d == 3 && n < 3);
      if (!named && n != d) L.fractions.emplace_back(w, cardinal(n) + " बटा " + cardinal(d));
    }
  // A whole number and a half or a quarter by the words Hindi has for them: डेढ़ (1 1/2),
  // ढाई (2 1/2), साढ़े (and a half), सवा (and a quarter), पौने (a quarter less than the next).
  // The fraction characters ("½" आधा, "2½" ढाई).
  for (const auto &[f, alone] : std::vector<std::pair<const char *, const char *>>{
           {"\u00BD", "आधा"}, {"\u00BC", "एक चौथाई"}, {"\u00BE", "तीन चौथाई"}, {"\u2153", "एक तिहाई"},
           {"\u2154", "दो तिहाई"}})
    L.fractions.emplace_back(f, alone);
  for (long n = 1; n < 100; ++n) {
    L.fractions.emplace_back(std::to_string(n) + "\u00BD", n == 1 ? std::string("डेढ़") : n == 2 ? std::string("ढाई")
                                                                                      : "साढ़े " + cardinal(n));
    L.fractions.emplace_back(std::to_string(n) + "\u00BC", "सवा " + cardinal(n));
    L.fractions.emplace_back(std::to_string(n) + "\u00BE", "पौने " + cardinal(n + 1));
  }
  for (long n = 1; n < 100; ++n) {
    const std::string whole = std::to_string(n) + " ";
    L.fractions.emplace_back(whole + "1/2", n == 1 ? std::string("डेढ़") : n == 2 ? std::string("ढाई")
                                                                             : "साढ़े " + cardinal(n));
    L.fractions.emplace_back(whole + "1/4", "सवा " + cardinal(n));
    L.fractions.emplace_back(whole + "3/4", "पौने " + cardinal(n + 1));
  }
  // Any other whole number and a fraction are joined by और ("3 5/8" तीन और पाँच बटा आठ, "2 1/3"
  // दो और एक तिहाई).
  for (long w = 1; w < 100; ++w)
    for (long d = 2; d <= 16; ++d)
      for (long n = 1; n < d; ++n) {
        if ((d == 2 && n == 1) || (d == 4 && (n == 1 || n == 3))) continue;
        const std::string frac = d == 3 ? cardinal(n) + " तिहाई" : cardinal(n) + " बटा " + cardinal(d);
        L.fractions.emplace_back(std::to_string(w) + " " + std::to_string(n) + "/" + std::to_string(d),
                                 cardinal(w) + " और " + frac);
      }
  L.plain_units = units();
  // A month and a year in digits ("03/2024", "03-2024": मार्च दो हज़ार चौबीस).
  for (auto &form : month_year_written({"/", "-"}, [&L](int y, int m) {
         return L.months[static_cast<size_t>(m - 1)] + " " + L.year(y);
       }))
    L.fractions.push_back(std::move(form));
  return L;
}
}  // namespace gen
