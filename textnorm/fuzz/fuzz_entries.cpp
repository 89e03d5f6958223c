// libFuzzer target for every text entry of the C interface. The first byte picks the entry
// (and options), the rest is the text, cut at its first NUL as a C caller would pass it.
#include <textnorm.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  text.resize(std::strlen(text.c_str()));
  // Grammar inputs are kept short: composition cost grows with the text.
  static const char *LANGS[] = {"en", "de", "es", "fr", "hi", "ja", "zh", "EN"};
  char *out = nullptr;
  switch (pick % 9) {
    case 0: out = textnorm_tn_normalize(text.c_str()); break;
    case 1: out = textnorm_itn_normalize(text.c_str()); break;
    case 2: out = textnorm_tn_normalize_sentence(text.c_str()); break;
    case 3: out = textnorm_itn_normalize_sentence(text.c_str()); break;
    case 4:
      out = textnorm_itn_normalize_sentence_with_options(text.c_str(), pick & 0x10, (pick >> 5) & 3, pick & 0x80);
      break;
    case 5:
      if (text.size() <= 256) out = textnorm_tn_normalize_lang(text.c_str(), LANGS[(pick >> 4) & 7]);
      break;
    case 6:
      textnorm_add_rule(text.c_str(), "x");
      out = textnorm_itn_normalize(text.c_str());
      textnorm_remove_rule(text.c_str());
      break;
    case 7: textnorm_remove_rule(text.c_str()); break;
    default: (void)textnorm_rule_count(); break;
  }
  if (out) {
    volatile size_t n = std::strlen(out);
    (void)n;
  }
  textnorm_free_string(out);
  return 0;
}
