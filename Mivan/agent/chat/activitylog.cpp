#include "agent/chat/activitylog.h"

#include "app/environment.h"

#include <QDir>

#include <algorithm>

namespace mivel {

ActivityLog::ActivityLog(std::optional<QString> file)
    : m_store(std::move(file), QList<Entry>{}, StoreFormat{json::DateForm::SecondsSince1970, FileMode::OwnerOnly})
{
}

std::shared_ptr<ActivityLog> ActivityLog::shared()
{
    static const std::shared_ptr<ActivityLog> log =
        std::make_shared<ActivityLog>(QDir(dataFolder()).filePath(QLatin1String(kFileName)));
    return log;
}

void ActivityLog::add(Entry entry)
{
    if (!entry.date.isValid())
        entry.date = QDateTime::currentDateTimeUtc();
    if (entry.id.isNull())
        entry.id = QUuid::createUuid();
    m_store.modify([&entry](QList<Entry> &entries) {
        const qsizetype before = entries.size();
        entries.append(std::move(entry));
        if (before >= kMaxEntries)
            entries.remove(0, before - (kMaxEntries - 1));
    });
    // Saves are ordered inside the store: a later save never writes an older list.
    (void)m_store.save();
    std::function<void()> hook;
    {
        QMutexLocker locker(&m_hookLock);
        hook = m_onChange;
    }
    if (hook)
        hook();
}

QList<ActivityLog::Entry> ActivityLog::recent(const QDateTime &since) const
{
    return m_store.read([&since](const QList<Entry> &entries) {
        QList<Entry> found;
        for (auto it = entries.crbegin(); it != entries.crend(); ++it)
            if (it->date >= since)
                found.append(*it);
        return found;
    });
}

QList<ActivityLog::Entry> ActivityLog::entries() const
{
    return m_store.value();
}

void ActivityLog::setOnChange(std::function<void()> onChange)
{
    QMutexLocker locker(&m_hookLock);
    m_onChange = std::move(onChange);
}

} // namespace mivel
