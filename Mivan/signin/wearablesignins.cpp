#include "signin/wearablesignins.h"

#include "app/log.h"
#include "app/privatestore.h"
#include "platform/secretstore.h"
#include "platform/signalwait.h"
#include "signin/healthsynclog.h"
#include "signin/signinsecrets.h"

#include <QDir>
#include <QPointer>
#include <QFileInfo>

namespace mivel::signin {

QString refusedText(const QString &service)
{
    return service + QStringLiteral(" needs you to connect again — Settings → Health → Connect ") + service
        + QStringLiteral(". (It turned down the renewal of your sign-in.)");
}

WearableSignIns::WearableSignIns(std::shared_ptr<SecretStore> secrets, QString folder, QString logFolder, QObject *parent)
    : QObject(parent)
    , m_secrets(std::move(secrets))
    , m_folder(std::move(folder))
    , m_logFolder(std::move(logFolder))
{
}

WearableSignIns::~WearableSignIns() = default;

QString WearableSignIns::secretService(const QString &key)
{
    if (key == QLatin1String("whoop"))
        return QStringLiteral("Mivel WHOOP");
    if (key == QLatin1String("fitbit"))
        return QStringLiteral("Mivel Fitbit");
    return QStringLiteral("Mivel ") + key;
}

QString WearableSignIns::fileOf(const QString &key) const
{
    return QDir(m_folder).filePath(key + QStringLiteral("-sign-in.json"));
}

QCoro::Task<void> WearableSignIns::load(QStringList keys)
{
    for (const QString &key : keys) {
        WearableSignIn record;
        const QString path = fileOf(key);
        record.imported = importedOf(path);
        if (!record.imported) {
            // Nothing to take over on this system: the first load leaves the marker file.
            record.imported = true;
            if (auto written = writeFileAtomically(path, signInFile(true), FileMode::OwnerOnly); !written)
                healthSyncLog(key + QStringLiteral(" sign-in not saved: couldn't write ") + QFileInfo(path).fileName(),
                              m_logFolder);
        }
        const QString service = secretService(key);
        const QString account = key;
        auto item = co_await m_secrets->read(service, account);
        if (item) {
            readSecrets(*item, record);
            m_unread.remove(key);
        } else if (item.error().kind != SecretFailure::Kind::NotFound) {
            m_unread.insert(key);
            logLine(QStringLiteral("The %1 sign-in could not be read from the secret store: %2").arg(key, item.error().message));
        }
        // A save made while loading is newer than what was read.
        if (!m_records.contains(key))
            m_records.insert(key, record);
        Q_EMIT changed(key);
    }
    if (!m_loaded) {
        m_loaded = true;
        Q_EMIT loadedChanged();
    }
}

QCoro::Task<void> WearableSignIns::readAgain(QString key)
{
    if (!m_unread.contains(key))
        co_return;
    QPointer<WearableSignIns> self(this);
    auto item = co_await m_secrets->read(secretService(key), key);
    if (!self || !m_unread.contains(key))
        co_return;
    if (!item && item.error().kind != SecretFailure::Kind::NotFound)
        co_return; // still unreadable
    m_unread.remove(key);
    if (item) {
        WearableSignIn stored;
        readSecrets(*item, stored);
        WearableSignIn &record = m_records[key];
        // What the user did meanwhile stays; the rest comes from the keyring.
        if (!record.tokens)
            record.tokens = stored.tokens;
        if (!record.secret)
            record.secret = stored.secret;
        if (!record.refused)
            record.refused = stored.refused;
    }
    Q_EMIT changed(key);
}

QCoro::Task<void> WearableSignIns::ready()
{
    while (!m_loaded) {
        SignalWait wait(std::chrono::seconds(60));
        wait.on(this, &WearableSignIns::loadedChanged);
        const SignalWait::Result waited = co_await wait;
        if (waited == SignalWait::Result::TimedOut)
            break;
    }
}

WearableSignIn WearableSignIns::record(const QString &key) const
{
    return m_records.value(key);
}

void WearableSignIns::save(const QString &key, const WearableSignIn &record)
{
    m_records.insert(key, record);
    Q_EMIT changed(key);
    if (m_writing.contains(key)) {
        m_writing[key] += 1; // the running write writes again when it ends
        return;
    }
    m_writing.insert(key, 0);
    ++m_running;
    write(key); // runs on; its end is seen through `written`
}

QCoro::Task<void> WearableSignIns::write(QString key)
{
    QPointer<WearableSignIns> self(this);
    for (;;) {
        // A keyring that couldn't be read is read first: its item is never replaced by a record
        // that only lacks what couldn't be read.
        if (m_unread.contains(key)) {
            co_await readAgain(key);
            if (!self)
                co_return;
        }
        const WearableSignIn record = m_records.value(key);
        if (m_unread.contains(key)) {
            const QString why = QStringLiteral("the keyring couldn't be read, so the sign-in wasn't saved over it");
            if (!m_failed)
                m_failed = why;
            healthSyncLog(key + QStringLiteral(" sign-in not saved: ") + why, m_logFolder);
            if (m_writing.value(key) == 0)
                break;
            m_writing[key] = 0;
            continue;
        }
        const QString service = secretService(key);
        const QString account = key;
        if (!record.tokens && !record.secret && !record.refused) {
            auto removed = co_await m_secrets->remove(service, account);
            if (!removed) {
                if (!m_failed)
                    m_failed = removed.error().message;
                healthSyncLog(key + QStringLiteral(" sign-in not removed from the keyring: ") + removed.error().message,
                              m_logFolder);
            }
        } else {
            const QString item = QString::fromUtf8(secretItemOf(record));
            auto stored = co_await m_secrets->write(service, account, item);
            if (!stored) {
                if (!m_failed)
                    m_failed = stored.error().message;
                healthSyncLog(key + QStringLiteral(" sign-in not saved: the keyring didn't take it (")
                                  + stored.error().message + u')',
                              m_logFolder);
            }
        }
        const QString path = fileOf(key);
        if (auto written = writeFileAtomically(path, signInFile(record.imported.value_or(true)), FileMode::OwnerOnly);
            !written) {
            if (!m_failed)
                m_failed = written.error();
            healthSyncLog(key + QStringLiteral(" sign-in not saved: couldn't write ") + QFileInfo(path).fileName(),
                          m_logFolder);
        }
        if (m_writing.value(key) == 0)
            break;
        m_writing[key] = 0;
    }
    m_writing.remove(key);
    --m_running;
    Q_EMIT written();
}

QCoro::Task<std::optional<QString>> WearableSignIns::flush()
{
    while (m_running > 0) {
        SignalWait wait(std::chrono::seconds(120));
        wait.on(this, &WearableSignIns::written);
        const SignalWait::Result waited = co_await wait;
        if (waited == SignalWait::Result::TimedOut)
            break;
    }
    std::optional<QString> failed = std::exchange(m_failed, std::nullopt);
    co_return failed;
}

void WearableSignIns::markRefused(const QString &key, const QString &label, const QString &refreshToken,
                                  const std::function<void(const QString &, const QString &)> &notify)
{
    WearableSignIn record = this->record(key);
    if (record.refused && *record.refused == refreshToken)
        return; // recorded and told already
    record.refused = refreshToken;
    save(key, record);
    healthSyncLog(label + QStringLiteral(" turned down the renewal of the sign-in: no more tries until it's connected again"),
                  m_logFolder);
    if (notify)
        notify(label + QStringLiteral(" sign-in expired"),
               QStringLiteral("Connect ") + label + QStringLiteral(" again in Mivel Settings → Health to keep its data coming in."));
}

} // namespace mivel::signin
