#include "agent/chat/activitylog.h"

#include "app/environment.h"

#include <QDir>

#include <algorithm>

namespace mivel {

ActivityLog::ActivityLog(std::optional<QString> file)
    : m_store(std::move(file), QList<Entry>{}, StoreFormat{json::DateForm::SecondsSince1970, FileMode::OwnerOnly})
{
    if (m_store.file())
        m_writer = std::thread([this] { writeLoop(); });
}

ActivityLog::~ActivityLog()
{
    if (!m_writer.joinable())
        return;
    {
        std::lock_guard locker(m_writeLock);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_writer.join();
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
    if (m_writer.joinable()) {
        bool first = false;
        {
            std::lock_guard locker(m_writeLock);
            // Only the first add since the last write wakes the writer: the write it is about to
            // make (or folding into) takes every add that follows, without a wake-up for each.
            first = m_requested++ == m_attempted;
        }
        if (first)
            m_wake.notify_one();
    }
    std::function<void()> hook;
    {
        QMutexLocker locker(&m_hookLock);
        hook = m_onChange;
    }
    if (hook)
        hook();
}

ActivityLog::SaveResult ActivityLog::flush()
{
    if (!m_writer.joinable())
        return {};
    std::unique_lock locker(m_writeLock);
    // A write that failed is tried again: the entries it missed are still in memory.
    if (!m_lastWrite && m_attempted == m_requested)
        ++m_requested;
    const std::uint64_t target = m_requested;
    ++m_flushWaiters;
    m_wake.notify_one();
    m_written.wait(locker, [this, target] { return m_attempted >= target; });
    --m_flushWaiters;
    return m_lastWrite;
}

void ActivityLog::writeLoop()
{
    std::unique_lock locker(m_writeLock);
    for (;;) {
        m_wake.wait(locker, [this] { return m_requested > m_attempted || m_stopping; });
        if (m_requested == m_attempted) // stopping with nothing left to write
            return;
        // Adds that come close together (an outside app's calls one after another) are folded
        // into one write at most every kFoldInterval: each write snapshots the list, and an add
        // while a snapshot is being written copies the whole list on the adding thread. A flush
        // or the end doesn't wait.
        m_wake.wait_until(locker, m_lastWriteStart + kFoldInterval,
                          [this] { return m_stopping || m_flushWaiters > 0; });
        m_lastWriteStart = std::chrono::steady_clock::now();
        // Everything requested so far is in the list the store snapshots now: one write
        // covers every add that came while the previous one was on its way to the disk.
        const std::uint64_t covering = m_requested;
        const bool wasFine = m_lastWrite.has_value();
        locker.unlock();
        SaveResult written = m_store.save(); // logs a failure itself
        std::function<void(const QString &)> announce;
        if (!written && wasFine) {
            QMutexLocker hooks(&m_hookLock);
            announce = m_onSaveFailed;
        }
        if (announce)
            announce(saveFailedNotice(written.error()));
        locker.lock();
        m_lastWrite = std::move(written);
        m_attempted = covering;
        m_written.notify_all();
    }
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

void ActivityLog::setOnSaveFailed(std::function<void(const QString &message)> onSaveFailed)
{
    QMutexLocker locker(&m_hookLock);
    m_onSaveFailed = std::move(onSaveFailed);
}

QString ActivityLog::saveFailedNotice(const QString &error)
{
    return error + QStringLiteral(" What Mivel did stays listed until it quits.");
}

} // namespace mivel
