// The serial automation worker: one job at a time in order, deadlines that cover the wait in the
// queue, the skip check, refused D-Bus calls in the user's words, and a real call on the bus.
#include "computer/scriptrunner.h"

#include "support/coro.h"
#include "support/privatebus.h"
#include "support/testenv.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

ProgramJob shell(const QString &script)
{
    return ProgramJob{QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}};
}

} // namespace

TEST(ScriptRunner, JobsRunOneAtATimeInOrder)
{
    ScriptRunner runner;
    const TempFolder folder;
    const QString log = folder.file(QStringLiteral("log"));
    // Each job notes its start, waits, and notes its end: overlapping jobs would interleave.
    auto job = [&](const QString &name) {
        return shell(QStringLiteral("echo start %1 >> '%2'; sleep 0.2; echo end %1 >> '%2'").arg(name, log));
    };
    QCoro::Task<std::expected<ScriptResult, ToolError>> first = runner.run(job(QStringLiteral("a")), 5s);
    QCoro::Task<std::expected<ScriptResult, ToolError>> second = runner.run(job(QStringLiteral("b")), 5s);
    QCoro::Task<std::expected<ScriptResult, ToolError>> third = runner.run(job(QStringLiteral("c")), 5s);
    EXPECT_TRUE(await(std::move(third)).has_value());
    EXPECT_TRUE(await(std::move(first)).has_value());
    EXPECT_TRUE(await(std::move(second)).has_value());
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "start a\nend a\nstart b\nend b\nstart c\nend c\n");
}

TEST(ScriptRunner, AJobWhoseTimeRunsOutInTheQueueNeverStarts)
{
    ScriptRunner runner;
    const TempFolder folder;
    const QString marker = folder.file(QStringLiteral("ran"));
    QCoro::Task<std::expected<ScriptResult, ToolError>> slow = runner.run(shell(QStringLiteral("sleep 1")), 5s);
    QElapsedTimer clock;
    clock.start();
    const std::expected<ScriptResult, ToolError> late =
        await(runner.run(shell(QStringLiteral("touch '%1'").arg(marker)), 300ms));
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error().message, ScriptRunner::busyMessage());
    EXPECT_TRUE(await(std::move(slow)).has_value());
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(ScriptRunner, AHungProgramIsEndedAtItsTimeOut)
{
    ScriptRunner runner;
    QElapsedTimer clock;
    clock.start();
    const std::expected<ScriptResult, ToolError> result = await(runner.run(shell(QStringLiteral("sleep 30")), 500ms));
    ASSERT_TRUE(result.has_value());
    EXPECT_NE(result->status, 0);
    EXPECT_LT(clock.elapsed(), 5000);
    // The queue goes on.
    const std::expected<ScriptResult, ToolError> next = await(runner.run(shell(QStringLiteral("echo next")), 5s));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->output, "next\n");
}

TEST(ScriptRunner, ASkipCheckRefusesWithItsTextAndRunsNothing)
{
    ScriptRunner runner;
    const TempFolder folder;
    const QString marker = folder.file(QStringLiteral("ran"));
    const std::expected<ScriptResult, ToolError> result =
        await(runner.run(shell(QStringLiteral("touch '%1'").arg(marker)), 5s, [] { return std::optional<QString>(QStringLiteral("Mail is busy.")); }));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, QStringLiteral("Mail is busy."));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(ScriptRunner, TheBlockingFormGivesUpAtItsTimeOut)
{
    ScriptRunner runner;
    QCoro::Task<std::expected<ScriptResult, ToolError>> slow = runner.run(shell(QStringLiteral("sleep 1")), 5s);
    DBusJob job{QDBusConnection::sessionBus(), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"), {}};
    QElapsedTimer clock;
    clock.start();
    const std::expected<ScriptResult, ToolError> result = runner.runBlocking(job, 200ms);
    EXPECT_LT(clock.elapsed(), 900);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, ScriptRunner::busyMessage());
    EXPECT_TRUE(await(std::move(slow)).has_value());
}

TEST(ScriptRunner, CallsTheBusAndSaysAMissingServiceInItsOwnWords)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    ScriptRunner runner;
    const QDBusConnection connection = bus.connect(QStringLiteral("runner-test"));
    DBusJob names{connection, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"), {}};
    const std::expected<ScriptResult, ToolError> listed = await(runner.run(names, 5s));
    ASSERT_TRUE(listed.has_value());
    EXPECT_TRUE(listed->values.value(0).toStringList().contains(QStringLiteral("org.freedesktop.DBus")));
    EXPECT_EQ(runner.runBlocking(names, 5s).has_value(), true);

    DBusJob missing{connection, QStringLiteral("org.example.Nobody"), QStringLiteral("/"), QStringLiteral("org.example.Nobody"),
                    QStringLiteral("Hello"), {}};
    const std::expected<ScriptResult, ToolError> failed = await(runner.run(missing, 5s));
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().message.contains(QStringLiteral("org.example.Nobody"))) << failed.error().message.toStdString();
}

TEST(ScriptRunner, DBusErrorsInTheUsersWords)
{
    const struct {
        const char *name;
        const char *message;
        QString expected;
    } cases[] = {
        {"org.freedesktop.DBus.Error.AccessDenied", "Rejected send message", ScriptRunner::notAllowedMessage()},
        {"org.freedesktop.portal.Error.NotAllowed", "", ScriptRunner::notAllowedMessage()},
        {"org.freedesktop.DBus.Error.NoReply", "Did not receive a reply", ScriptRunner::busyMessage()},
        {"org.mpris.MediaPlayer2.Player.Error", "  Can't play that  ", QStringLiteral("Can't play that")},
        {"org.example.Error.Odd", "", QStringLiteral("org.example.Error.Odd")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScriptRunner::dbusErrorText(QString::fromLatin1(c.name), QString::fromLatin1(c.message)), c.expected) << c.name;
    EXPECT_FALSE(ScriptRunner::notAllowedMessage().contains(QStringLiteral("macOS")));
}
