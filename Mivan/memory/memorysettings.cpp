#include "memory/memorysettings.h"

#include "app/settingsstore.h"
#include "memory/desktopapps.h"

#include <QCoreApplication>

namespace mivel {
namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// A stored Boolean; anything else (a text, a date, nothing) counts as on.
bool switchValue(SettingsStore &store, const char *name)
{
    return store.storedBool(key(name), true);
}

// A stored whole number; anything else counts as the default.
int wholeNumber(SettingsStore &store, const char *name, int fallback)
{
    const auto value = store.object(key(name));
    if (!value)
        return fallback;
    switch (value->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const int number = value->toInt(&ok);
        return ok ? number : fallback;
    }
    default:
        return fallback;
    }
}

// A stored list made only of texts, or none.
std::optional<QStringList> textList(SettingsStore &store, const char *name)
{
    const auto value = store.object(key(name));
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::QStringList)
        return value->toStringList();
    if (value->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList list;
    for (const QVariant &item : value->toList()) {
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

} // namespace

MemorySettings::MemorySettings(SettingsStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    m_paused = store.boolValue(key(kPausedKey));
    m_recordScreenText = switchValue(store, kScreenTextKey);
    m_recordClipboard = switchValue(store, kClipboardKey);
    m_recordFiles = switchValue(store, kFilesKey);
    m_retentionDays = wholeNumber(store, kRetentionDaysKey, kDefaultRetentionDays);
    m_excluded = textList(store, kExcludedKey).value_or(desktopapps::passwordManagers());
    const double port = store.doubleValue(key(kBrowserPortKey));
    m_browserPort = port >= 1 && port <= 65535 ? int(port) : 0;
}

void MemorySettings::setBrowserPort(int port)
{
    store(m_browserPort, port >= 1 && port <= 65535 ? port : 0, kBrowserPortKey, &MemorySettings::browserPortChanged);
}

template<class T>
void MemorySettings::store(T &member, const T &value, const char *name, void (MemorySettings::*changed)())
{
    // Written even when equal; observers only hear of real changes.
    m_store.setValue(key(name), value);
    if (std::exchange(member, value) != value)
        Q_EMIT(this->*changed)();
}

void MemorySettings::setPaused(bool paused)
{
    store(m_paused, paused, kPausedKey, &MemorySettings::pausedChanged);
}

void MemorySettings::setRecordScreenText(bool on)
{
    store(m_recordScreenText, on, kScreenTextKey, &MemorySettings::recordScreenTextChanged);
}

void MemorySettings::setRecordClipboard(bool on)
{
    store(m_recordClipboard, on, kClipboardKey, &MemorySettings::recordClipboardChanged);
}

void MemorySettings::setRecordFiles(bool on)
{
    store(m_recordFiles, on, kFilesKey, &MemorySettings::recordFilesChanged);
}

void MemorySettings::setRetentionDays(int days)
{
    store(m_retentionDays, days, kRetentionDaysKey, &MemorySettings::retentionDaysChanged);
}

void MemorySettings::setExcluded(const QStringList &ids)
{
    store(m_excluded, ids, kExcludedKey, &MemorySettings::excludedChanged);
}

void MemorySettings::exclude(const QString &id)
{
    if (id.isEmpty() || m_excluded.contains(id))
        return;
    setExcluded(m_excluded + QStringList{id});
}

void MemorySettings::include(const QString &id)
{
    QStringList ids = m_excluded;
    if (ids.removeAll(id) > 0)
        setExcluded(ids);
}

std::optional<QDateTime> MemorySettings::retentionCutoff(const QDateTime &now) const
{
    if (m_retentionDays < 1)
        return std::nullopt;
    return now.addSecs(-qint64(m_retentionDays) * 86400);
}

bool MemorySettings::isExcluded(const QString &desktopId) const
{
    return desktopapps::ownIds().contains(desktopId) || m_excluded.contains(desktopId);
}

} // namespace mivel
