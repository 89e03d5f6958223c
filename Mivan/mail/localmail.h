#pragma once

// LocalMail: the one gateway to the user's local mail (a Maildir indexed by notmuch). The mail
// tools, the mail lister and the checks read mail only through it.
//
// - Listing: the mails received in a window, passing over the user's skipped accounts
//   ("mail.skippedAccounts") and junk, sent, trash, drafts and similar folders, at most 200 per
//   folder, filtered by a structured filter (subject and sender tests; never query text).
// - A cached search per caller key ("mail-searches.json"), refreshed by short incremental
//   scans and fully again once a day or when the filter changes.
// - Bodies and one message read by number.
//
// Index work runs one call at a time on the gateway's own worker thread. A call the index
// doesn't answer within the time limit fails as timed out; when the caller asked for it, mail
// then counts as busy for 480 s and further calls fail at once with the busy message.

#include "app/jsoncodec.h"
#include "app/privatestore.h"
#include "mail/mailheader.h"
#include "mail/mailindex.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QThreadPool>

#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <memory>

namespace mivel {

class MailIds;
class SettingsStore;

// One test of a mail: its subject or its sender contains a text (letter case ignored).
struct MailTest {
    enum class Field { Subject, Sender };
    Field field = Field::Subject;
    QString text;
};

// Mails passing at least one test; every mail when there are none.
struct MailFilter {
    QList<MailTest> anyOf;

    [[nodiscard]] bool matches(const QString &subject, const QString &sender) const;
    // The filter written out, to tell whether a cached search was made with it.
    [[nodiscard]] QString text() const;
};

class LocalMail
{
public:
    static constexpr auto kBusyMessage = "Mail is busy downloading mail — Mivel will look again in a few minutes.";
    static constexpr std::chrono::seconds kBusyTime{480};
    static constexpr int kPerFolder = 200;
    static constexpr qsizetype kContentLimit = 20000;
    static constexpr qsizetype kSourceLimit = 15000000;

    // One cached search.
    struct Kept {
        QDateTime full;
        QDateTime last;
        QList<MailHeader> headers;
        QString match;
        static auto jsonFields()
        {
            return std::tuple{json::field("full", &Kept::full), json::field("last", &Kept::last),
                              json::field("headers", &Kept::headers), json::field("match", &Kept::match)};
        }
    };

    struct Message {
        QString subject;
        QString sender;
        QString date;
        QString content;
    };

    struct Parts {
        std::shared_ptr<MailIndex> index;
        SettingsStore *settings = nullptr;
        QString searchesFile; // "mail-searches.json"
        QString idsFile;      // "mail-ids.sqlite"
        std::chrono::milliseconds timeLimit{std::chrono::minutes(2)};
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    explicit LocalMail(Parts parts);
    ~LocalMail();
    LocalMail(const LocalMail &) = delete;
    LocalMail &operator=(const LocalMail &) = delete;

    // The folder names listings pass over (lower case).
    [[nodiscard]] static const QStringList &skippedFolders();
    // Whether a mail in `folder` (relative to the store's root) is passed over, with the user's
    // skipped accounts `accounts`.
    [[nodiscard]] static bool skipped(const QString &folder, const QStringList &accounts);

    // The mails matching `filter` received in the last `days` days, newest first, without
    // repeats; served from the cache under `key` where it can be.
    QCoro::Task<std::expected<QList<MailHeader>, QString>> search(MailFilter filter, int days, QString key, QDateTime now,
                                                                  bool skip = true);
    // One scan of the last `seconds` seconds.
    QCoro::Task<std::expected<QList<MailHeader>, QString>> recent(MailFilter filter, qint64 seconds, QDateTime now,
                                                                  bool skip = true);
    // Texts of local mails by MailHeader::id(): the header block when `allHeaders`, else the
    // source when `source`, else the content; cut to the limit. Failures give nothing.
    QCoro::Task<QHash<QString, QString>> bodies(QList<MailHeader> headers, bool source, bool allHeaders);
    // One local mail by its number.
    QCoro::Task<std::expected<Message, QString>> read(qint64 id, bool skip = true);

    // The cached entry under `key`, if any.
    [[nodiscard]] std::optional<Kept> kept(const QString &key) const;
    // Whether mail counts as busy now.
    [[nodiscard]] bool busy() const;

private:
    template<class T>
    QCoro::Task<std::expected<T, QString>> onWorker(std::function<std::expected<T, QString>()> job, bool skip);
    std::expected<QList<MailHeader>, QString> listNow(const MailFilter &filter, const QDateTime &from,
                                                      const QDateTime &to);
    std::expected<MailIds *, QString> ids();
    void keep(const QString &key, const Kept &entry);

    Parts m_parts;
    PrivateStore<std::map<QString, Kept>> m_store;
    mutable QMutex m_lock; // guards m_busyUntil
    QDateTime m_busyUntil;
    QThreadPool m_worker;
    std::unique_ptr<MailIds> m_ids; // worker thread only
};

} // namespace mivel
