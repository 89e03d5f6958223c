// The dashboard's sources of the day: the promise search bounded in time (the last list when it
// is slow, one search in flight, a late result asking for a reload only when the list changed),
// and a pass publishing the brief, the trips, the two weeks of work days and the promises, marking
// the promises shown; a pass whose sources went meanwhile writes nothing.
#include "day/todaysources.h"
#include "platform/signalwait.h"

#include "support/coro.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::day;
using namespace std::chrono_literals;

namespace {

brief::Promise promise(const char *text)
{
    brief::Promise p;
    p.text = QString::fromUtf8(text);
    p.to = QStringLiteral("Anna");
    return p;
}

QCoro::Task<QList<brief::Promise>> slowly(std::chrono::milliseconds delay, QList<brief::Promise> list, int *searches)
{
    ++*searches;
    co_await sleepFor(delay);
    co_return list;
}

TEST(PromiseWait, SlowSearchGivesTheLastListOneInFlightLateOnlyWhenChanged)
{
    PromiseWait wait;
    QSignalSpy late(&wait, &PromiseWait::lateChange);
    int searches = 0;
    const QList<brief::Promise> first = {promise("I'll send the slides")};

    // The first search is slow: the caller gets the empty list at the bound; a second caller
    // meanwhile waits on the same search.
    QElapsedTimer clock;
    clock.start();
    auto a = wait.within(150ms, [&] { return slowly(600ms, first, &searches); });
    auto b = wait.within(150ms, [&] { return slowly(600ms, first, &searches); });
    EXPECT_TRUE(test::await(std::move(a)).isEmpty());
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_TRUE(test::await(std::move(b)).isEmpty());
    EXPECT_EQ(searches, 1);
    ASSERT_TRUE(late.wait(2000));
    EXPECT_EQ(wait.last()->size(), 1);

    // Slow again with the same list (new ids): the cached list at the bound, and no reload.
    QList<brief::Promise> again = {promise("I'll send the slides")};
    EXPECT_EQ(test::await(wait.within(100ms, [&] { return slowly(400ms, again, &searches); })).size(), 1);
    QTest::qWait(600);
    EXPECT_EQ(late.size(), 1);
    EXPECT_EQ(searches, 2);

    // Within the bound: the new list itself, no late signal.
    const QList<brief::Promise> changed = {promise("I'll call the bank")};
    const QList<brief::Promise> got = test::await(wait.within(1000ms, [&] { return slowly(10ms, changed, &searches); }));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].text, QStringLiteral("I'll call the bank"));
    EXPECT_EQ(late.size(), 1);
}

TEST(TodaySources, APassPublishesEachPartAndMarksThePromisesShown)
{
    TodayLoaders loaders;
    loaders.brief = [](QDateTime now) -> QCoro::Task<brief::Brief> {
        brief::Brief b;
        b.date = now;
        b.greeting = QStringLiteral("Good morning");
        co_return b;
    };
    loaders.trips = [](QDateTime now) -> QCoro::Task<QList<Trip>> {
        Trip t;
        t.departs = now.addDays(3);
        co_return QList<Trip>{t};
    };
    QDateTime asked;
    loaders.promises = [&asked](QDateTime since) -> QCoro::Task<QList<brief::Promise>> {
        asked = since;
        co_return QList<brief::Promise>{promise("I'll send the slides")};
    };
    QStringList shown;
    loaders.markShown = [&shown](QStringList keys, QDateTime) { shown += keys; };
    loaders.sessions = [] {
        return SessionReader([](const QDateTime &from, const QDateTime &) -> std::optional<QList<MemorySession>> {
            MemorySession s;
            s.app = QStringLiteral("code");
            s.start = from.addSecs(3600);
            s.end = from.addSecs(7200);
            return QList<MemorySession>{s};
        });
    };
    TodaySources today(loaders);
    QSignalSpy briefs(&today, &TodaySources::briefChanged);
    // An afternoon, so that the day's session (an hour after midnight) lies before it.
    const QDateTime now(QDate(2026, 3, 18), QTime(15, 0));
    test::await(today.load(now));
    ASSERT_TRUE(today.brief());
    EXPECT_EQ(today.brief()->greeting, QStringLiteral("Good morning"));
    ASSERT_TRUE(today.trips());
    EXPECT_EQ(today.trips()->size(), 1);
    ASSERT_TRUE(today.week());
    ASSERT_EQ(today.week()->size(), 7);
    EXPECT_TRUE(today.week()->last().stats);
    ASSERT_TRUE(today.weekBefore());
    EXPECT_EQ(today.weekBefore()->last().day.date(), now.date().addDays(-7));
    EXPECT_EQ(today.promises().size(), 1);
    EXPECT_EQ(asked, now.addSecs(-1209600));
    EXPECT_EQ(shown, QStringList{brief::promiseKey(QStringLiteral("I'll send the slides"), QStringLiteral("Anna"))});

    // The same again tells nobody.
    test::await(today.load(now));
    EXPECT_EQ(briefs.size(), 1);
}

// A brief that waits for the promise search (as the day area's does) and the pass share one
// search.
TEST(TodaySources, APassSearchesForPromisesOnce)
{
    int searches = 0;
    TodayLoaders loaders;
    loaders.promises = [&searches](QDateTime) -> QCoro::Task<QList<brief::Promise>> {
        ++searches;
        co_return QList<brief::Promise>{promise("I'll send the slides")};
    };
    std::unique_ptr<TodaySources> today;
    loaders.brief = [&today, &loaders](QDateTime now) -> QCoro::Task<brief::Brief> {
        brief::Brief b;
        b.date = now;
        PromiseWait::Search search = [find = loaders.promises, now] { return find(now); };
        b.promises = co_await today->promiseWait().within(TodaySources::kPromiseLimit, search);
        co_return b;
    };
    today = std::make_unique<TodaySources>(loaders);
    const QDateTime now(QDate(2026, 3, 18), QTime(15, 0));
    test::await(today->load(now));
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(today->promises().size(), 1);
    test::await(today->load(now));
    EXPECT_EQ(searches, 2) << "one more for the next pass";
}

TEST(TodaySources, APassEndingAfterTheSourcesWentWritesNothing)
{
    bool marked = false;
    TodayLoaders loaders;
    loaders.brief = [](QDateTime) -> QCoro::Task<brief::Brief> {
        co_await sleepFor(200ms);
        co_return brief::Brief{};
    };
    loaders.promises = [](QDateTime) -> QCoro::Task<QList<brief::Promise>> {
        co_return QList<brief::Promise>{promise("I'll do it")};
    };
    loaders.markShown = [&marked](QStringList, QDateTime) { marked = true; };
    auto *today = new TodaySources(loaders);
    auto pass = today->load(QDateTime::currentDateTime());
    delete today;
    test::await(std::move(pass));
    EXPECT_FALSE(marked);
}

} // namespace
