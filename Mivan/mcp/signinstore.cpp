#include "mcp/signinstore.h"

#include "app/log.h"
#include "app/privatestore.h"
#include "platform/secretstore.h"
#include "platform/signalwait.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace mivel::MCPSignIn {
namespace {

const json::Options kDates{json::DateForm::SecondsSince1970};

// The secret parts of an entry as stored in its item: {"tokens": ..., "secret": ...}; empty
// when the entry has neither.
struct SecretPart {
    std::optional<Tokens> tokens;
    std::optional<QString> secret;
    static auto jsonFields()
    {
        return std::tuple{json::field("tokens", &SecretPart::tokens), json::field("secret", &SecretPart::secret)};
    }
};

QByteArray secretItem(const Saved &saved)
{
    SecretPart part{saved.tokens, saved.client ? saved.client->secret : std::nullopt};
    if (!part.tokens && !part.secret)
        return {};
    return json::encode(part, kDates).value_or(QByteArray());
}

// A file of its own for the entries that did not decode, beside the store's file.
QString writeRejected(const QString &path, const QJsonObject &rejected)
{
    const QString first = setAsideName(path, QString::fromLatin1(kUnreadableTag), QDateTime::currentDateTimeUtc());
    QString target = first;
    for (int n = 2; QFileInfo::exists(target); ++n) {
        const QFileInfo info(first);
        target = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-%1.").arg(n)
                 + info.suffix();
    }
    auto written = writeFileAtomically(target, QJsonDocument(rejected).toJson(QJsonDocument::Compact), FileMode::OwnerOnly);
    if (!written) {
        logLine(QStringLiteral("couldn't set aside the unreadable sign-ins of %1: %2")
                    .arg(QFileInfo(path).fileName(), written.error()));
        return {};
    }
    return target;
}

} // namespace

Store::Store(QString file, std::shared_ptr<SecretStore> secrets, QString secretService, QObject *parent)
    : QObject(parent)
    , m_file(std::move(file))
    , m_secrets(std::move(secrets))
    , m_secretService(std::move(secretService))
{
    loadFile();
}

Store::~Store() = default;

QString Store::secretAccount(const QString &id)
{
    return QStringLiteral("connection.") + id;
}

QByteArray Store::fileBytes(const SavedEntries &entries, const QSet<QString> &keepSecrets)
{
    QJsonObject object;
    for (const auto &[id, saved] : entries) {
        Saved visible = saved;
        if (!keepSecrets.contains(id)) {
            visible.tokens.reset();
            if (visible.client)
                visible.client->secret.reset();
        }
        if (auto value = json::toValue(visible, kDates))
            object.insert(id, *value);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void Store::loadFile()
{
    const QString name = QFileInfo(m_file).fileName();
    QFile file(m_file);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        const SetAside aside = moveAside(m_file, QString::fromLatin1(kLockedTag));
        logLine(QStringLiteral("couldn't open %1 (written by an earlier build); kept it as %2")
                    .arg(name, QFileInfo(aside.path).fileName()));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        moveAside(m_file, QString::fromLatin1(kUnreadableTag));
        return;
    }
    const QJsonObject object = document.object();
    QJsonObject rejected;
    SavedEntries entries;
    for (auto it = object.begin(); it != object.end(); ++it) {
        auto saved = json::fromValue<Saved>(it.value(), kDates);
        if (!saved) {
            rejected.insert(it.key(), it.value());
            continue;
        }
        if (saved->tokens || (saved->client && saved->client->secret)) {
            m_fileHeldSecrets = true;
            m_secretsInFile.insert(it.key());
        }
        entries.emplace(it.key(), std::move(*saved));
    }
    QMutexLocker locker(&m_lock);
    m_entries = std::move(entries);
    if (!rejected.isEmpty()) {
        // The good entries stay; the bad ones go to a file of their own, and the next save
        // writes the store's file without them.
        const QString aside = writeRejected(m_file, rejected);
        if (!aside.isEmpty())
            logLine(QStringLiteral("set aside %1 unreadable sign-in(s) of %2 as %3")
                        .arg(rejected.size())
                        .arg(name, QFileInfo(aside).fileName()));
        ++m_version;
    }
}

std::optional<Saved> Store::entry(const QString &id) const
{
    QMutexLocker locker(&m_lock);
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return std::nullopt;
    return it->second;
}

SavedEntries Store::entries() const
{
    QMutexLocker locker(&m_lock);
    return m_entries;
}

bool Store::isConnected(const QString &id) const
{
    QMutexLocker locker(&m_lock);
    auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.isConnected();
}

std::optional<Store::Unkept> Store::unkept(const QString &id) const
{
    QMutexLocker locker(&m_lock);
    auto it = m_unkept.find(id);
    if (it == m_unkept.end())
        return std::nullopt;
    return it->second;
}

void Store::modify(const std::function<void(SavedEntries &)> &change)
{
    QMutexLocker locker(&m_lock);
    ++m_version;
    change(m_entries);
}

QCoro::Task<void> Store::loadSecrets()
{
    while (m_secretsState == Secrets::Loading) {
        SignalWait wait;
        wait.on(this, &Store::changed);
        co_await wait;
    }
    if (m_secretsState == Secrets::Loaded)
        co_return;
    m_secretsState = Secrets::Loading;

    QStringList ids;
    {
        QMutexLocker locker(&m_lock);
        for (const auto &[id, saved] : m_entries)
            ids << id;
    }
    for (const QString &id : std::as_const(ids)) {
        auto item = co_await m_secrets->read(m_secretService, secretAccount(id));
        if (!item) {
            if (item.error().kind == SecretFailure::Kind::NotFound)
                m_written[id] = QByteArray();
            else
                logLine(QStringLiteral("couldn't read the sign-in of %1 from the keyring: %2").arg(id, item.error().message));
            continue;
        }
        const QByteArray bytes = item->toUtf8();
        auto part = json::decode<SecretPart>(bytes, kDates);
        if (!part) {
            logLine(QStringLiteral("the keyring's sign-in of %1 couldn't be read; connect it again").arg(id));
            continue;
        }
        m_written[id] = bytes;
        QMutexLocker locker(&m_lock);
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            continue;
        // Tokens still written in the file (an older form) are the ones the file says.
        if (!it->second.tokens)
            it->second.tokens = part->tokens;
        if (it->second.client && !it->second.client->secret)
            it->second.client->secret = part->secret;
    }
    m_secretsState = Secrets::Loaded;
    bool pending = false;
    {
        QMutexLocker locker(&m_lock);
        pending = m_version != m_savedVersion;
    }
    if (m_fileHeldSecrets || pending) {
        // Secrets found in the file move to the keyring now, and unreadable entries leave it.
        m_fileHeldSecrets = false;
        co_await save();
    } else {
        Q_EMIT changed();
    }
}

QCoro::Task<void> Store::save()
{
    if (m_secretsState != Secrets::Loaded)
        co_await loadSecrets();
    std::uint64_t wanted = 0;
    {
        QMutexLocker locker(&m_lock);
        wanted = m_version;
    }
    m_wantedVersion = std::max(m_wantedVersion, wanted);
    if (m_saving) {
        while (m_savedVersion < wanted && m_saving) {
            SignalWait wait;
            wait.on(this, &Store::changed);
            co_await wait;
        }
        if (m_savedVersion >= wanted)
            co_return;
    }
    co_await saveOnce();
}

QCoro::Task<void> Store::saveOnce()
{
    m_saving = true;
    do {
        SavedEntries snapshot;
        std::uint64_t version = 0;
        {
            QMutexLocker locker(&m_lock);
            snapshot = m_entries;
            version = m_version;
        }
        // Items first, so the file never names a sign-in whose secrets went nowhere.
        std::map<QString, Unkept> unkept;
        for (const auto &[id, saved] : snapshot) {
            const QByteArray item = secretItem(saved);
            auto known = m_written.find(id);
            if (item.isEmpty())
                m_secretsInFile.remove(id); // nothing secret left to keep anywhere
            if (item.isEmpty()) {
                if (known == m_written.end() || known->second.isEmpty())
                    continue; // nothing stored, or an item we couldn't read: left alone
                auto removed = co_await m_secrets->remove(m_secretService, secretAccount(id));
                if (removed)
                    m_written[id] = QByteArray();
                else
                    logLine(QStringLiteral("couldn't remove the sign-in of %1 from the keyring: %2").arg(id, removed.error().message));
                continue;
            }
            if (known != m_written.end() && known->second == item) {
                m_secretsInFile.remove(id);
                continue;
            }
            auto written = co_await m_secrets->write(m_secretService, secretAccount(id), QString::fromUtf8(item));
            if (written) {
                m_written[id] = item;
                m_secretsInFile.remove(id);
            } else if (m_secretsInFile.contains(id)) {
                unkept[id] = Unkept{written.error().message, true};
                logLine(QStringLiteral("couldn't move the sign-in of %1 into the keyring (%2); it stays in %3 until the keyring takes it")
                            .arg(id, written.error().message, QFileInfo(m_file).fileName()));
            } else {
                unkept[id] = Unkept{written.error().message, false};
                logLine(QStringLiteral("couldn't keep the sign-in of %1 in the keyring (%2); it lasts until Mivel quits")
                            .arg(id, written.error().message));
            }
        }
        for (auto it = m_secretsInFile.begin(); it != m_secretsInFile.end();)
            it = snapshot.contains(*it) ? std::next(it) : m_secretsInFile.erase(it);
        {
            QMutexLocker locker(&m_lock);
            m_unkept = std::move(unkept);
        }
        QStringList gone;
        for (const auto &[id, item] : m_written)
            if (!snapshot.contains(id))
                gone << id;
        for (const QString &id : std::as_const(gone)) {
            if (m_written[id].isEmpty()) {
                m_written.erase(id);
                continue;
            }
            auto removed = co_await m_secrets->remove(m_secretService, secretAccount(id));
            if (removed)
                m_written.erase(id);
            else
                logLine(QStringLiteral("couldn't remove the sign-in of %1 from the keyring: %2").arg(id, removed.error().message));
        }
        auto written = writeFileAtomically(m_file, fileBytes(snapshot, m_secretsInFile), FileMode::OwnerOnly);
        if (!written)
            logLine(QStringLiteral("Couldn't save %1: %2").arg(QFileInfo(m_file).fileName(), written.error()));
        m_savedVersion = std::max(m_savedVersion, version);
        Q_EMIT changed();
    } while (m_savedVersion < m_wantedVersion);
    m_saving = false;
}

} // namespace mivel::MCPSignIn
