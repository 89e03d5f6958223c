// The computer calling the phones it finds: the back-off's waits; a paired phone announced on the
// network called and served (the reference phone listening), a phone waiting to pair called once
// a code shows and paired, phones the computer doesn't want never called, and a phone that
// doesn't answer held back longer after each failed call.
#include "phone/linkservice.h"
#include "phone/phonedialer.h"

#include "app/settingsstore.h"
#include "platform/fakeservicediscovery.h"
#include "platform/memorysecretstore.h"
#include "support/wait.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;

namespace {

const QUuid kPhoneID = QUuid::fromString(QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8"));
const QString kService = QStringLiteral("Ana's phone");

class PhoneDialerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = std::make_unique<SettingsStore>(dir.path(), QStringLiteral("test"));
        phones = std::make_unique<PairedPhones>(dir.filePath(QStringLiteral("phones.json")), secrets);
        LinkService::Parts parts{*settings, *phones, dir.filePath(QStringLiteral("link.log")), QStringLiteral("Desk")};
        parts.discovery = &discovery;
        parts.dialLimit = std::chrono::seconds(2);
        service = std::make_unique<LinkService>(parts);
        service->start();
        ASSERT_TRUE(service->listening());
    }

    QString logText() const
    {
        LinkService::flushLog();
        QFile f(dir.filePath(QStringLiteral("link.log")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    // The reference phone connecting to the computer, to the end of its scenario.
    QJsonObject connects(const QString &scenario, const QStringList &extra)
    {
        QProcess process;
        process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(MIVEL_PHONE_TEST_DIR "/reference_phone.py"),
                                                                      QString::number(service->port()), scenario,
                                                                      QStringLiteral("--key-file"), dir.filePath(QStringLiteral("key"))}
                                                              + extra);
        EXPECT_TRUE(test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
        return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    }

    void pair()
    {
        const auto code = service->beginPairing();
        ASSERT_TRUE(code);
        connects(QStringLiteral("pair-hangup"), {QStringLiteral("--code"), *code});
        ASSERT_TRUE(test::waitUntil([&] { return phones->isPaired(kPhoneID); }));
    }

    // The reference phone listening for the computer's call; returns its port once it listens.
    quint16 listens(QProcess &process, const QString &scenario, const QStringList &extra)
    {
        const QString portFile = dir.filePath(QStringLiteral("phone-port"));
        QFile::remove(portFile);
        process.start(QStringLiteral("/usr/bin/python3"),
                      QStringList{QStringLiteral(MIVEL_PHONE_TEST_DIR "/reference_phone.py"), QStringLiteral("0"), scenario,
                                  QStringLiteral("--key-file"), dir.filePath(QStringLiteral("key")), QStringLiteral("--listen"), portFile}
                          + extra);
        EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(portFile); }, std::chrono::seconds(20)));
        QFile f(portFile);
        f.open(QIODevice::ReadOnly);
        return quint16(f.readAll().toUInt());
    }

    // The phone on the network: its service, its address and port, its TXT. The link looks again.
    void announce(quint16 port, QList<QByteArray> txt)
    {
        discovery.clear();
        discovery.add({BrowsedService{kService, QString::fromLatin1(kPhoneServiceType), QStringLiteral("local"), 1, 0, false},
                       ResolvedService{QStringLiteral("phone.local"), QStringLiteral("127.0.0.1"), port, std::move(txt)},
                       std::chrono::milliseconds(0)});
        service->stop();
        service->start();
    }

    QJsonObject outputOf(QProcess &process)
    {
        EXPECT_TRUE(test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
        return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    }

    QTemporaryDir dir;
    MemorySecretStore secrets;
    FakeServiceDiscovery discovery;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<PairedPhones> phones;
    std::unique_ptr<LinkService> service;
};

} // namespace

TEST(LinkBackoff, WaitsDoubleFromOneSecondUpToThirty)
{
    const std::pair<qint64, int> cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 16}, {6, 30}, {7, 30}, {1000, 30}};
    for (const auto &[failures, seconds] : cases)
        EXPECT_EQ(LinkBackoff::delay(failures).count(), seconds) << failures;
}

TEST_F(PhoneDialerTest, APairedPhoneOnTheNetworkIsCalledAndServed)
{
    pair();
    QProcess phone;
    const quint16 port = listens(phone, QStringLiteral("session"), {QStringLiteral("--linger"), QStringLiteral("1")});
    ASSERT_GT(port, 0);
    announce(port, {"device=" + keyAccount(kPhoneID).toLatin1(), "mac=" + keyAccount(service->macID()).toLatin1(), "pair=0", "l=a1"});
    const QJsonObject out = outputOf(phone);
    EXPECT_TRUE(out.contains(QLatin1String("logReply"))) << QJsonDocument(out).toJson().toStdString();
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("dial 127.0.0.1:%1: connected in").arg(port))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("session with"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(" mac this pair 0 listener a1 — dial"))) << log.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !service->dialer()->calling(kService); }));
    EXPECT_FALSE(service->dialer()->backoff(kService)) << "a session that ran clears the back-off";
}

TEST_F(PhoneDialerTest, APhoneWaitingToPairIsCalledOnceACodeShows)
{
    QProcess phone;
    const auto code = service->beginPairing();
    ASSERT_TRUE(code);
    const quint16 port = listens(phone, QStringLiteral("pair-hangup"), {QStringLiteral("--code"), code->toLower()});
    announce(port, {"device=" + keyAccount(kPhoneID).toLatin1(), "pair=1"});
    const QJsonObject out = outputOf(phone);
    EXPECT_EQ(out.value(QLatin1String("deviceKeyLength")).toInt(), 32) << QJsonDocument(out).toJson().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return phones->isPaired(kPhoneID); }));
}

TEST_F(PhoneDialerTest, PhonesTheComputerDoesntWantAreNeverCalled)
{
    QTcpServer phone;
    ASSERT_TRUE(phone.listen(QHostAddress::LocalHost));
    int calls = 0;
    QObject::connect(&phone, &QTcpServer::newConnection, [&] { ++calls; });
    struct Case {
        const char *what;
        QList<QByteArray> txt;
    } cases[] = {
        {"not paired", {"device=" + keyAccount(kPhoneID).toLatin1()}},
        {"pairing with no code showing", {"device=" + keyAccount(kPhoneID).toLatin1(), "pair=1"}},
        {"no device", {}},
    };
    for (const Case &c : cases) {
        announce(phone.serverPort(), c.txt);
        ASSERT_TRUE(test::waitUntil([&] { return logText().contains(QStringLiteral("— skip")); })) << c.what;
        QTest::qWait(300);
        EXPECT_EQ(calls, 0) << c.what;
        QFile::remove(dir.filePath(QStringLiteral("link.log")));
    }
    // Paired, but asking for another computer: the log names the computer it asks for.
    pair();
    const QString other = keyAccount(QUuid::createUuid());
    announce(phone.serverPort(), {"device=" + keyAccount(kPhoneID).toLatin1(), "mac=" + other.toLatin1()});
    ASSERT_TRUE(test::waitUntil([&] { return logText().contains(QStringLiteral("— skip")); }));
    QTest::qWait(300);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(logText().contains(QStringLiteral(" mac %1 pair 0").arg(other.left(8)))) << logText().toStdString();
}

TEST_F(PhoneDialerTest, APhoneThatDoesntAnswerIsHeldBackLongerEachTime)
{
    pair();
    // A port nothing listens on.
    quint16 closed = 0;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
        closed = gone.serverPort();
    }
    announce(closed, {"device=" + keyAccount(kPhoneID).toLatin1()});
    ASSERT_TRUE(test::waitUntil([&] { return service->dialer()->backoff(kService).has_value(); }));
    const LinkBackoff first = *service->dialer()->backoff(kService);
    EXPECT_EQ(first.failures, 1);
    EXPECT_NEAR(double(QDateTime::currentDateTimeUtc().msecsTo(first.until)), 1000.0, 600.0);
    ASSERT_TRUE(test::waitUntil([&] { return service->dialer()->backoff(kService)->failures == 2; }, std::chrono::seconds(10)));
    const LinkBackoff second = *service->dialer()->backoff(kService);
    EXPECT_NEAR(double(QDateTime::currentDateTimeUtc().msecsTo(second.until)), 2000.0, 600.0);
    EXPECT_TRUE(logText().contains(QStringLiteral("dial 127.0.0.1:%1: ").arg(closed)));

    // A code showing lets every phone be called at once.
    service->beginPairing();
    EXPECT_FALSE(service->dialer()->backoff(kService));
}

TEST_F(PhoneDialerTest, APhoneThatLeftTheNetworkAndCameBackStartsItsBackoffAfresh)
{
    pair();
    quint16 closed = 0;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
        closed = gone.serverPort();
    }
    const BrowsedService phone{kService, QString::fromLatin1(kPhoneServiceType), QStringLiteral("local"), 1, 0, false};
    const QList<QByteArray> txt{"device=" + keyAccount(kPhoneID).toLatin1()};
    announce(closed, txt);
    ASSERT_TRUE(test::waitUntil([&] { return service->dialer()->backoff(kService).value_or(LinkBackoff{}).failures >= 2; },
                                std::chrono::seconds(10)));

    // Its goodbye heard: it leaves the list.
    discovery.withdraw(phone);
    EXPECT_FALSE(service->dialer()->nearby().contains(kService));
    EXPECT_TRUE(logText().contains(QStringLiteral(" left the network")));

    // Seen again, it appeared: its back-off starts over, so the next failed call is its first.
    discovery.appear({phone, ResolvedService{QStringLiteral("phone.local"), QStringLiteral("127.0.0.1"), closed, txt},
                      std::chrono::milliseconds(0)});
    EXPECT_TRUE(test::waitUntil([&] { return service->dialer()->backoff(kService).value_or(LinkBackoff{}).failures == 1; },
                                std::chrono::seconds(10)));
}

// Many phones announcing they wait to pair while a code shows (one host can announce any number)
// are called, but no more handshakes run at once than the listener allows: the rest are hung up.
TEST_F(PhoneDialerTest, CalledPhonesRunNoMoreHandshakesAtOnceThanTheListenerAllows)
{
    // Eight phones that pick up and never speak.
    std::vector<std::unique_ptr<QTcpServer>> silent;
    QList<QTcpSocket *> held;
    int calls = 0;
    discovery.clear();
    for (int i = 0; i < 8; ++i) {
        auto server = std::make_unique<QTcpServer>();
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost));
        QTcpServer *raw = server.get();
        QObject::connect(raw, &QTcpServer::newConnection, raw, [raw, &held, &calls] {
            while (QTcpSocket *s = raw->nextPendingConnection()) {
                held << s;
                ++calls;
            }
        });
        discovery.add({BrowsedService{QStringLiteral("Phone %1").arg(i), QString::fromLatin1(kPhoneServiceType),
                                      QStringLiteral("local"), 1, 0, false},
                       ResolvedService{QStringLiteral("phone%1.local").arg(i), QStringLiteral("127.0.0.1"), raw->serverPort(),
                                       {"device=" + keyAccount(QUuid::createUuid()).toLatin1(), "pair=1"}},
                       std::chrono::milliseconds(0)});
        silent.push_back(std::move(server));
    }
    service->stop();
    service->start();
    ASSERT_TRUE(service->beginPairing());
    int most = 0;
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < 3000) {
        QTest::qWait(5);
        most = std::max(most, service->handshakes());
    }
    EXPECT_GE(calls, 8) << "every phone was called";
    EXPECT_EQ(most, kMostHandshakes);
    EXPECT_TRUE(logText().contains(QStringLiteral("handshakes are running already"))) << logText().toStdString();
}
