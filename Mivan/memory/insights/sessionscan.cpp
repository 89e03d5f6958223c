#include "memory/insights/sessionscan.h"

#include "app/sqlite.h"
#include "memory/memorydatabase.h"

namespace mivel {

SessionRow SessionRow::of(const MemorySession &session)
{
    return {session.id,       session.app, session.desktopId, session.title, session.document, session.url,
            memorySeconds(session.start), memorySeconds(session.end)};
}

MemoryResult<void> scanSessions(MemoryDatabase &db, double from, double to, double shortest, SessionTexts texts,
                                const std::function<void(const SessionRow &)> &visit)
{
    if (!db.isOpen())
        return std::unexpected(db.unavailable());
    const auto failed = [](const SqliteError &error) {
        qCWarning(lcMemory) << "couldn't read the sessions:" << error.code << error.message;
        return std::unexpected(MemoryError{QStringLiteral("Mivel's memory can't be read: %1.").arg(error.message)});
    };
    const char *columns = "NULL, NULL, NULL";
    if (texts == SessionTexts::Keys)
        columns = "CASE WHEN document IS NULL THEN title END, document, CASE WHEN document IS NULL THEN url END";
    else if (texts == SessionTexts::Projects)
        columns = "CASE WHEN document IS NULL THEN title END, document, url";
    // The same rows as MemoryDatabase::sessions, whose query this mirrors ("+start": the end
    // index narrows, the start order comes from the sort).
    auto statement = db.connection().prepare(
        QStringLiteral("SELECT id, app, bundle, %1, start, end FROM sessions\n"
                       "WHERE end >= ? AND +start <= ? AND (end - start) >= ? ORDER BY start")
            .arg(QLatin1String(columns)));
    if (!statement)
        return failed(statement.error());
    if (auto bound = statement->bind({from, to, shortest}); !bound)
        return failed(bound.error());
    SessionRow row;
    for (;;) {
        const auto stepped = statement->step();
        if (!stepped)
            return failed(stepped.error());
        if (!*stepped)
            return {};
        row.id = statement->int64(0);
        row.app = statement->text(1);
        row.desktopId = statement->text(2);
        row.title = statement->optionalText(3);
        row.document = statement->optionalText(4);
        row.url = statement->optionalText(5);
        row.start = statement->real(6);
        row.end = statement->real(7);
        visit(row);
    }
}

} // namespace mivel
