#include "mail/gmail/gmailsignins.h"

#include "app/log.h"
#include "app/privatestore.h"
#include "mail/gmail/gmaillog.h"
#include "platform/secretstore.h"
#include "platform/signalwait.h"
#include "signin/signinsecrets.h"

#include <QDir>
#include <QFile>

namespace mivel::gmail {

SignInStore::SignInStore(std::shared_ptr<SecretStore> secrets, QString folder, QObject *parent)
    : QObject(parent)
    , m_secrets(std::move(secrets))
    , m_folder(std::move(folder))
{
}

SignInStore::~SignInStore() = default;

QString SignInStore::secretService()
{
    return QStringLiteral("Mivel Gmail");
}

QString SignInStore::fileOf(const QString &id) const
{
    return QDir(m_folder).filePath(id + QStringLiteral("-sign-in.json"));
}

QCoro::Task<void> SignInStore::load(QStringList ids)
{
    for (const QString &id : ids) {
        SignIn record;
        record.imported = signin::importedOf(fileOf(id));
        const QString service = secretService();
        const QString account = id;
        auto item = co_await m_secrets->read(service, account);
        if (item) {
            signin::readSecrets(*item, record);
        } else if (item.error().kind != SecretFailure::Kind::NotFound) {
            logLine(QStringLiteral("The Gmail sign-in of %1 could not be read from the secret store: %2")
                        .arg(id, item.error().message));
        }
        // A save made while loading is newer than what was read.
        if (!m_records.contains(id))
            m_records.insert(id, record);
    }
}

SignIn SignInStore::record(const QString &id) const
{
    return m_records.value(id);
}

void SignInStore::save(const QString &id, const SignIn &record)
{
    m_records.insert(id, record);
    if (m_writing.contains(id)) {
        m_writing[id] += 1; // the running write writes again when it ends
        return;
    }
    m_writing.insert(id, 0);
    ++m_running;
    write(id); // runs on; its end is seen through `written`
}

QCoro::Task<void> SignInStore::write(QString id)
{
    for (;;) {
        const SignIn record = m_records.value(id);
        const QString service = secretService();
        const QString account = id;
        if (!record.tokens && !record.secret && !record.refused) {
            auto removed = co_await m_secrets->remove(service, account);
            if (!removed) {
                m_failed = true;
                logLine(QStringLiteral("The Gmail sign-in of %1 could not be removed from the secret store: %2")
                            .arg(id, removed.error().message));
            }
        } else {
            const QString item = QString::fromUtf8(signin::secretItemOf(record));
            auto stored = co_await m_secrets->write(service, account, item);
            if (!stored) {
                m_failed = true;
                logLine(QStringLiteral("The Gmail sign-in of %1 could not be kept in the secret store: %2")
                            .arg(id, stored.error().message));
                gmail::log(QStringLiteral("the sign-in could not be kept in the secret store") + accountSuffix(id));
            }
        }
        // The file holds only what is not secret.
        const QString path = fileOf(id);
        if (record.imported) {
            if (auto written = writeFileAtomically(path, signin::signInFile(*record.imported), FileMode::OwnerOnly);
                !written) {
                m_failed = true;
                logLine(written.error());
            }
        } else {
            QFile::remove(path);
        }
        if (m_writing.value(id) == 0)
            break;
        m_writing[id] = 0;
    }
    m_writing.remove(id);
    --m_running;
    Q_EMIT written();
}

QCoro::Task<bool> SignInStore::flush()
{
    while (m_running > 0) {
        SignalWait wait(std::chrono::seconds(120));
        wait.on(this, &SignInStore::written);
        if (co_await wait == SignalWait::Result::TimedOut)
            break;
    }
    const bool ok = !m_failed;
    m_failed = false;
    co_return ok;
}

} // namespace mivel::gmail
