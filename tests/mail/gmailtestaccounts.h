#pragma once

// Two connected Gmail accounts ("gmail" with the access token "token-one", "gmail-2" with
// "token-two") whose API and token hosts are one loopback server; a test gives the server its
// handler. Retries are fast, so failures show quickly.

#include "app/settingsstore.h"
#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmailkeys.h"
#include "mail/gmail/gmailsignins.h"
#include "platform/memorysecretstore.h"

#include "support/loopbackserver.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QNetworkAccessManager>

#include <chrono>
#include <memory>

namespace mivel::test {

struct TwoGmailAccounts {
    TempFolder folder;
    SettingsStore settings;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    gmail::SignInStore signIns{secrets, folder.path()};
    QNetworkAccessManager network;
    LoopbackServer server;
    std::unique_ptr<gmail::Connector> connector;

    explicit TwoGmailAccounts(const QString &settingsName)
        : settings(folder.path(), settingsName)
    {
        network.setCookieJar(nullptr);
        settings.setValue(gmail::kApiHostKey, server.url().toString());
        settings.setValue(gmail::kTokenHostKey, server.url().toString());
        settings.setValue(gmail::kAccountsKey, QVariantList{"gmail-2"});
        gmail::saveClientID(settings, "client-1.apps.googleusercontent.com");
        connector = std::make_unique<gmail::Connector>(
            gmail::Connector::Services{&network, &settings, &signIns, [](const QString &, const QString &) {}});
        connector->saveClientSecret("secret-1");
        connector->setTiming({std::chrono::seconds(30), std::chrono::minutes(15), std::chrono::milliseconds(10),
                              std::chrono::milliseconds(20)});
        const QDateTime expires = QDateTime::currentDateTimeUtc().addSecs(3600);
        connector->saveTokens("gmail", gmail::Tokens{"token-one", QStringLiteral("r1"), expires});
        connector->saveTokens("gmail-2", gmail::Tokens{"token-two", QStringLiteral("r2"), expires});
    }
};

} // namespace mivel::test
