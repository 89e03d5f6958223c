// The computer's side of the handshake driven step by step, and its watchdog.
#include "memoryconnection.h"
#include "phone/linkhandshake.h"

#include "support/coro.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace mivel;
using namespace mivel::phone;
using namespace mivel::phone::handshake;
using mivel::phone::test::MemoryConnection;

namespace {

const QUuid kComputer = QUuid::fromString(QStringLiteral("A1B2C3D4-E5F6-4789-9ABC-DEF012345678"));
const QUuid kPhone = QUuid::fromString(QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8"));
const QByteArray kKey(32, 'K');

QCoro::Task<std::optional<QByteArray>> readyKey(std::optional<QByteArray> key)
{
    co_return key;
}

QCoro::Task<Welcome> readyWelcome(Welcome w)
{
    co_return w;
}

QByteArray b64(const QByteArray &b)
{
    return b.toBase64();
}

struct FakeTimer : WatchdogTimer {
    std::chrono::milliseconds *armedFor;
    bool *stopped;
    std::function<void()> *fire;
    FakeTimer(std::chrono::milliseconds *a, bool *s, std::function<void()> *f) : armedFor(a), stopped(s), fire(f) {}
    void start(std::chrono::milliseconds after, std::function<void()> f) override
    {
        *armedFor = after;
        *fire = std::move(f);
    }
    void stop() override { *stopped = true; }
};

class HandshakeTest : public ::testing::Test
{
protected:
    HandshakeTest()
        : connection(std::make_shared<MemoryConnection>())
        , phoneKey(*crypto::X25519Key::generate())
        , phoneNonce(32, 'n')
    {
    }

    QByteArray helloText(const QString &extra = {}) const
    {
        return QByteArray(R"({"version":1,"device":")") + kPhone.toString(QUuid::WithoutBraces).toUpper().toLatin1()
            + R"(","name":"Phone","nonce":")" + b64(phoneNonce) + R"(","pairing":false,"share":")" + b64(phoneKey.publicKey())
            + "\"" + extra.toLatin1() + "}";
    }

    QCoro::Task<LinkResult<Accepted>> start()
    {
        KeyFor keyFor = [this](Hello) { return readyKey(key); };
        WelcomeFor welcomeFor = [this](Hello) {
            ++welcomes;
            return readyWelcome(Welcome{QStringLiteral("Desk"), Identifier(kComputer), {}});
        };
        return serve(connection, QStringLiteral("Desk"), kComputer, keyFor, welcomeFor);
    }

    // The phone's channel, keyed from the Challenge the computer wrote.
    std::unique_ptr<LinkChannel> phoneChannel(std::shared_ptr<MemoryConnection> phoneEnd)
    {
        const QByteArray challengeBody = connection->written.mid(4);
        const QJsonObject challenge = QJsonDocument::fromJson(challengeBody).object();
        const QByteArray nonce = QByteArray::fromBase64(challenge.value(QLatin1String("nonce")).toString().toLatin1());
        const QByteArray share = QByteArray::fromBase64(challenge.value(QLatin1String("share")).toString().toLatin1());
        const QByteArray secret = *phoneKey.agree(share);
        const ChannelKeys keys = *deriveKeys(kKey, secret, phoneNonce, nonce);
        return std::make_unique<LinkChannel>(phoneEnd, keys.phoneToComputer, keys.computerToPhone);
    }

    void sendProof(const QByteArray &envelope)
    {
        auto phoneEnd = std::make_shared<MemoryConnection>();
        auto channel = phoneChannel(phoneEnd);
        connection->deliver(*framed(*channel->seal(envelope)));
    }

    std::shared_ptr<MemoryConnection> connection;
    crypto::X25519Key phoneKey;
    QByteArray phoneNonce;
    std::optional<QByteArray> key = kKey;
    int welcomes = 0;
};

TEST_F(HandshakeTest, AProvedPhoneIsWelcomedAsEnvelopeOne)
{
    connection->deliver(*framed(helloText(R"(,"newer":[1,2])")));
    QCoro::Task<LinkResult<Accepted>> running = start();
    ASSERT_TRUE(mivel::test::waitUntil([&] { return !connection->written.isEmpty(); }));
    auto phoneEnd = std::make_shared<MemoryConnection>();
    auto channel = phoneChannel(phoneEnd);
    const QByteArray challengeFrame = connection->written;
    connection->deliver(*framed(*channel->seal(LinkChannel::envelopeText(1, R"({"device":")" + kPhone.toString(QUuid::WithoutBraces).toLower().toLatin1() + "\"}"))));
    const LinkResult<Accepted> accepted = mivel::test::await(std::move(running));
    ASSERT_TRUE(accepted) << accepted.error().message().toStdString();
    EXPECT_EQ(accepted->channel->sent(), 1u);
    EXPECT_EQ(accepted->channel->received(), 1u);
    phoneEnd->deliver(connection->written.mid(challengeFrame.size()));
    const LinkResult<Welcome> welcome = mivel::test::await(channel->receive<Welcome>());
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->macID.value, kComputer);
    EXPECT_FALSE(welcome->deviceKey);
}

TEST_F(HandshakeTest, ProofsThatFailAfterTheKeysWereMade)
{
    const QByteArray device = kPhone.toString(QUuid::WithoutBraces).toUpper().toLatin1();
    const struct {
        const char *name;
        QByteArray envelope;
        LinkError expected;
    } cases[] = {
        {"another device", LinkChannel::envelopeText(1, R"({"device":"00000000-0000-4000-8000-000000000001"})"), LinkError::refused},
        {"not a proof", LinkChannel::envelopeText(1, R"({"today":{}})"), LinkError::refused},
        {"numbered 2", LinkChannel::envelopeText(2, "{\"device\":\"" + device + "\"}"), LinkError::wrongKey},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        connection = std::make_shared<MemoryConnection>();
        connection->deliver(*framed(helloText()));
        QCoro::Task<LinkResult<Accepted>> running = start();
        ASSERT_TRUE(mivel::test::waitUntil([&] { return !connection->written.isEmpty(); }));
        sendProof(c.envelope);
        const LinkResult<Accepted> accepted = mivel::test::await(std::move(running));
        ASSERT_FALSE(accepted);
        EXPECT_EQ(accepted.error(), LinkFailure(c.expected)) << accepted.error().message().toStdString();
    }
    EXPECT_EQ(welcomes, 0);
}

TEST_F(HandshakeTest, HellosRefusedBeforeAnythingIsSent)
{
    const QByteArray device = kPhone.toString(QUuid::WithoutBraces).toUpper().toLatin1();
    const QByteArray share = b64(phoneKey.publicKey());
    const QByteArray nonce = b64(phoneNonce);
    const QByteArray cases[] = {
        R"({"version":1,"device":")" + device + R"(","name":"P","nonce":")" + nonce + R"(","pairing":false,"share":null})",
        R"({"version":1.5,"device":")" + device + R"(","name":"P","nonce":")" + nonce + R"(","pairing":false,"share":")" + share + "\"}",
        R"({"version":1,"device":"{)" + device + R"(}","name":"P","nonce":")" + nonce + R"(","pairing":false,"share":")" + share + "\"}",
        R"({"version":1,"device":")" + device + R"(","name":"P","nonce":")" + nonce + R"(","pairing":"yes","share":")" + share + "\"}",
        R"({"version":1,"device":")" + device + R"(","name":"P","nonce":")" + nonce + R"(","pairing":false,"share":")" + b64(QByteArray(33, 's')) + "\"}",
        R"({"version":1,"device":")" + device + R"(","name":"P","nonce":")" + nonce.chopped(2) + R"(","pairing":false,"share":")" + share + "\"}",
        // A nonce of other than 32 bytes, however well written: a short one weakens the proof.
        R"({"version":1,"device":")" + device + R"(","name":"P","nonce":")" + b64(QByteArray(16, 'n')) + R"(","pairing":false,"share":")" + share + "\"}",
        R"({"version":1,"device":")" + device + R"(","name":"P","nonce":"","pairing":false,"share":")" + share + "\"}",
        R"({"version":1,"device":")" + device + R"(","name":"P","nonce":")" + b64(QByteArray(33, 'n')) + R"(","pairing":false,"share":")" + share + "\"}",
        R"([1,2,3])",
    };
    for (const QByteArray &hello : cases) {
        SCOPED_TRACE(hello.toStdString());
        connection = std::make_shared<MemoryConnection>();
        connection->deliver(*framed(hello));
        connection->finish(); // a Hello wrongly taken ends as closed, without a Proof to wait for
        const LinkResult<Accepted> accepted = mivel::test::await(start());
        ASSERT_FALSE(accepted);
        EXPECT_EQ(accepted.error(), LinkFailure(LinkError::refused));
        EXPECT_TRUE(connection->written.isEmpty());
    }
}

TEST_F(HandshakeTest, NoKeyForThePhoneIsRefusedWithoutAChallenge)
{
    key.reset();
    connection->deliver(*framed(helloText()));
    EXPECT_EQ(mivel::test::await(start()).error(), LinkFailure(LinkError::refused));
    EXPECT_TRUE(connection->written.isEmpty());
    key = QByteArray(16, 'k'); // a key of the wrong size is no key
    connection = std::make_shared<MemoryConnection>();
    connection->deliver(*framed(helloText()));
    EXPECT_EQ(mivel::test::await(start()).error(), LinkFailure(LinkError::refused));
}

TEST_F(HandshakeTest, TheTwoDirectionsKeysDiffer)
{
    const ChannelKeys keys = *deriveKeys(kKey, QByteArray(32, 's'), phoneNonce, QByteArray(32, 'm'));
    EXPECT_EQ(keys.phoneToComputer.size(), 32);
    EXPECT_NE(keys.phoneToComputer, keys.computerToPhone);
    EXPECT_NE(deriveKeys(kKey, QByteArray(32, 't'), phoneNonce, QByteArray(32, 'm'))->phoneToComputer, keys.phoneToComputer);
}

TEST_F(HandshakeTest, ASilentPeerTimesOutAtTenSeconds)
{
    std::chrono::milliseconds armedFor{};
    bool stopped = false;
    std::function<void()> fire;
    KeyFor keyFor = [](Hello) { return readyKey(kKey); };
    WelcomeFor welcomeFor = [](Hello) { return readyWelcome(Welcome{}); };
    QCoro::Task<LinkResult<Accepted>> running = serveGuarded(connection, QStringLiteral("Desk"), kComputer, keyFor, welcomeFor,
                                                             std::make_unique<FakeTimer>(&armedFor, &stopped, &fire));
    EXPECT_EQ(armedFor, std::chrono::seconds(10));
    ASSERT_TRUE(fire);
    fire();
    EXPECT_TRUE(connection->wasCancelled());
    EXPECT_EQ(mivel::test::await(std::move(running)).error(), LinkFailure(LinkError::timeout));
}

TEST_F(HandshakeTest, AHandshakeFailingOnItsOwnKeepsItsErrorAndDisarmsTheWatchdog)
{
    std::chrono::milliseconds armedFor{};
    bool stopped = false;
    std::function<void()> fire;
    connection->deliver(*framed(R"({"version":2})"));
    KeyFor keyFor = [](Hello) { return readyKey(kKey); };
    WelcomeFor welcomeFor = [](Hello) { return readyWelcome(Welcome{}); };
    const LinkResult<Accepted> result = mivel::test::await(serveGuarded(
        connection, QStringLiteral("Desk"), kComputer, keyFor, welcomeFor, std::make_unique<FakeTimer>(&armedFor, &stopped, &fire)));
    EXPECT_EQ(result.error(), LinkFailure(LinkError::refused));
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(connection->wasCancelled());
}

TEST_F(HandshakeTest, TheRealTimerCancelsASilentPeer)
{
    KeyFor keyFor = [](Hello) { return readyKey(kKey); };
    WelcomeFor welcomeFor = [](Hello) { return readyWelcome(Welcome{}); };
    const LinkResult<Accepted> result = mivel::test::await(serveGuarded(connection, QStringLiteral("Desk"), kComputer, keyFor,
                                                                        welcomeFor, std::make_unique<SteadyTimer>(),
                                                                        std::chrono::milliseconds(50)));
    EXPECT_EQ(result.error(), LinkFailure(LinkError::timeout));
}

TEST(LinkGuards, OnceIsClaimedByOneOfManyThreads)
{
    for (int round = 0; round < 50; ++round) {
        Once once;
        std::atomic<int> winners = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&] { winners += once.claim() ? 1 : 0; });
        for (auto &t : threads)
            t.join();
        ASSERT_EQ(winners, 1);
    }
    LinkFlag flag;
    EXPECT_FALSE(flag.isRaised());
    flag.raise();
    EXPECT_TRUE(flag.isRaised());
}

} // namespace
