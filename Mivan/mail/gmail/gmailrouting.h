#pragma once

// Routing a Gmail reference id ("abc" or "gmail-2/abc") to its account, and queueing the Gmail
// messages since the last walk that got through (at least the last three days) plus one earlier
// week per pass for reading.

#include "mail/gmail/gmailconnector.h"
#include "mail/mailheader.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>

#include <functional>

namespace mivel::gmail {

// Runs `operation` with the account and the bare message id of `reference`; its result or its
// failure unchanged.
template<class T>
QCoro::Task<Result<T>> withAccount(QString reference, std::function<QCoro::Task<Result<T>>(QString, QString)> operation)
{
    const auto [account, id] = splitQualifiedID(reference);
    co_return co_await operation(account, id);
}

// Where found mail waits to be read: new keys are added, known ones left alone.
class ReadingQueue
{
public:
    virtual ~ReadingQueue() = default;
    virtual void add(const QList<MailHeader> &headers) = 0;
};

// The search of the last three days, and the back-fill search of `week` (7w to 7w + 7 days back)
// while 7w <= 119.
[[nodiscard]] QString recentQuery();
[[nodiscard]] std::optional<QString> weekQuery(int week);

// The searches of the mail since `since` when that is more than three days before `now`: one
// window of at most seven days each ("after:"/"before:" in seconds), oldest first, from a day
// before `since` (120 days back at most) up to `now`. Empty when the last three days cover it.
[[nodiscard]] QStringList gapQueries(const QDateTime &since, const QDateTime &now);

// What one account's walk got through.
struct QueuedSearches {
    bool recent = false; // the mail since the last walk (or the last three days) was all found
    bool week = false;   // the back-fill week was found (or there is none left)
};

// Queues what the searches find: the mail since `since` (the last walk that got through; none:
// the last three days) and the back-fill week. A failed search adds nothing and the pass goes on.
QCoro::Task<QueuedSearches> queueGmail(Connector *connector, QString account, ReadingQueue *queue, int week,
                                       std::optional<QDateTime> since = std::nullopt,
                                       QDateTime now = QDateTime::currentDateTimeUtc());

} // namespace mivel::gmail
