#include "mail/waitingthreads.h"

#include "mail/gmail/gmaillog.h"

namespace mivel {

QList<WaitingPair> waitingReadings(ReadingStore &store, const QDateTime &since)
{
    QList<WaitingPair> pairs;
    const auto mails = store.readMailSince(since);
    for (const auto &[entry, readings] : mails)
        for (const MailSense::Reading &reading : readings)
            if (reading.kind == QStringLiteral("waiting"))
                pairs << WaitingPair{entry, reading};
    return pairs;
}

QCoro::Task<GmailThreads> eachAccount(QStringList accounts,
                                      std::function<QCoro::Task<gmail::Result<GmailThreads>>(QString)> operation)
{
    GmailThreads threads;
    for (const QString &account : accounts) {
        const auto got = co_await operation(account);
        if (got)
            threads += *got;
        else
            gmail::log(QStringLiteral("threads failed") + gmail::accountSuffix(account) + QStringLiteral(": ")
                       + got.error().message);
    }
    co_return threads;
}

} // namespace mivel
