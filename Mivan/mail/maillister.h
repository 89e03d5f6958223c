#pragma once

// MailLister: fills the mail understanding's reading queue from the local mail store, and
// loads one queued mail for reading.
//
// - Accounts: the store's top folders (each account's Maildirs side by side under the root;
//   Maildirs at the root itself belong to the account named after the root folder).
// - Mailboxes: for accounts with a Gmail-style archive ("[Gmail]/All Mail" and its localized
//   names) only the inbox and the archive; for other accounts every folder but trash, junk,
//   drafts, outbox and notes, sent folders marked.
// - The top check of one mailbox pages its newest mails by ten until a page holds nothing new;
//   the listing pass reads older mail back to 120 days with a page budget, checks every inbox
//   and one other mailbox in turn, and rests failing mailboxes with a growing back-off.
// - Loading one mail: its content with the text of its attachments appended, attachments read
//   through temporary files created owner-only.
//
// Everything it remembers between passes lives in the queue's marks ("top:", "back:", "rest:"
// followed by account, "/" and mailbox).

#include "mail/localmail.h"
#include "mail/mailheader.h"
#include "mail/mailitem.h"
#include "mail/mailsources.h"
#include "platform/onlineaccounts.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QLocale>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace mivel {

class SettingsStore;

namespace MailAccounts {

struct Account {
    QString name;
    QStringList addresses;
    bool enabled = true;
    bool operator==(const Account &) const = default;
};

// The provider label from the addresses ("Gmail", "Outlook", "iCloud", "Yahoo"), else the name.
[[nodiscard]] QString provider(const Account &account);
// The symbol of the provider (the app's symbol names): "envelope.badge" for Gmail, "envelope.open"
// for Outlook, "icloud" for iCloud, else "envelope".
[[nodiscard]] QString symbol(const Account &account);
// Switches an account on or off for reading: rewrites "mail.skippedAccounts".
void setIncluded(SettingsStore &settings, const QString &name, bool included);
// The providers of the enabled, not skipped accounts as one list text, "No accounts yet" when
// there are none.
[[nodiscard]] QString summary(const QList<Account> &accounts, const QStringList &skipped,
                              const QLocale &locale = QLocale());
// The accounts of a store whose folders are `folders` (relative to its root named `rootName`),
// in order, each with the user's own addresses.
[[nodiscard]] QList<Account> fromFolders(const QStringList &folders, const QString &rootName,
                                         const QStringList &addresses);
// The store's accounts, then the desktop's online mail accounts not among them; an online
// account named like a store account (or by the store account's name as its address) adds its
// address to that account.
[[nodiscard]] QList<Account> merged(QList<Account> local, const QList<OnlineMailAccount> &online);
// The account and mailbox of one folder of the store.
[[nodiscard]] std::pair<QString, QString> split(const QString &folder, const QString &rootName);

} // namespace MailAccounts

// One mailbox the lister reads.
struct MailPlace {
    QString account;
    QString mailbox;
    bool sent = false;
    QStringList addresses;
    QString folder; // the Maildir, relative to the store's root
    bool operator==(const MailPlace &) const = default;

    [[nodiscard]] bool inbox() const;
    // The mark name of this mailbox under `prefix` ("top:", "back:", "rest:").
    [[nodiscard]] QString markName(const QString &prefix) const;
};

// One mail queued for reading.
struct QueuedMail {
    MailHeader header;
    std::optional<MailPlace> place;
};

// The reading queue of the mail understanding, as far as the lister uses it. Calls are short
// and may come from any thread; the store serialises them.
class MailQueue
{
public:
    virtual ~MailQueue() = default;
    // Whether a mail with this MailHeader::messageKey() is queued or was read.
    [[nodiscard]] virtual bool contains(const QString &key) = 0;
    // Queues the mail unless its key is known already.
    virtual void add(const QueuedMail &mail) = 0;
    [[nodiscard]] virtual std::optional<QString> mark(const QString &name) = 0;
    virtual void setMark(const QString &name, const QString &value) = 0;
    // How many mails received before `before` wait to be read, counting up to `limit`.
    [[nodiscard]] virtual int waitingBefore(const QDateTime &before, int limit) = 0;
};

// The Gmail half of the listing entry (the Gmail connection's walk of its accounts).
class GmailLookBack
{
public:
    virtual ~GmailLookBack() = default;
    // Whether any Gmail account is signed in.
    [[nodiscard]] virtual bool signedIn() const = 0;
    virtual QCoro::Task<void> lookBack(MailQueue &queue) = 0;
};

class MailLister
{
public:
    static constexpr int kPage = 10;
    static constexpr qint64 kLookBackSeconds = 10368000; // 120 days
    static constexpr qint64 kPassSpacing = 180;
    static constexpr qint64 kRotationSpacing = 300;
    static constexpr qint64 kBusySeconds = 480;
    static constexpr int kFirstCheckPages = 5;

    struct Parts {
        LocalMail *mail = nullptr;
        SettingsStore *settings = nullptr;
        // The name of the store's root folder: the account of Maildirs at the root.
        QString rootName = QStringLiteral("Mail");
        // Whether the local store is set up at all; the pass is left out when it isn't.
        std::function<bool()> storeReady = [] { return true; };
        GmailLookBack *gmail = nullptr;
        // The desktop's online accounts (their mail addresses); none: the store's alone.
        OnlineAccounts *online = nullptr;
        // Loads a Gmail mail (the Gmail connection's reader); none when no Gmail is connected.
        std::function<QCoro::Task<std::optional<MailItem>>(MailHeader)> loadGmail;
        // The readable text of a document or image file (PDF text, OCR); none for no text.
        std::function<QCoro::Task<std::optional<QString>>(QString)> documentText;
        // The current time (busy tests and holds); the passes take their `now` from the caller.
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
        // Where temporary attachment files go (the system's temporary folder when empty).
        QString temporaryFolder;
    };

    explicit MailLister(Parts parts);

    [[nodiscard]] static const QSet<QString> &allMailNames();
    [[nodiscard]] static const QSet<QString> &sentNames();

    // The mailboxes worth reading among `folders`, skipping the accounts in `skippedAccounts`.
    // `accountAddresses` adds addresses of single accounts to the user's own `addresses`.
    [[nodiscard]] static QList<MailPlace> choosePlaces(const QStringList &folders, const QStringList &skippedAccounts,
                                                       const QString &rootName, const QStringList &addresses,
                                                       const QList<MailAccounts::Account> &accountAddresses = {});
    // The accounts of the store and the desktop; none when neither can be read.
    QCoro::Task<std::optional<QList<MailAccounts::Account>>> accounts();
    // The store's mailboxes worth reading; none when the store can't be listed.
    QCoro::Task<std::optional<QList<MailPlace>>> mailboxes();

    // The number of the newest mail of a mailbox: none when mail is busy or the index timed
    // out, 0 for an empty or unreadable mailbox.
    QCoro::Task<std::optional<qint64>> topId(MailPlace place);
    // Whether the user answered the mail; false on any failure.
    QCoro::Task<bool> wasRepliedTo(qint64 id);

    static void clearRest(const MailPlace &place, MailQueue &queue);
    static void noteRestFailure(const MailPlace &place, MailQueue &queue, const QDateTime &now);
    [[nodiscard]] static bool resting(const MailPlace &place, MailQueue &queue, const QDateTime &now);
    [[nodiscard]] static QueuedMail entry(const MailHeader &header, const MailPlace &place);

    // Queues the new mail at the top of one mailbox; false when mail was busy or timed out.
    QCoro::Task<bool> checkTop(MailPlace place, MailQueue &queue, QDateTime now);
    // One listing pass over the local store; false when the store was unusable in it.
    QCoro::Task<bool> scanLocalMail(MailQueue &queue, QDateTime now, bool force);
    // The listing entry: the local pass (when the store is set up), then the Gmail walk.
    QCoro::Task<bool> listNewMail(MailQueue &queue, QDateTime now, bool force);

    // One queued mail loaded for reading; none when it can't be reached.
    QCoro::Task<std::optional<MailItem>> loadItem(QueuedMail mail);
    // The readable text of one attachment: CSV as text, PDFs and images through a temporary
    // file; none for other kinds or no text.
    QCoro::Task<std::optional<QString>> attachmentText(QString name, QByteArray data);

private:
    QCoro::Task<std::expected<QList<MailHeader>, QString>> page(MailPlace place, int first);
    [[nodiscard]] QDateTime current() const { return m_parts.clock(); }

    Parts m_parts;
    mutable QMutex m_lock; // guards the three pass values
    QDateTime m_lastScan;
    QDateTime m_lastRotation;
    qint64 m_rotation = 0;
};

} // namespace mivel
