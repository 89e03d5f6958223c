// The computer's side of the link against a reference phone written in Python on libsodium
// (tests/phone/reference_phone.py): pairing, reconnecting, replays, flipped bits, reflected
// envelopes, unknown kinds and handshakes the computer must refuse.
#include "phone/linkhandshake.h"
#include "phone/linkmessages.h"
#include "phone/pairingcode.h"

#include "support/wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace mivel;
using namespace mivel::phone;
using namespace mivel::phone::handshake;

namespace {

const QUuid kComputerID = QUuid::fromString(QStringLiteral("A1B2C3D4-E5F6-4789-9ABC-DEF012345678"));
const QUuid kPhoneID = QUuid::fromString(QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8"));
const QString kCode = QStringLiteral("K7MQ2XPB");

QCoro::Task<std::optional<QByteArray>> readyKey(std::optional<QByteArray> key)
{
    co_return key;
}

QCoro::Task<Welcome> readyWelcome(Welcome welcome)
{
    co_return welcome;
}

TodaySnapshot sampleToday()
{
    TodaySnapshot t;
    t.greeting = QStringLiteral("Good morning");
    t.date = Instant(1767225600.125);
    t.todo = {QStringLiteral("Call the bank")};
    t.calorieGoal = 2200;
    t.proteinGoal = 110;
    t.currency = QStringLiteral("€");
    t.weather = QStringLiteral("12° light rain");
    t.readinessTint = QStringLiteral("#94A3B8");
    t.parcels = QList<TodaySnapshot::Line>{};
    t.trip = TodaySnapshot::Line{QStringLiteral("airplane"), QStringLiteral("Flight to Rome · AZ 611"), QStringLiteral("Fri 09:40"), {}};
    t.boardingPasses = QList<TodaySnapshot::BoardingPass>{
        {QStringLiteral("p1"), QStringLiteral("AZ 611"), QStringLiteral("Seat 12A"), {}, QStringLiteral("pdf417"),
         QStringLiteral("M1DOE/JOHN"), Bytes(QByteArray())}};
    return t;
}

struct Computer {
    QTcpServer server;
    std::optional<QByteArray> pairingKey;
    std::map<QUuid, QByteArray> paired;
    int welcomes = 0;
    QList<LinkFailure> handshakeFailures;
    QList<Hello> accepted;
    QList<LinkRequest> requests;
    QList<LinkFailure> sessionFailures;
    int sessionsEnded = 0;
};

QCoro::Task<void> session(Computer *computer, std::shared_ptr<SocketConnection> connection)
{
    KeyFor keyFor = [computer](Hello hello) {
        if (hello.pairing)
            return readyKey(computer->pairingKey);
        const auto it = computer->paired.find(hello.device.value);
        return readyKey(it == computer->paired.end() ? std::nullopt : std::optional<QByteArray>(it->second));
    };
    WelcomeFor welcomeFor = [computer](Hello hello) {
        ++computer->welcomes;
        Welcome w{QStringLiteral("Desk"), Identifier(kComputerID), {}};
        if (hello.pairing) {
            const QByteArray key = *crypto::randomBytes(32);
            computer->paired[hello.device.value] = key;
            computer->pairingKey.reset();
            w.deviceKey = Bytes(key);
        }
        return readyWelcome(w);
    };
    LinkResult<Accepted> accepted = co_await serveGuarded(connection, QStringLiteral("Desk"), kComputerID, keyFor, welcomeFor);
    if (!accepted) {
        computer->handshakeFailures.append(accepted.error());
        connection->cancel();
        ++computer->sessionsEnded;
        co_return;
    }
    computer->accepted.append(accepted->hello);
    std::shared_ptr<LinkChannel> channel = accepted->channel;
    LinkEvent pull = event::PullHealth{};
    LinkResult<void> sentPull = co_await channel->send(pull);
    for (bool going = bool(sentPull); going;) {
        LinkResult<LinkRequest> request = co_await channel->receive<LinkRequest>();
        if (!request) {
            computer->sessionFailures.append(request.error());
            going = request.error().is(LinkError::unreadable);
            continue;
        }
        computer->requests.append(*request);
        LinkEvent reply = event::PullHealth{};
        if (request->as<request::Today>())
            reply = event::Today{sampleToday()};
        else if (request->as<request::Money>())
            reply = event::Money{MoneySnapshot{}};
        else if (const auto *ask = request->as<request::Ask>())
            reply = event::Finished{ask->id, {}};
        else if (const auto *kit = request->as<request::HealthKit>())
            reply = event::Finished{kit->id, {}};
        else if (const auto *log = request->as<request::Log>())
            reply = event::Finished{log->id, {}};
        else if (const auto *edit = request->as<request::EditMeal>())
            reply = event::Finished{edit->id, QStringLiteral("That meal isn't there any more.")};
        LinkResult<void> sent = co_await channel->send(reply);
        going = bool(sent);
    }
    connection->cancel();
    ++computer->sessionsEnded;
}

class LinkPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(computer.server.listen(QHostAddress::LocalHost));
        QObject::connect(&computer.server, &QTcpServer::newConnection, &computer.server, [this] {
            while (QTcpSocket *socket = computer.server.nextPendingConnection()) {
                std::shared_ptr<SocketConnection> connection = SocketConnection::make(socket);
                session(&computer, connection);
            }
        });
    }

    // Runs the reference phone through one scenario and returns what it printed.
    QJsonObject phone(const QString &scenario, QStringList extra = {})
    {
        const int endedBefore = computer.sessionsEnded;
        QProcess process;
        QStringList args{QStringLiteral(MIVEL_PHONE_TEST_DIR "/reference_phone.py"), QString::number(computer.server.serverPort()),
                         scenario, QStringLiteral("--key-file"), dir.filePath(QStringLiteral("key")), QStringLiteral("--record"),
                         dir.filePath(QStringLiteral("session.bin"))};
        args += extra;
        process.start(QStringLiteral("/usr/bin/python3"), args);
        EXPECT_TRUE(test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return computer.sessionsEnded > endedBefore; }));
        return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    }

    void pair()
    {
        computer.pairingKey = pairing::key(kCode);
        const QJsonObject out = phone(QStringLiteral("pair"), {QStringLiteral("--code"), QStringLiteral("k7mq-2xpb")});
        ASSERT_EQ(out.value(QLatin1String("deviceKeyLength")).toInt(), 32);
    }

    QTemporaryDir dir;
    Computer computer;
};

TEST_F(LinkPeerTest, PairsWithATypedCodeThenAnswersRequests)
{
    computer.pairingKey = pairing::key(kCode);
    const QJsonObject out = phone(QStringLiteral("pair"), {QStringLiteral("--code"), QStringLiteral("k7mq-2xpb")});
    EXPECT_EQ(out.value(QLatin1String("deviceKeyLength")).toInt(), 32);
    const QJsonObject welcome = out.value(QLatin1String("welcome")).toObject();
    EXPECT_EQ(welcome.value(QLatin1String("macID")).toString(), QStringLiteral("A1B2C3D4-E5F6-4789-9ABC-DEF012345678"));
    EXPECT_EQ(welcome.value(QLatin1String("deviceKey")).toString().size(), 44);
    EXPECT_EQ(out.value(QLatin1String("pullHealth")).toObject(), (QJsonObject{{QStringLiteral("pullHealth"), QJsonObject{}}}));
    EXPECT_TRUE(computer.paired.contains(kPhoneID));
    EXPECT_FALSE(computer.pairingKey) << "the pairing window closes once the phone is welcomed";

    // The today snapshot as the phone reads it: a plain number with its fraction for the date,
    // an empty list kept apart from an absent one, zero bytes as an empty text, nothing null.
    const QJsonObject today = out.value(QLatin1String("today")).toObject();
    EXPECT_EQ(today.value(QLatin1String("date")).toDouble(), 1767225600.125);
    EXPECT_TRUE(today.value(QLatin1String("parcels")).isArray());
    EXPECT_FALSE(today.contains(QLatin1String("week")));
    EXPECT_FALSE(today.contains(QLatin1String("readiness")));
    EXPECT_FALSE(today.value(QLatin1String("trip")).toObject().contains(QLatin1String("step")));
    EXPECT_EQ(today.value(QLatin1String("boardingPasses")).toArray().at(0).toObject().value(QLatin1String("wallet")).toString(),
              QString(""));

    // A lower-case id, a null photo and a member this version doesn't know.
    ASSERT_EQ(computer.requests.size(), 2);
    const auto *ask = computer.requests.at(1).as<request::Ask>();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->id.value, QUuid::fromString(QStringLiteral("1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E")));
    EXPECT_FALSE(ask->photo);
    EXPECT_EQ(out.value(QLatin1String("askReply")).toObject().value(QLatin1String("finished")).toObject(),
              (QJsonObject{{QStringLiteral("id"), QStringLiteral("1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E")}}));
}

TEST_F(LinkPeerTest, AWrongPairingCodeIsWrongCodeAndNoPhoneIsKept)
{
    computer.pairingKey = pairing::key(kCode);
    const QJsonObject out = phone(QStringLiteral("wrongcode"), {QStringLiteral("--code"), QStringLiteral("K7MQ2XPC")});
    EXPECT_TRUE(out.value(QLatin1String("closedEarly")).toBool());
    ASSERT_EQ(computer.handshakeFailures.size(), 1);
    EXPECT_TRUE(computer.handshakeFailures.at(0).is(LinkError::wrongCode));
    EXPECT_EQ(computer.welcomes, 0);
    EXPECT_TRUE(computer.paired.empty());
}

TEST_F(LinkPeerTest, APairedPhoneReconnectsWithItsDeviceKey)
{
    pair();
    const QJsonObject out = phone(QStringLiteral("reconnect"));
    EXPECT_FALSE(out.value(QLatin1String("welcome")).toObject().contains(QLatin1String("deviceKey")));
    ASSERT_EQ(computer.accepted.size(), 2);
    EXPECT_FALSE(computer.accepted.at(1).pairing);
    // Requests from the phone, read as the phone wrote them.
    ASSERT_EQ(computer.requests.size(), 2 + 4);
    const auto *kit = computer.requests.at(2).as<request::HealthKit>();
    ASSERT_TRUE(kit);
    EXPECT_EQ(kit->batch.days.at(0).day, Instant(1767225600.5));
    EXPECT_EQ(kit->batch.days.at(0).values.at(QStringLiteral("steps")), 812.6);
    EXPECT_EQ(*kit->batch.workouts.at(0).zones, (QList<double>{10, 10, 10, 10, 10}));
    EXPECT_FALSE(kit->batch.taken);
    const auto *log = computer.requests.at(3).as<request::Log>();
    ASSERT_TRUE(log);
    EXPECT_EQ(log->entry, (LogEntry{QStringLiteral("water"), 250, {}, Instant(1767225600.25)}));
    const auto *edit = computer.requests.at(4).as<request::EditMeal>();
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->items.isEmpty());
    EXPECT_EQ(out.value(QLatin1String("editReply")).toObject().value(QLatin1String("finished")).toObject().value(QLatin1String("error")).toString(),
              QStringLiteral("That meal isn't there any more."));
    const QJsonObject money = out.value(QLatin1String("money")).toObject().value(QLatin1String("money")).toObject().value(QLatin1String("_0")).toObject();
    EXPECT_EQ(money.value(QLatin1String("currency")).toString(), QStringLiteral("€"));
    EXPECT_FALSE(money.contains(QLatin1String("bills")));
}

TEST_F(LinkPeerTest, EveryConnectionGetsFreshKeysAndShares)
{
    pair();
    const QJsonObject first = phone(QStringLiteral("reconnect")).value(QLatin1String("challenge")).toObject();
    const QJsonObject second = phone(QStringLiteral("reconnect")).value(QLatin1String("challenge")).toObject();
    EXPECT_NE(first.value(QLatin1String("share")), second.value(QLatin1String("share")));
    EXPECT_NE(first.value(QLatin1String("nonce")), second.value(QLatin1String("nonce")));
}

TEST_F(LinkPeerTest, ARecordedSessionReplayedFailsAtItsProof)
{
    pair();
    phone(QStringLiteral("replay-source"));
    const int requestsBefore = int(computer.requests.size());
    const QJsonObject out = phone(QStringLiteral("replay"));
    EXPECT_TRUE(out.value(QLatin1String("challengeSeen")).toBool());
    ASSERT_EQ(computer.handshakeFailures.size(), 1);
    EXPECT_TRUE(computer.handshakeFailures.at(0).is(LinkError::wrongKey));
    EXPECT_EQ(computer.requests.size(), requestsBefore) << "no replayed request is taken";
}

TEST_F(LinkPeerTest, AStoredKeyThatDoesntMatchIsWrongKey)
{
    pair();
    phone(QStringLiteral("wrongkey"));
    ASSERT_EQ(computer.handshakeFailures.size(), 1);
    EXPECT_TRUE(computer.handshakeFailures.at(0).is(LinkError::wrongKey));
}

// Envelopes after the handshake that must end the session as garbled, each one's request never
// taken: a flipped bit, the computer's own envelope sent back, a skipped number, an envelope
// sent twice, a frame cut off, one announced over the limit.
TEST_F(LinkPeerTest, BadEnvelopesEndTheSession)
{
    pair();
    const struct {
        const char *scenario;
        LinkFailure expected;
        int requests; // taken in the scenario
    } cases[] = {
        {"bitflip", LinkError::badFrame, 0},
        {"reflect", LinkError::badFrame, 0},
        {"reorder", LinkError::badFrame, 0},
        {"replay-envelope", LinkError::badFrame, 1},
        {"truncated", LinkError::closed, 0},
        {"oversize-envelope", LinkError::tooLarge, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scenario);
        computer.sessionFailures.clear();
        const qsizetype before = computer.requests.size();
        const QJsonObject out = phone(QString::fromLatin1(c.scenario));
        EXPECT_TRUE(out.value(QLatin1String("closed")).toBool());
        ASSERT_EQ(computer.sessionFailures.size(), 1);
        EXPECT_EQ(computer.sessionFailures.at(0), c.expected) << computer.sessionFailures.at(0).message().toStdString();
        EXPECT_EQ(computer.requests.size() - before, c.requests);
    }
}

TEST_F(LinkPeerTest, AnUnknownKindIsSkippedAndTheNextRequestAnswered)
{
    pair();
    computer.sessionFailures.clear();
    const QJsonObject out = phone(QStringLiteral("unknown"));
    ASSERT_GE(computer.sessionFailures.size(), 1);
    EXPECT_TRUE(computer.sessionFailures.at(0).is(LinkError::unreadable)) << computer.sessionFailures.at(0).message().toStdString();
    EXPECT_TRUE(out.value(QLatin1String("money")).toObject().contains(QLatin1String("money")));
}

// Hellos turned away before the computer sends anything: without an X25519 share, with a share
// that isn't 32 bytes or gives the all-zero secret, another version, a short nonce, not JSON.
TEST_F(LinkPeerTest, HellosTheComputerRefusesGetNoChallenge)
{
    computer.pairingKey = pairing::key(kCode);
    for (const char *scenario : {"noshare", "shortshare", "zeroshare", "version2", "shortnonce", "notjson"}) {
        SCOPED_TRACE(scenario);
        computer.handshakeFailures.clear();
        const QJsonObject out = phone(QString::fromLatin1(scenario));
        EXPECT_FALSE(out.value(QLatin1String("challengeSeen")).toBool(true));
        ASSERT_EQ(computer.handshakeFailures.size(), 1);
        EXPECT_TRUE(computer.handshakeFailures.at(0).is(LinkError::refused)) << computer.handshakeFailures.at(0).message().toStdString();
    }
    EXPECT_EQ(computer.welcomes, 0);
}

TEST_F(LinkPeerTest, AHelloOverTheHandshakeLimitIsTooLarge)
{
    phone(QStringLiteral("oversize-hello"));
    ASSERT_EQ(computer.handshakeFailures.size(), 1);
    EXPECT_TRUE(computer.handshakeFailures.at(0).is(LinkError::tooLarge));
}

TEST_F(LinkPeerTest, PairingWithNoWindowOpenIsRefused)
{
    const QJsonObject out = phone(QStringLiteral("pair"), {QStringLiteral("--code"), kCode});
    EXPECT_TRUE(out.value(QLatin1String("closedEarly")).toBool());
    ASSERT_EQ(computer.handshakeFailures.size(), 1);
    EXPECT_TRUE(computer.handshakeFailures.at(0).is(LinkError::refused));
}

} // namespace
