#include "mail/gmail/gmailrouting.h"

#include "mail/gmail/gmaillog.h"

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

QCoro::Task<void> queueGmail(Connector *connector, QString account, ReadingQueue *queue, int week)
{
    auto recent = co_await connector->search(account, recentQuery(), 200);
    if (recent)
        queue->add(*recent);
    else
        gmail::log(QStringLiteral("search failed") + accountSuffix(account) + QStringLiteral(": ") + recent.error().message);
    const auto older = weekQuery(week);
    if (!older)
        co_return;
    auto found = co_await connector->search(account, *older, 500);
    if (found)
        queue->add(*found);
    else
        gmail::log(QStringLiteral("search failed") + accountSuffix(account) + QStringLiteral(": ") + found.error().message);
}

} // namespace mivel::gmail
