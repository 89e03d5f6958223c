#include "voice/speakabletext.h"

#include <textnorm.h>

#include <QStringList>

namespace mivel {

QString spokenForm(const QString &chunk, const QString &language)
{
    static const QStringList grammars{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("es"),
                                      QStringLiteral("fr"), QStringLiteral("hi"), QStringLiteral("ja"),
                                      QStringLiteral("zh")};
    if (!grammars.contains(language) || chunk.isEmpty())
        return chunk;
    const QByteArray in = chunk.toUtf8();
    const QByteArray lang = language.toLatin1();
    char *out = textnorm_tn_normalize_lang(in.constData(), lang.constData());
    if (!out)
        return chunk;
    const QString spoken = QString::fromUtf8(out);
    textnorm_free_string(out);
    return spoken.trimmed().isEmpty() ? chunk : spoken;
}

} // namespace mivel
