// The one home-network rule the lights, the TVs and the scan share, as one table: each host
// text, whether it is on the home network, and whether it is under the test runs' loopback
// policy.
#include "home/net/homeaddress.h"
#include "home/net/homerequest.h"

#include "support/coro.h"

#include <gtest/gtest.h>

using namespace mivel;

TEST(HomeAddress, TellsHomeHostsFromOthers)
{
    struct Case {
        const char *host;
        bool home;         // LocalPolicy::HomeOnly
        bool withLoopback; // LocalPolicy::HomeAndLoopback
    };
    const Case cases[] = {
        // The private ranges and link-local, at their edges.
        {"10.1.2.3", true, true},           {"10.0.0.0", true, true},          {"169.254.9.9", true, true},
        {"172.16.0.1", true, true},         {"172.31.255.255", true, true},    {"192.168.0.20", true, true},
        {"172.15.0.1", false, false},       {"172.32.0.1", false, false},      {"169.253.0.1", false, false},
        {"192.169.1.1", false, false},      {"8.8.8.8", false, false},         {"11.0.0.1", false, false},
        // Only four dotted decimal numbers: Qt reads "192.168.1" as 192.168.0.1, "10" as 0.0.0.10
        // and a leading zero as octal.
        {"192.168.1.300", false, false},    {"192.168.1", false, false},       {"192.168.1.1.1", false, false},
        {"10", false, false},               {"0x0a000001", false, false},      {"010.0.0.1", false, false},
        {"192.168.01.1", false, false},     {"192.168.1.+4", false, false},    {"192.168.1.", false, false},
        {" 192.168.1.4", false, false},     {"192.168.1.4 ", false, false},    {"", false, false},
        // IPv6 link-local and unique-local, only as literals.
        {"FE80::1c2", true, true},          {"fd00::5", true, true},           {"fc01::1", true, true},
        {"[fd00::5]", true, true},          {"fe80::1%eth0", true, true},      {"fe80::1%eth0/x", false, false},
        {"2001:db8::1", false, false},      {"fd.example.com", false, false},  {"fcbank.com", false, false},
        {"fe80.example.com", false, false}, {"::ffff:192.168.1.4", true, true}, {"::ffff:8.8.8.8", false, false},
        // Names ending ".local" are a claim a connection checks once they are looked up.
        {"TV.Local", true, true},           {".local", false, false},          {"tv.local.example.com", false, false},
        // This computer only under the test policy.
        {"127.0.0.1", false, true},         {"127.8.9.1", false, true},        {"localhost", false, true},
        {"LOCALHOST", false, true},         {"::1", false, true},              {"::ffff:127.0.0.1", false, true},
        {"0.0.0.0", false, false},          {"::", false, false},
    };
    for (const Case &c : cases) {
        const QString host = QString::fromLatin1(c.host);
        EXPECT_EQ(isLocalNetworkHost(host, LocalPolicy::HomeOnly), c.home) << c.host;
        EXPECT_EQ(isLocalNetworkHost(host, LocalPolicy::HomeAndLoopback), c.withLoopback) << c.host;
    }
}

TEST(HomeAddress, ALiteralIsReadAsTheAddressItIsChecked)
{
    // What the check passes is what a connection goes to: never a looser reading of the text.
    EXPECT_EQ(addressLiteral(QStringLiteral("192.168.1.20")), QHostAddress(QStringLiteral("192.168.1.20")));
    EXPECT_EQ(addressLiteral(QStringLiteral("[fd00::5]")), QHostAddress(QStringLiteral("fd00::5")));
    EXPECT_EQ(addressLiteral(QStringLiteral("fe80::1%eth0"))->scopeId(), QStringLiteral("eth0"));
    for (const char *loose : {"010.0.0.1", "192.168.1", "0x0a000001", "tv.local", "[]", "1.2.3.4%x", "192.168.1.4\n",
                              "fe80::1%e\n",
                              " fd00::5", "\nfd00::5"})
        EXPECT_FALSE(addressLiteral(QString::fromLatin1(loose))) << loose;
}

TEST(HomeLookUp, ChecksEveryAddressANameGives)
{
    // Loopback is this computer: not home outside tests, before any look-up.
    EXPECT_EQ(test::await(lookUpHomeHost(QStringLiteral("localhost"), LocalPolicy::HomeOnly, std::chrono::seconds(3))).error(),
              HomeNetError::notLocal);
    const auto loop = test::await(lookUpHomeHost(QStringLiteral("localhost"), LocalPolicy::HomeAndLoopback, std::chrono::seconds(3)));
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->isLoopback());
    EXPECT_EQ(loop->protocol(), QAbstractSocket::IPv4Protocol) << "IPv4 first";
    EXPECT_EQ(test::await(lookUpHomeHost(QStringLiteral("8.8.8.8"), LocalPolicy::HomeAndLoopback, std::chrono::seconds(1))).error(),
              HomeNetError::notLocal);
    // Qt would connect to 8.0.0.1 for this text.
    EXPECT_EQ(test::await(lookUpHomeHost(QStringLiteral("010.0.0.1"), LocalPolicy::HomeOnly, std::chrono::seconds(1))).error(),
              HomeNetError::notLocal);
    EXPECT_EQ(*test::await(lookUpHomeHost(QStringLiteral("[fd00::5]"), LocalPolicy::HomeOnly, std::chrono::seconds(1))),
              QHostAddress(QStringLiteral("fd00::5")));
}
