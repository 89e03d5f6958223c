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
    // Whether the user answered it (the Maildir "R" flag, notmuch's "replied" tag).
    bool replied = false;
    // Whether the user hasn't read it yet (notmuch's "unread" tag).
    bool unread = false;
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
    // The folders of the store that are Maildirs, relative to its root ("" for the root itself),
    // sorted.
    [[nodiscard]] virtual std::expected<QStringList, QString> folders()
    {
        return std::unexpected(QStringLiteral("This mail index can't list its folders."));
    }
    // The mails with a file in `folder`, newest first, starting with the `first`-th (1 is the
    // newest), at most `count`.
    [[nodiscard]] virtual std::expected<QList<IndexedMail>, QString> window(const QString &folder, int first, int count)
    {
        Q_UNUSED(folder) Q_UNUSED(first) Q_UNUSED(count)
        return std::unexpected(QStringLiteral("This mail index can't list a folder."));
    }
    // Whether the message was answered; none for a message the index doesn't know.
    [[nodiscard]] virtual std::expected<std::optional<bool>, QString> replied(const QString &messageId)
    {
        Q_UNUSED(messageId)
        return std::unexpected(QStringLiteral("This mail index can't tell answered mail."));
    }
    // The user's own addresses as the index's configuration gives them.
    [[nodiscard]] virtual QStringList ownAddresses() { return {}; }
};

// The user's notmuch database: `databasePath` (empty: notmuch's own configuration decides, as
// the `notmuch` command would).
[[nodiscard]] std::unique_ptr<MailIndex> makeNotmuchIndex(const QString &databasePath);

} // namespace mivel
