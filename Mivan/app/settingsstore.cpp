#include "app/settingsstore.h"

#include "app/environment.h"
#include "app/log.h"
#include "app/privatestore.h"
#include "platform/procfs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QStandardPaths>

#include <cmath>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

namespace mivel {
namespace {

// Dates and raw data have no JSON type; they are tagged objects so they read back as such.
constexpr auto kDateTag = "$date";
constexpr auto kDataTag = "$data";

QJsonValue toJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue();
    }
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDateTime:
        return QJsonObject{{QLatin1String(kDateTag), value.toDateTime().toMSecsSinceEpoch() / 1000.0}};
    case QMetaType::QByteArray:
        return QJsonObject{{QLatin1String(kDataTag), QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &item : value.toList())
            array.append(toJson(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), toJson(it.value()));
        return object;
    }
    default:
        return QJsonValue::fromVariant(value);
    }
}

QVariant fromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0) {
            const qint64 whole = static_cast<qint64>(d);
            if (whole >= INT_MIN && whole <= INT_MAX)
                return int(whole);
            return whole;
        }
        return d;
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue &item : value.toArray())
            list.append(fromJson(item));
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.size() == 1 && object.contains(QLatin1String(kDateTag)))
            return QDateTime::fromMSecsSinceEpoch(
                qint64(std::llround(object.value(QLatin1String(kDateTag)).toDouble() * 1000.0)), Qt::UTC);
        if (object.size() == 1 && object.contains(QLatin1String(kDataTag)))
            return QByteArray::fromBase64(object.value(QLatin1String(kDataTag)).toString().toLatin1());
        QVariantMap map;
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    default:
        return {};
    }
}

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), fromJson(it.value()));
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), toJson(it.value()));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (device.write(bytes) != bytes.size())
        return false;
    // QSaveFile's commit takes a buffered write the disk took only in part for done: the bytes
    // are pushed out here, where a short write fails the save and the old file stays.
    auto *file = qobject_cast<QFileDevice *>(&device);
    return !file || file->flush();
}

QString domainFile(const QString &folder, const QString &domain)
{
    return folder + QLatin1Char('/') + domain + QStringLiteral(".json");
}

} // namespace

namespace {

// Whether the lock file at `path`, which Qt sees as held, was left by a process that is gone: its
// process number now belongs to a process that started after the lock was written (numbers are
// reused, and a lock names its holder only by number and program name), or it holds no number
// at all (its writer was killed between making it and writing into it).
bool isLeftLock(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    const auto text = readSmallFile(path);
    if (!text)
        return false;
    bool ok = false;
    const qint64 pid = text->left(text->indexOf('\n')).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0) {
        // Its writer fills it the moment it makes it: still empty a moment later, it never will be.
        if (!text->trimmed().isEmpty())
            return false;
        ::usleep(100 * 1000);
        const auto again = readSmallFile(path);
        return again && again->trimmed().isEmpty();
    }
    const auto procText = readSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const auto stat = procText ? parseProcStat(*procText) : std::nullopt;
    if (!stat)
        return false; // gone: Qt's own check takes such a lock
    timespec now {};
    timespec sinceBoot {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    const double bootedAt = double(now.tv_sec - sinceBoot.tv_sec) + double(now.tv_nsec - sinceBoot.tv_nsec) / 1e9;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (ticks <= 0)
        return false;
    const double startedAt = bootedAt + double(stat->startTime) / double(ticks);
    const double writtenAt = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
    // The start time counts in clock ticks: a process that started more than two of them after the
    // lock was written can't have written it.
    return startedAt > writtenAt + 2.0 / double(ticks);
}

} // namespace

QSettings::Format SettingsStore::jsonFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

SettingsStore::SettingsStore(const QString &configFolder, const QString &domain, QObject *parent)
    : QObject(parent)
    , m_folder(configFolder)
    , m_domain(domain)
{
    ensurePrivateFolder(configFolder);
    const QString file = domainFile(configFolder, domain);
    // A process killed while it wrote the settings leaves its lock file. Qt's own check takes a
    // lock whose process is gone (a live one's stays), and letting it go removes the file; a lock
    // whose process number another process has taken since is ours to remove too.
    const QString lockFile = file + QStringLiteral(".lock");
    if (QLockFile lock(lockFile); lock.tryLock(0))
        lock.unlock();
    else if (isLeftLock(lockFile) && QFile::remove(lockFile))
        logLine(QStringLiteral("removed the lock file %1 that a closed process left").arg(lockFile));
    m_settings = std::make_unique<QSettings>(file, jsonFormat());
    if (m_settings->status() == QSettings::FormatError) {
        // A file that doesn't read is kept whole beside it, never written over; the settings
        // start from their defaults.
        m_settings.reset();
        const SetAside aside = moveAside(file, QLatin1String(kUnreadableTag));
        logLine(aside.moved ? QStringLiteral("Mivel's settings file %1 couldn't be read; it was kept as %2 and the "
                                             "settings start from their defaults")
                                  .arg(file, aside.path)
                            : QStringLiteral("Mivel's settings file %1 couldn't be read, nor set aside (%2)")
                                  .arg(file, aside.error));
        m_settings = std::make_unique<QSettings>(file, jsonFormat());
    }
    m_settings->setFallbacksEnabled(false);
}

SettingsStore::~SettingsStore()
{
    QMutexLocker locker(&m_lock);
    m_settings->sync();
}

QString SettingsStore::fileName() const
{
    return domainFile(m_folder, m_domain);
}

bool SettingsStore::boolValue(const QString &key) const
{
    const auto v = object(key);
    return v && v->toBool();
}

bool SettingsStore::storedBool(const QString &key, bool otherwise) const
{
    const auto v = object(key);
    return v && v->typeId() == QMetaType::Bool ? v->toBool() : otherwise;
}

double SettingsStore::doubleValue(const QString &key) const
{
    const auto v = object(key);
    return v ? v->toDouble() : 0.0;
}

QString SettingsStore::stringValue(const QString &key) const
{
    const auto v = object(key);
    return v ? v->toString() : QString();
}

std::optional<QVariant> SettingsStore::object(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key);
}

bool SettingsStore::contains(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    return m_settings->contains(key);
}

void SettingsStore::setValue(const QString &key, const QVariant &value)
{
    QString failure;
    {
        QMutexLocker locker(&m_lock);
        // The same value of another type is a change: Qt calls 0 and false equal, and a flag
        // stored as a number must become a Boolean when it is written as one.
        const QVariant old = m_settings->value(key);
        if (m_settings->contains(key) && old.metaType() == value.metaType() && old == value)
            return;
        m_settings->setValue(key, value);
        failure = syncLocked();
    }
    reportWrite(failure);
    Q_EMIT changed(key);
}

void SettingsStore::remove(const QString &key)
{
    QString failure;
    {
        QMutexLocker locker(&m_lock);
        if (!m_settings->contains(key))
            return;
        m_settings->remove(key);
        failure = syncLocked();
    }
    reportWrite(failure);
    Q_EMIT changed(key);
}

QVariantMap SettingsStore::dictionary() const
{
    QMutexLocker locker(&m_lock);
    QVariantMap map;
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys)
        map.insert(key, m_settings->value(key));
    return map;
}

std::optional<QVariantMap> SettingsStore::persistentDomain(const QString &domain) const
{
    if (domain == m_domain)
        return dictionary();
    const QString file = domainFile(m_folder, domain);
    if (!QFile::exists(file))
        return std::nullopt;
    QSettings other(file, jsonFormat());
    QVariantMap map;
    const QStringList keys = other.allKeys();
    for (const QString &key : keys)
        map.insert(key, other.value(key));
    return map;
}

void SettingsStore::sync()
{
    QString failure;
    {
        QMutexLocker locker(&m_lock);
        failure = syncLocked();
    }
    reportWrite(failure);
}

QString SettingsStore::writeError() const
{
    QMutexLocker locker(&m_lock);
    return m_writeError;
}

QString SettingsStore::syncLocked()
{
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError) {
        m_writeError.clear();
        return {};
    }
    if (!m_writeError.isEmpty()) {
        // QSettings keeps the first error it met for good, whatever later writes do: a fresh one
        // on the same file, given every value held here, says whether the folder takes the file
        // again. The unwritten values stay in memory until then.
        auto fresh = std::make_unique<QSettings>(domainFile(m_folder, m_domain), jsonFormat());
        fresh->setFallbacksEnabled(false);
        const QStringList held = m_settings->allKeys();
        const QStringList onDisk = fresh->allKeys();
        for (const QString &key : onDisk)
            if (!held.contains(key))
                fresh->remove(key);
        for (const QString &key : held)
            fresh->setValue(key, m_settings->value(key));
        fresh->sync();
        if (fresh->status() == QSettings::NoError) {
            m_settings = std::move(fresh);
            m_writeError.clear();
        }
        return {};
    }
    m_writeError = QStringLiteral("Mivel couldn't save its settings to %1 (the disk may be full or the folder read-only). "
                                  "Changes are kept while Mivel runs and saved once the folder can be written again.")
                       .arg(domainFile(m_folder, m_domain));
    return m_writeError;
}

void SettingsStore::reportWrite(const QString &failure)
{
    if (failure.isEmpty())
        return;
    logLine(failure);
    Q_EMIT writeFailed(failure);
}

QString settingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Mivan");
}

SettingsStore &settingsDefaults()
{
    // Lives for the whole process; never destroyed so that late writers stay safe.
    static SettingsStore *store = [] {
        const QString domain = QLatin1String(isTestRun() ? kTestRunSettingsDomain : kSettingsDomain);
        return new SettingsStore(settingsFolder(), domain);
    }();
    return *store;
}

bool storedFlag(const QString &key, SettingsStore &store)
{
    const auto v = store.object(key);
    return v ? v->toBool() : true;
}

int migrateSettings(const std::optional<QVariantMap> &oldDomain, SettingsStore &defaults,
                    const std::optional<QString> &desktopIdentifier)
{
    const QString oldName = QLatin1String(kOldSettingsDomain);
    if (!desktopIdentifier || *desktopIdentifier == oldName)
        return 0;
    const QVariantMap current = defaults.persistentDomain(*desktopIdentifier).value_or(QVariantMap{});
    if (current.contains(QStringLiteral("settings.migratedFrom")))
        return 0;
    int copied = 0;
    const QVariantMap old = oldDomain.value_or(QVariantMap{});
    for (auto it = old.begin(); it != old.end(); ++it) {
        if (current.contains(it.key()))
            continue;
        defaults.setValue(it.key(), it.value());
        ++copied;
    }
    defaults.setValue(QStringLiteral("settings.migratedFrom"), oldName);
    return copied;
}

} // namespace mivel
