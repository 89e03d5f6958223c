// Engine run types: the line splitter, the run handle, failures and the locked box.
#include "agent/engines/engine.h"
#include "agent/engines/locked.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>

using namespace mivel;

namespace {

// Feeds `input` to a splitter in pieces of `step` bytes and collects every line.
QStringList split(const QByteArray &input, qsizetype step)
{
    NewlineLines lines;
    QStringList out;
    for (qsizetype i = 0; i < input.size(); i += step) {
        lines.append(QByteArrayView(input).sliced(i, std::min(step, input.size() - i)));
        while (auto line = lines.next())
            out.append(*line);
    }
    lines.finish();
    while (auto line = lines.next())
        out.append(*line);
    return out;
}

} // namespace

TEST(NewlineLines, SplitsAtLineFeedsWhateverTheReadSizes)
{
    struct Case {
        QByteArray input;
        QStringList lines;
    };
    const QList<Case> cases{
        {"a\r\nb\n\nc", {"a", "b", "", "c"}},
        {"x\r", {"x"}},             // a CR at the very end is dropped with the last line
        {"\n", {""}},               // a lone LF is one empty line
        {"\r\n", {""}},
        {"", {}},
        {"one\ntwo\n", {"one", "two"}}, // no extra empty line after a final LF
        {"in\rside\n", {"in\rside"}},   // a CR inside a line stays
        {"a\r\r\n", {"a\r"}},           // only one CR is dropped
    };
    for (const Case &c : cases) {
        for (qsizetype step : {1, 2, 3, 64}) {
            EXPECT_EQ(split(c.input, step), c.lines) << c.input.toStdString() << " step " << step;
        }
    }
}

TEST(NewlineLines, ReplacesInvalidUtf8)
{
    EXPECT_EQ(split("caf\xc3\xa9 \xff!\n", 1), QStringList{QStringLiteral("café \uFFFD!")});
    EXPECT_EQ(decodeLine("a\xff\r"), QStringLiteral("a\uFFFD"));
    EXPECT_TRUE(decodeLine("\xe2\x82").contains(QChar(0xFFFD))); // a cut sequence
}

TEST(NewlineLines, StopsAtALineLongerThanTheCap)
{
    NewlineLines lines(8);
    lines.append("12345678\n");
    EXPECT_EQ(lines.next(), QStringLiteral("12345678"));
    lines.append("123456789"); // no line break yet, already past the cap
    EXPECT_FALSE(lines.next());
    EXPECT_TRUE(lines.overflowed());
    lines.append("\nmore\n");
    EXPECT_FALSE(lines.next()); // nothing after an overflow
}

TEST(NewlineLines, KeepsOnlyAboutOneLineBuffered)
{
    // Many lines through one splitter: the buffer is compacted, lines stay whole.
    NewlineLines lines;
    int count = 0;
    const QByteArray line(1000, 'x');
    for (int i = 0; i < 2000; ++i) {
        lines.append(line + "\n");
        while (auto l = lines.nextBytes()) {
            ASSERT_EQ(l->size(), 1000);
            ++count;
        }
    }
    EXPECT_EQ(count, 2000);
}

TEST(RunHandle, CancelRunsEachActionOnceInOrder)
{
    auto handle = RunHandle::make();
    QStringList ran;
    handle->addCancelAction([&] { ran << "first"; });
    handle->addCancelAction([&] { ran << "second"; });
    EXPECT_FALSE(handle->isCancelled());
    handle->cancel();
    handle->cancel();
    EXPECT_TRUE(handle->isCancelled());
    EXPECT_EQ(ran, (QStringList{"first", "second"}));

    handle->addCancelAction([&] { ran << "late"; }); // runs at once, is not kept
    EXPECT_EQ(ran.last(), "late");
    handle->cancel();
    EXPECT_EQ(ran.size(), 3);
}

TEST(RunHandle, AnActionMayCallBackIntoTheHandle)
{
    auto handle = RunHandle::make();
    bool sawCancelled = false;
    handle->addCancelAction([&] { sawCancelled = handle->isCancelled(); });
    handle->cancel(); // would deadlock if actions ran under the lock
    EXPECT_TRUE(sawCancelled);
}

TEST(RunHandle, CancelEndsTheChildsWholeProcessGroup)
{
    // A child that starts a grandchild: both must go.
    QProcess child;
    startInOwnProcessGroup(child);
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $!; wait")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead(5000));
    const pid_t grandchild = child.readLine().trimmed().toInt();
    ASSERT_GT(grandchild, 0);

    auto handle = RunHandle::make();
    handle->attachProcess(pid_t(child.processId()));
    handle->cancel();
    EXPECT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit); // ended by SIGTERM
    QElapsedTimer timer;
    timer.start();
    while (::kill(grandchild, 0) == 0 && timer.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_NE(::kill(grandchild, 0), 0) << "the grandchild outlived the cancel";
}

TEST(RunHandle, ADetachedProcessIsNotSignalled)
{
    QProcess child;
    startInOwnProcessGroup(child);
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    auto handle = RunHandle::make();
    handle->attachProcess(pid_t(child.processId()));
    handle->detachProcess(pid_t(child.processId()));
    EXPECT_EQ(handle->process(), 0);
    handle->cancel();
    EXPECT_FALSE(child.waitForFinished(300));
    child.kill();
    child.waitForFinished();
}

TEST(EngineFailure, DescriptionsAndEquality)
{
    EXPECT_EQ(EngineFailure::cancelled().description(), "Stopped.");
    EXPECT_EQ(EngineFailure::failed("Exactly this.").description(), "Exactly this.");
    EXPECT_EQ(EngineFailure::failed("a"), EngineFailure::failed("a"));
    EXPECT_NE(EngineFailure::failed("a"), EngineFailure::offline("a"));
    auto handle = RunHandle::make();
    EXPECT_EQ(EngineFailure::unlessCancelled(*handle, EngineFailure::offline("x")), EngineFailure::offline("x"));
    handle->cancel();
    EXPECT_EQ(EngineFailure::unlessCancelled(*handle, EngineFailure::offline("x")), EngineFailure::cancelled());
}

TEST(EngineEvent, EqualityComparesCaseAndPayload)
{
    EXPECT_EQ(EngineEvent::text("a"), EngineEvent::text("a"));
    EXPECT_NE(EngineEvent::text("a"), EngineEvent::session("a"));
    EXPECT_NE(EngineEvent::toolFinished("1", true), EngineEvent::toolFinished("1", false));
    EXPECT_EQ(EngineEvent::finished(std::nullopt).describe(), "finished(none, asked)");
}

TEST(Locked, ConcurrentAppendsLoseNothing)
{
    Locked<QByteArray> buffer;
    auto writer = [&buffer](char c) {
        for (int i = 0; i < 20000; ++i)
            buffer.update([c](QByteArray &b) { b.append(c); });
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    const QByteArray all = buffer.get();
    EXPECT_EQ(all.size(), 40000);
    EXPECT_EQ(all.count('a'), 20000);
}

TEST(Locked, AReadSeesWholeUpdatesOnly)
{
    // The update keeps two fields equal; a reader must never see them differ.
    struct Pair {
        qint64 x = 0;
        qint64 y = 0;
    };
    Locked<Pair> box;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 100000; ++i)
            box.update([](Pair &p) {
                ++p.x;
                ++p.y;
            });
        stop = true;
    });
    int torn = 0;
    while (!stop)
        torn += box.read([](const Pair &p) { return p.x != p.y ? 1 : 0; });
    writer.join();
    EXPECT_EQ(torn, 0);
}
