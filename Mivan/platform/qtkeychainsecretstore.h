#pragma once

#include "platform/secretstore.h"

#include <chrono>

namespace mivel {

// The secret store of the desktop session, through QtKeychain: the freedesktop Secret Service
// (GNOME Keyring, KeePassXC, ...) or KWallet. There is no plain-file fallback: without a
// secret service every call fails as Unavailable.
class QtKeychainSecretStore : public SecretStore
{
public:
    // `timeout` bounds each call; unlocking a keyring may show a password prompt, so it is long.
    explicit QtKeychainSecretStore(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    QCoro::Task<std::expected<QString, SecretFailure>> read(QString service, QString account) override;
    QCoro::Task<std::expected<void, SecretFailure>> write(QString service, QString account, QString secret) override;
    QCoro::Task<std::expected<void, SecretFailure>> remove(QString service, QString account) override;

private:
    std::chrono::milliseconds m_timeout;
};

} // namespace mivel
