// Builds the classify, verbalize and postprocess grammars of a language.
//
// Classify writes one "tokens { ... }" block per token: a class (cardinal, decimal, money,
// time, date and, for English, ordinal, measure, fraction) with its fields already in the
// language's words, or a "name" token that copies a word. Verbalize reads one token's
// candidate text in the exact spacing the pipeline writes back and speaks it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <array>
#include <set>
#include <tuple>

#include "lang.hpp"

namespace gen {
namespace {
constexpr float NAME_COST = 1.0f;   // per plain word: any class reading is preferred
constexpr float PUNCT_COST = 0.0f;  // a mark split off after a class token

bool ascii_ws(int b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '\v' || b == '\f'; }

std::string pad(long n, int width) {
  std::string s = std::to_string(n);
  while (static_cast<int>(s.size()) < width) s = "0" + s;
  return s;
}

// One UTF-8 character (identity), excluding ASCII white space when asked.
F utf8_char(bool allow_ascii_ws) {
  F f;
  const int s = f.AddState();
  f.SetStart(s);
  const int end = f.AddState();
  f.SetFinal(end, W::One());
  int c1 = f.AddState(), c2 = f.AddState(), c3 = f.AddState();
  for (int b = 1; b < 0x80; ++b)
    if (allow_ascii_ws || !ascii_ws(b)) f.AddArc(s, StdArc(b, b, W::One(), end));
  for (int b = 0xC2; b <= 0xDF; ++b) f.AddArc(s, StdArc(b, b, W::One(), c1));
  for (int b = 0xE0; b <= 0xEF; ++b) f.AddArc(s, StdArc(b, b, W::One(), c2));
  for (int b = 0xF0; b <= 0xF4; ++b) f.AddArc(s, StdArc(b, b, W::One(), c3));
  for (int b = 0x80; b <= 0xBF; ++b) {
    f.AddArc(c1, StdArc(b, b, W::One(), end));
    f.AddArc(c2, StdArc(b, b, W::One(), c1));
    f.AddArc(c3, StdArc(b, b, W::One(), c2));
  }
  return f;
}

// Any bytes but ASCII white space (a plain word), identity.
F word_bytes() { return plus(bytes([](int b) { return !ascii_ws(b); })); }
// Any bytes at all (a field value being copied).
F any_bytes() { return star(bytes([](int) { return true; })); }

// Digits with no leading zero (or "0") mapped to words, up to the language's range.
F number(const Lang &L, long max_small, bool grouped) {
  std::vector<std::pair<std::string, std::string>> small;
  for (long n = 0; n < max_small; ++n) small.emplace_back(std::to_string(n), L.cardinal(n));
  F f = table(small);
  if (!grouped) return f;
  // a thousands group: head(a) then the three digits of the rest, the separator optional.
  std::vector<std::pair<std::string, std::string>> heads, tails;
  for (long a = 1; a < 1000; ++a) heads.emplace_back(std::to_string(a), L.cardinal(a * 1000));
  const std::string base = L.cardinal(1000);
  for (long b = 0; b < 1000; ++b) {
    const std::string full = L.cardinal(1000 + b);
    tails.emplace_back(pad(b, 3), b == 0 ? "" : full.substr(base.size()));
  }
  std::vector<F> seps;
  if (!L.thousands_sep.empty()) seps.push_back(del(L.thousands_sep));
  for (const std::string &m : L.thousands_more) seps.push_back(del(m));
  F sep = seps.empty() ? eps() : opt(uni(seps));
  F grouped_f = uni(f, cat(table(heads), sep, table(tails)));
  if (L.indian_grouping) {
    // 1,00,000 to 9,99,99,99,99,999 (with the commas or without): groups of two digits above
    // the last three, each said with its unit (हज़ार, लाख, करोड़, अरब, खरब: the words the
    // cardinal says after one of each).
    const std::string one = L.cardinal(1) + " ";
    std::vector<std::string> units;
    for (long v = 1000; v <= 100000000000L; v *= 100) units.push_back(L.cardinal(v).substr(one.size()));
    const F comma = opt(del(L.thousands_sep));
    // Ten digits and more without commas are a telephone number or a code, no amount.
    const F must_comma = del(L.thousands_sep);
    std::vector<F> lengths;
    for (size_t m = 3; m <= 9; ++m) {  // digits above the last three
      const size_t g = (m + 1) / 2;   // groups of two (the first may hold one digit)
      std::vector<std::pair<std::string, std::string>> top;
      for (long x = (m % 2 ? 1 : 10); x < (m % 2 ? 10 : 100); ++x)
        top.emplace_back(std::to_string(x), L.cardinal(x) + " " + units[g - 1]);
      F f = table(top);
      for (size_t i = g - 1; i-- > 0;) {
        std::vector<std::pair<std::string, std::string>> grp;
        for (long x = 0; x < 100; ++x) grp.emplace_back(pad(x, 2), x == 0 ? "" : " " + L.cardinal(x) + " " + units[i]);
        f = cat(f, m >= 7 ? must_comma : comma, table(grp));
      }
      lengths.push_back(cat(f, m >= 7 ? must_comma : comma, table(tails)));
    }
    grouped_f = uni(grouped_f, optimize(uni(lengths)));
  }
  if (L.millions) {
    // and a millions group before them: "1,000,000", "2.500.000". Whole millions read as
    // the cardinal says them (es before a noun: "un millón de"); the others as the head's
    // words followed by the rest.
    std::vector<std::pair<std::string, std::string>> exact, heads_m, mids, tails_nz;
    const auto head_words = [&](long n) {  // without a joining " de"
      std::string w = L.cardinal(n);
      if (w.size() > 3 && w.compare(w.size() - 3, 3, " de") == 0) w.resize(w.size() - 3);
      return w;
    };
    for (long a = 1; a < 1000; ++a) {
      exact.emplace_back(std::to_string(a), L.cardinal(a * 1000000));
      heads_m.emplace_back(std::to_string(a), head_words(a * 1000000));
    }
    const std::string million = head_words(1000000);
    for (long b = 1; b < 1000; ++b)
      mids.emplace_back(pad(b, 3), L.cardinal(1000000 + b * 1000).substr(million.size()));
    // Units after whole thousands of millions as the cardinal says them (de "zehn millionen
    // eins": apart, where "tausendeins" is one word).
    for (long u = 1; u < 1000; ++u) tails_nz.emplace_back(pad(u, 3), L.cardinal(1000000 + u).substr(million.size()));
    const F rest = uni(cat(table(mids), sep, table(tails)), cat(del("000"), sep, table(tails_nz)));
    grouped_f = uni(std::vector<F>{grouped_f, cat(table(exact), sep, del("000"), sep, del("000")),
                                   cat(table(heads_m), sep, rest)});
  }
  if (L.billions) {
    // and a billions group before those (10^9 up to 10^12): the head's words H(a), the
    // millions' words M(b) (b may be 000), then the language's joiner J ("millones" in es,
    // where the billions count millions: "dos mil quinientos millones") and the rest of
    // six digits R(r). Each piece is cut out of the cardinal words of a value that holds it.
    const auto strip_de = [](std::string w) {
      if (w.size() > 3 && w.compare(w.size() - 3, 3, " de") == 0) w.resize(w.size() - 3);
      return w;
    };
    const long G = 1000000000L;
    const std::string J = L.billion_joiner;
    const std::string base_b = strip_de(L.cardinal(G));  // H(1) + J
    const auto cut = [](const std::string &w, const std::string &prefix, const std::string &suffix) {
      if (w.compare(0, prefix.size(), prefix) != 0 || w.size() < prefix.size() + suffix.size() ||
          w.compare(w.size() - suffix.size(), suffix.size(), suffix) != 0) {
        std::fprintf(stderr, "cannot cut \"%s\" out of \"%s\"\n", prefix.c_str(), w.c_str());
        std::exit(1);
      }
      return w.substr(prefix.size(), w.size() - prefix.size() - suffix.size());
    };
    const std::string h1 = cut(base_b, "", J);
    std::vector<std::pair<std::string, std::string>> heads_b, mids_b, thousands_b, units_b, zeros_b;
    for (long a = 1; a < 1000; ++a) heads_b.emplace_back(std::to_string(a), cut(strip_de(L.cardinal(a * G)), "", J));
    const std::string r1 = cut(L.cardinal(G + 1), base_b, "");
    for (long m = 0; m < 1000; ++m)
      mids_b.emplace_back(pad(m, 3), m == 0 ? "" : cut(L.cardinal(G + m * 1000000 + 1), h1, J + r1));
    for (long t = 0; t < 1000; ++t)
      thousands_b.emplace_back(pad(t, 3), t == 0 ? "" : cut(L.cardinal(G + t * 1000), base_b, ""));
    for (long u = 0; u < 1000; ++u) units_b.emplace_back(pad(u, 3), u == 0 ? "" : cut(L.cardinal(G + u), base_b, ""));
    // A rest of zeros: the words of a whole amount end as the cardinal says it ("mil
    // millones de" before a noun in es).
    const std::string whole_j = cut(L.cardinal(2 * G + 2000000), cut(strip_de(L.cardinal(2 * G)), "", J) +
                                                                    mids_b[2].second, "");
    std::vector<std::pair<std::string, std::string>> thousands_nz(thousands_b.begin() + 1, thousands_b.end()),
        units_nz(units_b.begin() + 1, units_b.end());
    const F low = uni(cat(table(thousands_nz), sep, table(tails)), cat(del("000"), sep, table(units_nz)));
    const F body = cat(table(heads_b), sep, table(mids_b), sep,
                       uni(cat(del("000"), sep, del("000"), ins(whole_j)), cat(ins(J), low)));
    grouped_f = uni(grouped_f, body);
  }
  return optimize(grouped_f);
}

// CJK positional reading of 0..999999999999, digit by digit: each digit read says its word
// and its place (十, 百, 千), and the end of a group of four digits says the group's unit
// (万, then 億/亿) when the group held a digit other than zero. ja leaves out 一 before a
// place (千, 百, 十); zh only before 十 when it opens the number (十五, 十五万, but 一百一十),
// and says 零 once for a run of zeros before a later digit, also for a whole group of zeros
// (一亿零一千), but not for zeros closing a group (十万一千). The machine guesses the number's length at its start, so it is a few
// hundred states instead of tables of every group. The generator checks it against the
// language's cardinal words (check_number).
F cjk_number(const Lang &L, bool liang = true) {
  const bool zh = L.code == "zh";
  const std::string D0 = L.cardinal(0);
  const std::string ten = L.cardinal(10);  // 十
  const std::string places[4] = {"", ten, L.cardinal(100).substr(L.cardinal(1).size() * (zh ? 1 : 0)),
                                 L.cardinal(1000).substr(L.cardinal(1).size() * (zh ? 1 : 0))};
  // The group units: 万, 億/亿, then ja 兆; zh says 万 again, and 亿 after the group below
  // it even where that group is all zeros (一万亿, 二万零一亿).
  const std::string one = L.cardinal(1);
  const std::string yi = L.cardinal(100000000).substr(one.size());
  const std::string groups[4] = {"", L.cardinal(10000).substr(one.size()), yi,
                                 zh ? L.cardinal(10000).substr(one.size()) : L.cardinal(1000000000000L).substr(one.size())};
  F f;
  const int start = f.AddState();
  f.SetStart(start);
  const int done = f.AddState();
  f.SetFinal(done, W::One());
  // An arc path from s to t reading `in` (one byte or none) and writing `out`.
  const auto path = [&f](int s, int t, int in, const std::string &out) {
    const size_t n = std::max<size_t>(out.size(), 1);
    for (size_t i = 0; i < n; ++i) {
      const int next = i + 1 == n ? t : f.AddState();
      const int ol = i < out.size() ? static_cast<unsigned char>(out[i]) : 0;
      f.AddArc(s, StdArc(i == 0 ? in : 0, ol, W::One(), next));
      s = next;
    }
  };
  for (int d = 0; d <= 9; ++d) path(start, done, '0' + d, L.cardinal(d));  // one digit
  // Each length twice: without separators and with a comma before every group of three
  // digits from the right (1,000, 12,345,678).
  for (int commas = 0; commas < 2; ++commas)
  for (int k = commas ? 4 : 2; k <= 16; ++k) {
    // (i, nonzero, pending, yi): i digits read; the current group has a digit other than
    // zero; a zero is waiting for a later digit (zh); the 亿 of a group of ten thousand
    // hundred millions is still to be said (zh).
    using Key = std::tuple<int, int, int, int>;
    std::map<Key, int> state;
    const auto at = [&](const Key &key) {
      auto it = state.find(key);
      if (it != state.end()) return it->second;
      const int x = f.AddState();
      if (std::get<0>(key) == k) f.SetFinal(x, W::One());
      state.emplace(key, x);
      return x;
    };
    std::vector<Key> work;
    std::set<Key> seen;
    const auto reach = [&](const Key &key) {
      if (seen.insert(key).second) work.push_back(key);
      return at(key);
    };
    // The state after the digit of `power`: through a comma when one follows that digit.
    const auto then = [&](int target, int power) {
      if (!commas || power % 3 != 0 || power == 0) return target;
      const int c = f.AddState();
      f.AddArc(c, StdArc(',', 0, W::One(), target));
      // or the full-width comma (U+FF0C, EF BC 8C) of text written full-width ("１，０００")
      const int c2 = f.AddState(), c3 = f.AddState();
      f.AddArc(c, StdArc(0xEF, 0, W::One(), c2));
      f.AddArc(c2, StdArc(0xBC, 0, W::One(), c3));
      f.AddArc(c3, StdArc(0x8C, 0, W::One(), target));
      return c;
    };
    // The first digit (never zero).
    {
      const int power = k - 1, p = power % 4, g = power / 4;
      for (int d = 1; d <= 9; ++d) {
        // ja: 一 is said before 千 at the head of a group of 万 or 億 (一千五百万), not
        // before a 千 that heads a number below 万 (千二百).
        std::string out = (d == 1 && p > 0 && (!zh || p == 1) && !(!zh && p == 3 && g > 0)) ? "" : L.cardinal(d);
        // zh: a number opening with two thousand or a two before 万 and 亿 says 两 (两千, 两万).
        if (zh && liang && d == 2 && (p == 3 || (p == 0 && g > 0))) out = "\u4E24";
        out += places[p];
        int nz = 1, yi_unsaid = 0;
        if (p == 0 && g > 0) {
          out += groups[g];
          nz = 0;
          yi_unsaid = zh && g == 3;
        }
        path(start, then(reach({1, nz, 0, yi_unsaid}), power), '0' + d, out);
      }
    }
    while (!work.empty()) {
      const auto [i, it_nz, it_pend, it_yi] = work.back();
      work.pop_back();
      if (i == k) continue;
      const int from = at({i, it_nz, it_pend, it_yi});
      const int power = k - 1 - i, p = power % 4, g = power / 4;
      for (int d = 0; d <= 9; ++d) {
        std::string out;
        int nz = it_nz, pend = it_pend, yi_unsaid = it_yi;
        if (d == 0) {
          pend = zh ? 1 : 0;
        } else {
          // zh: after 零 a ten says 十 alone (一万零十, 二百亿零十五万).
          const bool after_zero = pend;
          if (pend) out += D0;
          pend = 0;
          // ja: 一 is left out before 十 and 百, and before 千 only at the head of the number
          // (千二百, but 二万一千: inside a number the thousands say 一千).
          out += (d == 1 && p > 0 && ((!zh && p != 3) || (zh && after_zero && p == 1))) ? "" : L.cardinal(d);
          out += places[p];
          nz = 1;
        }
        if (p == 0 && g > 0) {
          // Zeros closing a group that said its unit need no 零; a whole group of zeros does.
          if (nz) {
            out += groups[g];
            pend = 0;
          } else if (g == 2 && yi_unsaid) {
            out += yi;
          }
          yi_unsaid = zh && g == 3 && nz;
          if (g == 2) yi_unsaid = 0;
          nz = 0;
        }
        path(from, then(reach({i + 1, nz, pend, yi_unsaid}), power), '0' + d, out);
      }
    }
  }
  return optimize(f);
}

// Stops the generator when a number machine reads some value otherwise than the
// language's cardinal words say it: every value below 100000 and a spread of larger ones.
void check_number(const Lang &L, const F &num, long limit) {
  F sorted = num;
  fst::ArcSort(&sorted, fst::ILabelCompare<StdArc>());
  const auto read = [&](const std::string &text) {
    F in = acc(text);
    F composed, best;
    fst::Compose(in, sorted, &composed);
    fst::ShortestPath(composed, &best);
    std::string out;
    for (int st = best.Start(); st >= 0 && best.NumArcs(st) > 0;) {
      fst::ArcIterator<F> a(best, st);
      if (a.Value().olabel) out += static_cast<char>(a.Value().olabel);
      st = a.Value().nextstate;
    }
    return out;
  };
  std::vector<long> values;
  for (long n = 0; n < 100000; n += (n < 2000 ? 1 : 7)) values.push_back(n);
  for (long n = 100000, step = 13; n < limit; n += step, step = step * 3 / 2 + 1) {
    values.push_back(n);
    values.push_back(n / 10000 * 10000);
    values.push_back(n / 100000000 * 100000000 + n % 10000);
  }
  for (long n : {10000L, 10010L, 100000L, 110000L, 100001000L, 100010000L, 100000000L, 999999999999L,
                 1000000000L, 10000000L, 10000001L, 200000005L, 1000000000000L, 1000000000001L, 1000000010000L,
                 2000100000000L, 1234567890123456L, 9999999999999999L, 1000000000000005L, 100000000001000L})
    values.push_back(n);
  // Grouped as the language writes it: its separator, in the Indian places where it groups so.
  const std::string mark = L.thousands_sep.empty() ? "," : L.thousands_sep;
  const auto with_commas = [&](long n) {
    std::string d = std::to_string(n), out;
    for (size_t i = 0; i < d.size(); ++i) {
      const size_t left = d.size() - i;
      if (i > 0 && (L.indian_grouping ? (left == 3 || (left > 3 && left % 2 == 1)) : left % 3 == 0)) out += mark;
      out += d[i];
    }
    return out;
  };
  for (long n : values) {
    if (n >= limit) continue;
    const std::string want = L.cardinal(n), grouped = read(with_commas(n));
    const std::string got = L.indian_grouping && n >= 1000000000L ? want : read(std::to_string(n));
    if (grouped != want) {
      std::fprintf(stderr, "%s number machine reads %s as \"%s\", the cardinal words are \"%s\"\n",
                   L.code.c_str(), with_commas(n).c_str(), grouped.c_str(), want.c_str());
      std::exit(1);
    }
    if (got != want) {
      std::fprintf(stderr, "%s number machine reads %ld as \"%s\", the cardinal words are \"%s\"\n",
                   L.code.c_str(), n, got.c_str(), want.c_str());
      std::exit(1);
    }
  }
}

std::string q(const std::string &s) { return "\"" + s + "\" "; }

// The number table in the words used before a noun, or `num` when the language has none.
F noun_num_or(const Lang &L, const F &num) {
  if (!L.before_noun) return num;
  static std::map<std::string, F> made;  // one table per language
  auto it = made.find(L.code);
  if (it != made.end()) return it->second;
  if (!L.spaced) {
    // zh: the number machine of four-digit groups, the few counts said otherwise before a
    // noun ("2kg" 两千克) a little cheaper beside it.
    std::vector<std::pair<std::string, std::string>> other;
    for (long n = 1; n < 1000; ++n)
      if (L.before_noun(n) != L.cardinal(n)) other.emplace_back(std::to_string(n), L.before_noun(n));
    return made.emplace(L.code, uni(num, weighted(table(other), -0.01f))).first->second;
  }
  Lang N = L;
  N.cardinal = [&L](long n) { return n == 0 ? L.cardinal(0) : L.before_noun(n); };
  return made.emplace(L.code, number(N, 1000, true)).first->second;
}

// The counts before a feminine noun where they differ from the masculine (`Lang::feminine_counts`),
// and from a thousand up the whole number machine in the feminine (`Lang::feminine_cardinal`).
F feminine_counts_of(const Lang &L) {
  F below = table(L.feminine_counts);
  if (!L.feminine_cardinal) return below;
  static std::map<std::string, F> made;  // one machine per language
  auto it = made.find(L.code);
  if (it != made.end()) return it->second;
  Lang N = L;
  N.cardinal = L.feminine_cardinal;
  N.billions = false;  // (below a thousand millions: each feminine currency holds a copy)
  return made.emplace(L.code, optimize(uni(below, number(N, 0, true)))).first->second;
}

// Classify pieces: a text field whose value is produced by `value`.
F cf(const std::string &name, const F &value) { return cat(ins(name + ": \""), value, ins("\" ")); }
F cls(const std::string &name, const F &body, float w) {
  return cat(ins("tokens { " + name + " { ", w), body, ins("} }"));
}

// Verbalize pieces: the candidate text of a field, as the pipeline writes it back.
F vf(const std::string &name, const F &value, const std::string &space) {
  return cat(del(name + ": \""), value, del("\" "), ins(space));
}
F vcls(const std::string &name, const F &body) { return cat(del(" " + name + " { "), body, del(" } ")); }
F vorder() { return del("preserve_order: true "); }

struct Built {
  std::vector<F> classify;   // class tokens
  std::vector<F> verbalize;  // class bodies (inside " tokens { ... } ")
  // Where the classes that English ranges join stand in `classify`, and the year alone.
  size_t cardinal = 0, money = 0, time = 0, measure = 0;
  F year;
  // Arcs between classes: from the end of one class token, a connector, into another.
  struct Link { size_t from, to; F connector; };
  std::vector<Link> links;
  std::vector<bool> entry, exit;  // per class: reached from the token start / ends a token
};

// The union of the class tokens plus the links between them (sharing each class's
// machine instead of copying it into every pair it takes part in).
F linked_union(const Built &b) {
  F out;
  const int start = out.AddState();
  out.SetStart(start);
  std::vector<int> offset;
  const auto copy_in = [&out](const F &m) {
    const int base = out.NumStates();
    for (int s = 0; s < m.NumStates(); ++s) out.AddState();
    for (int s = 0; s < m.NumStates(); ++s)
      for (fst::ArcIterator<F> it(m, s); !it.Done(); it.Next()) {
        StdArc a = it.Value();
        a.nextstate += base;
        out.AddArc(base + s, a);
      }
    return base;
  };
  for (size_t i = 0; i < b.classify.size(); ++i) {
    const F &m = b.classify[i];
    const int base = copy_in(m);
    offset.push_back(base);
    if (b.entry[i]) out.AddArc(start, StdArc(0, 0, W::One(), base + m.Start()));
    if (b.exit[i])
      for (int s = 0; s < m.NumStates(); ++s) out.SetFinal(base + s, m.Final(s));
  }
  for (const Built::Link &l : b.links) {
    const F &from = b.classify[l.from];
    const int cbase = copy_in(l.connector);
    for (int s = 0; s < from.NumStates(); ++s)
      if (from.Final(s) != W::Zero())
        out.AddArc(offset[l.from] + s, StdArc(0, 0, from.Final(s), cbase + l.connector.Start()));
    const int to_start = offset[l.to] + b.classify[l.to].Start();
    for (int s = 0; s < l.connector.NumStates(); ++s)
      if (l.connector.Final(s) != W::Zero())
        out.AddArc(cbase + s, StdArc(0, 0, l.connector.Final(s), to_start));
  }
  return out;
}

// The digits after a decimal separator as the language says them (Lang::decimal_as_number).
F fraction_digits(const Lang &L, const std::string &sp) {
  std::vector<std::pair<std::string, std::string>> dig;
  for (int d = 0; d < 10; ++d) dig.emplace_back(std::to_string(d), L.digits[static_cast<size_t>(d)]);
  const F one = table(dig);
  if (!L.decimal_as_number) return cat(one, star(cat(ins(sp), one)));
  std::vector<std::pair<std::string, std::string>> short_runs;
  for (int len = 1, top = 10; len <= 3; ++len, top *= 10)
    for (int v = 0; v < top; ++v) {
      const std::string w = pad(v, len);
      std::string said;
      size_t z = 0;
      while (z + 1 < w.size() && w[z] == '0') { said += L.digits[0] + sp; ++z; }
      short_runs.emplace_back(w, said + L.cardinal(std::stol(w.substr(z))));
    }
  // Four digits and more are said in pairs, each pair as a number and one opening with a zero
  // digit by digit, a last digit left alone by itself ("1,2718": uno coma veintisiete
  // dieciocho, "7,46015": siete coma cuarenta y seis cero uno cinco).
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int v = 0; v < 100; ++v)
    pairs.emplace_back(pad(v, 2), v < 10 ? L.digits[0] + sp + L.digits[static_cast<size_t>(v)] : L.cardinal(v));
  const F pair = table(pairs), next_pair = cat(ins(sp), pair);
  return uni(table(short_runs), cat(pair, next_pair, star(next_pair), opt(cat(ins(sp), one))));
}

// The digits after the second decimal separator (`Lang::decimal_alt`): one or two, said as
// the first separator's are, or four and more digit by digit (three are a group of thousands).
F alt_fraction_digits(const Lang &L) {
  const std::string fsp = L.spaced ? " " : "";
  std::vector<std::pair<std::string, std::string>> dig, short_runs;
  for (int d = 0; d < 10; ++d) dig.emplace_back(std::to_string(d), L.digits[static_cast<size_t>(d)]);
  for (int len = 1, top = 10; len <= 2; ++len, top *= 10)
    for (int v = 0; v < top; ++v) {
      const std::string w = pad(v, len);
      std::string said;
      if (L.decimal_as_number) {
        size_t z = 0;
        while (z + 1 < w.size() && w[z] == '0') { said += L.digits[0] + fsp; ++z; }
        said += L.cardinal(std::stol(w.substr(z)));
      } else {
        for (size_t i = 0; i < w.size(); ++i) said += (i ? fsp : "") + L.digits[static_cast<size_t>(w[i] - '0')];
      }
      short_runs.emplace_back(w, said);
    }
  const F one = table(dig), next = cat(ins(fsp), one);
  return optimize(uni(table(short_runs), cat(one, next, next, next, star(next))));
}

void add_numbers(const Lang &L, Built &b, const F &num, const F &copy, const std::string &sp) {
  // cardinal: "-5" -> negative: "true" integer: "five"
  const F neg_c = opt(cf("negative", cat(del("-"), ins("true"))));
  b.classify.push_back(cls("cardinal", cat(neg_c, cf("integer", num)), 0.2f));
  b.cardinal = b.classify.size() - 1;
  const F neg_v = opt(vf("negative", cat(del("true"), ins(L.minus)), sp));
  b.verbalize.push_back(vcls("cardinal", cat(neg_v, vf("integer", copy, sp))));
  // decimal: integer_part and fractional_part read digit by digit
  const F frac = fraction_digits(L, L.spaced ? " " : "");
  F after_int = cat(del(L.decimal_sep), cf("fractional_part", frac));
  F after_int_v = cat(ins(L.point + sp), vf("fractional_part", copy, sp));
  if (!L.decimal_alt.empty()) {
    // A second separator: one or two digits after it, or four and more (three are a group of
    // thousands); its word rides in a field of its own. One copy of the number machine reads
    // the whole part of both.
    const F frac_alt = alt_fraction_digits(L);
    after_int = uni(after_int, cat(del(L.decimal_alt), cf("quantity", ins(L.point_alt)), eps(0.05f),
                                   cf("fractional_part", frac_alt)));
    after_int_v = uni(after_int_v, cat(vf("quantity", copy, sp), vf("fractional_part", copy, sp)));
  }
  b.classify.push_back(cls("decimal", cat(neg_c, cf("integer_part", num), after_int), 0.2f));
  b.verbalize.push_back(vcls("decimal", cat(neg_v, vf("integer_part", copy, sp), after_int_v)));
}

void add_money(const Lang &L, Built &b, const F &num, const F &copy, const std::string &sp) {
  std::vector<F> cs;
  const auto noun = [&](long n) { return L.before_noun ? L.before_noun(n) : L.cardinal(n); };
  // Currencies of the same names on the same side of the amount share one machine, their
  // written forms one union ("12,50 €", "12,50 EUR", "12,50 Euro").
  std::vector<std::pair<const Currency *, std::vector<std::string>>> groups;
  for (const Currency &c : L.currencies) {
    bool joined = false;
    for (auto &[g, symbols] : groups)
      if (g->after == c.after && g->major_one == c.major_one && g->major_many == c.major_many &&
          g->minor_one == c.minor_one && g->minor_many == c.minor_many) {
        symbols.push_back(c.symbol);
        joined = true;
        break;
      }
    if (!joined) groups.push_back({&c, {c.symbol}});
  }
  const F dsep = L.money_decimal_alt.empty() ? del(L.decimal_sep)
                                             : uni(del(L.decimal_sep), del(L.money_decimal_alt));
  const F neg = opt(cross("-", L.minus + sp));
  const F gap = opt(del(" "));
  // Per currency: its minor units after the amount (or none), its minor units alone, its
  // written forms.
  struct Parts { F frac, alone, sym; bool has_alone = false; };
  std::vector<Parts> parts;
  for (const auto &[cp, symbols] : groups) {
    const Currency &c = *cp;
    Parts p;
    // Minor units: two digits after the decimal separator; "00", "-" and "–" read nothing
    // ("12,– €").
    std::vector<std::pair<std::string, std::string>> minor;
    for (int m = 2; m < 100; ++m) minor.emplace_back(pad(m, 2), noun(m));
    p.frac = uni(eps(), cat(del(L.decimal_sep), uni(del("-"), del("\u2013"))));
    if (!c.minor_many.empty()) {
      // One minor unit takes the singular ("one cent"), where the currency names one.
      const F minor_one = cat(cf("fractional_part", cross("01", noun(1))),
                              cf("currency_min", ins(c.minor_one.empty() ? c.minor_many : c.minor_one)));
      const F many_minor = cat(cf("fractional_part", table(minor)), cf("currency_min", ins(c.minor_many)));
      F minors = uni(minor_one, many_minor);
      if (L.minor_said && c.minor_many == L.minor_unit) {
        // said whole, the units in the words (zh "¥12.50": 十二元五角)
        std::vector<std::pair<std::string, std::string>> said;
        for (int m = 1; m < 100; ++m) said.emplace_back(pad(m, 2), L.minor_said(m));
        minors = cat(cf("fractional_part", table(said)), cf("currency_min", ins("")));
      }
      p.frac = uni(std::vector<F>{p.frac, cat(dsep, minors), cat(dsep, del("00"))});
      if (L.money_trim_zeros) {
        // The zeros closing the digits after the separator are not said: one digit left is
        // tens of the minor unit, two the minor units, none the whole amount alone ("5,5 €"
        // fünf euro fünfzig cent, "5,500 €" the same, "5,000 €" fünf euro).
        std::vector<std::pair<std::string, std::string>> trimmed;
        for (int v = 1; v < 100; ++v) {
          const std::string two = pad(v, 2);
          if (v % 10 == 0) {
            const std::string one = std::to_string(v / 10);
            for (const std::string &zeros : {"", "0", "00", "000"}) trimmed.emplace_back(one + zeros, noun(v));
          }
          if (v > 1)
            for (const std::string &zeros : {"0", "00"}) trimmed.emplace_back(two + zeros, noun(v));
        }
        F trimmed_f = uni(cat(cf("fractional_part", table(trimmed)), cf("currency_min", ins(c.minor_many))),
                          cat(del("000"), opt(del("0"))));
        // (after the decimal separator only: "$4.500" is four thousand five hundred in es)
        p.frac = uni(p.frac, cat(del(L.decimal_sep), trimmed_f));
      }
      // No whole units: the minor ones alone ("0,50 €": fünfzig cent).
      p.alone = weighted(cat(del("0"), dsep, minors), -0.3f);
      p.has_alone = true;
    }
    std::vector<F> sym_fs;
    for (const std::string &sym : symbols) sym_fs.push_back(del(sym));
    p.sym = uni(sym_fs);
    parts.push_back(std::move(p));
  }
  // Whole amounts: the plural unless the amount is one; a minus before the amount is said.
  const F int_one = cf("integer_part", cat(neg, del("1"), ins(noun(1))));
  const F int_many = cf("integer_part", cat(neg, noun_num_or(L, num)));
  const F int_one_f = L.one_feminine.empty() ? int_one : cf("integer_part", cat(neg, del("1"), ins(L.one_feminine)));
  const bool shared_after = L.code != "en";
  // A feminine currency after the amount takes the feminine count where it differs (es "21
  // libras": veintiuna libras, "200 coronas" doscientas coronas).
  const F int_many_f = L.feminine_counts.empty() ? F() : cf("integer_part", cat(neg, feminine_counts_of(L)));
  std::vector<F> after_one, after_one_f, after_many, after_many_f;
  for (size_t i = 0; i < groups.size(); ++i) {
    const Currency &c = *groups[i].first;
    const Parts &p = parts[i];
    const F maj_one = cf("currency_maj", ins(c.major_one)), maj_many = cf("currency_maj", ins(c.major_many));
    if (c.after && shared_after) {
      // Symbols after the amount share one copy of the number machine: the amount is read
      // first, the currency after it.
      (c.feminine ? after_one_f : after_one).push_back(cat(maj_one, p.frac, gap, p.sym));
      after_many.push_back(cat(maj_many, p.frac, gap, p.sym));
      if (c.feminine && !L.feminine_counts.empty()) after_many_f.push_back(cat(maj_many, p.frac, gap, p.sym));
      if (p.has_alone) cs.push_back(cat(p.alone, gap, p.sym, ins("preserve_order: true ")));
      continue;
    }
    F counts = uni(weighted(cat(c.feminine ? int_one_f : int_one, maj_one), -0.1f), cat(int_many, maj_many));
    if (c.feminine && !L.feminine_counts.empty()) counts = uni(counts, weighted(cat(int_many_f, maj_many), -0.1f));
    F whole = cat(counts, p.frac);
    if (p.has_alone) whole = uni(whole, p.alone);
    const F body = c.after ? cat(whole, gap, p.sym) : cat(p.sym, gap, whole);
    cs.push_back(cat(body, ins("preserve_order: true ")));
  }
  if (!after_one.empty() || !after_one_f.empty()) {
    std::vector<F> ones;
    if (!after_one.empty()) ones.push_back(cat(int_one, uni(after_one)));
    if (!after_one_f.empty()) ones.push_back(cat(int_one_f, uni(after_one_f)));
    cs.push_back(cat(uni(weighted(uni(ones), -0.1f), cat(int_many, uni(after_many))), ins("preserve_order: true ")));
    if (!after_many_f.empty())
      cs.push_back(weighted(cat(int_many_f, uni(after_many_f), ins("preserve_order: true ")), -0.1f));
  }
  if (!L.money_scales.empty()) {
    // A decimal amount that is no count of minor units ("12,5 €", "1,25 Mio. €"), with the
    // scale words the language abbreviates: the number, then the currency in the plural.
    // All currencies share one copy of the number machine; the token keeps no order marker,
    // so the amount is said first.
    const F dec = cat(neg, num, cross(L.decimal_sep, sp + L.point + sp), fraction_digits(L, sp));
    // A scale word written with the "de" of a currency after it ("2,5 millones de €") closes
    // no amount whose currency came before it: there the "de" belongs to the words after
    // ("$3 millones de personas": tres millones de dólares de personas).
    std::vector<F> scales, scales_before;
    for (const auto &[w, said] : L.money_scales) {
      scales.push_back(cat(del(" "), cross(w, sp + said)));
      if (!(w.size() > 3 && w.compare(w.size() - 3, 3, " de") == 0)) scales_before.push_back(scales.back());
    }
    const auto amount_with = [&](const std::vector<F> &scale_words) {
      F a = cf("integer_part", cat(uni(dec, weighted(cat(neg, num), 0.05f)),
                                   scale_words.empty() ? eps() : opt(uni(scale_words))));
      if (!L.money_scales_one.empty()) {
        std::vector<F> ones;
        for (const auto &[w, said] : L.money_scales_one) ones.push_back(cat(del("1 "), cross(w, said)));
        a = uni(a, weighted(cf("integer_part", uni(ones)), -0.1f));
      }
      return a;
    };
    const F amount = amount_with(scales);
    // Without a scale word, two digits after the separator are minor units (read above).
    std::vector<F> before, after, after_of;
    // A symbol the language also writes after the amount is a little dearer before it, so
    // that between two amounts it closes the first ("12,5 € 3,14": zwölf komma fünf euro,
    // drei komma eins vier).
    const auto also_after = [&L](const std::string &sym) {
      for (const Currency &c : L.currencies)
        if (c.after && c.symbol == sym) return true;
      return false;
    };
    for (const auto &[cp, symbols] : groups)
      for (const std::string &sym : symbols) {
        const F said = cat(del(sym), cf("currency_maj", ins(cp->major_many)));
        if (cp->after) after.push_back(said);
        else before.push_back(also_after(sym) ? weighted(said, 0.01f) : said);
        if (cp->after && L.scale_currency)
          after_of.push_back(cat(del(sym), cf("currency_maj", ins(L.scale_currency(cp->major_many)))));
      }
    std::vector<F> alts;
    if (!after.empty() && L.scale_currency) {
      // After a scale word the currency takes its joining word ("2 millions €": deux millions
      // d'euros); one copy of the number machine reads the amount with a scale word or without.
      const F numeral = uni(dec, weighted(cat(neg, num), 0.05f));
      const F scaled = cat(uni(scales), ins("\" "), gap, uni(after_of));
      alts.push_back(cat(ins("integer_part: \""), numeral, uni(cat(ins("\" "), gap, uni(after)), scaled)));
      if (!L.money_scales_one.empty()) {
        std::vector<F> ones;
        for (const auto &[w, said] : L.money_scales_one) ones.push_back(cat(del("1 "), cross(w, said)));
        alts.push_back(weighted(cat(cf("integer_part", uni(ones)), gap, uni(after_of)), -0.1f));
      }
    } else if (!after.empty()) {
      alts.push_back(cat(amount, gap, uni(after)));
    }
    // (Where the currency after a scale word takes a joining word, the amount is read so only
    // before a currency written after it, as fr writes it: "CHF 20 M. Dupont" is no amount of
    // millions.)
    if (!before.empty() && !L.scale_currency) alts.push_back(cat(uni(before), gap, amount_with(scales_before)));
    if (!alts.empty()) cs.push_back(weighted(uni(alts), 0.2f));
  }
  if (L.scale_currency) {
    // A whole number of millions or thousand millions before a currency written after it
    // ("1 000 000 €": un million d'euros), cheaper than the amount read as any other number:
    // the number machine kept to such amounts.
    std::vector<F> seps{eps()};
    if (!L.thousands_sep.empty()) seps.push_back(acc(L.thousands_sep));
    for (const std::string &m : L.thousands_more) seps.push_back(acc(m));
    const F zeros = cat(uni(seps), acc("000"));
    const F lead = cat(bytes([](int c) { return c >= '1' && c <= '9'; }), opt(digit()), opt(digit()));
    F round_input = cat(lead, zeros, zeros);
    if (L.billions) round_input = uni(round_input, cat(lead, zeros, zeros, zeros));
    round_input = optimize(round_input);
    fst::ArcSort(&round_input, fst::OLabelCompare<StdArc>());
    F sorted_num = num;
    fst::ArcSort(&sorted_num, fst::ILabelCompare<StdArc>());
    F round;
    fst::Compose(round_input, sorted_num, &round);
    round = optimize(round);
    std::vector<F> after_of;
    for (const auto &[cp, symbols] : groups)
      if (cp->after)
        for (const std::string &sym : symbols)
          after_of.push_back(cat(del(sym), cf("currency_maj", ins(L.scale_currency(cp->major_many)))));
    if (!after_of.empty())
      cs.push_back(weighted(cat(cf("integer_part", round), gap, uni(after_of), ins("preserve_order: true ")),
                            -0.1f));
  }
  if (!L.money_scale_marks.empty()) {
    // Digits after the point that are no count of minor units (one, or three and more, or any
    // where the currency has none), or a scale character after the amount: the number as it
    // is said anywhere, then the currency ("2.345元" 二点三四五元, "¥1.234" 一点二三四元, "¥3万"
    // 三万元). The currency is said after the amount whichever side it is written on.
    std::vector<std::pair<std::string, std::string>> dig;
    for (int d = 0; d < 10; ++d) dig.emplace_back(std::to_string(d), L.digits[static_cast<size_t>(d)]);
    const F one = table(dig), next = cat(ins(sp), one);
    const F point = cross(L.decimal_sep, sp + L.point + sp);
    const F any_digits = cat(point, one, star(next));
    const F not_two = cat(point, uni(one, cat(one, next, next, star(next))));
    std::vector<F> marks, counted;
    for (const std::string &m : L.money_scale_marks) {
      marks.push_back(acc(m));
      // a count said otherwise before the scale character keeps that form ("¥2亿" 两亿元)
      for (const auto &[written, said] : L.counted)
        if (written.size() > m.size() && written.compare(written.size() - m.size(), m.size(), m) == 0 &&
            written.find_first_not_of("0123456789") == written.size() - m.size())
          counted.push_back(cross(written, said));
    }
    F scaled = cat(neg, num, opt(any_digits), uni(marks));
    if (!counted.empty()) scaled = uni(scaled, cat(neg, weighted(uni(counted), -0.05f)));
    for (size_t i = 0; i < groups.size(); ++i) {
      const Currency &c = *groups[i].first;
      const F amount = cf("integer_part", uni(scaled, cat(neg, num, c.minor_many.empty() ? any_digits : not_two)));
      const F said = cf("currency_maj", ins(c.major_many));
      // (cheaper than the minor units alone and the digit after them: "¥0.345" 零点三四五元)
      cs.push_back(weighted(c.after ? cat(amount, gap, parts[i].sym, said) : cat(parts[i].sym, gap, amount, said), -0.2f));
    }
  }
  if (L.code == "en") {
    // "$3.5 billion", "$5 million": the amount with its scale word, then the currency in the
    // plural. The currency is written first and the token has no order marker: the
    // pipeline's candidate orders bring the amount before it, so all symbols share one
    // copy of the number machine.
    std::vector<F> symbols;
    for (const Currency &c : L.currencies)
      if (!c.after) symbols.push_back(cat(del(c.symbol), cf("currency_maj", ins(c.major_many))));
    std::vector<std::pair<std::string, std::string>> dig;
    for (int d = 0; d < 10; ++d) dig.emplace_back(std::to_string(d), L.digits[static_cast<size_t>(d)]);
    const F spelled = cat(table(dig), star(cat(ins(" "), table(dig))));
    const F dec = cat(num, cross(".", " " + L.point + " "), spelled);
    const F scale = uni(std::vector<F>{acc("thousand"), acc("million"), acc("billion"), acc("trillion")});
    cs.push_back(cat(uni(symbols), cf("integer_part", cat(uni(num, dec), del(" "), ins(" "), scale))));
  }
  if (cs.empty()) return;
  F amounts = optimize(uni(cs));
  if (!L.money_end.empty()) {  // a mark after the amount, not said ("₹500/-")
    std::vector<F> ends;
    for (const std::string &e : L.money_end) ends.push_back(del(e));
    amounts = cat(amounts, opt(uni(ends)));
  }
  b.classify.push_back(cls("money", amounts, 0.1f));
  b.money = b.classify.size() - 1;
  const F fieldv = uni(std::vector<F>{vf("integer_part", copy, sp), vf("currency_maj", copy, sp),
                                      vf("fractional_part", copy, sp), vf("currency_min", copy, sp)});
  F moneyv = cat(plus(fieldv), vorder());
  // A scaled or decimal amount: the amount, then the currency, in this order only.
  moneyv = uni(moneyv, cat(vf("integer_part", copy, sp), vf("currency_maj", copy, sp)));
  b.verbalize.push_back(vcls("money", moneyv));
}

void add_time(const Lang &L, Built &b, const F &copy, const std::string &sp) {
  std::vector<std::pair<std::string, std::string>> clock;
  for (int h = 0; h < 24; ++h)
    for (int m = 0; m < 60; ++m) {
      clock.emplace_back(std::to_string(h) + ":" + pad(m, 2), L.clock(h, m));
      if (h < 10) clock.emplace_back(pad(h, 2) + ":" + pad(m, 2), L.clock(h, m));
      if (L.clock_h) {
        clock.emplace_back(std::to_string(h) + "h" + pad(m, 2), L.clock(h, m));
        if (m == 0) clock.emplace_back(std::to_string(h) + "h", L.clock(h, m));
      }
    }
  if (L.clock_end_of_day) clock.emplace_back("24:00", L.clock(24, 0));
  F value = table(clock);
  if (!L.clock_suffix.empty()) {
    value = cat(value, opt(del(" " + L.clock_suffix)));
    // The hour alone with the word after it ("9 Uhr", "22 h").
    std::vector<std::pair<std::string, std::string>> hours;
    for (int h = 0; h < 24; ++h) hours.emplace_back(std::to_string(h), L.clock(h, 0));
    if (L.clock_end_of_day) hours.emplace_back("24", L.clock(24, 0));
    value = uni(value, cat(table(hours), del(" " + L.clock_suffix)));
    if (L.clock_dot) {
      std::vector<std::pair<std::string, std::string>> dotted;
      for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m) {
          dotted.emplace_back(std::to_string(h) + "." + pad(m, 2), L.clock(h, m));
          if (h < 10) dotted.emplace_back(pad(h, 2) + "." + pad(m, 2), L.clock(h, m));
        }
      if (L.clock_end_of_day) dotted.emplace_back("24.00", L.clock(24, 0));
      // Cheaper than an amount with the decimal point of the Americas before the same "h"
      // ("las 21.30 h": las veintiuna y media, not veintiuno punto treinta horas).
      value = uni(value, weighted(cat(table(dotted), del(" " + L.clock_suffix)), -0.06f));
    }
  }
  if (!L.clock_word.empty()) {
    std::vector<std::pair<std::string, std::string>> worded;
    for (int h = 0; h < 24; ++h)
      for (int m = 0; m < 60; ++m) {
        worded.emplace_back(std::to_string(h) + ":" + pad(m, 2) + " " + L.clock_word, L.clock_with_word(h, m));
        if (h < 10) worded.emplace_back(pad(h, 2) + ":" + pad(m, 2) + " " + L.clock_word, L.clock_with_word(h, m));
      }
    value = uni(value, table(worded));
  }
  F body = cf("hours", value);
  if (L.code == "en") {
    // 3:30pm, 3 PM, 10:30 am: hours words, minutes words, suffix
    std::vector<std::pair<std::string, std::string>> hours, minutes;
    for (int h = 1; h <= 12; ++h) hours.emplace_back(std::to_string(h), L.cardinal(h));
    for (int m = 1; m < 60; ++m) minutes.emplace_back(pad(m, 2), m < 10 ? "oh " + L.cardinal(m) : L.cardinal(m));
    const F suffix = cat(opt(del(" ")), uni(std::vector<F>{cross("am", "AM"), cross("pm", "PM"), cross("AM", "AM"),
                                                           cross("PM", "PM"), cross("a.m.", "AM"),
                                                           cross("p.m.", "PM")}));
    const F hm = cat(cf("hours", table(hours)),
                     opt(cat(del(":"), uni(cf("minutes", table(minutes)), del("00")))),
                     cf("suffix", suffix));
    body = uni(body, weighted(hm, -0.05f));
  }
  b.classify.push_back(cls("time", body, 0.1f));
  b.time = b.classify.size() - 1;
  const F fieldv = uni(std::vector<F>{vf("hours", copy, sp), vf("minutes", copy, sp), vf("suffix", copy, sp)});
  b.verbalize.push_back(vcls("time", plus(fieldv)));
}

// The date shapes whose day is a number read by `dayf`: numeric day-month-year
// ("03.05.2024"), numeric month-day-year, day and month name ("3. Mai 2024") and, where the
// language writes it, day and month with no year ("3.5.").
std::vector<F> day_shapes(const Lang &L, const std::function<std::string(int)> &dayf) {
  std::vector<std::pair<std::string, std::string>> days, days2, months_num, years, month_names;
  for (int d = 1; d <= 31; ++d) {
    days.emplace_back(std::to_string(d), dayf(d));
    days2.emplace_back(pad(d, 2), dayf(d));
    if (d >= 10) continue;
    days2.emplace_back(std::to_string(d), dayf(d));
  }
  for (int m = 1; m <= 12; ++m) {
    months_num.emplace_back(pad(m, 2), L.months[static_cast<size_t>(m - 1)]);
    if (m < 10) months_num.emplace_back(std::to_string(m), L.months[static_cast<size_t>(m - 1)]);
  }
  for (int y = 1000; y <= 2099; ++y) years.emplace_back(std::to_string(y), L.year(y));
  for (const auto &[form, m] : L.month_forms) month_names.emplace_back(form, L.months[static_cast<size_t>(m - 1)]);
  const F day = table(days), day2 = table(days2), month_num = table(months_num), year = table(years);
  const F month_name = table(month_names);
  std::vector<F> shapes;
  const F order = ins("preserve_order: true ");
  if (L.numeric_dmy) {
    // es "03/05/2024": tres de mayo de dos mil veinticuatro, the connecting word said too.
    const F of = L.date_of.empty() ? eps() : ins(L.date_of + " ");
    const F mon = cf("month", cat(of, month_num)), yr = cf("year", cat(of, year));
    shapes.push_back(cat(cf("day", day2), uni(del("."), del("/")), mon, uni(del("."), del("/")), yr, order));
    // and with dashes ("15-08-1947"), the same mark twice
    shapes.push_back(cat(cf("day", day2), del("-"), mon, del("-"), yr, order));
    if (L.two_digit_years) {
      std::vector<std::pair<std::string, std::string>> short_years;
      for (int y = 0; y < 100; ++y) short_years.emplace_back(pad(y, 2), L.cardinal(y));
      const F yr2 = cf("year", cat(L.short_year_of.empty() ? of : ins(L.short_year_of + " "), table(short_years)));
      std::vector<F> day_month;  // the same mark twice
      for (const char *mark : {".", "/", "-"}) day_month.push_back(cat(del(mark), mon, del(mark)));
      shapes.push_back(cat(cf("day", day2), uni(day_month), yr2, order));
    }
  }
  if (L.numeric_dm) {
    shapes.push_back(cat(cf("day", day2), del("."), cf("month", month_num), del("."), order));
    // and with a space after each dot ("3. 10. 2020")
    shapes.push_back(cat(cf("day", day2), del(". "), cf("month", month_num), del(". "), cf("year", year), order));
  }
  if (L.numeric_mdy)
    shapes.push_back(cat(cf("month", month_num), del("/"), cf("day", day2), del("/"), cf("year", year), order));
  if (L.name_dmy) {
    const F of = L.date_of.empty() ? del(" ") : cat(del(" " + L.date_of + " "), ins(""));
    F d = cat(cf("day", day), del(L.day_dot), of, cf("month", month_name));
    if (L.code == "en")  // "5 May 2024": the fifth of may
      d = cat(cf("day", cat(ins("the "), day)), del(" "), cf("month", cat(ins("of "), month_name)));
    // The connecting word may be left out in writing ("5 may. 2024", "3 mayo 2024"); it is
    // said all the same.
    const F of_written = L.date_of.empty() ? del(" ") : uni(del(" " + L.date_of + " "), del(" "));
    if (!L.date_of.empty()) d = cat(cf("day", day), del(L.day_dot), of_written,
                                    cf("month", cat(ins(L.date_of + " "), month_name)));
    const F y = L.date_of.empty() ? cat(del(" "), cf("year", year))
                                  : cat(of_written, cf("year", cat(ins(L.date_of + " "), year)));
    shapes.push_back(cat(d, opt(y), order));
  }
  return shapes;
}

void add_date(const Lang &L, Built &b, const F &copy, const std::string &sp) {
  std::vector<std::pair<std::string, std::string>> days, days2, months_num, years, month_names;
  for (int d = 1; d <= 31; ++d) {
    days.emplace_back(std::to_string(d), L.day(d));
    days2.emplace_back(pad(d, 2), L.day(d));
    if (d < 10) days2.emplace_back(std::to_string(d), L.day(d));
  }
  for (int m = 1; m <= 12; ++m) {
    months_num.emplace_back(pad(m, 2), L.months[static_cast<size_t>(m - 1)]);
    if (m < 10) months_num.emplace_back(std::to_string(m), L.months[static_cast<size_t>(m - 1)]);
  }
  for (int y = 1000; y <= 2099; ++y) years.emplace_back(std::to_string(y), L.year(y));
  for (const auto &[form, m] : L.month_forms) month_names.emplace_back(form, L.months[static_cast<size_t>(m - 1)]);
  const F month_num = table(months_num), year = table(years), day2 = table(days2);
  const F month_name = table(month_names);
  const F order = ins("preserve_order: true ");
  std::vector<F> shapes = day_shapes(L, L.day);
  if (L.numeric_dmy && L.code != "en") {
    // ISO 8601 ("2024-05-03"): the fields as read, without an order marker; the verbalizer
    // takes such a token only with the day first.
    const F of = L.date_of.empty() ? eps() : ins(L.date_of + " ");
    // (the month and day also without their zero, "2011-4-9")
    shapes.push_back(cat(cf("year", cat(of, year)), del("-"), cf("month", cat(of, month_num)), del("-"),
                         cf("day", day2)));
  }
  if (L.name_mdy) {
    // "Jan 5, 2024", "January 5th 2024": the comma is kept in the year field.
    std::vector<std::pair<std::string, std::string>> dayth;
    for (int d = 1; d <= 31; ++d) {
      const std::string s = std::to_string(d);
      const std::string suf = (d % 10 == 1 && d != 11) ? "st" : (d % 10 == 2 && d != 12) ? "nd"
                              : (d % 10 == 3 && d != 13) ? "rd" : "th";
      dayth.emplace_back(s, L.day(d));
      dayth.emplace_back(s + suf, L.day(d));
    }
    const F y = uni(cat(del(", "), cf("year", cat(ins(", "), year))), cat(del(" "), cf("year", year)));
    shapes.push_back(cat(cf("month", month_name), del(" "), cf("day", table(dayth)), opt(y), order));
  }
  if (L.decade) {
    // "1980s", "'80s": a year field with the decade's words, cheaper than a number with a unit.
    std::vector<std::pair<std::string, std::string>> decades;
    for (int y = 1000; y <= 2090; y += 10) decades.emplace_back(std::to_string(y) + "s", L.decade(y));
    for (int y = 10; y <= 90; y += 10) decades.emplace_back("'" + std::to_string(y) + "s", L.decade(y));
    shapes.push_back(weighted(cf("year", table(decades)), -0.1f));
  }
  if (L.cjk_date) {
    // "2024/01/30": the same fields with their counters written in.
    for (const char *mark : {"/", "-", "."})  // "2024/01/30", "2024-01-30", "2024.1.30"
      shapes.push_back(cat(cf("year", cat(year, ins("年"))), del(mark), cf("month", cat(month_num, ins("月"))),
                           del(mark), cf("day", cat(day2, ins("日")))));
    if (!L.era_letters.empty()) {
      // An era's letter and its year ("R6.5.3", "H.30.5.1": 令和六年五月三日; its first year 元年).
      std::vector<F> eras;
      for (const auto &[letter, era] : L.era_letters) eras.push_back(cross(letter, era));
      std::vector<std::pair<std::string, std::string>> era_years{{"1", "元"}};
      for (int y = 2; y <= 64; ++y) era_years.emplace_back(std::to_string(y), L.cardinal(y));
      const F era_year = cf("year", cat(uni(eras), opt(del(".")), table(era_years), ins("年")));
      for (const char *mark : {".", "/"})
        shapes.push_back(cat(era_year, del(mark), cf("month", cat(month_num, ins("月"))), del(mark),
                             cf("day", cat(day2, ins("日")))));
    }
    if (L.slash_month_day) {
      std::vector<F> per_month;
      for (int m = 1; m <= 12; ++m) {
        std::vector<std::pair<std::string, std::string>> ds;
        for (int d = 1; d <= DAYS_IN_MONTH[m - 1]; ++d)
          if (!(m < d && d <= 20)) ds.emplace_back(std::to_string(d), L.cardinal(d) + "日");
        per_month.push_back(cat(cf("month", cross(std::to_string(m), L.cardinal(m) + "月")), del("/"),
                                cf("day", table(ds))));
      }
      shapes.push_back(optimize(uni(per_month)));
    }
    shapes.push_back(cat(cf("year", cat(year, acc("年"))), opt(cat(cf("month", cat(table(months_num), acc("月"))),
                                                            opt(cf("day", cat(table(days), acc("日"))))))));
  }
  // The shapes share their year tables and their other common tails once minimized.
  b.classify.push_back(cls("date", optimize(uni(shapes)), 0.05f));
  b.year = cls("date", cf("year", year), 0.05f);
  const F fieldv = uni(std::vector<F>{vf("day", copy, sp), vf("month", copy, sp), vf("year", copy, sp)});
  F datev = cat(plus(fieldv), vorder());
  if (L.cjk_date) {
    datev = uni(datev, plus(fieldv));
  } else {
    // A token without an order marker (an ISO date, a decade) is said day, month, year.
    const F d = vf("day", copy, sp), m = vf("month", copy, sp), y = vf("year", copy, sp);
    datev = uni(std::vector<F>{datev, cat(d, m, opt(y)), cat(opt(cat(opt(d), m)), y)});
  }
  b.verbalize.push_back(vcls("date", datev));
}

// Ordinals and fractions a language lists whole, and its units after a number.
void add_listed(const Lang &L, Built &b, const F &num, const F &copy, const std::string &sp) {
  if (!L.ordinals.empty()) {
    b.classify.push_back(cls("ordinal", cf("integer", table(L.ordinals)), 0.1f));
    b.verbalize.push_back(vcls("ordinal", vf("integer", copy, sp)));
  }
  if (!L.fractions.empty() && L.fraction_of.empty()) {
    // A minus before a fraction is said before it ("-1/4": menos un cuarto).
    const F neg = L.minus.empty() ? eps() : opt(uni(cross("-", L.minus + sp), cross("\u2212", L.minus + sp)));
    b.classify.push_back(cls("fraction", cf("value", cat(neg, table(L.fractions))), 0.1f));
    b.verbalize.push_back(vcls("fraction", vf("value", copy, sp)));
  }
  if (!L.fraction_of.empty()) {
    // Any two numbers apart by a slash, dearer than the listed fractions and a date of month
    // and day ("5/3"), the denominator said first: its fields come in the other order.
    // A minus before it is said before the whole fraction ("-1/2": 负二分之一).
    const F neg = opt(cf("negative", uni(cross("-", L.minus), cross("\u2212", L.minus))));
    // One class with the listed fractions: each class opening is walked at every character.
    // (a root before the numerator is said with it: "√2/5" 五分のルート二)
    const F root = L.root_word.empty() ? eps() : opt(cross("\u221A", L.root_word));
    const F any = weighted(cat(neg, cf("numerator", cat(root, num)), del("/"), cf("denominator", num)), 0.05f);
    b.classify.push_back(cls("fraction", uni(cf("value", table(L.fractions)), any), 0.1f));
    b.verbalize.push_back(vcls("fraction", uni(vf("value", copy, sp),
                                               cat(opt(vf("negative", copy, sp)), vf("denominator", copy, sp),
                                                   ins(L.fraction_of), vf("numerator", copy, sp)))));
  }
  if (!L.percent_prefix.empty()) {
    // "30%" -> "百分之三十", "12.5%" -> "百分之十二点五".
    std::vector<std::pair<std::string, std::string>> dig;
    for (int d = 0; d < 10; ++d) dig.emplace_back(std::to_string(d), L.digits[static_cast<size_t>(d)]);
    const F spelled = cat(table(dig), star(cat(ins(sp), table(dig))));
    const F value = uni(num, cat(num, cross(L.decimal_sep, sp + L.point + sp), spelled));
    // (a minus before it is said first: "-45%" 负百分之四十五)
    const F neg = opt(uni(cross("-", L.minus), cross("\u2212", L.minus)));
    b.classify.push_back(cls("fraction", cf("value", cat(neg, ins(L.percent_prefix), value, del("%"))), 0.1f));
    b.verbalize.push_back(vcls("fraction", vf("value", copy, sp)));
  }
  if (!L.plain_units.empty()) {
    std::vector<F> one, one_f, many, many_f, singular;
    for (const auto &[w, names] : L.plain_units) {
      const bool fem = std::find(L.feminine_units.begin(), L.feminine_units.end(), w) != L.feminine_units.end();
      (fem && !L.one_feminine.empty() ? one_f : one).push_back(cross(w, names.first));
      many.push_back(cross(w, names.second));
      if (fem) many_f.push_back(cross(w, names.second));
      singular.push_back(cross(w, names.first));
    }
    const std::string one_word = L.before_noun ? L.before_noun(1) : L.cardinal(1);
    const F gap = opt(del(" "));
    // Whole amounts in the noun form, or a decimal amount ("2,5 km": the plural), also with
    // the second separator ("1.5 kg" in the Americas: uno punto cinco kilogramos).
    const F after_sep = cat(cross(L.decimal_sep, sp + L.point + sp), fraction_digits(L, sp));
    const F any_sep = L.decimal_alt.empty()
                          ? after_sep
                          : uni(after_sep, cat(cross(L.decimal_alt, sp + L.point_alt + sp), alt_fraction_digits(L),
                                               eps(0.05f)));
    const F decimal = cat(num, any_sep);
    // A minus before the amount ("-5 °C", also U+2212) is said: minus fünf grad celsius.
    const F neg = L.minus.empty() ? eps() : opt(uni(cross("-", L.minus + sp), cross("\u2212", L.minus + sp)));
    const F amount = cat(neg, uni(noun_num_or(L, num), decimal));
    F meas = uni(weighted(cat(cf("integer", cross("1", one_word)), gap, cf("units", uni(one))), -0.1f),
                 cat(cf("integer", amount), gap, cf("units", uni(many))));
    if (!one_f.empty())
      meas = uni(meas, weighted(cat(cf("integer", cross("1", L.one_feminine)), gap, cf("units", uni(one_f))), -0.1f));
    if (!L.feminine_counts.empty() && !many_f.empty())
      meas = uni(meas, weighted(cat(cf("integer", cat(neg, feminine_counts_of(L))), gap, cf("units", uni(many_f))),
                                -0.1f));
    if (L.decimal_singular_below_two) {
      const F below_two = uni(cross("0", L.cardinal(0)), cross("1", L.cardinal(1)));
      meas = uni(meas, weighted(cat(cf("integer", cat(neg, below_two, any_sep)), gap, cf("units", uni(singular))),
                                -0.1f));
    }
    if (!L.below_zero.empty()) {
      // A temperature below zero says `below_zero` for its minus (zh "-5°C" 零下五摄氏度).
      std::vector<F> degrees;
      for (const auto &[w, names] : L.plain_units)
        if (w.rfind("\u00B0", 0) == 0 || w == "\u2103" || w == "\u2109") degrees.push_back(cross(w, names.second));
      if (!degrees.empty()) {
        const F minus = uni(cross("-", L.below_zero + sp), cross("\u2212", L.below_zero + sp));
        meas = uni(meas, weighted(cat(cf("integer", cat(minus, uni(noun_num_or(L, num), decimal))), gap,
                                      cf("units", uni(degrees))), -0.1f));
      }
    }
    // Units said partly before the amount (`Lang::units_around`): the units field first.
    std::vector<F> around;
    for (const auto &[w, said] : L.units_around)
      around.push_back(cat(cf("units", ins(said.first)), cf("integer", cat(amount, ins(said.second))), gap, del(w)));
    if (!around.empty()) meas = uni(meas, weighted(uni(around), -0.2f));  // (before "1 km/h" alone too)
    b.classify.push_back(cls("measure", meas, 0.05f));
    b.measure = b.classify.size() - 1;
    F say = cat(vf("integer", copy, sp), vf("units", copy, sp));
    if (!around.empty()) say = uni(say, cat(vf("units", copy, sp), vf("integer", copy, sp)));
    b.verbalize.push_back(vcls("measure", say));
  }
}

void add_extras(const Lang &L, Built &b, const F &num, const F &copy, const std::string &sp) {
  // ordinal: 3rd -> integer: "three"; verbalize makes the ordinal word.
  std::vector<std::pair<std::string, std::string>> ords;
  for (long n = 1; n < 1000; ++n) {
    const long r100 = n % 100, r10 = n % 10;
    std::string suf = "th";
    if (r100 < 11 || r100 > 13) suf = r10 == 1 ? "st" : r10 == 2 ? "nd" : r10 == 3 ? "rd" : "th";
    ords.emplace_back(std::to_string(n) + suf, L.cardinal(n));
  }
  b.classify.push_back(cls("ordinal", cf("integer", table(ords)), 0.1f));
  static const std::pair<const char *, const char *> ORD[] = {
      {"one", "first"}, {"two", "second"}, {"three", "third"}, {"five", "fifth"}, {"eight", "eighth"},
      {"nine", "ninth"}, {"twelve", "twelfth"}, {"twenty", "twentieth"}, {"thirty", "thirtieth"},
      {"forty", "fortieth"}, {"fifty", "fiftieth"}, {"sixty", "sixtieth"}, {"seventy", "seventieth"},
      {"eighty", "eightieth"}, {"ninety", "ninetieth"}};
  std::vector<F> last;
  for (const auto &[c, o] : ORD) last.push_back(cross(c, o));
  const F letters = plus(bytes([](int c) { return c >= 'a' && c <= 'z'; }));
  last.push_back(cat(letters, ins("th"), eps(1.0f)));  // general rule, dearer than the table
  const F ordv = cat(opt(cat(letters, star(cat(acc(" "), letters)), acc(" "))), uni(last));
  b.verbalize.push_back(vcls("ordinal", vf("integer", ordv, sp)));
  // measure: a cardinal or decimal, a space or not, a unit
  std::vector<F> units_one, units_many;
  for (const auto &[w, names] : L.units) {
    units_one.push_back(cross(w, names.first));
    units_many.push_back(cross(w, names.second));
  }
  const F gap = opt(del(" "));
  const F one_num = cat(ins(" cardinal { "), cf("integer", cat(del("1"), ins("one"))), ins("} "));
  const F card = cat(ins(" cardinal { "), cf("integer", num), ins("} "));
  std::vector<std::pair<std::string, std::string>> dig;
  for (int d = 0; d < 10; ++d) dig.emplace_back(std::to_string(d), L.digits[static_cast<size_t>(d)]);
  const F frac = cat(table(dig), star(cat(ins(" "), table(dig))));
  const F dec = cat(ins(" decimal { "), cf("integer_part", num), del("."), cf("fractional_part", frac), ins("} "));
  const F meas = uni(std::vector<F>{weighted(cat(one_num, gap, cf("units", uni(units_one))), -0.1f),
                                    cat(card, gap, cf("units", uni(units_many))),
                                    cat(dec, gap, cf("units", uni(units_many)))});
  b.classify.push_back(cls("measure", meas, 0.05f));
  b.measure = b.classify.size() - 1;
  const F cardv = vcls("cardinal", vf("integer", copy, sp));
  const F decv = vcls("decimal", cat(vf("integer_part", copy, sp), ins("point "), vf("fractional_part", copy, sp)));
  b.verbalize.push_back(vcls("measure", cat(uni(cardv, decv), vf("units", copy, sp))));
  // fraction: 1/2 -> numerator "one" denominator "half"; 3/4 -> "three" "quarters"
  std::vector<std::pair<std::string, std::string>> one_den, many_den;
  for (long d = 2; d <= 100; ++d) {
    std::string o = d == 2 ? "half" : d == 4 ? "quarter" : "";
    if (o.empty()) {
      std::string c = L.cardinal(d);
      bool found = false;
      for (const auto &[cw, ow] : ORD) {
        const std::string cws(cw);
        if (c.size() >= cws.size() && c.compare(c.size() - cws.size(), cws.size(), cws) == 0 &&
            (c.size() == cws.size() || c[c.size() - cws.size() - 1] == ' ')) {
          o = c.substr(0, c.size() - cws.size()) + ow;
          found = true;
          break;
        }
      }
      if (!found) o = c + "th";
    }
    one_den.emplace_back(std::to_string(d), o);
    many_den.emplace_back(std::to_string(d), d == 2 ? "halves" : o + "s");
  }
  std::vector<std::pair<std::string, std::string>> nums;
  for (long n = 2; n < 100; ++n) nums.emplace_back(std::to_string(n), L.cardinal(n));
  const F frac_c = uni(cat(cf("numerator", cat(del("1"), ins("one"))), del("/"), cf("denominator", table(one_den))),
                       cat(cf("numerator", table(nums)), del("/"), cf("denominator", table(many_den))));
  b.classify.push_back(cls("fraction", frac_c, 0.1f));
  b.verbalize.push_back(vcls("fraction", cat(vf("numerator", copy, sp), vf("denominator", copy, sp))));
}

// A digit from 1 to 9 and its word.
F cross_digit_nonzero(const Lang &L) {
  std::vector<std::pair<std::string, std::string>> d;
  for (int v = 1; v < 10; ++v) d.emplace_back(std::to_string(v), L.digits[static_cast<size_t>(v)]);
  return table(d);
}

// Telephone numbers said group by group, each group as a number (`Lang::phone_pairs`, French
// usage): ten digits opening with 0 in five pairs apart by a space, dot or hyphen, or written
// whole ("01 23 45 67 89", "06.12.34.56.78", "0123456789": zéro un, vingt-trois, ...); "+33"
// or "0033" and the nine digits after the 0 (also "+33 (0)1 ...", and written whole); any
// other country code after a "+" and two to six groups of one to three digits ("+32 2 123 45
// 67", "+41 22 345 67 89"). A zero opening a group is said ("05": zéro cinq). Numbers of
// the special range (`Lang::phone_special`) are also written 0, three digits and then three
// and three or two, two and two ("0 800 123 456": zéro huit cents, cent vingt-trois, ...).
void add_phone_pairs(const Lang &L, Built &b, const F &copy, const std::string &sp) {
  std::vector<std::pair<std::string, std::string>> one, two, three;
  const auto said = [&](const std::string &w) {
    std::string out;
    size_t z = 0;
    while (z + 1 < w.size() && w[z] == '0') { out += L.digits[0] + sp; ++z; }
    return out + L.cardinal(std::stol(w.substr(z)));
  };
  for (int v = 0; v < 10; ++v) one.emplace_back(pad(v, 1), said(pad(v, 1)));
  for (int v = 0; v < 100; ++v) two.emplace_back(pad(v, 2), said(pad(v, 2)));
  for (int v = 0; v < 1000; ++v) three.emplace_back(pad(v, 3), said(pad(v, 3)));
  const F d1 = table(one), d2 = table(two), d3 = table(three);
  const F mark = uni(std::vector<F>{del(" "), del("."), del("-"), del("\u00A0")});
  const F comma = ins(", ");
  // The first digit after the 0 or the country code, then four pairs.
  const F nine = [&](const F &sep) {
    F f = cross_digit_nonzero(L);
    for (int i = 0; i < 4; ++i) f = cat(f, sep, comma, d2);
    return f;
  }(mark);
  F whole_nine = cross_digit_nonzero(L);
  for (int i = 0; i < 4; ++i) whole_nine = cat(whole_nine, comma, d2);
  const F national = cat(cross("0", L.digits[0] + sp), uni(nine, cat(whole_nine, eps(0.01f))));
  const F plus = cat(del("+"), ins(L.phone_plus + sp));
  const F france = cat(uni(cat(plus, cross("33", L.cardinal(33))),
                           cat(cross("00", L.digits[0] + sp + L.digits[0] + sp), cross("33", L.cardinal(33)))),
                       comma,
                       uni(cat(opt(uni(del(" "), del("-"))), opt(cat(del("(0)"), opt(del(" ")))), nine),
                           cat(whole_nine, eps(0.01f))));
  const F group = uni(std::vector<F>{d1, d2, d3});
  F rest = eps();
  for (int i = 2; i < 6; ++i) rest = opt(cat(mark, comma, group, rest));
  const F code = uni(std::vector<F>{d1, d2, d3});
  const F abroad = cat(plus, code, mark, comma, group, mark, comma, group, rest, eps(0.02f));
  std::vector<F> shapes{national, france, abroad};
  if (!L.phone_special.empty()) {
    std::vector<std::pair<std::string, std::string>> open;
    for (char c : L.phone_special)
      for (int v = 0; v < 100; ++v) {
        const std::string g = std::string(1, c) + pad(v, 2);
        open.emplace_back(g, said(g));
      }
    const F space = uni(std::vector<F>{del(" "), del("\u00A0")});
    const F head = cat(cross("0", L.digits[0] + sp), opt(space), table(open));
    shapes.push_back(cat(head, uni(cat(mark, comma, d3, mark, comma, d3),
                                   cat(mark, comma, d2, mark, comma, d2, mark, comma, d2))));
  }
  const F number = optimize(uni(shapes));
  b.classify.push_back(cls("telephone", cf("number_part", number), 0.1f));
  b.verbalize.push_back(vcls("telephone", vf("number_part", copy, sp)));
}

// Telephone numbers in languages without the English classes: an optional "+" and country
// code ("+49", "(+34)", "0049"), then groups of digits apart by a space, hyphen or slash
// (also " / "), read digit by digit with the groups apart by a comma. Without a country code
// the first group opens with 0 (an area code, also in brackets: "(030) 1234567"), so that
// numbers written apart ("10 000") stay numbers. A run of digits written whole after a "+"
// or opening with 0 ("+34612345678", "01712345678") is said digit by digit as one group.
void add_phone(const Lang &L, Built &b, const F &copy, const std::string &sp) {
  std::vector<std::pair<std::string, std::string>> dig;
  for (int d = 0; d < 10; ++d) dig.emplace_back(std::to_string(d), L.digits[static_cast<size_t>(d)]);
  const F d1 = table(dig);
  // lo to hi digits as one chain with optional tails (one path alive per digit read, where
  // a union of chains of every length would keep hi - lo + 1 alive).
  const auto digits = [&](int lo, int hi) {
    F tail = eps();
    for (int i = hi; i > lo; --i) tail = opt(cat(ins(" "), d1, tail));
    F g = d1;
    for (int i = 1; i < lo; ++i) g = cat(g, ins(" "), d1);
    return optimize(cat(g, tail));
  };
  const F sep = uni(std::vector<F>{del(" "), del("-"), del("/"), del(" / "), del(" - ")});
  // Dots between the groups too, where the number opens with a country code or an area code
  // of three digits or more ("+49.30.1234567", "030.1234567", es "91.123.45.67"), so that
  // neither a date ("01.02.2024") nor a number written with dots between its thousands is
  // taken for one.
  const F dotted = uni(sep, del("."));
  const F next = cat(sep, ins(L.phone_gap), digits(2, 8));
  // `lo` to `hi` groups after the first, apart by `mark`: after a group of two digits or
  // more one of a single digit too ("0800 111 0 111"); the last group may be one digit after
  // a hyphen, an extension ("58858-0", DIN 5008).
  const F ext = cat(del("-"), ins(L.phone_gap), d1);
  const auto more_by = [&](int lo, int hi, const F &mark) {
    const F first = cat(mark, ins(L.phone_gap), digits(2, 8)), later = cat(mark, ins(L.phone_gap), digits(1, 8));
    F tail = eps();
    for (int i = lo; i < hi; ++i) tail = uni(std::vector<F>{eps(), ext, cat(later, tail)});
    F g = eps();
    for (int i = 0; i < lo; ++i) g = cat(g, i ? later : first);
    return optimize(cat(g, tail));
  };
  const auto more = [&](int lo, int hi) { return more_by(lo, hi, sep); };
  // "+49 (0)30 ...": the 0 in brackets is the trunk prefix, dialled only from inside the country.
  const F trunk = opt(cat(del("(0)"), opt(del(" "))));
  const F plus_sign = cat(del("+"), ins(L.phone_plus + " "));
  // The country code after "+", in brackets with its "+", or after the international 00
  // ("0043 1 234 56 78": null null vier drei, eins, ...).
  std::vector<std::pair<std::string, std::string>> code_numbers;
  for (long c = 1; c < 1000 && L.phone_code_number; ++c) code_numbers.emplace_back(std::to_string(c), L.cardinal(c));
  const F cc = L.phone_code_number ? table(code_numbers) : digits(1, 3);
  const F code = uni(std::vector<F>{cat(plus_sign, cc), cat(del("(+"), ins(L.phone_plus + " "), cc, del(")")),
                                    cat(cross("00", L.digits[0] + " " + L.digits[0]), ins(" "), cc)});
  const F country = cat(code, uni(del(" "), del("-")), trunk, ins(L.phone_gap));
  const F area = cat(cross("0", L.digits[0]), ins(" "), digits(1, 5));
  const F local = uni(area, cat(del("("), area, del(")")));
  const F dotted_numbers = uni(cat(code, del("."), ins(L.phone_gap), digits(1, 5), more_by(1, 5, dotted)),
                               cat(cross("0", L.digits[0]), ins(" "), digits(2, 5), more_by(1, 4, dotted)));
  // The area code in brackets after the country code ("+1 (305) 555-0123"), or without a
  // 0 before it where a country dials none ("(55) 1234-5678", "(305) 555-0123"): two groups
  // after it at least.
  // (never the trunk prefix "(0)", said nowhere)
  std::vector<std::pair<std::string, std::string>> nonzero;
  for (int d = 1; d < 10; ++d) nonzero.emplace_back(std::to_string(d), L.digits[static_cast<size_t>(d)]);
  const F bracketed = cat(del("("), table(nonzero), opt(cat(ins(" "), digits(1, 3))), del(")"));
  const F area_alone = cat(del("("), digits(2, 4), del(")"));
  F number = uni(std::vector<F>{cat(country, digits(1, 5), more(1, 5)), cat(local, more(1, 4)),
                                cat(country, bracketed, more(1, 4)), cat(area_alone, more(2, 4), eps(0.01f)),
                                cat(dotted_numbers, eps(0.01f)),
                                // written whole: a "+" and 7 to 15 digits, or 0 and 6 to 12 more
                                cat(plus_sign, digits(7, 15), eps(0.01f)), cat(country, digits(6, 12), eps(0.01f)),
                                cat(cross("0", L.digits[0]), ins(" "), digits(6, 12), eps(0.01f))});
  if (!L.phone_first.empty()) {
    // Numbers of nine digits opening with one of `phone_first`, in the groups of
    // `phone_shapes` ("612 345 678", "91 123 45 67", "612345678").
    std::vector<std::pair<std::string, std::string>> first;
    for (char c : L.phone_first) first.emplace_back(std::string(1, c), L.digits[static_cast<size_t>(c - '0')]);
    std::vector<F> shapes;
    for (const std::vector<int> &shape : L.phone_shapes) {
      // (dots between the groups only where they can't be those of a number's thousands)
      bool thousands = true;
      for (size_t i = 1; i < shape.size(); ++i) thousands = thousands && shape[i] == 3;
      F f = cat(table(first), shape[0] > 1 ? cat(ins(" "), digits(shape[0] - 1, shape[0] - 1)) : eps());
      for (size_t i = 1; i < shape.size(); ++i) f = cat(f, thousands ? sep : dotted, ins(L.phone_gap), digits(shape[i], shape[i]));
      shapes.push_back(f);
    }
    number = uni(number, optimize(uni(shapes)));
  }
  for (const std::string &open : L.phone_open) {
    F g = eps();
    for (size_t i = 0; i < open.size(); ++i)
      g = cat(g, i ? ins(" ") : eps(), cross(open.substr(i, 1), L.digits[static_cast<size_t>(open[i] - '0')]));
    // At least phone_groups_min groups in all, so that two numbers apart are not taken for one.
    F rest = cat(next, opt(next));
    for (int i = 2; i < L.phone_groups_min; ++i) rest = cat(next, rest);
    number = uni(number, cat(g, rest));
  }
  if (!L.mobile_first.empty()) {
    // Ten digits opening with one of `mobile_first`, written whole or as five and five
    // ("98765 43210", "98765-43210"), said as two groups of five; the country code before
    // them may be written apart or not ("+91 98765 43210", "+919876543210").
    const std::string first = L.mobile_first;
    std::vector<std::pair<std::string, std::string>> open;
    for (char c : first) open.emplace_back(std::string(1, c), L.digits[static_cast<size_t>(c - '0')]);
    const F five_rest = digits(4, 4), five = digits(5, 5);
    const F gap = uni(std::vector<F>{del(" "), del("-")});
    // and as three, three and four or four, three and three ("987-654-3210", "9876 543 210")
    const F mobile = uni(std::vector<F>{
        cat(table(open), ins(" "), five_rest, opt(gap), ins(L.phone_gap), five),
        cat(table(open), ins(" "), digits(2, 2), gap, ins(L.phone_gap), digits(3, 3), gap, ins(L.phone_gap), digits(4, 4)),
        cat(table(open), ins(" "), digits(3, 3), gap, ins(L.phone_gap), digits(3, 3), gap, ins(L.phone_gap), digits(3, 3))});
    const F cc = cat(del("+"), ins(L.phone_plus + " "), cross(L.mobile_country.substr(0, 1), L.digits[static_cast<size_t>(L.mobile_country[0] - '0')]));
    F code = cc;
    for (size_t i = 1; i < L.mobile_country.size(); ++i)
      code = cat(code, ins(" "), cross(L.mobile_country.substr(i, 1), L.digits[static_cast<size_t>(L.mobile_country[i] - '0')]));
    const F mcountry = cat(code, opt(uni(del(" "), del("-"))), ins(L.phone_gap));
    number = uni(number, cat(opt(mcountry), mobile));
  }
  b.classify.push_back(cls("telephone", cf("number_part", number), 0.1f));
  b.verbalize.push_back(vcls("telephone", vf("number_part", copy, sp)));
}

// E-mail addresses outside English: name@host.tld (the name opening with a letter), read
// with the language's words for the signs and the labels as written.
// Telephone numbers in Japanese and Chinese, said digit by digit (`Lang::phone_digits`: zh
// says the one 幺 in them), the groups apart by `Lang::phone_joiner`. ja: a 0, the area code
// and the local groups apart by hyphens or the area code in brackets ("03-1234-5678",
// "(03)1234-5678", "03(1234)5678", "0120-123-456"), written whole ("09012345678"), and
// "+81" before the number without its 0. zh: mobile numbers of eleven digits opening with
// 1 and 3-9 (written whole or as 3, 4, 4: "138 1234 5678"), "+86" before them; numbers of
// an area opening with 0 ("010-12345678", "(0755) 1234 5678"); the service numbers of
// 400 and 800 in three groups ("400-123-4567").
void add_cjk_phone(const Lang &L, Built &b, const F &copy, const std::string &sp) {
  const bool zh = L.code == "zh";
  std::vector<std::pair<std::string, std::string>> dig;
  for (int d = 0; d < 10; ++d) dig.emplace_back(std::to_string(d), L.phone_digits[static_cast<size_t>(d)]);
  const F d1 = table(dig);
  const auto exactly = [&](int n) {
    F g = d1;
    for (int i = 1; i < n; ++i) g = cat(g, d1);
    return optimize(g);
  };
  const auto digits = [&](int lo, int hi) {
    F tail = eps();
    for (int i = hi; i > lo; --i) tail = opt(cat(d1, tail));
    return optimize(cat(exactly(lo), tail));
  };
  const F join = ins(L.phone_joiner);
  const F zero = cross("0", L.phone_digits[0]);
  const F plus = cat(del("+"), ins(L.phone_plus));
  std::vector<F> shapes;
  if (!zh) {
    const F hy = cat(uni(std::vector<F>{del("-"), del("\u2010"), del("\u2212"), del("\uFF0D")}), join);
    const F open = uni(del("("), del("\uFF08")), close = uni(del(")"), del("\uFF09"));
    // Area code (with its 0) and the local number: two to five digits, one to four, four.
    const F area = cat(zero, digits(1, 4));
    const F local = cat(digits(1, 4), hy, digits(3, 4));
    shapes.push_back(cat(area, hy, local));
    shapes.push_back(cat(open, area, close, join, local));
    shapes.push_back(cat(area, open, join, digits(1, 4), close, join, digits(3, 4)));
    shapes.push_back(cat(zero, digits(9, 10), eps(0.01f)));  // written whole
    // "+81" and the number without its 0 ("+81-3-1234-5678", "+81-90-1234-5678").
    const F cc = cat(plus, cross("81", L.phone_digits[8] + L.phone_digits[1]), opt(del("-")), join);
    shapes.push_back(cat(cc, digits(1, 4), hy, local));
  } else {
    const F gap = cat(uni(std::vector<F>{del(" "), del("-"), eps()}), join);
    std::vector<std::pair<std::string, std::string>> second;
    for (char c : std::string("3456789")) second.emplace_back(std::string(1, c), L.phone_digits[static_cast<size_t>(c - '0')]);
    const F mobile = cat(cross("1", L.phone_digits[1]), table(second), d1, gap, exactly(4), gap, exactly(4));
    const F cc = cat(plus, cross("86", L.phone_digits[8] + L.phone_digits[6]), opt(uni(del(" "), del("-"))), join);
    shapes.push_back(cat(opt(cc), mobile));
    const F sep = cat(uni(std::vector<F>{del(" "), del("-")}), join);
    const F open = uni(del("("), del("\uFF08")), close = uni(del(")"), del("\uFF09"));
    const F area = cat(zero, digits(2, 3));
    // The local number: seven or eight digits, whole or as 3/4 and 4.
    const F local = uni(digits(7, 8), cat(digits(3, 4), sep, exactly(4)));
    shapes.push_back(cat(area, sep, local));
    shapes.push_back(cat(open, area, close, opt(del(" ")), join, local));
    shapes.push_back(cat(cc, digits(2, 3), sep, local));
    for (const char *service : {"400", "800"}) {
      F head = eps();
      for (const char *c = service; *c; ++c) head = cat(head, cross(std::string(1, *c), L.phone_digits[static_cast<size_t>(*c - '0')]));
      shapes.push_back(cat(head, sep, exactly(3), sep, exactly(4)));
    }
  }
  // Cheaper than a cardinal (an eleven-digit mobile number is no count), dearer than a
  // cardinal and a number apart (a 1 and eleven zeros stay one number).
  b.classify.push_back(cls("telephone", cf("number_part", optimize(uni(shapes))), 0.1f));
  b.verbalize.push_back(vcls("telephone", vf("number_part", copy, sp)));
}

void add_mail(const Lang &L, Built &b, const F &copy, const std::string &sp) {
  F label = plus(bytes([](int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                          (c >= '0' && c <= '9') || c == '_' || c == '-'; }));
  // Where the language spells an address, each Latin letter by its name and the listed
  // words as words (`Lang::mail_letters`).
  const bool spell = !L.mail_letters.empty();
  std::vector<std::pair<std::string, std::string>> letter_names;
  if (spell)
    for (int i = 0; i < 26; ++i) {
      const std::string said = " " + L.mail_letters[static_cast<size_t>(i)] + " ";
      letter_names.emplace_back(std::string(1, static_cast<char>('a' + i)), said);
      letter_names.emplace_back(std::string(1, static_cast<char>('A' + i)), said);
    }
  // A word of letters as the language says it in an address: a listed word, or letter by letter.
  const auto said_word = [&](const std::string &w) {
    for (const auto &[word, said] : L.mail_words)
      if (word == w) return " " + said + " ";
    std::string out;
    for (char c : w) {
      const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
      out += lower >= 'a' && lower <= 'z' ? " " + L.mail_letters[static_cast<size_t>(lower - 'a')] + " " : std::string(1, c);
    }
    return out;
  };
  if (L.mail_digits) {
    // Letters as written; each digit and listed sign said as its word, apart by spaces
    // (runs of spaces are made one by the pipeline).
    std::vector<F> parts{bytes([&](int c) {
      const bool sign = std::any_of(L.mail_signs.begin(), L.mail_signs.end(),
                                    [c](const auto &p) { return p.first == std::string(1, static_cast<char>(c)); });
      return !sign && (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ? !spell : (c == '_' || c == '-'));
    })};
    if (spell) parts.push_back(table(letter_names));
    for (int d = 0; d < 10; ++d)
      parts.push_back(cross(std::to_string(d), " " + L.digits[static_cast<size_t>(d)] + " "));
    for (const auto &[sign, word] : L.mail_signs) parts.push_back(cross(sign, " " + word + " "));
    // and the letters of Latin-1 a domain may hold ("bäckerei.de", "españa.es", "café.fr")
    // as written: C3 80-BF but × and ÷.
    parts.push_back(cat(acc("\xC3"), bytes([](int c) { return c >= 0x80 && c <= 0xBF && c != 0x97 && c != 0xB7; })));
    label = plus(uni(parts));
    if (spell && !L.mail_words.empty()) {
      // (a listed word is one label, cheaper than its letters)
      std::vector<std::pair<std::string, std::string>> words;
      for (const auto &[w, said] : L.mail_words) {
        words.emplace_back(w, " " + said + " ");
        std::string up = w;
        for (char &c : up) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        if (up != w) words.emplace_back(up, " " + said + " ");
      }
      label = uni(label, weighted(table(words), -0.01f));
    }
  }
  const F dot = cross(".", " " + L.dot_word + " ");
  // The name opens with a letter, or with digits and then a letter ("1und1@web.de",
  // "24stunden@..."), or is all digits before an "@" with no dot in it (hi: a payment
  // address of a mobile number, "9876543210@paytm"): a number ("12.50") is no address.
  const F letter = spell ? table(letter_names) : bytes([](int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
  F digit_words = eps();
  if (L.mail_digits) {
    std::vector<std::pair<std::string, std::string>> dw;
    for (int d = 0; d < 10; ++d) dw.emplace_back(std::to_string(d), " " + L.digits[static_cast<size_t>(d)] + " ");
    digit_words = plus(table(dw));
  } else {
    digit_words = plus(digit());
  }
  const F user = cat(uni(letter, cat(digit_words, letter)), opt(label), star(cat(dot, label)));
  const F host = cat(label, plus(cat(dot, label)));
  const F at = cross("@", " " + L.at_word + " ");
  // A host of one label after the "@" ("max@localhost", hi "ram@okaxis"), dearer than a host
  // with its domain.
  F value = uni(cat(user, at, uni(host, cat(label, eps(0.02f)))), cat(digit_words, at, label, eps(0.02f)));
  // An address in angle brackets keeps them ("Max Muster <max@example.de>").
  value = uni(value, cat(acc("<"), value, acc(">")));
  if (!L.slash_word.empty()) {
    // Web addresses: a scheme ("https://") or "www." before the host, or a host ending in a
    // known top-level domain or country code, then a port and a path, each sign said by its
    // word. The path ends with a word or a slash: a mark after it ("... /kontakt.") ends
    // the sentence.
    std::vector<F> tlds;
    for (const char *t : {"com", "org", "net", "edu", "gov", "info", "io", "de", "at", "ch", "es", "mx", "ar",
                          "fr", "be", "in", "uk", "eu", "it", "nl", "jp", "cn", "biz", "app", "dev", "shop",
                          "online", "tv", "me", "us", "ru", "pl", "pt", "cl", "co", "pe", "ve", "uy", "ec", "bo",
                          "py", "cr", "lu", "li", "dk", "se", "fi", "cz", "br", "ca", "au", "ie", "pk",
                          "lk", "np", "bd", "ai", "xyz", "tech", "store", "site", "club", "blog", "cloud", "email",
                          "digital", "media", "news", "live", "top", "berlin", "hamburg", "koeln", "bayern", "nrw",
                          "ruhr", "wien", "swiss", "cat", "gal", "eus", "madrid", "barcelona", "paris", "quebec",
                          "gr", "hu", "ro", "sk", "hr", "rs", "bg", "ua", "tr", "nz", "za", "kr", "sg", "hk",
                          "tw", "ae", "il", "ng", "ke", "ph", "th", "vn", "gt", "hn",
                          "pr", "fm", "gg", "ly"}) {
      std::string up = t;  // and in capitals ("EXAMPLE.DE", "Example.COM")
      for (char &c : up) c = static_cast<char>(c - 32);
      tlds.push_back(spell ? cross(t, said_word(t)) : acc(t));
      tlds.push_back(spell ? cross(up, said_word(t)) : acc(up));
    }
    const F slash = cross("/", " " + L.slash_word + " ");
    const F colon = cross(":", " " + L.colon_word + " ");
    const auto kept = [&](const char *w) { return spell ? cross(w, said_word(w)) : acc(w); };
    const F scheme = cat(uni(std::vector<F>{kept("http"), kept("https"), kept("HTTP"), kept("HTTPS"), kept("ftp")}),
                         colon, slash, slash);
    const F www = cat(uni(kept("www"), kept("WWW")), dot);
    // "mailto:" before an e-mail address is said as written, its colon by name.
    value = uni(value, cat(kept("mailto"), colon, value));
    std::vector<F> signs{dot, slash};
    for (const auto &[sign, word] : L.url_signs) signs.push_back(cross(sign, " " + word + " "));
    const F path = cat(slash, opt(cat(star(uni(signs)), label, star(cat(plus(uni(signs)), label)), opt(slash))));
    const F port = opt(cat(colon, label));
    const F known = cat(star(cat(label, dot)), label, dot, uni(tlds));
    // After a scheme a host may be one label ("http://localhost:8080", "http://intranet/").
    // An IP address alone: four numbers below 256 apart by dots, said digit by digit
    // ("192.168.0.1"), dearer than a number written with dots between its thousands.
    std::vector<std::pair<std::string, std::string>> octets;
    for (int v = 0; v < 256; ++v) {
      std::string said;
      for (char c : std::to_string(v)) said += " " + L.digits[static_cast<size_t>(c - '0')] + " ";
      octets.emplace_back(std::to_string(v), said);
    }
    const F octet = table(octets);
    const F ip = cat(octet, dot, octet, dot, octet, dot, octet);
    value = uni(value, uni(std::vector<F>{cat(opt(scheme), www, host, port, opt(path)),
                                          cat(scheme, uni(host, label), port, opt(path)),
                                          cat(known, port, opt(path)),
                                          cat(ip, port, opt(path), eps(0.15f))}));
  }
  b.classify.push_back(cls("electronic", cf("value", optimize(value)), 0.1f));
  b.verbalize.push_back(vcls("electronic", vf("value", copy, sp)));
}

// English codes of capitals and digits ("AB12C" -> "AB twelve C", "COVID-19"): runs of
// capitals as written, runs of digits as a number when short (below 100) or round (500,
// 3000), else digit by digit; pieces may be joined by hyphens. Written as a name token with
// the spoken words, dearer than every class and cheaper than a plain word.
F code_token(const Lang &L) {
  const F letters = plus(bytes([](int c) { return c >= 'A' && c <= 'Z'; }));
  std::vector<std::pair<std::string, std::string>> dig, numbers;
  for (int d = 0; d < 10; ++d) dig.emplace_back(std::to_string(d), L.digits[static_cast<size_t>(d)]);
  for (long n = 1; n < 100; ++n) numbers.emplace_back(std::to_string(n), L.cardinal(n));
  for (long p = 100; p <= 100000; p *= 10)
    for (long d = 1; d <= 9; ++d) numbers.emplace_back(std::to_string(d * p), L.cardinal(d * p));
  const F spelled = cat(table(dig), star(cat(ins(" "), table(dig))), eps(0.01f));
  const F run = uni(table(numbers), spelled);  // a number where the table has it
  const F L_ = letters, D = run, s = ins(" ");
  const F starts_l = cat(L_, star(cat(s, D, s, L_)), opt(cat(s, D)));
  const F starts_d = cat(D, star(cat(s, L_, s, D)), opt(cat(s, L_)));
  const F with_l = uni(starts_l, cat(D, s, L_, star(cat(s, D, s, L_)), opt(cat(s, D))));
  const F block = uni(starts_l, starts_d);
  const F code = cat(star(cat(starts_d, acc("-"))), with_l, star(cat(acc("-"), block)));
  return cat(ins("tokens { name: \""), code, ins("\" }"), eps(NAME_COST / 2));
}

// English ranges and compounds: two quantities joined by a sign, each side a token of its
// class and the sign a word token between them.
//   $5-$10, 9am-5pm, 3:30-4:30    -> money / time, "to", money / time
//   5-10 kg, 10 - 20 km           -> cardinal, "to", measure
//   1990-1995, 1990-95            -> year, "to", year (or cardinal when not four digits)
//   10-20                         -> cardinal, "-", cardinal (spoken "ten-twenty")
//   10–20                         -> cardinal, "to", cardinal (an en dash reads "to")
//   2+3, 1920x1080                -> cardinal, "plus" / "x", cardinal
// A reading costs the sum of its tokens, so where two apply the one with cheaper tokens
// wins (years before plain numbers); a telephone number (555-1234) stays cheaper. The
// year alone is a class that only starts a range, and a second copy only ends one.
void add_ranges(Built &b) {
  b.entry.assign(b.classify.size(), true);
  b.exit.assign(b.classify.size(), true);
  // A four-digit number from 1000 to 2099 alone reads as a year ("born in 1984": nineteen
  // eighty four), cheaper than the cardinal.
  const size_t year_left = b.classify.size();
  b.classify.push_back(b.year);
  b.entry.push_back(true);
  b.exit.push_back(true);
  const size_t year_right = b.classify.size();
  b.classify.push_back(b.year);
  b.entry.push_back(false);
  b.exit.push_back(true);
  const auto word = [](const std::string &w) { return ins(" tokens { name: \"" + w + "\" } "); };
  const F dash = uni(del("-"), del("\u2013"));
  const F to = cat(opt(del(" ")), dash, opt(del(" ")), word("to"));
  b.links = {{b.money, b.money, to},
             {b.time, b.time, to},
             {b.cardinal, b.measure, to},
             {year_left, year_right, to},
             {year_left, b.cardinal, to},
             {b.cardinal, b.cardinal, cat(del("-"), word("-"))},
             {b.cardinal, b.cardinal, cat(opt(del(" ")), del("\u2013"), opt(del(" ")), word("to"))},
             {b.cardinal, b.cardinal, cat(del("+"), word("plus"))},
             {b.cardinal, b.cardinal, cat(del("x"), word("x"))}};
}

// English telephone numbers and web or e-mail addresses.
//   +1 555-123-4567      -> plus one, five five five, one two three, four five six seven
//   (555) 123-4567 x12   -> five five five, one two three, four five six seven, extension one two
//   john.smith@example.com, https://www.example.com/path -> ... dot ... at ... slash ...
void add_codes(const Lang &L, Built &b, const F &copy, const std::string &sp) {
  std::vector<std::pair<std::string, std::string>> dig;
  for (int d = 0; d < 10; ++d) dig.emplace_back(std::to_string(d), L.digits[static_cast<size_t>(d)]);
  const F d1 = table(dig);
  const auto group = [&](int n) {
    F g = d1;
    for (int i = 1; i < n; ++i) g = cat(g, ins(" "), d1);
    return g;
  };
  const auto upto = [&](int n) {
    std::vector<F> alts;
    for (int i = 1; i <= n; ++i) alts.push_back(group(i));
    return uni(alts);
  };
  const F sep = uni(std::vector<F>{del("-"), del("."), del(" ")});
  const F area = uni(cat(del("("), group(3), del(")"), opt(uni(del(" "), del("-")))), cat(group(3), sep));
  const F ten = cat(area, ins(", "), group(3), sep, ins(", "), group(4));
  const F seven = cat(group(3), del("-"), ins(", "), group(4));
  const F country = cat(del("+"), ins("plus "), upto(3), uni(del(" "), del("-")));
  const F ext = cat(del(" "), uni(std::vector<F>{del("ext"), del("ext."), del("x")}), opt(del(" ")), upto(5));
  b.classify.push_back(cls("telephone",
                           cat(opt(cf("country_code", country)), cf("number_part", uni(ten, seven)),
                               opt(cf("extension", ext))),
                           0.1f));
  b.verbalize.push_back(vcls("telephone", cat(opt(cat(vf("country_code", copy, ""), ins(", "))),
                                              vf("number_part", copy, ""),
                                              uni(ins(sp), cat(ins(", extension "), vf("extension", copy, sp))))));

  const F label = plus(bytes([](int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                                (c >= '0' && c <= '9') || c == '_' || c == '-'; }));
  const F dot = cross(".", " dot ");
  const F dotted = cat(label, plus(cat(dot, label)));
  const F path = star(cat(cross("/", " slash "), label));
  // Without a protocol or "www." a domain ends in a known top-level name, so that "e.g" or
  // a word run into the next sentence is no address.
  std::vector<F> tlds;
  for (const char *t : {"com", "org", "net", "edu", "gov", "io", "info", "co", "uk", "de", "fr", "es", "in", "us"})
    tlds.push_back(acc(t));
  const F known = cat(label, star(cat(dot, label)), dot, uni(tlds));
  const F protocol = uni(cross("https://", "HTTPS colon slash slash"), cross("http://", "HTTP colon slash slash"));
  // "www." is read as its letters, dearer as a plain label.
  const F www = cross("www.", "WWW dot ", -0.05f);
  const F url = uni(std::vector<F>{cat(cf("protocol", protocol), cf("domain", cat(opt(www), dotted, path))),
                                   cf("domain", cat(www, dotted, path)), cf("domain", cat(known, path))});
  const F mail = cat(cf("username", cat(label, star(cat(dot, label)))), del("@"), cf("domain", dotted));
  b.classify.push_back(cls("electronic", uni(url, mail), 0.1f));
  b.verbalize.push_back(vcls("electronic", cat(opt(cat(vf("protocol", copy, ""), ins(" "))),
                                               opt(cat(vf("username", copy, ""), ins(" at "))),
                                               vf("domain", copy, sp))));
}
}  // namespace

// Every arc that reads an ASCII digit and writes something else (a class reading digits,
// not a plain word copying them) gets a twin reading another script's digit of the same
// value, three bytes in UTF-8 (Devanagari U+0966-U+096F: E0 A5 A6-AF; full-width
// U+FF10-U+FF19: EF BC 90-99): from each such state, the first two bytes are read once on a
// shared path and the last byte carries the arc's output, weight and target.
void add_native_digits(F &f, int lead, int second, int zero) {
  const int n = f.NumStates();
  for (int s = 0; s < n; ++s) {
    std::vector<StdArc> digits;
    for (fst::ArcIterator<F> it(f, s); !it.Done(); it.Next()) {
      const StdArc &a = it.Value();
      if (a.ilabel >= '0' && a.ilabel <= '9' && a.olabel != a.ilabel) digits.push_back(a);
    }
    if (digits.empty()) continue;
    const int x = f.AddState(), y = f.AddState();
    f.AddArc(s, StdArc(lead, 0, W::One(), x));
    f.AddArc(x, StdArc(second, 0, W::One(), y));
    for (const StdArc &a : digits) f.AddArc(y, StdArc(zero + (a.ilabel - '0'), a.olabel, a.weight, a.nextstate));
  }
  fst::ArcSort(&f, fst::ILabelCompare<StdArc>());
}

Grammars build(const Lang &L) {
  const bool cjk = L.code == "ja" || L.code == "zh";
  const std::string sp = L.spaced ? " " : "";
  // Values are copied; U+00A0 between words is spoken as a plain space.
  // Class values never hold a double quote, so a value ends at the first one.
  const F copy = star(uni(bytes([](int b) { return b != '"'; }), cross("\xC2\xA0", " ", -0.01f)));
  const F copy_any = any_bytes();
  F num = cjk ? cjk_number(L) : number(L, 1000, true);
  // Every number machine reads what the language's cardinal words say, to its end.
  check_number(L, num, cjk ? 10000000000000000L : L.billions || L.indian_grouping ? 1000000000000L : L.millions ? 1000000000L : 1000000L);
  Built b;
  add_numbers(L, b, num, copy, sp);
  add_money(L, b, num, copy, sp);
  add_time(L, b, copy, sp);
  add_date(L, b, copy, sp);
  add_listed(L, b, num, copy, sp);
  if (L.code == "zh") {
    // An ordinal after 第 counts nothing: two stays 二 (第二千名, where 2000 alone is 两千).
    b.classify.push_back(cls("ordinal", cf("integer", cat(acc("\u7B2C"), cjk_number(L, false))), 0.1f));
    b.verbalize.push_back(vcls("ordinal", vf("integer", copy, sp)));
  }
  if (cjk && !L.phone_digits.empty()) add_cjk_phone(L, b, copy, sp);
  else if (L.phone_pairs) add_phone_pairs(L, b, copy, sp);
  else if (!L.phone_plus.empty()) add_phone(L, b, copy, sp);
  if (!L.at_word.empty()) add_mail(L, b, copy, sp);
  if (L.extras) {
    add_extras(L, b, num, copy, sp);
    add_codes(L, b, copy, sp);
    add_ranges(b);
  }
  if (!L.range_word.empty()) {
    // Two times or two numbers (the second one possibly a measure) joined by a dash: the
    // dash is the range word, where alone it would be read as a minus before the second
    // ("10:00-18:00" is no "10:00", "-1", "8:00").
    b.entry.assign(b.classify.size(), true);
    b.exit.assign(b.classify.size(), true);
    const F dash = cat(uni(std::vector<F>{del("-"), del("\u2013"), del("\u2014")}),
                       ins(" tokens { name: \"" + L.range_word + "\" } "), eps(-0.1f));
    b.links = {{b.time, b.time, dash}, {b.cardinal, b.cardinal, dash}};
    if (b.measure) b.links.push_back({b.cardinal, b.measure, dash});
  }

  if (std::getenv("TEXTNORM_GEN_SIZES"))
    for (size_t i = 0; i < b.classify.size(); ++i) {
      size_t arcs = 0;
      for (int st = 0; st < b.classify[i].NumStates(); ++st) arcs += b.classify[i].NumArcs(st);
      std::fprintf(stderr, "%s class %zu: %d states %zu arcs\n", L.code.c_str(), i, b.classify[i].NumStates(), arcs);
    }
  // Ordinals that only readings across words write (de "am 3. Mai") are said as written.
  if (L.context && L.ordinals.empty()) b.verbalize.push_back(vcls("ordinal", vf("integer", copy, sp)));
  // Classify: class tokens and name tokens.
  const F name_open = ins("tokens { name: \"");
  const F name_close = ins("\" }");
  F classify;
  if (cjk) {
    // Every character that no class reads is a name token of its own; "ja" accepts no
    // ASCII white space at all, "zh" makes a space a token too.
    const F ch = cat(name_open, utf8_char(L.code == "zh"), name_close, eps(NAME_COST));
    F tok = uni(b.links.empty() ? uni(b.classify) : linked_union(b), ch);
    // The name tokens of words said for signs share one opening: each alternative opening
    // on its own would be walked at every character.
    std::vector<F> said;
    if (!L.whitelist.empty())  // signs said as words ("(金)" 金曜日, "〜" から)
      said.push_back(weighted(table(L.whitelist), NAME_COST / 2));
    // A little dearer than the measure word copied after a number: "2个" alone is 两个, but
    // "12个" is not "1" and "2个" (a number and a copied character cost more together).
    if (!L.counted.empty()) said.push_back(weighted(table(L.counted), NAME_COST + 0.05f));
    if (L.cjk_said) said.push_back(L.cjk_said());
    if (L.cjk_date && !L.range_word.empty()) {
      // A range of years before 年, the first one said as a year too ("1990-1995年":
      // 一九九零至一九九五年, "1990年～1995年", "2020至2024年"), where alone it would be a number.
      std::vector<std::pair<std::string, std::string>> years;
      for (int y = 1000; y <= 2099; ++y) years.emplace_back(std::to_string(y), L.year(y));
      const F year = table(years);
      const F to = uni(std::vector<F>{cross("-", L.range_word), cross("\u2013", L.range_word), cross("\u2014", L.range_word),
                                      cross("\u301C", L.range_word), cross("\uFF5E", L.range_word), cross("~", L.range_word),
                                      acc("\u5230"), acc(L.range_word)});
      const F span = optimize(cat(year, opt(acc("\u5E74")), to, year, acc("\u5E74")));
      said.push_back(weighted(span, 0.05f));
      // A dash after a date joins the day or month it ends at ("2024年5月3日-5日": 至五日,
      // "2024年5月3日-6月5日", "2024年4月-6月"), never a minus before a number.
      std::vector<std::pair<std::string, std::string>> months, days;
      for (int m = 1; m <= 12; ++m) months.emplace_back(std::to_string(m), L.cardinal(m));
      for (int d = 1; d <= 31; ++d) days.emplace_back(std::to_string(d), L.cardinal(d));
      const F dash = uni(std::vector<F>{cross("-", L.range_word), cross("\u2013", L.range_word),
                                        cross("\u2014", L.range_word)});
      // 日, and 号 read as the calendar writes it, 日 (zh)
      const F day_end = cat(table(days), uni(acc("\u65E5"), L.code == "zh" ? cross("\u53F7", "\u65E5") : acc("\u53F7")));
      const F month_end = cat(table(months), acc("\u6708"));                   // 月
      const F until = optimize(cat(dash, uni(cat(opt(month_end), day_end), month_end)));
      said.push_back(weighted(until, 0.05f));
    }
    if (!said.empty()) tok = uni(tok, cat(name_open, optimize(uni(said)), name_close));
    classify = plus(cat(tok, ins(" ")));
  } else {
    const F word = cat(name_open, word_bytes(), name_close, eps(NAME_COST));
    std::string marks = ",.!?;:";
    std::vector<F> mark_fs{bytes([&](int c) { return marks.find(static_cast<char>(c)) != std::string::npos; })};
    for (const std::string &m : L.marks) mark_fs.push_back(acc(m));
    // Brackets and quotes close a class token too, before or after such a mark ("(S. 5).",
    // "„3. Mai“,"), and open one ("(info@firma.de)", "¿5 €?", "«3 de mayo»").
    for (const char *m : {")", "]", "\"", "\u201C", "\u201D", "\u00BB", "\u203A", "'"}) mark_fs.push_back(acc(m));
    const F punct = cat(name_open, uni(mark_fs), name_close, eps(PUNCT_COST));
    std::vector<F> open_fs;
    for (const char *m : {"(", "[", "\"", "\u201E", "\u201C", "\u00AB", "\u2039", "\u00BF", "\u00A1", "'"})
      open_fs.push_back(acc(m));
    const F opener = cat(name_open, uni(open_fs), name_close, eps(PUNCT_COST), ins(" "));
    const F classes = b.links.empty() ? uni(b.classify) : linked_union(b);
    const F cls_tok = cat(opt(opener), classes, opt(cat(ins(" "), punct, opt(cat(ins(" "), punct)))));
    F tok = uni(cls_tok, word);
    Kit kit;
    if (L.context || L.context_last) {
      kit.sep = cat(plus(del_bytes(ascii_ws)), ins(" "));
      kit.word = word_bytes();
      kit.punct = opt(cat(ins(" "), punct));
      kit.name = [&](const F &words) { return cat(name_open, words, name_close, eps(NAME_COST)); };
      kit.said = [&](const F &words) { return cat(name_open, words, name_close, eps(0.1f)); };
      kit.number = [&L](long max) {
        std::vector<std::pair<std::string, std::string>> nums;
        for (long n = 0; n < max; ++n) nums.emplace_back(std::to_string(n), L.cardinal(n));
        return table(nums);
      };
      kit.ordinal = [](const F &words) { return cls("ordinal", cf("integer", words), 0.1f); };
      kit.date = [&L](const std::function<std::string(int)> &day) {
        return cls("date", optimize(uni(day_shapes(L, day))), 0.05f);
      };
      kit.digits = [&L](int n) {
        std::vector<std::pair<std::string, std::string>> dig;
        for (int d = 0; d < 10; ++d) dig.emplace_back(std::to_string(d), L.digits[static_cast<size_t>(d)]);
        F g = table(dig);
        for (int i = 1; i < n; ++i) g = cat(g, ins(" "), table(dig));
        return g;
      };
      kit.year = b.year;
      kit.day_month = [&L](const std::string &mark, const std::function<std::string(int)> &day) {
        std::vector<std::pair<std::string, std::string>> days, months;
        for (int d = 1; d <= 31; ++d) {
          days.emplace_back(pad(d, 2), day(d));
          if (d < 10) days.emplace_back(std::to_string(d), day(d));
        }
        const std::string of = L.date_of.empty() ? "" : L.date_of + " ";
        for (int m = 1; m <= 12; ++m) {
          months.emplace_back(pad(m, 2), of + L.months[static_cast<size_t>(m - 1)]);
          if (m < 10) months.emplace_back(std::to_string(m), of + L.months[static_cast<size_t>(m - 1)]);
        }
        return cls("date", cat(cf("day", table(days)), del(mark), cf("month", table(months)),
                               ins("preserve_order: true ")), 0.05f);
      };
      kit.written = [&](const std::string &text) { return cat(ins(" "), name_open, ins(text), name_close); };
      if (L.context) tok = uni(tok, L.context(kit));
    }
    if (!L.whitelist.empty())  // a listed word is said as its words, cheaper than a plain word,
      // and a mark after it is split off ("usw.," und so weiter,)
      // (a little dearer than a listed form that holds the mark: "env." environ, not "env" and ".")
      tok = uni(tok, cat(opt(opener), name_open, table(L.whitelist), name_close, eps(NAME_COST / 2),
                         opt(cat(ins(" "), punct, eps(0.01f)))));
    if (!L.suffix_words.empty()) {
      // A compound closing with a listed abbreviation ("Hauptstr." hauptstraße): its first
      // part copied, a capital or a letter not in ASCII first.
      const F head = cat(bytes([](int c) { return (c >= 'A' && c <= 'Z') || c >= 0xC0; }),
                         star(bytes([](int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80 ||
                                                       c == '-'; })));
      tok = uni(tok, cat(name_open, head, table(L.suffix_words), name_close, eps(NAME_COST / 2),
                         opt(cat(ins(" "), punct))));
    }
    if (L.codes) tok = uni(tok, cat(code_token(L), opt(cat(ins(" "), punct))));
    const F ws = plus(del_bytes(ascii_ws));
    // One copy of the token machine, looped through a white-space state: a token ends
    // either the text or at white space (written as one space), then the next token starts.
    F loop = tok;
    const int start = loop.Start();
    std::vector<int> finals;
    for (int st = 0; st < loop.NumStates(); ++st)
      if (loop.Final(st) != W::Zero()) finals.push_back(st);
    const int space = loop.AddState();
    loop.SetFinal(space, W::One());  // white space at the end of the text
    for (int b = 1; b < 256; ++b) {
      if (!ascii_ws(b)) continue;
      // (a token's final weight is paid where it goes on, as where it ends the text)
      for (int f : finals) loop.AddArc(f, StdArc(b, ' ', loop.Final(f), space));
      loop.AddArc(space, StdArc(b, 0, W::One(), space));
    }
    loop.AddArc(space, StdArc(0, 0, W::One(), start));
    if (L.context_last) {
      // Readings that only end the text: reached from the token start like any token, but
      // followed by nothing but white space.
      const F last = L.context_last(kit);
      const int base = loop.NumStates();
      for (int st = 0; st < last.NumStates(); ++st) loop.AddState();
      const int tail = loop.AddState();
      loop.SetFinal(tail, W::One());
      for (int st = 0; st < last.NumStates(); ++st) {
        for (fst::ArcIterator<F> it(last, st); !it.Done(); it.Next()) {
          StdArc a = it.Value();
          a.nextstate += base;
          loop.AddArc(base + st, a);
        }
        if (last.Final(st) == W::Zero()) continue;
        loop.SetFinal(base + st, last.Final(st));
        for (int b = 1; b < 256; ++b)
          if (ascii_ws(b)) loop.AddArc(base + st, StdArc(b, 0, last.Final(st), tail));
      }
      for (int b = 1; b < 256; ++b)
        if (ascii_ws(b)) loop.AddArc(tail, StdArc(b, 0, W::One(), tail));
      loop.AddArc(start, StdArc(0, 0, W::One(), base + last.Start()));
    }
    classify = cat(opt(ws), loop);
    if (L.whole && (L.context || L.context_last))  // a text that is only this reading
      classify = uni(classify, cat(opt(ws), L.whole(kit), opt(ws), eps(-0.5f)));
  }
  // Verbalize: " tokens { " + body + " } ", a body being a class or a name.
  const F namev = cat(del("name: \""), copy_any, del("\" "));
  // Text values may hold U+00A0 between words; it is spoken as a plain space.
  const F body = uni(uni(b.verbalize), namev);
  F verbalize = cat(del(" tokens { "), body, del(" } "));
  Grammars g;
  g.classify = finish(classify);
  if (L.native_digits) add_native_digits(g.classify, 0xE0, 0xA5, 0xA6);
  if (L.fullwidth_digits) add_native_digits(g.classify, 0xEF, 0xBC, 0x90);
  g.verbalize = finish(verbalize);
  if (!L.punct_attach.empty()) {
    // Postprocess: a space before a closing mark goes away; everything else is copied.
    std::vector<F> parts{utf8_char(true)};
    for (const auto &m : L.punct_attach) parts.push_back(cat(cross(" " + m, m), eps(-0.5f)));
    g.post = finish(star(uni(parts)));
    g.has_post = true;
  }
  return g;
}
}  // namespace gen
