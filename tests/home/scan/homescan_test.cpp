// The whole scan over a network the test describes: DNS-SD through the discovery double, SSDP
// from loopback devices, TV brands from the real port probe against loopback listeners.
#include "home/scan/homescan.h"
#include "platform/fakeservicediscovery.h"

#include "ssdpresponder.h"
#include "support/coro.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace mivel;
using namespace mivel::HomeScan;
using namespace mivel::test;
using namespace std::chrono_literals;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
namespace mivel::HomeScan {
inline void PrintTo(const Found &f, std::ostream *os)
{
    *os << "{" << f.id().toStdString() << " via " << f.via.toStdString() << " host " << f.host.value_or("-").toStdString()
        << " brand " << (f.brand ? tv::displayName(*f.brand).toStdString() : "-") << "}";
}
} // namespace mivel::HomeScan

namespace {

BrowsedService service(const QString &name, const QString &type, bool own = false, int protocol = 0)
{
    return BrowsedService{name, type, QStringLiteral("local"), 2, protocol, own};
}

FakeServiceDiscovery::Entry at(BrowsedService s, std::optional<QString> address, std::chrono::milliseconds delay = 20ms)
{
    FakeServiceDiscovery::Entry e{std::move(s), std::nullopt, delay};
    if (address)
        e.resolved = ResolvedService{QStringLiteral("device.local"), *address, 80, {}};
    return e;
}

QCoro::Task<std::optional<TVBrand>> noBrand(std::shared_ptr<QStringList> asked, QString host)
{
    *asked << host;
    co_return std::nullopt;
}

// A brand probe that knows nothing, counting what it was asked.
struct NoBrands {
    std::shared_ptr<QStringList> asked = std::make_shared<QStringList>();
    BrandProbe probe()
    {
        return [list = asked](QString host) { return noBrand(list, std::move(host)); };
    }
};

Found find(const QList<Found> &list, const QString &name)
{
    for (const Found &f : list)
        if (f.name == name)
            return f;
    ADD_FAILURE() << "no " << name.toStdString();
    return {};
}

TEST(HomeScan, OneTvSeenBySsdpAndAirPlayIsListedOnceWithTheServiceName)
{
    SsdpResponder tv({{"127.0.0.2", SsdpResponder::answer({"LOCATION: http://{from}:1178/", "SERVER: webOS TV/Version 0.9"}), 0}});
    ASSERT_NE(tv.port(), 0);
    FakeServiceDiscovery discovery;
    discovery.add(at(service("[LG] webOS TV OLED55", "_airplay._tcp"), "127.0.0.2"));
    NoBrands brands;
    Options options{&discovery, {QStringLiteral("127.0.0.1"), tv.port()}, brands.probe(), QStringLiteral("laptop"), 2s, LocalPolicy::HomeAndLoopback};
    const QList<Found> found = await(scan(0.8, options));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first(), (Found{"[LG] webOS TV OLED55", What::tv, "SSDP", "127.0.0.2", TVBrand::lg}));
}

TEST(HomeScan, KindsAddressesAndWhatIsLeftOut)
{
    FakeServiceDiscovery discovery;
    discovery.add(at(service("Living Room HomePod", "_airplay._tcp"), "127.0.0.20"));
    discovery.add(at(service("Bedroom APPLE TV", "_airplay._tcp"), "127.0.0.21"));
    discovery.add(at(service("laptop", "_airplay._tcp"), "127.0.0.22"));            // this computer by name
    discovery.add(at(service("Shared speakers", "_airplay._tcp", true), "127.0.0.23")); // announced here
    discovery.add(at(service("Den", "_airplay._tcp"), "127.0.0.24"));               // answers no TV port
    discovery.add(at(service("Bravia", "_androidtvremote2._tcp"), "127.0.0.25"));
    discovery.add(at(service("Bravia", "_googlecast._tcp"), "127.0.0.25"));
    discovery.add(at(service("Setup 0F2A", "_matterc._udp"), "127.0.0.26"));
    discovery.add(at(service("Hue Upstairs", "_hue._tcp"), "127.0.0.27"));
    discovery.add(at(service("Hue Downstairs", "_hue._tcp"), "127.0.0.28"));
    discovery.add(at(service("Porch plug", "_shelly._tcp"), std::nullopt));          // never resolves
    discovery.add(at(service("Desk strip", "_wled._tcp"), "fe80::1234"));            // no use without a scope
    discovery.add(at(service("Key light", "_elg._tcp"), "fd00::7%eth0"));
    // A first-generation Shelly announces only the plain web service; other web servers aren't devices.
    discovery.add(at(service("shelly1-84CCA8A11B2E", "_http._tcp"), "127.0.0.29"));
    discovery.add(at(service("Office printer", "_http._tcp"), "127.0.0.30"));
    NoBrands brands;
    Options options{&discovery, {QStringLiteral("127.0.0.1"), 9}, brands.probe(), QStringLiteral("laptop"), 500ms, LocalPolicy::HomeAndLoopback};
    const QList<Found> found = await(scan(0.3, options));

    QStringList ids;
    for (const Found &f : found)
        ids << f.id();
    EXPECT_EQ(ids, (QStringList{"airplay|Den", "elgato|Key light", "homeHub|Bedroom APPLE TV", "homeHub|Living Room HomePod",
                                "hue|Hue Downstairs", "hue|Hue Upstairs", "matterSetup|Setup 0F2A", "shelly|Porch plug",
                                "shelly|shelly1-84CCA8A11B2E", "tv|Bravia", "wled|Desk strip"}));
    EXPECT_EQ(find(found, "shelly1-84CCA8A11B2E"),
              (Found{"shelly1-84CCA8A11B2E", What::shelly, "_http._tcp", "127.0.0.29", std::nullopt}));
    EXPECT_EQ(find(found, "Den"), (Found{"Den", What::airplay, "_airplay._tcp", "127.0.0.24", std::nullopt}));
    EXPECT_EQ(find(found, "Bravia"), (Found{"Bravia", What::tv, "_androidtvremote2._tcp", "127.0.0.25", TVBrand::androidTV}));
    // Home hubs and Matter devices get no address.
    EXPECT_EQ(find(found, "Living Room HomePod").host, std::nullopt);
    EXPECT_EQ(find(found, "Setup 0F2A").host, std::nullopt);
    EXPECT_EQ(find(found, "Porch plug").host, std::nullopt);
    EXPECT_EQ(find(found, "Desk strip").host, std::nullopt);
    EXPECT_EQ(find(found, "Key light").host, QStringLiteral("fd00::7"));
    EXPECT_EQ(find(found, "Hue Upstairs").host, QStringLiteral("127.0.0.27"));
    // Only the screens with an address and no brand were asked about.
    EXPECT_EQ(*brands.asked, (QStringList{"127.0.0.24", "127.0.0.25"}));
    // Every browse stopped, one per service type in order.
    EXPECT_EQ(discovery.liveBrowses(), 0);
    ASSERT_EQ(discovery.browsedTypes().size(), serviceTypes().size());
    EXPECT_EQ(discovery.browsedTypes().at(4), QStringLiteral("_airplay._tcp"));
}

TEST(HomeScan, NothingAnsweringGivesAnEmptyList)
{
    FakeServiceDiscovery discovery;
    Options options{&discovery, {QStringLiteral("127.0.0.1"), 9}, {}, QStringLiteral("laptop"), 2s, LocalPolicy::HomeAndLoopback};
    EXPECT_TRUE(await(scan(0.3, options)).isEmpty());
}

TEST(HomeScan, ResolvesRunTogetherNotOneAfterAnother)
{
    FakeServiceDiscovery discovery;
    for (int i = 0; i < 10; ++i)
        discovery.add(at(service(QStringLiteral("Bridge %1").arg(i), "_hue._tcp"), QStringLiteral("127.0.1.%1").arg(i), 400ms));
    QElapsedTimer clock;
    clock.start();
    const QList<Found> found = await(browse(0.1, discovery, QStringLiteral("laptop"), 2s, LocalPolicy::HomeAndLoopback));
    EXPECT_EQ(found.size(), 10);
    for (const Found &f : found)
        EXPECT_TRUE(f.host.has_value()) << f.name.toStdString();
    // Ten lookups of 0.4 s each, one after another, would take 4 s.
    EXPECT_LT(clock.elapsed(), 2500);
}

// A loopback address of this test process's own: the TV ports are fixed.
QString local(int last)
{
    const int pid = int(::getpid());
    return QStringLiteral("127.%1.%2.%3").arg(1 + pid % 250).arg(1 + (pid / 250) % 250).arg(last);
}

} // namespace

// A name anyone on the network announces can resolve anywhere: only a home address is kept as
// the device's host (loopback only in tests' runs), so nothing later is aimed elsewhere.
TEST(HomeScan, AnAddressOffTheHomeNetworkIsNeverAFoundHost)
{
    FakeServiceDiscovery discovery;
    discovery.add(at(service("Far Bridge", "_hue._tcp"), "203.0.113.7"));
    discovery.add(at(service("Home Bridge", "_hue._tcp"), "192.168.1.7"));
    discovery.add(at(service("Loop Bridge", "_hue._tcp"), "127.0.0.9"));
    const QList<Found> found = await(browse(0.1, discovery, QStringLiteral("laptop"), 2s));
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(find(found, QStringLiteral("Far Bridge")).host, std::nullopt);
    EXPECT_EQ(find(found, QStringLiteral("Home Bridge")).host, QStringLiteral("192.168.1.7"));
    EXPECT_EQ(find(found, QStringLiteral("Loop Bridge")).host, std::nullopt);
}
