// The /proc parsers over the kernel's real line forms and their edges, and the source against
// the real /proc of this machine (our own process, and `free -b` for memory).
#include "platform/procfs.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace mivel;

TEST(ProcParse, StatNameWithSpacesAndParenthesesEndsAtTheLastOne)
{
    const auto stat = parseProcStat("42 (my (odd) app) R 1 42 42 0 -1 4194560 10 0 0 0 700 300 0 0 20 0 3 0 12345 1 2 3\n");
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->comm, QStringLiteral("my (odd) app"));
    EXPECT_EQ(stat->state, 'R');
    EXPECT_EQ(stat->utime, 700u);
    EXPECT_EQ(stat->stime, 300u);
    EXPECT_EQ(stat->startTime, 12345u);
}

TEST(ProcParse, StatRefusesCutAndGarbledLines)
{
    for (const QByteArray &text : {QByteArray(""), QByteArray("42 (x"), QByteArray("42 (x) R 1 2 3"),
                                   QByteArray("42 (x) R 1 42 42 0 -1 flags 10 0 0 0 700 300 0 0 20 0 3 0 12345 1"),
                                   QByteArray("42 (x) RR 1 42 42 0 -1 1 10 0 0 0 700 300 0 0 20 0 3 0 12345 1")}) {
        EXPECT_FALSE(parseProcStat(text)) << text.constData();
    }
}

TEST(ProcParse, StatusCountsAnonymousAndSharedResidentMemory)
{
    const auto status = parseProcStatus("Name:\tfirefox\nUid:\t1000\t1000\t1000\t1000\nVmSize:\t 100 kB\n"
                                        "RssAnon:\t  2048 kB\nRssFile:\t 512 kB\nRssShmem:\t 1024 kB\n"
                                        "voluntary_ctxt_switches:\t77\n");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->rssAnon, 2048u * 1024);
    EXPECT_EQ(status->rssShmem, 1024u * 1024);
    EXPECT_EQ(status->uid, 1000u);
    EXPECT_EQ(status->voluntarySwitches, 77u);
    EXPECT_TRUE(status->hasVm);
    EXPECT_FALSE(parseProcStatus("garbage"));
}

TEST(ProcParse, CgroupNamesTheAppOfItsScope)
{
    struct Case {
        QByteArray text;
        std::optional<UnitPlace> want;
    };
    const QList<Case> cases{
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Terminal-4711.scope\n",
         UnitPlace{UnitPlace::Kind::App, QStringLiteral("org.gnome.Terminal")}},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-firefox\\x2desr-1234abcd.scope\n",
         UnitPlace{UnitPlace::Kind::App, QStringLiteral("firefox-esr")}},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.kde.konsole@9f8e.service\n",
         UnitPlace{UnitPlace::Kind::App, QStringLiteral("org.kde.konsole")}},
        {"0::/system.slice/cron.service\n", UnitPlace{UnitPlace::Kind::System, {}}},
        {"0::/init.scope\n", UnitPlace{UnitPlace::Kind::System, {}}},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", std::nullopt},
        {"12:cpu:/foo\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseCgroup(c.text), c.want) << c.text.constData();
}

TEST(ProcParse, KernelStatBusyLeavesIdleAndIowaitOut)
{
    const KernelStat stat = parseKernelStat("cpu  10 20 30 40 50 60 70 80 0 0\ncpu0 1 2 3 4 5 6 7 8 0 0\n"
                                            "cpu1 10 0 0 90 0 0 0 0\nintr 1\nbtime 1700000000\n");
    ASSERT_EQ(stat.cores.size(), 2);
    EXPECT_EQ(stat.cores[0].busy, 1u + 2 + 3 + 6 + 7 + 8);
    EXPECT_EQ(stat.cores[0].idle, 4u + 5);
    EXPECT_EQ(stat.bootTime, 1700000000);
}

TEST(ProcParse, NetDevSumsEveryInterfaceButLoopback)
{
    const QByteArray text = "Inter-|   Receive                                                |  Transmit\n"
                            " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets\n"
                            "    lo: 1000 10 0 0 0 0 0 0 1000 10 0 0 0 0 0 0\n"
                            "  eth0: 5000 50 0 0 0 0 0 0 7000 70 0 0 0 0 0 0\n"
                            " wlan0: 100 1 0 0 0 0 0 0 200 2 0 0 0 0 0 0\n";
    const auto totals = parseNetDev(text);
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->received, 5100u);
    EXPECT_EQ(totals->sent, 7200u);
}

TEST(ProcParse, ArpTableKeepsOnlyNeighboursThatAnswered)
{
    // As the kernel prints it: a complete row, an incomplete one (flags 0x0, zero address), a
    // permanent entry (0x6), a row with a malformed address and one with a bad IP.
    const QByteArray text = "IP address       HW type     Flags       HW address            Mask     Device\n"
                            "192.168.1.20     0x1         0x2         AA:BB:cc:dd:ee:01     *        wlan0\n"
                            "192.168.1.21     0x1         0x0         00:00:00:00:00:00     *        wlan0\n"
                            "10.0.0.7         0x1         0x6         aa:bb:cc:dd:ee:02     *        eth0\n"
                            "10.0.0.8         0x1         0x2         aa:bb:cc:dd:ee        *        eth0\n"
                            "10.0.0.300       0x1         0x2         aa:bb:cc:dd:ee:03     *        eth0\n"
                            "10.0.0.9         0x1         0x2\n";
    const QList<Neighbour> rows = parseArpTable(text);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (Neighbour{QStringLiteral("192.168.1.20"), QStringLiteral("aa:bb:cc:dd:ee:01"), QStringLiteral("wlan0")}));
    EXPECT_EQ(rows[1].address, QStringLiteral("10.0.0.7"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("arp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    EXPECT_EQ(neighbourMac(QStringLiteral("10.0.0.7"), file.fileName()), QStringLiteral("aa:bb:cc:dd:ee:02"));
    EXPECT_TRUE(neighbourMac(QStringLiteral("192.168.1.21"), file.fileName()).isEmpty());
    EXPECT_TRUE(neighbourMac(QStringLiteral("10.0.0.7"), dir.filePath(QStringLiteral("none"))).isEmpty());
}

TEST(ProcParse, PressureReadsTheTenSecondAverages)
{
    const auto psi = parsePressure("some avg10=12.50 avg60=1.00 avg300=0.10 total=1\nfull avg10=3.25 avg60=0 avg300=0 total=1\n");
    ASSERT_TRUE(psi);
    EXPECT_DOUBLE_EQ(psi->some10, 12.5);
    EXPECT_DOUBLE_EQ(psi->full10, 3.25);
    EXPECT_FALSE(parsePressure("some avg10=nan avg60=0\n"));
}

TEST(ProcReal, ReadsThisProcessAndMatchesFree)
{
    const ProcSource source(QStringLiteral("/proc"), QStringLiteral("/sys"));
    const auto self = source.process(::getpid());
    ASSERT_TRUE(self);
    EXPECT_TRUE(self->io.has_value());
    EXPECT_FALSE(self->exe.isEmpty());
    ASSERT_TRUE(self->status);
    EXPECT_GT(self->status->rssAnon, 0u);

    QProcess free;
    free.start(QStringLiteral("free"), {QStringLiteral("-b")});
    ASSERT_TRUE(free.waitForFinished(10000));
    const QList<QByteArray> lines = free.readAllStandardOutput().split('\n');
    ASSERT_GE(lines.size(), 2);
    const QList<QByteArray> mem = lines[1].simplified().split(' ');
    ASSERT_GE(mem.size(), 2);
    EXPECT_EQ(source.memInfo().total, mem[1].toULongLong());
    EXPECT_EQ(source.kernelStat().cores.size(), ::sysconf(_SC_NPROCESSORS_ONLN));
    EXPECT_GT(source.processes().size(), 1);
}
