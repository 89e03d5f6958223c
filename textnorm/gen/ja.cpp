// Japanese grammars. Tokens are concatenated without spaces; a space written between two
// words is a token of its own, kept (other ASCII white space is not accepted).
//
// | Class    | Written          | Spoken              |
// |----------|------------------|---------------------|
// | cardinal | 5, 1200, -5      | 五, 千二百, マイナス五 |
// | decimal  | 2.5              | 二点五               |
// | money    | ¥1200, 1200円    | 千二百円             |
// | time     | 14:30            | 十四時三十分          |
// | date     | 2024年5月3日     | 二千二十四年五月三日   |
#include <tuple>

#include "lang.hpp"

namespace gen {
namespace {
// One group of four digits (1..9999): 千二百三十四, 十五.
std::string group4(long n, bool inner = false) {
  static const char *D[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  static const char *U[] = {"", "十", "百", "千"};
  const std::string s = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const int d = s[i] - '0';
    const int p = static_cast<int>(s.size() - 1 - i);
    if (d == 0) continue;
    if (p == 0) out += D[d];
    else if (d == 1 && !(inner && p == 3)) out += U[p];
    else { out += D[d]; out += U[p]; }
  }
  return out;
}

// Cardinal words of 0 <= n < 10^16 in groups of four digits: 一万二千三百四十五, 二百万五,
// 一億二千万, 三兆五億 (a group of one reads 一万, 一億, 一兆).
std::string kanji(long n) {
  // A number zero is 零 (零点三, 零時); the digit 〇 stays for digits read one by one.
  if (n == 0) return "零";
  static const char *UNITS[] = {"", "万", "億", "兆"};
  std::string out;
  bool before = false;
  for (int g = 3; g >= 0; --g) {
    long scale = 1;
    for (int i = 0; i < g; ++i) scale *= 10000;
    const long part = n / scale % 10000;
    if (!part) continue;
    // Inside a number, and at the head of a group of ten thousands or hundred millions, the
    // thousands say 一千 (二万一千, 一千五百万, 一億一千万); 千 alone heads a number below 万.
    out += group4(part, before || g > 0) + UNITS[g];
    before = true;
  }
  return out;
}
}  // namespace

Lang japanese() {
  Lang L;
  L.code = "ja";
  L.spaced = false;
  L.cardinal = kanji;
  L.decimal_sep = ".";
  L.minus = "マイナス";
  L.point = "点";
  L.digits = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  L.currencies = {{"\u00A5", false, "円", "円", "", ""}, {"\uFFE5", false, "円", "円", "", ""},
                  {"円", true, "円", "円", "", ""},
                  {"$", false, "ドル", "ドル", "セント", "セント"}, {"\u20AC", false, "ユーロ", "ユーロ", "セント", "セント"},
                  {"\u00A3", false, "ポンド", "ポンド", "ペンス", "ペンス"}};
  // An amount in tens of thousands or hundred millions of a currency ("¥300万" 三百万円).
  L.money_scale_marks = {"万", "億"};
  // Japanese text often writes its digits full-width ("２０２４年", "３月").
  L.fullwidth_digits = true;
  for (int m = 1; m <= 12; ++m) L.months.push_back(kanji(m));
  L.day = [](int d) { return kanji(d); };
  L.year = [](int y) { return kanji(y); };
  // Midnight is 零時 (れいじ), as the clock says it, not the digit 〇.
  L.clock = [](int h, int m) { return (h ? kanji(h) : std::string("零")) + "時" + (m ? kanji(m) + "分" : ""); };
  // Telephone numbers digit by digit, the hyphens said の (〇三の一二三四の五六七八).
  L.phone_digits = L.digits;
  L.phone_joiner = "の";
  L.phone_plus = "プラス";
  L.numeric_dmy = false;
  L.name_dmy = false;
  L.cjk_date = true;
  L.range_word = "から";
  L.era_letters = {{"R", "令和"}, {"H", "平成"}, {"S", "昭和"}};
  // "1/5" -> "五分の一": the denominator first.
  for (long d = 2; d <= 20; ++d)
    for (long n = 1; n < d; ++n)
      L.fractions.emplace_back(std::to_string(n) + "/" + std::to_string(d), kanji(d) + "分の" + kanji(n));
  L.plain_units = {{"%", {"パーセント", "パーセント"}}, {"kg", {"キログラム", "キログラム"}},
                   {"g", {"グラム", "グラム"}},       {"km", {"キロメートル", "キロメートル"}},
                   {"m", {"メートル", "メートル"}},     {"cm", {"センチメートル", "センチメートル"}},
                   {"mm", {"ミリメートル", "ミリメートル"}}, {"°C", {"度", "度"}}, {"℃", {"度", "度"}},
                   {"km/h", {"キロメートル毎時", "キロメートル毎時"}}, {"ml", {"ミリリットル", "ミリリットル"}},
                   {"l", {"リットル", "リットル"}}, {"L", {"リットル", "リットル"}},
                   {"m²", {"平方メートル", "平方メートル"}}, {"km²", {"平方キロメートル", "平方キロメートル"}},
                   {"cm²", {"平方センチメートル", "平方センチメートル"}}, {"m³", {"立方メートル", "立方メートル"}},
                   {"cm³", {"立方センチメートル", "立方センチメートル"}}, {"mg", {"ミリグラム", "ミリグラム"}},
                   {"t", {"トン", "トン"}}, {"ha", {"ヘクタール", "ヘクタール"}},
                   {"kcal", {"キロカロリー", "キロカロリー"}}, {"m/s", {"メートル毎秒", "メートル毎秒"}},
                   {"GB", {"ギガバイト", "ギガバイト"}}, {"MB", {"メガバイト", "メガバイト"}},
                   {"TB", {"テラバイト", "テラバイト"}}, {"kW", {"キロワット", "キロワット"}},
                   {"kWh", {"キロワット時", "キロワット時"}}};
  // The squared and the other unit signs of Japanese fonts ("120㎡": 百二十平方メートル).
  for (const auto &[w, said] : std::vector<std::pair<const char *, const char *>>{
           {"\u33A1", "平方メートル"}, {"\u338F", "キログラム"}, {"\u338E", "ミリグラム"}, {"\u339E", "キロメートル"},
           {"\u339D", "センチメートル"}, {"\u339C", "ミリメートル"}, {"\u3396", "ミリリットル"},
           {"\u33A5", "立方メートル"}, {"\u2113", "リットル"}})
    L.plain_units.push_back({w, {said, said}});
  // A speed is said with 時速 and 秒速 before the amount ("50km/h": 時速五十キロメートル), as
  // the news and the road signs say it.
  L.units_around = {{"km/h", {"時速", "キロメートル"}}, {"m/s", {"秒速", "メートル"}}};
  L.fraction_of = "分の";
  // A whole number and a fraction apart by a space are joined by と ("1 1/2": 一と二分の一).
  for (long w = 1; w < 100; ++w)
    for (long d = 2; d <= 10; ++d)
      for (long n = 1; n < d; ++n)
        L.fractions.emplace_back(std::to_string(w) + " " + std::to_string(n) + "/" + std::to_string(d),
                                 kanji(w) + "と" + kanji(d) + "分の" + kanji(n));
  // The fraction characters ("½": 二分の一).
  for (const auto &[f, n, d] : VULGAR_FRACTIONS) {
    L.fractions.emplace_back(f, kanji(d) + "分の" + kanji(n));
    // after a whole number, joined by と ("2½": 二と二分の一)
    for (long w = 1; w < 100; ++w)
      L.fractions.emplace_back(std::to_string(w) + f, kanji(w) + "と" + kanji(d) + "分の" + kanji(n));
  }
  // Weekday marks after a date, in brackets ASCII or full-width ("5月3日(金)": 金曜日), and
  // the wave dash of a range (〜: から).
  for (const char *d : {"月", "火", "水", "木", "金", "土", "日"})
    for (const auto &[open, close] : {std::pair{"(", ")"}, std::pair{"（", "）"}}) {
      L.whitelist.emplace_back(std::string(open) + d + close, std::string(d) + "曜日");
      L.whitelist.emplace_back(std::string(open) + d + "曜日" + close, std::string(d) + "曜日");  // "(金曜日)"
    }
  for (const char *wave : {"〜", "～", "~"}) L.whitelist.emplace_back(wave, "から");
  // A range of weekdays in brackets, as opening hours write it ("(月～金)": 月曜日から金曜日).
  for (const char *from : {"月", "火", "水", "木", "金", "土", "日"})
    for (const char *to : {"月", "火", "水", "木", "金", "土", "日"})
      for (const auto &[open, close] : {std::pair{"(", ")"}, std::pair{"（", "）"}})
        for (const char *dash : {"〜", "～", "~", "-", "\u2013", "\u30FC"})
          if (std::string(from) != to)
            L.whitelist.emplace_back(std::string(open) + from + dash + to + close,
                                     std::string(from) + "曜日から" + to + "曜日");
  // The minus sign and the triangle Japanese accounts write for it ("−5", "▲5": マイナス五).
  for (const char *minus : {"\u2212", "\uFF0D", "\u25B2"}) L.whitelist.emplace_back(minus, "マイナス");
  // A holiday mark, alone or after the weekday ("(祝)": 祝日, "(月・祝)": 月曜日祝日).
  for (const auto &[open, close] : {std::pair{"(", ")"}, std::pair{"（", "）"}}) {
    L.whitelist.emplace_back(std::string(open) + "祝" + close, "祝日");
    for (const char *d : {"月", "火", "水", "木", "金", "土", "日"})
      L.whitelist.emplace_back(std::string(open) + d + "・祝" + close, std::string(d) + "曜日祝日");
  }
  // Month and day with a slash, as a chat or a notice writes them, known as a date by the
  // weekday mark after them ("5/3(金)": 五月三日金曜日).
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= DAYS_IN_MONTH[m - 1]; ++d)
      for (const char *w : {"月", "火", "水", "木", "金", "土", "日"})
        for (const auto &[open, close] : {std::pair{"(", ")"}, std::pair{"（", "）"}})
          L.whitelist.emplace_back(std::to_string(m) + "/" + std::to_string(d) + open + w + close,
                                   kanji(m) + "月" + kanji(d) + "日" + w + "曜日");
  // and alone, where the two numbers are no fraction this grammar reads ("5/3": 五月三日;
  // "1/5" stays 五分の一).
  L.slash_month_day = true;
  // A hyphen or dash after a day, a month or an hour joins a range ("3日-5日": 三日から五日,
  // "9時-17時": 九時から十七時).
  for (const char *unit : {"日", "月", "時"})
    for (const char *dash : {"-", "\u2013", "\u2014"}) L.whitelist.emplace_back(std::string(unit) + dash, std::string(unit) + "から");
  // The end of a range of slashed dates after the wave dash is a date as its start is
  // ("4/1〜4/5": 四月一日から四月五日, "12/25～1/3"), also where alone it would be a fraction.
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= DAYS_IN_MONTH[m - 1]; ++d) {
      const std::string date = kanji(m) + "月" + kanji(d) + "日";
      for (const char *to : {"〜", "～", "~"})
        L.whitelist.emplace_back(to + std::to_string(m) + "/" + std::to_string(d), "から" + date);
    }
  // The English ordinals of names and titles, said as Japanese says them in katakana
  // ("1stシングル": ファーストシングル, "3rdアルバム" サードアルバム); "No.1" ナンバーワン.
  for (const auto &[w, said] : std::vector<std::pair<const char *, const char *>>{
           {"1st", "ファースト"}, {"2nd", "セカンド"}, {"3rd", "サード"}, {"4th", "フォース"}, {"5th", "フィフス"},
           {"6th", "シックスス"}, {"7th", "セブンス"}, {"8th", "エイス"}, {"9th", "ナインス"}, {"10th", "テンス"},
           {"No.1", "ナンバーワン"}})
    L.whitelist.emplace_back(w, said);
  for (const char *no : {"No.", "NO.", "no."}) L.whitelist.emplace_back(no, "ナンバー");
  // A month or a day written with a zero before it, as forms and calendars print them
  // ("2024年05月03日": 二千二十四年五月三日).
  for (int n = 1; n <= 9; ++n)
    for (const char *unit : {"月", "日"}) L.whitelist.emplace_back("0" + std::to_string(n) + unit, kanji(n) + unit);
  // An era's letter before a year and 年 ("R6年度": 令和六年度, "H31年" 平成三十一年; the first year 元年).
  // (with a period after the letter too, as forms print it: "H.30年", and "H.30" alone names the
  // year: 平成三十年)
  for (const auto &[letter, era] : L.era_letters)
    for (int y = 1; y <= 64; ++y) {
      const std::string said = era + (y == 1 ? std::string("元") : kanji(y)) + "年";
      L.whitelist.emplace_back(letter + std::to_string(y) + "年", said);
      L.whitelist.emplace_back(letter + "." + std::to_string(y) + "年", said);
      L.whitelist.emplace_back(letter + "." + std::to_string(y), said);
    }
  // A year and a month in digits ("2024/05", "2024-5"): one token of the listed forms, where
  // alone the slash would make a fraction and the dash a range.
  for (auto &form : year_month_written([](int y, int m) { return kanji(y) + "年" + kanji(m) + "月"; }))
    L.fractions.push_back(std::move(form));
  // Three numbers joined by hyphens are the 丁目, 番 and 号 of an address, said with の between
  // them ("六本木1-2-3": 六本木一の二の三), never a range; two alone stay a range (3-5人).
  for (int a = 1; a <= 9; ++a)
    for (int b = 1; b <= 40; ++b)
      for (int c = 1; c <= 40; ++c)
        L.fractions.emplace_back(std::to_string(a) + "-" + std::to_string(b) + "-" + std::to_string(c),
                                 kanji(a) + "の" + kanji(b) + "の" + kanji(c));
  // The signs of arithmetic by their names ("1+1": 一プラス一, "2×3" 二かける三, "±5" プラスマイナス五).
  for (const auto &[sign, said] : std::vector<std::pair<const char *, const char *>>{
           {"+", "プラス"}, {"\uFF0B", "プラス"}, {"\u00B1", "プラスマイナス"}, {"\u00D7", "かける"},
           {"\u00F7", "わる"}, {"=", "イコール"}, {"\uFF1D", "イコール"}})
    L.whitelist.emplace_back(sign, said);
  // The square root is ルート before its number ("√2" ルート二, "-√7" マイナスルート七), and over a
  // denominator the root is the numerator ("√2/5" 五分のルート二).
  for (const char *minus : {"-", "\u2212"}) L.whitelist.emplace_back(std::string(minus) + "\u221A", "マイナスルート");
  L.whitelist.emplace_back("\u221A", "ルート");
  // (any root over any denominator, a minus said first: "-√2/5" マイナス五分のルート二)
  L.root_word = "ルート";
  // A thousand at the head of a group written with its 万 or 億, or after such a character,
  // says 一千 as the number does ("1500万人" 一千五百万人, "1000億円" 一千億円, "第1000万" 第一千万,
  // "1万1000" 一万一千, "3億1500万" 三億一千五百万); an amount too ("¥1000万" 一千万円).
  L.cjk_said = [] {
    // A group of one to four digits said as inside a number (一千, 百, 十: group4's inner form),
    // made of its places.
    static const char *D[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    const auto place = [](const char *unit, bool one_said, bool zero_ok) {
      std::vector<std::pair<std::string, std::string>> ds;
      if (zero_ok) ds.emplace_back("0", "");
      for (int d = 1; d <= 9; ++d) ds.emplace_back(std::to_string(d), (d == 1 && !one_said ? "" : D[d]) + std::string(unit));
      return table(ds);
    };
    const F th = place("千", true, false), h = place("百", false, false),
            h0 = place("百", false, true), t = place("十", false, false), t0 = place("十", false, true),
            o = place("", true, false), o0 = place("", true, true);
    const F group = uni(std::vector<F>{cat(th, h0, t0, o0), cat(h, t0, o0), cat(t, o0), o});
    const F thousand = cat(cross("1", "一千"), h0, t0, o0);
    const F unit = uni(std::vector<F>{acc("万"), acc("億"), acc("兆")});
    // (as an amount of yen, cheaper than the money class's reading: "1000億円", "¥1000万")
    const F scaled = cat(star(cat(group, unit)), thousand, unit);
    const F yen = weighted(uni(cat(uni(del("\u00A5"), del("\uFFE5")), scaled, ins("円")), cat(scaled, acc("円"))), -0.3f);
    return optimize(uni(std::vector<F>{cat(opt(acc("第")), star(cat(group, unit)), thousand, unit),
                                       cat(plus(cat(group, unit)), thousand), yen}));
  };
  // Midnight written as the hour 0 is 零時, as the clock says it ("午前0時": 午前零時).
  L.whitelist.emplace_back("午前0時", "午前零時");
  // A space between two words is kept as it is, as Chinese text keeps it ("5月3日(金) 10:00").
  L.whitelist.emplace_back(" ", " ");
  return L;
}
}  // namespace gen
