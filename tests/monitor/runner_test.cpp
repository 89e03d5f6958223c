// The program runner against real programs: output, a program that ignores SIGTERM, a grandchild
// that keeps the pipe open, bytes that aren't UTF-8 and a path that doesn't exist.
#include "monitor/programrunner.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace mivel;

TEST(ProgramRunner, ReturnsWhatTheProgramPrinted)
{
    EXPECT_EQ(runForOutput(QStringLiteral("/bin/echo"), {QStringLiteral("a b"), QStringLiteral("$HOME")}, 4),
              QStringLiteral("a b $HOME\n"));
    EXPECT_EQ(runForOutput(QStringLiteral("/bin/true"), {}, 4), QString());
    EXPECT_EQ(runForOutput(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; exit 3")}, 4),
              QStringLiteral("out\n"));
}

TEST(ProgramRunner, AMissingProgramReturnsAtOnce)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(runForOutput(QStringLiteral("/no/such/program"), {}, 30), QString());
    EXPECT_EQ(runForOutput(QStringLiteral("relative"), {}, 30), QString());
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST(ProgramRunner, InvalidBytesBecomeReplacementCharacters)
{
    const QString out = runForOutput(QStringLiteral("/usr/bin/printf"), {QStringLiteral("a\\377b")}, 4);
    EXPECT_EQ(out, QStringLiteral("a\uFFFDb"));
}

TEST(ProgramRunner, NeitherAnIgnoredTermNorAGrandchildHoldingThePipeOutlastsTheTimeOut)
{
    struct Case {
        const char *what;
        const char *script;
    };
    for (const Case c : {Case{"sleeps", "echo before; exec sleep 30"},
                         Case{"ignores SIGTERM", "trap '' TERM; echo before; while :; do sleep 0.1; done"},
                         Case{"grandchild keeps stdout", "echo before; (trap '' TERM; sleep 30) & wait"}}) {
        QElapsedTimer timer;
        timer.start();
        const QString out = runForOutput(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QLatin1String(c.script)}, 1);
        EXPECT_EQ(out, QStringLiteral("before\n")) << c.what;
        EXPECT_LT(timer.elapsed(), 3500) << c.what;
        EXPECT_GE(timer.elapsed(), 900) << c.what;
    }
}
