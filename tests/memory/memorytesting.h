#pragma once

#include "memory/memorydatabase.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QFuture>
#include <QProcess>
#include <QString>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace mivel::test {

// A moment given as UTC text, e.g. at("2025-03-14T09:30:00").
inline QDateTime at(const char *iso)
{
    QDateTime t = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    t.setTimeSpec(Qt::UTC);
    return t;
}

// The sqlite3 command-line program on a database file: its output, trimmed. Used as an
// independent reader of what the store wrote.
inline QString sqliteCli(const QString &database, const QString &sql)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {database, sql});
    if (!process.waitForFinished(30000)) { // time-out for one CLI run
        process.kill();
        return QStringLiteral("<sqlite3 timed out>");
    }
    const QString said = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
    // A run that died says how, so a failed comparison shows why.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return said + QStringLiteral(" <sqlite3 ended: status %1, code %2>").arg(int(process.exitStatus())).arg(process.exitCode());
    return said;
}

// A memory database in a fresh folder, opened and migrated.
class MemoryDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_folder.file(QStringLiteral("memory.sqlite"));
        auto opened = db.open(m_path);
        ASSERT_TRUE(opened.has_value()) << opened.error().message.toStdString();
        db.migrate();
    }

    MemorySession session(const QString &app, const QDateTime &start, const QDateTime &end,
                          std::optional<QString> title = std::nullopt, std::optional<QString> document = std::nullopt,
                          std::optional<QString> url = std::nullopt)
    {
        return MemorySession{0, app, QStringLiteral("org.example.") + app.toLower(), title, document, url, start, end};
    }

    qint64 addSession(const QString &app, const QDateTime &start, const QDateTime &end,
                      std::optional<QString> title = std::nullopt, std::optional<QString> document = std::nullopt,
                      std::optional<QString> url = std::nullopt)
    {
        auto id = db.insertSession(session(app, start, end, title, document, url));
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }

    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] QString folder() const { return m_folder.path(); }
    QString cli(const QString &sql) const { return sqliteCli(m_path, sql); }

    TempFolder m_folder;
    QString m_path;
    MemoryDatabase db;
};

// The vocabulary copy as "term|rows" lines, in the form of vocabularyByCli.
inline QString vocabularyText(const MemoryVocabulary &vocabulary)
{
    QStringList lines;
    for (const MemoryVocabulary::Term &term : vocabulary.range(std::string_view(), std::string_view("\xff", 1)))
        lines.append(QString::fromUtf8(term.bytes.data(), qsizetype(term.bytes.size())) + QLatin1Char('|')
                     + QString::number(term.documents));
    return lines.join(QLatin1Char('\n'));
}

// The index's vocabulary as the sqlite3 program reads it from the file.
inline QString vocabularyByCli(const QString &database)
{
    return sqliteCli(database, QStringLiteral("CREATE VIRTUAL TABLE temp.v USING fts5vocab(main, 'fts', 'row'); "
                                              "SELECT term || '|' || doc FROM v;"));
}

template<class T>
QCoro::Task<T> awaitFuture(QFuture<T> future)
{
    co_return co_await future;
}

// Waits for a future on a nested event loop, through QCoro as the app's coroutines do.
template<class T>
T wait(QFuture<T> future)
{
    return QCoro::waitFor(awaitFuture(std::move(future)));
}

// The value of a memory read that must work; a failure fails the test (with its message) and
// gives an empty value.
template<class T>
T ok(MemoryResult<T> result)
{
    EXPECT_TRUE(result.has_value()) << qPrintable(result ? QString() : result.error().message);
    return result ? std::move(*result) : T{};
}

// Waits for a memory read that must work.
template<class T>
T fetched(QFuture<MemoryResult<T>> future)
{
    return ok(wait(std::move(future)));
}

} // namespace mivel::test
