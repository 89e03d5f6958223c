// The QtKeychain secret store against a real Secret Service (GNOME Keyring in a private
// session, see with-keyring.sh), checked with libsecret's own secret-tool; and without one.
#include "agent/engines/anthropicengine.h"
#include "agent/engines/keychain.h"

#include "platform/qtkeychainsecretstore.h"
#include "support/coro.h"

#include <QNetworkAccessManager>
#include <QProcess>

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
