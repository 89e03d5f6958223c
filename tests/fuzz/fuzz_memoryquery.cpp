// fuzz-sources: memory/searchquery.cpp memory/textfold.cpp memory/timephrase.cpp app/wallclock.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core sqlite3 icu-uc
// fuzz-options: -max_len=512
//
// libFuzzer target for what the memory tools read from a model's or an outside client's
// arguments: the search words and the time phrases. The words become a full-text MATCH
// expression that SQLite's FTS5 must always accept (nothing typed is ever read as query syntax),
// and a time phrase gives no moment or a valid one between the years 1 and 9999.
#include "memory/searchquery.h"
#include "memory/timephrase.h"

#include <QByteArray>

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>

namespace {

sqlite3 *index()
{
    static sqlite3 *db = [] {
        sqlite3 *opened = nullptr;
        if (sqlite3_open(":memory:", &opened) != SQLITE_OK)
            std::abort();
        const char *schema = "CREATE VIRTUAL TABLE fts USING fts5(body, title, app, kind UNINDEXED, "
                             "tokenize = 'unicode61 remove_diacritics 2');"
                             "INSERT INTO fts (body, title, app, kind) VALUES ('meeting notes e-mail node.js', "
                             "'Inbox', 'Firefox', 'screen');";
        if (sqlite3_exec(opened, schema, nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        return opened;
    }();
    return db;
}

void mustMatch(const QString &expression)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(index(), "SELECT rowid FROM fts WHERE fts MATCH ?", -1, &statement, nullptr) != SQLITE_OK)
        std::abort();
    const QByteArray text = expression.toUtf8();
    sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    int step = SQLITE_ROW;
    while (step == SQLITE_ROW)
        step = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE)
        std::abort(); // FTS5 read part of the user's words as its own syntax
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const mivel::SearchQuery query = mivel::SearchQuery::parse(text);
    for (const mivel::SearchQuery::Group &group : query.groups)
        if (group.tokens.isEmpty())
            std::abort();
    if (!query.isEmpty()) {
        mustMatch(query.expression(true));
        mustMatch(query.expression(false));
    }
    if (!text.isEmpty())
        mustMatch(mivel::SearchQuery::quoted(text));

    static const QDateTime now(QDate(2026, 3, 29), QTime(1, 30), QTimeZone("Europe/Rome"));
    static const QDateTime first(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    static const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    const std::optional<QDateTime> when = mivel::parseWhen(text, now, QTimeZone("Europe/Rome"));
    if (when && (!when->isValid() || *when < first || *when > last))
        std::abort();
    return 0;
}
