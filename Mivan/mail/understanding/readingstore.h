#pragma once

// ReadingStore: the persistent queue and archive of mail understanding, "understanding.sqlite"
// in the data folder.
//
// - Table `mail`: one row per mail key (MailHeader::messageKey()), queued as waiting, then read
//   (with its findings, a JSON array of MailSense::Reading) or given up after failed tries.
//   Rows are never deleted; waiting rows that fall out of the reader's look-back are given up
//   (`retireWaitingBefore`), so the waiting count drains.
// - Table `mark`: the mail lister's progress marks; the store gives them no meaning.
//
// The database and its -wal/-shm files are owner-only from creation. A store that fails to
// open says so (`problem()`, the log) and keeps trying to open on later calls; it never acts as
// an empty store that takes writes. A statement that fails (the file busy for longer than the
// 3 s wait, or gone) is noted the same way and the next call opens the file anew: the problem
// lasts until a call gets through. Every call is synchronous and may come from any thread:
// one lock serialises the statements, and a statement's follow-up reads (the added-row count of
// a queued mail) run in the same hold of the lock. Calls may block for a moment on the disk:
// call them off the main thread where the work is large (whole-table walks).

#include "mail/mailheader.h"
#include "mail/mailsense.h"

#include "app/sqlite.h"

#include <QDateTime>
#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>
#include <optional>
#include <utility>

namespace mivel {

class ReadingStore
{
public:
    enum class State { Waiting = 0, Read = 1, GivenUp = 2 };

    // Where a mail was listed: its account and mailbox, whether the user wrote it, and the
    // account's own addresses.
    struct Place {
        QString account;
        QString mailbox;
        bool sent = false;
        QStringList addresses;
        bool operator==(const Place &) const = default;
        static auto jsonFields()
        {
            return std::tuple{json::field("account", &Place::account), json::field("mailbox", &Place::mailbox),
                              json::field("sent", &Place::sent), json::field("addresses", &Place::addresses)};
        }
    };

    struct Entry {
        MailHeader header;
        std::optional<Place> place;
        int tries = 0;
    };

    struct Counts {
        qint64 waiting = 0;
        qint64 read = 0;
        qint64 givenUp = 0;
        bool operator==(const Counts &) const = default;
    };

    // Opens (creates) the store at `path`; its folder is made when missing.
    explicit ReadingStore(QString path);
    ~ReadingStore();
    ReadingStore(const ReadingStore &) = delete;
    ReadingStore &operator=(const ReadingStore &) = delete;

    // The one store of the application, on "understanding.sqlite" in the data folder (the
    // test-run folder in a test run).
    static ReadingStore &shared();

    [[nodiscard]] QString path() const { return m_path; }
    // Whether the database is open (an open is tried again when it isn't).
    [[nodiscard]] bool isOpen();
    // Why the store can't be used, in the user's words; empty while it works.
    [[nodiscard]] QString problem() const;

    // Queues each mail unless its key is known; the number of rows added.
    int queue(const QList<std::pair<MailHeader, std::optional<Place>>> &mails);
    // Stores the findings of a read mail (state read, tries 0, version 1).
    void markRead(const QList<MailSense::Reading> &findings, const QString &key, const QDateTime &readAt);
    // Counts a failed try; the mail is given up once its tries reach `tryLimit`. The state after.
    State noteFailure(const QString &key, int tryLimit);
    [[nodiscard]] std::optional<State> state(const QString &key);
    [[nodiscard]] Counts counts();
    // Waiting mails received in [from, to), newest first, at most `limit`.
    [[nodiscard]] QList<Entry> waiting(int limit, const QDateTime &from, const QDateTime &to);
    // The keys of waiting mails the user wrote.
    [[nodiscard]] QSet<QString> waitingSentKeys();
    // Read mails received since `since`, oldest first, with their findings.
    [[nodiscard]] QList<std::pair<Entry, QList<MailSense::Reading>>> readMailSince(const QDateTime &since);
    // The readings of mails received since `since`, oldest mail first; ids: the key for the
    // first reading of a mail, key + "#" + i for the i-th (from 0) after it.
    [[nodiscard]] QList<std::pair<QString, MailSense::Reading>> readingsSince(const QDateTime &since);
    // The same, only the readings of `kinds` (ids as above, counting every reading of the mail).
    // Rows with none of them are passed over without decoding: ask only for the kinds a caller
    // has a use for (the re-application of recent readings: the kinds whose stores exist).
    [[nodiscard]] QList<std::pair<QString, MailSense::Reading>> readingsSince(const QDateTime &since,
                                                                              const QSet<QString> &kinds);
    // The stored findings text of a read mail.
    [[nodiscard]] std::optional<QString> findings(const QString &key);
    [[nodiscard]] bool contains(const QString &key);
    // The Message-ID as the stored header spells it; none when empty.
    [[nodiscard]] std::optional<QString> messageID(const QString &key);
    // Where the mail of `key` was listed; none when unknown or listed without a place.
    [[nodiscard]] std::optional<Place> place(const QString &key);
    // Puts read mails with a reading passing `test` back in the queue (tries 0); how many.
    int requeue(const std::function<bool(const MailSense::Reading &)> &test);
    // The same for readings of `kinds` only; rows with none of them aren't decoded.
    int requeue(const QSet<QString> &kinds, const std::function<bool(const MailSense::Reading &)> &test);
    // The mails received since `since` given up because their reading failed (not those retired
    // for age), and putting them back in the queue with no tries; how many.
    [[nodiscard]] qint64 unreadableSince(const QDateTime &since);
    int retryUnreadableSince(const QDateTime &since);
    // Gives up the waiting mails received before `before` (older than the reader's look-back);
    // how many.
    int retireWaitingBefore(const QDateTime &before);
    [[nodiscard]] std::optional<QString> mark(const QString &name);
    void setMark(const QString &name, const QString &value);

    // Whether a reading is of a ticket or a receipt (kinds "booking" and "receipt").
    [[nodiscard]] static bool isTicketOrReceipt(const MailSense::Reading &reading);

private:
    // Opens the database when it isn't; call with the lock held.
    bool ensureOpen();
    // Brings a file of an earlier layout up to date (the `kinds` column), in one transaction.
    static std::expected<void, SqliteError> migrate(SqliteDatabase &db);
    struct FindingsRow {
        QString key;
        QByteArray findings; // UTF-8
    };
    // The findings of each row decoded (nothing where they don't decode), a run of rows per task
    // on the worker threads: the decoding is most of the work of a walk over many rows.
    static std::vector<std::optional<QList<MailSense::Reading>>> decodeRows(const std::vector<FindingsRow> &rows);
    // Key and findings of the rows of `sql`, whose columns are those two; nothing when the store
    // can't be read.
    std::optional<std::vector<FindingsRow>> findingsRows(const QString &sql, const QList<SqliteValue> &values);
    QList<std::pair<QString, MailSense::Reading>> readings(const QDateTime &since, const QSet<QString> *kinds);
    int requeueWhere(const QSet<QString> *kinds, const std::function<bool(const MailSense::Reading &)> &test);
    // Notes a failed statement (logged); call with the lock held.
    void fail(const QString &what, const SqliteError &error);

    QString m_path;
    mutable QMutex m_lock;
    SqliteDatabase m_db;
    bool m_reopen = false; // a statement failed: the next call opens the file anew
    QString m_problem;
};

// Settings key of the one-time re-read of tickets and receipts.
inline constexpr auto kTicketsReadAgainKey = "understanding.ticketsReadAgain";

class SettingsStore;
// Once per installation: puts read tickets and receipts back in the queue so they are read
// again. The number of mails put back (0 when done before).
int readTicketsAgain(ReadingStore &store, SettingsStore &settings);

} // namespace mivel
