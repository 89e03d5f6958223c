#pragma once

// What the loose-end finder reads: the stored "waiting" readings with the entries of their mails,
// and the recent Gmail threads of every signed-in account, to see whether the user answered.

#include "mail/gmail/gmailkeys.h"
#include "mail/gmail/gmailparts.h"
#include "mail/mailsense.h"
#include "mail/understanding/readingstore.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace mivel {

// One mail's entry and one of its readings of kind "waiting".
struct WaitingPair {
    ReadingStore::Entry entry;
    MailSense::Reading reading;
};

// The waiting pairs of the mails read and received at or after `since`: mails oldest first, each
// mail's waiting readings in their order.
[[nodiscard]] QList<WaitingPair> waitingReadings(ReadingStore &store, const QDateTime &since);

using GmailThreads = QList<QList<gmail::ThreadMessage>>;

// Runs `operation` for each account in turn (never two at once) and joins their threads in
// account order; an account whose run fails adds nothing.
QCoro::Task<GmailThreads> eachAccount(QStringList accounts,
                                      std::function<QCoro::Task<gmail::Result<GmailThreads>>(QString)> operation);

} // namespace mivel
