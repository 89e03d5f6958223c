#pragma once

// MailIndex: what the app reads of the local mail store's index. The notmuch implementation
// opens the user's notmuch database read-only for each call; calls block and belong on a worker.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <memory>
#include <optional>

namespace mivel {

struct IndexedMail {
    QString messageId; // without angle brackets, as the index keeps it
    QString subject;
    QString sender;
    QDateTime date;
    // The folders of the message's files, relative to the store's root ("work/INBOX"; "" for a
    // Maildir at the root itself), in the index's order.
    QStringList folders;
};

class MailIndex
{
public:
    virtual ~MailIndex() = default;
    // The mails dated after `from` and not after `to`, newest first.
    [[nodiscard]] virtual std::expected<QList<IndexedMail>, QString> list(const QDateTime &from,
                                                                         const QDateTime &to) = 0;
    // The path of one file of the message, none when the index doesn't know it.
    [[nodiscard]] virtual std::expected<std::optional<QString>, QString> file(const QString &messageId) = 0;
};

// The user's notmuch database: `databasePath` (empty: notmuch's own configuration decides, as
// the `notmuch` command would).
[[nodiscard]] std::unique_ptr<MailIndex> makeNotmuchIndex(const QString &databasePath);

} // namespace mivel
