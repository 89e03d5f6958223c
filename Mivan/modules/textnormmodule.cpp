// The text normalization module: the spoken form of written text (textnorm, over OpenFST),
// for voice/speakabletext.h, and the library's other entries one to one.
#include <textnorm.h>

#include <QtGlobal>

// textnorm_tn_normalize_lang: the spoken form of `text` in `language`; released by mivel_textnorm_free.
extern "C" Q_DECL_EXPORT char *mivel_textnorm_spoken(const char *text, const char *language)
{
    return textnorm_tn_normalize_lang(text, language);
}

extern "C" Q_DECL_EXPORT void mivel_textnorm_free(char *text)
{
    textnorm_free_string(text);
}

// The other entries, each as the library gives it (texts released by mivel_textnorm_free).
extern "C" Q_DECL_EXPORT char *mivel_textnorm_itn(const char *text)
{
    return textnorm_itn_normalize(text);
}

extern "C" Q_DECL_EXPORT char *mivel_textnorm_itn_sentence(const char *text)
{
    return textnorm_itn_normalize_sentence(text);
}

extern "C" Q_DECL_EXPORT char *mivel_textnorm_itn_sentence_with_options(const char *text, int32_t cardinalFirst,
                                                                         uint32_t maxSpan, int32_t protectSecond)
{
    return textnorm_itn_normalize_sentence_with_options(text, cardinalFirst, maxSpan, protectSecond);
}

extern "C" Q_DECL_EXPORT char *mivel_textnorm_tn(const char *text)
{
    return textnorm_tn_normalize(text);
}

extern "C" Q_DECL_EXPORT char *mivel_textnorm_tn_sentence(const char *text)
{
    return textnorm_tn_normalize_sentence(text);
}

extern "C" Q_DECL_EXPORT void mivel_textnorm_add_rule(const char *key, const char *replacement)
{
    textnorm_add_rule(key, replacement);
}

extern "C" Q_DECL_EXPORT bool mivel_textnorm_remove_rule(const char *key)
{
    return textnorm_remove_rule(key);
}

extern "C" Q_DECL_EXPORT void mivel_textnorm_clear_rules()
{
    textnorm_clear_rules();
}

extern "C" Q_DECL_EXPORT size_t mivel_textnorm_rule_count()
{
    return textnorm_rule_count();
}

extern "C" Q_DECL_EXPORT const char *mivel_textnorm_version()
{
    return textnorm_version();
}
