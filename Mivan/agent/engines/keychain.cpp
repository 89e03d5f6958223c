#include "agent/engines/keychain.h"

#include "app/environment.h"

namespace mivel {

QString keychainServiceName()
{
    static const QString name = isTestRun() ? QStringLiteral("com.mivan.assistant.test-run")
                                            : QStringLiteral("com.mivan.assistant");
    return name;
}

QCoro::Task<std::expected<QString, SecretFailure>> keychainValue(std::shared_ptr<SecretStore> store, QString account)
{
    if (!store)
        co_return std::unexpected(SecretFailure{SecretFailure::Kind::Unavailable, QStringLiteral("No secret store.")});
    auto data = co_await store->read(keychainServiceName(), account);
    if (!data)
        co_return std::unexpected(data.error());
    if (data->isEmpty())
        co_return std::unexpected(SecretFailure{SecretFailure::Kind::NotFound, QStringLiteral("The item is empty.")});
    co_return *data;
}

QCoro::Task<std::expected<bool, SecretFailure>> keychainHasItem(std::shared_ptr<SecretStore> store, QString account)
{
    if (!store)
        co_return std::unexpected(SecretFailure{SecretFailure::Kind::Unavailable, QStringLiteral("No secret store.")});
    auto data = co_await store->read(keychainServiceName(), account);
    if (!data && data.error().kind == SecretFailure::Kind::NotFound)
        co_return false;
    if (!data)
        co_return std::unexpected(data.error());
    co_return true;
}

QCoro::Task<std::expected<void, SecretFailure>> setKeychainValue(std::shared_ptr<SecretStore> store, QString account,
                                                                 std::optional<QString> value)
{
    if (!store)
        co_return std::unexpected(SecretFailure{SecretFailure::Kind::Unavailable, QStringLiteral("No secret store.")});
    if (!value || value->isEmpty())
        co_return co_await store->remove(keychainServiceName(), account);
    co_return co_await store->write(keychainServiceName(), account, *value);
}

QCoro::Task<std::expected<QString, SecretFailure>> ApiKeySource::read() const
{
    // Copies: the source may go away while the read waits.
    auto s = store;
    auto a = account;
    co_return co_await keychainValue(std::move(s), std::move(a));
}

QString apiKeyHowTo(const QString &)
{
    return QStringLiteral("Add your key in Mivel Settings \u2192 AI.");
}

QString keyringUnavailableFix()
{
    return QStringLiteral("Mivel keeps API keys in your desktop's keyring, and none is answering. "
                          "Start GNOME Keyring or KWallet, then add your key in Mivel Settings \u2192 AI.");
}

QString keyringUnavailableMessage(const QString &what)
{
    return QStringLiteral("Mivel can't read your %1 API key because no keyring is answering. "
                          "Start GNOME Keyring or KWallet, then add your key in Mivel Settings \u2192 AI.")
        .arg(what);
}

} // namespace mivel
