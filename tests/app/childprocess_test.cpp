// The one child-process runner: output, status, time-outs, process groups and what reaches the
// program, against real programs from /bin.

#include "app/childprocess.h"

#include "support/coro.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using namespace mivel;
using mivel::test::await;
using namespace std::chrono_literals;

namespace {

const QString kShell = QStringLiteral("/bin/sh");

std::optional<ChildProcess::Outcome> shell(const QString &script, std::chrono::milliseconds timeout = 10s)
{
    return await(ChildProcess::run(kShell, {QStringLiteral("-c"), script}, QString(), timeout));
}

struct Case {
    const char *script;
    int status;
    const char *output;
};

} // namespace

TEST(ChildProcess, StatusAndMergedOutputOfPrograms)
{
    const Case cases[] = {
        {"printf x; exit 3", 3, "x"},
        {"printf out; printf err >&2; printf out2", 0, "outerrout2"},
        {"printf 'only error' >&2", 0, "only error"},
        {"cat; printf done", 0, "done"}, // standard input is at end of file at once
        {"kill -SEGV $$", SIGSEGV, ""},
    };
    for (const Case &c : cases) {
        const auto outcome = shell(QString::fromUtf8(c.script));
        ASSERT_TRUE(outcome) << c.script;
        EXPECT_EQ(outcome->status, c.status) << c.script;
        EXPECT_EQ(outcome->output, QByteArray(c.output)) << c.script;
        EXPECT_FALSE(outcome->timedOut) << c.script;
    }
}

TEST(ChildProcess, ProgramsThatCannotStartAreReported)
{
    EXPECT_FALSE(await(ChildProcess::run(QStringLiteral("/no/such/program"), {}, QString(), 5s)));
    EXPECT_FALSE(await(ChildProcess::run(QStringLiteral("sh"), {}, QString(), 5s))) << "no search of PATH";
    EXPECT_FALSE(await(ChildProcess::run(kShell, {QStringLiteral("-c"), QStringLiteral("true")},
                                         QStringLiteral("/no/such/folder"), 5s)));
    const ChildProcess::TextResult text = await(ChildProcess::runText(QStringLiteral("/no/such/program"), {}, 5s));
    EXPECT_EQ(text.status, -1);
    EXPECT_EQ(text.output, QStringLiteral("couldn't start /no/such/program"));
}

TEST(ChildProcess, RunsInTheFolderGivenWithArgumentsUnchanged)
{
    QTemporaryDir folder;
    const auto outcome = await(ChildProcess::run(
        kShell, {QStringLiteral("-c"), QStringLiteral("pwd; printf '[%s]' \"$1\""), QStringLiteral("sh"),
                 QStringLiteral("a b; $(rm -rf x) 'q'")},
        folder.path(), 5s));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(QString::fromUtf8(outcome->output),
              QDir(folder.path()).canonicalPath() + QStringLiteral("\n[a b; $(rm -rf x) 'q']"));
}

TEST(ChildProcess, OnlyTheStandardDescriptorsReachTheProgram)
{
    // An open descriptor of ours that isn't close-on-exec.
    const int stray = ::dup(0);
    ASSERT_GE(stray, 3);
    const auto outcome = shell(QStringLiteral("ls /proc/self/fd | sort -n | tr '\\n' ' '"));
    ::close(stray);
    ASSERT_TRUE(outcome);
    // ls's own descriptor for the folder it lists is the only other one.
    const QStringList fds = QString::fromUtf8(outcome->output).split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(fds.size(), 3);
    EXPECT_EQ(fds.mid(0, 3), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_LE(fds.size(), 4) << outcome->output.constData();
}

TEST(ChildProcess, TimeOutEndsTheWholeGroup)
{
    QTemporaryDir folder;
    const QString marker = folder.filePath(QStringLiteral("grandchild-alive"));
    QElapsedTimer clock;
    clock.start();
    // A descendant in the same group must go too.
    const auto outcome = shell(QStringLiteral("(sleep 3; touch '%1') & printf started; sleep 10").arg(marker), 1s);
    const qint64 took = clock.elapsed();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->timedOut);
    EXPECT_EQ(outcome->status, SIGTERM);
    EXPECT_EQ(outcome->output, QByteArray("started"));
    EXPECT_GE(took, 900);
    EXPECT_LT(took, 2500);
    QThread::sleep(3);
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST(ChildProcess, ProgramIgnoringTerminateIsKilled)
{
    QElapsedTimer clock;
    clock.start();
    const auto outcome = shell(QStringLiteral("trap '' TERM; sleep 20"), 500ms);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->timedOut);
    EXPECT_EQ(outcome->status, SIGKILL);
    EXPECT_GE(clock.elapsed(), 3400);
    EXPECT_LT(clock.elapsed(), 6000);
}

TEST(ChildProcess, DescendantHoldingThePipeDoesNotHoldTheRun)
{
    QElapsedTimer clock;
    clock.start();
    const auto outcome = shell(QStringLiteral("printf before; (sleep 5; printf late) & exit 0"));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, 0);
    EXPECT_EQ(outcome->output, QByteArray("before"));
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(ChildProcess, OutputIsCappedAndTheProgramRunsToItsEnd)
{
    const auto outcome = shell(QStringLiteral("head -c 10000000 /dev/zero; printf end >&2; exit 4"));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, 4);
    EXPECT_EQ(outcome->output.size(), ChildProcess::kOutputLimit);
    EXPECT_FALSE(outcome->timedOut);
}

TEST(ChildProcess, TextFormReplacesInvalidUtf8)
{
    const ChildProcess::TextResult text = await(
        ChildProcess::runText(kShell, {QStringLiteral("-c"), QStringLiteral("printf 'a\\377b'")}, 5s));
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.output, QStringLiteral("a\uFFFDb"));
}

TEST(ChildProcess, ManyRunsAtOnceAllFinish)
{
    std::vector<QCoro::Task<std::optional<ChildProcess::Outcome>>> tasks;
    for (int i = 0; i < 40; ++i)
        tasks.push_back(ChildProcess::run(kShell, {QStringLiteral("-c"), QStringLiteral("sleep 0.2; printf %1").arg(i)},
                                          QString(), 10s));
    for (size_t i = 0; i < tasks.size(); ++i) {
        const auto outcome = await(std::move(tasks[i]));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->output, QByteArray::number(static_cast<int>(i)));
    }
}
