#include "mail/mailids.h"

namespace mivel {

namespace {
QString failure(const SqliteError &error)
{
    return QStringLiteral("The mail number list couldn't be used (%1).").arg(error.message);
}
} // namespace

std::expected<MailIds, QString> MailIds::open(const QString &path)
{
    auto db = SqliteDatabase::openPrivate(path);
    if (!db)
        return std::unexpected(failure(db.error()));
    db->setBusyTimeout(5000);
    const auto made = db->exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY AUTOINCREMENT, message TEXT NOT NULL UNIQUE);"
        "CREATE TABLE IF NOT EXISTS boxes (id INTEGER PRIMARY KEY AUTOINCREMENT, folder TEXT NOT NULL UNIQUE);"));
    if (!made)
        return std::unexpected(failure(made.error()));
    return MailIds(std::move(*db));
}

std::expected<qint64, QString> MailIds::numberFor(const QString &table, const QString &column, const QString &value)
{
    // `table` and `column` are this file's own names; the value is always bound. A number given
    // before is read without writing, so it is answered while the file can't be written.
    const QString select = QStringLiteral("SELECT id FROM %1 WHERE %2 = ?").arg(table, column);
    if (const auto known = m_db.scalar(select, {value}); known && *known > 0)
        return *known;
    const auto added =
        m_db.run(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (?)").arg(table, column), {value});
    if (!added)
        return std::unexpected(failure(added.error()));
    const auto id = m_db.scalar(select, {value});
    if (!id)
        return std::unexpected(failure(id.error()));
    return *id;
}

std::expected<void, QString> MailIds::begin()
{
    auto batch = SqliteTransaction::begin(m_db);
    if (!batch)
        return std::unexpected(failure(batch.error()));
    m_batch.emplace(std::move(*batch));
    return {};
}

std::expected<void, QString> MailIds::commit()
{
    if (!m_batch)
        return {};
    auto done = m_batch->commit();
    m_batch.reset();
    if (!done)
        return std::unexpected(failure(done.error()));
    return {};
}

std::expected<qint64, QString> MailIds::idFor(const QString &messageId)
{
    return numberFor(QStringLiteral("messages"), QStringLiteral("message"), messageId);
}

std::expected<qint64, QString> MailIds::boxFor(const QString &folder)
{
    return numberFor(QStringLiteral("boxes"), QStringLiteral("folder"), folder);
}

std::expected<std::optional<QString>, QString> MailIds::messageFor(qint64 id)
{
    auto statement = m_db.prepare(QStringLiteral("SELECT message FROM messages WHERE id = ?"));
    if (!statement)
        return std::unexpected(failure(statement.error()));
    if (auto bound = statement->bind({id}); !bound)
        return std::unexpected(failure(bound.error()));
    const auto row = statement->step();
    if (!row)
        return std::unexpected(failure(row.error()));
    if (!*row)
        return std::optional<QString>();
    return std::optional<QString>(statement->text(0));
}

} // namespace mivel
