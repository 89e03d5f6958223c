// The link service on loopback against the reference phone (tests/phone/reference_phone.py):
// pairing with a typed code, the phone kept only once it has its key, reconnecting into a
// session, the fifth wrong code, the guards before the handshake (silence, oversized Hellos,
// too many handshakes, one pairing at a time), removal ending a live session, the switch off and
// a keyring that can't be read.
#include "phone/linkservice.h"
#include "phone/phonessection.h"

#include "app/settingsstore.h"
#include "platform/fakeservicediscovery.h"
#include "platform/memorysecretstore.h"
#include "platform/signalwait.h"
#include "support/coro.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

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

// A keyring that takes its time (a prompt, a slow service): reads and writes wait as long as
// asked.
class SlowSecretStore final : public SecretStore
{
public:
    explicit SlowSecretStore(std::chrono::milliseconds readDelay, std::chrono::milliseconds writeDelay = {})
        : m_readDelay(readDelay), m_writeDelay(writeDelay)
    {
    }
    MemorySecretStore kept;
    QCoro::Task<std::expected<QString, SecretFailure>> read(QString service, QString account) override
    {
        co_await SignalWait::after(m_readDelay);
        co_return co_await kept.read(service, account);
    }
    QCoro::Task<std::expected<void, SecretFailure>> write(QString service, QString account, QString secret) override
    {
        co_await SignalWait::after(m_writeDelay);
        co_return co_await kept.write(service, account, secret);
    }
    QCoro::Task<std::expected<void, SecretFailure>> remove(QString service, QString account) override
    {
        return kept.remove(service, account);
    }

private:
    std::chrono::milliseconds m_readDelay;
    std::chrono::milliseconds m_writeDelay;
};

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

// Peers that send a paired phone's Hello and then stream while the computer waits on the keyring
// get no more than a small buffer each, and are hung up at the time limit.
TEST(LinkServiceBuffers, WhatAPeerStreamsBeforeItsProofWaitsInTheNetwork)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    // Kept past the test: the read it is inside of ends after the test has.
    static SlowSecretStore *secrets = new SlowSecretStore(std::chrono::seconds(30));
    PairedPhones phones(std::nullopt, *secrets);
    ASSERT_TRUE(mivel::test::await(phones.add(kPhoneID, QStringLiteral("Ana's phone"), QByteArray(32, 'k'),
                                              QDateTime::currentDateTimeUtc())));
    LinkService service(LinkService::Parts{settings, phones, std::nullopt, QStringLiteral("Desk")});
    service.start();
    ASSERT_TRUE(service.listening());

    const std::optional<crypto::X25519Key> share = crypto::X25519Key::generate();
    ASSERT_TRUE(share);
    const handshake::Hello hello{Whole(1), Identifier(kPhoneID), QStringLiteral("Ana's phone"), Bytes(QByteArray(32, 'n')),
                                 false, Bytes(share->publicKey())};
    const auto text = encodeLink(hello);
    ASSERT_TRUE(text);
    const LinkResult<QByteArray> frame = framed(*text);
    ASSERT_TRUE(frame);

    constexpr int kPeers = 4;
    constexpr qint64 kStream = 200LL * 1024 * 1024;
    const quint16 port = service.port();
    std::atomic<int> ended = 0;
    std::array<std::atomic<qint64>, kPeers> hungUpAfter{};
    std::vector<std::thread> peers;
    const qint64 before = residentKiB();
    for (int i = 0; i < kPeers; ++i) {
        peers.emplace_back([&, i] {
            QElapsedTimer clock;
            clock.start();
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0) {
                (void)::send(fd, frame->constData(), size_t(frame->size()), MSG_NOSIGNAL);
                const std::vector<char> chunk(1 << 20, '\x7f');
                for (qint64 sent = 0; sent < kStream;) {
                    const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    sent += n;
                }
                // Streamed all, or hung up: wait for the end of the connection.
                char byte;
                while (::recv(fd, &byte, 1, 0) > 0) {
                }
            }
            hungUpAfter[i] = clock.elapsed();
            ::close(fd);
            ++ended;
        });
    }
    qint64 most = before;
    QElapsedTimer waited;
    waited.start();
    while (ended < kPeers && waited.elapsed() < 20000) {
        QTest::qWait(20);
        most = std::max(most, residentKiB());
    }
    for (std::thread &t : peers)
        t.join();
    ASSERT_EQ(ended.load(), kPeers);
    EXPECT_LT(most - before, 10 * 1024) << "grew by " << (most - before) << " KiB";
    for (int i = 0; i < kPeers; ++i)
        EXPECT_LE(hungUpAfter[i].load(), 11000) << "peer " << i;
}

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
    EXPECT_TRUE(log.contains(QStringLiteral("session with Ana's phone 6F1C2B3A ended after")))
        << "the name kept at pairing, not the one sent now";
}

// The phone is kept before its Welcome goes out: a phone that connects again the moment its
// key arrives is let in.
TEST_F(LinkServiceTest, APhoneReconnectingTheMomentItsKeyArrivesIsLetIn)
{
    // A keyring that takes a moment to write, as a real one over D-Bus does.
    static SlowSecretStore *slow = new SlowSecretStore(std::chrono::milliseconds(0), std::chrono::milliseconds(300));
    PairedPhones kept(dir.filePath(QStringLiteral("slow-phones.json")), *slow);
    service.reset();
    service = std::make_unique<LinkService>(LinkService::Parts{*settings, kept, logFile(), QStringLiteral("Desk")});
    service->start();
    ASSERT_TRUE(service->listening());
    for (int round = 0; round < 4; ++round) {
        const auto code = service->beginPairing();
        ASSERT_TRUE(code);
        ASSERT_TRUE(test::waitUntil([&] { return !service->checkingKeyring(); }));
        const QJsonObject out = phone(QStringLiteral("pair-reconnect"), {QStringLiteral("--code"), *code});
        EXPECT_EQ(out.value(QLatin1String("deviceKeyLength")).toInt(), 32) << QJsonDocument(out).toJson().toStdString();
        EXPECT_TRUE(out.contains(QLatin1String("reconnectWelcome"))) << "round " << round << ": "
                                                                     << QJsonDocument(out).toJson().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return service->connected() == 0; }));
    }
    service.reset(); // before the phones it was given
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
    // Fails after the code was drawn (the keyring went away meanwhile).
    const auto code = service->beginPairing();
    ASSERT_TRUE(code);
    ASSERT_TRUE(service->offer().isOpen());
    secrets.setUnavailable(true);
    const QJsonObject out = phone(QStringLiteral("pair-hangup"), {QStringLiteral("--code"), *code});
    EXPECT_TRUE(out.value(QLatin1String("closedEarly")).toBool()) << "no Welcome: the phone isn't told it paired";
    EXPECT_FALSE(out.contains(QLatin1String("welcome")));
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
    EXPECT_TRUE(logText().contains(QStringLiteral("turned 6F1C2B3A away: no key for it (no keyring answers")))
        << logText().toStdString();
    EXPECT_EQ(service->connected(), 0);
    EXPECT_FALSE(service->lacksKey(kPhoneID)) << "a keyring that doesn't answer hasn't lost the key";

    // The key gone from a keyring that answers: one reason in the log, and the phone must pair
    // again.
    secrets.setUnavailable(false);
    ASSERT_TRUE(mivel::test::await(secrets.remove(QStringLiteral("Mivel phone link"), keyAccount(kPhoneID))));
    const QJsonObject gone = phone(QStringLiteral("session"), {QStringLiteral("--linger"), QStringLiteral("1")});
    EXPECT_TRUE(gone.value(QLatin1String("closedEarly")).toBool());
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("turned 6F1C2B3A away: no key for it (its key isn't in the keyring any more); it must pair again")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("a phone this computer doesn't know"))) << "one reason, not two";
    EXPECT_TRUE(service->lacksKey(kPhoneID));

    // Settings › Phone offers "Pair again" for it, which opens the pairing window; paired again,
    // it connects with its new key and the offer goes.
    int pairingShown = 0;
    PhonesSection section({*service, *phones, *settings, [&] { ++pairingShown; }});
    const auto mustPairAgain = [&] { return section.phones().value(0).toMap().value(QStringLiteral("mustPairAgain")).toBool(); };
    ASSERT_EQ(section.phones().size(), 1);
    EXPECT_TRUE(mustPairAgain());
    section.pairPhone();
    EXPECT_EQ(pairingShown, 1);
    pair();
    EXPECT_FALSE(service->lacksKey(kPhoneID));
    EXPECT_FALSE(mustPairAgain());
    const QJsonObject back = phone(QStringLiteral("session"), {QStringLiteral("--linger"), QStringLiteral("1")});
    EXPECT_FALSE(back.value(QLatin1String("closedEarly")).toBool()) << "its new key opens a session";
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

// The link listens where it did the last time when that port is free (a phone that can't look it
// up again finds it there), and elsewhere when it is taken.
TEST_F(LinkServiceTest, TheLinkListensOnTheLastPortWhenItIsFree)
{
    const quint16 first = service->port();
    service->stop();
    service->start();
    EXPECT_EQ(service->port(), first) << "switched on again";
    makeService();
    EXPECT_EQ(service->port(), first) << "started again";

    service->stop();
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::Any, first));
    service->start();
    ASSERT_TRUE(service->listening());
    EXPECT_NE(service->port(), first);
}

// Settings › Phone: two phones of one name told apart by their ids, the switch logged both ways,
// and a removed phone put back with its key by Undo, where it was in the list.
TEST_F(LinkServiceTest, SettingsTellsPhonesApartLogsTheSwitchAndUndoesARemove)
{
    const QUuid other = QUuid::fromString(QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9"));
    const QUuid third = QUuid::fromString(QStringLiteral("1A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(mivel::test::await(phones->add(kPhoneID, QStringLiteral("iPhone"), QByteArray(32, 'a'), now)));
    ASSERT_TRUE(mivel::test::await(phones->add(other, QStringLiteral("iPhone"), QByteArray(32, 'b'), now)));
    ASSERT_TRUE(mivel::test::await(phones->add(third, QStringLiteral("Ana's iPad"), QByteArray(32, 'c'), now)));
    PhonesSection section({*service, *phones, *settings, [] {}});
    const auto names = [&] {
        QStringList out;
        for (const QVariant &row : section.phones())
            out << row.toMap().value(QStringLiteral("name")).toString();
        return out;
    };
    EXPECT_EQ(names(), (QStringList{QStringLiteral("iPhone (6F1C2B3A)"), QStringLiteral("iPhone (0A1B2C3D)"),
                                    QStringLiteral("Ana's iPad")}));

    section.setEnabled(false);
    section.setEnabled(true);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("switched off in Settings › Phone"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("switched on in Settings › Phone")));

    const QString keyName = QStringLiteral("Mivel phone link/") + keyAccount(kPhoneID);
    const QString key = secrets.items().value(keyName);
    section.remove(kPhoneID.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(test::waitUntil([&] { return !section.removedText().isEmpty(); }));
    EXPECT_FALSE(phones->isPaired(kPhoneID));
    EXPECT_FALSE(secrets.items().contains(keyName));
    EXPECT_EQ(section.removedText(), QStringLiteral("Removed iPhone (6F1C2B3A).")) << "which of the two";
    EXPECT_TRUE(logText().contains(QStringLiteral("removed iPhone 6F1C2B3A")));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("iPhone"), QStringLiteral("Ana's iPad")})) << "one iPhone left: no id";

    section.undoRemove();
    ASSERT_TRUE(test::waitUntil([&] { return phones->isPaired(kPhoneID); }));
    EXPECT_EQ(secrets.items().value(keyName), key) << "its own key back";
    EXPECT_EQ(phones->phones().first().id, kPhoneID) << "in its place";
    EXPECT_EQ(phones->phones().first().added, now);
    EXPECT_TRUE(section.removedText().isEmpty());
}

// A phone whose key is already gone from the keyring can't be put back as it was (it must pair
// again anyway): Remove takes it off the list and offers no Undo that couldn't keep its promise.
TEST_F(LinkServiceTest, ARemovedPhoneWhoseKeyWasGoneOffersNoUndo)
{
    ASSERT_TRUE(mivel::test::await(phones->add(kPhoneID, QStringLiteral("iPhone"), QByteArray(32, 'a'), QDateTime::currentDateTimeUtc())));
    ASSERT_TRUE(mivel::test::await(secrets.remove(QStringLiteral("Mivel phone link"), keyAccount(kPhoneID))));
    PhonesSection section({*service, *phones, *settings, [] {}});
    section.remove(kPhoneID.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(test::waitUntil([&] { return !phones->isPaired(kPhoneID); }));
    ASSERT_TRUE(test::waitUntil([&] { return logText().contains(QStringLiteral("removed iPhone")); })) << logText().toStdString();
    EXPECT_TRUE(section.removedText().isEmpty()) << "no Undo offered";
    section.undoRemove();
    QCoreApplication::processEvents();
    EXPECT_TRUE(section.phones().isEmpty());
    EXPECT_FALSE(phones->isPaired(kPhoneID));
}
