// Text normalization figures: first call per language, grammar and rule roads on a
// 20-word sentence, inputs of 10 to 5000 bytes in English and Hindi, 8 threads on one
// grammar, and a 10,000-token text against 1,000 custom rules.
// Exits 1 when a figure is above its target: English rule roads 200 us p50 for the sentence,
// grammar roads 5 ms, a first call 100 ms and 20 MB (English) or 150 ms and 30 MB (others, whose
// grammars read many more classes: es and de load the largest).
// Usage: textnorm-bench [first LANG | all]
#include <textnorm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

long status_kb(const char *key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  return -1;
}

double us_since(Clock::time_point t) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
}

// The median of `iterations` timed calls, after as many untimed ones and at least 150 ms of
// them: the first calls of a road run while the processor is still raising its clock and its
// caches are cold (the first road measured would otherwise pay for that alone).
template <typename F>
double p50_us(int iterations, F &&f) {
  const auto warm = Clock::now();
  for (int i = 0; i < iterations || us_since(warm) < 150000; ++i) f();
  std::vector<double> t;
  for (int i = 0; i < iterations; ++i) {
    const auto s = Clock::now();
    f();
    t.push_back(us_since(s));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

void consume(char *p) { textnorm_free_string(p); }

bool over_target = false;
double held_to(double value, double target, const char *what) {
  if (value > target) {
    std::fprintf(stderr, "above target: %s %.1f > %.1f\n", what, value, target);
    over_target = true;
  }
  return value;
}

std::string repeat_to(const std::string &unit, size_t bytes) {
  std::string s;
  while (s.size() + unit.size() <= bytes) s += unit;
  while (s.size() < bytes) s += ' ';
  return s;
}
}  // namespace

int main(int argc, char **argv) {
  const std::string mode = argc > 1 ? argv[1] : "all";
  if (mode == "first") {
    const char *lang = argc > 2 ? argv[2] : "en";
    const long rss0 = status_kb("VmRSS:");
    const auto s = Clock::now();
    // Japanese text holding a space comes back as written, without its grammars: give it one without.
    consume(textnorm_tn_normalize_lang(std::strcmp(lang, "ja") == 0 ? "2021年5月3日に12.50ドル払った" : "It costs $12.50 today", lang));
    const double ms = us_since(s) / 1000;
    const double mb = (status_kb("VmRSS:") - rss0) / 1024.0;
    std::printf("first %s call: %.1f ms, RSS +%.1f MB (peak %.1f MB)\n", lang, ms, mb, status_kb("VmHWM:") / 1024.0);
    held_to(ms, std::strcmp(lang, "en") == 0 ? 100 : 150, "first call ms");
    held_to(mb, std::strcmp(lang, "en") == 0 ? 20 : 30, "first call MB");
    return over_target ? 1 : 0;
  }
  const char *sentence =
      "On Jan 5, 2024 we paid $12.50 for 3 tickets at 3:30pm, and the score was 3-2 after 90 minutes of play.";
  consume(textnorm_tn_normalize_lang(sentence, "en"));
  std::printf("20-word sentence, language road (en, read by the rules): p50 %.0f us\n",
              held_to(p50_us(200, [&] { consume(textnorm_tn_normalize_lang(sentence, "en")); }), 200,
                      "language road (en) us"));
  // German and Hindi sentences where the words around a number decide how it is read.
  const char *de_sentence = "Am 3. Mai 2024 belegte sie in der 2. Runde den 1. Platz, zahlte 12,50 \u20AC und "
                            "rief um 14:30 Uhr 030 1234567 an.";
  const char *hi_sentence = "मेरा पता मकान नं. 12/4, गली नं. 5, नई दिल्ली 110001 है, फ़ोन 98765 43210 और "
                            "ईमेल ram123@example.com है।";
  const char *es_sentence = "El 3 de mayo de 2024 el Sr. García pagó 12,50 \u20AC por 3 kg y llamó al +34 912 345 678 "
                            "a las 10:30 desde juan@ejemplo.com.";
  for (const auto &[lang, text] : {std::pair{"de", de_sentence}, std::pair{"hi", hi_sentence},
                                   std::pair{"es", es_sentence}}) {
    consume(textnorm_tn_normalize_lang(text, lang));
    std::printf("20-word sentence, grammar road (%s): p50 %.0f us\n", lang,
                held_to(p50_us(200, [&] { consume(textnorm_tn_normalize_lang(text, lang)); }), 5000,
                        "grammar road us"));
  }
  std::printf("20-word sentence, TN rule road: p50 %.0f us\n",
              held_to(p50_us(200, [&] { consume(textnorm_tn_normalize_sentence(sentence)); }), 200,
                      "TN rule road us"));
  const char *spoken = "we paid twelve dollars and fifty cents for three tickets at half past three on the fifth "
                       "of may and met at noon";
  std::printf("20-word sentence, ITN rule road: p50 %.0f us\n",
              held_to(p50_us(200, [&] { consume(textnorm_itn_normalize_sentence(spoken)); }), 200,
                      "ITN rule road us"));
  std::printf("single expression TN ($12.50): p50 %.1f us; ITN (five dollars and fifty cents): p50 %.1f us\n",
              p50_us(2000, [] { consume(textnorm_tn_normalize("$12.50")); }),
              p50_us(2000, [] { consume(textnorm_itn_normalize("five dollars and fifty cents")); }));

  const std::string en_unit = "It costs $12.50 on Jan 5, 2024. ";
  const std::string hi_unit = "\u20B912.50 14:30 05/03/2024 ";
  for (const auto &[lang, unit] : {std::pair<const char *, std::string>{"en", en_unit}, {"hi", hi_unit}}) {
    consume(textnorm_tn_normalize_lang("5", lang));
    for (size_t bytes : {10, 100, 1000, 5000}) {
      const std::string text = repeat_to(unit, bytes);
      const int n = bytes >= 1000 ? 5 : 50;
      const double p = p50_us(n, [&] { consume(textnorm_tn_normalize_lang(text.c_str(), lang)); });
      std::printf("%s %5zu bytes: p50 %.2f ms, peak RSS %.1f MB\n", lang, bytes, p / 1000,
                  status_kb("VmHWM:") / 1024.0);
    }
  }

  for (int threads : {1, 8}) {
    const int per = 400 / threads;
    const auto s = Clock::now();
    std::vector<std::thread> ts;
    for (int t = 0; t < threads; ++t)
      ts.emplace_back([&] {
        for (int i = 0; i < per; ++i) consume(textnorm_tn_normalize_lang("It costs $12.50 today at 3:30pm", "en"));
      });
    for (auto &t : ts) t.join();
    const double ms = us_since(s) / 1000;
    std::printf("%d thread(s), 400 grammar calls: %.0f ms (%.0f calls/s)\n", threads, ms, 400 / (ms / 1000));
  }

  textnorm_clear_rules();
  for (int i = 0; i < 1000; ++i) {
    const std::string key = "custom phrase number " + std::to_string(i);
    textnorm_add_rule(key.c_str(), "X");
  }
  std::string text;
  for (int i = 0; i < 10000; ++i) text += (i % 10 == 0) ? "five " : "word ";
  const auto s = Clock::now();
  consume(textnorm_itn_normalize_sentence(text.c_str()));
  std::printf("10,000-token ITN sentence with 1,000 custom rules: %.0f ms\n", us_since(s) / 1000);
  textnorm_clear_rules();
  std::printf("peak RSS %.1f MB\n", status_kb("VmHWM:") / 1024.0);
  return over_target ? 1 : 0;
}
