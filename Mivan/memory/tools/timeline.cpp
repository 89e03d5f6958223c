#include "memory/tools/timeline.h"
#include "app/homepath.h"
#include "app/skeletondate.h"

#include "memory/insights/insightformat.h"
#include "memory/memorystore.h"

#include <QCoro/QCoroFuture>
#include <QDir>

namespace mivel {
namespace {

constexpr int kRecentLines = 8;

double lengthOf(const MemorySession &session)
{
    return double(session.start.msecsTo(session.end)) / 1000.0;
}

double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

void mergeIntoBlock(TimelineBlock &block, MemorySession &representative, const MemorySession &session)
{
    if (session.end >= block.end)
        block.end = session.end;
    block.active += lengthOf(session);
    block.sessionIDs << session.id;
    if (lengthOf(session) > lengthOf(representative))
        representative = session;
}

QString homeShortened(const QString &path, const QString &home)
{
    return tildePath(path, home);
}

} // namespace

QList<TimelineBlock> timelineBlocks(const QList<MemorySession> &sessions, double gap, double minimum, double blip,
                                    const ProjectLabel &label)
{
    QList<TimelineBlock> blocks;
    QStringList keys;
    QList<MemorySession> representatives;
    for (const MemorySession &session : sessions) {
        if (lengthOf(session) < 1)
            continue;
        const std::optional<QString> project = label ? label(session) : std::nullopt;
        const QString key = session.desktopId + QLatin1Char('|') + project.value_or(session.title.value_or(QString()));
        if (!blocks.isEmpty() && keys.last() == key && gap >= secondsBetween(blocks.last().end, session.start)) {
            mergeIntoBlock(blocks.last(), representatives.last(), session);
            continue;
        }
        const qsizetype n = blocks.size();
        if (n >= 2 && keys.at(n - 2) == key && blocks.last().active < blip && blocks.last().sessionIDs.size() == 1
            && gap + blip >= secondsBetween(blocks.at(n - 2).end, session.start)) {
            blocks.removeLast();
            keys.removeLast();
            representatives.removeLast();
            mergeIntoBlock(blocks.last(), representatives.last(), session);
            continue;
        }
        TimelineBlock block;
        block.app = session.app;
        block.desktopId = session.desktopId;
        block.title = session.title.value_or(QString());
        block.document = session.document;
        block.url = session.url;
        block.start = session.start;
        block.end = session.end;
        block.active = lengthOf(session);
        block.sessionIDs = {session.id};
        blocks << block;
        keys << key;
        representatives << session;
    }
    QList<TimelineBlock> kept;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        TimelineBlock block = blocks.at(i);
        const MemorySession &longest = representatives.at(i);
        block.title = longest.title.value_or(QString());
        block.document = longest.document;
        block.url = longest.url;
        if (block.active >= minimum)
            kept << block;
    }
    return kept;
}

QString timelineLine(const TimelineBlock &block, const QLocale &locale, const QTimeZone &zone, const QString &home,
                     HourCycle hours)
{
    const auto time = [&](const QDateTime &moment) {
        return clockText(moment.toTimeZone(zone).time(), locale, hours);
    };
    QString line = time(block.start) + QChar(0x2013) + time(block.end) + QStringLiteral(" (")
        + shortDuration(block.active) + QStringLiteral(") ") + block.app;
    if (!block.title.isEmpty())
        line += QStringLiteral(" \u2014 ") + block.title;
    if (block.document)
        line += QStringLiteral(" [") + homeShortened(*block.document, home) + QLatin1Char(']');
    if (block.url)
        line += QStringLiteral(" <") + *block.url + QLatin1Char('>');
    return line;
}

QStringList timelineLines(const QList<TimelineBlock> &blocks, const QLocale &locale, const QTimeZone &zone,
                          const QString &home, HourCycle hours)
{
    QStringList lines;
    for (const TimelineBlock &block : blocks)
        lines << timelineLine(block, locale, zone, home, hours);
    return lines;
}

std::optional<QString> recentActivityLines(const QList<MemorySession> &sessions, const RecentActivityOptions &options)
{
    const QList<TimelineBlock> blocks = timelineBlocks(sessions, 90, 5, 20, options.label);
    if (blocks.isEmpty())
        return std::nullopt;
    return timelineLines(blocks.mid(std::max<qsizetype>(0, blocks.size() - kRecentLines)), options.locale,
                         options.zone, options.home, options.hours.value_or(desktopHourCycle()))
        .join(QLatin1Char('\n'));
}

QCoro::Task<std::optional<QString>> recentActivityText(MemoryStore *store, int minutes, QDateTime now,
                                                       RecentActivityOptions options)
{
    if (!store)
        co_return std::nullopt;
    const MemoryResult<QList<MemorySession>> read = co_await store->sessions(now.addSecs(-60 * qint64(minutes)), now, 0);
    if (!read) {
        qCWarning(lcMemory) << "recent activity left out:" << read.error().message;
        co_return std::nullopt;
    }
    co_return recentActivityLines(*read, options);
}

} // namespace mivel
