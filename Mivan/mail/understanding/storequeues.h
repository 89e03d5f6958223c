#pragma once

// The reading store behind the queues its fillers know: the mail lister's MailQueue and the
// Gmail routing's ReadingQueue.

#include "mail/gmail/gmailrouting.h"
#include "mail/maillister.h"
#include "mail/understanding/readingstore.h"

namespace mivel {

// The lister's queue: mails with their mailbox as the place, the lister's marks.
class StoreMailQueue final : public MailQueue
{
public:
    explicit StoreMailQueue(ReadingStore &store) : m_store(store) {}

    [[nodiscard]] static std::optional<ReadingStore::Place> placeOf(const QueuedMail &mail);

    bool contains(const QString &key) override { return m_store.contains(key); }
    void add(const QueuedMail &mail) override;
    std::optional<QString> mark(const QString &name) override { return m_store.mark(name); }
    void setMark(const QString &name, const QString &value) override { m_store.setMark(name, value); }
    int waitingBefore(const QDateTime &before, int limit) override;

private:
    ReadingStore &m_store;
};

// The Gmail routing's queue: found Gmail mails, queued without a mailbox.
class StoreGmailQueue final : public gmail::ReadingQueue
{
public:
    explicit StoreGmailQueue(ReadingStore &store) : m_store(store) {}
    void add(const QList<MailHeader> &headers) override;
    // Rows the last add() queued (mails already known add none).
    [[nodiscard]] int lastAdded() const { return m_lastAdded; }

private:
    ReadingStore &m_store;
    int m_lastAdded = 0;
};

} // namespace mivel
