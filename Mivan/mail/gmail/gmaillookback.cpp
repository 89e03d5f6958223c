#include "mail/gmail/gmaillookback.h"

#include "app/settingsstore.h"
#include "mail/gmail/gmailconnector.h"
#include "mail/skiplists.h"

namespace mivel::gmail {

GmailConnection::GmailConnection(Connector &connector, SettingsStore &settings, ReadingQueue &found,
                                 std::function<QDateTime()> clock)
    : m_connector(connector)
    , m_settings(settings)
    , m_found(found)
    , m_clock(std::move(clock))
{
}

bool GmailConnection::signedIn() const
{
    return !m_connector.readableAccounts().isEmpty();
}

int GmailConnection::week(MailQueue &queue)
{
    const std::optional<QString> mark = queue.mark(QString::fromLatin1(kWeekMark));
    bool ok = false;
    const int value = mark ? mark->trimmed().toInt(&ok) : 0;
    return ok && value > 0 ? value : 0;
}

std::optional<QDateTime> GmailConnection::lastWalk(MailQueue &queue, const QString &account)
{
    const std::optional<QString> mark = queue.mark(QString::fromLatin1(kWalkedMarkPrefix) + account);
    if (!mark)
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(mark->trimmed(), Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return at.toUTC();
}

QCoro::Task<void> GmailConnection::lookBack(MailQueue &queue)
{
    const int week = GmailConnection::week(queue);
    const QDateTime now = m_clock();
    const QStringList accounts = m_connector.readableAccounts();
    bool weekDone = true;
    for (const QString &account : accounts) {
        const QString address = m_settings.stringValue(settingsKey(account, QStringLiteral("address")));
        // Read anew for every account: the user may switch one off while the walk runs.
        if (!address.isEmpty() && !skiplist::included(m_settings, QString::fromLatin1(kSkippedGmailKey), address))
            continue;
        const std::optional<QDateTime> since = lastWalk(queue, account);
        const QueuedSearches done = co_await queueGmail(&m_connector, account, &m_found, week, since, now);
        // The gap is searched again, from the same walk, until one gets through.
        if (done.recent)
            queue.setMark(QString::fromLatin1(kWalkedMarkPrefix) + account, now.toUTC().toString(Qt::ISODate));
        weekDone = weekDone && done.week;
    }
    if (weekDone && week * 7 <= 119)
        queue.setMark(QString::fromLatin1(kWeekMark), QString::number(week + 1));
}

} // namespace mivel::gmail
