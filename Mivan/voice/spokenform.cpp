#include "voice/speakabletext.h"

#include "platform/modules.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <optional>
#include <utility>

// The text normalization module (modules/textnormmodule.cpp): textnorm_tn_normalize_lang and
// textnorm_free_string, loaded the first time a reply is read aloud, so that the library and
// OpenFST aren't mapped until then.
extern "C" char *mivel_textnorm_spoken(const char *text, const char *language);
extern "C" void mivel_textnorm_free(char *text);

namespace mivel {

namespace {
Q_LOGGING_CATEGORY(lcSpokenForm, "mivel.voice.spokenform")

struct Library {
    NormalizeEntry normalize = nullptr;
    void (*release)(char *) = nullptr;
};

// The module's two entries, kept once found; none while the module can't be loaded (said once
// in the log).
Library library()
{
    static QMutex lock;
    static Library found;
    static bool said = false;
    QMutexLocker locker(&lock);
    if (found.normalize)
        return found;
    const QString name = QStringLiteral("textnorm");
    const auto normalize = modules::function<decltype(mivel_textnorm_spoken)>(name, "mivel_textnorm_spoken");
    const auto release = modules::function<decltype(mivel_textnorm_free)>(name, "mivel_textnorm_free");
    if (normalize && release) {
        found = Library{*normalize, *release};
    } else if (!std::exchange(said, true)) {
        qCWarning(lcSpokenForm).noquote() << "Replies are read as written:"
                                          << (normalize ? release.error() : normalize.error());
    }
    return found;
}
} // namespace

QString spokenForm(const QString &chunk, const QString &language)
{
    const Library found = library();
    if (!found.normalize)
        return chunk;
    return spokenForm(chunk, language, found.normalize);
}

namespace {
// One text through the library; none on its fault (logged with the text's length).
std::optional<QString> readOne(const QString &text, const QString &language, NormalizeEntry entry)
{
    const QByteArray in = text.toUtf8();
    const QByteArray lang = language.toLatin1();
    char *out = entry(in.constData(), lang.constData());
    if (!out) {
        // Valid UTF-8 in one of its languages always has an answer: this is a fault of the
        // library, kept out of the speech so the reply is still heard.
        qCWarning(lcSpokenForm).nospace() << "textnorm_tn_normalize_lang gave no text for a text of "
                                          << qstrlen(in.constData()) << " bytes in " << language
                                          << "; reading it as written";
        return std::nullopt;
    }
    const QString spoken = QString::fromUtf8(out);
    if (const Library found = library(); found.release)
        found.release(out);
    return spoken;
}
} // namespace

QString spokenForm(const QString &chunk, const QString &language, NormalizeEntry entry)
{
    static const QStringList grammars{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("es"),
                                      QStringLiteral("fr"), QStringLiteral("hi"), QStringLiteral("ja"),
                                      QStringLiteral("zh")};
    if (!grammars.contains(language) || chunk.isEmpty())
        return chunk;
    std::optional<QString> spoken;
    if (language == QLatin1String("ja")) {
        // Japanese is written without spaces, and the library leaves a text with white space
        // in it as it came; a chunk holds sentences and lines joined by spaces, so the pieces
        // between white space are read one by one and the white space kept.
        static const QRegularExpression space(QStringLiteral("\\s+"));
        QString joined;
        qsizetype at = 0;
        const auto piece = [&](qsizetype end) {
            if (end > at) {
                const std::optional<QString> read = readOne(chunk.mid(at, end - at), language, entry);
                if (!read)
                    return false;
                joined += *read;
            }
            return true;
        };
        bool whole = true;
        for (auto it = space.globalMatch(chunk); whole && it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            whole = piece(m.capturedStart());
            joined += m.captured();
            at = m.capturedEnd();
        }
        if (whole && piece(chunk.size()))
            spoken = joined;
    } else {
        spoken = readOne(chunk, language, entry);
    }
    if (!spoken || spoken->trimmed().isEmpty())
        return chunk;
    return *spoken;
}

} // namespace mivel
