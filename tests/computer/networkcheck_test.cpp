// network_check: the kernel's route table, ping's and host's outputs, the targets from the
// settings, and whole runs against the loopback: real ping to 127.0.0.1, real host against a
// dnsmasq on 127.0.0.1, failing checks and a speed test through stand-in programs. Nothing is
// ever sent beyond this computer.
#include "computer/networkcheck.h"

#include "app/settingsstore.h"

#include "../agent/tooltestsupport.h"
#include "replytesting.h"
#include "support/coro.h"
#include "support/fakeprograms.h"
#include "support/testenv.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QByteArray kRoutes = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                           "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                           "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                           "eth0\t0000000A\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";

const QByteArray kLoopbackRoute = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                                  "lo\t00000000\t0100007F\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";

struct Ran {
    QJsonObject reply;
    QString text;
    Card::ListCard card;
};

Ran runCheck(const NetworkTargets &targets, const QString &routeFile, ToolArguments arguments = {})
{
    const NetworkCheck tool([targets] { return targets; }, routeFile);
    FakeToolContext context;
    const std::expected<ToolReply, ToolError> reply = await(tool.run(std::move(arguments), context));
    EXPECT_TRUE(reply.has_value());
    Ran ran;
    if (!reply)
        return ran;
    ran.text = reply->text;
    ran.reply = replyObject(*reply);
    EXPECT_EQ(context.shown.size(), 1);
    if (!context.shown.isEmpty() && context.shown[0].as<Card::ListCard>())
        ran.card = *context.shown[0].as<Card::ListCard>();
    return ran;
}

QString tint(const Card::ListCard::Row &row)
{
    return std::get<Card::ListCard::Icon::Symbol>(row.icon.value).tint;
}

// A free UDP port on the loopback.
quint16 freePort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

} // namespace

TEST(NetworkCheck, DefaultGatewayFromTheRouteTable)
{
    EXPECT_EQ(NetworkCheck::defaultGateway(kRoutes), QStringLiteral("10.0.0.1")); // the lower metric
    EXPECT_EQ(NetworkCheck::defaultGateway(kLoopbackRoute), QStringLiteral("127.0.0.1"));
    // A default route without a gateway (a point-to-point link), a table without one, nothing.
    EXPECT_EQ(NetworkCheck::defaultGateway("Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
                                           "ppp0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\n"),
              std::nullopt);
    EXPECT_EQ(NetworkCheck::defaultGateway(kRoutes.left(kRoutes.indexOf('\n') + 1)), std::nullopt);
    EXPECT_EQ(NetworkCheck::defaultGateway(""), std::nullopt);
}

TEST(NetworkCheck, PingAndSpeedOutputs)
{
    const QString linux = QStringLiteral("PING 127.0.0.1 (127.0.0.1) 56(84) bytes of data.\n"
                                         "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.031 ms\n\n"
                                         "--- 127.0.0.1 ping statistics ---\n"
                                         "3 packets transmitted, 3 received, 0% packet loss, time 2041ms\n"
                                         "rtt min/avg/max/mdev = 0.031/0.045/0.058/0.011 ms\n");
    EXPECT_EQ(NetworkCheck::latency(linux), QStringLiteral("0.045 ms"));
    EXPECT_EQ(NetworkCheck::packetLossLine(linux), QStringLiteral("3 packets transmitted, 3 received, 0% packet loss, time 2041ms"));
    EXPECT_EQ(NetworkCheck::latency(QStringLiteral("round-trip min/avg/max/stddev = 10.123/12.345/15.678/2.001 ms")),
              QStringLiteral("12.345 ms"));
    EXPECT_EQ(NetworkCheck::latency(QStringLiteral("3 packets transmitted, 0 received, 100% packet loss\n")), std::nullopt);
    EXPECT_EQ(NetworkCheck::packetLossLine(QStringLiteral("ping: connect: Network is unreachable\n")), QString());

    // speedtest-cli's --json report: figures in bits per second. A report that measured nothing
    // is no speed, never "0 Mbps".
    const struct {
        const char *output;
        std::optional<QString> speed;
    } speeds[] = {
        {R"({"download": 245600000.0, "upload": 21400000.0, "ping": 12.1})", QStringLiteral("246 Mbps down · 21 Mbps up")},
        {R"({"download": 0, "upload": 8000000})", QStringLiteral("0 Mbps down · 8 Mbps up")},
        {"{}", std::nullopt},
        {R"({"download": 0, "upload": 0, "ping": 0})", std::nullopt},
        {R"({"download": 245600000.0})", std::nullopt},
        {R"({"download": "fast", "upload": 1})", std::nullopt},
        {R"({"download": -1, "upload": 1})", std::nullopt},
        {"Cannot retrieve speedtest configuration", std::nullopt},
        {"[1, 2]", std::nullopt},
    };
    for (const auto &c : speeds)
        EXPECT_EQ(NetworkCheck::speedText(c.output), c.speed) << c.output;
}

TEST(NetworkCheck, TargetsFromTheSettingsNeverReadAsOptions)
{
    const TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("network-test"));
    NetworkTargets defaults;
    NetworkTargets targets = NetworkCheck::targetsFrom(settings);
    EXPECT_EQ(targets.internet, defaults.internet);
    EXPECT_EQ(targets.name, defaults.name);
    EXPECT_TRUE(targets.nameServer.isEmpty());

    settings.setValue(NetworkCheck::internetKey, QStringLiteral("127.0.0.1"));
    settings.setValue(NetworkCheck::nameKey, QStringLiteral("mivel.test"));
    settings.setValue(NetworkCheck::nameServerKey, QStringLiteral("127.0.0.1#5353"));
    targets = NetworkCheck::targetsFrom(settings);
    EXPECT_EQ(targets.internet, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(targets.name, QStringLiteral("mivel.test"));
    EXPECT_EQ(targets.nameServer, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(targets.nameServerPort, 5353);

    for (const char *bad : {"-f", "--help", "127.0.0.1 -c 1000", "a;b", "", "x\ny"}) {
        settings.setValue(NetworkCheck::internetKey, QString::fromLatin1(bad));
        settings.setValue(NetworkCheck::nameKey, QString::fromLatin1(bad));
        settings.setValue(NetworkCheck::nameServerKey, QString::fromLatin1(bad));
        targets = NetworkCheck::targetsFrom(settings);
        EXPECT_EQ(targets.internet, defaults.internet) << bad;
        EXPECT_EQ(targets.name, defaults.name) << bad;
        EXPECT_TRUE(targets.nameServer.isEmpty()) << bad;
    }
}

TEST(NetworkCheck, TargetsFromTheEnvironmentWinOverTheSettingsAndAreCheckedAlike)
{
    const TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("network-test"));
    settings.setValue(NetworkCheck::internetKey, QStringLiteral("10.0.0.1"));
    settings.setValue(NetworkCheck::nameKey, QStringLiteral("set.example"));
    settings.setValue(NetworkCheck::nameServerKey, QStringLiteral("10.0.0.53"));
    QProcessEnvironment environment;
    // Unset or blank: the settings decide.
    environment.insert(QStringLiteral("MIVEL_NETWORK_CHECK_ADDRESS"), QStringLiteral("  "));
    NetworkTargets targets = NetworkCheck::targetsFrom(settings, outsideAddressesFrom(environment));
    EXPECT_EQ(targets.internet, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(targets.name, QStringLiteral("set.example"));
    EXPECT_EQ(targets.nameServer, QStringLiteral("10.0.0.53"));

    environment.insert(QStringLiteral("MIVEL_NETWORK_CHECK_ADDRESS"), QStringLiteral(" 127.0.0.1 "));
    environment.insert(QStringLiteral("MIVEL_NETWORK_CHECK_NAME"), QStringLiteral("mivel.test"));
    environment.insert(QStringLiteral("MIVEL_NETWORK_CHECK_NAME_SERVER"), QStringLiteral("127.0.0.1#9"));
    targets = NetworkCheck::targetsFrom(settings, outsideAddressesFrom(environment));
    EXPECT_EQ(targets.internet, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(targets.name, QStringLiteral("mivel.test"));
    EXPECT_EQ(targets.nameServer, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(targets.nameServerPort, 9);

    // An address a program could read as an option is no target, whoever gives it.
    const NetworkTargets defaults;
    for (const char *bad : {"-f", "127.0.0.1 -c 1000", "a;b"}) {
        for (const char *name : {"MIVEL_NETWORK_CHECK_ADDRESS", "MIVEL_NETWORK_CHECK_NAME", "MIVEL_NETWORK_CHECK_NAME_SERVER"})
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(bad));
        targets = NetworkCheck::targetsFrom(settings, outsideAddressesFrom(environment));
        EXPECT_EQ(targets.internet, defaults.internet) << bad;
        EXPECT_EQ(targets.name, defaults.name) << bad;
        EXPECT_TRUE(targets.nameServer.isEmpty()) << bad;
    }
}

TEST(NetworkCheck, EverythingWorksOnTheLoopback)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ping")).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("host")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("dnsmasq")).isEmpty())
        GTEST_FAIL() << "ping, host and dnsmasq are needed (scripts/setup-deps.sh installs them)";
    const TempFolder folder;
    const QString routes = folder.write(QStringLiteral("route"), kLoopbackRoute);
    const quint16 port = freePort();
    QProcess dns;
    dns.start(QStandardPaths::findExecutable(QStringLiteral("dnsmasq")),
              {QStringLiteral("--keep-in-foreground"), QStringLiteral("--no-resolv"), QStringLiteral("--no-hosts"),
               QStringLiteral("--no-daemon"), QStringLiteral("--conf-file=/dev/null"), QStringLiteral("--bind-interfaces"),
               QStringLiteral("--listen-address=127.0.0.1"), QStringLiteral("--port=%1").arg(port),
               QStringLiteral("--pid-file=%1").arg(folder.file(QStringLiteral("pid"))), QStringLiteral("--user=%1").arg(qEnvironmentVariable("USER", QStringLiteral("root"))),
               QStringLiteral("--address=/mivel.test/127.0.0.9")});
    ASSERT_TRUE(dns.waitForStarted());
    if (dns.waitForFinished(500))
        GTEST_SKIP() << "dnsmasq couldn't listen on 127.0.0.1: " << dns.readAllStandardError().toStdString();

    NetworkTargets targets{QStringLiteral("127.0.0.1"), QStringLiteral("mivel.test"), QStringLiteral("127.0.0.1"), port};
    const Ran ran = runCheck(targets, routes);
    dns.terminate();
    dns.waitForFinished();
    EXPECT_EQ(jqSorted(ran.text), ran.text);
    EXPECT_EQ(ran.reply.value(QStringLiteral("router")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(ran.reply.value(QStringLiteral("router_reachable")).toBool()) << ran.text.toStdString();
    EXPECT_TRUE(ran.reply.value(QStringLiteral("internet_reachable")).toBool()) << ran.text.toStdString();
    EXPECT_TRUE(ran.reply.value(QStringLiteral("dns_ok")).toBool()) << ran.text.toStdString();
    EXPECT_TRUE(ran.reply.value(QStringLiteral("internet_latency")).toString().endsWith(QStringLiteral(" ms")));
    EXPECT_TRUE(ran.reply.value(QStringLiteral("packet_loss")).toString().contains(QStringLiteral(" 0% packet loss")));
    EXPECT_EQ(ran.reply.value(QStringLiteral("speed")).toString(), QStringLiteral("not tested"));

    EXPECT_EQ(ran.card.title, QStringLiteral("Internet is working"));
    ASSERT_EQ(ran.card.rows.size(), 3);
    EXPECT_EQ(ran.card.rows[0].subtitle, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(tint(ran.card.rows[0]), QStringLiteral("#22C55E"));
    EXPECT_EQ(ran.card.rows[2].subtitle, QStringLiteral("Names resolve"));

    // A name the server doesn't know.
    targets.name = QStringLiteral("unknown.invalid");
    dns.start();
    ASSERT_TRUE(dns.waitForStarted());
    QThread::msleep(200);
    const Ran unknown = runCheck(targets, routes);
    dns.terminate();
    dns.waitForFinished();
    EXPECT_FALSE(unknown.reply.value(QStringLiteral("dns_ok")).toBool());
    EXPECT_EQ(unknown.card.rows.value(2).subtitle, QStringLiteral("Names don't resolve"));
    EXPECT_EQ(unknown.card.title, QStringLiteral("Internet is working"));
}

TEST(NetworkCheck, FailuresAndNoRouteStillGiveTheOtherChecks)
{
    FakePrograms programs;
    // All probes lost, as ping prints it; the lookup works.
    programs.add(QStringLiteral("ping"), "echo \"PING $6 ($6) 56(84) bytes of data.\"\necho\n"
                                         "printf '\\t3 packets transmitted, 0 received, 100%% packet loss, time 2050ms\\n'\nexit 1\n");
    programs.add(QStringLiteral("host"), "echo \"$5 has address 127.0.0.9\"\n");
    const TempFolder folder;
    const QString noRoute = folder.write(QStringLiteral("route"), "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n");
    const Ran ran = runCheck(NetworkTargets{QStringLiteral("127.0.0.1"), QStringLiteral("mivel.test"), {}, 0}, noRoute);
    EXPECT_EQ(ran.card.title, QStringLiteral("Internet problem"));
    EXPECT_EQ(ran.reply.value(QStringLiteral("router")).toString(), QString());
    EXPECT_FALSE(ran.reply.value(QStringLiteral("router_reachable")).toBool());
    EXPECT_FALSE(ran.reply.value(QStringLiteral("internet_reachable")).toBool());
    EXPECT_TRUE(ran.reply.value(QStringLiteral("dns_ok")).toBool());
    EXPECT_EQ(ran.reply.value(QStringLiteral("internet_latency")).toString(), QString());
    // The reply keeps the line as printed, the card trims it.
    EXPECT_EQ(ran.reply.value(QStringLiteral("packet_loss")).toString(),
              QStringLiteral("\t3 packets transmitted, 0 received, 100% packet loss, time 2050ms"));
    ASSERT_EQ(ran.card.rows.size(), 3);
    EXPECT_EQ(ran.card.rows[0].subtitle, QStringLiteral("No default route"));
    EXPECT_EQ(tint(ran.card.rows[0]), QStringLiteral("#EF4444"));
    EXPECT_EQ(ran.card.rows[1].subtitle, QStringLiteral("3 packets transmitted, 0 received, 100% packet loss, time 2050ms"));
    EXPECT_EQ(tint(ran.card.rows[2]), QStringLiteral("#22C55E"));
}

TEST(NetworkCheck, TheSpeedTestRunsOnlyWhenAskedFor)
{
    FakePrograms programs;
    programs.add(QStringLiteral("ping"), "echo 'rtt min/avg/max/mdev = 1.0/2.0/3.0/0.5 ms'\n");
    programs.add(QStringLiteral("host"), "exit 0\n");
    const TempFolder folder;
    const QString marker = folder.file(QStringLiteral("speed-ran"));
    programs.add(QStringLiteral("speedtest-cli"),
                 QStringLiteral("touch '%1'\necho '{\"download\": 245600000.0, \"upload\": 21400000.0}'\n").arg(marker).toUtf8());
    const QString routes = folder.write(QStringLiteral("route"), kLoopbackRoute);
    const NetworkTargets targets{QStringLiteral("127.0.0.1"), QStringLiteral("mivel.test"), {}, 0};

    for (const QJsonValue &no : {QJsonValue(false), QJsonValue(QStringLiteral("no")), QJsonValue()}) {
        ToolArguments arguments;
        if (!no.isUndefined())
            arguments.insert(QStringLiteral("speed_test"), no);
        const Ran ran = runCheck(targets, routes, arguments);
        EXPECT_EQ(ran.reply.value(QStringLiteral("speed")).toString(), QStringLiteral("not tested"));
        EXPECT_EQ(ran.card.rows.size(), 3);
    }
    EXPECT_FALSE(QFile::exists(marker));

    const Ran ran = runCheck(targets, routes, {{QStringLiteral("speed_test"), QStringLiteral("yes")}});
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(ran.reply.value(QStringLiteral("speed")).toString(), QStringLiteral("246 Mbps down · 21 Mbps up"));
    ASSERT_EQ(ran.card.rows.size(), 4);
    EXPECT_EQ(ran.card.rows[3].title, QStringLiteral("Speed"));
    EXPECT_EQ(ran.reply.value(QStringLiteral("internet_latency")).toString(), QStringLiteral("2.0 ms"));

    // A failed run and one that measured nothing: no speed shown, and the note says which.
    const struct {
        const char *script;
        const char *note;
    } failures[] = {
        {"echo 'Cannot retrieve speedtest configuration'\nexit 1\n", "The speed test gave no result."},
        {"echo '{}'\n", "The speed test ran but measured nothing, so the speed isn't known."},
        {"echo '{\"download\": 0, \"upload\": 0}'\n", "The speed test ran but measured nothing, so the speed isn't known."},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.script);
        programs.add(QStringLiteral("speedtest-cli"), c.script);
        const Ran failed = runCheck(targets, routes, {{QStringLiteral("speed_test"), true}});
        EXPECT_EQ(failed.reply.value(QStringLiteral("speed")).toString(), QStringLiteral("not tested"));
        EXPECT_EQ(failed.reply.value(QStringLiteral("speed_note")).toString(), QString::fromUtf8(c.note));
        EXPECT_EQ(failed.card.rows.size(), 3);
    }
}
