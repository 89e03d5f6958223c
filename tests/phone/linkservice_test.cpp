// The link service on loopback against the reference phone (tests/phone/reference_phone.py):
// pairing with a typed code, the phone kept only once it has its key, reconnecting into a
// session, the fifth wrong code, the guards before the handshake (silence, oversized Hellos,
// too many handshakes, one pairing at a time), removal ending a live session, the switch off and
// a keyring that can't be read.
#include "phone/linkservice.h"

#include "app/settingsstore.h"
#include "platform/fakeservicediscovery.h"
#include "platform/memorysecretstore.h"
#include "support/coro.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;

namespace {

const QUuid kPhoneID = QUuid::fromString(QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8"));

class LinkServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<SettingsStore>(dir.path(), QStringLiteral("test"));
        phones = std::make_unique<PairedPhones>(dir.filePath(QStringLiteral("phones.json")), secrets);
        makeService();
    }

    void makeService(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        service.reset();
        service = std::make_unique<LinkService>(LinkService::Parts{*settings, *phones, logFile(), QStringLiteral("Desk"), 0, limit});
        service->start();
        ASSERT_TRUE(service->listening());
    }

    QString logFile() const { return dir.filePath(QStringLiteral("link.log")); }
    QString logText() const
    {
        LinkService::flushLog();
        QFile f(logFile());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    // Runs the reference phone through one scenario while the event loop turns.
    QJsonObject phone(const QString &scenario, QStringList extra = {}, const std::function<void()> &meanwhile = {})
    {
        QProcess process;
        QStringList args{QStringLiteral(MIVEL_PHONE_TEST_DIR "/reference_phone.py"), QString::number(service->port()), scenario,
                         QStringLiteral("--key-file"), dir.filePath(QStringLiteral("key"))};
        args += extra;
        process.start(QStringLiteral("/usr/bin/python3"), args);
        if (meanwhile)
            meanwhile();
        EXPECT_TRUE(test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    }

    void pair(const QString &name = QStringLiteral("Ana's phone"))
    {
        const auto code = service->beginPairing();
        ASSERT_TRUE(code);
        // Typed as a person would: lower case, a hyphen in the middle.
        const QString typed = code->left(4).toLower() + QLatin1Char('-') + code->mid(4).toLower();
        const QJsonObject out = phone(QStringLiteral("pair-hangup"), {QStringLiteral("--code"), typed, QStringLiteral("--name"), name});
        ASSERT_EQ(out.value(QLatin1String("deviceKeyLength")).toInt(), 32);
        ASSERT_TRUE(test::waitUntil([&] { return phones->isPaired(kPhoneID); }));
    }

    QTemporaryDir dir;
    MemorySecretStore secrets;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<PairedPhones> phones;
    std::unique_ptr<LinkService> service;
};

} // namespace

TEST_F(LinkServiceTest, PairsWithATypedCodeThenTheKeyOpensASession)
{
    pair(QStringLiteral("Ana's\nphone"));
    const PairedPhone kept = *phones->phone(kPhoneID);
    EXPECT_EQ(kept.name, QStringLiteral("Ana's phone")) << "no line break from the phone reaches the log or the list";
    ASSERT_TRUE(service->offer().justPaired());
    EXPECT_EQ(service->offer().justPaired()->id, kPhoneID);
    EXPECT_FALSE(service->offer().isOpen()) << "the code works once";
    // The key the phone got is the one the keyring holds.
    QFile keyFile(dir.filePath(QStringLiteral("key")));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(secrets.items().value(QStringLiteral("Mivel phone link/") + keyAccount(kPhoneID)), QString::fromLatin1(keyFile.readAll()));

    const QJsonObject out = phone(QStringLiteral("session"), {QStringLiteral("--linger"), QStringLiteral("1")});
    EXPECT_FALSE(out.value(QLatin1String("welcome")).toObject().contains(QLatin1String("deviceKey")));
    EXPECT_EQ(out.value(QLatin1String("welcome")).toObject().value(QLatin1String("macID")).toString(), keyAccount(service->macID()));
    // Nothing on this computer applies a logged value yet: the phone hears so, not "done".
    const QJsonObject finished = out.value(QLatin1String("logReply")).toObject().value(QLatin1String("finished")).toObject();
    EXPECT_EQ(finished.value(QLatin1String("id")).toString(), QStringLiteral("2C4D6E8F-0A1B-4C2D-9E3F-4A5B6C7D8E9F"));
    EXPECT_FALSE(finished.value(QLatin1String("error")).toString().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return service->connected() == 0; }));
    EXPECT_GT(*phones->phone(kPhoneID)->lastSeen, kept.added);

    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("paired Ana's phone 6F1C2B3A"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("session with Ana's phone 6F1C2B3A started")));
    EXPECT_TRUE(log.contains(QStringLiteral("skipped a request this version doesn't know")));
    EXPECT_TRUE(log.contains(QStringLiteral("session with Ana's phone ended after"))) << "the name kept at pairing, not the one sent now";
}

TEST_F(LinkServiceTest, TheFifthWrongCodeWithdrawsTheOffer)
{
    const auto code = service->beginPairing();
    ASSERT_TRUE(code);
    for (int i = 1; i <= kMissesKept + 1; ++i) {
        const QJsonObject out = phone(QStringLiteral("wrongcode"), {QStringLiteral("--code"), QStringLiteral("ZZZZ2222")});
        EXPECT_TRUE(out.value(QLatin1String("closedEarly")).toBool());
        ASSERT_TRUE(test::waitUntil([&] { return service->offer().misses() == i || !service->offer().isOpen(); }));
        EXPECT_EQ(service->offer().isOpen(), i <= kMissesKept) << "after " << i << " wrong codes";
    }
    EXPECT_FALSE(phones->isPaired(kPhoneID));
    EXPECT_TRUE(secrets.items().isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("handshake failed: wrong pairing code")));

    // The right code of the withdrawn offer is turned away before any Challenge.
    const QJsonObject late = phone(QStringLiteral("pair-hangup"), {QStringLiteral("--code"), *code});
    EXPECT_TRUE(late.value(QLatin1String("closedEarly")).toBool());
    EXPECT_FALSE(phones->isPaired(kPhoneID));
}

TEST_F(LinkServiceTest, AKeyringThatFailsAtPairingKeepsNoPhoneAndSaysWhy)
{
    secrets.setUnavailable(true);
    const auto code = service->beginPairing();
    ASSERT_TRUE(code);
    phone(QStringLiteral("pair-hangup"), {QStringLiteral("--code"), *code});
    ASSERT_TRUE(test::waitUntil([&] { return !service->pairingProblem().isEmpty(); }));
    EXPECT_TRUE(service->pairingProblem().contains(QStringLiteral("keyring"))) << service->pairingProblem().toStdString();
    EXPECT_FALSE(phones->isPaired(kPhoneID));
    EXPECT_FALSE(service->offer().justPaired());
}

TEST_F(LinkServiceTest, HandshakesTheComputerRefusesBeforeAnyChallenge)
{
    service->beginPairing();
    for (const char *scenario : {"noshare", "shortshare", "zeroshare", "version2", "shortnonce", "notjson"}) {
        const QJsonObject out = phone(QString::fromLatin1(scenario));
        EXPECT_FALSE(out.value(QLatin1String("challengeSeen")).toBool()) << scenario;
    }
    const QJsonObject big = phone(QStringLiteral("oversize-hello"));
    EXPECT_TRUE(big.value(QLatin1String("closed")).toBool());
    EXPECT_TRUE(logText().contains(QStringLiteral("handshake failed: garbled (tooLarge)")));
    EXPECT_EQ(service->offer().misses(), 0) << "only a wrong code counts against the offer";
}

TEST_F(LinkServiceTest, ASilentPhoneTimesOutAndTooManyHandshakesAreHungUp)
{
    makeService(std::chrono::milliseconds(1500));
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    int closed = 0;
    for (int i = 0; i < kMostHandshakes; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        QObject::connect(silent.back().get(), &QTcpSocket::disconnected, [&] { ++closed; });
        silent.back()->connectToHost(QHostAddress::LocalHost, service->port());
        ASSERT_TRUE(silent.back()->waitForConnected(5000));
    }
    QTest::qWait(200);
    QTcpSocket extra;
    bool extraClosed = false;
    QObject::connect(&extra, &QTcpSocket::disconnected, [&] { extraClosed = true; });
    extra.connectToHost(QHostAddress::LocalHost, service->port());
    ASSERT_TRUE(test::waitUntil([&] { return extraClosed; }, std::chrono::milliseconds(1000)))
        << "a fifth handshake at once is hung up at once, long before the time limit";

    ASSERT_TRUE(test::waitUntil([&] { return closed == kMostHandshakes; }, std::chrono::seconds(5)));
    const QString log = logText();
    EXPECT_EQ(log.count(QStringLiteral("handshake failed: timed out")), kMostHandshakes) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("handshakes are running already")));

    // The slots are free again.
    QTcpSocket after;
    after.connectToHost(QHostAddress::LocalHost, service->port());
    ASSERT_TRUE(after.waitForConnected(5000));
    QTest::qWait(300);
    EXPECT_EQ(after.state(), QAbstractSocket::ConnectedState);
}

TEST_F(LinkServiceTest, OnePairingHandshakeAtATime)
{
    makeService(std::chrono::milliseconds(2500));
    const auto code = service->beginPairing();
    ASSERT_TRUE(code);
    // A stranger sends a pairing Hello and then says nothing, holding the one pairing slot.
    QTcpSocket stranger;
    stranger.connectToHost(QHostAddress::LocalHost, service->port());
    ASSERT_TRUE(stranger.waitForConnected(5000));
    const QByteArray hello = QJsonDocument(QJsonObject{
                                               {QStringLiteral("version"), 1},
                                               {QStringLiteral("device"), QStringLiteral("0B6F7E3C-1D2A-4B5C-8D9E-0F1A2B3C4D5E")},
                                               {QStringLiteral("name"), QStringLiteral("stranger")},
                                               {QStringLiteral("nonce"), QString::fromLatin1(QByteArray(32, 'n').toBase64())},
                                               {QStringLiteral("pairing"), true},
                                               {QStringLiteral("share"), QString::fromLatin1(QByteArray(32, '\x09').toBase64())},
                                           })
                                 .toJson(QJsonDocument::Compact);
    const quint32 n = quint32(hello.size());
    QByteArray frame;
    frame.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    stranger.write(frame + hello);
    ASSERT_TRUE(test::waitUntil([&] { return stranger.bytesAvailable() > 0; }, std::chrono::seconds(2)))
        << "the stranger got its Challenge";

    const QJsonObject turned = phone(QStringLiteral("pair-hangup"), {QStringLiteral("--code"), *code});
    EXPECT_TRUE(turned.value(QLatin1String("closedEarly")).toBool());
    EXPECT_FALSE(phones->isPaired(kPhoneID));
    EXPECT_TRUE(logText().contains(QStringLiteral("another phone is pairing")));

    // Once the stranger's handshake timed out, the right code pairs.
    ASSERT_TRUE(test::waitUntil([&] { return stranger.state() != QAbstractSocket::ConnectedState; }, std::chrono::seconds(5)));
    const QJsonObject out = phone(QStringLiteral("pair-hangup"), {QStringLiteral("--code"), *code});
    EXPECT_EQ(out.value(QLatin1String("deviceKeyLength")).toInt(), 32);
    EXPECT_TRUE(test::waitUntil([&] { return phones->isPaired(kPhoneID); }));
}

TEST_F(LinkServiceTest, RemovingAPhoneEndsItsLiveSession)
{
    pair();
    QElapsedTimer took;
    took.start();
    const QJsonObject out = phone(QStringLiteral("session"), {QStringLiteral("--linger"), QStringLiteral("15")}, [&] {
        ASSERT_TRUE(test::waitUntil([&] { return service->connected() == 1; }, std::chrono::seconds(20)));
        ASSERT_TRUE(test::await(service->removePhone(kPhoneID)));
    });
    EXPECT_TRUE(out.value(QLatin1String("hungUp")).toBool() || out.value(QLatin1String("closedEarly")).toBool());
    EXPECT_LT(took.elapsed(), 10000) << "hung up at once, not after the phone's 15 s";
    ASSERT_TRUE(test::waitUntil([&] { return service->connected() == 0; }));
    EXPECT_FALSE(phones->isPaired(kPhoneID));
    EXPECT_TRUE(secrets.items().isEmpty());

    // Its key opens nothing now.
    const QJsonObject again = phone(QStringLiteral("session"), {QStringLiteral("--linger"), QStringLiteral("1")});
    EXPECT_TRUE(again.value(QLatin1String("closedEarly")).toBool());
}

TEST_F(LinkServiceTest, TheSwitchOffAndAnUnreadableKeyTurnAPairedPhoneAway)
{
    pair();
    settings->setValue(QString::fromLatin1(kLinkEnabledKey), false);
    const QJsonObject off = phone(QStringLiteral("session"), {QStringLiteral("--linger"), QStringLiteral("1")});
    EXPECT_TRUE(off.value(QLatin1String("closedEarly")).toBool() || off.value(QLatin1String("hungUp")).toBool());
    EXPECT_FALSE(off.contains(QLatin1String("logReply")));
    EXPECT_TRUE(logText().contains(QStringLiteral("6F1C2B3A isn't allowed any more: hung up")));

    settings->setValue(QString::fromLatin1(kLinkEnabledKey), true);
    secrets.setUnavailable(true);
    const QJsonObject locked = phone(QStringLiteral("session"), {QStringLiteral("--linger"), QStringLiteral("1")});
    EXPECT_TRUE(locked.value(QLatin1String("closedEarly")).toBool());
    EXPECT_TRUE(logText().contains(QStringLiteral("no key for 6F1C2B3A")));
    EXPECT_EQ(service->connected(), 0);
}

TEST_F(LinkServiceTest, StoppingHangsUpAndAStartWhileSwitchedOffListensNowhere)
{
    pair();
    QElapsedTimer took;
    took.start();
    phone(QStringLiteral("session"), {QStringLiteral("--linger"), QStringLiteral("15")}, [&] {
        ASSERT_TRUE(test::waitUntil([&] { return service->connected() == 1; }, std::chrono::seconds(20)));
        service->stop();
    });
    EXPECT_LT(took.elapsed(), 10000) << "the session ended with the service, not after the phone's 15 s";
    EXPECT_FALSE(service->listening());
    ASSERT_TRUE(test::waitUntil([&] { return service->connected() == 0; }));
    settings->setValue(QString::fromLatin1(kLinkEnabledKey), false);
    service->start();
    EXPECT_FALSE(service->listening());
    settings->setValue(QString::fromLatin1(kLinkEnabledKey), true);
    service->start();
    EXPECT_TRUE(service->listening());
}

TEST_F(LinkServiceTest, TheListenerIsAnnouncedWithTheComputersIdentityAndSaysWhenItIsNot)
{
    FakeServiceDiscovery discovery;
    discovery.takeName(QStringLiteral("Desk"));
    service.reset();
    LinkService::Parts parts{*settings, *phones, logFile(), QStringLiteral("Desk")};
    parts.discovery = &discovery;
    service = std::make_unique<LinkService>(parts);
    service->start();
    ASSERT_TRUE(test::waitUntil([&] { return discovery.published().size() == 1; }));
    const FakeServiceDiscovery::Published p = discovery.published().first();
    EXPECT_EQ(p.type, QStringLiteral("_mivan-link._tcp"));
    EXPECT_EQ(p.port, service->port());
    EXPECT_EQ(p.txt, (QList<QByteArray>{"mac=" + keyAccount(service->macID()).toLatin1()}));
    EXPECT_EQ(service->announcedName(), QStringLiteral("Desk #2"));
    EXPECT_TRUE(service->problem().isEmpty());

    discovery.setDaemonRunning(false);
    EXPECT_TRUE(service->problem().contains(QStringLiteral("Avahi"))) << service->problem().toStdString();
    EXPECT_TRUE(service->listening()) << "phones that know the address still connect";
    discovery.setDaemonRunning(true);
    EXPECT_TRUE(service->problem().isEmpty());

    service->stop();
    EXPECT_TRUE(discovery.published().isEmpty());
}
