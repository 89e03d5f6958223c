#include "memory/insights/memorycardmodels.h"

#include "agent/chat/cardopener.h"
#include "app/clocktext.h"
#include "app/log.h"
#include "memory/insights/memorycardtext.h"
#include "memory/insights/relativedaytime.h"
#include "memory/memorystore.h"

#include <QDir>

namespace mivel {

MemorySessionSource::MemorySessionSource(MemoryStore &store)
    : m_store(store)
{
}

QFuture<std::optional<RecordedSession>> MemorySessionSource::session(qint64 id)
{
    return m_store.run([id](MemoryDatabase &db) -> std::optional<RecordedSession> {
        const MemoryResult<std::optional<MemorySession>> read = db.session(id);
        if (!read) {
            // The hit then opens its app; the failure is in the log.
            qCWarning(lcMemory) << "session" << id << "couldn't be looked up:" << read.error().message;
            return std::nullopt;
        }
        const std::optional<MemorySession> &found = *read;
        if (!found)
            return std::nullopt;
        return RecordedSession{found->desktopId, found->document, found->url};
    });
}

MemoryHitsCardModel::MemoryHitsCardModel(QString query, QList<MemoryHit> hits, LocalClock clock, QObject *parent)
    : QObject(parent)
    , m_query(std::move(query))
    , m_hits(std::move(hits))
    , m_clock(std::move(clock))
{
}

QString MemoryHitsCardModel::header() const
{
    return memorycards::hitsHeader(m_hits.size(), m_query);
}

QVariantList MemoryHitsCardModel::rows() const
{
    const QDateTime now = m_clock.current();
    const QString home = QDir::homePath();
    QVariantList list;
    for (const MemoryHit &hit : m_hits)
        list << QVariantMap{{QStringLiteral("title"), hit.title.isEmpty() ? hit.app : hit.title},
                            {QStringLiteral("when"), relativeDayTime(hit.at, now, m_clock.locale, m_clock.zone, m_clock.hourCycle())},
                            {QStringLiteral("snippet"), memorycards::snippetMarkup(hit.snippet)},
                            {QStringLiteral("symbol"), memorycards::kindSymbol(hit.kind)},
                            {QStringLiteral("source"), memorycards::hitSource(hit, home)},
                            {QStringLiteral("bundleID"), hit.desktopId}};
    return list;
}

void MemoryHitsCardModel::open(int index)
{
    if (index < 0 || index >= m_hits.size())
        return;
    if (m_opener) {
        m_opener(m_hits[index]);
        return;
    }
    // The session lookup is awaited on the memory's queue; the view goes on meanwhile.
    if (!m_cardOpener) {
        logLine(QStringLiteral("A memory hit can't be opened here: no desktop opener is set up."));
        return;
    }
    (void)reopenHit(memorycards::recordedPlace(memorycards::cardHit(m_hits[index])), *m_cardOpener, m_sessions);
}

TimelineCardModel::TimelineCardModel(TimelineCard timeline, int collapsed, LocalClock clock, QObject *parent)
    : QObject(parent)
    , m_timeline(std::move(timeline))
    , m_collapsed(collapsed)
    , m_clock(std::move(clock))
{
}

QStringList TimelineCardModel::topApps() const
{
    return memorycards::topApps(m_timeline.blocks);
}

void TimelineCardModel::setShowAll(bool showAll)
{
    if (m_showAll == showAll)
        return;
    m_showAll = showAll;
    Q_EMIT showAllChanged();
}

QVariantList TimelineCardModel::rows() const
{
    QVariantList list;
    for (const TimelineCard::Block &block : memorycards::visibleBlocks(m_timeline.blocks, m_collapsed, m_showAll))
        list << QVariantMap{
            {QStringLiteral("id"), block.id()},
            {QStringLiteral("start"),
             clockText(block.start, m_clock.userClock())},
            {QStringLiteral("bundleID"), block.desktopId},
            {QStringLiteral("title"), block.title.isEmpty() ? block.app : block.title},
            {QStringLiteral("duration"), shortDuration(block.active)},
            {QStringLiteral("active"), block.active},
            {QStringLiteral("tooltip"), memorycards::blockTooltip(block)},
        };
    return list;
}

QString TimelineCardModel::buttonLabel() const
{
    return memorycards::showMoreLabel(m_timeline.blocks.size(), m_collapsed, m_showAll);
}

double TimelineCardModel::barWidth(double available, double active) const
{
    return memorycards::barWidth(available, active, memorycards::longestActive(m_timeline.blocks));
}

void TimelineCardModel::open(const QString &blockId)
{
    for (const TimelineCard::Block &block : m_timeline.blocks) {
        if (block.id() != blockId)
            continue;
        if (m_opener)
            m_opener(block);
        else if (m_cardOpener)
            reopenBlock(memorycards::recordedPlace(block), *m_cardOpener);
        else
            logLine(QStringLiteral("A timeline block can't be opened here: no desktop opener is set up."));
        return;
    }
}

} // namespace mivel
