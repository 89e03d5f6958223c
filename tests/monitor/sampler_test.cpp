// The sampler over synthetic /proc trees: rates from counter deltas, app grouping, the
// 12-process cap, the kernel entry, reused pids, other users' processes; and one real sample.
#include "monitor/appquit.h"
#include "monitor/macsampler.h"

#include "proctree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>

#include <unistd.h>

using namespace mivel;
using mivel::test::ProcTree;

namespace {

MacSampler::Sources sources(const ProcTree &tree)
{
    MacSampler::Sources s;
    s.proc = tree.proc();
    s.sys = tree.sys();
    s.ticksPerSecond = 100;
    return s;
}

const AppUsage *app(const MacSnapshot &s, const QString &id)
{
    for (const AppUsage &a : s.apps) {
        if (a.id == id)
            return &a;
    }
    return nullptr;
}

void cores(const ProcTree &tree, const QByteArray &lines)
{
    tree.write(QStringLiteral("proc/stat"), "cpu  0 0 0 0\n" + lines + "btime 1700000000\n");
}

} // namespace

TEST(Sampler, CpuComesFromTheChangeSinceTheLastSampleNotTheLifetime)
{
    ProcTree tree;
    cores(tree, "cpu0 100 0 0 100\ncpu1 100 0 0 100\n");
    // Busy for a long life, idle now: 100000 ticks so far.
    tree.process(10, QStringLiteral("editor"), 90000, 10000, 500, 1000, QStringLiteral("/usr/bin/editor"));
    MacSampler sampler(sources(tree));
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const MacSnapshot first = sampler.sample(t0);
    ASSERT_TRUE(app(first, QStringLiteral("editor")));
    EXPECT_EQ(app(first, QStringLiteral("editor"))->cpu, 0.0);
    EXPECT_TRUE(first.cores.isEmpty());
    EXPECT_EQ(first.cpu, 0.0);

    // 150 ticks in 3 seconds at 100 a second: 50 % of one core.
    tree.process(10, QStringLiteral("editor"), 90100, 10050, 500, 1000, QStringLiteral("/usr/bin/editor"));
    cores(tree, "cpu0 175 0 0 125\ncpu1 100 0 0 200\n");
    const MacSnapshot second = sampler.sample(t0.addSecs(3));
    EXPECT_DOUBLE_EQ(app(second, QStringLiteral("editor"))->cpu, 50.0);
    ASSERT_EQ(second.cores.size(), 2);
    EXPECT_DOUBLE_EQ(second.cores[0], 0.75);
    EXPECT_DOUBLE_EQ(second.cores[1], 0.0);
    EXPECT_DOUBLE_EQ(second.cpu, 0.375);
}

TEST(Sampler, ARatesIntervalIsAtLeastHalfASecond)
{
    ProcTree tree;
    cores(tree, "cpu0 0 0 0 0\n");
    tree.process(10, QStringLiteral("a"), 0, 0, 5, 10, QStringLiteral("/opt/a"));
    MacSampler sampler(sources(tree));
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    (void)sampler.sample(t0);
    tree.process(10, QStringLiteral("a"), 10, 0, 5, 10, QStringLiteral("/opt/a"));
    const MacSnapshot s = sampler.sample(t0.addMSecs(100));
    // 10 ticks = 0.1 s of CPU over 0.5 s (not 0.1 s).
    EXPECT_DOUBLE_EQ(app(s, QStringLiteral("a"))->cpu, 20.0);
}

TEST(Sampler, AReusedPidStartsFromZero)
{
    ProcTree tree;
    cores(tree, "cpu0 0 0 0 0\n");
    tree.process(10, QStringLiteral("old"), 100, 0, 5, 10, QStringLiteral("/opt/old"));
    MacSampler sampler(sources(tree));
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    (void)sampler.sample(t0);
    // Another process got pid 10 with a larger counter: not a rate of the old one.
    tree.process(10, QStringLiteral("new"), 5000, 0, 900, 10, QStringLiteral("/opt/new"));
    const MacSnapshot s = sampler.sample(t0.addSecs(3));
    EXPECT_EQ(app(s, QStringLiteral("new"))->cpu, 0.0);
}

TEST(Sampler, AnAppListsItsTwelveBusiestButCountsEveryProcess)
{
    ProcTree tree;
    cores(tree, "cpu0 0 0 0 0\n");
    const QByteArray scope = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.example.Browser-77.scope\n";
    for (int i = 0; i < 20; ++i)
        tree.process(100 + i, QStringLiteral("browser"), 0, 0, 7, 1000, QStringLiteral("/usr/lib/browser/browser"), true, scope);
    MacSampler sampler(sources(tree));
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    (void)sampler.sample(t0);
    for (int i = 0; i < 20; ++i)
        tree.process(100 + i, QStringLiteral("browser"), 3 * (i + 1), 0, 7, 1000, QStringLiteral("/usr/lib/browser/browser"), true, scope);
    const MacSnapshot s = sampler.sample(t0.addSecs(3));
    const AppUsage *browser = app(s, QStringLiteral("org.example.Browser"));
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->pids.size(), 20);
    EXPECT_EQ(browser->processes.size(), 12);
    EXPECT_EQ(browser->processes.first().pid, 119); // the busiest first
    EXPECT_EQ(browser->memory, 20u * 1000 * 1024);
    // (1+2+…+20) × 3 ticks over 3 s at 100 a second.
    EXPECT_NEAR(browser->cpu, 210.0, 1e-9);
    EXPECT_EQ(browser->bundlePath, QStringLiteral("org.example.Browser"));
}

TEST(Sampler, KernelThreadsFormOneKernelEntryAndOtherUsersProcessesStayCounted)
{
    ProcTree tree;
    cores(tree, "cpu0 0 0 0 0\n");
    tree.process(2, QStringLiteral("kthreadd"), 0, 0, 1, 0, {}, false, {}, true);
    tree.process(3, QStringLiteral("kworker/0:1"), 0, 0, 1, 0, {}, false, {}, true);
    // Another user's daemon: no exe link, no io, but stat and status read.
    tree.process(50, QStringLiteral("rootd"), 0, 0, 2, 5000, {}, false);
    tree.process(51, QStringLiteral("sshd"), 0, 0, 2, 100, QStringLiteral("/usr/sbin/sshd"), true, "0::/system.slice/ssh.service\n");
    MacSampler sampler(sources(tree));
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    (void)sampler.sample(t0);
    tree.process(3, QStringLiteral("kworker/0:1"), 30, 0, 1, 0, {}, false, {}, true);
    tree.process(50, QStringLiteral("rootd"), 60, 0, 2, 5000, {}, false);
    const MacSnapshot s = sampler.sample(t0.addSecs(3));
    const AppUsage *kernel = app(s, QStringLiteral("kernel_task"));
    ASSERT_TRUE(kernel);
    // The bucket keeps its id; the name drawn is the Linux one.
    EXPECT_EQ(kernel->name, QStringLiteral("Kernel threads"));
    EXPECT_EQ(kernel->pids, QList<std::int32_t>{0});
    EXPECT_TRUE(kernel->system);
    EXPECT_DOUBLE_EQ(kernel->cpu, 10.0);
    const AppUsage *root = app(s, QStringLiteral("rootd"));
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->system);
    EXPECT_DOUBLE_EQ(root->cpu, 20.0);
    EXPECT_EQ(root->memory, 5000u * 1024);
    ASSERT_TRUE(app(s, QStringLiteral("system")));
    EXPECT_EQ(app(s, QStringLiteral("system"))->pids, QList<std::int32_t>{51});
    EXPECT_EQ(s.apps.first().id, QStringLiteral("rootd")); // busiest first
}

// Only the user's own processes make up an app: another user's python3.11 never joins the
// user's, and every other user's process is one "Other users" entry that can't be quit.
TEST(Sampler, OtherUsersProcessesAreNeverGroupedWithTheUsersOwn)
{
    ProcTree tree;
    cores(tree, "cpu0 0 0 0 0\n");
    const QString python = QStringLiteral("/usr/bin/python3.11");
    tree.process(60, QStringLiteral("python3.11"), 0, 0, 2, 100, python);
    tree.process(61, QStringLiteral("python3.11"), 0, 0, 2, 100, python);
    tree.process(70, QStringLiteral("python3.11"), 0, 0, 2, 300, python, false, {}, false, 1001);
    tree.process(71, QStringLiteral("Xorg"), 0, 0, 2, 300, QStringLiteral("/usr/lib/xorg/Xorg"), false, {}, false, 0);
    tree.process(72, QStringLiteral("maps"), 0, 0, 2, 300, QStringLiteral("/app/bin/maps"), false,
                 "0::/user.slice/user-1001.slice/user@1001.service/app.slice/app-gnome-org.gnome.Maps-5.scope\n", false, 1001);
    MacSampler::Sources own = sources(tree);
    own.user = 1000;
    MacSampler sampler(own);
    const MacSnapshot s = sampler.sample(QDateTime::fromSecsSinceEpoch(1'800'000'000));
    const AppUsage *mine = app(s, QStringLiteral("python3.11"));
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->pids, (QList<std::int32_t>{60, 61}));
    const AppUsage *others = app(s, QStringLiteral("other-users"));
    ASSERT_TRUE(others);
    EXPECT_EQ(others->name, QStringLiteral("Other users"));
    QList<std::int32_t> pids = others->pids;
    std::sort(pids.begin(), pids.end());
    EXPECT_EQ(pids, (QList<std::int32_t>{70, 71, 72}));
    EXPECT_FALSE(app(s, QStringLiteral("org.gnome.Maps")));
    EXPECT_FALSE(app(s, QStringLiteral("Xorg")));
    EXPECT_FALSE(canQuit(*others));
    EXPECT_TRUE(canQuit(*mine));
}

TEST(Sampler, AChangedProcessorCountGivesNoCoreFigures)
{
    ProcTree tree;
    cores(tree, "cpu0 0 0 0 0\ncpu1 0 0 0 0\n");
    MacSampler sampler(sources(tree));
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    (void)sampler.sample(t0);
    cores(tree, "cpu0 10 0 0 10\n");
    const MacSnapshot s = sampler.sample(t0.addSecs(3));
    EXPECT_TRUE(s.cores.isEmpty());
    EXPECT_EQ(s.cpu, 0.0);
}

TEST(Sampler, MachineReadingsFromMeminfoThermalAndGpu)
{
    ProcTree tree;
    cores(tree, "cpu0 0 0 0 0\n");
    tree.write(QStringLiteral("proc/meminfo"), "MemTotal: 1000 kB\nMemAvailable: 40 kB\nSwapTotal: 500 kB\nSwapFree: 100 kB\nZswap: 8 kB\n");
    tree.write(QStringLiteral("sys/class/thermal/thermal_zone0/temp"), "91000\n");
    tree.write(QStringLiteral("sys/class/thermal/thermal_zone0/trip_point_0_type"), "passive\n");
    tree.write(QStringLiteral("sys/class/thermal/thermal_zone0/trip_point_0_temp"), "90000\n");
    tree.write(QStringLiteral("sys/class/thermal/thermal_zone0/trip_point_1_type"), "critical\n");
    tree.write(QStringLiteral("sys/class/thermal/thermal_zone0/trip_point_1_temp"), "105000\n");
    tree.write(QStringLiteral("sys/class/drm/card0/device/gpu_busy_percent"), "30\n");
    tree.write(QStringLiteral("sys/class/drm/card1/device/gpu_busy_percent"), "70\n");
    tree.write(QStringLiteral("proc/vmstat"), "pswpin 10\npswpout 20\n");
    MacSampler sampler(sources(tree));
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const MacSnapshot first = sampler.sample(t0);
    EXPECT_EQ(first.memoryTotal, 1000u * 1024);
    EXPECT_EQ(first.memoryUsed, 960u * 1024);
    EXPECT_EQ(first.swapUsed, 400u * 1024);
    EXPECT_EQ(first.compressed, 8u * 1024);
    EXPECT_EQ(first.thermal, Thermal::Serious);
    ASSERT_TRUE(first.gpu);
    EXPECT_DOUBLE_EQ(*first.gpu, 0.7);
    // No PSI: 4 % available is a warning until pages go out to swap.
    EXPECT_EQ(first.pressure, MacSnapshot::Pressure::Warning);
    tree.write(QStringLiteral("proc/vmstat"), "pswpin 10\npswpout 90\n");
    EXPECT_EQ(sampler.sample(t0.addSecs(3)).pressure, MacSnapshot::Pressure::Critical);
    tree.write(QStringLiteral("proc/pressure/memory"), "some avg10=0.00 avg60=0 avg300=0 total=0\nfull avg10=0.00 avg60=0 avg300=0 total=0\n");
    EXPECT_EQ(sampler.sample(t0.addSecs(6)).pressure, MacSnapshot::Pressure::Normal);
}

TEST(Sampler, HoldsFromLogindAreReadAtMostEveryThirtySeconds)
{
    ProcTree tree;
    int reads = 0;
    MacSampler::Sources s = sources(tree);
    s.inhibitors = [&]() -> std::optional<QList<Inhibitor>> {
        ++reads;
        return QList<Inhibitor>{{QStringLiteral("sleep:idle"), QStringLiteral("Videos"), QStringLiteral("Playing"),
                                 QStringLiteral("block"), 1000, 77},
                                {QStringLiteral("handle-lid-switch"), QStringLiteral("gsd"), QStringLiteral("x"),
                                 QStringLiteral("block"), 1000, 78}};
    };
    MacSampler sampler(s);
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const MacSnapshot a = sampler.sample(t0);
    ASSERT_EQ(a.awake.size(), 1);
    EXPECT_EQ(a.awake[0].kind, QStringLiteral("PreventSystemSleep"));
    EXPECT_EQ(a.awake[0].held, QStringLiteral("00:00:00"));
    (void)sampler.sample(t0.addSecs(30));
    EXPECT_EQ(reads, 1);
    const MacSnapshot c = sampler.sample(t0.addSecs(95));
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(c.awake[0].held, QStringLiteral("00:01:35"));
    EXPECT_EQ(c.awake[0].id(), a.awake[0].id());
}

TEST(SamplerReal, TwoSamplesOfThisComputer)
{
    MacSampler sampler(MacSampler::systemSources());
    const QDateTime t0 = QDateTime::currentDateTime();
    (void)sampler.sample(t0);
    const MacSnapshot s = sampler.sample(t0.addSecs(1));
    EXPECT_FALSE(s.apps.isEmpty());
    EXPECT_FALSE(s.cores.isEmpty());
    EXPECT_GT(s.memoryTotal, 0u);
    EXPECT_GT(s.diskTotal, 0);
    for (const AppUsage &a : s.apps) {
        EXPECT_TRUE(std::isfinite(a.cpu));
        EXPECT_LE(a.processes.size(), 12);
    }
}

// A program run from a sealed memory file is named by its command line, not by the memory
// file's name; with no command line to read, by its comm.
TEST(Sampler, AProgramRunFromAMemoryFileIsNamedByItsCommandLine)
{
    struct Case {
        const char *what;
        QString exe;
        QByteArray cmdline; // none written when empty
        QString name;
    };
    const Case cases[] = {
        {"memfd with a command line", QStringLiteral("/memfd:sealed-a9aca18e76d8 (deleted)"), QByteArray("/usr/lib/helper/sandboxd\0--type=x\0", 33), QStringLiteral("sandboxd")},
        {"memfd, bare argv0", QStringLiteral("/memfd:sealed-a9aca18e76d8 (deleted)"), QByteArray("sandboxd\0", 9), QStringLiteral("sandboxd")},
        {"memfd, no command line", QStringLiteral("/memfd:sealed-a9aca18e76d8 (deleted)"), {}, QStringLiteral("sandbox-comm")},
        {"memfd, argv0 is the memory file", QStringLiteral("/memfd:runc (deleted)"), QByteArray("/memfd:runc\0init\0", 17), QStringLiteral("sandbox-comm")},
        {"an ordinary file", QStringLiteral("/usr/bin/editor"), QByteArray("other-name\0", 11), QStringLiteral("editor")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProcTree tree;
        cores(tree, "cpu0 0 0 0 0\n");
        tree.process(70, QStringLiteral("sandbox-comm"), 0, 0, 3, 100, c.exe);
        if (!c.cmdline.isEmpty())
            tree.write(QStringLiteral("proc/70/cmdline"), c.cmdline);
        MacSampler sampler(sources(tree));
        const MacSnapshot s = sampler.sample(QDateTime::fromSecsSinceEpoch(1'800'000'000));
        const AppUsage *named = app(s, c.name);
        ASSERT_TRUE(named);
        EXPECT_EQ(named->name, c.name);
        for (const AppUsage &a : s.apps)
            EXPECT_FALSE(a.name.startsWith(QStringLiteral("memfd:"))) << a.name.toStdString();
    }
}

// An app's network rate is what its processes' TCP connections carried since the previous
// sample: a connection shared by a parent and its child counts once, a connection opened since
// counts whole, one that closed counts nothing, one to this computer itself not at all, and
// without a previous reading nothing is a rate.
TEST(Sampler, AnAppsNetworkIsItsConnectionsTrafficSinceTheLastSample)
{
    ProcTree tree;
    cores(tree, "cpu0 0 0 0 0\n");
    tree.process(10, QStringLiteral("browser"), 0, 0, 5, 10, QStringLiteral("/usr/bin/browser"));
    tree.process(11, QStringLiteral("browser"), 0, 0, 6, 10, QStringLiteral("/usr/bin/browser"));
    tree.process(20, QStringLiteral("mailer"), 0, 0, 7, 10, QStringLiteral("/usr/bin/mailer"));
    const auto fd = [&](int pid, int number, const QByteArray &target) {
        const QString dir = tree.proc() + QStringLiteral("/%1/fd").arg(pid);
        QDir().mkpath(dir);
        QFile::remove(dir + QLatin1Char('/') + QString::number(number));
        ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(dir + QLatin1Char('/') + QString::number(number)).constData()), 0);
    };
    fd(10, 3, "socket:[500]");
    fd(10, 4, "/home/me/file");
    fd(11, 5, "socket:[500]"); // inherited from the parent
    fd(11, 6, "socket:[501]");
    fd(20, 3, "socket:[600]");
    fd(20, 4, "pipe:[700]");
    fd(20, 5, "socket:[800]"); // to a server on this computer
    QHash<std::uint64_t, TcpTraffic> now{{500, {1000, 100}}, {501, {0, 0}}, {600, {50, 50}}, {800, {0, 0, true}}, {900, {1, 1}}};
    MacSampler::Sources s = sources(tree);
    bool answers = true;
    s.tcpTraffic = [&]() -> std::optional<QHash<std::uint64_t, TcpTraffic>> {
        if (!answers)
            return std::nullopt;
        return now;
    };
    MacSampler sampler(s);
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const MacSnapshot first = sampler.sample(t0);
    EXPECT_EQ(app(first, QStringLiteral("browser"))->netIn, 0.0);

    // Two seconds on: 500 carried 4000 in and 200 out more, 501 8000 in, 600 closed and
    // 601 opened with 2000 out in all.
    now = {{500, {5000, 300}}, {501, {8000, 0}}, {601, {0, 2000}}, {800, {70000, 70000, true}}, {900, {1, 1}}};
    fd(20, 3, "socket:[601]");
    const MacSnapshot second = sampler.sample(t0.addSecs(2));
    const AppUsage *browser = app(second, QStringLiteral("browser"));
    ASSERT_TRUE(browser);
    EXPECT_DOUBLE_EQ(browser->netIn, (4000.0 + 8000.0) / 2);
    EXPECT_DOUBLE_EQ(browser->netOut, 200.0 / 2);
    const AppUsage *mailer = app(second, QStringLiteral("mailer"));
    EXPECT_DOUBLE_EQ(mailer->netIn, 0.0);
    EXPECT_DOUBLE_EQ(mailer->netOut, 2000.0 / 2);

    // A sample without the kernel's answer, then one with it: no burst of whole totals.
    answers = false;
    const MacSnapshot blind = sampler.sample(t0.addSecs(4));
    EXPECT_EQ(app(blind, QStringLiteral("browser"))->netIn, 0.0);
    answers = true;
    const MacSnapshot after = sampler.sample(t0.addSecs(6));
    EXPECT_EQ(app(after, QStringLiteral("browser"))->netIn, 0.0);
    EXPECT_EQ(app(after, QStringLiteral("mailer"))->netOut, 0.0);
}
