#include "app/sqlite.h"
#include "memorytesting.h"

#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

int modeOf(const QString &path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

} // namespace

TEST(Sqlite, NewFilesAreOwnerOnlyEvenUnderAWideUmask)
{
    test::TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("x.sqlite"));
    const mode_t old = ::umask(0);
    auto db = SqliteDatabase::openPrivate(path);
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(db->exec(QStringLiteral("PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);")));
    ::umask(old);
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(path + QStringLiteral("-wal")), 0600); // SQLite copies the database file's mode
}

TEST(Sqlite, AnExistingFileIsNarrowedToItsOwner)
{
    test::TempFolder tmp;
    const QString path = tmp.write(QStringLiteral("x.sqlite"), QByteArray());
    ::chmod(QFile::encodeName(path).constData(), 0644);
    ASSERT_TRUE(SqliteDatabase::openPrivate(path).has_value());
    EXPECT_EQ(modeOf(path), 0600);
}

TEST(Sqlite, AnUncommittedTransactionRollsBack)
{
    test::TempFolder tmp;
    auto db = SqliteDatabase::openPrivate(tmp.file(QStringLiteral("x.sqlite")));
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE t (x NOT NULL)")));
    {
        auto transaction = SqliteTransaction::begin(*db);
        ASSERT_TRUE(transaction.has_value());
        ASSERT_TRUE(db->run(QStringLiteral("INSERT INTO t VALUES (?)"), {qint64(1)}));
        auto failed = db->run(QStringLiteral("INSERT INTO t VALUES (?)"), {std::monostate{}});
        ASSERT_FALSE(failed.has_value());
        EXPECT_NE(failed.error().message.indexOf(QStringLiteral("NOT NULL")), -1);
    } // destroyed without commit
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t")).value_or(-1), 0);

    auto transaction = SqliteTransaction::begin(*db);
    ASSERT_TRUE(db->run(QStringLiteral("INSERT INTO t VALUES (?)"), {qint64(2)}));
    ASSERT_TRUE(transaction->commit());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT sum(x) FROM t")).value_or(-1), 2);
}

TEST(Sqlite, ValuesBindByTypeAndTextStopsAtNul)
{
    test::TempFolder tmp;
    auto db = SqliteDatabase::openPrivate(tmp.file(QStringLiteral("x.sqlite")));
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE t (a, b, c, d)")));
    const QString withNul = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
    ASSERT_TRUE(
        db->run(QStringLiteral("INSERT INTO t VALUES (?,?,?,?)"), {qint64(1) << 40, 2.5, withNul, std::monostate{}}));
    auto row = db->prepare(QStringLiteral("SELECT a, typeof(b), b, c, d FROM t"));
    ASSERT_TRUE(row.has_value());
    ASSERT_TRUE(row->step().value_or(false));
    EXPECT_EQ(row->int64(0), qint64(1) << 40);
    EXPECT_EQ(row->text(1), QStringLiteral("real"));
    EXPECT_DOUBLE_EQ(row->real(2), 2.5);
    EXPECT_EQ(row->text(3), QStringLiteral("before"));
    EXPECT_TRUE(row->isNull(4));
    EXPECT_FALSE(row->optionalText(4).has_value());
    EXPECT_FALSE(row->step().value_or(true));
}

TEST(Sqlite, ErrorsComeBackAsValues)
{
    test::TempFolder tmp;
    auto db = SqliteDatabase::openPrivate(tmp.file(QStringLiteral("x.sqlite")));
    ASSERT_TRUE(db.has_value());
    auto bad = db->prepare(QStringLiteral("SELEC nonsense"));
    ASSERT_FALSE(bad.has_value());
    EXPECT_NE(bad.error().message.indexOf(QStringLiteral("syntax error")), -1);
    EXPECT_FALSE(db->exec(QStringLiteral("SELECT * FROM missing")).has_value());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 1 WHERE 0")).value_or(-1), 0); // no row reads 0

    const QString folderAsFile = tmp.path();
    EXPECT_FALSE(SqliteDatabase::openPrivate(folderAsFile + QStringLiteral("/missing/x.sqlite")).has_value());
}

TEST(Sqlite, TransactionsNestAndAnInnerRollbackKeepsTheOuterWork)
{
    test::TempFolder tmp;
    auto db = SqliteDatabase::openPrivate(tmp.file(QStringLiteral("x.sqlite")));
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE t (x)")));
    {
        auto outer = SqliteTransaction::begin(*db);
        ASSERT_TRUE(db->run(QStringLiteral("INSERT INTO t VALUES (1)")));
        {
            auto inner = SqliteTransaction::begin(*db);
            ASSERT_TRUE(db->run(QStringLiteral("INSERT INTO t VALUES (2)")));
        } // rolled back
        {
            auto inner = SqliteTransaction::begin(*db);
            ASSERT_TRUE(db->run(QStringLiteral("INSERT INTO t VALUES (3)")));
            ASSERT_TRUE(inner->commit());
            EXPECT_TRUE(db->inTransaction()); // still inside the outer one
        }
        ASSERT_TRUE(outer->commit());
    }
    EXPECT_FALSE(db->inTransaction());
    auto row = db->prepare(QStringLiteral("SELECT group_concat(x) FROM t"));
    ASSERT_TRUE(row->step().value_or(false));
    EXPECT_EQ(row->text(0), QStringLiteral("1,3"));
}
