// The home test: the report as a whole over a network the test describes (discovery double,
// loopback SSDP device, loopback listeners for the ports), the Matter check's paths with a probe
// the test plays, the advice, the neighbour count and where the report goes.
#include "home/scan/hometest.h"
#include "platform/fakeservicediscovery.h"
#include "platform/fakewifiinfo.h"

#include "ssdpresponder.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>

#include "app/updates.h"

#include <gtest/gtest.h>

#include <QSysInfo>

#include <unistd.h>

using namespace mivel;
using namespace mivel::HomeScan;
using namespace mivel::HomeTest;
using namespace mivel::test;
using namespace std::chrono_literals;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os) { *os << list.join(QStringLiteral("\n")).toStdString(); }

namespace {

// A Matter probe the test plays; it records what was asked of it.
class PlayedProbe : public MatterProbe
{
public:
    struct Script {
        bool starts = true;
        std::optional<QString> attestationText;
        std::expected<quint64, QString> paired = quint64(1);
        std::expected<QString, QString> product = QStringLiteral("Eve Energy");
        Listened listened{true, 3};
        bool leaves = true;
    };
    struct Calls {
        QStringList steps;
        QString code;
    };
    PlayedProbe(Script script, std::shared_ptr<Calls> calls) : m_script(std::move(script)), m_calls(std::move(calls)) {}

    std::expected<void, QString> start() override
    {
        m_calls->steps << QStringLiteral("start");
        if (!m_script.starts)
            return std::unexpected(QStringLiteral("No controller"));
        return {};
    }
    QCoro::Task<std::expected<quint64, QString>> pair(QString code, quint64, std::chrono::seconds timeout) override
    {
        m_calls->steps << QStringLiteral("pair %1").arg(timeout.count());
        m_calls->code = code;
        attestation = m_script.attestationText;
        co_return m_script.paired;
    }
    QCoro::Task<std::expected<QString, QString>> identify(quint64) override
    {
        m_calls->steps << QStringLiteral("identify");
        co_return m_script.product;
    }
    QCoro::Task<Listened> listen(quint64, std::chrono::seconds duration) override
    {
        m_calls->steps << QStringLiteral("listen %1").arg(duration.count());
        co_return m_script.listened;
    }
    QCoro::Task<bool> unpair(quint64) override
    {
        m_calls->steps << QStringLiteral("unpair");
        co_return m_script.leaves;
    }
    void stop() override { m_calls->steps << QStringLiteral("stop"); }

private:
    Script m_script;
    std::shared_ptr<Calls> m_calls;
};

struct MatterCase {
    const char *what;
    PlayedProbe::Script script;
    std::optional<QString> code;
    QStringList steps;
    QStringList lines;
    QString advice;
};

TEST(HomeTestMatter, EveryPathEndsWithStopAndSaysWhatHappened)
{
    PlayedProbe::Script fails;
    fails.starts = false;
    PlayedProbe::Script noJoin;
    noJoin.attestationText = QStringLiteral("Failed: not certified");
    noJoin.paired = std::unexpected(QStringLiteral("No answer in 120 seconds"));
    PlayedProbe::Script quiet;
    quiet.listened = {false, 0};
    quiet.leaves = false;
    quiet.product = std::unexpected(QStringLiteral("read failed"));
    quiet.attestationText = QStringLiteral("Passed");
    const QList<MatterCase> cases{
        {"no start", fails, QStringLiteral("3497-011-2332"), {"start", "stop"},
         {"Started on this computer: no", "Joined the device: no", "Stopped at: No controller"},
         "Matter won't start from this computer."},
        {"no code", {}, std::nullopt, {"start", "stop"},
         {"Started on this computer: yes", "No pairing code given, so no device was tried."},
         "Matter starts. Run this again with a pairing code to prove it can join a device."},
        {"only spaces: given, but not tried", {}, QStringLiteral("  \n "), {"start", "stop"},
         {"Started on this computer: yes", "Joined the device: no"}, "Matter starts but couldn't join the device."},
        {"no join", noJoin, QStringLiteral(" 3497-011-2332\n"), {"start", "pair 120", "stop"},
         {"Started on this computer: yes", "Joined the device: no", "Device's proof of who made it: Failed: not certified",
          "Stopped at: No answer in 120 seconds"},
         "Matter starts but couldn't join the device."},
        {"works", {}, QStringLiteral("3497-011-2332"), {"start", "pair 120", "identify", "listen 15", "unpair", "stop"},
         {"Started on this computer: yes", "Joined the device: yes", "Device says it is: Eve Energy",
          "Live updates set up: yes · reports received: 3", "Mivel took itself off the device again: yes"},
         "Matter works from this computer, with live updates."},
        {"works without updates", quiet, QStringLiteral("3497-011-2332"),
         {"start", "pair 120", "identify", "listen 15", "unpair", "stop"},
         {"Started on this computer: yes", "Joined the device: yes", "Device's proof of who made it: Passed",
          "Live updates set up: no · reports received: 0",
          "Mivel took itself off the device again: no. Remove Mivel from the device's connected services in the app you set it up with"},
         "Matter works from this computer, but live updates didn't arrive: Mivel would have to check on a timer."},
    };
    for (const MatterCase &c : cases) {
        auto calls = std::make_shared<PlayedProbe::Calls>();
        QStringList progress;
        const MatterResult result = await(matterCheck(c.code, [&](const QString &p) { progress << p; },
                                                      std::make_unique<PlayedProbe>(c.script, calls)));
        const bool given = c.code && !c.code->isEmpty();
        EXPECT_EQ(calls->steps, c.steps) << c.what;
        EXPECT_EQ(matterLines(result, given), c.lines) << c.what;
        EXPECT_EQ(advice({Found{"Hue", What::hue, "_hue._tcp", {}, {}}}, 0, result, given).last(), c.advice) << c.what;
        EXPECT_EQ(progress.first(), QStringLiteral("Starting Matter…")) << c.what;
        if (calls->steps.contains(QStringLiteral("pair 120")))
            EXPECT_EQ(calls->code, QStringLiteral("3497-011-2332")) << c.what;
    }
}

TEST(HomeTestMatter, ThisComputersProbeWontStartAndSaysWhy)
{
    const MatterResult result = await(matterCheck(QStringLiteral("3497-011-2332"), {}, std::make_unique<MatterProbe>()));
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.failure, MatterProbe::unavailable());
    MatterProbe probe;
    EXPECT_EQ(await(probe.pair(QStringLiteral("1"), 1, 1s)).error(), QStringLiteral("Not started"));
    EXPECT_EQ(await(probe.identify(1)).error(), QStringLiteral("Not started"));
    EXPECT_EQ(await(probe.listen(1, 1s)), (MatterProbe::Listened{false, 0}));
    EXPECT_FALSE(await(probe.unpair(1)));
}

TEST(HomeTestAdvice, NothingFound)
{
    const MatterResult matter{true};
    const QStringList alone = advice({}, 0, matter, false);
    ASSERT_EQ(alone.size(), 2);
    EXPECT_TRUE(alone.first().startsWith(QStringLiteral("This computer can't see anything else on the network.")));
    EXPECT_FALSE(alone.join(QString()).contains(QStringLiteral("Privacy")));
    const QStringList others = advice({}, 3, matter, false);
    EXPECT_TRUE(others.first().startsWith(QStringLiteral("Other devices are on the network, but none answered Mivel.")));
    EXPECT_FALSE(others.join(QString()).contains(QStringLiteral("Connectable")));
}

TEST(HomeTestAdvice, ConnectableTvsAndLightsByShortName)
{
    const QStringList lines = advice({Found{"LG TV · 192.168.1.20", What::tv, "SSDP", "192.168.1.20", TVBrand::lg},
                                      Found{"Sony BRAVIA · 192.168.1.40", What::tv, "SSDP", "192.168.1.40", {}},
                                      Found{"Hue", What::hue, "_hue._tcp", {}, {}},
                                      Found{"Strip", What::wled, "_wled._tcp", {}, {}},
                                      Found{"Kitchen", What::sonos, "_sonos._tcp", {}, {}}},
                                     0, MatterResult{}, false);
    EXPECT_EQ(lines, (QStringList{"Connectable TV: LG TV.", "Connectable lights and plugs: Hue, Strip.",
                                  "Matter won't start from this computer."}));
}

TEST(HomeTestNeighbours, OnlyAnsweredRowsOutsideMulticastAndBroadcastCount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("arp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("IP address       HW type     Flags       HW address            Mask     Device\n"
               "192.168.1.1      0x1         0x2         a4:91:b1:00:11:22     *        wlan0\n"
               "192.168.1.20     0x1         0x2         38:8c:50:aa:bb:cc     *        wlan0\n"
               "192.168.1.77     0x1         0x0         00:00:00:00:00:00     *        wlan0\n"
               "224.0.0.251      0x1         0x6         01:00:5e:00:00:fb     *        wlan0\n"
               "255.255.255.255  0x1         0x6         ff:ff:ff:ff:ff:ff     *        wlan0\n");
    file.close();
    EXPECT_EQ(neighbourCount(path), 2);
    EXPECT_EQ(neighbourCount(dir.filePath(QStringLiteral("missing"))), 0);
}

TEST(HomeTestAddresses, TheSameAsIpLists)
{
    // iproute2's list of IPv4 addresses: "2: eth0    inet 192.0.2.2/24 brd ... scope global eth0\ ..."
    QProcess ip;
    ip.start(QStringLiteral("/usr/sbin/ip"), {QStringLiteral("-o"), QStringLiteral("-4"), QStringLiteral("addr"), QStringLiteral("show")});
    ASSERT_TRUE(ip.waitForFinished(10000));
    ASSERT_EQ(ip.exitCode(), 0);
    QStringList expected;
    for (const QString &line : QString::fromUtf8(ip.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        ASSERT_GE(fields.size(), 4) << line.toStdString();
        const QString name = fields.at(1);
        const QString address = fields.at(3).section(QLatin1Char('/'), 0, 0);
        if (name != QLatin1String("lo"))
            expected << name + QLatin1Char(' ') + address;
    }
    QStringList got = interfaceAddresses();
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected);
}

TEST(HomeTestReport, FileNameIsTheUtcSecond)
{
    const QDateTime when(QDate(2026, 3, 5), QTime(10, 41, 7, 500), QTimeZone("Europe/Rome"));
    EXPECT_EQ(reportFileName(when), QStringLiteral("Mivel home test 2026-03-05T094107.txt"));
}

// Loopback addresses of this test process's own (cases run side by side as processes, and the
// devices' ports are fixed).
QString local(int last)
{
    const int pid = int(::getpid());
    return QStringLiteral("127.%1.%2.%3").arg(1 + pid % 250).arg(1 + (pid / 250) % 250).arg(last);
}
const QString kBridge = local(41);
const QString kTv = local(42);

// A network of a Hue bridge (two names, one address, two open ports), an LG TV by SSDP and a
// Matter device waiting to be added.
struct Network {
    FakeServiceDiscovery discovery;
    SsdpResponder tv{{{kTv, SsdpResponder::answer({"LOCATION: http://{from}:1178/", "SERVER: WebOS/4.1.0 UPnP/1.0"}), 0}}};
    QTcpServer nanoleaf;
    QTcpServer elgato;
    QTcpServer lg;
    FakeWifiInfo wifi;
    QTemporaryDir desktop;
    QStringList progress;

    Network()
    {
        discovery.add({{"Hue Bridge", "_hue._tcp", "local", 2, 0, false}, ResolvedService{"hue.local", kBridge, 80, {}}, 10ms});
        discovery.add({{"Canvas", "_nanoleafapi._tcp", "local", 2, 0, false}, ResolvedService{"hue.local", kBridge, 80, {}}, 10ms});
        discovery.add({{"Setup 0F2A", "_matterc._udp", "local", 2, 0, false}, std::nullopt, 0ms});
        EXPECT_TRUE(nanoleaf.listen(QHostAddress(kBridge), 16021));
        EXPECT_TRUE(elgato.listen(QHostAddress(kBridge), 9123));
        EXPECT_TRUE(lg.listen(QHostAddress(kTv), 3001));
        wifi.ssid = QStringLiteral("Casa");
    }
    Environment environment()
    {
        Environment e;
        e.wifi = &wifi;
        e.scan = {&discovery, {QStringLiteral("127.0.0.1"), tv.port()}, {}, QStringLiteral("laptop"), 2s, LocalPolicy::HomeAndLoopback};
        e.scanSeconds = 0.8;
        e.neighbourTable = desktop.filePath(QStringLiteral("no-table"));
        e.desktopFolder = desktop.path();
        e.addresses = [] { return QStringList{"wlan0 192.168.1.33"}; };
        return e;
    }
};

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    return text.split(QLatin1Char('\n'));
}

TEST(HomeTestReport, TheWholeReportOnTheDesktop)
{
    Network network;
    ASSERT_NE(network.tv.port(), 0);
    const auto path = await(run(std::nullopt, [&](const QString &p) { network.progress << p; }, network.environment()));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(QFileInfo(*path).absolutePath(), network.desktop.path());
    EXPECT_TRUE(QFileInfo(*path).fileName().startsWith(QStringLiteral("Mivel home test ")));
    QStringList lines = readLines(*path);
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Mivel home test · ")));
    // The build's own version, never a question mark.
    EXPECT_EQ(lines.at(1), QStringLiteral("Mivel ") + Updates::versionText() + QStringLiteral(" · ") + QSysInfo::prettyProductName());
    EXPECT_FALSE(lines.at(1).contains(u'?'));
    lines = lines.mid(2);
    EXPECT_EQ(lines, (QStringList{
        "",
        "THIS COMPUTER",
        "Wi-Fi: Casa",
        "Addresses: wlan0 192.168.1.33",
        "Other devices in this computer's network table: 0",
        "",
        "FOUND ON THE NETWORK (4)",
        "- Hue Bridge · Philips Hue bridge · via _hue._tcp · " + kBridge,
        "- Setup 0F2A · Matter device, ready to add · via _matterc._udp",
        "- Canvas · Nanoleaf light · via _nanoleafapi._tcp · " + kBridge,
        "- LG TV · " + kTv + " · TV · via SSDP · " + kTv + " · LG",
        "",
        "OPEN PORTS",
        "- " + kBridge + ": 16021 Nanoleaf, 9123 Elgato",
        "- " + kTv + ": 3001 LG",
        "",
        "MATTER",
        "Started on this computer: no",
        "No pairing code given, so no device was tried.",
        "Stopped at: " + MatterProbe::unavailable(),
        "",
        "WHAT THIS MEANS",
        "Connectable TV: LG TV.",
        "Connectable lights and plugs: Hue Bridge, Canvas.",
        "Matter won't start from this computer.",
        "",
    }));
    EXPECT_EQ(network.progress, (QStringList{"Looking at this computer's network…", "Looking for devices (about 0.8 seconds)…",
                                             "Checking how each device can be reached…", "Starting Matter…"}));
}

TEST(HomeTestReport, NoWifiNameNoDevicesNoAddresses)
{
    Network network;
    network.discovery.clear();
    network.wifi.ssid.reset();
    Environment e = network.environment();
    e.scan.ssdp.port = 9; // nobody answers there
    e.addresses = [] { return QStringList{}; };
    const auto path = await(run(QString(), {}, e));
    ASSERT_TRUE(path.has_value());
    const QString text = readLines(*path).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("\nWi-Fi: not told (not on Wi-Fi, or NetworkManager doesn't say)\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nAddresses: none\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nFOUND ON THE NETWORK (0)\nNothing answered. If you're on your home Wi-Fi")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nOPEN PORTS\nNo addresses to check.\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nWHAT THIS MEANS\nThis computer can't see anything else on the network.")));
}

TEST(HomeTestReport, AMissingDesktopFolderGivesNothingAndIsNotMade)
{
    Network network;
    Environment e = network.environment();
    e.desktopFolder = network.desktop.filePath(QStringLiteral("Desktop"));
    e.scanSeconds = 0.2;
    EXPECT_EQ(await(run(std::nullopt, {}, e)), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(*e.desktopFolder));
}

QCoro::Task<bool> countedCheck(std::shared_ptr<QStringList> asked, std::shared_ptr<int> inFlight, std::shared_ptr<int> most,
                               QString target)
{
    *asked << target;
    *most = std::max(*most, ++*inFlight);
    co_await sleepFor(50ms);
    --*inFlight;
    co_return false;
}

TEST(HomeTestReport, PortChecksRunTogetherAndEachAddressOnce)
{
    Network network;
    Environment e = network.environment();
    e.scanSeconds = 0.3;
    auto asked = std::make_shared<QStringList>();
    auto inFlight = std::make_shared<int>(0);
    auto most = std::make_shared<int>(0);
    e.portOpen = [asked, inFlight, most](QString host, quint16 port, std::chrono::milliseconds) {
        return countedCheck(asked, inFlight, most, host + QLatin1Char(':') + QString::number(port));
    };
    e.portsAtOnce = 8;
    const auto path = await(run(std::nullopt, {}, e));
    ASSERT_TRUE(path.has_value());
    // Two addresses (the bridge's two names share one) × 11 ports, each once.
    EXPECT_EQ(asked->size(), 22);
    EXPECT_EQ(asked->removeDuplicates(), 0);
    EXPECT_EQ(*most, 8);
    EXPECT_TRUE(readLines(*path).contains("- " + kBridge + ": none of these"));
}

} // namespace

QCoro::Task<bool> noteProbe(QStringList *probed, QString host)
{
    probed->append(host);
    co_return false;
}

// The home test probes the ports of home addresses only: a device announced at an address off
// the home network is listed without one and never connected to.
TEST(HomeTestReport, NoPortIsCheckedOffTheHomeNetwork)
{
    Network network;
    network.discovery.clear();
    network.discovery.add({{"Far Bridge", "_hue._tcp", "local", 2, 0, false}, ResolvedService{"far.local", "203.0.113.7", 80, {}}, 10ms});
    network.discovery.add({{"Home Bridge", "_hue._tcp", "local", 2, 0, false}, ResolvedService{"home.local", kBridge, 80, {}}, 10ms});
    Environment e = network.environment();
    e.scan.ssdp.port = 9; // nobody answers there
    QStringList probed;
    e.portOpen = [&probed](QString host, quint16, std::chrono::milliseconds) { return noteProbe(&probed, std::move(host)); };
    const auto path = await(run(std::nullopt, {}, e));
    ASSERT_TRUE(path.has_value());
    probed.removeDuplicates();
    EXPECT_EQ(probed, QStringList{kBridge});
}
