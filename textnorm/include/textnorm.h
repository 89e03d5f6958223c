/* Text normalization: written text to spoken form and spoken English to written form.
 *
 * Every text argument is a NUL-terminated UTF-8 string; a null pointer or invalid UTF-8
 * gives the entry's empty result (null, 0 or no effect). Every non-null text returned by
 * the first six entries is owned by the caller and must be released with
 * textnorm_free_string and nothing else. The version text is static and never freed.
 * All entries may be called from any thread at once. */
#ifndef TEXTNORM_H
#define TEXTNORM_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define TEXTNORM_API __attribute__((visibility("default")))
#else
#define TEXTNORM_API
#endif

#if defined(__cplusplus)
#define TEXTNORM_NOEXCEPT noexcept
#else
#define TEXTNORM_NOEXCEPT
#endif

/* Spoken English to written form, the whole text as one expression. */
TEXTNORM_API char *textnorm_itn_normalize(const char *text) TEXTNORM_NOEXCEPT;
/* Spoken English to written form, running text (span 16, no options). */
TEXTNORM_API char *textnorm_itn_normalize_sentence(const char *text) TEXTNORM_NOEXCEPT;
/* As above; max_span 0 means 16; non-zero flags switch the option on. */
TEXTNORM_API char *textnorm_itn_normalize_sentence_with_options(const char *text, int32_t cardinal_first,
                                                                uint32_t max_span, int32_t protect_second) TEXTNORM_NOEXCEPT;
/* Written English to spoken form by rules, the whole text as one expression. */
TEXTNORM_API char *textnorm_tn_normalize(const char *text) TEXTNORM_NOEXCEPT;
/* Written English to spoken form by rules, running text (span 16). */
TEXTNORM_API char *textnorm_tn_normalize_sentence(const char *text) TEXTNORM_NOEXCEPT;
/* Written text to spoken form through the built-in grammars of a language:
 * "en", "de", "es", "fr", "hi", "ja" or "zh" (exact bytes); any other code gives null. */
TEXTNORM_API char *textnorm_tn_normalize_lang(const char *text, const char *lang) TEXTNORM_NOEXCEPT;
/* Custom replacement rules for the spoken-to-written direction (keys are case-insensitive). */
TEXTNORM_API void textnorm_add_rule(const char *key, const char *replacement) TEXTNORM_NOEXCEPT;
TEXTNORM_API bool textnorm_remove_rule(const char *key) TEXTNORM_NOEXCEPT;
TEXTNORM_API void textnorm_clear_rules(void) TEXTNORM_NOEXCEPT;
TEXTNORM_API size_t textnorm_rule_count(void) TEXTNORM_NOEXCEPT;
/* Releases a text returned by this library; null is ignored. */
TEXTNORM_API void textnorm_free_string(char *text) TEXTNORM_NOEXCEPT;
/* "0.3.0" */
TEXTNORM_API const char *textnorm_version(void) TEXTNORM_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
