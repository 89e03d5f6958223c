// The app's timed pause: it resumes after its time, and at the next turn for none. Under UndefinedBehaviorSanitizer (scripts/sanitize.sh)
// a pause that awaited QTimer::timeout through QCoro would report its private-signal argument.
#include "platform/signalwait.h"

#include "support/wait.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>

namespace mivel {
namespace {

using namespace std::chrono_literals;

QCoro::Task<void> pauseThenNote(std::chrono::milliseconds duration, std::optional<qint64> &tookMs)
{
    QElapsedTimer clock;
    clock.start();
    co_await sleepFor(duration);
    tookMs = clock.elapsed();
}

TEST(SleepFor, ResumesAfterItsTimeAndAtTheNextTurnForNone)
{
    struct Case {
        std::chrono::milliseconds duration;
        qint64 atLeastMs;
    };
    for (const Case &c : {Case{0ms, 0}, Case{-5ms, 0}, Case{60ms, 55}}) {
        SCOPED_TRACE(c.duration.count());
        std::optional<qint64> took;
        QCoro::Task<void> pausing = pauseThenNote(c.duration, took);
        EXPECT_FALSE(took) << "a pause never resumes before the event loop turns";
        ASSERT_TRUE(test::waitUntil([&] { return took.has_value(); }, 5s));
        EXPECT_GE(*took, c.atLeastMs);
    }
}

} // namespace
} // namespace mivel
