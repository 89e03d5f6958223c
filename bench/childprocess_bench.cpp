// ChildProcess under load: 100 programs started at once and awaited together, and 100 at once
// through the serial automation worker's queue. After each round the process must hold no more
// descriptors and threads than before (counted in /proc/self/fd and /proc/self/task once the
// runs' threads have ended): a leak would grow with every round. Counters: the round's time,
// the descriptors and threads before and after, and the most threads seen during a round.
#include "app/childprocess.h"
#include "computer/scriptrunner.h"

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>
#include <thread>

using namespace mivel;
using namespace std::chrono_literals;

namespace {

int countEntries(const char *folder)
{
    return int(QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

int descriptors()
{
    return countEntries("/proc/self/fd");
}

int threads()
{
    return countEntries("/proc/self/task");
}

// The runs' threads end just after they hand back their result; wait for them to go.
int settledThreads(int expected)
{
    int now = threads();
    for (int i = 0; i < 200 && now > expected; ++i) {
        QThread::msleep(5);
        now = threads();
    }
    return now;
}

QCoro::Task<int> hundredAtOnce(QString program, QStringList arguments)
{
    std::vector<QCoro::Task<std::optional<ChildProcess::Outcome>>> runs;
    const QString noFolder;
    const std::chrono::milliseconds limit = 30s;
    for (int i = 0; i < 100; ++i)
        runs.push_back(ChildProcess::run(program, arguments, noFolder, limit));
    int failed = 0;
    for (auto &run : runs) {
        const std::optional<ChildProcess::Outcome> outcome = co_await std::move(run);
        if (!outcome || outcome->status != 0 || outcome->output.size() != 6)
            ++failed;
    }
    co_return failed;
}

void BM_HundredConcurrentChildren(benchmark::State &state)
{
    const QString program = QStringLiteral("/bin/sh");
    const QStringList arguments{QStringLiteral("-c"), QStringLiteral("sleep 0.05; echo hello")};
    const int fdBefore = descriptors();
    const int threadsBefore = threads();
    std::atomic<int> peak = threadsBefore;
    std::atomic<bool> watching = true;
    std::thread watcher([&] {
        while (watching) {
            peak = std::max(peak.load(), threads());
            std::this_thread::sleep_for(2ms);
        }
    });
    int failed = 0;
    for (auto _ : state)
        failed += QCoro::waitFor(hundredAtOnce(program, arguments));
    watching = false;
    watcher.join();
    const int fdAfter = descriptors();
    const int threadsAfter = settledThreads(threadsBefore);
    state.counters["failed"] = failed;
    state.counters["fd_before"] = fdBefore;
    state.counters["fd_after"] = fdAfter;
    state.counters["threads_before"] = threadsBefore;
    state.counters["threads_after"] = threadsAfter;
    state.counters["threads_peak"] = peak.load();
    if (failed != 0 || fdAfter > fdBefore || threadsAfter > threadsBefore)
        state.SkipWithError("a run failed, or descriptors or threads leaked");
}
BENCHMARK(BM_HundredConcurrentChildren)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// A descendant that keeps the pipe open must not keep a thread or descriptor alive either.
void BM_HundredChildrenLeavingADescendant(benchmark::State &state)
{
    const QString program = QStringLiteral("/bin/sh");
    const QStringList arguments{QStringLiteral("-c"), QStringLiteral("(sleep 2 &) ; echo hello")};
    const int fdBefore = descriptors();
    const int threadsBefore = threads();
    int failed = 0;
    for (auto _ : state)
        failed += QCoro::waitFor(hundredAtOnce(program, arguments));
    const int fdAfter = descriptors();
    const int threadsAfter = settledThreads(threadsBefore);
    state.counters["failed"] = failed;
    state.counters["fd_before"] = fdBefore;
    state.counters["fd_after"] = fdAfter;
    state.counters["threads_before"] = threadsBefore;
    state.counters["threads_after"] = threadsAfter;
    if (failed != 0 || fdAfter > fdBefore || threadsAfter > threadsBefore)
        state.SkipWithError("a run failed, or descriptors or threads leaked");
}
BENCHMARK(BM_HundredChildrenLeavingADescendant)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

QCoro::Task<int> hundredQueued(ScriptRunner &runner)
{
    std::vector<QCoro::Task<std::expected<ScriptResult, ToolError>>> runs;
    for (int i = 0; i < 100; ++i)
        runs.push_back(runner.run(ProgramJob{QStringLiteral("/bin/echo"), {QStringLiteral("hello")}}, 60s));
    int failed = 0;
    for (auto &run : runs) {
        const std::expected<ScriptResult, ToolError> result = co_await std::move(run);
        if (!result || result->status != 0)
            ++failed;
    }
    co_return failed;
}

void BM_HundredQueuedAutomationJobs(benchmark::State &state)
{
    ScriptRunner runner;
    const int fdBefore = descriptors();
    const int threadsBefore = threads();
    int failed = 0;
    for (auto _ : state)
        failed += QCoro::waitFor(hundredQueued(runner));
    state.counters["failed"] = failed;
    state.counters["fd_before"] = fdBefore;
    state.counters["fd_after"] = descriptors();
    state.counters["threads_before"] = threadsBefore;
    state.counters["threads_after"] = settledThreads(threadsBefore);
    if (failed != 0 || descriptors() > fdBefore || threads() > threadsBefore)
        state.SkipWithError("a job failed, or descriptors or threads leaked");
}
BENCHMARK(BM_HundredQueuedAutomationJobs)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
