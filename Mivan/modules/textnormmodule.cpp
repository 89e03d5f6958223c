// The text normalization module: the spoken form of written text (textnorm, over OpenFST),
// for voice/speakabletext.h.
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
