#pragma once

#include "platform/secretstore.h"

#include <QHash>
#include <QMutex>

namespace mivel {

// A secret store held in memory, for tests. It can pretend that no secret service exists.
class MemorySecretStore : public SecretStore
{
public:
    QCoro::Task<std::expected<QString, SecretFailure>> read(QString service, QString account) override;
    QCoro::Task<std::expected<void, SecretFailure>> write(QString service, QString account, QString secret) override;
    QCoro::Task<std::expected<void, SecretFailure>> remove(QString service, QString account) override;

    // While set, every call fails as Unavailable, as without a keyring daemon.
    void setUnavailable(bool unavailable);
    // The items, for checks: "service/account" -> secret.
    [[nodiscard]] QHash<QString, QString> items() const;

private:
    [[nodiscard]] std::optional<SecretFailure> failure() const;

    mutable QMutex m_lock;
    QHash<QString, QString> m_items;
    bool m_unavailable = false;
};

} // namespace mivel
