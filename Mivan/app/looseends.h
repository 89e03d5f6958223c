#pragma once

// Loose ends: mails that ask the user something and still wait for the user's answer. The open
// ones live in "loose-ends.json" (replaced whole by each refresh); the keys of those the user
// closed in "loose-ends-done.json", newest last, at most 2,000.

#include "app/jsoncodec.h"
#include "app/privatestore.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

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

    // The two files in `folder` (the data folder in the app).
    explicit LooseEndStore(const QString &folder);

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

private:
    PrivateStore<QList<LooseEnd>> m_open;
    PrivateStore<QStringList> m_done;
};

} // namespace mivel
