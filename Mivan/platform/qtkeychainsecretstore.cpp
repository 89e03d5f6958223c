#include "platform/qtkeychainsecretstore.h"

#include <qt6keychain/keychain.h>

#include "platform/signalwait.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QPointer>

#include <dlfcn.h>

#include <functional>

namespace mivel {

namespace {

// libsecret, QtKeychain's way to the Secret Service, keeps one session with the keyring daemon
// for the whole process. When the daemon restarts that session is gone, and every call fails
// with "The session wrapping the secret does not exist" until the app restarts. Dropping
// libsecret's kept service makes the next call open a new session with whoever owns the name
// now. libsecret is reached as QtKeychain loaded it; not loaded: nothing is kept to drop.
void forgetSecretServiceSession()
{
    void *library = dlopen("libsecret-1.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return;
    using Disconnect = void (*)();
    if (auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "secret_service_disconnect")))
        disconnect();
    dlclose(library);
}

// The session kept by libsecret belonged to a daemon that is gone.
bool staleSession(const QKeychain::Job &job)
{
    return job.error() == QKeychain::OtherError
           && job.errorString().contains(QLatin1String("session"), Qt::CaseInsensitive)
           && job.errorString().contains(QLatin1String("does not exist"), Qt::CaseInsensitive);
}

// Watches who owns "org.freedesktop.secrets" on the session bus, from the first call on: a new
// owner (the keyring daemon restarted, or one started after the app) gets a new session.
void watchSecretService()
{
    static QDBusServiceWatcher *watcher = [] {
        auto *w = new QDBusServiceWatcher(QStringLiteral("org.freedesktop.secrets"), QDBusConnection::sessionBus(),
                                          QDBusServiceWatcher::WatchForOwnerChange);
        QObject::connect(w, &QDBusServiceWatcher::serviceOwnerChanged, w, [] { forgetSecretServiceSession(); });
        return w;
    }();
    (void)watcher;
}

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
        if (staleSession(job))
            return {SecretFailure::Kind::Unavailable,
                    QStringLiteral("the keyring restarted and its new session didn't answer (") + job.errorString() + u')'};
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

// Runs the job `make` gives until it ends; once more anew when it met the session of a daemon
// that restarted before the watcher heard of it. The ended job, or none at the time-out.
QCoro::Task<QPointer<QKeychain::Job>> ended(std::function<QKeychain::Job *()> make, std::chrono::milliseconds timeout)
{
    watchSecretService();
    for (int attempt = 0;; ++attempt) {
        QPointer<QKeychain::Job> job = make();
        if (!co_await finishedOrTimeout(job, timeout) || !job)
            co_return QPointer<QKeychain::Job>();
        if (attempt == 0 && staleSession(*job)) {
            forgetSecretServiceSession();
            continue;
        }
        co_return job;
    }
}

} // namespace

QtKeychainSecretStore::QtKeychainSecretStore(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

QCoro::Task<std::expected<QString, SecretFailure>> QtKeychainSecretStore::read(QString service, QString account)
{
    const QPointer<QKeychain::Job> job =
        co_await ended([&] { return makeJob<QKeychain::ReadPasswordJob>(service, account); }, m_timeout);
    if (!job)
        co_return std::unexpected(timedOut());
    if (job->error() != QKeychain::NoError)
        co_return std::unexpected(failureOf(*job));
    co_return static_cast<QKeychain::ReadPasswordJob *>(job.data())->textData();
}

QCoro::Task<std::expected<void, SecretFailure>> QtKeychainSecretStore::write(QString service, QString account, QString secret)
{
    const QPointer<QKeychain::Job> job = co_await ended(
        [&] {
            auto *writing = makeJob<QKeychain::WritePasswordJob>(service, account);
            // Stored as text, so the keyring shows the key as written (secret-tool, Seahorse).
            writing->setTextData(secret);
            return writing;
        },
        m_timeout);
    if (!job)
        co_return std::unexpected(timedOut());
    if (job->error() != QKeychain::NoError)
        co_return std::unexpected(failureOf(*job));
    co_return std::expected<void, SecretFailure>{};
}

QCoro::Task<std::expected<void, SecretFailure>> QtKeychainSecretStore::remove(QString service, QString account)
{
    const QPointer<QKeychain::Job> job =
        co_await ended([&] { return makeJob<QKeychain::DeletePasswordJob>(service, account); }, m_timeout);
    if (!job)
        co_return std::unexpected(timedOut());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        co_return std::unexpected(failureOf(*job));
    co_return std::expected<void, SecretFailure>{};
}

} // namespace mivel
