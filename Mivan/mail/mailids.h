#pragma once

// MailIds: the numbers the app gives local mails and their folders, kept in "mail-ids.sqlite"
// so a number handed to the agent or stored in a record names the same message tomorrow, after
// other mail arrives or the message moves to another folder.
// Used from one thread at a time (the mail worker).

#include "app/sqlite.h"

#include <QString>

#include <expected>
#include <optional>

namespace mivel {

class MailIds
{
public:
    // Opens (creates) the map at `path`.
    static std::expected<MailIds, QString> open(const QString &path);

    // The message's number, given on first sight.
    std::expected<qint64, QString> idFor(const QString &messageId);
    // The folder's number, given on first sight.
    std::expected<qint64, QString> boxFor(const QString &folder);
    // Numbers given between these two calls are written at once, at the end.
    std::expected<void, QString> begin();
    std::expected<void, QString> commit();
    void rollback() { m_batch.reset(); }
    // The Message-ID numbered `id`; none for a number never given.
    std::expected<std::optional<QString>, QString> messageFor(qint64 id);

private:
    explicit MailIds(SqliteDatabase db) : m_db(std::move(db)) {}
    std::expected<qint64, QString> numberFor(const QString &table, const QString &column, const QString &value);
    SqliteDatabase m_db;
    std::optional<SqliteTransaction> m_batch;
};

} // namespace mivel
