// A TV's pairing secrets live in the keyring, never in "home-tvs.json": a new pairing's key goes
// there, an older file's keys in clear move there and the file is written without them, and
// forgetting a TV removes every secret kept for it (but only once the file no longer lists it).
#include "home/tv/tvbackend.h"
#include "home/tv/tvidentity.h"

#include "platform/memorysecretstore.h"
#include "support/coro.h"
#include "support/filesizelimit.h"
#include "support/testenv.h"
#include "tvfakes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::tv;

namespace {

constexpr auto kKey = "lg-client-key-5f3a";

// A webOS TV that answers a client registering with its key, and refuses any other.
struct KeyedWebOS {
    test::FakeSocketTV socket;
    QStringList keysSeen;
    KeyedWebOS()
    {
        socket.onMessage = [this](QWebSocket *c, const QJsonObject &m) {
            if (m.value("type") == "register") {
                const QString key = m.value("payload").toObject().value("client-key").toString();
                keysSeen << key;
                if (key == QLatin1String(kKey))
                    socket.send(c, {{"type", "registered"}, {"id", "register"}, {"payload", QJsonObject{{"client-key", key}}}});
                else
                    socket.send(c, {{"type", "error"}, {"id", "register"}, {"error", "403 denied"}});
                return;
            }
            QJsonObject payload{{"returnValue", true}};
            if (m.value("uri").toString().endsWith("getPowerState"))
                payload = QJsonObject{{"state", "Active"}};
            socket.send(c, {{"type", "response"}, {"id", m.value("id")}, {"payload", payload}});
        };
    }
    [[nodiscard]] TVConnection tv() const
    {
        TVConnection c{QStringLiteral("lg1"), TVBrand::lg, QStringLiteral("192.168.1.40")};
        c.testPort = socket.port();
        return c;
    }
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TVContext withSecrets(SecretStore &secrets)
{
    TVContext context = test::tvTestContext();
    context.secrets = &secrets;
    return context;
}

const QString kKeyItem = QStringLiteral("Mivel TV key/lg1");

} // namespace

TEST(TVKeys, APairedTVsKeyIsKeptInTheKeyringAndUsedFromThere)
{
    test::TempFolder folder;
    const QString file = folder.file("home-tvs.json");
    KeyedWebOS lg;
    MemorySecretStore secrets;
    TVConnection paired = lg.tv();
    paired.token = QString::fromLatin1(kKey);
    {
        TVBackend backend(file, withSecrets(secrets), {}, folder.file("no-arp"));
        ASSERT_TRUE(test::await(backend.keep(paired)));
    }
    EXPECT_FALSE(fileBytes(file).contains(kKey));
    EXPECT_TRUE(fileBytes(file).contains("lg1"));
    EXPECT_EQ(secrets.items().value(kKeyItem), QString::fromLatin1(kKey));

    TVBackend again(file, withSecrets(secrets), {}, folder.file("no-arp"));
    const QList<TVDevice> devices = test::await(again.devices());
    ASSERT_EQ(devices.size(), 1);
    ASSERT_TRUE(devices[0].state);
    EXPECT_EQ(devices[0].state->on, true);
    EXPECT_EQ(lg.keysSeen.value(0), QString::fromLatin1(kKey));
}

TEST(TVKeys, AKeyTheKeyringWontTakeIsNotKeptInTheFileEither)
{
    test::TempFolder folder;
    const QString file = folder.file("home-tvs.json");
    MemorySecretStore secrets;
    secrets.setUnavailable(true);
    TVBackend backend(file, withSecrets(secrets), {}, folder.file("no-arp"));
    TVConnection paired{QStringLiteral("lg1"), TVBrand::lg, QStringLiteral("192.168.1.40")};
    paired.token = QString::fromLatin1(kKey);
    const auto kept = test::await(backend.keep(paired));
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error(), QStringLiteral("Mivel can't keep the TV's key without the keyring."));
    EXPECT_TRUE(backend.store().value().isEmpty());
    EXPECT_FALSE(fileBytes(file).contains(kKey));
}

TEST(TVKeys, AnOlderFilesKeysMoveToTheKeyringAndTheFileIsWrittenWithoutThem)
{
    test::TempFolder folder;
    const QString file = folder.file("home-tvs.json");
    KeyedWebOS lg;
    QJsonObject old{{"id", "lg1"}, {"brand", "lg"}, {"host", "192.168.1.40"}, {"token", kKey}, {"testPort", lg.socket.port()}};
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonArray{old}).toJson());
    }
    MemorySecretStore secrets;
    // No keyring yet: the key stays in the file, and the TV still answers with it.
    secrets.setUnavailable(true);
    {
        TVBackend backend(file, withSecrets(secrets), {}, folder.file("no-arp"));
        const QList<TVDevice> devices = test::await(backend.devices());
        ASSERT_EQ(devices.size(), 1);
        EXPECT_TRUE(devices[0].state);
        // A save meanwhile (another TV paired) keeps the key that isn't in the keyring yet.
        TVConnection roku{QStringLiteral("roku1"), TVBrand::roku, QStringLiteral("192.168.1.41")};
        roku.testHTTPPort = 1; // nothing answers there
        ASSERT_TRUE(backend.add(roku));
    }
    EXPECT_TRUE(fileBytes(file).contains(kKey));
    secrets.setUnavailable(false);
    {
        TVBackend backend(file, withSecrets(secrets), {}, folder.file("no-arp"));
        const QList<TVDevice> devices = test::await(backend.devices());
        ASSERT_EQ(devices.size(), 2);
    }
    EXPECT_FALSE(fileBytes(file).contains(kKey));
    EXPECT_TRUE(fileBytes(file).contains("roku1"));
    EXPECT_EQ(secrets.items().value(kKeyItem), QString::fromLatin1(kKey));
    TVBackend last(file, withSecrets(secrets), {}, folder.file("no-arp"));
    const QList<TVDevice> devices = test::await(last.devices());
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(lg.keysSeen, QStringList(3, QString::fromLatin1(kKey)));
}

TEST(TVKeys, ForgettingATVRemovesItsSecretsOnlyOnceTheFileIsSaved)
{
    test::TempFolder folder;
    const QString file = folder.file("home-tvs.json");
    MemorySecretStore secrets;
    TVBackend backend(file, withSecrets(secrets), {}, folder.file("no-arp"));
    TVConnection lg{QStringLiteral("lg1"), TVBrand::lg, QStringLiteral("192.168.1.40")};
    lg.token = QString::fromLatin1(kKey);
    ASSERT_TRUE(test::await(backend.keep(lg)));
    TVConnection android{QStringLiteral("atv1"), TVBrand::androidTV, QStringLiteral("192.168.1.42")};
    android.identity = QByteArray(40, 'x');
    ASSERT_TRUE(backend.add(android));
    ASSERT_TRUE(test::await(keepIdentityPassphrase(&secrets, QStringLiteral("atv1"), QStringLiteral("phrase"))));
    {
        test::FileSizeLimit full(0); // as on a full disk
        const auto forgotten = test::await(backend.forget(QStringLiteral("atv1")));
        EXPECT_FALSE(forgotten);
    }
    EXPECT_EQ(backend.store().value().size(), 2);
    EXPECT_TRUE(secrets.items().contains(QStringLiteral("Mivel TV identity/atv1")));

    ASSERT_TRUE(test::await(backend.forget(QStringLiteral("atv1"))));
    EXPECT_FALSE(secrets.items().contains(QStringLiteral("Mivel TV identity/atv1")));
    ASSERT_TRUE(test::await(backend.forget(QStringLiteral("lg1"))));
    EXPECT_TRUE(secrets.items().isEmpty());
    EXPECT_TRUE(backend.store().value().isEmpty());
}

TEST(TVKeys, PairingAgainAtTheSameAddressRemovesTheReplacedTVsSecrets)
{
    test::TempFolder folder;
    MemorySecretStore secrets;
    TVBackend backend(folder.file("home-tvs.json"), withSecrets(secrets), {}, folder.file("no-arp"));
    TVConnection first{QStringLiteral("lg-old"), TVBrand::lg, QStringLiteral("192.168.1.40")};
    first.token = QStringLiteral("old-key");
    ASSERT_TRUE(test::await(backend.keep(first)));
    TVConnection second{QStringLiteral("lg-new"), TVBrand::lg, QStringLiteral("192.168.1.40")};
    second.token = QStringLiteral("new-key");
    ASSERT_TRUE(test::await(backend.keep(second)));
    EXPECT_EQ(secrets.items(), (QHash<QString, QString>{{QStringLiteral("Mivel TV key/lg-new"), QStringLiteral("new-key")}}));
}
