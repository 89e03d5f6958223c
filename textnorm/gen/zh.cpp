// Chinese grammars. Every character that no class reads is a token of its own, a space
// included; tokens are concatenated without spaces.
//
// | Class    | Written          | Spoken              |
// |----------|------------------|---------------------|
// | cardinal | 5, 1005, -5      | 五, 一千零五, 负五    |
// | decimal  | 2.5              | 二点五               |
// | money    | ¥12.50, 2.345元  | 十二元五角, 二点三四五元 |
// | time     | 14:30            | 十四点三十分          |
// | date     | 2024年5月3日     | 二零二四年五月三日     |
#include <tuple>

#include "lang.hpp"

namespace gen {
namespace {
const char *D[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
// One group of four digits (1..9999). `first`: the group opens the number, so a leading
// "一十" shortens to "十" (十五, 十五万, but 一百一十, 一万零一十).
std::string group4(long n, bool first) {
  static const char *U[] = {"", "十", "百", "千"};
  const std::string s = std::to_string(n);
  std::string out;
  bool zero = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const int d = s[i] - '0';
    const int p = static_cast<int>(s.size() - 1 - i);
    if (d == 0) { zero = true; continue; }
    if (zero) out += "零";
    zero = false;
    if (p == 0) out += D[d];
    else if (d == 1 && p == 1 && i == 0 && first) out += U[p];
    else { out += D[d]; out += U[p]; }
  }
  return out;
}

// Cardinal words of 0 <= n < 10^16 in groups of four digits: 二十四万九千五百二十三,
// 二百万零五, 一亿零五万, 一亿零一千, 三万五千亿, 一万亿零一. A 零 stands for the zeros between
// two digits read: a group that opens with zeros after an earlier group, or a whole group of
// zeros. Above the hundred millions the groups say 万亿 (GB 3100 makes 兆 the prefix of 10^6),
// the 亿 said once after the group of ten thousands hundred millions and the one after it.
std::string hanzi(long n) {
  if (n == 0) return "零";
  static const char *UNITS[] = {"", "万", "亿", "万"};
  std::string out;
  bool before = false, gap = false, yi_unsaid = false;
  for (int g = 3; g >= 0; --g) {
    long scale = 1;
    for (int i = 0; i < g; ++i) scale *= 10000;
    const long part = n / scale % 10000;
    if (part) {
      if (before && (part < 1000 || gap)) out += "零";
      out += group4(part, !before) + UNITS[g];
      before = true;
      gap = false;
      yi_unsaid = g == 3;
    } else if (before) {
      gap = true;
      if (g == 2 && yi_unsaid) out += "亿";
      yi_unsaid = false;
    }
  }
  // After 零 a ten is 十 alone (一千零十, 二百亿零十五万), as it is said.
  for (size_t at = out.find("零一十"); at != std::string::npos; at = out.find("零一十", at))
    out.erase(at + 3, 3);
  return out;
}
// A count opens with 两 where it is two thousand, two ten thousands or two hundred millions
// (2000 两千, 2500 两千五百, 20000 两万, 2亿 两亿), as it is said; inside a number, and before a
// hundred, two stays 二 (一万二千, 二百).
std::string counted(long n) {
  std::string s = hanzi(n);
  for (const char *opening : {"二千", "二万", "二亿"})
    if (s.rfind(opening, 0) == 0) return "两" + s.substr(3);
  return s;
}
}  // namespace

Lang chinese() {
  Lang L;
  L.code = "zh";
  L.spaced = false;
  L.cardinal = counted;
  // Two before a unit or a currency is 两 ("2kg" 两千克, "2L" 两升, "¥2.50" 两元五角).
  L.before_noun = [](long n) { return n == 2 ? std::string("两") : counted(n); };
  L.decimal_sep = ".";
  L.minus = "负";
  L.point = "点";
  L.digits = {D[0], D[1], D[2], D[3], D[4], D[5], D[6], D[7], D[8], D[9]};
  L.currencies = {{"\u00A5", false, "元", "元", "分", "分"}, {"\uFFE5", false, "元", "元", "分", "分"},
                  {"元", true, "元", "元", "分", "分"},
                  {"$", false, "美元", "美元", "美分", "美分"},
                  {"\u20AC", false, "欧元", "欧元", "欧分", "欧分"}, {"\u00A3", false, "英镑", "英镑", "便士", "便士"},
                  {"\u20A9", false, "韩元", "韩元", "", ""}};
  // An amount in tens of thousands or hundred millions of a currency ("¥3万" 三万元).
  L.money_scale_marks = {"万", "亿"};
  // Chinese text often writes its digits full-width ("２０２４年", "３月").
  L.fullwidth_digits = true;
  // A yuan's minor units are said in 角 (a tenth) and 分 (a hundredth): "¥12.50" 十二元五角,
  // "¥12.05" 十二元零五分, "¥0.55" 五角五分, and so with 元 written after ("3.50元" 三元五角).
  // Any other count of digits after the point is a decimal before the unit ("2.345元"
  // 二点三四五元, "¥1.5" 一点五元).
  L.minor_unit = "分";
  L.minor_said = [](int m) {
    const int j = m / 10, f = m % 10;
    if (!j) return std::string("零") + D[f] + "分";
    return std::string(D[j]) + "角" + (f ? std::string(D[f]) + "分" : "");
  };
  for (int m = 1; m <= 12; ++m) L.months.push_back(hanzi(m));
  L.day = [](int d) { return hanzi(d); };
  L.year = [](int y) {
    std::string out;
    for (char c : std::to_string(y)) out += D[c - '0'];
    return out;
  };
  // Two o'clock is 两点, as 2 before a measure word is 两 (两个). Minutes are said as their
  // number (12:02 十二点二分), as the clock is read aloud.
  L.clock = [](int h, int m) {
    return (h == 2 ? std::string("两") : hanzi(h)) + "点" + (m ? hanzi(m) + "分" : "整");
  };
  // Two before a measure word is 两 (两个人, 两本书, 两天, 下午2点 两点); 12 and 20 keep their 二.
  for (const char *w : {"个", "本", "人", "天", "年", "次", "只", "位", "件", "张", "条", "岁", "小时", "分钟",
                        "周", "星期", "种", "家", "台", "辆", "瓶", "杯", "碗", "份", "名", "层", "倍", "点", "场",
                        "双", "块", "口", "句", "遍", "趟", "部", "所", "间", "套", "支", "把", "棵", "头", "匹"})
  {
    L.counted.emplace_back(std::string("2") + w, std::string("两") + w);
    L.counted.emplace_back(std::string("第2") + w, std::string("第二") + w);  // an ordinal keeps 二: 第二个
  }
  L.counted.emplace_back("2年级", "二年级");  // the second grade
  // and before a unit of measure written in characters, a currency and the scales above the
  // hundreds (两公斤, 两米, 两元, 两万, 两亿); 二两 keeps its 二, 两 being the unit. A unit of
  // several characters is known by its first (公斤, 公里: 公; 平方米: 平), so that "12公斤"
  // stays one number, 十二.
  for (const char *w : {"公", "米", "克", "吨", "升", "毫", "厘", "平", "立", "斤", "亩", "英", "秒", "元", "块",
                        "角", "千", "万", "亿", "百"})
    L.counted.emplace_back(std::string("2") + w, std::string("两") + w);
  // Telephone numbers digit by digit, the one said 幺 as it is in them (幺三八 幺二三四 五六七八).
  L.phone_digits = L.digits;
  L.phone_digits[1] = "幺";
  L.phone_joiner = " ";
  L.phone_plus = "加";
  L.numeric_dmy = false;
  L.name_dmy = false;
  L.cjk_date = true;
  L.range_word = "至";
  // "1/5" -> "五分之一", "30%" -> "百分之三十": the whole first.
  for (long d = 2; d <= 20; ++d)
    for (long n = 1; n < d; ++n)
      L.fractions.emplace_back(std::to_string(n) + "/" + std::to_string(d), hanzi(d) + "分之" + hanzi(n));
  // A hundredth, a thousandth and a ten-thousandth say their denominator without 一, as a
  // percentage does ("1/100": 百分之一, "3/1000" 千分之三, "1/10000" 万分之一).
  for (const auto &[d, said] : {std::pair{100L, "百分之"}, std::pair{1000L, "千分之"}, std::pair{10000L, "万分之"}})
    for (long n = 1; n < 1000 && n < d; ++n)
      L.fractions.emplace_back(std::to_string(n) + "/" + std::to_string(d), said + hanzi(n));
  L.percent_prefix = "百分之";
  L.fraction_of = "分之";
  // The fraction characters ("½": 二分之一).
  for (const auto &[f, n, d] : VULGAR_FRACTIONS) {
    L.fractions.emplace_back(f, hanzi(d) + "分之" + hanzi(n));
    // after a whole number, joined by 又 ("2½": 二又二分之一)
    for (long w = 1; w < 100; ++w)
      L.fractions.emplace_back(std::to_string(w) + f, hanzi(w) + "又" + hanzi(d) + "分之" + hanzi(n));
  }
  L.plain_units = {{"kg", {"千克", "千克"}}, {"g", {"克", "克"}},     {"km", {"千米", "千米"}},
                   {"m", {"米", "米"}},       {"cm", {"厘米", "厘米"}}, {"mm", {"毫米", "毫米"}},
                   {"°C", {"摄氏度", "摄氏度"}}, {"℃", {"摄氏度", "摄氏度"}}, {"km/h", {"公里每小时", "公里每小时"}},
                   {"ml", {"毫升", "毫升"}},   {"l", {"升", "升"}},       {"L", {"升", "升"}},
                   {"m²", {"平方米", "平方米"}}, {"km²", {"平方公里", "平方公里"}}, {"t", {"吨", "吨"}},
                   {"cm²", {"平方厘米", "平方厘米"}}, {"m³", {"立方米", "立方米"}}, {"cm³", {"立方厘米", "立方厘米"}},
                   {"mg", {"毫克", "毫克"}}, {"ha", {"公顷", "公顷"}}, {"kcal", {"千卡", "千卡"}},
                   {"kW", {"千瓦", "千瓦"}}, {"kWh", {"千瓦时", "千瓦时"}},
                   // a rate written with a slash is said with 每 ("120公里/小时": 一百二十公里每小时)
                   {"m/s", {"米每秒", "米每秒"}}, {"公里/小时", {"公里每小时", "公里每小时"}},
                   {"千米/小时", {"千米每小时", "千米每小时"}}, {"米/秒", {"米每秒", "米每秒"}},
                   {"元/公斤", {"元每公斤", "元每公斤"}}, {"元/斤", {"元每斤", "元每斤"}},
                   {"元/小时", {"元每小时", "元每小时"}}, {"次/分", {"次每分钟", "次每分钟"}},
                   // More units of phones, power, sound and time as they are typed after a number.
                   {"mAh", {"毫安时", "毫安时"}}, {"W", {"瓦", "瓦"}}, {"V", {"伏", "伏"}}, {"Hz", {"赫兹", "赫兹"}},
                   {"kHz", {"千赫", "千赫"}}, {"MHz", {"兆赫", "兆赫"}}, {"GHz", {"吉赫", "吉赫"}},
                   {"dB", {"分贝", "分贝"}}, {"mL", {"毫升", "毫升"}}, {"μg", {"微克", "微克"}},
                   {"°F", {"华氏度", "华氏度"}}, {"℉", {"华氏度", "华氏度"}}, {"°", {"度", "度"}},
                   {"min", {"分钟", "分钟"}}, {"kV", {"千伏", "千伏"}}, {"nm", {"纳米", "纳米"}},
                   {"μm", {"微米", "微米"}}, {"mi", {"英里", "英里"}}, {"ft", {"英尺", "英尺"}},
                   {"in", {"英寸", "英寸"}}, {"lb", {"磅", "磅"}}, {"oz", {"盎司", "盎司"}},
                   {"ms", {"毫秒", "毫秒"}}};
  // The squared and the other unit signs of CJK fonts ("120㎡": 一百二十平方米), the speed of an
  // engine and a battery's current ("A" alone is no unit: "5A级景区").
  for (const auto &[w, said] : std::vector<std::pair<const char *, const char *>>{
           {"\u33A1", "平方米"}, {"\u338F", "千克"}, {"\u338E", "毫克"}, {"\u339E", "千米"}, {"\u339D", "厘米"},
           {"\u339C", "毫米"}, {"\u3396", "毫升"}, {"\u33A5", "立方米"}, {"rpm", "转每分钟"}, {"mA", "毫安"}})
    L.plain_units.push_back({w, {said, said}});
  // A slash after an amount before what it is counted by is said 每 ("5kg/袋": 五千克每袋,
  // "3元/个" 三元每个).
  for (const auto &[w, said] : std::vector<std::pair<const char *, const char *>>{
           {"袋", "袋"}, {"箱", "箱"}, {"个", "个"}, {"件", "件"}, {"人", "人"}, {"天", "天"}, {"月", "月"},
           {"年", "年"}, {"次", "次"}, {"瓶", "瓶"}, {"盒", "盒"}, {"包", "包"}, {"斤", "斤"}, {"公斤", "公斤"},
           {"份", "份"}, {"张", "张"}, {"只", "只"}, {"台", "台"}, {"套", "套"}, {"晚", "晚"}, {"周", "周"},
           {"小时", "小时"}, {"平米", "平米"}, {"kg", "千克"}, {"h", "小时"}, {"m", "米"}, {"m²", "平方米"},
           {"\u33A1", "平方米"}})
    L.whitelist.emplace_back(std::string("/") + w, std::string("每") + said);
  // The end of a range of temperatures after a dash is said with the unit, the dash 至, never
  // the 零下 of a temperature below zero ("5-10℃": 五至十摄氏度).
  for (long z = 1; z <= 50; ++z)
    for (const char *dash : {"-", "\u2013"})
      for (const char *deg : {"\u2103", "\u00B0C"}) {
        const std::string said = "至" + hanzi(z) + "摄氏度";
        L.plain_units.push_back({dash + std::to_string(z) + deg, {said, said}});
      }
  // A speed is said with 每 before the amount ("100km/h": 每小时一百公里, "5m/s" 每秒五米),
  // as Chinese speech and the press say it.
  L.units_around = {{"km/h", {"每小时", "公里"}}, {"公里/小时", {"每小时", "公里"}}, {"千米/小时", {"每小时", "千米"}},
                    {"km/小时", {"每小时", "公里"}}, {"m/s", {"每秒", "米"}}, {"米/秒", {"每秒", "米"}},
                    {"kph", {"每小时", "公里"}}};
  // Below zero a temperature is said with its minus, 负 ("-5°C": 负五摄氏度), as any number;
  // 零下 is as natural, and stays where it is written ("零下5度").
  // Weekday marks after a date in brackets ("5月3日(五)": 星期五), and the wave dash of a
  // range (〜: 至).
  for (const char *d : {"一", "二", "三", "四", "五", "六", "日"})
    for (const auto &[open, close] : {std::pair{"(", ")"}, std::pair{"（", "）"}})
      L.whitelist.emplace_back(std::string(open) + d + close, std::string("星期") + d);
  for (const char *wave : {"〜", "～", "~"}) L.whitelist.emplace_back(wave, "至");
  L.whitelist.emplace_back("\u2212", "负");  // the minus sign ("−5": 负五)
  // A range of percentages written with a dash is one percentage token, each end said in
  // full and the dash 至, never a minus ("10%-20%": 百分之十至百分之二十, "3%~5%").
  for (long a = 0; a <= 100; ++a)
    for (long z = a + 1; z <= 100; ++z) {
      if (!(z <= 20 || (a % 5 == 0 && z % 5 == 0))) continue;
      for (const char *dash : {"-", "\u2013", "~", "\uFF5E", "\u301C"})
        L.fractions.emplace_back(std::to_string(a) + "%" + dash + std::to_string(z) + "%",
                                 "百分之" + hanzi(a) + "至百分之" + hanzi(z));
    }
  // A year of two digits before a month is said digit by digit as a year is ("24年5月3日":
  // 二四年五月三日); alone "24年" stays a count of years.
  for (int y = 0; y <= 99; ++y)
    for (int m = 1; m <= 12; ++m) {
      const std::string yy = (y < 10 ? "0" : "") + std::to_string(y);
      L.whitelist.emplace_back(yy + "年" + std::to_string(m) + "月", D[y / 10] + std::string(D[y % 10]) + "年" + hanzi(m) + "月");
    }
  // A year and a month in digits ("2024-05", "2024/5"): one token of the listed forms, where
  // alone the slash would make a fraction and the dash a range; a month and a day both of two
  // digits after a dash ("05-03": 五月三日).
  for (auto &form : year_month_written([&L](int y, int m) { return L.year(y) + "年" + hanzi(m) + "月"; }))
    L.fractions.push_back(std::move(form));
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= DAYS_IN_MONTH[m - 1]; ++d)
      L.fractions.emplace_back((m < 10 ? "0" : "") + std::to_string(m) + "-" + (d < 10 ? "0" : "") + std::to_string(d),
                               hanzi(m) + "月" + hanzi(d) + "日");
  // The signs of arithmetic by their names ("1+1": 一加一, "2×3" 二乘三, "10÷2" 十除以二, "±5" 正负五).
  for (const auto &[sign, said] : std::vector<std::pair<const char *, const char *>>{
           {"+", "加"}, {"\uFF0B", "加"}, {"\u00B1", "正负"}, {"\u00D7", "乘"}, {"\u00F7", "除以"},
           {"=", "等于"}, {"\uFF1D", "等于"}})
    L.whitelist.emplace_back(sign, said);
  // A time with its seconds (h点m分s秒, "07:08:09" 七点八分九秒, "12:00:00" 十二点零分零秒), a
  // date in digits with slashes, dots or middle dots, the year digit by digit ("15/3/7"
  // 一五年三月七日, "2008·8·8" 二零零八年八月八日), a year after 公元 or 公元前 digit by digit at any
  // length ("公元前431年" 公元前四三一年), and a year with "bc" or "ad" after it ("221bc"
  // 公元前二二一年).
  L.cjk_said = [] {
    std::vector<std::pair<std::string, std::string>> hours, minutes, seconds, years, months, days, digits;
    for (int h = 0; h < 24; ++h) {
      hours.emplace_back(std::to_string(h), hanzi(h) + "点");
      if (h < 10) hours.emplace_back("0" + std::to_string(h), hanzi(h) + "点");
    }
    for (int m = 0; m < 60; ++m) {
      const std::string two = (m < 10 ? "0" : "") + std::to_string(m);
      minutes.emplace_back(":" + two, hanzi(m) + "分");
      seconds.emplace_back(":" + two, hanzi(m) + "秒");
    }
    for (int d = 0; d < 10; ++d) digits.emplace_back(std::to_string(d), D[d]);
    const F digit = table(digits);
    const auto cross_nonzero_digit = [](const std::vector<std::pair<std::string, std::string>> &all) {
      return table(std::vector<std::pair<std::string, std::string>>(all.begin() + 1, all.end()));
    };
    const F year = cat(digit, digit, opt(cat(digit, digit)));
    for (int m = 1; m <= 12; ++m) {
      months.emplace_back(std::to_string(m), hanzi(m) + "月");
      if (m < 10) months.emplace_back("0" + std::to_string(m), hanzi(m) + "月");
    }
    for (int d = 1; d <= 31; ++d) {
      days.emplace_back(std::to_string(d), hanzi(d) + "日");
      if (d < 10) days.emplace_back("0" + std::to_string(d), hanzi(d) + "日");
    }
    std::vector<F> dated;
    for (const char *mark : {"/", ".", "\u00B7"})
      dated.push_back(cat(year, ins("年"), del(mark), table(months), del(mark), table(days)));
    const F era_year = cat(uni(acc("公元前"), acc("公元")), plus(digit), acc("年"));
    const F bc_ad = uni(cat(ins("公元前"), plus(digit), ins("年"), uni(std::vector<F>{del("bc"), del("BC"), del("b.c."), del("B.C.")})),
                        cat(ins("公元"), plus(digit), ins("年"), uni(std::vector<F>{del("ad"), del("AD"), del("a.d."), del("A.D.")})));
    // A year of four digits before 年, past the years a date reads too ("3000年" 三零零零年); but
    // before 来, 之久 or 的历史 a round count of years ("5000年的历史" 五千年的历史, "1000年来" 一千年来).
    const F year4 = cat(cross_nonzero_digit(digits), digit, digit, digit, acc("年"));
    std::vector<std::pair<std::string, std::string>> counts;
    // (round hundreds: a span is counted so, "1949年来" is since a year)
    for (long n = 1000; n < 10000; n += 100) counts.emplace_back(std::to_string(n), counted(n));
    const F span_of_years = weighted(cat(table(counts), acc("年"), uni(std::vector<F>{acc("来"), acc("之久"), acc("的历史"), acc("历史")})),
                                     -0.2f);
    return optimize(uni(std::vector<F>{cat(table(hours), table(minutes), table(seconds)), uni(dated), era_year,
                                       bc_ad, year4, span_of_years}));
  };
  // A month or a day written with a zero before it ("03月05日": 三月五日).
  for (int n = 1; n <= 9; ++n) {
    L.whitelist.emplace_back("0" + std::to_string(n) + "月", hanzi(n) + "月");
    for (const char *day : {"日", "号"}) L.whitelist.emplace_back("0" + std::to_string(n) + day, hanzi(n) + "日");
  }
  // A day of the month written with 号, as speech writes it, is read as the calendar writes
  // it, with 日 ("21号" 二十一日, "3号" 三日).
  for (int d = 1; d <= 31; ++d) L.whitelist.emplace_back(std::to_string(d) + "号", hanzi(d) + "日");
  // A hyphen or dash after a day, a month or an hour joins a range, no minus ("5日-7日":
  // 五日至七日, "5月-6月", "3号–5号", "9点-17点").
  for (const char *unit : {"日", "号", "月", "点"})
    for (const char *dash : {"-", "\u2013", "\u2014", "~"})
      L.whitelist.emplace_back(std::string(unit) + dash, std::string(unit == std::string("号") ? "日" : unit) + "至");
  // The weekday written in full inside the brackets keeps its words, the brackets unsaid
  // ("（星期五）": 星期五, "(周五)": 周五, "(星期天)": 星期天).
  for (const char *d : {"一", "二", "三", "四", "五", "六", "日", "天"})
    for (const char *word : {"星期", "周", "礼拜"})
      for (const auto &[open, close] : {std::pair{"(", ")"}, std::pair{"（", "）"}})
        L.whitelist.emplace_back(std::string(open) + word + d + close, std::string(word) + d);
  return L;
}
}  // namespace gen
