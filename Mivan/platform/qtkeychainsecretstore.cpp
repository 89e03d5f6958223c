#include "platform/qtkeychainsecretstore.h"

#include <qt6keychain/keychain.h>

#include "platform/signalwait.h"

#include <QPointer>

namespace mivel {

namespace {

SecretFailure failureOf(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::EntryNotFound:
        return {SecretFailure::Kind::NotFound, job.errorString()};
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return {SecretFailure::Kind::Denied, job.errorString()};
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return {SecretFailure::Kind::Unavailable, job.errorString()};
    case QKeychain::OtherError: {
        // libsecret reports everything as a generic error: a missing session bus or keyring
        // daemon, a keyring with no default collection yet, a locked one. Told apart by its
        // words, so the user hears which.
        const QString said = job.errorString();
        const auto mentions = [&said](const char *words) { return said.contains(QLatin1String(words), Qt::CaseInsensitive); };
        if (mentions("locked"))
            return {SecretFailure::Kind::Failed, QStringLiteral("the keyring is locked (") + said + QLatin1Char(')')};
        if (mentions("collection"))
            return {SecretFailure::Kind::Failed,
                    QStringLiteral("the keyring has no default collection yet (") + said + QLatin1Char(')')};
        return {SecretFailure::Kind::Unavailable, said};
    }
    default:
        return {SecretFailure::Kind::Failed, job.errorString()};
    }
}

SecretFailure timedOut()
{
    return {SecretFailure::Kind::Unavailable, QStringLiteral("The secret service did not answer in time.")};
}

// The job deletes itself once it has finished (also after we stopped waiting for it).
template<class J>
J *makeJob(const QString &service, const QString &account)
{
    auto *job = new J(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never keep a key in a plain file
    job->setKey(account);
    return job;
}

// Starts the job and waits for its end; false at the time-out.
QCoro::Task<bool> finishedOrTimeout(QPointer<QKeychain::Job> job, std::chrono::milliseconds timeout)
{
    SignalWait wait(timeout);
    wait.on(job.data(), &QKeychain::Job::finished).startWith([job] { job->start(); });
    co_return co_await wait == SignalWait::Result::Signalled;
}

} // namespace

QtKeychainSecretStore::QtKeychainSecretStore(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

QCoro::Task<std::expected<QString, SecretFailure>> QtKeychainSecretStore::read(QString service, QString account)
{
    QPointer<QKeychain::ReadPasswordJob> job = makeJob<QKeychain::ReadPasswordJob>(service, account);
    if (!co_await finishedOrTimeout(QPointer<QKeychain::Job>(job.data()), m_timeout) || !job)
        co_return std::unexpected(timedOut());
    if (job->error() != QKeychain::NoError)
        co_return std::unexpected(failureOf(*job));
    co_return job->textData();
}

QCoro::Task<std::expected<void, SecretFailure>> QtKeychainSecretStore::write(QString service, QString account, QString secret)
{
    QPointer<QKeychain::WritePasswordJob> job = makeJob<QKeychain::WritePasswordJob>(service, account);
    // Stored as text, so the keyring shows the key as written (secret-tool, Seahorse).
    job->setTextData(secret);
    if (!co_await finishedOrTimeout(QPointer<QKeychain::Job>(job.data()), m_timeout) || !job)
        co_return std::unexpected(timedOut());
    if (job->error() != QKeychain::NoError)
        co_return std::unexpected(failureOf(*job));
    co_return std::expected<void, SecretFailure>{};
}

QCoro::Task<std::expected<void, SecretFailure>> QtKeychainSecretStore::remove(QString service, QString account)
{
    QPointer<QKeychain::DeletePasswordJob> job = makeJob<QKeychain::DeletePasswordJob>(service, account);
    if (!co_await finishedOrTimeout(QPointer<QKeychain::Job>(job.data()), m_timeout) || !job)
        co_return std::unexpected(timedOut());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::expected<void, SecretFailure>{};
    if (job->error() != QKeychain::NoError)
        co_return std::unexpected(failureOf(*job));
    co_return std::expected<void, SecretFailure>{};
}

} // namespace mivel
