#include "app/settingsstore.h"
#include "app/updateinstaller.h"
#include "app/updates.h"
#include "platform/fakeidletime.h"
#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <openssl/evp.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

// An Ed25519 key pair made with OpenSSL for signing test downloads.
class SigningKey
{
public:
    SigningKey()
    {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
    }
    ~SigningKey() { EVP_PKEY_free(m_key); }
    SigningKey(const SigningKey &) = delete;
    SigningKey &operator=(const SigningKey &) = delete;

    [[nodiscard]] QByteArray publicKey() const
    {
        QByteArray raw(32, '\0');
        size_t size = 32;
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(raw.data()), &size);
        return raw;
    }
    [[nodiscard]] QByteArray sign(const QByteArray &message) const
    {
        QByteArray signature(64, '\0');
        size_t size = 64;
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
        EVP_MD_CTX_free(context);
        return signature;
    }

private:
    EVP_PKEY *m_key = nullptr;
};

class FakeInstaller : public UpdateInstaller
{
public:
    bool installable = true;
    bool relaunchWorks = true;
    QList<QByteArray> installed; // the bytes of every file installed
    int relaunches = 0;

    [[nodiscard]] bool canInstall() const override { return installable; }
    std::expected<void, QString> install(const QString &verifiedFile) override
    {
        QFile file(verifiedFile);
        if (!file.open(QIODevice::ReadOnly))
            return std::unexpected(QStringLiteral("gone"));
        installed.append(file.readAll());
        return {};
    }
    bool relaunchAfterExit() override
    {
        ++relaunches;
        return relaunchWorks;
    }
};

const QByteArray kPayload = QByteArray(100000, 'p') + "Mivel 1.4";

class UpdatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        routes();
        config.feed = QUrl(server.url().toString() + "/appcast.xml");
        config.publicKey = key.publicKey();
        config.version = {QStringLiteral("1.3"), QStringLiteral("50")};
        config.downloadFolder = folder.file(QStringLiteral("downloads"));
        config.firstCheckDelay = 3600s; // the tests run each check themselves
    }

    // The feed and its download, as they answer unless a test says otherwise.
    void routes()
    {
        server.route("/appcast.xml", [this](const LoopbackServer::Request &) {
            if (feedStatus != 200)
                return LoopbackServer::Script::complete(feedStatus, "oops", "text/plain");
            return LoopbackServer::Script::complete(200, feed(), "application/rss+xml");
        });
        server.route("/Mivel-1.4.AppImage", [this](const LoopbackServer::Request &) {
            return LoopbackServer::Script::complete(200, served, "application/octet-stream");
        });
    }

    QByteArray feed() const
    {
        return QByteArrayLiteral(R"(<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>)")
            + R"(<item><title>Mivel 1.4</title><link>https://example.invalid/mivel/1.4</link>)"
            + R"(<enclosure url=")" + server.url().toString().toUtf8() + R"(/Mivel-1.4.AppImage" length=")"
            + QByteArray::number(kPayload.size()) + R"(" sparkle:version="57" sparkle:shortVersionString="1.4" sparkle:edSignature=")"
            + signature.toBase64() + R"("/></item></channel></rss>)";
    }

    Updates &make()
    {
        auto idle = std::make_unique<FakeIdleTime>();
        auto installer = std::make_unique<FakeInstaller>();
        this->idle = idle.get();
        this->installer = installer.get();
        updates = std::make_unique<Updates>(config, settings, std::move(idle), std::move(installer));
        updates->setNoticeHook([this](const UpdateNotice &notice) { notices.append(notice); });
        updates->setQuitHook([this] { ++quits; });
        return *updates;
    }

    Updates &readyUpdates()
    {
        Updates &u = make();
        u.start();
        await(u.check(Updates::CheckKind::Scheduled));
        EXPECT_EQ(u.ready(), "1.4");
        return u;
    }

    int requestsFor(const QByteArray &path) const
    {
        int n = 0;
        for (const auto &request : server.requests())
            n += request.path() == path ? 1 : 0;
        return n;
    }

    TempFolder folder;
    SettingsStore settings{folder.file(QStringLiteral("config")), QStringLiteral("test")};
    LoopbackServer server;
    SigningKey key;
    QByteArray served = kPayload;
    QByteArray signature = key.sign(kPayload);
    int feedStatus = 200;
    UpdatesConfig config;
    std::unique_ptr<Updates> updates;
    FakeIdleTime *idle = nullptr;
    FakeInstaller *installer = nullptr;
    QList<UpdateNotice> notices;
    int quits = 0;
};

TEST_F(UpdatesTest, ATestRunNeverStartsTheUpdater)
{
    config.testRun = true;
    Updates &u = make();
    u.start();
    EXPECT_FALSE(u.running());
    u.checkForUpdates();
    u.setAutomatic(false);
    await(u.check(Updates::CheckKind::Scheduled));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(settings.contains(kAutomaticChecksKey));
    EXPECT_EQ(u.checks(), 0);
}

TEST_F(UpdatesTest, WithoutAFeedThereIsNothingToCheck)
{
    config.feed = QUrl();
    config.firstCheckDelay = 0s;
    Updates &u = make();
    EXPECT_FALSE(u.hasFeed());
    u.start();
    EXPECT_FALSE(u.running()) << "nothing to check: no switch, no Check Now, no last check";
    u.checkForUpdates();
    QTest::qWait(200);
    EXPECT_EQ(u.checks(), 0);
    EXPECT_FALSE(u.lastChecked().isValid());
    EXPECT_TRUE(notices.isEmpty()) << "no \"Couldn't check for updates\"";
    EXPECT_FALSE(settings.contains(kLastCheckedKey));
    // A feed named in the settings is one.
    settings.setValue(QLatin1String(kUpdateFeedKey), server.url().toString() + "/appcast.xml");
    EXPECT_TRUE(u.hasFeed());
}

TEST_F(UpdatesTest, StartedItChecksOnItsOwnUntilTurnedOff)
{
    config.firstCheckDelay = 0s;
    config.checkInterval = 1s;
    Updates &u = make();
    u.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return u.checks() == 1; }, 5000));
    EXPECT_EQ(u.ready(), "1.4");
    u.setAutomatic(false);
    QTest::qWait(1500);
    EXPECT_EQ(u.checks(), 1);
}

TEST_F(UpdatesTest, AVerifiedUpdateBecomesReady)
{
    Updates &u = make();
    QSignalSpy readyChanged(&u, &Updates::readyChanged);
    u.start();
    EXPECT_TRUE(u.running());
    await(u.check(Updates::CheckKind::Scheduled));
    EXPECT_EQ(u.ready(), "1.4");
    EXPECT_TRUE(u.available().isEmpty());
    EXPECT_TRUE(u.problem().isEmpty());
    EXPECT_EQ(u.checks(), 1);
    EXPECT_TRUE(u.lastChecked().isValid());
    EXPECT_TRUE(u.canInstallNow());
    EXPECT_EQ(readyChanged.size(), 1);
    EXPECT_TRUE(notices.isEmpty()) << "a scheduled check says nothing";
    EXPECT_TRUE(installer->installed.isEmpty()) << "installed on quit or when idle, not at once";

    // Checking again finds the same update ready: nothing is downloaded twice.
    await(u.check(Updates::CheckKind::Scheduled));
    EXPECT_EQ(requestsFor("/Mivel-1.4.AppImage"), 1);
    EXPECT_EQ(readyChanged.size(), 1);
}

TEST_F(UpdatesTest, NoNewerVersionIsNoProblem)
{
    config.version = {QStringLiteral("1.4"), QStringLiteral("57")};
    Updates &u = make();
    u.start();
    await(u.check(Updates::CheckKind::UserInitiated));
    EXPECT_TRUE(u.problem().isEmpty());
    EXPECT_EQ(u.checks(), 1);
    EXPECT_TRUE(u.ready().isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].title, "You're up to date");
}

TEST_F(UpdatesTest, AFailedCheckLeavesItsProblemUntilTheNextGoodOne)
{
    feedStatus = 500;
    Updates &u = make();
    u.start();
    await(u.check(Updates::CheckKind::Scheduled));
    EXPECT_EQ(u.problem(), "Mivel's update feed answered HTTP 500.");
    EXPECT_EQ(u.checks(), 1);
    feedStatus = 200;
    await(u.check(Updates::CheckKind::Scheduled));
    EXPECT_TRUE(u.problem().isEmpty());
    EXPECT_EQ(u.checks(), 2);
}

TEST_F(UpdatesTest, ADownloadThatDoesntMatchItsSignatureIsNeverInstalled)
{
    served = kPayload;
    served[10] = 'X'; // same length, other bytes
    Updates &u = make();
    u.start();
    await(u.check(Updates::CheckKind::UserInitiated));
    EXPECT_TRUE(u.ready().isEmpty());
    EXPECT_FALSE(u.canInstallNow());
    EXPECT_EQ(u.problem(), "The update to Mivel 1.4 failed its signature check, so it won't be installed.");
    EXPECT_TRUE(QDir(config.downloadFolder).entryList(QDir::Files).isEmpty()) << "the download is gone";
    u.installNow(); // with nothing ready this only checks again
    EXPECT_TRUE(installer->installed.isEmpty());
}

TEST_F(UpdatesTest, ADownloadLongerThanTheFeedSaysIsRefused)
{
    served = kPayload + "extra";
    Updates &u = make();
    u.start();
    await(u.check(Updates::CheckKind::Scheduled));
    EXPECT_TRUE(u.ready().isEmpty());
    EXPECT_TRUE(u.problem().startsWith("Couldn't download Mivel 1.4")) << u.problem().toStdString();
}

TEST_F(UpdatesTest, WithoutAKeyTheUpdateIsOfferedNotInstalled)
{
    config.publicKey.clear();
    Updates &u = make();
    u.start();
    await(u.check(Updates::CheckKind::Scheduled));
    EXPECT_EQ(u.available(), "1.4") << "a gentle reminder for the menu";
    EXPECT_TRUE(u.ready().isEmpty());
    EXPECT_EQ(requestsFor("/Mivel-1.4.AppImage"), 0);

    // The menu's "Mivel 1.4 Is Available…" asks as the user: the download page is offered.
    await(u.check(Updates::CheckKind::UserInitiated));
    EXPECT_TRUE(u.available().isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].title, "Mivel 1.4 is available");
    EXPECT_TRUE(notices[0].body.startsWith("Mivel can't verify this update")) << notices[0].body.toStdString();
    EXPECT_EQ(notices[0].link, QUrl("https://example.invalid/mivel/1.4"));
    EXPECT_EQ(requestsFor("/Mivel-1.4.AppImage"), 0);
    EXPECT_TRUE(installer->installed.isEmpty());
}

TEST_F(UpdatesTest, ACopyThatCantReplaceItselfIsSentToTheDownloadPage)
{
    Updates &u = make();
    installer->installable = false;
    u.start();
    await(u.check(Updates::CheckKind::UserInitiated));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].body.startsWith("This copy of Mivel can't update itself."));
    EXPECT_TRUE(u.ready().isEmpty());
}

TEST_F(UpdatesTest, AutomaticDownloadsOffOnlyRemind)
{
    Updates &u = make();
    u.start();
    u.setAutomatic(false);
    EXPECT_FALSE(settings.boolValue(kAutomaticChecksKey) || settings.boolValue(kAutomaticDownloadsKey));
    EXPECT_TRUE(settings.contains(kAutomaticDownloadsKey));
    await(u.check(Updates::CheckKind::Scheduled));
    EXPECT_EQ(u.available(), "1.4");
    EXPECT_TRUE(u.ready().isEmpty());
    // The user asking downloads it.
    await(u.check(Updates::CheckKind::UserInitiated));
    EXPECT_EQ(u.ready(), "1.4");
    EXPECT_TRUE(u.available().isEmpty());
}

TEST_F(UpdatesTest, APlainHttpFeedElsewhereIsNotRead)
{
    settings.setValue(kUpdateFeedKey, QStringLiteral("http://updates.example/appcast.xml"));
    Updates &u = make();
    u.start();
    await(u.check(Updates::CheckKind::Scheduled));
    EXPECT_EQ(u.problem(), "Mivel reads its update feed only over HTTPS.");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpdatesTest, TheIdleInstallWaitsForAnIdleUserAndNoBusyWork)
{
    Updates &u = readyUpdates();
    bool busy = false;
    u.setIsBusy([&busy] { return busy; });
    struct Tick {
        std::optional<double> idleSeconds;
        bool busy;
    };
    for (const Tick tick : {Tick{100.0, false}, Tick{std::nullopt, false}, Tick{1500.0, true}, Tick{1199.0, false}}) {
        idle->seconds = tick.idleSeconds;
        busy = tick.busy;
        await(u.idleTick());
        EXPECT_TRUE(installer->installed.isEmpty());
    }
    EXPECT_FALSE(settings.contains(kRelaunchedFromKey));

    idle->seconds = 1500.0;
    busy = false;
    await(u.idleTick());
    ASSERT_EQ(installer->installed.size(), 1);
    EXPECT_EQ(installer->installed[0], kPayload);
    EXPECT_EQ(installer->relaunches, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(settings.stringValue(kRelaunchedFromKey), "1.3 (build 50)");
    EXPECT_EQ(u.ready(), "1.4") << "ready stays ready";

    EXPECT_EQ(Updates::takeRelaunchedFrom(settings), QStringLiteral("1.3 (build 50)"));
    EXPECT_FALSE(settings.contains(kRelaunchedFromKey));
    EXPECT_EQ(Updates::takeRelaunchedFrom(settings), std::nullopt);
}

TEST_F(UpdatesTest, InstallingOnQuitWritesNoRelaunchMark)
{
    Updates &u = readyUpdates();
    u.installOnQuit();
    ASSERT_EQ(installer->installed.size(), 1);
    EXPECT_EQ(installer->relaunches, 0);
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(settings.contains(kRelaunchedFromKey));
    // Once in place it isn't installed again.
    u.installNow();
    EXPECT_EQ(installer->installed.size(), 1);
}

TEST_F(UpdatesTest, RestartToUpdateInstallsAndRelaunchesWithoutTheMark)
{
    Updates &u = readyUpdates();
    u.installNow();
    ASSERT_EQ(installer->installed.size(), 1);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(settings.contains(kRelaunchedFromKey)) << "only an install while the user was away is announced";
}

TEST_F(UpdatesTest, LastCheckComesBackAfterARestart)
{
    {
        Updates &u = make();
        u.start();
        await(u.check(Updates::CheckKind::Scheduled));
    }
    const QDateTime checked = updates->lastChecked();
    updates.reset();
    Updates &again = make();
    again.start();
    EXPECT_EQ(again.lastChecked(), checked);
}

// The feed and the download each answer nothing: the check in flight must end with the updater,
// not 30 s later at the stall time-out, and tell the user nothing on its way out.
TEST_F(UpdatesTest, ACheckInFlightEndsWhenTheUpdaterGoes)
{
    for (const QByteArray stalled : {QByteArray("/appcast.xml"), QByteArray("/Mivel-1.4.AppImage")}) {
        SCOPED_TRACE(stalled.toStdString());
        server.route(stalled, [](const LoopbackServer::Request &) { return LoopbackServer::Script::raw().stayOpen(); });
        Updates &u = make();
        u.start();
        const int before = int(server.requests().size());
        QCoro::Task<> check = u.check(Updates::CheckKind::UserInitiated);
        ASSERT_TRUE(test::waitUntil([&] { return !server.requests().isEmpty() && server.requests().last().path() == stalled; }));
        EXPECT_FALSE(check.isReady());
        updates.reset();
        EXPECT_TRUE(check.isReady()) << "the check waits for its time-outs after its updater went";
        EXPECT_TRUE(notices.isEmpty());
        EXPECT_TRUE(QDir(config.downloadFolder).entryList(QDir::Files).isEmpty()) << "no partial download is left";
        EXPECT_GT(server.requests().size(), before);
        routes();
    }
}

} // namespace
