// Grammar loading, the engine, the token format and the pipeline. Built as C++17: it
// makes small transducers with libfst to check our reader and engine against.
#include <fst/fstlib.h>
#include <sys/resource.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <sstream>
#include <thread>

#include "../src/fst/fst.hpp"
#include "../src/lib/text.hpp"
#include "check.hpp"

using namespace textnorm;
using namespace textnorm::grammar;
using Opt = std::optional<std::string>;
static const Opt NONE;

namespace {
std::string binary(const fst::StdVectorFst &f) {
  std::ostringstream out;
  f.Write(out, fst::FstWriteOptions("test"));
  return out.str();
}

// A transducer mapping "ab" -> "xy" (weight 1) and "ab" -> "z" (weight 0.5), and "c" -> "".
fst::StdVectorFst small() {
  fst::StdVectorFst f;
  for (int i = 0; i < 6; ++i) f.AddState();
  f.SetStart(0);
  f.AddArc(0, fst::StdArc('a', 'x', 1.0f, 1));
  f.AddArc(1, fst::StdArc('b', 'y', 0.0f, 2));
  f.AddArc(0, fst::StdArc('a', 'z', 0.5f, 3));
  f.AddArc(3, fst::StdArc('b', 0, 0.0f, 2));
  f.AddArc(0, fst::StdArc('c', 0, 0.0f, 4));
  f.SetFinal(2, 0.0f);
  f.SetFinal(4, 0.0f);
  fst::ArcSort(&f, fst::ILabelCompare<fst::StdArc>());
  return f;
}

std::string gzip(const std::string &data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::shared_ptr<const Grammar> load(const fst::StdVectorFst &f) {
  const std::string gz = gzip(binary(f));
  return load_builtin_grammar(reinterpret_cast<const uint8_t *>(gz.data()), gz.size());
}
}  // namespace

TEST_GROUP(reader) {
  const std::string bytes = binary(small());
  ReadError e;
  auto g = read_fst(bytes, e);
  CHECK(g.has_value());
  CHECK_EQ(g->start, int64_t{0});
  CHECK_EQ(g->states.size(), size_t{6});
  CHECK_EQ(g->arcs.size(), size_t{5});
  // Truncation at every offset is rejected, never read past the end.
  for (size_t n = 0; n < bytes.size(); ++n) {
    ReadError err = ReadError::none;
    CHECK(!read_fst(std::string_view(bytes).substr(0, n), err).has_value());
    CHECK(err != ReadError::none);
  }
  // Edited headers: each field gives its own rejection.
  struct Edit { size_t at; std::string with; ReadError want; };
  const size_t type_at = 4 + 4, arc_at = type_at + 6 + 4, version_at = arc_at + 8;
  const size_t header_end = version_at + 4 + 4 + 8 + 8 + 8 + 8;
  const Edit edits[] = {
      {0, std::string("\xD7", 1), ReadError::magic},
      {type_at, "c", ReadError::fst_type},          // "cector"
      {arc_at, "x", ReadError::arc_type},           // "xtandard"
      {version_at, std::string("\x01\0\0\0", 4), ReadError::version},
      {version_at + 4, std::string("\x08\0\0\0", 4), ReadError::flags},
  };
  for (const Edit &ed : edits) {
    std::string b = bytes;
    b.replace(ed.at, ed.with.size(), ed.with);
    ReadError err;
    CHECK(!read_fst(b, err).has_value());
    CHECK_EQ(static_cast<int>(err), static_cast<int>(ed.want));
  }
  // An arc whose target lies outside the states, a state count the bytes cannot hold.
  {
    std::string b = bytes;
    const size_t first_target = header_end + 4 + 8 + 12;  // state 0: final weight, count; arc 0
    b.replace(first_target, 4, std::string("\x40\0\0\0", 4));
    ReadError err;
    CHECK(!read_fst(b, err).has_value());
    CHECK_EQ(static_cast<int>(err), static_cast<int>(ReadError::bad_arc));
  }
  {
    std::string b = bytes;
    const size_t nstates_at = version_at + 4 + 4 + 8 + 8;
    b.replace(nstates_at, 8, std::string("\xff\xff\xff\xff\xff\xff\xff\x0f", 8));
    ReadError err;
    CHECK(!read_fst(b, err).has_value());
  }
  // Symbol tables announced by the flags are read and kept.
  fst::StdVectorFst with_syms = small();
  fst::SymbolTable syms("bytes");
  syms.AddSymbol("<eps>", 0);
  for (int c = 'a'; c <= 'z'; ++c) syms.AddSymbol(std::string(1, static_cast<char>(c)), c);
  with_syms.SetInputSymbols(&syms);
  ReadError err;
  auto gs = read_fst(binary(with_syms), err);
  CHECK(gs.has_value());
  CHECK(gs && !gs->isymbols.empty() && gs->osymbols.empty());
  // A name or symbol whose length runs past the end is refused before libfst reads it, as is a
  // table counting more symbols than the bytes hold.
  const std::string good = binary(with_syms);
  const size_t table = good.find(std::string("\x74\xfb\xb2\x7e", 4));
  CHECK(table != std::string::npos);
  const size_t name_at = table + 4;
  const size_t count_at = name_at + 4 + 5 /* "bytes" */ + 8;
  const size_t first_symbol_at = count_at + 8;
  for (const auto &[at, patch] : {std::pair{name_at, std::string("\xff\xff\xff\x7f", 4)},
                                  std::pair{first_symbol_at, std::string("\xff\xff\xff\x7f", 4)},
                                  std::pair{count_at, std::string("\xff\xff\xff\xff\xff\xff\x0f\x00", 8)}}) {
    std::string b = good;
    b.replace(at, patch.size(), patch);
    // Read in a child held to 1 GB of address space: libfst alone grew a string to 2 GB here.
    const pid_t child = fork();
    if (child == 0) {
      const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
      setrlimit(RLIMIT_AS, &limit);
      ReadError damaged = ReadError::none;
      bool refused = false;
      try {
        refused = !read_fst(b, damaged).has_value() && damaged == ReadError::truncated;
      } catch (...) {
      }
      _exit(refused ? 0 : 1);
    }
    int status = 0;
    CHECK(child > 0 && waitpid(child, &status, 0) == child);
    CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Prepared for composition, both readers hold each state's arcs in the order OpenFST's
  // input-label sort gives the file's arcs, arcs of equal labels included: also where the
  // packing reader widens the rows it packed again (a label above a byte on a later state),
  // and whether the equal arcs come before or after that state.
  for (const bool wide_first : {false, true}) {
    fst::StdVectorFst f;
    for (int i = 0; i < 23; ++i) f.AddState();
    f.SetStart(0);
    if (wide_first) f.AddArc(0, fst::StdArc(0x1F600, 'x', 0.0f, 22));
    for (int k = 0; k < 20; ++k) f.AddArc(1, fst::StdArc('a', 'a', 0.25f * static_cast<float>(k), 2 + k));
    if (!wide_first) f.AddArc(22, fst::StdArc(0x1F600, 'x', 0.0f, 0));
    f.SetFinal(21, 0.0f);
    fst::StdVectorFst sorted = f;
    fst::ArcSort(&sorted, fst::ILabelCompare<fst::StdArc>());
    const std::string b = binary(f);
    for (const bool pack : {false, true}) {
      ReadError err = ReadError::none;
      auto g = read_fst(b, err, pack);
      CHECK(g.has_value());
      if (!g) continue;
      prepare_for_composition(*g);
      CHECK(!g->is_packed());
      size_t k = 0, same = 0;
      for (int s = 0; s < sorted.NumStates(); ++s)
        for (fst::ArcIterator<fst::StdVectorFst> it(sorted, s); !it.Done(); it.Next(), ++k) {
          const Arc a = g->arc(k);
          const fst::StdArc &want = it.Value();
          same += a.ilabel == want.ilabel && a.olabel == want.olabel && a.nextstate == want.nextstate &&
                  a.weight == want.weight.Value();
        }
      CHECK_EQ(k, g->arc_total());
      CHECK_EQ(same, k);
    }
  }
}

TEST_GROUP(gunzip) {
  const std::string data = binary(small());
  const std::string gz = gzip(data);
  std::string out;
  CHECK(gunzip(reinterpret_cast<const uint8_t *>(gz.data()), gz.size(), out));
  CHECK(out == data);
  for (size_t n = 0; n < gz.size(); n += 3)
    CHECK(!gunzip(reinterpret_cast<const uint8_t *>(gz.data()), n, out));
  std::string bad_crc = gz;
  bad_crc[bad_crc.size() - 6] ^= 0x55;
  CHECK(!gunzip(reinterpret_cast<const uint8_t *>(bad_crc.data()), bad_crc.size(), out));
  const std::string twice = gz + gz;
  CHECK(!gunzip(reinterpret_cast<const uint8_t *>(twice.data()), twice.size(), out));
}

TEST_GROUP(engine) {
  auto g = load(small());
  CHECK_EQ(apply_grammar(*g, "ab"), Opt("z"));   // the cheaper path wins
  CHECK_EQ(apply_grammar(*g, "c"), NONE);        // a path that writes nothing is absent
  CHECK_EQ(apply_grammar(*g, "a"), NONE);        // the whole text must be consumed
  CHECK_EQ(apply_grammar(*g, "abc"), NONE);
  CHECK_EQ(apply_grammar(*g, ""), NONE);
  // A final weight counts: "q" -> "1" (arc 0, final 2) loses to "q" -> "2" (arc 1, final 0).
  fst::StdVectorFst f;
  for (int i = 0; i < 3; ++i) f.AddState();
  f.SetStart(0);
  f.AddArc(0, fst::StdArc('q', '1', 0.0f, 1));
  f.AddArc(0, fst::StdArc('q', '2', 1.0f, 2));
  f.SetFinal(1, 2.0f);
  f.SetFinal(2, 0.0f);
  fst::ArcSort(&f, fst::ILabelCompare<fst::StdArc>());
  CHECK_EQ(apply_grammar(*load(f), "q"), Opt("2"));
  // Epsilon loops in a grammar: the loop that writes "x" at a cost is not taken, the free
  // empty loop changes nothing.
  fst::StdVectorFst e;
  for (int i = 0; i < 4; ++i) e.AddState();
  e.SetStart(0);
  e.AddArc(0, fst::StdArc('a', 'a', 0.0f, 1));
  e.AddArc(1, fst::StdArc(0, 'x', 1.0f, 2));
  e.AddArc(2, fst::StdArc(0, 0, 0.0f, 1));
  e.AddArc(1, fst::StdArc(0, 0, 0.0f, 3));
  e.AddArc(3, fst::StdArc(0, 0, 0.0f, 1));
  e.AddArc(1, fst::StdArc('b', 'b', 0.0f, 3));
  e.SetFinal(1, 0.0f);
  fst::ArcSort(&e, fst::ILabelCompare<fst::StdArc>());
  CHECK_EQ(apply_grammar(*load(e), "a"), Opt("a"));
  CHECK_EQ(apply_grammar(*load(e), "ab"), Opt("ab"));
  // An empty loop that pays back more than it costs has no cheapest path: no answer, at once
  // (epsilon removal alone goes round it for ever; the child is stopped after 10 s).
  {
    fst::StdVectorFst n;
    for (int i = 0; i < 3; ++i) n.AddState();
    n.SetStart(0);
    n.AddArc(0, fst::StdArc('a', 'a', 0.0f, 1));
    n.AddArc(1, fst::StdArc(0, 0, -1.0f, 2));
    n.AddArc(2, fst::StdArc(0, 0, 0.5f, 1));
    n.SetFinal(1, 0.0f);
    fst::ArcSort(&n, fst::ILabelCompare<fst::StdArc>());
    const auto ng = load(n);
    const pid_t child = fork();
    if (child == 0) {
      alarm(10);
      _exit(apply_grammar(*ng, "a") == NONE ? 0 : 1);
    }
    int status = 0;
    CHECK(child > 0 && waitpid(child, &status, 0) == child);
    CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Paths that write text before they read on: a chain of writing states may lead to a
  // state that reads the next byte, to one that ends the text, or to one that parts into
  // more such paths; the paths that lead nowhere are left out, the others all stay.
  fst::StdVectorFst w;
  for (int i = 0; i < 16; ++i) w.AddState();
  w.SetStart(0);
  const auto chain = [&w](int from, const std::string &text, int to, float weight) {
    int at = from;
    for (size_t k = 0; k < text.size(); ++k) {
      const int next = k + 1 == text.size() ? to : w.AddState();
      w.AddArc(at, fst::StdArc(0, static_cast<unsigned char>(text[k]), k == 0 ? weight : 0.0f, next));
      at = next;
    }
  };
  w.AddArc(0, fst::StdArc('a', 'a', 0.0f, 1));
  chain(1, "<b", 2, 0.5f);     // then reads "b"
  w.AddArc(2, fst::StdArc('b', 'b', 0.0f, 3));
  w.SetFinal(3, 0.0f);
  chain(1, "<c", 4, 0.2f);     // then reads "c"
  w.AddArc(4, fst::StdArc('c', 'c', 0.0f, 3));
  chain(1, "<end", 5, 0.3f);   // ends the text
  w.SetFinal(5, 0.0f);
  chain(1, "<", 6, 0.0f);      // parts into two more writing paths
  chain(6, "x", 7, 1.0f);
  chain(6, "y", 8, 1.5f);
  w.AddArc(7, fst::StdArc('b', 'b', 0.0f, 3));
  w.AddArc(8, fst::StdArc('d', 'd', 0.0f, 3));
  fst::ArcSort(&w, fst::ILabelCompare<fst::StdArc>());
  const auto wg = load(w);
  CHECK_EQ(apply_grammar(*wg, "ab"), Opt("a<bb"));
  CHECK_EQ(apply_grammar(*wg, "ac"), Opt("a<cc"));
  CHECK_EQ(apply_grammar(*wg, "a"), Opt("a<end"));
  CHECK_EQ(apply_grammar(*wg, "ad"), Opt("a<yd"));
  CHECK_EQ(apply_grammar(*wg, "ae"), NONE);
  // A grammar writing half a character gets U+FFFD.
  fst::StdVectorFst h;
  h.AddState();
  h.AddState();
  h.SetStart(0);
  h.AddArc(0, fst::StdArc('x', 0xC3, 0.0f, 1));
  h.SetFinal(1, 0.0f);
  CHECK_EQ(apply_grammar(*load(h), "x"), Opt("\xEF\xBF\xBD"));
}

TEST_GROUP(token_format) {
  const auto parse = [](const std::string &s) {
    std::u32string u;
    for (char32_t c : code_points(s)) u += c;
    size_t pos = 0;
    return parse_token_fields(u, pos);
  };
  auto f = parse("tokens { money { integer_part: \"twelve\" currency_maj: \"dollars\" fractional_part: \"fifty\"  "
                 "currency_min: \"cents\" preserve_order: true } }");
  CHECK_EQ(f.size(), size_t{1});
  CHECK_EQ(verbalize_candidates(f).size(), size_t{1});
  CHECK_EQ(verbalize_candidates(f)[0],
           std::string(" tokens {  money { integer_part: \"twelve\" currency_maj: \"dollars\" fractional_part: "
                       "\"fifty\" currency_min: \"cents\" preserve_order: true  }  } "));
  auto q = parse("name: \"a\"b\" ");
  CHECK_EQ(q.size(), size_t{1});
  CHECK_EQ(q[0].value, std::string("a\"b"));
  auto brace = parse("tokens { name: \"x\"} y\" }");
  CHECK_EQ(brace[0].fields[0].value, std::string("x\"} y"));
  CHECK(parse("   ").empty());
  auto three = parse("date { month: \"may\" day: \"third\" year: \"x\" }");
  CHECK_EQ(verbalize_candidates(three[0].fields).size(), size_t{6});
  const auto orders = field_orders(3);
  CHECK_EQ(orders.size(), size_t{6});
  CHECK((orders[1] == std::vector<size_t>{0, 2, 1}) && (orders[5] == std::vector<size_t>{2, 1, 0}));
  auto empty = parse("tokens { }");
  CHECK_EQ(verbalize_candidates(empty)[0], std::string(" tokens {  } "));
  // Many fields do not blow up: the candidate list stays bounded.
  std::string wide = "x { ";
  for (int i = 0; i < 12; ++i) wide += "f" + std::to_string(i) + ": \"v\" ";
  wide += "}";
  CHECK(verbalize_candidates(parse(wide)).size() <= 5040);
}

TEST_GROUP(pipeline) {
  struct Row { const char *lang, *in, *out; };
  const Row rows[] = {
      {"en", "On Jan 5, 2024 we met.", "On january fifth, twenty twenty four we met."},
      {"en", "It costs $12.50 today", "It costs twelve dollars fifty cents today"},
      {"en", "Call me at 3:30pm, OK?", "Call me at three thirty PM, OK?"},
      {"en", "I have 5 apples.", "I have five apples."},
      {"en", "Hello , world !", "Hello , world !"},
      // A decimal comma the money class read is not the comma the telephone class wrote.
      {"de", "Das kostet 12,50 \u20AC unter 030 1234567.", "Das kostet zwölf euro fünfzig cent unter null drei null, eins zwei drei vier fünf sechs sieben."},
      {"de", "Es sind 1,5.2, 3 und 4", "Es sind 1,5.2, drei und vier"},
      {"en", "-5 and 3rd and 2.5 km and 1/2", "minus five and third and two point five kilometers and one half"},
      {"en", "It is 100\u00B0C", "It is one hundred degrees Celsius"},
      {"en", "", ""},
      // White space alone gives the empty text in every language.
      {"de", "  ", ""}, {"es", "\t \n", ""}, {"fr", "\u00A0", ""}, {"hi", " ", ""}, {"ja", "  ", ""}, {"zh", " ", ""},
      {"de", "Es ist 14:30 Uhr.", "Es ist vierzehn uhr dreißig."},
      // A price is said in its currency, the euros and then the cents, as it is read aloud,
      // never as a decimal number with the sign left unsaid (so too in fr and es below).
      {"de", "Das kostet 12,50 \u20AC.", "Das kostet zwölf euro fünfzig cent."},
      {"de", "Am 3. Mai 2024", "Am dritten mai zweitausendvierundzwanzig"},
      // A German ordinal takes the ending the word before it asks for, and the noun after
      // it where the article leaves number or gender open; alone it keeps "-er".
      {"de", "3. Mai 2024", "dritter mai zweitausendvierundzwanzig"},
      {"de", "Heute ist der 3. Mai.", "Heute ist der dritte mai."},
      {"de", "seit dem 1.5. und bis zum 03.05.2024", "seit dem ersten mai und bis zum dritten mai zweitausendvierundzwanzig"},
      {"de", "den 2. Platz", "den zweiten Platz"},
      {"de", "Der 1. Platz", "Der erste Platz"},
      {"de", "in der 2. Runde", "in der zweiten Runde"},
      {"de", "die 3. Klasse und die 3. Plätze", "die dritte Klasse und die dritten Plätze"},
      {"de", "die 2. Runden, die 2. Parkplätze", "die zweiten Runden, die zweiten Parkplätze"},
      {"de", "ein 3. Platz, ein 3. Mal, sein 2. Lieblingsbuch", "ein dritter Platz, ein drittes Mal, sein zweites Lieblingsbuch"},
      {"de", "das 7. Mal im 8. Stock", "das siebte Mal im achten Stock"},
      {"de", "zum 100. und zum 101. Geburtstag", "zum einhundertsten und zum einhunderterste"
                                                 "n Geburtstag"},
      {"de", "Sie kam am 8. an.", "Sie kam am achten an."},
      {"de", "Wir treffen uns am 3.", "Wir treffen uns am dritten."},  // the dot also ends the sentence
      {"de", "Ich nehme die 3.", "Ich nehme die drei."},  // at the end after an article: a number
      {"de", "Zähle von 1 bis 3.", "Zähle von eins bis drei."},
      {"de", "Anmeldung bis 5. Mai", "Anmeldung bis fünften mai"},
      {"de", "Ich habe 3. Dann ging ich.", "Ich habe drei. Dann ging ich."},  // no article: a number
      {"de", "1.000.000 \u20AC und 2.500.000", "eine million euro und zwei millionen fünfhunderttausend"},
      {"de", "vom 3. bis 5. Mai, die 1. und 2. Plätze", "vom dritten bis fünften mai, die ersten und zweiten Plätze"},
      // Years in hundreds after a word of time, else the number; a score; a trunk 0.
      {"de", "im Jahr 1989 mit 1989 Leuten", "im Jahr neunzehnhundertneunundachtzig mit eintausendneunhundertneunundachtzig Leuten"},
      {"de", "2:1 um 2:10", "zwei zu eins um zwei uhr zehn"},
      {"de", "+49 (0)30 1234567", "plus vier neun, drei null, eins zwei drei vier fünf sechs sieben"},
      {"es", "Cuesta 12,50 \u20AC", "Cuesta doce euros cincuenta céntimos"},
      {"es", "el 3 de mayo de 2024 a las 10:30", "el tres de mayo de dos mil veinticuatro a las diez y media"},
      {"fr", "Il coûte 12,50 \u20AC à 14:30", "Il coûte douze euros cinquante centimes à quatorze heures trente"},
      {"hi", "\u20B912.50", "बारह रुपए पचास पैसे"},
      {"hi", "-5", "ऋण पाँच"},
      // Hindi addresses: a house number after नं. keeps its parts, a PIN code after a city
      // or पिन is said digit by digit; the same six digits elsewhere are a number.
      {"hi", "मकान नं. 12/4, गली नं. 5", "मकान नंबर एक दो बटा चार, गली नंबर पाँच"},
      {"hi", "प्लॉट नं. B-204, फ्लैट नं.3बी", "प्लॉट नंबर बी दो सौ चार, फ्लैट नंबर तीन बी"},
      {"hi", "नई दिल्ली 110001", "नई दिल्ली एक एक शून्य शून्य शून्य एक"},
      {"hi", "दिल्ली-110001 और पिन कोड 110 001", "दिल्ली एक एक शून्य शून्य शून्य एक और पिन कोड एक एक शून्य शून्य शून्य एक"},
      {"hi", "कुल 110001 लोग", "कुल एक लाख दस हज़ार एक लोग"},
      {"hi", "221B, ए-12, 5वाँ, 5a", "दो सौ इक्कीस बी, ए बारह, पाँचवाँ, 5a"},
      {"hi", "1800-123-4567", "एक आठ शून्य शून्य एक दो तीन चार पाँच छह सात"},
      // Mobile numbers whole or in two fives, with or without +91; ten digits that open
      // with another digit are no mobile number.
      {"hi", "9876543210 या +91-98765-43210", "नौ आठ सात छह पाँच चार तीन दो एक शून्य या प्लस नौ एक नौ आठ सात छह पाँच चार तीन दो एक शून्य"},
      {"hi", "1234567890", "1234567890"},
      // E-mail addresses: digits said as digits, marks by name, the danda split off.
      {"hi", "ईमेल a_b-7@x.in।", "ईमेल ए अंडरस्कोर बी हाइफ़न सात एट एक्स डॉट इन।"},
      {"hi", "ईमेल ४२@x.in", "ईमेल ४२@x.in"},
      {"ja", "2024年5月3日に1200円", "二千二十四年五月三日に千二百円"},
      {"ja", "14:30", "十四時三十分"},
      {"zh", "a 5", "a 五"},
      // A yuan's fifty fen are five jiao: 十二元五角.
      {"zh", "\u00A512.50", "十二元五角"},
      {"zh", "2024年5月3日14:30", "二零二四年五月三日十四点三十分"},
      {"en", "Call +1 555-123-4567 now", "Call plus one, five five five, one two three, four five six seven now"},
      {"en", "(555) 123-4567 ext 12", "five five five, one two three, four five six seven, extension one two"},
      {"en", "555.123.4567", "five five five, one two three, four five six seven"},
      {"en", "Mail john.smith@example.com today", "Mail john dot smith at example dot com today"},
      {"en", "https://www.example.com/docs", "HTTPS colon slash slash WWW dot example dot com slash docs"},
      {"en", "Visit example.org.", "Visit example dot org."},
      {"en", "e.g. this", "for example this"},  // a listed abbreviation, no address
      // Decades, month names in small letters, units in capitals.
      {"en", "The 1980s were loud", "The nineteen eighties were loud"},
      {"en", "the '90s", "the nineties"},
      {"en", "in the 1900s", "in the nineteen hundreds"},
      {"en", "july 25 2012", "july twenty fifth twenty twelve"},
      {"en", "It weighs 12KG", "It weighs twelve kilograms"},
      {"en", "5s", "five seconds"},
      {"en", "4096 bytes", "four thousand ninety six bytes"},
      {"en", "12345", "twelve thousand three hundred forty five"},
      // Millions, with or without separators.
      {"en", "1,000,000", "one million"},
      {"en", "2,500,001 people", "two million five hundred thousand one people"},
      {"en", "$3,000,000", "three million dollars"},
      {"es", "1.000.000", "un millón"},
      {"es", "2000005", "dos millones cinco"},
      {"es", "$21.000.000", "veintiún millones de dólares"},
      {"es", "$1.500.000", "un millón quinientos mil dólares"},
      // Spanish numbers before a noun lose their final "o"; ordinals agree with what they
      // count; fractions read by their parts.
      {"es", "$1", "un dólar"},
      {"es", "$21", "veintiún dólares"},
      {"es", "31 \u20AC", "treinta y un euros"},
      {"es", "1,01 \u20AC", "un euro un céntimo"},
      {"es", "1 kg", "un kilogramo"},
      {"es", "21 km", "veintiún kilómetros"},
      {"es", "el 10% de 1", "el diez por ciento de uno"},
      {"es", "el 1.\u00BA y la 1.\u00AA", "el primero y la primera"},
      {"es", "el 1.er piso y el 3.er día", "el primer piso y el tercer día"},
      {"es", "el 1.\u1D49\u02B3 puesto", "el primer puesto"},
      {"es", "la 21.\u00AA", "la vigesimoprimera"},
      {"es", "los 2.os", "los segundos"},
      {"es", "el 1 de enero", "el primero de enero"},
      {"es", "1/2", "un medio"},
      {"es", "1/3 y 2/3", "un tercio y dos tercios"},
      {"es", "3/4", "tres cuartos"},
      {"es", "5/12", "cinco doceavos"},
      // German and French fractions, units and percent; French ordinals.
      {"de", "1 \u20AC und $1", "ein euro und ein dollar"},
      {"de", "1/2 und 3/2", "ein halb und drei halbe"},
      {"de", "1/3, 2/3, 3/4, 1/8", "ein drittel, zwei drittel, drei viertel, ein achtel"},
      {"de", "5 kg und 1 m", "fünf kilogramm und ein meter"},
      {"de", "10%", "zehn prozent"},
      {"fr", "le 1er et la 1re et la 1ère", "le premier et la première et la première"},
      {"fr", "le 3e, le 5e, le 9e, le 21e", "le troisième, le cinquième, le neuvième, le vingt et unième"},
      {"fr", "le 80e et les 2èmes", "le quatre-vingtième et les deuxièmes"},
      {"fr", "1/2, 1/3, 2/3, 3/4, 2/5", "un demi, un tiers, deux tiers, trois quarts, deux cinquièmes"},
      {"fr", "1 kg et 5 km", "un kilogramme et cinq kilomètres"},
      {"fr", "10 %", "dix pour cent"},
      // Japanese and Chinese fractions, percent, slashed dates and units; Hindi ordinals in
      // both digit sets, units and percent.
      {"ja", "1/5", "五分の一"},
      {"ja", "30%", "三十パーセント"},
      {"ja", "2024/01/30", "二千二十四年一月三十日"},
      {"ja", "5kg", "五キログラム"},
      {"zh", "1/5", "五分之一"},
      {"zh", "30%", "百分之三十"},
      {"zh", "2024/01/30", "二零二四年一月三十日"},
      {"zh", "5kg", "五千克"},
      {"hi", "1ला और १ली", "पहला और पहली"},
      {"hi", "2रे, 4थी, 6ठा", "दूसरे, चौथी, छठा"},
      {"hi", "21वाँ", "इक्कीसवाँ"},
      {"hi", "5 km\u00B2", "पाँच वर्ग किलोमीटर"},
      {"hi", "10%", "दस प्रतिशत"},
      // Ten thousands and above read in groups of four digits (万), with 零 for a gap in zh.
      {"ja", "12345", "一万二千三百四十五"},
      {"ja", "2000005", "二百万五"},
      {"ja", "99999999", "九千九百九十九万九千九百九十九"},
      {"zh", "10000", "一万"},
      {"zh", "249523", "二十四万九千五百二十三"},
      {"zh", "2000005", "二百万零五"},
      {"zh", "10010", "一万零十"},
      {"zh", "150000", "十五万"},
      // and hundred millions (億, 亿).
      {"ja", "100000000", "一億"},
      {"ja", "123456789", "一億二千三百四十五万六千七百八十九"},
      {"ja", "100000005", "一億五"},
      {"ja", "999999999999", "九千九百九十九億九千九百九十九万九千九百九十九"},
      {"zh", "100000005", "一亿零五"},
      {"zh", "100001000", "一亿零一千"},
      {"zh", "100050000", "一亿零五万"},
      {"zh", "120034000", "一亿二千零三万四千"},
      {"zh", "1000000000", "十亿"},
      {"zh", "110001000", "一亿一千万一千"},
      {"zh", "999999999999", "九千九百九十九亿九千九百九十九万九千九百九十九"},
      // Ranges and compounds: each side read by its class, the sign read between them.
      {"en", "The score was 3-2.", "The score was three-two."},
      {"en", "10 - 20", "ten - twenty"},
      {"en", "5-10 kg", "five to ten kilograms"},
      {"en", "10 - 20 km.", "ten to twenty kilometers."},
      {"en", "10\u201320 kg", "ten to twenty kilograms"},
      {"en", "pages 10\u201320", "pages ten to twenty"},
      {"en", "$5-$10", "five dollars to ten dollars"},
      {"en", "open 9am-5pm, daily", "open nine AM to five PM, daily"},
      {"en", "3:30-4:30", "three thirty to four thirty"},
      {"en", "1990-1995", "nineteen ninety to nineteen ninety five"},
      {"en", "1990-95", "nineteen ninety to ninety five"},
      {"en", "2+3", "two plus three"},
      {"en", "1920x1080", "one thousand nine hundred twenty x one thousand eighty"},
      // A year alone reads as a year (as on the rule road), outside 1000-2099 as a number; a
      // telephone number stays one.
      {"en", "1990", "nineteen ninety"},
      {"en", "I was born in 1984.", "I was born in nineteen eighty four."},
      {"en", "2100", "two thousand one hundred"},
      {"en", "call 555-1234", "call five five five, one two three four"},
      // Sides that their classes do not read leave the text as it is.
      {"en", "0x1F", "0x1F"},
      {"en", "a-b", "a-b"},
      {"en", "5-", "5-"},
      {"en", "+5", "+5"},
      {"en", "$5-10", "$5-10"},
      {"en", "9-5pm", "9-5pm"},
      // Amounts with a scale word: the scale before the currency, plural.
      {"en", "$3.5 billion", "three point five billion dollars"},
      {"en", "I paid $5 million.", "I paid five million dollars."},
      {"en", "\u20AC2 thousand", "two thousand euros"},
      {"en", "$5", "five dollars"},
      // Titles and abbreviations said as words; a plain word with the same letters is kept.
      {"en", "Dr. Smith", "doctor Smith"},
      {"en", "Mr. Smith went home.", "mister Smith went home."},
      {"en", "The vs. match", "The versus match"},
      {"en", "Drive home", "Drive home"},
      {"fr", "D\u02B3 Martin", "docteur Martin"},
      {"fr", "Mme Dupont et M. Dupont", "madame Dupont et monsieur Dupont"},
      // French times written with "h".
      {"fr", "Il est 14h30.", "Il est quatorze heures trente."},
      {"fr", "9h", "neuf heures"},
      // Spanish quarters and halves, dollars written with a point, decimal measures.
      {"es", "9:15", "nueve y cuarto"},
      {"es", "9:45", "nueve y cuarenta y cinco"},
      {"es", "$12.50", "doce dólares cincuenta centavos"},
      {"es", "2,5 kg", "dos coma cinco kilogramos"},
      {"de", "100 $", "einhundert dollar"},
      {"de", "2,5 km", "zwei komma fünf kilometer"},
      {"fr", "2,5 km", "deux virgule cinq kilomètres"},
      // Hindi: Devanagari digits wherever digits are read, and left alone in plain words;
      // the quarters of the twelve-hour clock; years in hundreds; more currencies.
      {"hi", "\u096B", "पाँच"},
      {"hi", "\u0967\u0932\u0940", "पहली"},
      {"hi", "\u20B9\u0967\u0966\u0966", "एक सौ रुपए"},
      {"hi", "\u096B a", "पाँच a"},
      {"hi", "\u096Ba", "\u096Ba"},
      {"hi", "\u0967\u0966:\u0968\u0966", "दस बजकर बीस मिनट"},
      {"hi", "10:30 बजे", "साढ़े दस बजे"},
      {"hi", "1:30", "डेढ़ बजे"},
      {"hi", "2:30", "ढाई बजे"},
      {"hi", "5:45", "पौने छह बजे"},
      {"hi", "9:15", "सवा नौ बजे"},
      {"hi", "14:30", "चौदह बजकर तीस मिनट"},
      {"hi", "15/08/1947", "पंद्रह अगस्त उन्नीस सौ सैंतालीस"},
      {"hi", "05/03/2024", "पाँच मार्च दो हज़ार चौबीस"},
      {"hi", "\u00A35", "पाँच पाउंड"},
      {"hi", "\u20A9100", "एक सौ वॉन"},
      // Japanese and Chinese: grouped digits, decimal percents and measures.
      {"ja", "\u00A51,000", "千円"},
      {"ja", "1,234,567", "百二十三万四千五百六十七"},
      {"zh", "1,234,567", "一百二十三万四千五百六十七"},
      {"ja", "12.5%", "十二点五パーセント"},
      {"zh", "12.5%", "百分之十二点五"},
      {"zh", "30%", "百分之三十"},
      {"zh", "2.5kg", "二点五千克"},
      {"ja", "2.5kg", "二点五キログラム"},
      // Telephone numbers outside English: digit by digit, groups apart; a number written
      // with a space between its groups of three is no telephone number but one number.
      {"de", "+49 30 1234567", "plus vier neun, drei null, eins zwei drei vier fünf sechs sieben"},
      {"de", "Ruf 0171-2345678 an.", "Ruf null eins sieben eins, zwei drei vier fünf sechs sieben acht an."},
      {"de", "Es sind 12 345 Leute", "Es sind zwölftausenddreihundertfünfundvierzig Leute"},
      {"hi", "+91 98765 43210", "प्लस नौ एक नौ आठ सात छह पाँच चार तीन दो एक शून्य"},
      {"hi", "\u0966\u0967\u0967 \u0968\u0969\u096A\u096B \u096C\u096D\u096E\u096F",
       "शून्य एक एक दो तीन चार पाँच छह सात आठ नौ"},
      {"hi", "मेरा ईमेल ram.kumar@example.co.in है", "मेरा ईमेल आर ए एम डॉट के यू एम ए आर एट ई एक्स ए एम पी एल ई डॉट को डॉट इन है"},
      // English codes of capitals and digits; words in capitals alone stay as written.
      {"en", "Order AB12C today.", "Order AB twelve C today."},
      {"en", "4F7K-22Q9", "four F seven K-twenty two Q nine"},
      {"en", "A0123", "A zero one two three"},
      {"en", "R2500", "R two five zero zero"},
      {"en", "R500", "R five hundred"},
      {"en", "The USA won.", "The USA won."},
      {"en", "12KG", "twelve kilograms"},
      // One minor unit in the singular; a day before its month is "the ... of".
      {"en", "$1.01", "one dollar one cent"},
      {"en", "\u00A31.01", "one pound one penny"},
      {"en", "5 May 2024", "the fifth of may twenty twenty four"},
      // Hindi lakhs written in the Indian grouping; Hindi fractions.
      {"hi", "\u20B91,00,000", "एक लाख रुपए"},
      {"hi", "12,34,567", "बारह लाख चौंतीस हज़ार पाँच सौ सड़सठ"},
      {"hi", "100,000", "एक लाख"},
      {"hi", "3/4", "तीन चौथाई"},
      {"hi", "2/7", "दो बटा सात"},
      // French groups of three apart by spaces, and millions.
      {"fr", "2 500 personnes", "deux mille cinq cents personnes"},
      {"fr", "2\u202F500 €", "deux mille cinq cents euros"},
      {"fr", "1 234 567", "un million deux cent trente-quatre mille cinq cent soixante-sept"},
  };
  for (const Row &r : rows) CHECK_EQ(fst_normalize(r.lang, r.in), Opt(r.out));
  // Japanese with a space, a tab or a line break in it is left as written, untrimmed; without
  // one it is read; white space alone is the empty text.
  CHECK_EQ(fst_normalize("ja", "5 個"), Opt("5 個"));
  CHECK_EQ(fst_normalize("ja", " x "), Opt(" x "));
  CHECK_EQ(fst_normalize("ja", "hello world"), Opt("hello world"));
  CHECK_EQ(fst_normalize("ja", "5個\n6個"), Opt("5個\n6個"));
  CHECK_EQ(fst_normalize("ja", "5個"), Opt("五個"));
  CHECK_EQ(fst_normalize("ja", "  "), Opt(""));
  // Chinese keeps a space as a token of its own.
  CHECK_EQ(fst_normalize("zh", "a 5"), Opt("a 五"));
  CHECK_EQ(fst_normalize("EN", "5"), NONE);
  // Invalid bytes and random text never crash; unchanged text where nothing applies.
  CHECK_EQ(fst_normalize("en", "\xff\xfe"), Opt("\uFFFD\uFFFD"));
}

TEST_GROUP(loading) {
  // Each language loads only its own grammars, each at most once, also under a race.
  const int before = builtin_load_count();
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i) ts.emplace_back([] { fst_normalize("es", "3 de mayo"); });
  for (auto &t : ts) t.join();
  CHECK_EQ(builtin_load_count() - before, 2);
  fst_normalize("es", "5");
  CHECK_EQ(builtin_load_count() - before, 2);
  fst_normalize("hi", "5");
  CHECK_EQ(builtin_load_count() - before, 5);

  // Loaded arcs are packed (byte labels, a table of weights) where every label is a byte,
  // and read as the file has them: labels, next states, and weights (the cheaper of two
  // paths wins, a final weight counts). A label above a byte keeps the wide rows.
  fst::StdVectorFst w;
  for (int i = 0; i < 5; ++i) w.AddState();
  w.SetStart(0);
  w.AddArc(0, fst::StdArc('q', 0xC3, 0.5f, 1));
  w.AddArc(1, fst::StdArc(0, 0xA4, 0.25f, 4));
  w.AddArc(0, fst::StdArc('q', 'b', 0.5f, 2));
  w.AddArc(2, fst::StdArc(0, 'c', 0.125f, 4));
  w.AddArc(0, fst::StdArc('r', 'd', 3.0f, 3));
  w.AddArc(3, fst::StdArc(0, 'e', 1.0f, 4));
  w.SetFinal(4, 0.0f);
  w.SetFinal(3, 0.5f);
  fst::ArcSort(&w, fst::ILabelCompare<fst::StdArc>());
  auto packed = load(w);
  CHECK(packed->is_packed());
  CHECK(packed->arcs.empty());
  CHECK_EQ(packed->weights.size(), size_t{5});
  CHECK_EQ(apply_grammar(*packed, "q"), Opt("bc"));
  CHECK_EQ(apply_grammar(*packed, "r"), Opt("d"));
  // Each arc as the file holds it, in the file's (sorted) order.
  size_t k = 0;
  for (int s = 0; s < 5; ++s)
    for (fst::ArcIterator<fst::StdVectorFst> it(w, s); !it.Done(); it.Next(), ++k) {
      const Arc a = packed->arc(k);
      CHECK_EQ(a.ilabel, it.Value().ilabel);
      CHECK_EQ(a.olabel, it.Value().olabel);
      CHECK_EQ(a.nextstate, it.Value().nextstate);
      CHECK_EQ(a.weight, it.Value().weight.Value());
    }
  CHECK_EQ(k, packed->arc_total());
  fst::StdVectorFst wide = w;
  wide.AddArc(0, fst::StdArc(0x1F600, 'x', 0.0f, 4));
  fst::ArcSort(&wide, fst::ILabelCompare<fst::StdArc>());
  auto unpacked = load(wide);
  CHECK(!unpacked->is_packed());
  CHECK_EQ(apply_grammar(*unpacked, "q"), Opt("bc"));
  CHECK_EQ(apply_grammar(*unpacked, "r"), Opt("d"));
  // The limits of the packed rows: a next state past two bytes (its third byte kept), and up
  // to 256 distinct weights packed, one more kept wide; each reads its cheapest path ("a" c,
  // the last weight the cheapest), a state's arcs ending where the next state's begin.
  struct Limit { int far, weights; bool packs; };
  for (const Limit &l : {Limit{70001, 2, true}, Limit{1, 256, true}, Limit{1, 257, false}}) {
    fst::StdVectorFst f;
    for (int i = 0; i <= l.far + l.weights; ++i) f.AddState();
    f.SetStart(0);
    for (int k = 0; k < l.weights; ++k) {
      const int to = l.far + k;
      f.AddArc(0, fst::StdArc('a', k + 1 == l.weights ? 'c' : 'b', static_cast<float>(l.weights - k) / 64, to));
      f.SetFinal(to, 0.0f);
    }
    f.AddArc(l.far + l.weights, fst::StdArc('d', 'e', 1.0f / 64, 0));  // a weight already counted
    auto g = load(f);
    CHECK_EQ(g->is_packed(), l.packs);
    CHECK_EQ(g->arc_count(0), static_cast<uint32_t>(l.weights));
    CHECK_EQ(g->arc_count(static_cast<size_t>(l.far + l.weights)), uint32_t{1});
    CHECK_EQ(apply_grammar(*g, "a"), Opt("c"));
    for (uint32_t k = 0; k < g->arc_count(0); ++k)
      if (g->arc(k).olabel == 'c') CHECK_EQ(g->arc(k).nextstate, l.far + l.weights - 1);
  }
  // A grammar is read as it is inflated, many windows of it here, its symbol tables too; a
  // member cut short, one whose trailer gives another length, or one with a byte after it
  // stops the process.
  {
    fst::StdVectorFst big;
    for (int i = 0; i < 20000; ++i) big.AddState();
    big.SetStart(0);
    for (int i = 0; i + 1 < 20000; ++i) big.AddArc(i, fst::StdArc(i + 1 == 19999 ? 'b' : 'a', 'x', 0.0f, i + 1));
    big.SetFinal(19999, 0.0f);
    big.AddArc(0, fst::StdArc('z', 'y', 0.0f, 19999));
    fst::SymbolTable syms("bytes");
    syms.AddSymbol("<eps>", 0);
    syms.AddSymbol("a", 'a');
    fst::StdVectorFst named = big;
    named.SetInputSymbols(&syms);
    for (const fst::StdVectorFst *f : {&big, &named}) {
      auto g = load(*f);
      CHECK_EQ(g->states.size(), size_t{20000});
      CHECK_EQ(apply_grammar(*g, "z"), Opt("y"));
      CHECK_EQ(g->arc(g->states[19998].first_arc).ilabel, int32_t{'b'});
    }
    const std::string whole = gzip(binary(big));
    std::string longer = whole, shorter = whole;
    longer[longer.size() - 4] = static_cast<char>(longer[longer.size() - 4] + 1);
    shorter[shorter.size() - 4] = static_cast<char>(shorter[shorter.size() - 4] - 1);
    struct Member { std::string bytes; bool stops; };
    for (const Member &m : {Member{whole, false}, Member{whole.substr(0, whole.size() / 2) + whole.substr(whole.size() - 8), true},
                            Member{longer, true}, Member{shorter, true}, Member{whole + std::string(1, '\0'), true}}) {
      const pid_t child = fork();
      if (child == 0) {
        std::freopen("/dev/null", "w", stderr);
        load_builtin_grammar(reinterpret_cast<const uint8_t *>(m.bytes.data()), m.bytes.size());
        _exit(0);
      }
      int status = 0;
      CHECK(child > 0 && waitpid(child, &status, 0) == child);
      CHECK_EQ(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT, m.stops);
      CHECK_EQ(WIFEXITED(status) && WEXITSTATUS(status) == 0, !m.stops);
    }
  }
  // Every built-in grammar is packed.
  for (const char *lang : {"en", "de", "es", "fr", "hi", "ja", "zh"})
    for (Role role : {Role::classify, Role::verbalize}) CHECK(builtin(lang, role)->is_packed());
}

int main(int argc, char **argv) { return check::run(argc, argv); }
