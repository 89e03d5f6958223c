#include "files/fileindex.h"

#include "app/childprocess.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace mivel {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeLimit = 20s;

QString regexEscaped(const QString &text)
{
    // POSIX extended regular expression, as plocate reads it.
    static const QString special = QStringLiteral("\\.^$|()[]{}*+?");
    QString out;
    for (const QChar c : text) {
        if (special.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

PlocateIndex::PlocateIndex(QString database, QString program)
    : m_database(database.isEmpty() ? QStringLiteral("/var/lib/plocate/plocate.db") : std::move(database))
    , m_program(program.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("plocate")) : std::move(program))
{
}

std::optional<QStringList> PlocateIndex::candidates(const IndexQuery &query)
{
    if (m_program.isEmpty() || (query.nameContains.isEmpty() && query.extensions.isEmpty()))
        return std::nullopt;
    const QFileInfo db(m_database);
    if (!db.isFile() || db.lastModified().secsTo(QDateTime::currentDateTime()) > kMaxAgeSeconds)
        return std::nullopt;
    static const QRegularExpression plainExtension(QStringLiteral("^[A-Za-z0-9+_-]+$"));
    for (const QString &extension : query.extensions)
        if (!plainExtension.match(extension).hasMatch())
            return std::nullopt;
    if (query.nameContains.contains(QRegularExpression(QStringLiteral("[*?\\[\\]\\\\]"))))
        return std::nullopt;

    const QStringList base{QStringLiteral("-d"), m_database};
    auto run = [&](QStringList arguments) -> std::optional<QStringList> {
        const auto outcome = ChildProcess::runHere(m_program, base + arguments, {}, kTimeLimit);
        // plocate exits 1 when nothing matched.
        if (!outcome || outcome->timedOut || (outcome->status != 0 && outcome->status != 1))
            return std::nullopt;
        if (outcome->output.size() >= ChildProcess::kOutputLimit)
            return std::nullopt; // cut off: not the whole answer
        QStringList lines = QString::fromUtf8(outcome->output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines;
    };

    // The index must list something inside the folder, or it doesn't cover it (pruned paths,
    // other mounts, made after the last update).
    const QString folder = query.folder == QLatin1String("/") ? QString() : query.folder;
    const auto listed = run({QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("--regex"),
                             QStringLiteral("^%1/").arg(regexEscaped(folder))});
    if (!listed || listed->isEmpty())
        return std::nullopt;

    // Everything under the folder whose name has the name text and ends in one of the
    // extensions; the caller filters each again.
    QString pattern = QStringLiteral("^%1/").arg(regexEscaped(folder));
    pattern += QStringLiteral("([^/]*/)*[^/]*");
    if (!query.nameContains.isEmpty())
        pattern += regexEscaped(query.nameContains) + QStringLiteral("[^/]*");
    if (!query.extensions.isEmpty()) {
        QStringList alternatives;
        for (const QString &extension : query.extensions)
            alternatives << regexEscaped(extension);
        pattern += QStringLiteral("\\.(%1)").arg(alternatives.join(QLatin1Char('|')));
    }
    pattern += QLatin1Char('$');
    return run({QStringLiteral("-i"), QStringLiteral("--regex"), pattern});
}

} // namespace mivel
