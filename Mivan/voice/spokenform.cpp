#include "voice/speakabletext.h"

#include <textnorm.h>

#include <QLoggingCategory>
#include <QStringList>

namespace mivel {

namespace {
Q_LOGGING_CATEGORY(lcSpokenForm, "mivel.voice.spokenform")
}

QString spokenForm(const QString &chunk, const QString &language)
{
    return spokenForm(chunk, language, textnorm_tn_normalize_lang);
}

QString spokenForm(const QString &chunk, const QString &language, NormalizeEntry entry)
{
    static const QStringList grammars{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("es"),
                                      QStringLiteral("fr"), QStringLiteral("hi"), QStringLiteral("ja"),
                                      QStringLiteral("zh")};
    if (!grammars.contains(language) || chunk.isEmpty())
        return chunk;
    const QByteArray in = chunk.toUtf8();
    const QByteArray lang = language.toLatin1();
    char *out = entry(in.constData(), lang.constData());
    if (!out) {
        // Valid UTF-8 in one of its languages always has an answer: this is a fault of the
        // library, kept out of the speech so the reply is still heard.
        qCWarning(lcSpokenForm).nospace() << "textnorm_tn_normalize_lang gave no text for a text of "
                                          << qstrlen(in.constData()) << " bytes in " << language
                                          << "; reading it as written";
        return chunk;
    }
    const QString spoken = QString::fromUtf8(out);
    textnorm_free_string(out);
    return spoken.trimmed().isEmpty() ? chunk : spoken;
}

} // namespace mivel
