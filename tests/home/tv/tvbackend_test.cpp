#include "home/tv/protobuf.h"
#include "home/tv/tvbackend.h"

#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"
#include "tvfakes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::tv;
using Script = test::LoopbackServer::Script;

namespace {

QJsonArray fileList(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).array();
}

// An Android TV remote on plain TCP that says it is on.
struct SimpleAndroid {
    QTcpServer server;
    std::vector<QTcpSocket *> clients;
    SimpleAndroid()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server.nextPendingConnection())
                s->write(pb::delimited(pb::field(40, pb::field(1, std::uint64_t(1)))));
        });
    }
};

const QByteArray kNeighbours = "IP address       HW type     Flags       HW address            Mask     Device\n"
                               "192.168.1.20     0x1         0x2         11:22:33:44:55:66     *        wlan0\n"
                               "127.0.0.1        0x1         0x2         aa:bb:cc:dd:ee:01     *        lo\n"
                               "8.8.8.8          0x1         0x2         aa:bb:cc:dd:ee:02     *        wlan0\n"
                               "192.168.1.30     0x1         0x0         aa:bb:cc:dd:ee:03     *        wlan0\n";

} // namespace

TEST(TVNeighbours, FindsTheAddressOfAHardwareAddress)
{
    EXPECT_EQ(TVBackend::addressForMAC(kNeighbours, QStringLiteral("11:22:33:44:55:66")), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(TVBackend::addressForMAC(kNeighbours, QStringLiteral("AA:BB:CC:DD:EE:1")), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(TVBackend::addressForMAC(kNeighbours, QStringLiteral("aa:bb:cc:dd:ee:03"))); // never answered
    EXPECT_FALSE(TVBackend::addressForMAC(kNeighbours, QStringLiteral("not a mac")));
}

TEST(TVBackend, WithNoTVsTheListIsEmpty)
{
    test::TempFolder folder;
    TVBackend backend(folder.file("home-tvs.json"), test::tvTestContext(), {});
    EXPECT_TRUE(test::await(backend.devices()).isEmpty());
}

TEST(TVBackend, ATVThatDoesNotAnswerIsUnknownNotOff)
{
    test::TempFolder folder;
    const QDateTime seen = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    TVBackend backend(folder.file("home-tvs.json"), test::tvTestContext(), [&](const QString &id) -> std::optional<SavedDevice> {
        if (id == "den")
            return SavedDevice{QStringLiteral("Den TV"), QStringLiteral("Den"), seen};
        return std::nullopt;
    }, folder.write("arp", kNeighbours));
    test::LoopbackServer roku;
    roku.setHandler([](const auto &) { return Script::complete(200, "<power-mode>PowerOn</power-mode>", "text/xml"); });
    TVConnection off{QStringLiteral("den"), TVBrand::roku, QStringLiteral("192.168.1.99")};
    off.testHTTPPort = 1; // nothing answers there
    TVConnection on{QStringLiteral("new"), TVBrand::roku, QStringLiteral("192.168.1.98")};
    on.testHTTPPort = roku.port();
    ASSERT_TRUE(backend.add(off));
    ASSERT_TRUE(backend.add(on));
    const QList<TVDevice> devices = test::await(backend.devices());
    ASSERT_EQ(devices.size(), 2);
    const auto find = [&](const QString &id) { return *std::find_if(devices.begin(), devices.end(), [&](auto &d) { return d.id == id; }); };
    const TVDevice den = find("den");
    EXPECT_TRUE(den.unreachable);
    EXPECT_FALSE(den.state); // unknown, not "off"
    EXPECT_EQ(den.name, QStringLiteral("Den TV"));
    EXPECT_EQ(den.room, QStringLiteral("Den"));
    EXPECT_EQ(den.lastSeen, seen);
    const TVDevice fresh = find("new");
    EXPECT_FALSE(fresh.unreachable);
    EXPECT_EQ(fresh.state->on, true);
    EXPECT_EQ(fresh.name, QStringLiteral("Roku"));
    EXPECT_TRUE(fresh.room.isEmpty());
    EXPECT_TRUE(fresh.lastSeen && fresh.lastSeen->secsTo(QDateTime::currentDateTimeUtc()) < 5);
}

TEST(TVBackend, FollowsATVToItsNewAddressByItsHardwareAddress)
{
    test::TempFolder folder;
    SimpleAndroid tv;
    TVBackend backend(folder.file("home-tvs.json"), test::tvTestContext(), {}, folder.write("arp", kNeighbours));
    TVConnection moved{QStringLiteral("atv"), TVBrand::androidTV, QStringLiteral("127.0.0.2"), QStringLiteral("aa:bb:cc:dd:ee:01")};
    moved.testPort = tv.server.serverPort(); // the TV listens on 127.0.0.1 only
    ASSERT_TRUE(backend.add(moved));
    const QList<TVDevice> devices = test::await(backend.devices());
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].name, QStringLiteral("Android TV"));
    ASSERT_TRUE(devices[0].state);
    EXPECT_EQ(devices[0].state->on, true);
    EXPECT_EQ(fileList(folder.file("home-tvs.json"))[0].toObject().value("host"), QJsonValue("127.0.0.1"));
    EXPECT_EQ(backend.store().value().first().host, QStringLiteral("127.0.0.1"));
}

TEST(TVBackend, ANewAddressIsKeptOnlyOnceTheTVAnswersThere)
{
    test::TempFolder folder;
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close(); // nothing answers at the address the table gives either
    TVBackend backend(folder.file("home-tvs.json"), test::tvTestContext(), {}, folder.write("arp", kNeighbours));
    TVConnection tv{QStringLiteral("atv"), TVBrand::androidTV, QStringLiteral("127.0.0.2"), QStringLiteral("aa:bb:cc:dd:ee:01")};
    tv.testPort = port;
    ASSERT_TRUE(backend.add(tv));
    const QList<TVDevice> devices = test::await(backend.devices());
    ASSERT_EQ(devices.size(), 1);
    EXPECT_TRUE(devices[0].unreachable);
    EXPECT_EQ(backend.store().value().first().host, QStringLiteral("127.0.0.2"));
    EXPECT_EQ(fileList(folder.file("home-tvs.json"))[0].toObject().value("host"), QJsonValue("127.0.0.2"));
}

TEST(TVBackend, AnOutsideAddressInTheTableIsNotFollowed)
{
    test::TempFolder folder;
    TVBackend backend(folder.file("home-tvs.json"), test::tvTestContext(), {}, folder.write("arp", kNeighbours));
    TVConnection tv{QStringLiteral("x"), TVBrand::androidTV, QStringLiteral("192.168.1.77"), QStringLiteral("aa:bb:cc:dd:ee:02")};
    tv.testPort = 1;
    ASSERT_TRUE(backend.add(tv));
    EXPECT_FALSE(test::await(backend.relocate(tv)));
    EXPECT_EQ(backend.store().value().first().host, QStringLiteral("192.168.1.77"));
    TVConnection same = tv;
    same.mac = QStringLiteral("11:22:33:44:55:66");
    same.host = QStringLiteral("192.168.1.20");
    EXPECT_FALSE(test::await(backend.relocate(same)));
}

TEST(TVBackend, SendingToAnUnknownTVAsksToConnectIt)
{
    test::TempFolder folder;
    TVBackend backend(folder.file("home-tvs.json"), test::tvTestContext(), {});
    const auto sent = test::await(backend.send(QStringLiteral("gone"), TVChange::power(true)));
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().message(), QStringLiteral("This TV needs connecting again."));
}

TEST(TVBackend, ForgettingKeepsTheOthersInOrderAndAlwaysSaves)
{
    test::TempFolder folder;
    const QString file = folder.file("home-tvs.json");
    {
        TVBackend backend(file, test::tvTestContext(), {});
        ASSERT_TRUE(backend.add({QStringLiteral("a"), TVBrand::lg, QStringLiteral("192.168.1.2")}));
        ASSERT_TRUE(backend.add({QStringLiteral("b"), TVBrand::roku, QStringLiteral("192.168.1.3")}));
        ASSERT_TRUE(backend.add({QStringLiteral("c"), TVBrand::samsung, QStringLiteral("192.168.1.4")}));
        // the same address paired again replaces the old record
        ASSERT_TRUE(backend.add({QStringLiteral("d"), TVBrand::samsung, QStringLiteral("192.168.1.4")}));
        ASSERT_TRUE(test::await(backend.forget(QStringLiteral("b"))));
    }
    const QJsonArray list = fileList(file);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toObject().value("id"), QJsonValue("a"));
    EXPECT_EQ(list[1].toObject().value("id"), QJsonValue("d"));
    EXPECT_EQ(QFile(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QFile::remove(file);
    TVBackend empty(file, test::tvTestContext(), {});
    ASSERT_TRUE(test::await(empty.forget(QStringLiteral("nothing"))));
    EXPECT_TRUE(QFile::exists(file));
}

TEST(TVBrandProbe, TheFirstBrandInOrderWinsAndNoneIsNothing)
{
    QTcpServer samsung, roku, android;
    ASSERT_TRUE(samsung.listen(QHostAddress::LocalHost, 0) && roku.listen(QHostAddress::LocalHost, 0)
                && android.listen(QHostAddress::LocalHost, 0));
    QTcpServer closedProbe;
    closedProbe.listen(QHostAddress::LocalHost, 0);
    const quint16 closed = closedProbe.serverPort();
    closedProbe.close();
    const auto policy = LocalPolicy::HomeAndLoopback;
    EXPECT_EQ(test::await(TVBackend::probeBrand(QStringLiteral("127.0.0.1"), policy, {closed, samsung.serverPort(), closed, roku.serverPort()})),
              TVBrand::samsung);
    EXPECT_EQ(test::await(TVBackend::probeBrand(QStringLiteral("127.0.0.1"), policy, {closed, closed, android.serverPort(), closed})),
              TVBrand::androidTV);
    EXPECT_FALSE(test::await(TVBackend::probeBrand(QStringLiteral("127.0.0.1"), policy, {closed, closed, closed, closed})));
    EXPECT_FALSE(test::await(TVBackend::probeBrand(QStringLiteral("8.8.8.8"), policy)));
}

TEST(TVBackend, AFileWithABrandItDoesNotKnowIsSetAsideNotWrittenOver)
{
    test::TempFolder folder;
    const QByteArray stored = R"([{"id":"a","brand":"roku","host":"192.168.1.2"},{"id":"b","brand":"philips","host":"192.168.1.3"}])";
    const QString file = folder.write("home-tvs.json", stored);
    TVBackend backend(file, test::tvTestContext(), {});
    EXPECT_TRUE(backend.store().value().isEmpty());
    const QStringList aside = QDir(folder.path()).entryList({"home-tvs.unreadable-*.json"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder.file(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), stored);
}
