#pragma once

#include <QString>

#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// A small RAII layer over the SQLite C API: one connection, prepared statements with bound
// values, and transactions that roll back unless committed. Nothing here is thread-safe by
// itself; each database keeps its connection on one serial queue of its own.
namespace mivel {

struct SqliteError {
    int code = 0; // SQLite's (extended) result code
    QString message; // SQLite's message for it
};

// A value bound to a statement parameter: NULL, a 64-bit integer, a double or a text.
using SqliteValue = std::variant<std::monostate, qint64, double, QString>;

// A value, or NULL when the optional is empty.
template<class T>
SqliteValue sqliteValue(const std::optional<T> &value)
{
    if (!value)
        return std::monostate{};
    return SqliteValue(*value);
}

class SqliteStatement {
public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Binds `values` to the parameters 1, 2, 3... A text is bound as UTF-8 up to its first NUL
    // character (SQLite's text functions and tokenizers stop there anyway).
    std::expected<void, SqliteError> bind(std::span<const SqliteValue> values);
    std::expected<void, SqliteError> bind(std::initializer_list<SqliteValue> values)
    {
        return bind(std::span<const SqliteValue>(values.begin(), values.size()));
    }

    // One step: true when a row is ready, false when the statement is done.
    std::expected<bool, SqliteError> step();
    // Steps until the statement is done (for statements that return no rows).
    std::expected<void, SqliteError> run();
    // Makes the statement ready to run again with new values.
    void reset();

    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] qint64 int64(int column) const;
    [[nodiscard]] double real(int column) const;
    [[nodiscard]] QString text(int column) const; // empty for NULL
    [[nodiscard]] std::optional<QString> optionalText(int column) const;
    [[nodiscard]] std::optional<qint64> optionalInt64(int column) const;

private:
    friend class SqliteDatabase;
    SqliteStatement(sqlite3 *db, sqlite3_stmt *statement);
    [[nodiscard]] SqliteError error(int code) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase &&other) noexcept;
    SqliteDatabase &operator=(SqliteDatabase &&other) noexcept;
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Opens (and creates) the database at `path` for reading and writing, in SQLite's serialized
    // threading mode. A new file is created with mode 0600 before SQLite opens it, so it is never
    // readable by others, not even for a moment; an existing file is set to 0600. SQLite gives
    // its side files (-wal, -shm) the mode of the database file.
    static std::expected<SqliteDatabase, SqliteError> openPrivate(const QString &path);
    // Opens an existing database only to read it, for one thread at a time (no connection mutex).
    static std::expected<SqliteDatabase, SqliteError> openReading(const QString &path);

    [[nodiscard]] bool isOpen() const { return m_db != nullptr; }
    void close();

    // Runs one or more statements without parameters.
    std::expected<void, SqliteError> exec(const QString &sql);
    std::expected<SqliteStatement, SqliteError> prepare(const QString &sql);
    // Prepares, binds and runs one statement that returns no rows.
    std::expected<void, SqliteError> run(const QString &sql, std::initializer_list<SqliteValue> values = {});
    // Column 0 of the last row as a 64-bit integer; 0 when there is no row.
    std::expected<qint64, SqliteError> scalar(const QString &sql, std::initializer_list<SqliteValue> values = {});

    [[nodiscard]] qint64 lastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    [[nodiscard]] qint64 changes() const;
    [[nodiscard]] bool inTransaction() const;
    void setBusyTimeout(int milliseconds);
    [[nodiscard]] SqliteError lastError() const;
    [[nodiscard]] sqlite3 *handle() const { return m_db; }

private:
    explicit SqliteDatabase(sqlite3 *db);
    sqlite3 *m_db = nullptr;
};

// A transaction (a savepoint, so it nests inside an enclosing one): begun when made, rolled
// back when destroyed unless commit() succeeded.
class SqliteTransaction {
public:
    static std::expected<SqliteTransaction, SqliteError> begin(SqliteDatabase &db);
    ~SqliteTransaction();
    SqliteTransaction(SqliteTransaction &&other) noexcept;
    SqliteTransaction &operator=(SqliteTransaction &&) = delete;
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    std::expected<void, SqliteError> commit();
    void rollback();

private:
    SqliteTransaction(SqliteDatabase *db, bool outermost);
    SqliteDatabase *m_db = nullptr;
    bool m_outermost = false;
};

} // namespace mivel
