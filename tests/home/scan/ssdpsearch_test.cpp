// The SSDP search against loopback devices (ssdp_responder.py), which answer only a well-formed
// search: answers in order of arrival, the brands and addresses read, and the time bound kept.
#include "home/scan/ssdp.h"

#include "ssdpresponder.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::HomeScan;
using namespace mivel::test;
using namespace std::chrono_literals;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const QString kLg = SsdpResponder::answer({"LOCATION: http://{from}:1178/", "SERVER: WebOS/4.1.0 UPnP/1.0",
                                           "ST: urn:lge-com:service:webos-second-screen:1"});
const QString kRoku = SsdpResponder::answer({"LOCATION: http://{from}:8060/", "Server: Roku/9.3.0 UPnP/1.0 Roku/9.3.0",
                                             "ST: roku:ecp"});
const QString kRouter = SsdpResponder::answer({"LOCATION: http://{from}:5000/rootDesc.xml",
                                               "SERVER: Linux/4.4 UPnP/1.0 MiniUPnPd/2.1",
                                               "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1"});

TEST(SsdpSearch, LoopbackDevicesAnswerInOrderOfArrival)
{
    SsdpResponder devices({{"127.0.0.2", kLg, 0.0}, {"127.0.0.3", kRouter, 0.1}, {"127.0.0.4", kRoku, 0.3},
                           {"127.0.0.2", kLg, 0.5}});
    ASSERT_NE(devices.port(), 0) << devices.errors().toStdString();
    const QList<Found> found = ssdpSearch(1500ms, {QStringLiteral("127.0.0.1"), devices.port(), LocalPolicy::HomeAndLoopback});
    EXPECT_TRUE(devices.errors().isEmpty()) << devices.errors().toStdString();
    QStringList names;
    for (const Found &f : found)
        names << f.name;
    // The router is no TV; the LG answers twice and both are kept for the merge.
    EXPECT_EQ(names, (QStringList{"LG TV · 127.0.0.2", "Roku · 127.0.0.4", "LG TV · 127.0.0.2"}));
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.first().host, QStringLiteral("127.0.0.2"));
    EXPECT_EQ(found.first().brand, TVBrand::lg);
}

TEST(SsdpSearch, ALocationElsewhereIsReplacedByTheSender)
{
    SsdpResponder devices({{"127.0.0.5", SsdpResponder::answer({"LOCATION: http://93.184.216.34:443/", "SERVER: WebOS/4.1.0"}), 0}});
    ASSERT_NE(devices.port(), 0);
    const QList<Found> found = ssdpSearch(800ms, {QStringLiteral("127.0.0.1"), devices.port(), LocalPolicy::HomeAndLoopback});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().host, QStringLiteral("127.0.0.5"));
}

TEST(SsdpSearch, AnAnswerLongerThanTheBufferIsReadAsFarAsItGoes)
{
    // The brand comes first, the padding pushes the rest past 4,096 bytes.
    const QString longAnswer = SsdpResponder::answer(
        {"LOCATION: http://{from}:8060/", "SERVER: Roku/9.3.0", "X-PAD: " + QString(6000, QLatin1Char('x'))});
    SsdpResponder devices({{"127.0.0.6", longAnswer, 0}, {"127.0.0.7", kLg, 0.2}});
    ASSERT_NE(devices.port(), 0);
    const QList<Found> found = ssdpSearch(1000ms, {QStringLiteral("127.0.0.1"), devices.port(), LocalPolicy::HomeAndLoopback});
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).name, QStringLiteral("Roku · 127.0.0.6"));
    EXPECT_EQ(found.at(1).name, QStringLiteral("LG TV · 127.0.0.7"));
}

TEST(SsdpSearch, NothingAnsweringEndsAtTheDeadline)
{
    SsdpResponder devices({});
    ASSERT_NE(devices.port(), 0);
    QElapsedTimer clock;
    clock.start();
    const QList<Found> found = ssdpSearch(650ms, {QStringLiteral("127.0.0.1"), devices.port(), LocalPolicy::HomeAndLoopback});
    const qint64 spent = clock.elapsed();
    EXPECT_TRUE(found.isEmpty());
    EXPECT_GE(spent, 640);
    // The last receive waits only for what is left, not a whole slice of 0.3 s (which would end
    // at 900 ms); a loaded machine gets some slack.
    EXPECT_LT(spent, 650 + 200);
}

TEST(SsdpSearch, AnUnreachableTargetGivesNothing)
{
    // A port nobody listens on, and an address that isn't one.
    EXPECT_TRUE(ssdpSearch(400ms, {QStringLiteral("127.0.0.1"), 9, LocalPolicy::HomeAndLoopback}).isEmpty());
    EXPECT_TRUE(ssdpSearch(400ms, {QStringLiteral("not an address"), 1900}).isEmpty());
}

} // namespace
