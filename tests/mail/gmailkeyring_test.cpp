// The Gmail sign-ins in a real Secret Service (GNOME Keyring in a private D-Bus session, see
// tests/agent/with-keyring.sh), checked with libsecret's own secret-tool.

#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmailsignins.h"

#include "app/settingsstore.h"
#include "platform/qtkeychainsecretstore.h"

#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::gmail;

namespace {

std::optional<QByteArray> lookup(const QString &account)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("server"), SignInStore::secretService(), QStringLiteral("user"), account});
    tool.waitForFinished(10000);
    if (tool.exitCode() != 0)
        return std::nullopt;
    return tool.readAllStandardOutput();
}

} // namespace

TEST(GmailKeyring, TokensSecretAndRefusalLiveInTheSecretServiceOnly)
{
    if (qgetenv("MIVEL_KEYRING") != "present")
        GTEST_SKIP() << "runs inside with-keyring.sh";
    test::TempFolder folder;
    SettingsStore settings(folder.path(), "gmailkeyring");
    auto secrets = std::make_shared<QtKeychainSecretStore>(std::chrono::seconds(20));
    SignInStore store(secrets, folder.path());
    QNetworkAccessManager network;
    Connector connector({&network, &settings, &store, {}});
    connector.saveClientSecret("client-secret-xyz");
    connector.saveTokens("gmail", Tokens{"access-xyz", QString("refresh-xyz"), QDateTime::currentDateTimeUtc()});
    gmail::SignIn record = store.record("gmail");
    record.refused = "refresh-xyz";
    record.imported = true;
    store.save("gmail", record);
    ASSERT_TRUE(test::await(store.flush()));

    const auto item = lookup("gmail");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->contains("refresh-xyz"));
    EXPECT_TRUE(item->contains("client-secret-xyz"));
    // No file anywhere in the folder holds a secret.
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains("xyz")) << file.fileName().toStdString();
    }

    SignInStore again(secrets, folder.path());
    test::await(again.load({"gmail"}));
    EXPECT_EQ(again.record("gmail"), store.record("gmail"));

    // Forgetting everything removes the item.
    store.save("gmail", {});
    ASSERT_TRUE(test::await(store.flush()));
    EXPECT_FALSE(lookup("gmail"));
}
