// The QtKeychain secret store against a real Secret Service (GNOME Keyring in a private
// session, see with-keyring.sh), checked with libsecret's own secret-tool, also after the keyring
// daemon restarted under it; and without one.
#include "agent/engines/anthropicengine.h"
#include "agent/engines/keychain.h"

#include "platform/qtkeychainsecretstore.h"
#include "support/coro.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::await;

namespace {

bool keyringPresent()
{
    return qgetenv("MIVEL_KEYRING") == "present";
}

// secret-tool with the attributes QtKeychain gives its items.
QByteArray secretTool(const QStringList &arguments, const QByteArray &input = {}, int *exitCode = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    tool.write(input);
    tool.closeWriteChannel();
    tool.waitForFinished(10000);
    if (exitCode)
        *exitCode = tool.exitCode();
    return tool.readAllStandardOutput();
}

QStringList attributes(const QString &account)
{
    return {QStringLiteral("server"), keychainServiceName(), QStringLiteral("user"), account};
}

} // namespace

TEST(SecretService, KeysRoundTripThroughTheKeyring)
{
    if (!keyringPresent())
        GTEST_SKIP() << "runs inside with-keyring.sh";
    auto store = std::make_shared<QtKeychainSecretStore>(std::chrono::seconds(20));

    ASSERT_TRUE(await(setKeychainValue(store, kAnthropicAccount, QStringLiteral("sk-ant-first"))));
    ASSERT_TRUE(await(setKeychainValue(store, kAnthropicAccount, QStringLiteral("sk-ant-second"))));
    EXPECT_EQ(secretTool(QStringList{"lookup"} + attributes(kAnthropicAccount)), "sk-ant-second");
    EXPECT_EQ(await(keychainValue(store, kAnthropicAccount)).value(), "sk-ant-second");

    // An item the keyring holds under the same service and account is read as a key.
    int code = -1;
    secretTool(QStringList{"store", "--label=Mivel"} + attributes(kOpenAIAccount) + QStringList{"type", "plaintext"},
               "sk-from-outside", &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(await(keychainValue(store, kOpenAIAccount)).value(), "sk-from-outside");

    ASSERT_TRUE(await(setKeychainValue(store, kAnthropicAccount, std::nullopt)));
    secretTool(QStringList{"lookup"} + attributes(kAnthropicAccount), {}, &code);
    EXPECT_NE(code, 0);
    EXPECT_EQ(await(keychainValue(store, kAnthropicAccount)).error().kind, SecretFailure::Kind::NotFound);
    EXPECT_TRUE(await(setKeychainValue(store, kAnthropicAccount, std::nullopt))); // removing twice is fine
}

// The keyring daemon restarts while the app runs (a crash, a new login): the next calls open a
// session with the new daemon instead of failing until the app restarts.
TEST(SecretService, AKeyringRestartedWhileTheAppRunsIsUsedAgain)
{
    if (!keyringPresent())
        GTEST_SKIP() << "runs inside with-keyring.sh";
    auto store = std::make_shared<QtKeychainSecretStore>(std::chrono::seconds(20));
    ASSERT_TRUE(await(setKeychainValue(store, kAnthropicAccount, QStringLiteral("sk-ant-before"))));

    const auto owner = [] {
        QProcess ask;
        ask.start(QStringLiteral("dbus-send"), {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                                                "org.freedesktop.DBus.GetNameOwner", "string:org.freedesktop.secrets"});
        ask.waitForFinished(5000);
        return ask.exitCode() == 0 ? ask.readAllStandardOutput() : QByteArray();
    };
    const QByteArray before = owner();
    ASSERT_FALSE(before.isEmpty());
    QProcess restart;
    restart.start(QStringLiteral("gnome-keyring-daemon"), {"--replace", "--unlock", "--components=secrets"});
    restart.write("mivel-test");
    restart.closeWriteChannel();
    ASSERT_TRUE(restart.waitForFinished(20000));
    QByteArray after;
    for (int i = 0; i < 100 && ((after = owner()).isEmpty() || after == before); ++i)
        QThread::msleep(100);
    ASSERT_FALSE(after.isEmpty());
    ASSERT_NE(after, before) << "the keyring daemon did not restart";

    for (const char *key : {"sk-ant-after", "sk-ant-again"}) {
        const auto written = await(setKeychainValue(store, kAnthropicAccount, QString::fromLatin1(key)));
        ASSERT_TRUE(written) << written.error().message.toStdString();
        const auto read = await(keychainValue(store, kAnthropicAccount));
        ASSERT_TRUE(read) << read.error().message.toStdString();
        EXPECT_EQ(*read, QString::fromLatin1(key));
        EXPECT_EQ(secretTool(QStringList{"lookup"} + attributes(kAnthropicAccount)), key);
    }
    ASSERT_TRUE(await(setKeychainValue(store, kAnthropicAccount, std::nullopt)));
}

TEST(SecretService, WithoutASecretServiceTheEngineSaysSo)
{
    if (qgetenv("MIVEL_KEYRING") != "absent")
        GTEST_SKIP() << "runs with no session bus (MIVEL_KEYRING=absent)";
    auto store = std::make_shared<QtKeychainSecretStore>(std::chrono::seconds(20));
    const auto read = await(keychainValue(store, kAnthropicAccount));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, SecretFailure::Kind::Unavailable) << read.error().message.toStdString();

    QNetworkAccessManager session;
    AnthropicEngine::Config config;
    config.key = ApiKeySource{store, kAnthropicAccount};
    config.session = &session;
    const EngineHealth health = await(AnthropicEngine(config).health());
    EXPECT_FALSE(health.ready);
    EXPECT_EQ(health.summary, "No Anthropic key");
    EXPECT_EQ(health.fix, keyringUnavailableFix());
}
