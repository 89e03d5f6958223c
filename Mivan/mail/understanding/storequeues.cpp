#include "mail/understanding/storequeues.h"

namespace mivel {

std::optional<ReadingStore::Place> StoreMailQueue::placeOf(const QueuedMail &mail)
{
    if (!mail.place)
        return std::nullopt;
    const MailPlace &place = *mail.place;
    return ReadingStore::Place{place.account, place.mailbox, place.sent, place.addresses};
}

void StoreMailQueue::add(const QueuedMail &mail)
{
    m_store.queue({{mail.header, placeOf(mail)}});
}

int StoreMailQueue::waitingBefore(const QDateTime &before, int limit)
{
    // From the distant past: any waiting mail older than `before` counts.
    return int(m_store.waiting(limit, QDateTime::fromSecsSinceEpoch(-62135596800LL, Qt::UTC) /* year 1 */, before).size());
}

void StoreGmailQueue::add(const QList<MailHeader> &headers)
{
    QList<std::pair<MailHeader, std::optional<ReadingStore::Place>>> mails;
    mails.reserve(headers.size());
    for (const MailHeader &header : headers)
        mails.append({header, std::nullopt});
    m_lastAdded = m_store.queue(mails);
}

} // namespace mivel
