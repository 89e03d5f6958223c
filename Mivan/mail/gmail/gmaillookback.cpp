#include "mail/gmail/gmaillookback.h"

#include "app/settingsstore.h"
#include "mail/gmail/gmailconnector.h"
#include "mail/skiplists.h"

namespace mivel::gmail {

GmailConnection::GmailConnection(Connector &connector, SettingsStore &settings, ReadingQueue &found)
    : m_connector(connector)
    , m_settings(settings)
    , m_found(found)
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

QCoro::Task<void> GmailConnection::lookBack(MailQueue &queue)
{
    const int week = GmailConnection::week(queue);
    const QStringList accounts = m_connector.readableAccounts();
    for (const QString &account : accounts) {
        const QString address = m_settings.stringValue(settingsKey(account, QStringLiteral("address")));
        // Read anew for every account: the user may switch one off while the walk runs.
        if (!address.isEmpty() && !skiplist::included(m_settings, QString::fromLatin1(kSkippedGmailKey), address))
            continue;
        co_await queueGmail(&m_connector, account, &m_found, week);
    }
    if (week * 7 <= 119)
        queue.setMark(QString::fromLatin1(kWeekMark), QString::number(week + 1));
}

} // namespace mivel::gmail
