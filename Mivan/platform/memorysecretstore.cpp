#include "platform/memorysecretstore.h"

namespace mivel {

namespace {
QString itemKey(const QString &service, const QString &account)
{
    return service + QLatin1Char('/') + account;
}
} // namespace

std::optional<SecretFailure> MemorySecretStore::failure() const
{
    QMutexLocker guard(&m_lock);
    if (m_unavailable)
        return SecretFailure{SecretFailure::Kind::Unavailable, QStringLiteral("No secret service is running.")};
    return std::nullopt;
}

QCoro::Task<std::expected<QString, SecretFailure>> MemorySecretStore::read(QString service, QString account)
{
    if (auto f = failure())
        co_return std::unexpected(*f);
    QMutexLocker guard(&m_lock);
    const auto it = m_items.constFind(itemKey(service, account));
    if (it == m_items.constEnd())
        co_return std::unexpected(SecretFailure{SecretFailure::Kind::NotFound, QStringLiteral("No such item.")});
    co_return it.value();
}

QCoro::Task<std::expected<void, SecretFailure>> MemorySecretStore::write(QString service, QString account, QString secret)
{
    if (auto f = failure())
        co_return std::unexpected(*f);
    QMutexLocker guard(&m_lock);
    m_items.insert(itemKey(service, account), secret);
    co_return std::expected<void, SecretFailure>{};
}

QCoro::Task<std::expected<void, SecretFailure>> MemorySecretStore::remove(QString service, QString account)
{
    if (auto f = failure())
        co_return std::unexpected(*f);
    QMutexLocker guard(&m_lock);
    m_items.remove(itemKey(service, account));
    co_return std::expected<void, SecretFailure>{};
}

void MemorySecretStore::setUnavailable(bool unavailable)
{
    QMutexLocker guard(&m_lock);
    m_unavailable = unavailable;
}

QHash<QString, QString> MemorySecretStore::items() const
{
    QMutexLocker guard(&m_lock);
    return m_items;
}

} // namespace mivel
