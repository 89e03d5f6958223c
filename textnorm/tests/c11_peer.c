/* A plain C11 caller of the library through its header: every entry, the null and
 * invalid-argument results, ownership (free what the library returns, and only that). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <textnorm.h>

static int failures = 0;
#define EXPECT(cond)                                                 \
  do {                                                               \
    if (!(cond)) {                                                   \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                    \
    }                                                                \
  } while (0)

static int equals_and_free(char *got, const char *want) {
  const int ok = got != NULL && strcmp(got, want) == 0;
  if (!ok) fprintf(stderr, "got \"%s\", want \"%s\"\n", got ? got : "(null)", want);
  textnorm_free_string(got);
  return ok;
}

int main(void) {
  const char *v = textnorm_version();
  EXPECT(v == textnorm_version());
  EXPECT(strcmp(v, "0.3.0") == 0);

  EXPECT(equals_and_free(textnorm_tn_normalize("  $12.50 "), "twelve dollars fifty cents"));
  EXPECT(equals_and_free(textnorm_itn_normalize("five dollars and fifty cents"), "$5.50"));
  EXPECT(equals_and_free(textnorm_tn_normalize(""), ""));
  EXPECT(equals_and_free(textnorm_itn_normalize(" \t "), ""));
  EXPECT(equals_and_free(textnorm_tn_normalize_sentence("I have 5 apples"), "I have five apples"));
  EXPECT(equals_and_free(textnorm_itn_normalize_sentence("at half past three"), "at 03:30"));
  EXPECT(equals_and_free(textnorm_itn_normalize_sentence_with_options("five dollars", 0, 1, 0), "5 dollars"));
  EXPECT(equals_and_free(textnorm_itn_normalize_sentence_with_options("one second", 0, 0, 1), "1 second"));
  EXPECT(equals_and_free(textnorm_tn_normalize_lang("Es ist 14:30 Uhr.", "de"), "Es ist vierzehn uhr dreißig."));

  /* Null and invalid UTF-8 (a lone continuation byte, an overlong form, a surrogate). */
  const char *bad[] = {"\x80", "a\xC0\xAF", "\xED\xA0\x80", "\xF5\x80\x80\x80", "abc\xE2\x82"};
  for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
    EXPECT(textnorm_tn_normalize(bad[i]) == NULL);
    EXPECT(textnorm_itn_normalize(bad[i]) == NULL);
    EXPECT(textnorm_tn_normalize_sentence(bad[i]) == NULL);
    EXPECT(textnorm_itn_normalize_sentence(bad[i]) == NULL);
    EXPECT(textnorm_itn_normalize_sentence_with_options(bad[i], 1, 3, 1) == NULL);
    EXPECT(textnorm_tn_normalize_lang(bad[i], "en") == NULL);
    EXPECT(textnorm_tn_normalize_lang("5", bad[i]) == NULL);
  }
  EXPECT(textnorm_tn_normalize(NULL) == NULL);
  EXPECT(textnorm_tn_normalize_lang(NULL, "en") == NULL);
  EXPECT(textnorm_tn_normalize_lang("5", NULL) == NULL);
  const char *codes[] = {"EN", "e", "en-US", "", "xx", "eng"};
  for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i) EXPECT(textnorm_tn_normalize_lang("5", codes[i]) == NULL);
  EXPECT(equals_and_free(textnorm_tn_normalize_lang("5", "en"), "five"));

  /* Rules. */
  textnorm_clear_rules();
  textnorm_clear_rules();
  EXPECT(textnorm_rule_count() == 0);
  textnorm_add_rule("Hello", "hi");
  textnorm_add_rule("world", "earth");
  textnorm_add_rule("\x80", "x");
  textnorm_add_rule("k", "\x80");
  textnorm_add_rule(NULL, "x");
  textnorm_add_rule("k", NULL);
  EXPECT(textnorm_rule_count() == 2);
  EXPECT(equals_and_free(textnorm_itn_normalize("HELLO"), "hi"));
  EXPECT(textnorm_remove_rule("hello") == true);
  EXPECT(textnorm_remove_rule("hello") == false);
  EXPECT(textnorm_remove_rule(NULL) == false);
  EXPECT(textnorm_remove_rule("\xff") == false);
  textnorm_clear_rules();
  EXPECT(textnorm_rule_count() == 0);
  textnorm_free_string(NULL);

  if (failures) fprintf(stderr, "%d failure(s)\n", failures);
  return failures ? 1 : 0;
}
