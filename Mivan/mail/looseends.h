#pragma once

// Loose ends from mail: read mails of the last 14 days whose reading says a person waits for the
// user's answer ("waiting", sure, with the question), at least two days old, not closed by the
// user and not answered since, in Gmail or in the local store.

#include "app/looseends.h"
#include "mail/waitingthreads.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>

#include <functional>

namespace mivel {

// The person of a loose end: the sender's display name unless that is a no-reply address word, else
// the capitalised first label of its registrable domain.
[[nodiscard]] QString looseEndPerson(const QString &sender);

class LooseEndFinder
{
public:
    static constexpr qint64 kLookBackSeconds = 1209600; // 14 days
    static constexpr qint64 kRestSeconds = 172800;      // 2 days
    static constexpr int kThreadDays = 14;
    static constexpr int kThreadMessages = 25;

    struct Parts {
        ReadingStore *store = nullptr;
        const LooseEndStore *looseEnds = nullptr;
        // The Gmail accounts with a usable sign-in, in order.
        std::function<QStringList()> gmailAccounts;
        // One account's inbox threads of the last `days` days, at most `messages` messages.
        std::function<QCoro::Task<gmail::Result<GmailThreads>>(QString account, int days, int messages)> inboxThreads;
        // Whether the local mail with this number is marked answered; false on any failure.
        std::function<QCoro::Task<bool>(qint64 id)> wasRepliedTo;
    };

    explicit LooseEndFinder(Parts parts);

    // The loose ends at `now`, oldest first. Never fails: what can't be checked counts as not
    // answered. Gmail threads are fetched once per call, and only when a Gmail mail needs them.
    QCoro::Task<QList<LooseEnd>> looseEndsFromMail(QDateTime now);

    // The loose end made of one waiting mail.
    [[nodiscard]] static LooseEnd make(const MailHeader &header, const MailSense::Reading &reading);

    // Whether the Gmail mail `id` (its reference, "abc" or "gmail-2/abc") was answered in
    // `threads`: its thread ends with the user's message or with a later message than it.
    [[nodiscard]] static bool answeredIn(const QString &id, const GmailThreads &threads);

private:
    QCoro::Task<bool> hasBeenAnswered(ReadingStore::Entry entry, QHash<QString, GmailThreads> &threads);

    Parts m_parts;
};

} // namespace mivel
