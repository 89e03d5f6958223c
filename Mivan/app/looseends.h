#pragma once

// Loose ends: mails that ask the user something and still wait for the user's answer. The open
// ones live in "loose-ends.json" (replaced whole by each refresh); the keys of those the user
// closed in "loose-ends-done.json", newest last, at most 2,000. The open list is aged when it is
// loaded: ends received more than 14 days before, or closed, are left out (the file keeps them
// until the next change).

#include "app/jsoncodec.h"
#include "app/privatestore.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mivel {

struct LooseEnd {
    QString id; // the mail's key
    QString person;
    QString address;
    QString subject;
    QDateTime received;
    QString question;
    QString source; // "mail" or "gmail"
    std::optional<QString> gmailID;
    std::optional<QString> messageID;

    bool operator==(const LooseEnd &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &LooseEnd::id),           json::field("person", &LooseEnd::person),
                          json::field("address", &LooseEnd::address), json::field("subject", &LooseEnd::subject),
                          json::field("received", &LooseEnd::received), json::field("question", &LooseEnd::question),
                          json::field("source", &LooseEnd::source),   json::field("gmailID", &LooseEnd::gmailID),
                          json::field("messageID", &LooseEnd::messageID)};
    }
};

class LooseEndStore
{
public:
    static constexpr qsizetype kMostDone = 2000;
    // How old an open loose end may be when the list is loaded: 14 days.
    static constexpr qint64 kKeptSeconds = 1'209'600;

    // The two files in `folder` (the data folder in the app), the open list as of `loadedAt`.
    explicit LooseEndStore(const QString &folder, const QDateTime &loadedAt = QDateTime::currentDateTimeUtc());

    [[nodiscard]] QList<LooseEnd> open() const;
    // Replaces the open loose ends; the error says why the file couldn't be written (the new
    // list is kept in memory all the same).
    std::expected<void, QString> saveAll(const QList<LooseEnd> &ends);

    // The keys the user closed.
    [[nodiscard]] QSet<QString> doneKeys() const;
    // Closes one loose end: its key joins the closed ones (moved to the newest place when it was
    // there already; the oldest beyond 2,000 dropped) and it leaves the open list.
    std::expected<void, QString> close(const QString &key);
    // Undoes a close: the key leaves the closed ones, and the loose end comes back to the open
    // list (newest first) unless one with its key is open already.
    std::expected<void, QString> reopen(const LooseEnd &end);

    // When loose ends were last collected from mail; invalid before the first time since launch.
    [[nodiscard]] QDateTime lastRefresh() const;
    // A refresh starts at `at` (noted before the mail is read, so a second caller meanwhile
    // doesn't start another).
    void noteRefreshed(const QDateTime &at);
    // How the open list is collected again from mail (the mail area's; none without mail).
    using Refresh = std::function<QCoro::Task<void>(QDateTime now)>;
    void useRefresh(Refresh refresh);
    [[nodiscard]] Refresh refresher() const;

private:
    PrivateStore<QList<LooseEnd>> m_open;
    PrivateStore<QStringList> m_done;
    mutable QMutex m_lock;
    QDateTime m_lastRefresh;
    Refresh m_refresh;
};

} // namespace mivel
