// The engines' section: engine settings written when edited and only then; keys written only
// from fields the user edited, so a keyring that is locked or doesn't answer never loses them.
#include "agent/engines/enginesettings.h"
#include "agent/engines/keychain.h"
#include "agent/engines/toolhost.h"
#include "app/settingsstore.h"
#include "platform/memorysecretstore.h"
#include "platform/qtkeychainsecretstore.h"
#include "settings/enginesection.h"
#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

// A keyring that is there but locked: every read is refused, writes go through.
class LockedSecretStore final : public MemorySecretStore
{
public:
    QCoro::Task<std::expected<QString, SecretFailure>> read(QString, QString) override
    {
        co_return std::unexpected(SecretFailure{SecretFailure::Kind::Denied, QStringLiteral("locked")});
    }
};

// A keyring where another program's item under the same account shadows what Mivel writes
// (it is what reads give until the account is emptied), and whose writes fail once the account
// has been emptied while `failAfterRemove` is set.
class ShadowedSecretStore final : public MemorySecretStore
{
public:
    QHash<QString, QString> foreign; // account -> the other program's secret
    bool failAfterRemove = false;

    QCoro::Task<std::expected<QString, SecretFailure>> read(QString service, QString account) override
    {
        if (foreign.contains(account))
            co_return foreign.value(account);
        co_return co_await MemorySecretStore::read(service, account);
    }
    QCoro::Task<std::expected<void, SecretFailure>> write(QString service, QString account, QString secret) override
    {
        if (failAfterRemove && m_emptied.contains(account)) {
            failAfterRemove = false;
            co_return std::unexpected(SecretFailure{SecretFailure::Kind::Unavailable, QStringLiteral("the keyring went away")});
        }
        co_return co_await MemorySecretStore::write(service, account, secret);
    }
    QCoro::Task<std::expected<void, SecretFailure>> remove(QString service, QString account) override
    {
        foreign.remove(account);
        m_emptied.insert(account);
        co_return co_await MemorySecretStore::remove(service, account);
    }

private:
    QSet<QString> m_emptied;
};

QString item(const std::shared_ptr<MemorySecretStore> &store, const QString &account)
{
    return store->items().value(keychainServiceName() + QLatin1Char('/') + account);
}

struct Fixture {
    TempFolder folder;
    SettingsStore settings{folder.path(), "test"};
    std::shared_ptr<MemorySecretStore> secrets;
    EngineSettings engines;

    explicit Fixture(std::shared_ptr<MemorySecretStore> store)
        : secrets(std::move(store))
        , engines(settings, secrets)
    {
    }
};

// Tools for the hosted engines that offer none; the engines built hold it as long as they live.
class NoTools final : public ToolHost
{
public:
    QList<ToolSpec> toolsForRequest(const EngineRequest &) const override { return {}; }
    QCoro::Task<std::optional<ToolReply>> run(EngineRequest, QString, QJsonObject) override { co_return std::nullopt; }
};

int writesOf(const QList<QList<QVariant>> &spy, const QString &key)
{
    int n = 0;
    for (const QList<QVariant> &args : spy)
        n += args.value(0).toString() == key;
    return n;
}

} // namespace

TEST(EngineSection, ALockedKeyringNeverLosesTheStoredKeys)
{
    auto locked = std::make_shared<LockedSecretStore>();
    for (const QString &account : EngineSection::kAccounts)
        (void)await(setKeychainValue(locked, account, QStringLiteral("stored-") + account));
    Fixture f(locked);
    EngineSection section(f.engines);
    await(section.keysLoaded());
    EXPECT_EQ(section.key("anthropic"), "") << "a refused read shows an empty field";
    EXPECT_FALSE(section.keyringNote().isEmpty());

    // Showing the section, choosing engines and pressing Return in untouched fields write nothing.
    section.shown();
    section.selectIndex(int(EngineSettings::allKinds().indexOf(EngineSettings::Kind::OpenAI)));
    section.selectIndex(int(EngineSettings::allKinds().indexOf(EngineSettings::Kind::Anthropic)));
    section.saveKey("anthropic");
    await(section.writesDone());
    for (const QString &account : EngineSection::kAccounts)
        EXPECT_EQ(item(locked, account), "stored-" + account) << account.toStdString();

    // A key the user types replaces its own item only.
    section.editKey("gemini", "typed-gemini");
    section.saveKey("gemini");
    await(section.writesDone());
    EXPECT_EQ(item(locked, "gemini"), "typed-gemini");
    EXPECT_EQ(item(locked, "anthropic"), "stored-anthropic");
    EXPECT_EQ(item(locked, "openai"), "stored-openai");
}

TEST(EngineSection, AnUnavailableKeyringIsLeftAlone)
{
    auto store = std::make_shared<MemorySecretStore>();
    (void)await(setKeychainValue(store, "openai", QStringLiteral("sk-kept")));
    store->setUnavailable(true);
    Fixture f(store);
    EngineSection section(f.engines);
    await(section.keysLoaded());
    section.selectIndex(int(EngineSettings::allKinds().indexOf(EngineSettings::Kind::Gemini)));
    section.saveKey("openai");
    await(section.writesDone());
    store->setUnavailable(false);
    EXPECT_EQ(item(store, "openai"), "sk-kept");
}

TEST(EngineSection, KeysAreWrittenFromEditedFieldsOnly)
{
    auto store = std::make_shared<MemorySecretStore>();
    (void)await(setKeychainValue(store, "anthropic", QStringLiteral("sk-ant")));
    (void)await(setKeychainValue(store, "gemini", QStringLiteral("g-old")));
    Fixture f(store);
    EngineSection section(f.engines);
    await(section.keysLoaded());
    EXPECT_EQ(section.key("anthropic"), "sk-ant");

    // Typed without Return, then another engine chosen: the typed key is stored.
    section.editKey("openai", "sk-typed");
    section.selectIndex(int(EngineSettings::allKinds().indexOf(EngineSettings::Kind::Ollama)));
    await(section.writesDone());
    EXPECT_EQ(item(store, "openai"), "sk-typed");
    EXPECT_EQ(item(store, "anthropic"), "sk-ant");

    // An edited field emptied and Return: that key is removed, the others stay.
    section.editKey("gemini", "");
    section.saveKey("gemini");
    await(section.writesDone());
    EXPECT_FALSE(store->items().contains(keychainServiceName() + "/gemini"));
    EXPECT_EQ(item(store, "anthropic"), "sk-ant");
    EXPECT_EQ(item(store, "openai"), "sk-typed");
}

// A key shadowed by another program's item is rewritten after the account is emptied; when that
// rewrite fails, the account isn't left empty: the key it held is put back.
TEST(EngineSection, AFailedRewriteOfAShadowedKeyKeepsAKey)
{
    for (const bool rewriteFails : {false, true}) {
        SCOPED_TRACE(rewriteFails ? "the rewrite fails" : "the rewrite works");
        auto store = std::make_shared<ShadowedSecretStore>();
        store->foreign.insert("openai", "sk-from-elsewhere");
        Fixture f(store);
        EngineSection section(f.engines);
        await(section.keysLoaded());
        EXPECT_EQ(section.key("openai"), "sk-from-elsewhere");
        store->failAfterRemove = rewriteFails;
        section.editKey("openai", "sk-typed");
        section.saveKey("openai");
        await(section.writesDone());
        const auto kept = await(keychainValue(store, "openai"));
        ASSERT_TRUE(kept) << "the account was left empty";
        EXPECT_EQ(*kept, rewriteFails ? "sk-from-elsewhere" : "sk-typed");
    }
}

TEST(EngineSection, EngineSettingsAreWrittenWhenEditedAndOnlyThen)
{
    Fixture f(std::make_shared<MemorySecretStore>());
    EngineSection section(f.engines);
    QSignalSpy written(&f.settings, &SettingsStore::changed);

    section.selectIndex(section.selectedIndex()); // the same engine again: no write
    section.setOpenAIModel(f.engines.openAIModel());
    section.setSmartRouting(f.engines.smartRouting());
    EXPECT_EQ(written.size(), 0);

    section.setOpenAIModel("gpt-5-mini");
    section.selectIndex(int(EngineSettings::allKinds().indexOf(EngineSettings::Kind::OpenAI)));
    section.setSmartRouting(true);
    EXPECT_EQ(writesOf(written, "engine.openaiModel"), 1);
    EXPECT_EQ(writesOf(written, "engine.selected"), 1);
    EXPECT_EQ(writesOf(written, "engine.smartRouting"), 1);
    EXPECT_EQ(written.size(), 3) << "nothing else written";
    EXPECT_EQ(f.settings.stringValue("engine.openaiModel"), "gpt-5-mini");
    EXPECT_EQ(f.settings.stringValue("engine.selected"), "openai");
    EXPECT_EQ(section.selectedRaw(), "openai");

    // A stored engine name that names nothing shows the first engine.
    EXPECT_EQ(EngineSettings::kindFromRaw("nonsense"), EngineSettings::Kind::ClaudeCode);
}

TEST(EngineSection, TheHealthLineFollowsTheChosenEngine)
{
    Fixture f(std::make_shared<MemorySecretStore>());
    f.engines.setOllamaURL("http://127.0.0.1:9"); // nothing listens there
    EngineSection section(f.engines);
    QSignalSpy health(&section, &EngineSection::healthChanged);
    section.selectIndex(int(EngineSettings::allKinds().indexOf(EngineSettings::Kind::Ollama)));
    ASSERT_TRUE(health.wait(20000));
    EXPECT_FALSE(section.healthReady()) << "no server";
    EXPECT_FALSE(section.healthText().isEmpty());
}

// A health line that said the server couldn't be reached goes once the address is corrected,
// without choosing the engine again or reopening the window.
TEST(EngineSection, ACorrectedAddressIsCheckedAgain)
{
    LoopbackServer ollama;
    ollama.route("/api/tags", [](const LoopbackServer::Request &) {
        return LoopbackServer::Script::complete(200, R"({"models":[{"name":"standin:1b"}]})");
    });
    Fixture f(std::make_shared<MemorySecretStore>());
    f.engines.setOllamaURL("http://127.0.0.1:9"); // nothing listens there
    f.engines.setOllamaModel("standin:1b");
    EngineSection section(f.engines);
    section.selectIndex(int(EngineSettings::allKinds().indexOf(EngineSettings::Kind::Ollama)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section.healthText().isEmpty(); }, 20000));
    ASSERT_FALSE(section.healthReady());

    section.setOllamaURL(ollama.url().toString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return section.healthReady(); }, 20000)) << qPrintable(section.healthText());
    EXPECT_FALSE(section.healthText().contains(QStringLiteral("127.0.0.1:9")));
}

// One model on the server and none chosen: that model is the one, and the status line names it;
// a new address whose server hasn't the old model never keeps naming it.
TEST(EngineSection, TheOnlyModelFoundIsChosenAndAnotherServersModelGoes)
{
    LoopbackServer first;
    first.route("/api/tags", [](const LoopbackServer::Request &) {
        return LoopbackServer::Script::complete(200, R"({"models":[{"name":"standin:1b"}]})");
    });
    LoopbackServer second;
    second.route("/api/tags", [](const LoopbackServer::Request &) {
        return LoopbackServer::Script::complete(200, R"({"models":[{"name":"other:7b"},{"name":"third:3b"}]})");
    });
    Fixture f(std::make_shared<MemorySecretStore>());
    f.engines.setOllamaURL(first.url().toString());
    EngineSection section(f.engines);
    section.selectIndex(int(EngineSettings::allKinds().indexOf(EngineSettings::Kind::Ollama)));
    section.shown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.engines.ollamaModel() == "standin:1b"; }, 20000))
        << qPrintable(f.engines.ollamaModel());
    EXPECT_EQ(section.ollamaChoices(), (QStringList{"", "standin:1b"}));

    section.setOllamaURL(second.url().toString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return section.ollamaChoices().size() == 3; }, 20000));
    EXPECT_EQ(f.engines.ollamaModel(), "") << "two to choose from: the user picks";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section.healthText().isEmpty(); }, 20000));
    QTest::qWait(500); // the check after the change of model
    EXPECT_FALSE(section.healthText().contains("standin")) << qPrintable(section.healthText());
}

TEST(EngineSection, AnAddressThatIsntOneIsRefusedAndSaysWhy)
{
    Fixture f(std::make_shared<MemorySecretStore>());
    EngineSection section(f.engines);
    const QString before = f.engines.ollamaURL();
    for (const QString &wrong : {QStringLiteral("not a url at all -5"), QStringLiteral("localhost:11434"),
                                 QStringLiteral("ftp://localhost"), QStringLiteral("http://"), QString(),
                                 QStringLiteral("http://") + QString(3000, QLatin1Char('a'))}) {
        SCOPED_TRACE(wrong.left(40).toStdString());
        section.setOllamaURL(wrong);
        EXPECT_EQ(f.engines.ollamaURL(), before);
        EXPECT_FALSE(section.ollamaProblem().isEmpty());
        EXPECT_LT(section.ollamaProblem().size(), 300) << "the text is shown cut";
    }
    EXPECT_TRUE(section.ollamaProblem().contains("longer than 2048"));
    section.setOllamaURL(" http://192.168.1.20:11434 ");
    EXPECT_EQ(f.engines.ollamaURL(), "http://192.168.1.20:11434");
    EXPECT_TRUE(section.ollamaProblem().isEmpty());
}

// The section going (the settings window closed at exit) while its health check and model read
// wait on an Ollama server that accepts and never answers: both end there and then, though the
// engines' network session goes right after, and nothing is reported to the section.
TEST(EngineSection, GoingEndsTheChecksItStarted)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    int connections = 0;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { ++connections; });
    auto f = std::make_unique<Fixture>(std::make_shared<MemorySecretStore>());
    auto tools = std::make_shared<NoTools>();
    const std::weak_ptr<ToolHost> held = tools; // by the engine the check builds, and the settings
    f->engines.setToolHost(std::move(tools));
    f->engines.setOllamaModel("standin:1b");
    auto section = std::make_unique<EngineSection>(f->engines);
    int reports = 0;
    QObject::connect(section.get(), &EngineSection::healthChanged, [&reports] { ++reports; });
    QObject::connect(section.get(), &EngineSection::ollamaModelsChanged, [&reports] { ++reports; });
    section->setOllamaURL(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())); // a model read
    section->selectIndex(int(EngineSettings::allKinds().indexOf(EngineSettings::Kind::Ollama))); // a check
    ASSERT_TRUE(test::waitUntil([&] { return connections >= 2; })) << "both requests wait for their answers";

    f->engines.setToolHost(nullptr);
    ASSERT_FALSE(held.expired()) << "the running check's engine holds the tools";

    section.reset();
    f.reset();
    EXPECT_TRUE(held.expired()) << "the check's coroutine ended with the section";
    EXPECT_EQ(reports, 0) << "nothing reported to a section that is going";
}

// The real Secret Service (with-keyring.sh): keys read and written through it, checked with
// libsecret's secret-tool.
TEST(EngineSectionKeyring, EditedKeysReachTheKeyringAndOthersStay)
{
    if (qgetenv("MIVEL_KEYRING") != "present")
        GTEST_SKIP() << "runs inside with-keyring.sh";
    auto tool = [](const QStringList &arguments, const QByteArray &input = {}) {
        QProcess p;
        p.start("secret-tool", arguments);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(10000);
        return p.readAllStandardOutput();
    };
    auto attributes = [](const QString &account) {
        return QStringList{"server", keychainServiceName(), "user", account};
    };
    tool(QStringList{"store", "--label=Mivel"} + attributes("anthropic") + QStringList{"type", "plaintext"}, "sk-ant-kept");
    tool(QStringList{"store", "--label=Mivel"} + attributes("openai") + QStringList{"type", "plaintext"}, "sk-oa-old");

    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    auto store = std::make_shared<QtKeychainSecretStore>(std::chrono::seconds(20));
    EngineSettings engines(settings, store);
    EngineSection section(engines);
    await(section.keysLoaded());
    EXPECT_EQ(section.key("anthropic"), "sk-ant-kept");
    EXPECT_EQ(section.key("openai"), "sk-oa-old");

    section.editKey("openai", "sk-oa-new");
    section.selectIndex(int(EngineSettings::allKinds().indexOf(EngineSettings::Kind::OpenAI)));
    await(section.writesDone());
    // The item secret-tool stored doesn't shadow the new key: both the app (a new connection)
    // and secret-tool read the new one.
    auto again = std::make_shared<QtKeychainSecretStore>(std::chrono::seconds(20));
    EXPECT_EQ(await(keychainValue(again, "openai")).value_or(QString()), "sk-oa-new");
    EXPECT_EQ(tool(QStringList{"lookup"} + attributes("openai")), "sk-oa-new");
    EXPECT_EQ(tool(QStringList{"lookup"} + attributes("anthropic")), "sk-ant-kept");
    EXPECT_EQ(tool(QStringList{"lookup"} + attributes("gemini")), "") << "never typed: never written";
}
