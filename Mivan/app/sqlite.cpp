#include "app/sqlite.h"

#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mivel {
namespace {

SqliteError errorOf(sqlite3 *db, int code)
{
    const char *message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return {code, QString::fromUtf8(message ? message : sqlite3_errstr(code))};
}

// Creates `path` with mode 0600 when it does not exist yet, so that SQLite never creates it
// with the umask's wider mode.
std::expected<void, SqliteError> createPrivateFile(const QByteArray &native)
{
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    if (errno == EEXIST)
        return {};
    return std::unexpected(SqliteError{SQLITE_CANTOPEN, QString::fromLocal8Bit(std::strerror(errno))});
}

} // namespace

// ---- statements ----------------------------------------------------------------------------

SqliteStatement::SqliteStatement(sqlite3 *db, sqlite3_stmt *statement)
    : m_db(db)
    , m_statement(statement)
{
}

SqliteStatement::~SqliteStatement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_statement(std::exchange(other.m_statement, nullptr))
{
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        if (m_statement)
            sqlite3_finalize(m_statement);
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

SqliteError SqliteStatement::error(int code) const
{
    return errorOf(m_db, code);
}

std::expected<void, SqliteError> SqliteStatement::bind(std::span<const SqliteValue> values)
{
    int index = 1;
    for (const SqliteValue &value : values) {
        int rc = SQLITE_OK;
        if (const auto *i = std::get_if<qint64>(&value)) {
            rc = sqlite3_bind_int64(m_statement, index, *i);
        } else if (const auto *d = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(m_statement, index, *d);
        } else if (const auto *s = std::get_if<QString>(&value)) {
            QByteArray utf8 = s->toUtf8();
            const qsizetype nul = utf8.indexOf('\0');
            if (nul >= 0)
                utf8.truncate(nul);
            rc = sqlite3_bind_text64(m_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            rc = sqlite3_bind_null(m_statement, index);
        }
        if (rc != SQLITE_OK)
            return std::unexpected(error(rc));
        ++index;
    }
    return {};
}

std::expected<bool, SqliteError> SqliteStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    return std::unexpected(error(rc));
}

std::expected<void, SqliteError> SqliteStatement::run()
{
    for (;;) {
        auto row = step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            return {};
    }
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString SqliteStatement::text(int column) const
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!bytes)
        return {};
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
}

std::optional<QString> SqliteStatement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::optional<qint64> SqliteStatement::optionalInt64(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return int64(column);
}

// ---- connection ----------------------------------------------------------------------------

SqliteDatabase::SqliteDatabase(sqlite3 *db)
    : m_db(db)
{
}

SqliteDatabase::~SqliteDatabase()
{
    close();
}

SqliteDatabase::SqliteDatabase(SqliteDatabase &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
{
}

SqliteDatabase &SqliteDatabase::operator=(SqliteDatabase &&other) noexcept
{
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

void SqliteDatabase::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

std::expected<SqliteDatabase, SqliteError> SqliteDatabase::openPrivate(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (auto made = createPrivateFile(native); !made)
        return std::unexpected(made.error());
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(native.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        SqliteError error = errorOf(db, rc);
        sqlite3_close_v2(db);
        return std::unexpected(error);
    }
    // A file made by someone else (or an earlier build) is narrowed to its owner as well.
    ::chmod(native.constData(), 0600);
    return SqliteDatabase(db);
}

std::expected<SqliteDatabase, SqliteError> SqliteDatabase::openReading(const QString &path)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        SqliteError error = errorOf(db, rc);
        sqlite3_close_v2(db);
        return std::unexpected(error);
    }
    return SqliteDatabase(db);
}

std::expected<void, SqliteError> SqliteDatabase::exec(const QString &sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return {};
    SqliteError error{rc, QString::fromUtf8(message ? message : sqlite3_errstr(rc))};
    sqlite3_free(message);
    return std::unexpected(error);
}

std::expected<SqliteStatement, SqliteError> SqliteDatabase::prepare(const QString &sql)
{
    if (!m_db)
        return std::unexpected(SqliteError{SQLITE_MISUSE, QStringLiteral("the database isn't open")});
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::unexpected(errorOf(m_db, rc));
    }
    if (!statement)
        return std::unexpected(SqliteError{SQLITE_MISUSE, QStringLiteral("no statement in the text")});
    return SqliteStatement(m_db, statement);
}

std::expected<void, SqliteError> SqliteDatabase::run(const QString &sql, std::initializer_list<SqliteValue> values)
{
    auto statement = prepare(sql);
    if (!statement)
        return std::unexpected(statement.error());
    if (auto bound = statement->bind(values); !bound)
        return bound;
    return statement->run();
}

std::expected<qint64, SqliteError> SqliteDatabase::scalar(const QString &sql, std::initializer_list<SqliteValue> values)
{
    auto statement = prepare(sql);
    if (!statement)
        return std::unexpected(statement.error());
    if (auto bound = statement->bind(values); !bound)
        return std::unexpected(bound.error());
    qint64 value = 0;
    for (;;) {
        auto row = statement->step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            return value;
        value = statement->int64(0);
    }
}

qint64 SqliteDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

qint64 SqliteDatabase::changes() const
{
    return sqlite3_changes64(m_db);
}

bool SqliteDatabase::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

void SqliteDatabase::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(m_db, milliseconds);
}

SqliteError SqliteDatabase::lastError() const
{
    return errorOf(m_db, m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE);
}

// ---- transactions --------------------------------------------------------------------------

SqliteTransaction::SqliteTransaction(SqliteDatabase *db, bool outermost)
    : m_db(db)
    , m_outermost(outermost)
{
}

std::expected<SqliteTransaction, SqliteError> SqliteTransaction::begin(SqliteDatabase &db)
{
    // A savepoint opens a transaction when none is open and nests inside one that is, so a
    // write can be part of a larger batch.
    const bool outermost = !db.inTransaction();
    if (auto begun = db.exec(QStringLiteral("SAVEPOINT mivel")); !begun)
        return std::unexpected(begun.error());
    return SqliteTransaction(&db, outermost);
}

SqliteTransaction::SqliteTransaction(SqliteTransaction &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_outermost(other.m_outermost)
{
}

SqliteTransaction::~SqliteTransaction()
{
    rollback();
}

std::expected<void, SqliteError> SqliteTransaction::commit()
{
    if (!m_db)
        return std::unexpected(SqliteError{SQLITE_MISUSE, QStringLiteral("the transaction is over")});
    auto committed = m_db->exec(QStringLiteral("RELEASE mivel"));
    if (!committed) {
        rollback();
        return committed;
    }
    m_db = nullptr;
    return {};
}

void SqliteTransaction::rollback()
{
    // SQLite ends some transactions by itself on errors such as a full disk; the savepoint is
    // then gone and these only report that.
    if (m_db && m_db->inTransaction()) {
        (void)m_db->exec(QStringLiteral("ROLLBACK TO mivel"));
        (void)m_db->exec(QStringLiteral("RELEASE mivel"));
        // A RELEASE that could not commit (the database busy) leaves the transaction open;
        // the outermost one must not leave it so, or every later write would stay inside it.
        if (m_outermost && m_db->inTransaction())
            (void)m_db->exec(QStringLiteral("ROLLBACK"));
    }
    m_db = nullptr;
}

} // namespace mivel
