// The pull of the latest health: the two-minute rule and the forced pull, one pull at a time,
// sources that fail sorted by name, the budget that ends holding and the waiters before a slow
// source ends, and no pull at all without a connected source.
#include "wearables/latesthealth.h"

#include "platform/signalwait.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>

using namespace mivel;
using namespace mivel::wearables;
using namespace std::chrono_literals;

namespace {

QCoro::Task<std::expected<void, QString>> pulled(std::chrono::milliseconds takes, bool fails, int *calls)
{
    ++*calls;
    co_await sleepFor(takes);
    if (fails)
        co_return std::unexpected(QStringLiteral("no answer"));
    co_return {};
}

struct FakeSource {
    QString name;
    bool on = true;
    bool fails = false;
    std::chrono::milliseconds takes{0};
    int calls = 0;

    LatestHealth::Source source()
    {
        return {name, [this] { return on; }, [this] { return pulled(takes, fails, &calls); }};
    }
};

void runUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct Pulls {
    LatestHealth latest;
    FakeSource whoop{QStringLiteral("WHOOP")};
    FakeSource fitbit{QStringLiteral("Fitbit")};
    FakeSource phone{QStringLiteral("iPhone")};
    QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-06T12:00:00Z"), Qt::ISODate);
    int done = 0;

    Pulls()
    {
        latest.setSources([this] { return QList<LatestHealth::Source>{whoop.source(), fitbit.source(), phone.source()}; });
        latest.setClock([this] { return now; });
        latest.setDone([this] { ++done; });
    }
    void pullAndSettle(bool force)
    {
        latest.pull(force, 6s);
        runUntil([this] { return !latest.running(); });
    }
};

} // namespace

TEST(LatestHealth, PullsAtMostEveryTwoMinutesUnlessForced)
{
    Pulls p;
    p.pullAndSettle(false);
    EXPECT_EQ(p.whoop.calls, 1);
    EXPECT_EQ(p.latest.lastPull(), p.now);
    EXPECT_EQ(p.done, 1);
    p.now = p.now.addSecs(30);
    p.pullAndSettle(false);
    EXPECT_EQ(p.whoop.calls, 1);
    EXPECT_EQ(p.done, 1);
    p.pullAndSettle(true);
    EXPECT_EQ(p.whoop.calls, 2);
    EXPECT_EQ(p.done, 2);
    p.now = p.now.addSecs(120);
    p.pullAndSettle(false);
    EXPECT_EQ(p.whoop.calls, 3);
}

TEST(LatestHealth, NeverTwoPullsAtOnceAndDoneStartsNone)
{
    Pulls p;
    p.fitbit.takes = 200ms;
    p.latest.setDone([&p] {
        ++p.done;
        p.latest.pull(false, 6s); // the dashboard reloading: lastPull was set just before
    });
    p.latest.pull(true, 6s);
    ASSERT_TRUE(p.latest.running());
    p.latest.pull(true, 6s);
    p.latest.pull(false, 6s);
    runUntil([&p] { return !p.latest.running(); });
    EXPECT_EQ(p.fitbit.calls, 1);
    EXPECT_EQ(p.whoop.calls, 1);
    EXPECT_EQ(p.done, 1);
    EXPECT_FALSE(p.latest.running());
}

TEST(LatestHealth, FailedSourcesAreSortedAndClearedByAGoodPull)
{
    Pulls p;
    QSignalSpy failedChanged(&p.latest, &LatestHealth::failedChanged);
    p.whoop.fails = true;
    p.fitbit.fails = true;
    p.pullAndSettle(true);
    EXPECT_EQ(p.latest.failed(), (QStringList{QStringLiteral("Fitbit"), QStringLiteral("WHOOP")}));
    // The user is told what each said, by name.
    EXPECT_EQ(p.latest.problem(), QStringLiteral("Couldn't get your latest from Fitbit: no answer \u00B7 WHOOP: no answer."));
    p.whoop.fails = false;
    p.pullAndSettle(true);
    EXPECT_EQ(p.latest.failed(), QStringList{QStringLiteral("Fitbit")});
    EXPECT_EQ(p.latest.problem(), QStringLiteral("Couldn't get your latest from Fitbit: no answer."));
    p.pullAndSettle(true); // the same again: no notice
    EXPECT_EQ(failedChanged.count(), 2);
    p.fitbit.fails = false;
    p.pullAndSettle(true);
    EXPECT_TRUE(p.latest.failed().isEmpty());
    EXPECT_TRUE(p.latest.problem().isEmpty());
    EXPECT_EQ(failedChanged.count(), 3);
}

TEST(LatestHealth, WithoutAConnectedSourceNothingHappens)
{
    Pulls p;
    p.whoop.on = p.fitbit.on = p.phone.on = false;
    QSignalSpy holding(&p.latest, &LatestHealth::holdingChanged);
    p.pullAndSettle(true);
    EXPECT_EQ(p.done, 0);
    EXPECT_FALSE(p.latest.lastPull().isValid());
    EXPECT_EQ(holding.count(), 0);
    p.fitbit.on = true;
    p.pullAndSettle(true);
    EXPECT_EQ(p.fitbit.calls, 1);
    EXPECT_EQ(p.whoop.calls, 0);
}

TEST(LatestHealth, TheBudgetEndsHoldingAndTheWaitBeforeASlowSource)
{
    Pulls p;
    p.phone.takes = 1500ms;
    QElapsedTimer clock;
    clock.start();
    test::await(p.latest.pullAndWait(true, 300ms));
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, 250);
    EXPECT_LT(waited, 1200);
    EXPECT_FALSE(p.latest.holding());
    EXPECT_TRUE(p.latest.running());
    EXPECT_FALSE(p.latest.lastPull().isValid());
    runUntil([&p] { return !p.latest.running(); });
    EXPECT_GE(clock.elapsed(), 1400);
    EXPECT_EQ(p.latest.lastPull(), p.now);

    // Every source within the budget: holding ends with the pull, and so does the wait.
    p.phone.takes = 50ms;
    clock.restart();
    QSignalSpy holding(&p.latest, &LatestHealth::holdingChanged);
    test::await(p.latest.pullAndWait(true, 3s));
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_FALSE(p.latest.running());
    EXPECT_FALSE(p.latest.holding());
    EXPECT_EQ(holding.count(), 2); // on, then off once
}
