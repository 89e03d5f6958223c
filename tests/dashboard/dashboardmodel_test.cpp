// The dashboard model's paging over the pages the areas brought, its reload coalescing and its
// badges; with one page and with a test area's stand-in pages.
#include "dashboard/dashboardmodel.h"

#include <gtest/gtest.h>

#include "platform/signalwait.h"
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace mivel {
namespace {

using S = DashboardSection;

// The test area's stand-in pages: Today, Work, Life and Home (no Health, Trips or Mac), each
// counting its reloads.
struct StandIns {
    int reloads[7] = {};
    int lifeBadge = 0;
    int tripsBadge = 0;
    QList<DashboardPageEntry> entries(QList<S> sections)
    {
        QList<DashboardPageEntry> list;
        for (S s : sections) {
            DashboardPageEntry e{s, [this, s] { ++reloads[int(s)]; }, {}};
            if (s == S::Life)
                e.badge = [this] { return lifeBadge; };
            if (s == S::Trips)
                e.badge = [this] { return tripsBadge; };
            list.append(e);
        }
        return list;
    }
};

const QList<S> kFour{S::Home, S::Life, S::Today, S::Work}; // out of order on purpose

TEST(DashboardModel, PagesFollowTheSectionsOrderOnePerSection)
{
    StandIns pages;
    QList<DashboardPageEntry> entries = pages.entries(kFour);
    entries.append(DashboardPageEntry{S::Life, {}, {}}); // a second life page: the first keeps it
    DashboardModel model(entries);
    ASSERT_EQ(model.count(), 4);
    QStringList order;
    for (const QVariant &row : model.pageRows())
        order << row.toMap().value("section").toString();
    EXPECT_EQ(order, (QStringList{"today", "work", "life", "home"}));
    EXPECT_EQ(model.pageRows()[2].toMap().value("key").toInt(), 4); // Ctrl+4 stays life's number
    EXPECT_EQ(model.index(), 0);
    EXPECT_EQ(model.title(), "Mivel");
    EXPECT_TRUE(model.pages()[2].reload); // the first life entry, with its reload
}

TEST(DashboardModel, NoPagesShowNothingAndIgnoreEveryMove)
{
    DashboardModel model({});
    EXPECT_EQ(model.index(), -1);
    EXPECT_EQ(model.sectionName(), "");
    EXPECT_EQ(model.title(), "Mivel");
    model.step(1);
    model.selectKey(1);
    model.select(S::Life, true);
    model.widenBuilt(0, 6);
    EXPECT_EQ(model.index(), -1);
    EXPECT_EQ(model.jump(), 0);
    model.reload();
    EXPECT_EQ(model.loads(), 1);
}

struct MoveCase {
    const char *name;
    QList<S> pages;
    std::function<void(DashboardModel &)> act;
    int index;
    int jump;
};

TEST(DashboardModel, MovesArePositionsInThePages)
{
    const QList<S> one{S::Life};
    const QList<MoveCase> cases{
        {"one page: step right stays and jumps", one, [](DashboardModel &m) { m.step(1); }, 0, 1},
        {"one page: step left stays and jumps", one, [](DashboardModel &m) { m.step(-1); }, 0, 1},
        {"one page: Ctrl+1 has no page", one, [](DashboardModel &m) { m.selectKey(1); }, 0, 0},
        {"one page: Ctrl+4 is life again", one, [](DashboardModel &m) { m.selectKey(4); }, 0, 1},
        {"four: step right from today is work", kFour, [](DashboardModel &m) { m.step(1); }, 1, 0},
        {"four: step far right stops at home", kFour, [](DashboardModel &m) { m.step(9); }, 3, 0},
        {"four: left on the first jumps", kFour, [](DashboardModel &m) { m.step(-1); }, 0, 1},
        {"four: Ctrl+7 is home", kFour, [](DashboardModel &m) { m.selectKey(7); }, 3, 0},
        {"four: Ctrl+2 (health) does nothing", kFour, [](DashboardModel &m) { m.selectKey(2); }, 0, 0},
        {"four: Ctrl+8 does nothing", kFour, [](DashboardModel &m) { m.selectKey(8); }, 0, 0},
        {"four: trips has no page", kFour, [](DashboardModel &m) { m.select(S::Trips, true); }, 0, 0},
        {"four: life by name", kFour, [](DashboardModel &m) { m.select(QStringLiteral("life")); }, 2, 0},
        {"four: a name of no section", kFour, [](DashboardModel &m) { m.select(QStringLiteral("Life")); }, 0, 0},
        {"four: home then right jumps", kFour, [](DashboardModel &m) { m.selectKey(7); m.step(1); }, 3, 1},
        {"four: settle follows a swipe", kFour, [](DashboardModel &m) { m.settle(2); }, 2, 0},
        {"four: settle past the end", kFour, [](DashboardModel &m) { m.settle(4); }, 0, 0},
    };
    for (const MoveCase &c : cases) {
        StandIns pages;
        DashboardModel model(pages.entries(c.pages));
        c.act(model);
        EXPECT_EQ(model.index(), c.index) << c.name;
        EXPECT_EQ(model.jump(), c.jump) << c.name;
    }
}

TEST(DashboardModel, ChoosingTheShownPageAgainJumpsWithItsAnimation)
{
    StandIns pages;
    DashboardModel model(pages.entries(kFour));
    QSignalSpy sections(&model, &DashboardModel::sectionChanged);
    model.select(S::Today, false);
    EXPECT_EQ(sections.count(), 0);
    EXPECT_EQ(model.jump(), 1);
    EXPECT_FALSE(model.jumpAnimated());
    model.select(S::Life, true);
    EXPECT_EQ(sections.count(), 1);
    EXPECT_EQ(model.title(), "Life");
    EXPECT_TRUE(model.jumpAnimated());
}

TEST(DashboardModel, BuiltWidensOverAMoveThenNarrowsToTheNeighbours)
{
    StandIns pages;
    DashboardModel model(pages.entries(kFour));
    EXPECT_EQ(std::pair(model.builtLow(), model.builtHigh()), std::pair(0, 1));
    model.setDelays(40, 10'000);
    model.select(S::Home, true); // 0 -> 3
    EXPECT_EQ(std::pair(model.builtLow(), model.builtHigh()), std::pair(0, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::pair(model.builtLow(), model.builtHigh()) == std::pair(2, 3); }, 10000));
    // The bound is the last page, not the seventh section.
    model.widenBuilt(3, 3);
    EXPECT_EQ(model.builtHigh(), 3);
}

TEST(DashboardModel, ANewerMoveReplacesThePendingNarrowing)
{
    StandIns pages;
    DashboardModel model(pages.entries(kFour));
    model.setDelays(300, 10'000);
    QSignalSpy built(&model, &DashboardModel::builtChanged);
    model.select(S::Life, true); // built 0...3
    QTest::qWait(150);
    model.select(S::Work, true); // still 0...3: no change, the narrowing starts again
    EXPECT_EQ(built.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return built.count() == 2; }, 10000));
    EXPECT_EQ(std::pair(model.builtLow(), model.builtHigh()), std::pair(0, 2));
}

TEST(DashboardModel, LivelyCalmsAfterTheLastActivity)
{
    StandIns pages;
    DashboardModel model(pages.entries(kFour));
    model.setDelays(10'000, 40);
    model.wake();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.lively(); }, 10000));
    model.step(1);
    EXPECT_TRUE(model.lively());
}

TEST(SlideState, TellsOnlyAChangeAndAlwaysANaN)
{
    SlideState slide;
    QSignalSpy spy(&slide, &SlideState::positionChanged);
    slide.setPosition(0);
    slide.setPosition(1.5);
    slide.setPosition(1.5);
    slide.setPosition(std::nan(""));
    slide.setPosition(std::nan(""));
    EXPECT_EQ(spy.count(), 3);
}

// A loader that finishes when the test says so.
struct SlowSource {
    int started = 0;
    std::unique_ptr<QTimer> gate = std::make_unique<QTimer>();
    DashboardSources sources()
    {
        gate->setSingleShot(true);
        return DashboardSources{[this]() -> QCoro::Task<void> { return wait(); }};
    }
    QCoro::Task<void> wait()
    {
        ++started;
        QTimer *timer = gate.get();
        timer->start(30);
        co_await mivel::SignalWait().on(timer, &QTimer::timeout);
    }
};

TEST(DashboardModel, TenReloadsDuringAPassMakeExactlyOneMore)
{
    StandIns pages;
    SlowSource slow;
    DashboardModel model(pages.entries(kFour), slow.sources());
    model.reload();
    for (int i = 0; i < 10; ++i)
        model.reload();
    // The pages' own reloads coalesce with the pass: twice, not eleven times.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.loads() == 2; }, 10000));
    QTest::qWait(200);
    EXPECT_EQ(model.loads(), 2);
    EXPECT_EQ(slow.started, 2);
    EXPECT_EQ(pages.reloads[int(S::Life)], 2);
    EXPECT_FALSE(model.loading());
    EXPECT_TRUE(model.updated().isValid());
}

// The health pull: each pass starts it with its force flag and ends only after it.
TEST(DashboardModel, APassPullsTheLatestHealthForcedOnlyByAnExplicitUpdate)
{
    StandIns pages;
    QList<bool> forced;
    int ended = 0;
    auto gate = std::make_unique<QTimer>();
    gate->setSingleShot(true);
    DashboardSources sources;
    sources.pull = [&, timer = gate.get()](bool force) -> QCoro::Task<void> {
        forced << force;
        timer->start(150);
        return [](QTimer *t, int *count) -> QCoro::Task<void> {
            co_await mivel::SignalWait().on(t, &QTimer::timeout);
            ++*count;
        }(timer, &ended);
    };
    DashboardModel model(pages.entries(kFour), std::move(sources));
    QList<int> endedAtLoad; // pulls ended when each pass said "Updated"
    QObject::connect(&model, &DashboardModel::loadsChanged, [&] { endedAtLoad << ended; });
    model.reload();
    // A plain reload and then the update button during the pass: the one more pass is forced.
    model.reload();
    model.reload(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.loads() == 2; }, 5000));
    model.reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.loads() == 3; }, 5000));
    EXPECT_EQ(forced, (QList<bool>{false, true, false}));
    EXPECT_EQ(endedAtLoad, (QList<int>{1, 2, 3})) << "a pass ended before its pull";
}

TEST(DashboardModel, APageThatAsksForAReloadDoesNotRestartThePass)
{
    DashboardModel *self = nullptr;
    int reloads = 0;
    QList<DashboardPageEntry> entries{{S::Life, [&] {
                                           ++reloads;
                                           self->reload(); // a model the page's reload changed told the dashboard
                                       },
                                       {}}};
    DashboardModel model(entries);
    self = &model;
    model.reload();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(model.loads(), 1);
    EXPECT_FALSE(model.loading());
}

TEST(DashboardModel, UpdatedWaitsForThePagesToHaveReadTheirData)
{
    // The life page's reload starts a read on a worker and returns at once: the footer must not
    // say "Updated" before that read has ended.
    bool reading = false;
    QList<DashboardPageEntry> entries{{S::Life, [&] { reading = true; }, {}, [&] { return reading; }}};
    DashboardModel model(entries);
    model.reload();
    QTest::qWait(300);
    EXPECT_FALSE(model.updated().isValid());
    EXPECT_EQ(model.loads(), 0);
    EXPECT_TRUE(model.loading());
    reading = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.loads() == 1; }, 5000));
    EXPECT_TRUE(model.updated().isValid());
    EXPECT_FALSE(model.loading());
}

TEST(DashboardModel, APassFinishingAfterTheModelWentWritesNothing)
{
    StandIns pages;
    SlowSource slow;
    auto model = std::make_unique<DashboardModel>(pages.entries(kFour), slow.sources());
    model->reload();
    model.reset();
    // The loader ends after the model is gone; the pass must not touch it (ASan/valgrind catch
    // a write, and a crash ends the test).
    QTest::qWait(120);
    EXPECT_EQ(slow.started, 1);
}

TEST(DashboardModel, BadgesFromThePagesAfterEachPass)
{
    StandIns pages;
    DashboardModel model(pages.entries({S::Life, S::Trips, S::Today}));
    QSignalSpy spy(&model, &DashboardModel::badgesChanged);
    model.reload();
    EXPECT_TRUE(model.badges().isEmpty());
    EXPECT_EQ(spy.count(), 0);
    pages.lifeBadge = 2;
    pages.tripsBadge = 1;
    model.reload();
    EXPECT_EQ(model.badges().value("life").toMap(), (QVariantMap{{"count", 2}, {"alert", false}}));
    EXPECT_EQ(model.badges().value("trips").toMap(), (QVariantMap{{"count", 1}, {"alert", true}}));
    model.reload();
    EXPECT_EQ(spy.count(), 1); // the same badges again: no news
    pages.lifeBadge = 0;
    pages.tripsBadge = 0;
    model.reload();
    EXPECT_TRUE(model.badges().isEmpty());
}

} // namespace
} // namespace mivel
