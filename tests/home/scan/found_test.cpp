// The found-device record, the SSDP answer reader and the merge of what DNS-SD and SSDP saw.
#include "home/scan/found.h"
#include "home/scan/ssdp.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::HomeScan;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
namespace mivel::HomeScan {
inline void PrintTo(const Found &f, std::ostream *os)
{
    *os << "{" << f.id().toStdString() << " via " << f.via.toStdString() << " host " << f.host.value_or("-").toStdString()
        << " brand " << (f.brand ? tv::displayName(*f.brand).toStdString() : "-") << "}";
}
} // namespace mivel::HomeScan

namespace {

Found device(const QString &name, What what, const QString &via, std::optional<QString> host = {},
             std::optional<TVBrand> brand = {})
{
    return Found{name, what, via, std::move(host), brand};
}

QString answer(const QString &headers)
{
    QString text = QStringLiteral("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n") + headers;
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n")).replace(QStringLiteral("\r\r\n"), QStringLiteral("\r\n"))
           + QStringLiteral("\r\n");
}

TEST(HomeScanFound, KindsRoundTripAndSortInRawOrder)
{
    const QList<What> all{What::homeHub, What::matter, What::matterSetup, What::threadRouter, What::tv, What::cast,
                          What::homeKit, What::airplay, What::hue, What::shelly, What::wled, What::nanoleaf,
                          What::elgato, What::sonos};
    QStringList raws;
    for (What w : all) {
        EXPECT_EQ(whatFromRaw(rawValue(w)), w);
        raws << rawValue(w);
    }
    EXPECT_EQ(whatFromRaw(QStringLiteral("TV")), std::nullopt);
    EXPECT_EQ(whatFromRaw(QString()), std::nullopt);
    EXPECT_EQ(title(What::matterSetup), QStringLiteral("Matter device, ready to add"));
    EXPECT_EQ(title(What::hue), QStringLiteral("Philips Hue bridge"));
    EXPECT_EQ(symbol(What::sonos), QStringLiteral("hifispeaker.fill"));
    EXPECT_EQ(serviceTypes().first().type, QStringLiteral("_matter._tcp"));
}

TEST(HomeScanFound, ShortNameIsTheNameBeforeTheFirstDot)
{
    EXPECT_EQ(device(QStringLiteral("LG TV · 192.168.1.20"), What::tv, "SSDP").shortName(), QStringLiteral("LG TV"));
    EXPECT_EQ(device(QStringLiteral("Living Room"), What::hue, "_hue._tcp").shortName(), QStringLiteral("Living Room"));
    EXPECT_EQ(device(QStringLiteral("Hall · a · b"), What::hue, "_hue._tcp").shortName(), QStringLiteral("Hall"));
}

struct SsdpCase {
    const char *what;
    QString headers;
    QString sender;
    std::optional<Found> expected;
};

TEST(HomeScanSsdp, AnswersByBrand)
{
    const QString lgLocation = QStringLiteral("LOCATION: http://192.168.1.20:1178/\n");
    const QList<SsdpCase> cases{
        {"LG by webOS, any case", lgLocation + "SERVER: WebOS/4.1.0 UPnP/1.0\nST: urn:lge-com:service:webos-second-screen:1\n",
         "192.168.1.20", device("LG TV · 192.168.1.20", What::tv, "SSDP", "192.168.1.20", TVBrand::lg)},
        {"LG by lge-com", "Location: http://192.168.1.20:1178/\nST: urn:LGE-COM:service:x:1\n", "192.168.1.20",
         device("LG TV · 192.168.1.20", What::tv, "SSDP", "192.168.1.20", TVBrand::lg)},
        {"Samsung by DIAL",
         "LOCATION: http://192.168.1.31:7678/nservice/\nSERVER: SHP, UPnP/1.0, Samsung UPnP SDK/1.0\n"
         "ST: urn:dial-multiscreen-org:service:dial:1\n",
         "192.168.1.31", device("Samsung TV · 192.168.1.31", What::tv, "SSDP", "192.168.1.31", TVBrand::samsung)},
        {"Samsung but neither tv nor dial",
         "LOCATION: http://192.168.1.32/\nSERVER: Samsung Printer/1.0\nST: upnp:rootdevice\n", "192.168.1.32", std::nullopt},
        {"Samsung printer that is a Roku too",
         "LOCATION: http://192.168.1.32/\nSERVER: Samsung/1.0 roku\nST: upnp:rootdevice\n", "192.168.1.32",
         device("Roku · 192.168.1.32", What::tv, "SSDP", "192.168.1.32", TVBrand::roku)},
        {"Sony has no brand",
         "LOCATION: http://192.168.1.40:52323/dmr.xml\nSERVER: Linux/3.10 UPnP/1.0 Sony-BDP/2.0\n"
         "ST: urn:schemas-sony-com:service:ScalarWebAPI:1\n",
         "192.168.1.40", device("Sony BRAVIA · 192.168.1.40", What::tv, "SSDP", "192.168.1.40")},
        {"Roku", "LOCATION: http://192.168.1.50:8060/\nServer: Roku/9.3.0 UPnP/1.0 Roku/9.3.0\nST: roku:ecp\n",
         "192.168.1.50", device("Roku · 192.168.1.50", What::tv, "SSDP", "192.168.1.50", TVBrand::roku)},
        {"no LOCATION: the label alone", "SERVER: WebOS/4.1.0 UPnP/1.0\n", "192.168.1.20",
         device("LG TV", What::tv, "SSDP", std::nullopt, TVBrand::lg)},
        {"a router", "LOCATION: http://192.168.1.1:5000/rootDesc.xml\nSERVER: Linux/4.4 UPnP/1.0 MiniUPnPd/2.1\n"
                     "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\n",
         "192.168.1.1", std::nullopt},
        // The LOCATION is the device's word: an address outside the home network is not taken.
        {"LOCATION elsewhere: the sender's address", "LOCATION: http://8.8.8.8:80/\nSERVER: WebOS/4.1.0\n", "192.168.1.20",
         device("LG TV · 192.168.1.20", What::tv, "SSDP", "192.168.1.20", TVBrand::lg)},
        {"LOCATION by name: the sender's address", "LOCATION: http://tv.attacker.example/\nSERVER: WebOS/4.1.0\n",
         "192.168.1.20", device("LG TV · 192.168.1.20", What::tv, "SSDP", "192.168.1.20", TVBrand::lg)},
        {"LOCATION on loopback from afar: the sender's", "LOCATION: http://127.0.0.1:22/\nSERVER: WebOS/4.1.0\n",
         "192.168.1.20", device("LG TV · 192.168.1.20", What::tv, "SSDP", "192.168.1.20", TVBrand::lg)},
        {"LOCATION link-local IPv6: the sender's IPv4", "LOCATION: http://[fe80::1]:1178/\nSERVER: WebOS/4.1.0\n",
         "192.168.1.20", device("LG TV · 192.168.1.20", What::tv, "SSDP", "192.168.1.20", TVBrand::lg)},
        {"another private address is taken", "LOCATION: http://10.0.0.7:1178/\nSERVER: WebOS/4.1.0\n", "192.168.1.20",
         device("LG TV · 10.0.0.7", What::tv, "SSDP", "10.0.0.7", TVBrand::lg)},
        {"the sender's own loopback address is taken", "LOCATION: http://127.0.0.5:1178/\nSERVER: WebOS/4.1.0\n",
         "127.0.0.5", device("LG TV · 127.0.0.5", What::tv, "SSDP", "127.0.0.5", TVBrand::lg)},
        {"LOCATION not a URL", "LOCATION: http://[::1\nSERVER: WebOS/4.1.0\n", "192.168.1.20",
         device("LG TV", What::tv, "SSDP", std::nullopt, TVBrand::lg)},
        {"spaces around the LOCATION", "LOCATION: \t http://192.168.1.20:1178/  \nSERVER: WebOS/4.1.0\n", "192.168.1.20",
         device("LG TV · 192.168.1.20", What::tv, "SSDP", "192.168.1.20", TVBrand::lg)},
    };
    for (const SsdpCase &c : cases)
        EXPECT_EQ(parseSSDP(answer(c.headers), c.sender, LocalPolicy::HomeAndLoopback), c.expected) << c.what;
    // In the app a sender off the home network is never the fallback, nor its own word.
    const std::vector<SsdpCase> away{
        {"an outside sender, LOCATION elsewhere: no host", "LOCATION: http://8.8.4.4:80/\nSERVER: WebOS/4.1.0\n", "8.8.8.8",
         device("LG TV", What::tv, "SSDP", std::nullopt, TVBrand::lg)},
        {"an outside sender naming itself: no host", "LOCATION: http://8.8.8.8:80/\nSERVER: WebOS/4.1.0\n", "8.8.8.8",
         device("LG TV", What::tv, "SSDP", std::nullopt, TVBrand::lg)},
        {"a loopback sender naming itself: no host", "LOCATION: http://127.0.0.5:1178/\nSERVER: WebOS/4.1.0\n", "127.0.0.5",
         device("LG TV", What::tv, "SSDP", std::nullopt, TVBrand::lg)},
        {"an outside sender naming a home address: that address", "LOCATION: http://192.168.1.20:1178/\nSERVER: WebOS/4.1.0\n",
         "8.8.8.8", device("LG TV · 192.168.1.20", What::tv, "SSDP", "192.168.1.20", TVBrand::lg)},
    };
    for (const SsdpCase &c : away)
        EXPECT_EQ(parseSSDP(answer(c.headers), c.sender), c.expected) << c.what;
}

TEST(HomeScanSsdp, TheSearchIsOneDatagramOf94Bytes)
{
    const QByteArray request = ssdpSearchRequest();
    EXPECT_EQ(request.size(), 94);
    EXPECT_TRUE(request.startsWith("M-SEARCH * HTTP/1.1\r\n"));
    EXPECT_TRUE(request.contains("\r\nMAN: \"ssdp:discover\"\r\n"));
    EXPECT_TRUE(request.endsWith("ST: ssdp:all\r\n\r\n"));
}

TEST(HomeScanMerge, OneTvFromSsdpAndAirPlayKeepsTheServiceName)
{
    // Sorted by via: SSDP first.
    const QList<Found> merged = merge({
        device("LG TV · 192.168.1.20", What::tv, "SSDP", "192.168.1.20", TVBrand::lg),
        device("[LG] webOS TV OLED55", What::tv, "_airplay._tcp", "192.168.1.20", TVBrand::lg),
    });
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged.first(), device("[LG] webOS TV OLED55", What::tv, "SSDP", "192.168.1.20", TVBrand::lg));
}

TEST(HomeScanMerge, AndroidTvUnderTwoTypesIsListedOnce)
{
    const QList<Found> merged = merge({
        device("Bravia", What::tv, "_androidtvremote2._tcp", "192.168.1.44", TVBrand::androidTV),
        device("Bravia", What::cast, "_googlecast._tcp", "192.168.1.44"),
    });
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged.first(), device("Bravia", What::tv, "_androidtvremote2._tcp", "192.168.1.44", TVBrand::androidTV));
}

TEST(HomeScanMerge, ACastDeviceBecomesATvAndTakesTheBrand)
{
    const QList<Found> merged = merge({
        device("Kitchen speaker", What::cast, "_googlecast._tcp", "192.168.1.60"),
        device("Samsung TV · 192.168.1.60", What::tv, "SSDP", "192.168.1.60", TVBrand::samsung),
    });
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged.first(), device("Kitchen speaker", What::tv, "_googlecast._tcp", "192.168.1.60", TVBrand::samsung));
}

TEST(HomeScanMerge, OtherDevicesAreFoldedByIdAndOrderedByKindThenName)
{
    const QList<Found> merged = merge({
        device("Roku · 192.168.1.50", What::tv, "SSDP", "192.168.1.50", TVBrand::roku),
        device("Roku · 192.168.1.50", What::tv, "SSDP", "192.168.1.50", TVBrand::roku),
        device("Upstairs", What::hue, "_hue._tcp", "192.168.1.9"),
        device("Downstairs", What::hue, "_hue._tcp", "192.168.1.10"),
        device("Hall", What::hue, "_hue._tcp", "192.168.1.9"), // same address, different bridge name: both stay
        device("Setup 1234", What::matterSetup, "_matterc._udp"),
        device("Setup 1234", What::matterSetup, "_matterc._udp"),
        device("Den", What::airplay, "_airplay._tcp", "192.168.1.70"),
        device("Plug", What::shelly, "_shelly._tcp"),
        device("a", What::cast, "_googlecast._tcp"),
    });
    QStringList ids;
    for (const Found &f : merged)
        ids << f.id();
    EXPECT_EQ(ids, (QStringList{"airplay|Den", "cast|a", "hue|Downstairs", "hue|Hall", "hue|Upstairs",
                                "matterSetup|Setup 1234", "shelly|Plug", "tv|Roku · 192.168.1.50"}));
}

TEST(HomeScanMerge, ScreensWithoutAnAddressAreNotFolded)
{
    const QList<Found> merged = merge({
        device("LG TV", What::tv, "SSDP", std::nullopt, TVBrand::lg),
        device("Living room", What::tv, "_airplay._tcp"),
    });
    EXPECT_EQ(merged.size(), 2);
}

} // namespace
