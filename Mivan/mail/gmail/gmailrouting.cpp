#include "mail/gmail/gmailrouting.h"

#include "mail/gmail/gmaillog.h"

#include <algorithm>

namespace mivel::gmail {

QString recentQuery()
{
    return QStringLiteral("newer_than:3d -in:spam -in:trash -in:drafts");
}

std::optional<QString> weekQuery(int week)
{
    if (week < 0 || week * 7 > 119)
        return std::nullopt;
    return QStringLiteral("newer_than:%1d older_than:%2d -in:spam -in:trash -in:drafts").arg(7 * (week + 1)).arg(7 * week);
}

QStringList gapQueries(const QDateTime &since, const QDateTime &now)
{
    constexpr qint64 kDay = 86400;
    constexpr qint64 kRecent = 3 * kDay;
    constexpr qint64 kFarthest = 120 * kDay;
    const qint64 end = now.toSecsSinceEpoch();
    if (!since.isValid() || end - since.toSecsSinceEpoch() <= kRecent)
        return {};
    qint64 start = std::max(since.toSecsSinceEpoch() - kDay, end - kFarthest);
    QStringList queries;
    while (start < end) {
        const qint64 next = std::min(start + 7 * kDay, end);
        // The last window stays open at its end: mail that arrives while the walk runs is in it.
        QString query = QStringLiteral("after:%1 ").arg(start);
        if (next < end)
            query += QStringLiteral("before:%1 ").arg(next);
        queries << query + QStringLiteral("-in:spam -in:trash -in:drafts");
        start = next;
    }
    return queries;
}

namespace {

QCoro::Task<bool> queueSearch(Connector *connector, QString account, ReadingQueue *queue, QString query, int limit)
{
    auto found = co_await connector->search(account, query, limit);
    if (!found) {
        gmail::log(QStringLiteral("search failed") + accountSuffix(account) + QStringLiteral(": ") + found.error().message);
        co_return false;
    }
    queue->add(*found);
    co_return true;
}

} // namespace

QCoro::Task<QueuedSearches> queueGmail(Connector *connector, QString account, ReadingQueue *queue, int week,
                                       std::optional<QDateTime> since, QDateTime now)
{
    QueuedSearches done;
    const QStringList gap = since ? gapQueries(*since, now) : QStringList();
    if (gap.isEmpty()) {
        const QString query = recentQuery();
        done.recent = co_await queueSearch(connector, account, queue, query, 200);
    } else {
        done.recent = true;
        for (const QString &query : gap) {
            const bool found = co_await queueSearch(connector, account, queue, query, 500);
            done.recent = done.recent && found;
        }
    }
    const std::optional<QString> older = weekQuery(week);
    done.week = true;
    if (older) {
        const QString query = *older;
        done.week = co_await queueSearch(connector, account, queue, query, 500);
    }
    co_return done;
}

} // namespace mivel::gmail
