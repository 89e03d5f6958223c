#include "home/tv/androidpairing.h"
#include "home/tv/androidremote.h"
#include "home/tv/protobuf.h"
#include "home/tv/tvidentity.h"
#include "home/tv/tvtransport.h"
#include "platform/memorysecretstore.h"

#include "support/coro.h"
#include "support/wait.h"
#include "tvfakes.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::tv;

namespace {

// openssl's reading of a certificate's RSA modulus (hex, leading zeros dropped).
QByteArray opensslModulus(const QSslCertificate &certificate)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {"x509", "-noout", "-modulus"});
    openssl.waitForStarted();
    openssl.write(certificate.toPem());
    openssl.closeWriteChannel();
    openssl.waitForFinished();
    QByteArray hex = openssl.readAllStandardOutput().trimmed().mid(QByteArray("Modulus=").size());
    QByteArray bytes = QByteArray::fromHex(hex);
    while (bytes.size() > 1 && bytes[0] == '\0')
        bytes.remove(0, 1);
    return bytes;
}

// An Android TV on loopback: pairing or remote service, over TLS (its certificate from openssl,
// the client's certificate asked for) or plain TCP.
class FakeAndroidTV : public QObject
{
public:
    explicit FakeAndroidTV(const test::SelfSigned *tls)
    {
        if (tls) {
            auto *server = new QSslServer(this);
            QSslConfiguration c = QSslConfiguration::defaultConfiguration();
            c.setLocalCertificate(tls->certificate);
            c.setPrivateKey(tls->key);
            c.setPeerVerifyMode(QSslSocket::QueryPeer);
            server->setSslConfiguration(c);
            connect(server, &QSslServer::sslErrors, this, [](QSslSocket *s, const QList<QSslError> &) { s->ignoreSslErrors(); });
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        EXPECT_TRUE(m_server->listen(QHostAddress::LocalHost, 0));
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = m_server->nextPendingConnection()) {
                ++connections;
                client = s;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { readFrom(s); });
                connect(s, &QTcpSocket::disconnected, this, [this] { ++closes; });
                if (onOpen)
                    onOpen(s);
            }
        });
    }
    quint16 port() const { return m_server->serverPort(); }
    void send(QTcpSocket *s, const QByteArray &message) { s->write(pb::delimited(message)); }

    std::function<void(QTcpSocket *)> onOpen;
    std::function<void(QTcpSocket *, const pb::Message &)> onMessage;
    QList<QByteArray> received;
    QByteArray rawBytes;
    QPointer<QTcpSocket> client;
    int connections = 0;
    int closes = 0;

private:
    void readFrom(QTcpSocket *s)
    {
        const QByteArray got = s->readAll();
        rawBytes += got;
        m_buffer += got;
        for (;;) {
            auto frame = TVStream::takeFrame(m_buffer);
            if (!frame || !frame->bytes)
                break;
            received << *frame->bytes;
            if (onMessage)
                onMessage(s, pb::decode(*frame->bytes));
        }
    }
    QTcpServer *m_server = nullptr;
    QByteArray m_buffer;
};

QByteArray status(int code, const QByteArray &payload)
{
    return pb::field(1, std::uint64_t(2)) + pb::field(2, std::uint64_t(code)) + payload;
}

// The pairing service: acknowledges the request, answers options with its own, acknowledges the
// configuration, and checks the secret for its code (b1 b2 given; the first byte follows).
struct FakePairing {
    FakeAndroidTV tv;
    const test::SelfSigned *tls;
    int requestStatus = 200;
    QByteArray code; // three bytes, set once the client's certificate is known
    FakePairing(const test::SelfSigned *cert) : tv(cert), tls(cert)
    {
        tv.onMessage = [this](QTcpSocket *s, const pb::Message &m) {
            if (m.contains(10))
                tv.send(s, status(requestStatus, pb::field(11, QByteArray())));
            else if (m.contains(20))
                tv.send(s, status(200, pb::field(20, pb::field(1, pb::field(1, std::uint64_t(3))))));
            else if (m.contains(30))
                tv.send(s, status(200, pb::field(31, QByteArray())));
            else if (m.contains(40)) {
                const QByteArray secret = pb::bytes(pb::decode(*pb::bytes(m, 40)), 1).value_or(QByteArray());
                tv.send(s, secret == expected(s) ? status(200, pb::field(41, QByteArray())) : status(400, QByteArray()));
            }
        };
    }
    // SHA-256(client modulus, exponent, server modulus, exponent, code bytes 2 and 3).
    QByteArray expected(QTcpSocket *s) const
    {
        const auto *ssl = qobject_cast<QSslSocket *>(s);
        const QByteArray client = ssl ? opensslModulus(ssl->peerCertificate()) : clientModulus;
        const QByteArray server = tls ? opensslModulus(tls->certificate) : clientModulus;
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(client);
        h.addData(QByteArray::fromHex("010001"));
        h.addData(server);
        h.addData(QByteArray::fromHex("010001"));
        h.addData(QByteArray::fromHex("2b3c"));
        return h.result();
    }
    QByteArray clientModulus;
    // The code the TV shows for this client.
    QString codeFor(const QSslCertificate &client, bool right = true)
    {
        clientModulus = opensslModulus(client);
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(clientModulus);
        h.addData(QByteArray::fromHex("010001"));
        h.addData(tls ? opensslModulus(tls->certificate) : clientModulus);
        h.addData(QByteArray::fromHex("010001"));
        h.addData(QByteArray::fromHex("2b3c"));
        const char first = char(h.result()[0] ^ (right ? 0 : 1));
        return QString::fromLatin1((QByteArray(1, first) + QByteArray::fromHex("2b3c")).toHex());
    }
};

TVConnection androidTV(quint16 port, bool tls)
{
    TVConnection c{QStringLiteral("atv1"), TVBrand::androidTV, QStringLiteral("127.0.0.1")};
    c.testPort = port;
    c.testTLS = tls;
    return c;
}

} // namespace

TEST(TVIdentity, IsMadeInProcessAndOpensOnlyWithItsPassphrase)
{
    const auto a = test::await(makeTVIdentity());
    const auto b = test::await(makeTVIdentity());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->pkcs12, b->pkcs12);
    EXPECT_NE(a->passphrase, b->passphrase);
    const auto opened = importTVIdentity(a->pkcs12, a->passphrase);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->certificate.subjectInfo(QSslCertificate::CommonName), QStringList{"atvremote"});
    EXPECT_EQ(opened->certificate.subjectInfo(QSslCertificate::Organization), QStringList{"Mivel"});
    EXPECT_EQ(opened->certificate.effectiveDate().daysTo(opened->certificate.expiryDate()), 7300);
    EXPECT_FALSE(importTVIdentity(a->pkcs12, b->passphrase));
    EXPECT_FALSE(importTVIdentity(a->pkcs12, QStringLiteral("wuzen")));
    EXPECT_FALSE(importTVIdentity("not pkcs12", a->passphrase));
    // openssl reads the bundle with the pass phrase, and finds the key sealed (no clear key inside).
    QTemporaryDir dir;
    QFile f(dir.filePath("i.p12"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(a->pkcs12);
    f.close();
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {"pkcs12", "-in", f.fileName(), "-info", "-noout", "-passin", "pass:" + a->passphrase});
    ASSERT_TRUE(openssl.waitForFinished());
    EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().constData();
    EXPECT_TRUE(openssl.readAllStandardError().contains("Shrouded Keybag"));
}

TEST(TVIdentity, ThePassphraseLivesInTheSecretStore)
{
    MemorySecretStore secrets;
    const auto made = test::await(makeTVIdentity());
    ASSERT_TRUE(made);
    ASSERT_TRUE(test::await(keepIdentityPassphrase(&secrets, QStringLiteral("atv1"), made->passphrase)));
    TVConnection tv{QStringLiteral("atv1"), TVBrand::androidTV, QStringLiteral("192.168.1.7")};
    tv.identity = made->pkcs12;
    EXPECT_TRUE(test::await(connectionIdentity(tv, &secrets)));
    tv.id = QStringLiteral("another");
    EXPECT_FALSE(test::await(connectionIdentity(tv, &secrets)));
    secrets.setUnavailable(true);
    EXPECT_FALSE(test::await(keepIdentityPassphrase(&secrets, QStringLiteral("x"), made->passphrase)));
}

TEST(AndroidPairingParts, KeyPartsCodesAndHex)
{
    // SEQUENCE { INTEGER 00 c1 02 (leading zero dropped), INTEGER 01 00 01 }
    const auto ok = AndroidTVPairing::rsaPublicKeyParts(QByteArray::fromHex("300a020300c102020301000100"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->modulus, QByteArray::fromHex("c102"));
    EXPECT_EQ(ok->exponent, QByteArray::fromHex("010001"));
    EXPECT_FALSE(AndroidTVPairing::rsaPublicKeyParts(QByteArray::fromHex("3085000000000a0203")));
    EXPECT_FALSE(AndroidTVPairing::rsaPublicKeyParts(QByteArray::fromHex("31020201")));
    EXPECT_FALSE(AndroidTVPairing::rsaPublicKeyParts(QByteArray::fromHex("300502000203010001"))); // an empty INTEGER
    EXPECT_EQ(AndroidTVPairing::hexBytes(QStringLiteral("1A2B3C")), QByteArray::fromHex("1a2b3c"));
    EXPECT_EQ(AndroidTVPairing::hexBytes(QString()), QByteArray());
    EXPECT_FALSE(AndroidTVPairing::hexBytes(QStringLiteral("123")));
    EXPECT_FALSE(AndroidTVPairing::hexBytes(QStringLiteral("12345G")));
    const AndroidTVPairing::KeyParts k{QByteArray::fromHex("c1"), QByteArray::fromHex("03")};
    for (const char *bad : {"12345", "12345G", "1234567", "\n1a2b3c"})
        EXPECT_EQ(AndroidTVPairing::secret(k, k, QString::fromLatin1(bad)).error(), TVError::badCode()) << bad;
}

TEST(AndroidPairing, PairsOverTLSAndReturnsTheTVsPin)
{
    const test::SelfSigned cert = test::makeSelfSigned(QStringLiteral("androidtv"));
    FakePairing tv(&cert);
    const auto identity = test::await(makeTVIdentity());
    ASSERT_TRUE(identity);
    auto opened = test::await(AndroidTVPairing::open(androidTV(tv.tv.port(), true), *identity, test::tvTestContext()));
    ASSERT_TRUE(opened) << opened.error().message().toStdString();
    // request, options, configuration, in that order
    ASSERT_EQ(tv.tv.received.size(), 3);
    EXPECT_TRUE(pb::decode(tv.tv.received[0]).contains(10));
    EXPECT_TRUE(pb::decode(tv.tv.received[1]).contains(20));
    EXPECT_TRUE(pb::decode(tv.tv.received[2]).contains(30));
    const QString code = u' ' + tv.codeFor(importTVIdentity(identity->pkcs12, identity->passphrase)->certificate).toLower() + u'\t';
    const auto pin = test::await(opened->pairing->finish(code));
    ASSERT_TRUE(pin) << pin.error().message().toStdString();
    EXPECT_EQ(*pin, test::opensslFingerprint(cert.certificateFile));
    ASSERT_TRUE(test::waitUntil([&] { return tv.tv.closes == 1; }));
}

TEST(AndroidPairing, AWrongCodeIsRefusedWithoutSendingTheSecret)
{
    const test::SelfSigned cert = test::makeSelfSigned(QStringLiteral("androidtv"));
    FakePairing tv(&cert);
    const auto identity = test::await(makeTVIdentity());
    auto opened = test::await(AndroidTVPairing::open(androidTV(tv.tv.port(), true), *identity, test::tvTestContext()));
    ASSERT_TRUE(opened);
    const QString wrong = tv.codeFor(importTVIdentity(identity->pkcs12, identity->passphrase)->certificate, false);
    const auto pin = test::await(opened->pairing->finish(wrong));
    ASSERT_FALSE(pin);
    EXPECT_EQ(pin.error().message(), QStringLiteral("That isn't the code on the TV."));
    EXPECT_EQ(tv.tv.received.size(), 3);
    ASSERT_TRUE(test::waitUntil([&] { return tv.tv.closes == 1; }));
}

TEST(AndroidPairing, WithoutTLSInATestRunTheClientsKeyStandsInAndNoPinComesBack)
{
    FakePairing tv(nullptr);
    const auto identity = test::await(makeTVIdentity());
    auto opened = test::await(AndroidTVPairing::open(androidTV(tv.tv.port(), false), *identity, test::tvTestContext()));
    ASSERT_TRUE(opened);
    const auto pin = test::await(opened->pairing->finish(tv.codeFor(importTVIdentity(identity->pkcs12, identity->passphrase)->certificate)));
    ASSERT_TRUE(pin) << pin.error().message().toStdString();
    EXPECT_FALSE(*pin);
}

TEST(AndroidPairing, ATVAnsweringWithAnotherStatusSaidNo)
{
    FakePairing tv(nullptr);
    tv.requestStatus = 400;
    const auto identity = test::await(makeTVIdentity());
    const auto opened = test::await(AndroidTVPairing::open(androidTV(tv.tv.port(), false), *identity, test::tvTestContext()));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), TVError::refused());
}

namespace {

// The remote service: the opening messages, a ping, then the power and volume states.
struct FakeRemote {
    FakeAndroidTV tv;
    bool reportPower = true;
    bool reportVolume = true;
    std::uint64_t power = 1, level = 30, maximum = 100;
    explicit FakeRemote(const test::SelfSigned *tls = nullptr) : tv(tls)
    {
        tv.onOpen = [this](QTcpSocket *s) {
            tv.send(s, pb::field(1, pb::field(1, std::uint64_t(622))));
            tv.send(s, pb::field(2, pb::field(1, std::uint64_t(622))));
            tv.send(s, pb::field(8, pb::field(1, std::uint64_t(7))));
            if (reportPower)
                tv.send(s, pb::field(40, pb::field(1, power)));
            if (reportVolume)
                tv.send(s, pb::field(50, pb::field(6, maximum) + pb::field(7, level)));
        };
    }
    QList<std::uint64_t> keys() const
    {
        QList<std::uint64_t> out;
        for (const QByteArray &m : tv.received)
            if (const auto press = pb::bytes(pb::decode(m), 10))
                out << pb::number(pb::decode(*press), 1).value_or(0);
        return out;
    }
};

} // namespace

TEST(AndroidRemote, AnswersTheOpeningAndPingsAndReadsTheState)
{
    FakeRemote tv;
    const auto state = test::await(AndroidTVDriver().state(androidTV(tv.tv.port(), false), test::tvTestContext()));
    ASSERT_TRUE(state) << state.error().message().toStdString();
    EXPECT_EQ(state->on, true);
    EXPECT_EQ(state->volume, 30.0);
    ASSERT_TRUE(test::waitUntil([&] { return tv.tv.received.size() == 3; }));
    EXPECT_TRUE(pb::decode(tv.tv.received[0]).contains(1));
    EXPECT_EQ(tv.tv.received[1], pb::field(2, pb::field(1, std::uint64_t(99))));
    EXPECT_EQ(tv.tv.received[2], pb::field(9, pb::field(1, std::uint64_t(7))));
}

TEST(AndroidRemote, PressesWhatEachChangeNeeds)
{
    struct Case {
        TVChange change;
        std::uint64_t level, maximum;
        QList<std::uint64_t> keys;
    };
    const Case cases[] = {
        {TVChange::volume(50), 30, 100, QList<std::uint64_t>(20, 24)},
        {TVChange::volume(33), 0, 15, QList<std::uint64_t>(5, 24)},
        {TVChange::volumeStep(-3), 30, 100, QList<std::uint64_t>(3, 25)},
        {TVChange::power(true), 30, 100, {}},
        {TVChange::power(false), 30, 100, {26}},
        {TVChange::input(QStringLiteral("HDMI 1")), 30, 100, {178}},
        {TVChange::input(QString()), 30, 100, {178}}, // "Change on TV"
    };
    for (const Case &c : cases) {
        FakeRemote tv;
        tv.level = c.level;
        tv.maximum = c.maximum;
        const auto done = test::await(AndroidTVDriver().send(c.change, androidTV(tv.tv.port(), false), test::tvTestContext()));
        ASSERT_TRUE(done) << done.error().message().toStdString();
        EXPECT_EQ(tv.keys(), c.keys) << int(c.change.kind);
        if (c.change.kind == TVChange::Kind::input && !c.change.text.isEmpty())
            EXPECT_TRUE(done->said.contains(QStringLiteral("HDMI 1")));
        if (c.change.kind == TVChange::Kind::input && c.change.text.isEmpty())
            EXPECT_EQ(done->said, QStringLiteral("Pressed the TV's input button once: choose the input on the TV's screen."));
    }
}

// A volume further away than the presses Mivel makes at once is not reported as reached: the
// answer says where the volume went instead.
TEST(AndroidRemote, AVolumeItDidntReachIsSaidNotClaimed)
{
    struct Case {
        TVChange change;
        std::uint64_t level;
        int presses;
        QString said;
    };
    const Case cases[] = {
        {TVChange::volume(90), 10, 40, QStringLiteral("The TV's volume went to 50 %, not 90 %: Mivel presses the volume key at most 40 times at once.")},
        {TVChange::volume(0), 100, 40, QStringLiteral("The TV's volume went to 60 %, not 0 %: Mivel presses the volume key at most 40 times at once.")},
        {TVChange::volume(50), 10, 40, QString()},
        {TVChange::volumeStep(60), 10, 40, QStringLiteral("The TV's volume went up 40 steps, not 60: Mivel presses the volume key at most 40 times at once.")},
    };
    for (const Case &c : cases) {
        FakeRemote tv;
        tv.level = c.level;
        tv.maximum = 100;
        const auto done = test::await(AndroidTVDriver().send(c.change, androidTV(tv.tv.port(), false), test::tvTestContext()));
        ASSERT_TRUE(done) << done.error().message().toStdString();
        EXPECT_EQ(tv.keys().size(), c.presses);
        EXPECT_EQ(done->said, c.said);
    }
}

TEST(AndroidRemote, AVolumeChangeWithoutAReportedVolumeIsRefused)
{
    FakeRemote tv;
    tv.reportVolume = false;
    QElapsedTimer clock;
    clock.start();
    const auto state = test::await(AndroidTVDriver().state(androidTV(tv.tv.port(), false), test::tvTestContext()));
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->volume);
    EXPECT_LT(clock.elapsed(), 2000);
    const auto done = test::await(AndroidTVDriver().send(TVChange::volume(50), androidTV(tv.tv.port(), false), test::tvTestContext()));
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message(), QStringLiteral("This TV didn't say its volume."));
    EXPECT_TRUE(tv.keys().isEmpty());
}

TEST(AndroidRemote, ATVThatNeverSaysItsPowerIsNotAnswering)
{
    FakeRemote tv;
    tv.reportPower = false;
    QElapsedTimer clock;
    clock.start();
    const auto done = test::await(AndroidTVDriver().send(TVChange::volumeStep(1), androidTV(tv.tv.port(), false), test::tvTestContext()));
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), TVError::notAnswering());
    EXPECT_GE(clock.elapsed(), 5900);
    EXPECT_TRUE(tv.keys().isEmpty());
}

TEST(AndroidRemote, OverTLSOnlyThePinnedTVIsSpokenTo)
{
    const test::SelfSigned cert = test::makeSelfSigned(QStringLiteral("androidtv"));
    FakeRemote tv(&cert);
    MemorySecretStore secrets;
    TVContext context = test::tvTestContext();
    context.secrets = &secrets;
    const auto identity = test::await(makeTVIdentity());
    ASSERT_TRUE(identity);
    TVConnection paired = androidTV(tv.tv.port(), true);
    // Not paired yet: no identity, no pin.
    EXPECT_EQ(test::await(AndroidTVDriver().state(paired, context)).error(), TVError::pairAgain());
    ASSERT_TRUE(test::await(keepIdentityPassphrase(&secrets, paired.id, identity->passphrase)));
    paired.identity = identity->pkcs12;
    paired.pin = test::opensslFingerprint(cert.certificateFile);
    const auto state = test::await(AndroidTVDriver().state(paired, context));
    ASSERT_TRUE(state) << state.error().message().toStdString();
    EXPECT_EQ(state->on, true);
    // The TV's certificate changed: nothing is written to the impostor.
    const qsizetype before = tv.tv.rawBytes.size();
    paired.pin = QString(64, u'f');
    EXPECT_EQ(test::await(AndroidTVDriver().state(paired, context)).error(), TVError::notAnswering());
    QTest::qWait(200);
    EXPECT_EQ(tv.tv.rawBytes.size(), before);
}
