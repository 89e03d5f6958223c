// The numbers of local mails, on a real SQLite file.

#include "mail/mailids.h"

#include "app/sqlite.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace mivel;

// A number given before is answered while the file can't be written (another connection in the
// middle of a write here; a read-only data folder alike), the same number as before; a new
// message waits for the file.
TEST(MailIds, KnownNumbersAreAnsweredWhileTheFileCantBeWritten)
{
    test::TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("mail-ids.sqlite"));
    auto ids = MailIds::open(path);
    ASSERT_TRUE(ids.has_value()) << ids.error().toStdString();
    const auto first = ids->idFor(QStringLiteral("<a@example.org>"));
    const auto second = ids->idFor(QStringLiteral("<b@example.org>"));
    const auto box = ids->boxFor(QStringLiteral("INBOX"));
    ASSERT_TRUE(first && second && box);
    EXPECT_NE(*first, *second);

    auto writer = SqliteDatabase::openPrivate(path);
    ASSERT_TRUE(writer.has_value());
    ASSERT_TRUE(writer->exec(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO boxes (folder) VALUES ('Other');")).has_value());
    const auto again = ids->idFor(QStringLiteral("<b@example.org>"));
    ASSERT_TRUE(again.has_value()) << again.error().toStdString();
    EXPECT_EQ(*again, *second);
    EXPECT_EQ(ids->boxFor(QStringLiteral("INBOX")).value_or(-1), *box);
    ASSERT_TRUE(writer->exec(QStringLiteral("ROLLBACK")).has_value());

    const auto third = ids->idFor(QStringLiteral("<c@example.org>"));
    ASSERT_TRUE(third.has_value());
    EXPECT_GT(*third, *second);
    EXPECT_EQ(ids->messageFor(*third).value_or(std::nullopt), QStringLiteral("<c@example.org>"));
}
