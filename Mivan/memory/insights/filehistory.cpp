#include "memory/insights/filehistory.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "memory/insights/projects.h"
#include "memory/insights/relativedaytime.h"
#include "memory/downloadorigin.h"
#include "memory/memorystore.h"
#include "platform/fileorigin.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace mivel {
namespace {

ToolTraits fileHistoryTraits()
{
    return {QStringLiteral("file_history"),
            QStringLiteral("The story of a file: where it came from (download URL), when it was added, opened and "
                           "worked on, by which apps. Give a path or part of its name."),
            Risk::Safe, true};
}

Card::ListCard::Icon symbol(const char *name, const char *tint)
{
    return {Card::ListCard::Icon::Symbol{QString::fromLatin1(name), QString::fromLatin1(tint)}};
}

double secondsOf(const MemorySession &session)
{
    return double(session.start.msecsTo(session.end)) / 1000.0;
}

// Time per app: its seconds, the first session's app id and the end of its last session.
struct AppTime {
    double seconds = 0;
    QString desktopId;
    QDateTime lastEnd;
};

} // namespace

FileHistory::FileHistory(MemoryStore &store, LocalClock clock, OriginReader origin)
    : MivanTool(fileHistoryTraits())
    , m_store(store)
    , m_clock(std::move(clock))
    , m_origin(origin ? std::move(origin) : OriginReader(&downloadOriginUrl))
{
}

QJsonObject FileHistory::schema() const
{
    return objectSchema(QJsonObject{{QStringLiteral("file"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}},
                        {QStringLiteral("file")});
}

QString FileHistory::expandedPath(const QString &text)
{
    QString path = text;
    if (path == QLatin1String("~"))
        path = QDir::homePath();
    else if (path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString FileHistory::capitalizedWords(const QString &text)
{
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar &c : out) {
        if (c.isLetterOrNumber()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        } else {
            wordStart = c.isSpace() || c.isPunct();
        }
    }
    return out;
}

QString FileHistory::toldEvent(const QString &event, bool title)
{
    const QString from = QStringLiteral(" from ");
    const qsizetype at = event.indexOf(from);
    const QString change = at < 0 ? event : event.left(at);
    const QString told = title ? capitalizedWords(change) : change;
    return at < 0 ? told : told + from + redactedAddress(event.mid(at + from.size()));
}

QCoro::Task<std::expected<ToolReply, ToolError>> FileHistory::run(ToolArguments arguments, ToolContext &context) const
{
    const std::optional<QString> given = stringArg(QStringLiteral("file"), arguments);
    if (!given)
        co_return std::unexpected(ToolError{QStringLiteral("Which file?")});

    QString path = expandedPath(*given);
    const bool onDisk = QFileInfo::exists(path);
    if (!onDisk) {
        QFuture<MemoryResult<QStringList>> named = m_store.documents(*given);
        const MemoryResult<QStringList> found = co_await named;
        if (!found)
            co_return std::unexpected(ToolError{found.error().message});
        const QStringList &recorded = *found;
        if (recorded.isEmpty())
            co_return std::unexpected(
                ToolError{QStringLiteral("Mivel has no record of a file called ") + *given + QLatin1Char('.')});
        path = recorded.first();
    }

    QFuture<MemoryResult<QList<MemorySession>>> sessionRead = m_store.documentSessions(path);
    const MemoryResult<QList<MemorySession>> sessionsRead = co_await sessionRead;
    if (!sessionsRead)
        co_return std::unexpected(ToolError{sessionsRead.error().message});
    const QList<MemorySession> &sessions = *sessionsRead;
    QFuture<MemoryResult<QList<FileEventRecord>>> eventRead = m_store.fileEvents(path);
    const MemoryResult<QList<FileEventRecord>> eventsRead = co_await eventRead;
    if (!eventsRead)
        co_return std::unexpected(ToolError{eventsRead.error().message});
    const QList<FileEventRecord> &events = *eventsRead;
    const std::optional<QString> origin = m_origin(path);
    const QDateTime now = m_clock.current();

    QList<Card::ListCard::Row> rows;
    if (origin) {
        Card::ListCard::Row row;
        row.title = QStringLiteral("Downloaded from");
        row.subtitle = redactedAddress(*origin);
        row.icon = symbol("arrow.down.circle.fill", "#10B981");
        // A signed link's signature stays out of the chat; its bare address still opens the page.
        row.open = row.subtitle == *origin ? *origin : bareAddress(*origin);
        rows << row;
    }
    if (onDisk) {
        const QDateTime created = QFileInfo(path).birthTime();
        if (created.isValid()) {
            Card::ListCard::Row row;
            row.title = QStringLiteral("Created");
            row.subtitle = abbreviatedDateTimeText(created, m_clock);
            row.icon = symbol("plus.circle.fill", "#8B5CF6");
            rows << row;
        }
    }
    for (qsizetype i = std::max<qsizetype>(0, events.size() - kEventRows); i < events.size(); ++i) {
        Card::ListCard::Row row;
        row.title = toldEvent(events[i].event, true);
        row.subtitle = relativeDayTime(events[i].at, now, m_clock.locale, m_clock.zone, m_clock.hourCycle());
        row.icon = symbol("doc", "#64748B");
        rows << row;
    }
    QHash<QString, AppTime> apps;
    double total = 0;
    for (const MemorySession &session : sessions) {
        const double seconds = secondsOf(session);
        total += seconds;
        auto found = apps.find(session.app);
        if (found == apps.end())
            found = apps.insert(session.app, AppTime{0, session.desktopId, {}});
        AppTime &app = *found;
        app.seconds += seconds;
        if (!app.lastEnd.isValid() || session.end > app.lastEnd)
            app.lastEnd = session.end;
    }
    QHash<QString, double> appSeconds;
    for (auto it = apps.constBegin(); it != apps.constEnd(); ++it)
        appSeconds.insert(it.key(), it->seconds);
    for (const auto &[name, seconds] : mostSecondsFirst(appSeconds)) {
        Card::ListCard::Row row;
        row.title = QStringLiteral("Open in ") + name;
        row.subtitle = QStringLiteral("last ") + relativeDayTime(apps[name].lastEnd, now, m_clock.locale, m_clock.zone, m_clock.hourCycle());
        row.trailing = shortDuration(seconds);
        row.icon = {Card::ListCard::Icon::App{apps[name].desktopId}};
        rows << row;
    }

    Card::ListCard card;
    card.title = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    card.subtitle = total > 0 ? shortDuration(total) + QStringLiteral(" in all") : QString();
    card.symbol = QStringLiteral("doc.text.magnifyingglass");
    card.rows = std::move(rows);
    Card shown{std::move(card)};
    co_await context.show(std::move(shown));

    QJsonArray sessionLines;
    for (qsizetype i = std::max<qsizetype>(0, sessions.size() - kAnsweredSessions); i < sessions.size(); ++i)
        sessionLines.append(dateTimeText(sessions[i].start, m_clock) + QLatin1Char(' ')
                            + shortDuration(secondsOf(sessions[i])) + QStringLiteral(" in ") + sessions[i].app);
    QJsonArray eventLines;
    for (const FileEventRecord &event : events)
        eventLines.append(dateTimeText(event.at, m_clock) + QLatin1Char(' ') + toldEvent(event.event, false));
    co_return jsonReply(QJsonObject{
        {QStringLiteral("path"), path},
        {QStringLiteral("downloaded_from"), origin ? redactedAddress(*origin) : QString()},
        {QStringLiteral("time_open"), shortDuration(total)},
        {QStringLiteral("sessions"), sessionLines},
        {QStringLiteral("events"), eventLines},
    });
}

} // namespace mivel
