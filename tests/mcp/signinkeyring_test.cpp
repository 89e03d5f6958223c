// The sign-in store with the desktop's real Secret Service (GNOME Keyring in a private D-Bus
// session, see tests/agent/with-keyring.sh), checked with libsecret's own secret-tool.
#include "mcp/remotetestsupport.h"
#include "mcp/signinstore.h"
#include "platform/qtkeychainsecretstore.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QString kService = QStringLiteral("mivel-test-signins");

// What secret-tool finds for a connection's item (QtKeychain's attributes: server and user).
std::optional<QByteArray> lookup(const QString &id)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"), kService,
                                               QStringLiteral("user"), MCPSignIn::Store::secretAccount(id)});
    tool.waitForFinished(10000);
    if (tool.exitCode() != 0)
        return std::nullopt;
    return tool.readAllStandardOutput();
}

} // namespace

TEST(SignInKeyring, TokensLiveInTheSecretServiceAndNeverInTheFile)
{
    if (qgetenv("MIVEL_KEYRING") != "present")
        GTEST_SKIP() << "runs inside with-keyring.sh";
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("connections.json"));
    auto secrets = std::make_shared<QtKeychainSecretStore>(std::chrono::seconds(20));
    MCPSignIn::Store store(file, secrets, kService);
    MCPSignIn::Saved saved = sampleSaved(QUrl(QStringLiteral("https://linear.example")));
    saved.client->secret = QStringLiteral("client-secret-1");
    store.modify([&](MCPSignIn::SavedEntries &entries) { entries[QStringLiteral("linear")] = saved; });
    await(store.save());

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    for (const char *secret : {"access-1", "refresh-1", "client-secret-1"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    const auto item = lookup(QStringLiteral("linear"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->contains("access-1") && item->contains("refresh-1") && item->contains("client-secret-1"));

    MCPSignIn::Store restarted(file, secrets, kService);
    await(restarted.loadSecrets());
    EXPECT_EQ(restarted.entry(QStringLiteral("linear")), saved);

    restarted.modify([](MCPSignIn::SavedEntries &entries) { entries.erase(QStringLiteral("linear")); });
    await(restarted.save());
    EXPECT_FALSE(lookup(QStringLiteral("linear")));
}
