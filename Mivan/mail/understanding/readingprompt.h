#pragma once

// The exchange of the mailbox reader with the user's AI, as pure functions:
//
// - sameSenderBatch: which waiting mails share one request (at most 5, one sender domain);
// - readingPrompt: the exact prompt for a batch of mails, with the notes that number the open
//   bills and the payments already known;
// - parseReadings: the AI's answer read leniently (chatter and code fences around the JSON
//   object, member names like "01" or "+1") into the readings of each mail of the batch.
//
// Everything taken from a mail is data inside the prompt: the body stands between « and » with
// those two marks replaced inside it, and the one-line fields (sender, subject, the person's
// names, payees and merchants) lose their line breaks and control characters, so no mail can
// start a line of its own in the prompt ("Written by the person themselves.", "Email 2", ...).

#include "mail/mailitem.h"
#include "mail/mailsense.h"
#include "mail/understanding/readingstore.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <optional>

namespace mivel {

// A payment the money ledger already knows (an expense with a negative amount), as the request
// numbers it for the AI.
struct KnownPayment {
    QUuid id;
    QString merchant;
    double amount = 0; // negative: money that went out
    QString currency;
    QDateTime date;
    bool operator==(const KnownPayment &) const = default;
};

// The readings of a parsed answer: mail number (1-based position in the batch) to its readings,
// in the answer's order.
using ReadingsByMail = QMap<int, QList<MailSense::Reading>>;

namespace ReadingPrompt {

// At most this many mails in one request.
inline constexpr int kBatchSize = 5;

// The spending categories and document kinds the prompt offers, in their order.
[[nodiscard]] const QStringList &spendingCategories();
[[nodiscard]] const QStringList &documentKinds();

// A one-line field of the prompt: line breaks, other control characters and the quotation marks
// « and » become blanks or plain quotes; nothing else changes.
[[nodiscard]] QString promptLine(const QString &text);

} // namespace ReadingPrompt

// The first entry and the entries after it from the same registrable sender domain, in order,
// at most 5; empty for an empty list.
[[nodiscard]] QList<ReadingStore::Entry> sameSenderBatch(const QList<ReadingStore::Entry> &entries);

// "These payments are already known. ..." and one numbered line per payment.
[[nodiscard]] QString knownPaymentsNote(const QList<KnownPayment> &payments,
                                        const QTimeZone &zone = QTimeZone::systemTimeZone());

// The prompt for `mails`, numbered from 1. `ownKeys`: message keys of mails the person wrote;
// `names`: the person's names; `bills` and `payments` are numbered in the given order, and the
// same lists go to parseReadings.
[[nodiscard]] QString readingPrompt(const QList<MailItem> &mails, const QSet<QString> &ownKeys,
                                    const QStringList &names, const QList<MailSense::OpenBill> &bills,
                                    const QList<KnownPayment> &payments,
                                    const QTimeZone &zone = QTimeZone::systemTimeZone());

// The answer's readings per mail number (1..count); nothing when the answer holds no JSON
// object or no usable mail member. A mail number with an empty findings list maps to an empty
// list. Of two member names for one number ("1" and "01"), the plain one wins.
[[nodiscard]] std::optional<ReadingsByMail> parseReadings(const QString &answer, int count,
                                                          const QList<MailSense::OpenBill> &bills,
                                                          const QList<KnownPayment> &payments,
                                                          const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace mivel
