#include "home/tv/tvmodel.h"

#include "support/coro.h"
#include "support/wait.h"
#include "tvfakes.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::tv;

TEST(TVHomeNetwork, ANameIsCheckedAgainOnceResolved)
{
    // "localhost" resolves to loopback, which is not home outside tests.
    const auto home = test::await(resolveHomeHost(QStringLiteral("localhost"), LocalPolicy::HomeAndLoopback));
    ASSERT_TRUE(home.has_value());
    EXPECT_TRUE(QHostAddress(*home).isLoopback());
    const auto outside = test::await(resolveHomeHost(QStringLiteral("8.8.8.8"), LocalPolicy::HomeAndLoopback));
    ASSERT_FALSE(outside.has_value());
    EXPECT_EQ(outside.error().message(), QStringLiteral("That address isn't on your home network."));
}

TEST(TVHardwareAddress, IsReadOnlyInItsOneForm)
{
    EXPECT_EQ(normalizedMAC(QStringLiteral("AA:BB:CC:DD:EE:FF")), QStringLiteral("aa:bb:cc:dd:ee:ff"));
    EXPECT_EQ(normalizedMAC(QStringLiteral("A:B:C:1:2:3")), QStringLiteral("0a:0b:0c:01:02:03"));
    for (const char *bad : {"aa:bb:cc:dd:ee", "aa:bb:cc:dd:ee:gg", "aa-bb-cc-dd-ee-ff", "aaa:bb:cc:dd:ee:ff",
                            "+a:bb:cc:dd:ee:ff", "aa:bb:cc:dd:ee:ff:00"})
        EXPECT_FALSE(normalizedMAC(QString::fromLatin1(bad))) << bad;
}

TEST(TVWake, TheMagicPacketIsSixFFsAndSixteenAddresses)
{
    const auto a = magicPacket(QStringLiteral("AA:BB:CC:DD:EE:FF"));
    const auto b = magicPacket(QStringLiteral("aa-bb-cc-dd-ee-ff"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    ASSERT_EQ(a->size(), 102);
    EXPECT_EQ(a->left(6), QByteArray(6, char(0xff)));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a->mid(6 + 6 * i, 6), QByteArray::fromHex("aabbccddeeff"));
    EXPECT_FALSE(magicPacket(QStringLiteral("aa:bb:cc:dd:zz:ff")));
}

TEST(TVWake, SendsOnePacketToTheWakeAddress)
{
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
    const TVContext context = test::tvTestContext(receiver.localPort());
    ASSERT_TRUE(sendWakeOnLAN(QStringLiteral("aa:bb:cc:dd:ee:ff"), context));
    ASSERT_TRUE(test::waitUntil([&] { return receiver.hasPendingDatagrams(); }));
    QByteArray got(int(receiver.pendingDatagramSize()), '\0');
    receiver.readDatagram(got.data(), got.size());
    EXPECT_EQ(got, *magicPacket(QStringLiteral("aa:bb:cc:dd:ee:ff")));
}

TEST(TVWake, WithoutAHardwareAddressNothingIsSent)
{
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
    TVConnection tv{QStringLiteral("t"), TVBrand::roku, QStringLiteral("127.0.0.1")};
    const auto r = test::await(wakeTV(tv, std::chrono::seconds(8), test::tvTestContext(receiver.localPort())));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), TVError::cantWake());
    QTest::qWait(100);
    EXPECT_FALSE(receiver.hasPendingDatagrams());
}

TEST(TVWake, ReturnsSoonAfterTheTVsPortOpens)
{
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
    // Find a free port, then open it 1.5 s after the packet.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    QTcpServer tvPort;
    QTimer::singleShot(1500, [&] { tvPort.listen(QHostAddress::LocalHost, port); });
    TVConnection tv{QStringLiteral("t"), TVBrand::roku, QStringLiteral("127.0.0.1"), QStringLiteral("aa:bb:cc:dd:ee:ff")};
    tv.testPort = port;
    QElapsedTimer clock;
    clock.start();
    const auto r = test::await(wakeTV(tv, std::chrono::seconds(8), test::tvTestContext(receiver.localPort())));
    EXPECT_TRUE(r.has_value());
    EXPECT_LT(clock.elapsed(), 1500 + 1300);
    EXPECT_TRUE(receiver.hasPendingDatagrams());
}

TEST(TVWake, ATVThatNeverAnswersIsReportedAtTheDeadline)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    TVConnection tv{QStringLiteral("t"), TVBrand::roku, QStringLiteral("127.0.0.1"), QStringLiteral("aa:bb:cc:dd:ee:ff")};
    tv.testPort = port;
    QElapsedTimer clock;
    clock.start();
    const auto r = test::await(wakeTV(tv, std::chrono::seconds(2), test::tvTestContext()));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              QStringLiteral("The TV didn't wake up. Turn it on with its remote; some TVs can't be woken over the network."));
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_LT(clock.elapsed(), 3500);
}

TEST(TVPortCheck, AClosedPortIsFalseAtOnceAndAnOutsideHostIsNeverTried)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 open = probe.serverPort();
    EXPECT_TRUE(test::await(portIsOpen(QStringLiteral("127.0.0.1"), open, std::chrono::seconds(1), LocalPolicy::HomeAndLoopback)));
    probe.close();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(test::await(portIsOpen(QStringLiteral("127.0.0.1"), open, std::chrono::seconds(5), LocalPolicy::HomeAndLoopback)));
    EXPECT_LT(clock.elapsed(), 1000);
    // Loopback outside a test run is not the home network.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    EXPECT_FALSE(test::await(portIsOpen(QStringLiteral("127.0.0.1"), probe.serverPort(), std::chrono::seconds(1), LocalPolicy::HomeOnly)));
}

TEST(TVConnectionFile, KeepsEveryFieldAndLeavesAbsentOnesOut)
{
    TVConnection tv{QStringLiteral("id1"), TVBrand::androidTV, QStringLiteral("192.168.1.9"), QStringLiteral("aa:bb:cc:dd:ee:ff"),
                    QStringLiteral("tok"), QByteArray("\x01\x02", 2), QString(64, u'a'), 1, 2, true};
    const auto bytes = json::encode(QList<TVConnection>{tv});
    ASSERT_TRUE(bytes);
    const auto back = json::decode<QList<TVConnection>>(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first(), tv);
    EXPECT_TRUE(bytes->contains("\"brand\":\"androidTV\"")) << bytes->constData();
    const auto bare = json::encode(TVConnection{QStringLiteral("a"), TVBrand::roku, QStringLiteral("10.0.0.2")});
    EXPECT_EQ(QJsonDocument::fromJson(*bare).object().keys(), (QStringList{"brand", "host", "id"}));
    EXPECT_FALSE(json::decode<TVConnection>(R"({"id":"a","brand":"philips","host":"10.0.0.2"})"));
    EXPECT_FALSE(json::decode<TVConnection>(R"({"id":"a","brand":"roku"})"));
}
