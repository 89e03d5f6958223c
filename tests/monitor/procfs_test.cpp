// The /proc parsers over the kernel's real line forms and their edges, and the source against
// the real /proc of this machine (our own process, and `free -b` for memory).
#include "platform/procfs.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

namespace {

// One socket-diagnostics message as the kernel sends it: the inet_diag_msg, then an
// INET_DIAG_INFO attribute of `infoBytes` bytes with bytes_acked and bytes_received filled in.
QByteArray diagMessage(std::uint32_t seq, std::uint8_t family, std::array<std::uint32_t, 4> peer, std::uint32_t inode,
                       std::uint64_t acked, std::uint64_t received, int infoBytes = 232,
                       std::array<std::uint32_t, 4> own = {htonl(0xC0000202), 0, 0, 0})
{
    QByteArray msg(72, '\0');
    msg[0] = char(family);
    msg[1] = 1; // established
    std::memcpy(msg.data() + 8, own.data(), 16);
    std::memcpy(msg.data() + 24, peer.data(), 16);
    std::memcpy(msg.data() + 68, &inode, 4);
    QByteArray info(infoBytes, '\0');
    if (infoBytes >= 136) {
        std::memcpy(info.data() + 120, &acked, 8);
        std::memcpy(info.data() + 128, &received, 8);
    }
    QByteArray attribute(4, '\0');
    const std::uint16_t length = std::uint16_t(4 + infoBytes);
    const std::uint16_t type = 2; // INET_DIAG_INFO
    std::memcpy(attribute.data(), &length, 2);
    std::memcpy(attribute.data() + 2, &type, 2);
    attribute += info;
    while (attribute.size() % 4)
        attribute += '\0';
    const QByteArray body = msg + attribute;
    QByteArray header(16, '\0');
    const std::uint32_t total = std::uint32_t(16 + body.size());
    const std::uint16_t kind = 20; // SOCK_DIAG_BY_FAMILY
    std::memcpy(header.data(), &total, 4);
    std::memcpy(header.data() + 4, &kind, 2);
    std::memcpy(header.data() + 8, &seq, 4);
    return header + body;
}

QByteArray diagDone(std::uint32_t seq)
{
    QByteArray done(20, '\0');
    const std::uint32_t total = 20;
    const std::uint16_t kind = 3; // NLMSG_DONE
    std::memcpy(done.data(), &total, 4);
    std::memcpy(done.data() + 4, &kind, 2);
    std::memcpy(done.data() + 8, &seq, 4);
    return done;
}

} // namespace

// Connections are read with their counters, those whose other end is on this computer (a
// loopback peer, or the connection's own address) marked local; connections without an inode and
// a tcp_info too short to hold the counters are left out.
TEST(ProcParse, TcpTrafficReadsEachConnectionAndKnowsLocalOnes)
{
    const auto be = [](std::uint32_t v) { return htonl(v); };
    const std::array<std::uint32_t, 4> own4{be(0xC0000202), 0, 0, 0};
    const std::array<std::uint32_t, 4> own6{be(0x20010DB8), 0, 0, be(2)};
    struct Case {
        const char *what;
        std::uint8_t family;
        std::array<std::uint32_t, 4> own, peer;
        std::uint32_t inode;
        int infoBytes;
        bool kept, local;
    } cases[] = {
        {"IPv4 peer", AF_INET, own4, {be(0xC6336401), 0, 0, 0}, 11, 232, true, false},
        {"IPv4 loopback", AF_INET, {be(0x7F000001), 0, 0, 0}, {be(0x7F000001), 0, 0, 0}, 12, 232, true, true},
        {"IPv4 loopback, another address", AF_INET, own4, {be(0x7F0000FE), 0, 0, 0}, 13, 232, true, true},
        {"IPv4, this computer's own address", AF_INET, own4, own4, 23, 232, true, true},
        {"IPv6 peer", AF_INET6, own6, {be(0x20010DB8), 0, 0, be(1)}, 14, 232, true, false},
        {"IPv6 loopback", AF_INET6, own6, {0, 0, 0, be(1)}, 15, 232, true, true},
        {"IPv6, this computer's own address", AF_INET6, own6, own6, 24, 232, true, true},
        {"IPv4 loopback mapped into IPv6", AF_INET6, own6, {0, 0, be(0xFFFF), be(0x7F000001)}, 16, 232, true, true},
        {"IPv4 peer mapped into IPv6", AF_INET6, own6, {0, 0, be(0xFFFF), be(0xC6336401)}, 17, 232, true, false},
        {"no inode", AF_INET, own4, {be(0xC6336401), 0, 0, 0}, 0, 232, false, false},
        {"an old kernel's short tcp_info", AF_INET, own4, {be(0xC6336401), 0, 0, 0}, 18, 104, false, false},
        {"exactly long enough", AF_INET, own4, {be(0xC6336401), 0, 0, 0}, 19, 136, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray buffer = diagMessage(7, c.family, c.peer, c.inode, 5000, 9000, c.infoBytes, c.own) + diagDone(7);
        QHash<std::uint64_t, TcpTraffic> out;
        EXPECT_EQ(readTcpTraffic(buffer.constData(), int(buffer.size()), 7, out), DiagRead::Done);
        EXPECT_EQ(out.contains(c.inode), c.kept);
        if (c.kept)
            EXPECT_EQ(out.value(c.inode), (TcpTraffic{9000, 5000, c.local}));
    }
    // A dump goes on until its own DONE; another dump's messages are not its own; an error ends it.
    QHash<std::uint64_t, TcpTraffic> out;
    const QByteArray open = diagMessage(7, AF_INET, {be(0xC6336401), 0, 0, 0}, 21, 1, 2);
    EXPECT_EQ(readTcpTraffic(open.constData(), int(open.size()), 7, out), DiagRead::More);
    const QByteArray other = diagMessage(8, AF_INET, {be(0xC6336401), 0, 0, 0}, 22, 1, 2) + diagDone(8);
    EXPECT_EQ(readTcpTraffic(other.constData(), int(other.size()), 7, out), DiagRead::More);
    EXPECT_EQ(out.keys(), QList<std::uint64_t>{21});
    QByteArray error = diagDone(7);
    error[4] = 2; // NLMSG_ERROR
    EXPECT_EQ(readTcpTraffic(error.constData(), int(error.size()), 7, out), DiagRead::Failed);
}

// Against the real kernel: a connection to this computer's own network address (not loopback)
// is listed with what it carried, both ways, and known for a local one.
TEST(ProcReal, TcpTrafficCountsARealConnectionsBytes)
{
    ifaddrs *list = nullptr;
    ASSERT_EQ(::getifaddrs(&list), 0);
    std::optional<sockaddr_in> own;
    for (ifaddrs *i = list; i; i = i->ifa_next) {
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET && !(i->ifa_flags & IFF_LOOPBACK) && (i->ifa_flags & IFF_UP)) {
            own = *reinterpret_cast<sockaddr_in *>(i->ifa_addr);
            break;
        }
    }
    ::freeifaddrs(list);
    if (!own)
        GTEST_SKIP() << "no network address but loopback";
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in at = *own;
    at.sin_port = 0;
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    socklen_t length = sizeof at;
    ::getsockname(server, reinterpret_cast<sockaddr *>(&at), &length);
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
    const int peer = ::accept(server, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    const QByteArray out(30000, 'x');
    ASSERT_EQ(::send(client, out.constData(), size_t(out.size()), 0), ssize_t(out.size()));
    QByteArray in(30000, '\0');
    qsizetype got = 0;
    while (got < in.size()) {
        const ssize_t n = ::recv(peer, in.data() + got, size_t(in.size() - got), 0);
        ASSERT_GT(n, 0);
        got += n;
    }
    const auto inodeOf = [](int fd) {
        struct stat st {};
        ::fstat(fd, &st);
        return std::uint64_t(st.st_ino);
    };
    // The acknowledgement may trail the data by a moment.
    std::optional<QHash<std::uint64_t, TcpTraffic>> traffic;
    for (int tries = 0; tries < 50; ++tries) {
        traffic = kernelTcpTraffic();
        ASSERT_TRUE(traffic);
        if (traffic->value(inodeOf(client)).sent >= 30000)
            break;
        ::usleep(20000);
    }
    // The kernel's acknowledged count takes in the connection's opening (SYN) as one byte.
    EXPECT_GE(traffic->value(inodeOf(client)).sent, 30000u);
    EXPECT_LE(traffic->value(inodeOf(client)).sent, 30001u);
    EXPECT_EQ(traffic->value(inodeOf(peer)).received, 30000u);
    // Its other end is this computer: marked local, so no app's network figure counts it.
    EXPECT_TRUE(traffic->value(inodeOf(client)).local);
    ::close(peer);
    ::close(client);
    ::close(server);
}
