// Eight threads on one grammar and on the custom rules at once, including the first call
// that loads the grammars; built with ThreadSanitizer by run-tsan.sh.
#include <textnorm.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

int main() {
  std::vector<std::thread> ts;
  int bad = 0;
  for (int t = 0; t < 8; ++t)
    ts.emplace_back([t, &bad] {
      for (int i = 0; i < 40; ++i) {
        char *out = textnorm_tn_normalize_lang("It costs $12.50 today at 3:30pm", t % 2 ? "en" : "de");
        if (!out) __atomic_add_fetch(&bad, 1, __ATOMIC_RELAXED);
        textnorm_free_string(out);
        const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
        textnorm_add_rule(key.c_str(), "v");
        char *r = textnorm_itn_normalize_sentence(("say " + key + " twice").c_str());
        textnorm_free_string(r);
        textnorm_remove_rule(key.c_str());
        (void)textnorm_rule_count();
      }
    });
  for (auto &t : ts) t.join();
  std::printf("done, %d null results\n", bad);
  return bad ? 1 : 0;
}
