// Service discovery through Avahi over D-Bus, against a dbusmock stand-in for the daemon that,
// like the real one, sends a new object's first signals before its path reaches the caller; and
// the Wi-Fi name from python3-dbusmock's NetworkManager template. Both on a private bus.
#include "platform/avahiservicediscovery.h"
#include "platform/networkmanagerwifiinfo.h"

#include "support/coro.h"
#include "support/dbusmock.h"
#include "support/privatebus.h"
#include "support/wait.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");
const QString kAvahi = QStringLiteral("org.freedesktop.Avahi");

struct Avahi {
    PrivateBus bus;
    QDBusConnection control = bus.connect(QStringLiteral("control"));
    DbusMock mock{bus, QStringLiteral(MIVEL_AVAHI_TEMPLATE), kAvahi};

    // AddService(name, type, flags, protocol, address_v4, address_v6, port, delay_ms)
    void add(const QString &name, const QString &type, uint flags, int protocol, const QString &v4, const QString &v6,
             int delayMs = 0)
    {
        busCall(control, kAvahi, QStringLiteral("/"), kMock, QStringLiteral("AddService"),
             {name, type, flags, protocol, v4, v6, QVariant::fromValue(quint16(80)), delayMs});
    }
    QStringList freed()
    {
        const QDBusMessage reply = busCall(control, kAvahi, QStringLiteral("/"), kMock, QStringLiteral("Freed"));
        return reply.arguments().isEmpty() ? QStringList() : reply.arguments().first().toStringList();
    }
};

TEST(AvahiServiceDiscovery, SeesWhatTheDaemonSendsBeforeItsAnswer)
{
    Avahi avahi;
    ASSERT_TRUE(avahi.mock.up(avahi.control)) << avahi.mock.errors().toStdString();
    // Seen over IPv4 and over IPv6; the bridge has an address of each.
    avahi.add(QStringLiteral("Hue Bridge"), QStringLiteral("_hue._tcp"), 0, 0, QStringLiteral("192.168.1.9"), QStringLiteral("fd00::9"));
    avahi.add(QStringLiteral("Hue Bridge"), QStringLiteral("_hue._tcp"), 0, 1, QStringLiteral("192.168.1.9"), QStringLiteral("fd00::9"));
    avahi.add(QStringLiteral("laptop"), QStringLiteral("_hue._tcp"), 8, 0, QStringLiteral("192.168.1.33"), {});
    avahi.add(QStringLiteral("Speaker"), QStringLiteral("_sonos._tcp"), 0, 0, QStringLiteral("192.168.1.12"), {});

    AvahiServiceDiscovery discovery(avahi.bus.connect(QStringLiteral("app")));
    QList<BrowsedService> seen;
    auto browse = discovery.browse(QStringLiteral("_hue._tcp"), [&](const BrowsedService &s) { seen << s; });
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 3; }, 10s)) << seen.size();
    EXPECT_EQ(seen.at(0), (BrowsedService{"Hue Bridge", "_hue._tcp", "local", 2, 0, false}));
    EXPECT_EQ(seen.at(1), (BrowsedService{"Hue Bridge", "_hue._tcp", "local", 2, 1, false}));
    // This computer's own service comes with its mark.
    EXPECT_EQ(seen.at(2), (BrowsedService{"laptop", "_hue._tcp", "local", 2, 0, true}));

    // IPv4 first, even for the sighting over IPv6.
    const auto resolved = await(discovery.resolve(seen.at(1), 2s));
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->address, QStringLiteral("192.168.1.9"));
    EXPECT_EQ(resolved->hostName, QStringLiteral("Hue-Bridge.local"));
    EXPECT_EQ(resolved->port, 80);
    EXPECT_EQ(resolved->txt, (QList<QByteArray>{"md=Hue Bridge", "id=001788"}));

    browse.reset();
    // Every object the daemon made for us is freed: the browser and the resolver.
    ASSERT_TRUE(test::waitUntil([&] { return avahi.freed().size() == 2; }, 10s)) << avahi.freed().join(' ').toStdString();
    const QStringList freed = avahi.freed();
    EXPECT_TRUE(freed.at(0).contains(QLatin1String("ServiceResolver")) || freed.at(1).contains(QLatin1String("ServiceResolver")));
}

TEST(AvahiServiceDiscovery, HearsAServiceLeaveOnEachProtocol)
{
    Avahi avahi;
    ASSERT_TRUE(avahi.mock.up(avahi.control)) << avahi.mock.errors().toStdString();
    avahi.add(QStringLiteral("Ana's phone"), QStringLiteral("_mivan-phone._tcp"), 0, 0, QStringLiteral("192.168.1.20"), {});
    avahi.add(QStringLiteral("Ana's phone"), QStringLiteral("_mivan-phone._tcp"), 0, 1, {}, QStringLiteral("fd00::20"));
    AvahiServiceDiscovery discovery(avahi.bus.connect(QStringLiteral("app")));
    QList<BrowsedService> seen, gone;
    auto browse = discovery.browse(
        QStringLiteral("_mivan-phone._tcp"), [&](const BrowsedService &s) { seen << s; }, [&](const BrowsedService &s) { gone << s; });
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 2; }, 10s)) << seen.size();

    busCall(avahi.control, kAvahi, QStringLiteral("/"), kMock, QStringLiteral("RemoveService"),
            {QStringLiteral("Ana's phone"), QStringLiteral("_mivan-phone._tcp"), 1});
    ASSERT_TRUE(test::waitUntil([&] { return gone.size() == 1; }, 10s));
    EXPECT_EQ(gone.at(0), (BrowsedService{"Ana's phone", "_mivan-phone._tcp", "local", 2, 1, false}));
    EXPECT_EQ(seen.size(), 2) << "a removal is not a sighting";
}

TEST(AvahiServiceDiscovery, AddressesThatCantBeUsedAndTimeOuts)
{
    Avahi avahi;
    ASSERT_TRUE(avahi.mock.up(avahi.control)) << avahi.mock.errors().toStdString();
    avahi.add(QStringLiteral("Only v6"), QStringLiteral("_wled._tcp"), 0, 1, {}, QStringLiteral("fd00::5"));
    avahi.add(QStringLiteral("Link local"), QStringLiteral("_wled._tcp"), 0, 1, {}, QStringLiteral("fe80::5"));
    avahi.add(QStringLiteral("Silent"), QStringLiteral("_wled._tcp"), 0, 0, QStringLiteral("192.168.1.5"), {}, -1);
    avahi.add(QStringLiteral("Slow"), QStringLiteral("_wled._tcp"), 0, 0, QStringLiteral("192.168.1.6"), {}, 300);
    AvahiServiceDiscovery discovery(avahi.bus.connect(QStringLiteral("app")));
    const auto service = [](const char *name, int protocol) {
        return BrowsedService{QString::fromUtf8(name), QStringLiteral("_wled._tcp"), QStringLiteral("local"), 2, protocol, false};
    };
    // No IPv4 address: the IPv6 one, when it can be used without a scope.
    EXPECT_EQ(await(discovery.resolve(service("Only v6", 1), 2s)).value_or(ResolvedService{}).address, QStringLiteral("fd00::5"));
    EXPECT_EQ(await(discovery.resolve(service("Link local", 1), 2s)), std::nullopt);
    EXPECT_EQ(await(discovery.resolve(service("Slow", 0), 2s)).value_or(ResolvedService{}).address, QStringLiteral("192.168.1.6"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(await(discovery.resolve(service("Silent", 0), 400ms)), std::nullopt);
    EXPECT_LT(clock.elapsed(), 1500);
}

TEST(AvahiServiceDiscovery, NoDaemonSeesNothing)
{
    PrivateBus bus;
    AvahiServiceDiscovery discovery(bus.connect(QStringLiteral("app")));
    int seen = 0;
    auto browse = discovery.browse(QStringLiteral("_hue._tcp"), [&](const BrowsedService &) { ++seen; });
    EXPECT_EQ(await(discovery.resolve(BrowsedService{"x", "_hue._tcp", "local", 2, 0, false}, 500ms)), std::nullopt);
    EXPECT_EQ(seen, 0);
}

// NetworkManager's wireless device, its active access point, the name's bytes.
struct NetworkManager {
    PrivateBus bus;
    QDBusConnection control = bus.connect(QStringLiteral("control"));
    DbusMock mock{bus, QStringLiteral("networkmanager"), QStringLiteral("org.freedesktop.NetworkManager")};
    const QString service = QStringLiteral("org.freedesktop.NetworkManager");
    const QString path = QStringLiteral("/org/freedesktop/NetworkManager");

    QString first(const QDBusMessage &reply) { return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString(); }
    QString wifiDevice(const QString &name)
    {
        return first(busCall(control, service, path, kMock, QStringLiteral("AddWiFiDevice"), {name, name, int(100)}));
    }
    QString accessPoint(const QString &device, const QString &name, const QString &ssid)
    {
        return first(busCall(control, service, path, kMock, QStringLiteral("AddAccessPoint"),
                          {device, name, ssid, QStringLiteral("00:23:F8:7E:12:BB"), uint(2), uint(2425), uint(54000),
                           uchar(80), uint(0x100)}));
    }
    // The template leaves ActiveAccessPoint out; NetworkManager always has it ("/" when none).
    void activate(const QString &device, const QString &point)
    {
        busCall(control, service, device, kMock, QStringLiteral("AddProperty"),
             {QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless"), QStringLiteral("ActiveAccessPoint"),
              QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(point))))});
    }
};

TEST(NetworkManagerWifiInfo, TheActiveAccessPointsName)
{
    NetworkManager nm;
    ASSERT_TRUE(nm.mock.up(nm.control)) << nm.mock.errors().toStdString();
    NetworkManagerWifiInfo wifi(nm.bus.connect(QStringLiteral("app")));
    // No device at all.
    EXPECT_EQ(await(wifi.currentSsid()), std::nullopt);
    // An Ethernet device comes first and is passed over; a wireless one not on a network too.
    busCall(nm.control, nm.service, nm.path, kMock, QStringLiteral("AddEthernetDevice"),
         {QStringLiteral("eth0"), QStringLiteral("eth0"), int(100)});
    const QString idle = nm.wifiDevice(QStringLiteral("wlan0"));
    nm.activate(idle, QStringLiteral("/"));
    const QString device = nm.wifiDevice(QStringLiteral("wlan1"));
    const QString point = nm.accessPoint(device, QStringLiteral("ap1"), QStringLiteral("Casa ☕"));
    nm.activate(device, point);
    EXPECT_EQ(await(wifi.currentSsid()), QStringLiteral("Casa ☕"));

    // A name whose bytes aren't UTF-8 names nothing.
    busCall(nm.control, nm.service, nm.path, kMock, QStringLiteral("SetProperty"),
         {point, QStringLiteral("org.freedesktop.NetworkManager.AccessPoint"), QStringLiteral("Ssid"),
          QVariant::fromValue(QDBusVariant(QByteArray("Caf\xe9 Wi-Fi")))});
    EXPECT_EQ(await(wifi.currentSsid()), std::nullopt);
}

TEST(NetworkManagerWifiInfo, NoNetworkManagerNoName)
{
    PrivateBus bus;
    NetworkManagerWifiInfo wifi(bus.connect(QStringLiteral("app")));
    EXPECT_EQ(await(wifi.currentSsid()), std::nullopt);
}

TEST(WifiInfo, SsidBytes)
{
    EXPECT_EQ(ssidText("Home"), QStringLiteral("Home"));
    EXPECT_EQ(ssidText("Caf\xc3\xa9"), QStringLiteral("Café"));
    EXPECT_EQ(ssidText("Caf\xe9"), std::nullopt);
    EXPECT_EQ(ssidText("\xc3"), std::nullopt); // cut in the middle of a character
    EXPECT_EQ(ssidText(QByteArray()), std::nullopt);
}

} // namespace
