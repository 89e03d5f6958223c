// What a language brings to the grammars: its number words, money, months, clock and
// date readings. The builders in grammars.cpp turn these into classify and verbalize
// transducers of the same shape for every language.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "combinators.hpp"

namespace gen {

// The vulgar fraction characters of Unicode with their numerator and denominator ("½" 1/2).
struct VulgarFraction {
  const char *written;
  long numerator, denominator;
};
inline constexpr VulgarFraction VULGAR_FRACTIONS[] = {
    {"\u00BD", 1, 2}, {"\u00BC", 1, 4}, {"\u00BE", 3, 4}, {"\u2153", 1, 3}, {"\u2154", 2, 3}, {"\u2155", 1, 5},
    {"\u2156", 2, 5}, {"\u2157", 3, 5}, {"\u2158", 4, 5}, {"\u2159", 1, 6}, {"\u215A", 5, 6}, {"\u2150", 1, 7},
    {"\u215B", 1, 8}, {"\u215C", 3, 8}, {"\u215D", 5, 8}, {"\u215E", 7, 8}, {"\u2151", 1, 9}, {"\u2152", 1, 10}};

// The days of each month in a leap year.
inline constexpr int DAYS_IN_MONTH[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A day and month in digits with `mark` between ("31/12", "01/04"), each said by `said(day,
// month)`: with a leading zero, or where it can't be a fraction (a day from `least` up, above
// the month); "3/4" stays a fraction.
inline std::vector<std::pair<std::string, std::string>> day_month_written(
    const std::string &mark, int least, const std::function<std::string(int, int)> &said) {
  std::vector<std::pair<std::string, std::string>> out;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= DAYS_IN_MONTH[m - 1]; ++d) {
      const std::string dd = (d < 10 ? "0" : "") + std::to_string(d), mm = (m < 10 ? "0" : "") + std::to_string(m);
      std::vector<std::string> day_forms{dd}, month_forms{mm};
      if (d < 10) day_forms.push_back(std::to_string(d));
      if (m < 10) month_forms.push_back(std::to_string(m));
      for (const std::string &dw : day_forms)
        for (const std::string &mw : month_forms) {
          const bool zero = (d < 10 && dw == dd) || (m < 10 && mw == mm);
          if (zero || (d >= least && d > m)) out.emplace_back(dw + mark + mw, said(d, m));
        }
    }
  return out;
}

// A month and a year of 1950 to 2049 in digits with one of `marks` between ("03/2024",
// "3/2024"), each said by `said(year, month)`.
inline std::vector<std::pair<std::string, std::string>> month_year_written(
    std::initializer_list<const char *> marks, const std::function<std::string(int, int)> &said) {
  std::vector<std::pair<std::string, std::string>> out;
  for (int y = 1950; y < 2050; ++y)
    for (int m = 1; m <= 12; ++m)
      for (const char *mark : marks) {
        out.emplace_back((m < 10 ? "0" : "") + std::to_string(m) + mark + std::to_string(y), said(y, m));
        if (m < 10) out.emplace_back(std::to_string(m) + mark + std::to_string(y), said(y, m));
      }
  return out;
}

// A year of 1950 to 2049 and a month in digits with "/" or "-" between ("2024/05", "2024-5"),
// each said by `said(year, month)`.
inline std::vector<std::pair<std::string, std::string>> year_month_written(
    const std::function<std::string(int, int)> &said) {
  std::vector<std::pair<std::string, std::string>> out;
  for (int y = 1950; y < 2050; ++y)
    for (int m = 1; m <= 12; ++m)
      for (const char *mark : {"/", "-"}) {
        out.emplace_back(std::to_string(y) + mark + (m < 10 ? "0" : "") + std::to_string(m), said(y, m));
        if (m < 10) out.emplace_back(std::to_string(y) + mark + std::to_string(m), said(y, m));
      }
  return out;
}

struct Currency {
  std::string symbol;   // written before the amount ("$") or after it ("€", "円")
  bool after = false;   // the symbol follows the amount
  std::string major_one, major_many, minor_one, minor_many;  // minor empty: no minor unit read
  bool feminine = false;  // one of it is said with the language's `one_feminine` (es "una libra")
};

// The pieces a language's readings across several words are made of (built in grammars.cpp).
struct Kit {
  F sep;    // white space between two words, written as the space between two tokens
  F word;   // any word, copied
  F punct;  // an optional mark split off after a class token (",", ".", ...)
  std::function<F(const F &)> name;      // a name token whose text `words` writes (a plain word's cost)
  std::function<F(const F &)> said;      // a name token of words said for written signs (a class's cost)
  std::function<F(long)> number;         // the cardinal words of 0 <= n < max, digits as written
  std::function<F(const std::string &)> written;  // a name token of `text`, reading nothing
  F year;                                // a date token of a year alone (1000..2099)
  std::function<F(const F &)> ordinal;   // an ordinal token whose words `words` writes
  // A date token (day and month, numeric or with the month's name, the year optional) whose
  // day is said by `day` (1..31).
  std::function<F(const std::function<std::string(int)> &)> date;
  std::function<F(int)> digits;          // n digits (n > 0) said one by one, apart by spaces
  // A date token of day and month in digits apart by `mark`, no year ("25/12"), the day said
  // by `day`.
  std::function<F(const std::string &, const std::function<std::string(int)> &)> day_month;
};

struct Lang {
  std::string code;
  bool spaced = true;  // words separated by spaces (false for ja, zh)
  // Cardinal words of 0 <= n < 1000000 (ja, zh: < 100000000); the generator only asks for
  // values in the ranges below.
  std::function<std::string(long)> cardinal;
  bool millions = false;         // the cardinal also reads 1000000 <= n < 1000000000
  bool billions = false;         // and 10^9 <= n < 10^12 (with millions)
  std::string billion_joiner;    // the word after the millions of a billion (es " millones")
  int group_digits = 3;          // digits in the group after a thousands separator
  std::string thousands_sep;     // written separator between groups ("" when none)
  std::vector<std::string> thousands_more;  // other separators taken as well (fr: U+00A0, U+202F)
  bool indian_grouping = false;  // also 1,00,000 (a lakh: groups of two digits before the last three)
  std::string decimal_sep;       // "." or ","
  std::string minus;             // word for a leading minus sign
  std::string point;             // word between the parts of a decimal
  std::vector<std::string> digits;  // digit words for fraction digits 0-9
  // The digits after the decimal separator, up to three, said as a number with each zero
  // before it said as a digit ("3,14": tres coma catorce, "0,05": cero coma cero cinco);
  // longer runs digit by digit. False: every digit by itself (de "drei komma eins vier").
  bool decimal_as_number = false;
  std::vector<Currency> currencies;
  // The minor units of the currencies whose minor unit is `minor_unit`, said whole with their
  // units (zh 50 分 of a yuan: 五角, 5: 零五分, 55: 五角五分); empty: the number and the unit.
  std::string minor_unit;
  std::function<std::string(int)> minor_said;
  // Scale words written after an amount of money (de "Mio." -> "millionen": "1,5 Mio. €");
  // with them a decimal amount of money is read too ("12,5 €": zwölf komma fünf euro).
  std::vector<std::pair<std::string, std::string>> money_scales;
  std::vector<std::string> months;                 // spoken month names, 12
  std::vector<std::pair<std::string, int>> month_forms;  // written month forms -> 1..12
  std::function<std::string(int)> day;             // spoken day of month 1..31
  std::function<std::string(int)> year;            // spoken year 1000..2099
  std::function<std::string(int, int)> clock;      // spoken time of day, hours 0..23, minutes 0..59
  std::string clock_suffix;                        // optional written word after a time ("Uhr")
  // A word written after a time and said after it, the time then read as a timetable reads
  // it (es "14:30 horas": catorce treinta horas); empty when none. clock_with_word says the
  // time and the word.
  std::string clock_word;
  std::function<std::string(int, int)> clock_with_word;
  // Date shapes the language reads: day-month-year numeric ("03.05.2024"), month-day
  // numeric ("05/03/2024"), month-name forms, CJK "2024年5月3日".
  bool numeric_dmy = true;
  bool numeric_mdy = false;
  bool name_dmy = true;     // "3 mai 2024", "3. Mai 2024", "3 de mayo de 2024"
  bool name_mdy = false;    // "Jan 5, 2024"
  bool cjk_date = false;
  // The word a dash between two times or two numbers is read as, the dash then no minus
  // (ja "10:00-18:00" 十時から十八時, zh "3-5天" 三至五天); empty: no such ranges.
  std::string range_word;
  // ja, zh: the word between the denominator, said first, and the numerator of a fraction
  // of any two numbers ("1/250": 二百五十分の一); empty: only the listed fractions.
  std::string fraction_of;
  // ja: the word for a square root written before the numerator of such a fraction ("√2/5":
  // 五分のルート二); empty: none read.
  std::string root_word;
  // Month and day with a slash and nothing else ("5/3": ja 五月三日), but where the two are a
  // fraction the language reads (a numerator below a denominator up to 20: "1/5").
  bool slash_month_day = false;
  // Era letters before a dotted date and the era's name (ja "R" 令和: "R6.5.3").
  std::vector<std::pair<std::string, std::string>> era_letters;
  bool numeric_dm = false;  // also day and month with a dot after each and no year ("3.5.", de),
                            // and a space after each dot ("3. 10. 2020")
  bool two_digit_years = false;  // numeric dates may end in a year of two digits, said as a number
                                 // (hi "15/08/47")
  std::string short_year_of;     // the word before such a year (es "del"; empty: date_of)
  std::string day_dot;      // written after the day number in name dates ("." for de)
  std::string date_of;      // connecting word in es ("de")
  std::function<std::string(int d, int m, const std::string &year)> date;  // spoken date
  // Spoken decade of a year ending in 0 ("1980s" -> "nineteen eighties"); a year below 100
  // is the short form ("'80s"). Empty when the language writes no decades this way.
  std::function<std::string(int)> decade;
  // Cardinal words of 1 <= n < 1000000 before a (masculine) noun, where they differ from
  // counting ("un dólar", "veintiún kilogramos"); empty: the cardinal words.
  std::function<std::string(long)> before_noun;
  // Written ordinals and fractions with their spoken forms, for languages whose grammars
  // list them ("1.ª" -> "primera", "2/3" -> "dos tercios"); read as one field each.
  std::vector<std::pair<std::string, std::string>> ordinals, fractions;
  // Units read after a number by languages without the English extras: written -> (one, many).
  // The written units in feminine_units take one_feminine for the one ("1 h": eine stunde).
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> plain_units;
  std::vector<std::string> feminine_units;
  // Units said partly before the amount: written -> (said before it, said after it) (zh
  // "100km/h" 每小时一百公里).
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> units_around;
  std::string below_zero;  // said for the minus of a temperature (zh "-5°C" 零下五摄氏度); empty: the minus
  std::string one_feminine;
  // Counts before a feminine unit where they differ from the form before a masculine one
  // (es "21 h" veintiuna horas, "200 t" doscientas toneladas; fr "21 h" vingt et une heures).
  std::vector<std::pair<std::string, std::string>> feminine_counts;
  // The words of a count of a thousand and more before a feminine noun, where its hundreds and
  // ones agree on both sides of "mil" (es "200.000 libras" doscientas mil libras, "1.021 t" mil
  // veintiuna toneladas; the millions stay masculine: "300.000.021" trescientos millones
  // veintiuna); empty: only the counts below a thousand in feminine_counts agree.
  std::function<std::string(long)> feminine_cardinal;
  // A decimal amount below two takes the unit in the singular (fr "1,5 kg" un virgule cinq
  // kilogramme, "0,5 l" zéro virgule cinq litre: the plural begins at two).
  bool decimal_singular_below_two = false;
  // The currency after a scale word or a whole number of millions, where the language joins
  // them with a word (fr "un million d'euros", "3 milliards de dollars", "1 000 000 €"): the
  // currency's plural -> what is said; empty: the plural alone.
  std::function<std::string(const std::string &)> scale_currency;
  // Scale words after an amount of one, said with their own one and singular ("1 Mio. €":
  // eine million euro): written -> said.
  std::vector<std::pair<std::string, std::string>> money_scales_one;
  // Scale characters written right after an amount of money and said as written, the
  // currency after them (zh 万: "¥3万" 三万元, "¥1.25亿" 一点二五亿元).
  std::vector<std::string> money_scale_marks;
  // Optional extras: English ordinals, measures and fractions.
  bool extras = false;
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> units;  // written -> (one, many)
  std::vector<std::string> punct_attach;  // marks the postprocess grammar joins to the word before
  // Written forms read as words of their own ("Dr." -> "doctor"), each a whole word.
  std::vector<std::pair<std::string, std::string>> whitelist;
  // Marks written after an amount of money and not said (hi "₹500/-", "Rs. 1,200/-").
  std::vector<std::string> money_end;
  // Zeros closing the digits after the decimal separator of an amount are not said, and one
  // digit left is tens of the minor unit ("5,500 €": fünf euro fünfzig cent, "4,2 $" cuatro
  // dólares veinte centavos).
  bool money_trim_zeros = false;
  std::string money_decimal_alt;  // a second separator before minor units ("." in es: $12.50)
  // A second decimal separator and its word, taken where the digits after it are not a
  // group of three ("3.14" in the Americas: tres punto catorce; "3.500" stays three thousand).
  std::string decimal_alt, point_alt;
  bool clock_h = false;           // times are also written "14h30", "14h" (fr)
  bool clock_dot = false;         // and "9.30" before the clock suffix ("9.30 h", es)
  // The end of the day is also written 24:00 (de "bis 24:00 Uhr", "24.00 Uhr", "24 Uhr":
  // vierundzwanzig uhr, DIN 5008), said as clock(24, 0).
  bool clock_end_of_day = false;
  std::string percent_prefix;     // zh: "12.5%" -> "百分之十二点五", the word before the number
  // zh: a number before a measure word said in another form ("2个": 两个), read only where no
  // digit comes before it (12个 stays 十二个).
  std::vector<std::pair<std::string, std::string>> counted;
  bool fullwidth_digits = false;  // ja, zh: full-width digits (０-９) read as the digits 0-9 likewise
  bool native_digits = false;     // Devanagari digits read as the digits 0-9 wherever a class reads digits
  // Telephone numbers outside English: "+49 30 1234567", "030 1234567" read digit by digit,
  // groups apart; the word for the plus sign, empty when the language reads none this way.
  std::string phone_plus;
  // Telephone numbers said in groups, each group as a number with each zero before it said
  // (fr "01 23 45 67 89": zéro un, vingt-trois, quarante-cinq, ...), not digit by digit.
  bool phone_pairs = false;
  // With phone_pairs: the digits after the 0 that open a number of the special range written
  // as 0, a group of three and two of three or three of two (fr numéros verts "0 800 123 456",
  // "0800 12 34 56": zéro huit cents, cent vingt-trois, quatre cent cinquante-six).
  std::string phone_special;
  // Groups that open a telephone number without a country code or a leading 0 (hi "1800",
  // toll-free: "1800-123-4567").
  std::vector<std::string> phone_open;
  int phone_groups_min = 2;  // groups in a number that opens with one of phone_open, at least
  // What is written between the groups of a telephone number read digit by digit (hi " ":
  // the groups said one after the other, no pause marked).
  std::string phone_gap = ", ";
  // The country code after "+" or "00" said as the number it is (es "+34" más treinta y cuatro,
  // as Spain says it); false: digit by digit (de "+49" plus vier neun).
  bool phone_code_number = false;
  // ja, zh: the digits as a telephone number says them (zh one 幺) and the word or mark
  // between its groups (ja "の"); empty: no telephone numbers read.
  std::vector<std::string> phone_digits;
  std::string phone_joiner;
  std::string phone_first;   // first digits of numbers of nine digits without a 0 before them (es "6789")
  // The groups such numbers are written in ("612 345 678", "91 123 45 67", "612345678").
  std::vector<std::vector<int>> phone_shapes{{3, 3, 3}};
  // Electronic addresses outside English: the words for "@" and "." (empty: none read).
  std::string at_word, dot_word;
  // and for "/" and ":" of web addresses (empty: only e-mail addresses are read).
  std::string slash_word, colon_word;
  bool codes = false;             // en: codes of capitals and digits ("AB12C", "COVID-19")
  // Mobile numbers of ten digits without an area code (hi "98765 43210"): the digits they may
  // open with, and the country code that may stand before them ("+91"); empty: none read.
  std::string mobile_first, mobile_country;
  // Electronic addresses said with their digits as digit words and these signs by name
  // (hi "_" अंडरस्कोर), where the language reads addresses at all.
  bool mail_digits = false;
  std::vector<std::pair<std::string, std::string>> mail_signs;
  // The names of the Latin letters a to z, where the language spells the labels of an
  // address letter by letter (hi "raju" आर ए जे यू), and the labels it says as words instead
  // ("com" कॉम, "outlook" आउटलुक); empty: the labels as written.
  std::vector<std::string> mail_letters;
  std::vector<std::pair<std::string, std::string>> mail_words;
  // Signs said by name inside the path of a web address, between two of its words
  // ("?id=5": de fragezeichen id gleich fünf).
  std::vector<std::pair<std::string, std::string>> url_signs;
  // Abbreviations that close a compound word, said in full ("Hauptstr." hauptstraße).
  std::vector<std::pair<std::string, std::string>> suffix_words;
  // Marks besides ",.!?;:" split off after a class token (hi "।").
  std::vector<std::string> marks;
  // Readings across several words (de "am 3. Mai": the word before an ordinal picks its
  // ending), made from the pieces of `Kit`; each is one alternative of the token machine.
  std::function<F(const Kit &)> context;
  // Such readings that only end a text (de "am 3." at the end: the dot also ends the sentence).
  std::function<F(const Kit &)> context_last;
  // Readings of a text that is nothing else (de "2." alone: zweiter).
  std::function<F(const Kit &)> whole;
  // ja, zh: written forms said as words, a machine of their own (zh "07:08:09" 七点八分九秒),
  // where a listed table would be too large; a name token's cost each.
  std::function<F()> cjk_said;
};

Lang english();
Lang german();
Lang spanish();
Lang french();
Lang hindi();
Lang japanese();
Lang chinese();

struct Grammars {
  F classify, verbalize;
  bool has_post = false;
  F post;
};
Grammars build(const Lang &lang);
}  // namespace gen
