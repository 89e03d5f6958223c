// The monitor over made-up snapshots: hour folding, the alert rules and their limits, the idle
// set; and its cadence over a synthetic /proc tree.
#include "monitor/macalertsettings.h"
#include "monitor/macmonitor.h"

#include "app/settingsstore.h"
#include "platform/freedesktopnotifications.h"
#include "proctree.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

struct Posted {
    QString key, title, body;
};

struct Rig {
    QTemporaryDir dir;
    SettingsStore settings{dir.path(), QStringLiteral("test")};
    MacHistory history{std::nullopt};
    QList<Posted> posted;
    QDateTime clock = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
    MacMonitor monitor{MacMonitor::Services{
        nullptr, &history, &settings,
        [this](const QString &k, const QString &t, const QString &b) { posted.append({k, t, b}); }, {}, {},
        [this] { return clock; }}};
};

AppUsage app(const QString &id, double cpu, std::uint64_t memory)
{
    AppUsage a;
    a.id = a.name = id;
    a.cpu = cpu;
    a.memory = memory;
    a.pids = {100};
    return a;
}

MacSnapshot snap(const QDateTime &at, QList<AppUsage> apps)
{
    MacSnapshot s;
    s.at = at;
    s.cpu = 0.5;
    s.memoryUsed = 1;
    s.memoryTotal = 4;
    s.apps = std::move(apps);
    return s;
}

} // namespace

TEST(MonitorAlerts, TenMinutesAtHighCpuGiveOneAlertOnTheTenthMinuteSample)
{
    Rig rig;
    const QDateTime t0 = rig.clock;
    for (int i = 0; i <= 9; ++i) {
        rig.monitor.take(snap(t0.addSecs(60 * i), {app(QStringLiteral("Encoder"), 85, 1)}));
        EXPECT_EQ(rig.posted.size(), i == 9 ? 1 : 0) << i;
    }
    ASSERT_EQ(rig.posted.size(), 1);
    EXPECT_EQ(rig.posted[0].key, QStringLiteral("cpu|Encoder"));
    EXPECT_EQ(rig.posted[0].title, QStringLiteral("Encoder has been using 85% CPU for 10 minutes"));
    rig.monitor.take(snap(t0.addSecs(600), {app(QStringLiteral("Encoder"), 85, 1)}));
    EXPECT_EQ(rig.posted.size(), 1); // once a day
}

TEST(MonitorAlerts, AnAppThatWentIdleGetsNoAlert)
{
    Rig rig;
    const QDateTime t0 = rig.clock;
    // Busy for the first part of ten minutes, then idle: no new points, the window still full of busy ones.
    for (int i = 0; i <= 8; ++i)
        rig.monitor.take(snap(t0.addSecs(60 * i), {app(QStringLiteral("Encoder"), 95, 1)}));
    rig.monitor.take(snap(t0.addSecs(60 * 9 + 30), {app(QStringLiteral("Encoder"), 0.2, 1)}));
    rig.monitor.take(snap(t0.addSecs(60 * 10), {app(QStringLiteral("Encoder"), 0.2, 1)}));
    EXPECT_TRUE(rig.posted.isEmpty());
}

TEST(MonitorAlerts, OneDipBelowEightyOrTheFrontAppStopIt)
{
    for (const bool front : {false, true}) {
        Rig rig;
        for (int i = 0; i <= 10; ++i) {
            MacSnapshot s = snap(rig.clock.addSecs(60 * i), {app(QStringLiteral("X"), !front && i == 5 ? 79 : 99, 1)});
            if (front)
                s.front = QStringLiteral("X");
            rig.monitor.take(s);
        }
        EXPECT_TRUE(rig.posted.isEmpty()) << front;
    }
}

TEST(MonitorAlerts, MemoryThatKeepsGrowing)
{
    struct Case {
        std::uint64_t from, to;
        bool dip;
        bool alert;
    };
    for (const Case c : {Case{2'000'000'000, 3'600'000'000, false, true}, Case{6'000'000'000, 7'600'000'000, false, false},
                         Case{2'000'000'000, 3'600'000'000, true, false}}) {
        Rig rig;
        for (int i = 0; i <= 13; ++i) {
            std::uint64_t memory = c.from + (c.to - c.from) * std::uint64_t(i) / 13;
            if (c.dip && i == 7)
                memory = memory * 8 / 10;
            rig.monitor.take(snap(rig.clock.addSecs(120 * i), {app(QStringLiteral("Leaky"), 0, memory)}));
        }
        EXPECT_EQ(!rig.posted.isEmpty(), c.alert) << c.from << " " << c.dip;
        if (c.alert) {
            EXPECT_EQ(rig.posted.last().title, QStringLiteral("Leaky's memory keeps growing"));
        }
    }
}

TEST(MonitorAlerts, ThreeADayAndTheSwitchTurnsThemOff)
{
    Rig rig;
    auto swapping = [](const QDateTime &at, int n) {
        MacSnapshot s = snap(at, {});
        for (int i = 0; i < n; ++i)
            s.apps.append(app(QStringLiteral("A%1").arg(i), 90, 1));
        s.pressure = MacSnapshot::Pressure::Critical;
        s.swapUsed = 6'000'000'001ULL;
        return s;
    };
    for (int i = 0; i <= 10; ++i)
        rig.monitor.take(swapping(rig.clock.addSecs(60 * i), 5));
    EXPECT_EQ(rig.posted.size(), 3);
    EXPECT_EQ(rig.posted.first().key, QStringLiteral("swap"));
    // The next day the count starts again.
    rig.clock = rig.clock.addDays(1);
    rig.monitor.take(swapping(rig.clock.addDays(0).addSecs(660), 5));
    EXPECT_GT(rig.posted.size(), 3);

    Rig off;
    off.settings.setValue(QStringLiteral("mac.alerts"), false);
    for (int i = 0; i <= 10; ++i)
        off.monitor.take(swapping(off.clock.addSecs(60 * i), 1));
    EXPECT_TRUE(off.posted.isEmpty());
    EXPECT_FALSE(off.monitor.trail().isEmpty()); // the trail still grows
    off.settings.setValue(QStringLiteral("mac.alerts"), true);
    off.monitor.take(swapping(off.clock.addSecs(660), 1));
    EXPECT_EQ(off.posted.size(), 2);
}

// The settings switch starts from what is stored (on unless a Boolean says off), writes a
// Boolean only when flipped, and the monitor follows from its next sample.
TEST(MonitorAlerts, TheSettingsSwitchStartsFromTheStoredValueAndWritesOnlyFlips)
{
    struct Case {
        const char *name;
        std::optional<QVariant> stored;
        bool shownOn;
    };
    const Case cases[] = {
        {"never set", std::nullopt, true},
        {"a text", QVariant(QStringLiteral("no")), true},
        {"a number", QVariant(0), true},
        {"off", QVariant(false), false},
        {"on", QVariant(true), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (c.stored)
            rig.settings.setValue(QStringLiteral("mac.alerts"), *c.stored);
        {
            MacAlertSettings view(rig.settings);
            EXPECT_EQ(view.on(), c.shownOn);
            view.setOn(c.shownOn); // no change: nothing written
        }
        EXPECT_EQ(rig.settings.object(QStringLiteral("mac.alerts")), c.stored) << "showing it wrote nothing";
        MacAlertSettings view(rig.settings);
        view.setOn(!c.shownOn);
        EXPECT_EQ(rig.settings.object(QStringLiteral("mac.alerts")), std::optional<QVariant>(QVariant(!c.shownOn)));
        EXPECT_EQ(rig.monitor.alertsEnabled(), !c.shownOn);
    }
}

TEST(MonitorAlerts, AppNamesInNoticesAreWrittenOutOnceOnTheWayToTheScreen)
{
    // The alert carries the name as it is, without its control characters and cut at 200; the
    // notifications layer writes out its markup characters for a server that reads markup.
    const QString name = QStringLiteral("<b>evil</b>\x07") + QString(300, u'x');
    const QString clean = (QStringLiteral("<b>evil</b>") + QString(300, u'x')).left(200);
    Rig rig;
    for (int i = 0; i <= 9; ++i)
        rig.monitor.take(snap(rig.clock.addSecs(60 * i), {app(name, 99, 1)}));
    ASSERT_EQ(rig.posted.size(), 1);
    EXPECT_EQ(rig.posted[0].title, clean + QStringLiteral(" has been using 99% CPU for 10 minutes"));

    MacSnapshot swapping = snap(rig.clock.addSecs(600), {app(name, 99, 1)});
    swapping.pressure = MacSnapshot::Pressure::Critical;
    swapping.swapUsed = 6'000'000'001ULL;
    rig.monitor.take(swapping);
    ASSERT_EQ(rig.posted.size(), 2);
    ASSERT_EQ(rig.posted[1].key, QStringLiteral("swap"));
    EXPECT_TRUE(rig.posted[1].body.contains(clean + QStringLiteral(" hold the most"))) << rig.posted[1].body.toStdString();
    const QString shown = noticeBody(rig.posted[1].body, {QStringLiteral("body-markup")});
    EXPECT_TRUE(shown.contains(QStringLiteral("&lt;b&gt;evil&lt;/b&gt;xxx"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("&amp;"))) << shown.toStdString();
}

TEST(MonitorHours, WeightsAndTheHourChange)
{
    Rig rig;
    const QDateTime nine = QDateTime(QDate(2026, 12, 16), QTime(9, 59, 0));
    rig.monitor.take(snap(nine, {app(QStringLiteral("A"), 50, 1)}));                       // first: 3 s
    rig.monitor.take(snap(nine.addSecs(58), {app(QStringLiteral("A"), 50, 1)}));           // 58 s
    rig.monitor.take(snap(nine.addSecs(60), {app(QStringLiteral("A"), 50, 60'000'000)})); // 10:00:00, 2 s
    ASSERT_EQ(rig.monitor.hours().size(), 1);
    const MacHour done = rig.monitor.hours().first();
    EXPECT_EQ(done.start, QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    EXPECT_EQ(done.samples, 2);
    ASSERT_EQ(done.apps.size(), 1);
    EXPECT_DOUBLE_EQ(done.apps[0].cpu, 0.5 * 3 + 0.5 * 58);
    const auto live = rig.monitor.liveHour();
    ASSERT_TRUE(live);
    EXPECT_DOUBLE_EQ(live->apps[0].cpu, 1.0);
    // Ten minutes later counts 120 seconds at most.
    rig.monitor.take(snap(nine.addSecs(660), {app(QStringLiteral("A"), 50, 1)}));
    EXPECT_DOUBLE_EQ(rig.monitor.liveHour()->apps[0].cpu, 1.0 + 60.0);
    EXPECT_EQ(rig.monitor.displayHours().size(), 2);
    // Below the thresholds an app isn't recorded.
    rig.monitor.take(snap(nine.addSecs(700), {app(QStringLiteral("Tiny"), 0.05, 50'000'000)}));
    EXPECT_EQ(rig.monitor.liveHour()->apps.size(), 1);
    rig.monitor.finishHour();
    rig.monitor.finishHour(); // once
    ASSERT_EQ(rig.monitor.hours().size(), 2);
    EXPECT_EQ(rig.monitor.hours().last().samples, 3);
}

// Each app's traffic and disk use over the hour: its rates times the seconds each sample
// stands for.
TEST(MonitorHours, TrafficAndDiskBytesAddUp)
{
    Rig rig;
    const QDateTime ten = QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0));
    AppUsage a = app(QStringLiteral("A"), 50, 1);
    a.netIn = 1000;
    a.netOut = 500;
    a.diskRead = 200;
    a.diskWrite = 100;
    a.energy = 4;
    rig.monitor.take(snap(ten, {a}));              // first: 3 s
    rig.monitor.take(snap(ten.addSecs(60), {a})); // 60 s
    const auto live = rig.monitor.liveHour();
    ASSERT_TRUE(live);
    ASSERT_EQ(live->apps.size(), 1);
    EXPECT_DOUBLE_EQ(live->apps[0].netBytes, 1500.0 * 63);
    EXPECT_DOUBLE_EQ(live->apps[0].diskBytes, 300.0 * 63);
    EXPECT_DOUBLE_EQ(live->apps[0].energy, 4.0 * 63);
}

TEST(MonitorIdle, IdleInBackground)
{
    const QDateTime t0 = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
    const QList<AppUsage> both{app(QStringLiteral("Idle"), 0.5, 1), app(QStringLiteral("Busy"), 0.5, 1)};
    QList<AppUsage> last = both;
    last.append(app(QStringLiteral("New"), 0, 1));
    QList<AppUsage> middle = both;
    middle[1].cpu = 1.0;
    EXPECT_TRUE(idleInBackground({snap(t0, both), snap(t0.addSecs(89), last)}).isEmpty());
    EXPECT_EQ(idleInBackground({snap(t0, both), snap(t0.addSecs(45), middle), snap(t0.addSecs(90), last)}),
              QSet<QString>{QStringLiteral("Idle")});
}

TEST(MonitorLoop, AWatcherGetsASampleAtOnceAndThenEveryPeriod)
{
    mivel::test::ProcTree tree;
    tree.write(QStringLiteral("proc/stat"), "cpu0 0 0 0 0\n");
    MacSampler::Sources sources;
    sources.proc = tree.proc();
    sources.sys = tree.sys();
    MacHistory history(std::nullopt);
    int samples = 0;
    MacMonitor monitor(MacMonitor::Services{std::make_shared<MacSampler>(sources), &history, nullptr, {}, {}, {}, {}, 0.6, 30});
    QObject::connect(&monitor, &MacMonitor::snapshotChanged, [&] { ++samples; });
    monitor.start();
    // Snapshots of an unchanging tree differ only in their time, so each one is published.
    ASSERT_TRUE(mivel::test::waitUntil([&] { return samples == 1; }));
    monitor.watch();
    ASSERT_TRUE(mivel::test::waitUntil([&] { return samples == 2; }, std::chrono::milliseconds(500)));
    ASSERT_TRUE(mivel::test::waitUntil([&] { return samples >= 4; }, std::chrono::seconds(3)));
    monitor.unwatch();
    monitor.unwatch();
    EXPECT_EQ(monitor.watchers(), 0);
    const int after = samples;
    QTest::qWait(1500);
    EXPECT_LE(samples, after + 1); // back to the long period within one pass
}
