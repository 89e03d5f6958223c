#include "files/trackerindex.h"

#include "app/childprocess.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace mivel {
namespace {

using namespace std::chrono_literals;

constexpr int kCallTimeoutMs = 20000;
constexpr qsizetype kMaxStream = 64 * 1024 * 1024;
constexpr qsizetype kMaxExtensions = 32;

bool within(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
}

QStringList settingRoots()
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return {};
    const auto outcome = ChildProcess::runHere(gsettings,
                                               {QStringLiteral("get"), QStringLiteral("org.freedesktop.Tracker3.Miner.Files"),
                                                QStringLiteral("index-recursive-directories")},
                                               {}, 5s);
    if (!outcome || outcome->status != 0)
        return {};
    // A GVariant string array: ['&DOCUMENTS', '/home/u/Projects']
    QStringList entries;
    static const QRegularExpression item(QStringLiteral("'((?:[^'\\\\]|\\\\.)*)'"));
    auto it = item.globalMatch(QString::fromUtf8(outcome->output));
    while (it.hasNext())
        entries << it.next().captured(1).replace(QStringLiteral("\\'"), QStringLiteral("'"));
    return TrackerIndex::resolveRoots(entries);
}

} // namespace

TrackerIndex::TrackerIndex(QDBusConnection bus, Roots roots)
    : m_bus(std::move(bus))
    , m_roots(roots ? std::move(roots) : Roots(&settingRoots))
{
}

QStringList TrackerIndex::resolveRoots(const QStringList &setting)
{
    static const QList<std::pair<QString, QStandardPaths::StandardLocation>> special{
        {QStringLiteral("&DESKTOP"), QStandardPaths::DesktopLocation},
        {QStringLiteral("&DOCUMENTS"), QStandardPaths::DocumentsLocation},
        {QStringLiteral("&DOWNLOAD"), QStandardPaths::DownloadLocation},
        {QStringLiteral("&MUSIC"), QStandardPaths::MusicLocation},
        {QStringLiteral("&PICTURES"), QStandardPaths::PicturesLocation},
        {QStringLiteral("&VIDEOS"), QStandardPaths::MoviesLocation},
        {QStringLiteral("&PUBLIC_SHARE"), QStandardPaths::PublicShareLocation},
        {QStringLiteral("&TEMPLATES"), QStandardPaths::TemplatesLocation}};
    QStringList roots;
    for (QString entry : setting) {
        bool named = false;
        for (const auto &[name, location] : special) {
            if (entry == name) {
                const QString path = QStandardPaths::writableLocation(location);
                // An unset user folder is the home folder itself: not a recursive root.
                if (!path.isEmpty() && QDir::cleanPath(path) != QDir::cleanPath(QDir::homePath()))
                    roots << QDir::cleanPath(path);
                named = true;
            }
        }
        if (named || entry.startsWith(QLatin1Char('&')))
            continue;
        if (entry.startsWith(QLatin1String("$HOME")))
            entry = QDir::homePath() + entry.mid(5);
        else if (entry.startsWith(QLatin1Char('~')))
            entry = QDir::homePath() + entry.mid(1);
        if (entry.startsWith(QLatin1Char('/')))
            roots << QDir::cleanPath(entry);
    }
    return roots;
}

std::optional<TrackerIndex::Statement> TrackerIndex::statement(const IndexQuery &query)
{
    if ((query.nameContains.isEmpty() && query.extensions.isEmpty()) || query.extensions.size() > kMaxExtensions)
        return std::nullopt;
    Statement s;
    QString prefix = QUrl::fromLocalFile(query.folder).toString(QUrl::FullyEncoded);
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    s.parameters.insert(QStringLiteral("prefix"), prefix);
    QString filters = QStringLiteral("FILTER (STRSTARTS(?url, ~prefix))");
    if (!query.nameContains.isEmpty()) {
        s.parameters.insert(QStringLiteral("name"), query.nameContains.toLower());
        filters += QStringLiteral(" FILTER (CONTAINS(LCASE(?name), ~name))");
    }
    if (!query.extensions.isEmpty()) {
        QStringList alternatives;
        for (qsizetype i = 0; i < query.extensions.size(); ++i) {
            const QString key = QStringLiteral("ext%1").arg(i);
            s.parameters.insert(key, QLatin1Char('.') + query.extensions[i].toLower());
            alternatives << QStringLiteral("STRENDS(LCASE(?name), ~%1)").arg(key);
        }
        filters += QStringLiteral(" FILTER (%1)").arg(alternatives.join(QStringLiteral(" || ")));
    }
    s.sparql = QStringLiteral("SELECT DISTINCT ?url WHERE { GRAPH tracker:FileSystem { ?f a nfo:FileDataObject ; "
                              "nie:url ?url ; nfo:fileName ?name . %1 } }")
                   .arg(filters);
    return s;
}

std::optional<QList<QStringList>> TrackerIndex::parseCursor(const QByteArray &stream)
{
    QList<QStringList> rows;
    qsizetype at = 0;
    auto readInt = [&](qint32 *value) {
        if (at + 4 > stream.size())
            return false;
        std::memcpy(value, stream.constData() + at, 4);
        at += 4;
        return true;
    };
    for (;;) {
        qint32 columns = 0;
        if (!readInt(&columns))
            return at == stream.size() ? std::optional(rows) : std::nullopt; // end of stream
        if (columns == 0)
            return rows;
        if (columns < 0 || columns > 1024)
            return std::nullopt;
        at += qsizetype(columns) * 4; // the types
        QList<qint32> ends(columns);
        for (qint32 i = 0; i < columns; ++i)
            if (!readInt(&ends[i]))
                return std::nullopt;
        for (qint32 i = 0; i < columns; ++i)
            if (ends[i] < 0 || (i > 0 && ends[i] < ends[i - 1]))
                return std::nullopt;
        const qsizetype size = qsizetype(ends.last()) + 1;
        if (at + size > stream.size())
            return std::nullopt;
        QStringList row;
        for (qint32 i = 0; i < columns; ++i) {
            const qsizetype start = i == 0 ? 0 : qsizetype(ends[i - 1]) + 1;
            row << QString::fromUtf8(stream.constData() + at + start, qsizetype(ends[i]) - start);
        }
        at += size;
        rows << row;
    }
}

std::optional<QStringList> TrackerIndex::candidates(const IndexQuery &query)
{
    const QString service = QLatin1String(kService);
    if (!m_bus.isConnected() || !m_bus.interface() || !m_bus.interface()->isServiceRegistered(service))
        return std::nullopt; // not running: never started by us
    const auto made = statement(query);
    if (!made)
        return std::nullopt;

    // A miner still crawling has only part of the tree.
    QDBusMessage status = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Tracker3/Miner/Files"),
                                                         QStringLiteral("org.freedesktop.Tracker3.Miner"),
                                                         QStringLiteral("GetStatus"));
    status.setAutoStartService(false);
    const QDBusMessage said = m_bus.call(status, QDBus::Block, kCallTimeoutMs);
    if (said.type() != QDBusMessage::ReplyMessage || said.arguments().value(0).toString() != QLatin1String("Idle"))
        return std::nullopt;

    bool covered = false;
    for (const QString &root : m_roots())
        covered = covered || within(query.folder, QDir::cleanPath(root));
    if (!covered)
        return std::nullopt;

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    QDBusPendingCall pending = [&] {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Tracker3/Endpoint"),
                                                           QStringLiteral("org.freedesktop.Tracker3.Endpoint"),
                                                           QStringLiteral("Query"));
        call.setAutoStartService(false);
        call << made->sparql << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1])) << made->parameters;
        ::close(fds[1]); // the message holds its own copy until it is sent
        return m_bus.asyncCall(call, kCallTimeoutMs);
    }();

    QByteArray stream;
    QElapsedTimer clock;
    clock.start();
    bool complete = false;
    bool replied = false;
    char buffer[65536];
    for (;;) {
        // The sent message holds a copy of the pipe's write end until the call is dropped:
        // once the reply is in, drop it, so the pipe ends when the miner closes its end.
        if (!replied && pending.isFinished()) {
            replied = true;
            if (pending.isError())
                break;
            pending = QDBusPendingCall::fromCompletedCall(QDBusMessage());
        }
        pollfd p{fds[0], POLLIN, 0};
        const int left = int(kCallTimeoutMs - clock.elapsed());
        if (left <= 0)
            break;
        const int ready = ::poll(&p, 1, std::min(left, 50));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            complete = got == 0 && replied;
            break;
        }
        stream.append(buffer, got);
        if (stream.size() > kMaxStream)
            break; // too much to be a useful answer: the walk decides
    }
    ::close(fds[0]);
    if (!complete)
        return std::nullopt;
    const auto rows = parseCursor(stream);
    if (!rows)
        return std::nullopt;
    QStringList paths;
    for (const QStringList &row : *rows) {
        const QUrl url(row.value(0), QUrl::StrictMode);
        if (url.isLocalFile())
            paths << QDir::cleanPath(url.toLocalFile());
    }
    return paths;
}

IndexChain::IndexChain(QList<FileIndex *> indexes)
    : m_indexes(std::move(indexes))
{
}

std::optional<QStringList> IndexChain::candidates(const IndexQuery &query)
{
    for (FileIndex *index : m_indexes) {
        if (auto answer = index->candidates(query))
            return answer;
    }
    return std::nullopt;
}

} // namespace mivel
