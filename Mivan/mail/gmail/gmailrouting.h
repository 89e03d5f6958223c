#pragma once

// Routing a Gmail reference id ("abc" or "gmail-2/abc") to its account, and queueing the Gmail
// messages of the last three days plus one earlier week per pass for reading.

#include "mail/gmail/gmailconnector.h"
#include "mail/mailheader.h"

#include <QCoro/QCoroTask>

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

// Queues what both searches find; a failed search adds nothing and the pass goes on.
QCoro::Task<void> queueGmail(Connector *connector, QString account, ReadingQueue *queue, int week);

} // namespace mivel::gmail
