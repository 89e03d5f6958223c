#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <expected>

namespace mivel {

// Why the secret store could not do what was asked.
struct SecretFailure {
    enum class Kind {
        NotFound,    // no item for the service and account
        Unavailable, // no secret service answers (no keyring daemon, no session bus)
        Denied,      // the user or the keyring refused access
        Failed,      // anything else
    };
    Kind kind = Kind::Failed;
    QString message; // the store's own words, for logs; never holds a secret
};

// The user's secrets (API keys, as text), kept by the desktop's secret service and addressed by a
// service name and an account. Secrets never go to a file, a log line or a command line.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // The secret of (service, account); NotFound when no item exists.
    [[nodiscard]] virtual QCoro::Task<std::expected<QString, SecretFailure>>
    read(QString service, QString account) = 0;
    // Creates the item or replaces its secret.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, SecretFailure>>
    write(QString service, QString account, QString secret) = 0;
    // Removes the item; removing one that does not exist succeeds.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, SecretFailure>>
    remove(QString service, QString account) = 0;
};

} // namespace mivel
