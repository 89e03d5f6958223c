// The areas' background refreshes on the scheduler's minute: each on its own clock (in memory,
// or a stamp in a real settings store that carries across restarts), the stamp written before
// the run, a second start while a run is under way turned away (also past its time-out), the
// steps' order and their place among the minute's checks.
#include "app/settingsstore.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "platform/fakedesktopnotifications.h"
#include "proactive/notices.h"
#include "proactive/notifier.h"
#include "proactive/proactive.h"
#include "proactive/refreshes.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <memory>

using namespace mivel;
using namespace std::chrono_literals;

namespace {

const bool kRome = [] {
    qputenv("TZ", "Europe/Rome");
    ::tzset();
    return true;
}();

QDateTime at(int h, int min, int s = 0, int day = 15)
{
    return QDateTime(QDate(2026, 6, day), QTime(h, min, s));
}

// A run that ends when its gate opens (or at once when there is none).
class Gate : public QObject
{
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

struct Runs {
    QStringList order;
    QList<QDateTime> moments;
    Gate *gate = nullptr; // while set, runs wait for it

    QCoro::Task<void> run(QString name, QDateTime now)
    {
        order << name;
        moments << now;
        if (Gate *g = gate)
            co_await qCoro(g, &Gate::opened);
    }
};

AreaRefresh refresh(Runs &runs, const char *name, int step, std::chrono::seconds every, const char *stamp = "",
                    std::chrono::seconds timeOut = 3600s)
{
    AreaRefresh r;
    r.name = QString::fromLatin1(name);
    r.step = step;
    r.every = every;
    r.stampKey = QString::fromLatin1(stamp);
    r.timeOut = timeOut;
    r.run = [&runs, name = r.name](QDateTime now) { return runs.run(name, now); };
    return r;
}

class RefreshClocks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kRome);
        settings = std::make_unique<SettingsStore>(dir.path(), QStringLiteral("test"));
    }
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    Runs runs;
};

} // namespace

TEST_F(RefreshClocks, EachRunsOnItsOwnClockFromTheFirstMinute)
{
    Refreshes refreshes(*settings);
    refreshes.use({refresh(runs, "life", 16, 600s), refresh(runs, "mail", 1, 0s),
                   refresh(runs, "subscriptions", 3, 21600s, "subscriptions.lastLook")});
    struct Minute {
        QDateTime now;
        QStringList started;
    } minutes[] = {
        {at(10, 1), {"mail", "subscriptions", "life"}},
        {at(10, 2), {"mail"}},
        {at(10, 11), {"mail"}},         // 600 s exactly after the life run: not yet
        {at(10, 11, 1), {"mail", "life"}},
        {at(16, 1), {"mail", "life"}}, // 21600 s exactly after the look: not yet
        {at(16, 2), {"mail", "subscriptions"}},
    };
    for (const Minute &m : minutes)
        EXPECT_EQ(refreshes.startDue(m.now, INT_MIN, INT_MAX), m.started) << m.now.toString().toStdString();
}

TEST_F(RefreshClocks, AStampIsWrittenFirstAndCarriesAcrossARestart)
{
    {
        Refreshes refreshes(*settings);
        AreaRefresh look = refresh(runs, "subscriptions", 3, 21600s, "subscriptions.lastLook");
        // The run sees its stamp already written, so a failing one waits its full interval.
        look.run = [this](QDateTime now) -> QCoro::Task<void> {
            EXPECT_EQ(settings->object(QStringLiteral("subscriptions.lastLook")), QVariant(now));
            co_return;
        };
        refreshes.use({look});
        EXPECT_EQ(refreshes.startDue(at(10, 0), INT_MIN, INT_MAX).size(), 1);
    }
    // A new run of the app two hours later: the look waits for its six hours.
    Refreshes again(*settings);
    again.use({refresh(runs, "subscriptions", 3, 21600s, "subscriptions.lastLook"),
               refresh(runs, "life", 16, 600s)});
    EXPECT_EQ(again.startDue(at(12, 0), INT_MIN, INT_MAX), QStringList{QStringLiteral("life")});
    EXPECT_EQ(again.startDue(at(16, 0, 1), INT_MIN, INT_MAX),
              (QStringList{QStringLiteral("subscriptions"), QStringLiteral("life")}));
}

// A held refresh (the promises' on a locked screen) neither runs nor writes a start, so it runs
// on the first minute after the hold ends rather than a whole interval later.
TEST_F(RefreshClocks, AHeldRefreshWritesNoStartAndRunsOnceTheHoldEnds)
{
    bool held = true;
    Refreshes refreshes(*settings);
    AreaRefresh kept = refresh(runs, "kept", 13, 1200s, "kept.lastLook");
    kept.heldBack = [&held] { return held; };
    AreaRefresh memory = refresh(runs, "memory", 13, 1200s);
    memory.heldBack = [&held] { return held; };
    refreshes.use({kept, memory, refresh(runs, "life", 16, 600s)});
    EXPECT_EQ(refreshes.startDue(at(10, 0), INT_MIN, INT_MAX), QStringList{QStringLiteral("life")});
    EXPECT_EQ(settings->object(QStringLiteral("kept.lastLook")), std::nullopt);
    held = false;
    EXPECT_EQ(refreshes.startDue(at(10, 1), INT_MIN, INT_MAX), (QStringList{QStringLiteral("kept"), QStringLiteral("memory")}));
    EXPECT_EQ(settings->object(QStringLiteral("kept.lastLook")), QVariant(at(10, 1)));
    // Held again once its interval is up, it waits for the hold alone.
    held = true;
    EXPECT_TRUE(refreshes.startDue(at(10, 30), 13, 13).isEmpty());
    held = false;
    EXPECT_EQ(refreshes.startDue(at(10, 30), 13, 13), (QStringList{QStringLiteral("kept"), QStringLiteral("memory")}));
}

TEST_F(RefreshClocks, IntervalsAreRealSecondsAcrossBothDaylightSavingChanges)
{
    Refreshes refreshes(*settings);
    refreshes.use({refresh(runs, "subscriptions", 3, 21600s, "subscriptions.lastLook")});
    // Autumn: 00:30 summer time, and the hour from 02:00 comes twice; six hours later it is
    // 05:30 on the wall.
    const QDateTime autumn(QDate(2026, 10, 25), QTime(0, 30));
    ASSERT_EQ(refreshes.startDue(autumn, INT_MIN, INT_MAX).size(), 1);
    EXPECT_TRUE(refreshes.startDue(QDateTime(QDate(2026, 10, 25), QTime(5, 30)), INT_MIN, INT_MAX).isEmpty());
    EXPECT_EQ(refreshes.startDue(QDateTime(QDate(2026, 10, 25), QTime(5, 30, 1)), INT_MIN, INT_MAX).size(), 1);
    // Spring: 23:00, and the hour from 02:00 never comes; six hours later it is 06:00.
    const QDateTime spring(QDate(2027, 3, 27), QTime(23, 0));
    ASSERT_EQ(refreshes.startDue(spring, INT_MIN, INT_MAX).size(), 1);
    EXPECT_TRUE(refreshes.startDue(QDateTime(QDate(2027, 3, 28), QTime(6, 0)), INT_MIN, INT_MAX).isEmpty());
    EXPECT_EQ(refreshes.startDue(QDateTime(QDate(2027, 3, 28), QTime(6, 0, 1)), INT_MIN, INT_MAX).size(), 1);
}

TEST_F(RefreshClocks, AStampAheadOfTheClockOrOfAnotherTypeHoldsNothingBack)
{
    Refreshes refreshes(*settings);
    refreshes.use({refresh(runs, "subscriptions", 3, 21600s, "subscriptions.lastLook")});
    // The clock was set back a year after a look.
    settings->setValue(QStringLiteral("subscriptions.lastLook"), at(10, 0).addYears(1));
    EXPECT_EQ(refreshes.startDue(at(10, 0), INT_MIN, INT_MAX).size(), 1);
    EXPECT_EQ(settings->object(QStringLiteral("subscriptions.lastLook")), QVariant(at(10, 0)));
    settings->setValue(QStringLiteral("subscriptions.lastLook"), QStringLiteral("yesterday"));
    EXPECT_EQ(refreshes.startDue(at(10, 1), INT_MIN, INT_MAX).size(), 1);
}

TEST_F(RefreshClocks, ASecondStartWhileOneRunsIsANoOpEvenPastItsTimeOut)
{
    Gate gate;
    runs.gate = &gate;
    Refreshes refreshes(*settings);
    refreshes.use({refresh(runs, "mail", 1, 0s, "", 1800s)});
    EXPECT_EQ(refreshes.startDue(at(10, 0), INT_MIN, INT_MAX).size(), 1);
    EXPECT_TRUE(refreshes.running(QStringLiteral("mail")));
    for (int minute = 1; minute < 30; ++minute)
        EXPECT_TRUE(refreshes.startDue(at(10, minute), INT_MIN, INT_MAX).isEmpty()) << minute;
    // Past its time-out the run is waited for: hung runs never pile up beside each other.
    for (int minute = 30; minute < 120; ++minute)
        EXPECT_TRUE(refreshes.startDue(at(10, minute % 60, 0, 15 + minute / 60), INT_MIN, INT_MAX).isEmpty()) << minute;
    EXPECT_EQ(runs.order.size(), 1);
    // once it ends, the next start goes
    runs.gate = nullptr;
    gate.open();
    ASSERT_TRUE(test::waitUntil([&] { return !refreshes.running(QStringLiteral("mail")); }));
    EXPECT_EQ(refreshes.startDue(at(12, 1, 0, 16), INT_MIN, INT_MAX).size(), 1);
    EXPECT_EQ(runs.order.size(), 2);
}

TEST_F(RefreshClocks, AClockSetBackWhileARunIsUnderWayStartsNoSecondRun)
{
    Gate gate;
    runs.gate = &gate;
    Refreshes refreshes(*settings);
    refreshes.use({refresh(runs, "life", 16, 0s, "", 900s)});
    ASSERT_EQ(refreshes.startDue(at(10, 0), INT_MIN, INT_MAX).size(), 1);
    EXPECT_TRUE(refreshes.startDue(at(9, 0), INT_MIN, INT_MAX).isEmpty());
    EXPECT_EQ(runs.order.size(), 1);
    runs.gate = nullptr;
    gate.open();
    ASSERT_TRUE(test::waitUntil([&] { return !refreshes.running(QStringLiteral("life")); }));
}

TEST_F(RefreshClocks, TheMinuteStartsTheEarlyRefreshesBeforeItsChecksAndTheLateOnesAfter)
{
    FakeDesktopNotifications desktop;
    UndoJournal journal{std::nullopt};
    Undoer undoer{journal, Undoer::Services{}};
    Notifier notifier{desktop, journal, undoer, [] { return false; }};
    Notices notices(*settings, [&](const Notice &n, Notices::Shown shown) {
        notifier.tell(n.title, n.body, n.prompt, std::move(shown));
    });
    Refreshes refreshes(*settings);
    refreshes.use({refresh(runs, "life", 16, 600s), refresh(runs, "mail", 1, 0s)});
    Proactive::Parts parts{*settings, notices, notifier};
    parts.refreshes = &refreshes;
    parts.planClashes = [this](QDateTime now) -> QCoro::Task<QList<PlanClash>> {
        runs.order << QStringLiteral("clashes");
        runs.moments << now;
        co_return {};
    };
    Proactive proactive(std::move(parts));
    proactive.tick(at(10, 5));
    EXPECT_EQ(runs.order, (QStringList{QStringLiteral("mail"), QStringLiteral("clashes"), QStringLiteral("life")}));
    for (const QDateTime &moment : runs.moments)
        EXPECT_EQ(moment, at(10, 5));
}

#include "refreshes_test.moc"
