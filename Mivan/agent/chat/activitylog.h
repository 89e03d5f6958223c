#pragma once

// The app's record of what the assistant itself did ("activity.json" in the data folder, the
// newest 1000 entries, oldest first): every tool run of the registry, the quiet steps of modes
// and routines, outside clients' calls, files routed on arrival, services connected, plans
// written into the calendar. Each entry keeps the ids of the undo entries it made, so the
// history view can offer undo later.
//
// Unlike a plain rewrite-on-add log:
//  - a file that can't be decoded is set aside ("activity.unreadable-<date>.json") before
//    anything is written over it;
//  - the file is written by the log's own writer thread, never on the adding thread: an add
//    changes the list in memory and returns. Adds that come faster than the disk, or within
//    100 ms of the previous write, are folded into one write of the newest list; writes never overtake each other, so the file always ends
//    with the newest list; flush() (and the destructor) waits until the file holds everything
//    added so far;
//  - a failed write keeps every entry in memory (the next write saves them all), is logged, and
//    is announced once through the save-failure callback until a write works again.

#include "agent/tools/activitylogsink.h"
#include "app/privatestore.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace mivel {

class ActivityLog final : public ActivityLogSink
{
public:
    using Entry = ActivityEntry;
    using SaveResult = std::expected<void, QString>;

    static constexpr qsizetype kMaxEntries = 1000;
    static constexpr auto kFileName = "activity.json";

    // Reads `file` at once; without one the log lives in memory only. A missing file starts
    // empty; an unreadable or undecodable one is set aside and the log starts empty.
    explicit ActivityLog(std::optional<QString> file);
    // Writes what is still unwritten, then stops the writer.
    ~ActivityLog() override;
    ActivityLog(const ActivityLog &) = delete;
    ActivityLog &operator=(const ActivityLog &) = delete;

    // Appends the entry, keeps the newest 1000, hands the write to the writer, then calls the
    // change callback. From any thread; returns without touching the disk; never fails. An
    // entry without a valid date gets the current time, so one entry can't make the file
    // unwritable.
    void add(Entry entry) override;

    // Waits until the file holds every entry added before the call (a write that failed last
    // time is tried again) and answers how that write went. From any thread; the app calls it
    // when it quits. Without a file it answers at once.
    SaveResult flush();

    // The entries dated at or after `since`, newest first.
    [[nodiscard]] QList<Entry> recent(const QDateTime &since) const;
    // Every entry, oldest first.
    [[nodiscard]] QList<Entry> entries() const;

    // Called after every add, on the adding thread, outside the lock.
    void setOnChange(std::function<void()> onChange);
    // Called on the writer thread with a message for the user when a write fails after the
    // previous one worked (once per run of failures, not for every add).
    void setOnSaveFailed(std::function<void(const QString &message)> onSaveFailed);

    // "Couldn't save activity.json: <why>. What Mivel did stays listed until it quits."
    [[nodiscard]] static QString saveFailedNotice(const QString &error);

    [[nodiscard]] const std::optional<QString> &file() const { return m_store.file(); }

private:
    void writeLoop();

    PrivateStore<QList<Entry>> m_store;
    mutable QMutex m_hookLock; // guards m_onChange, m_onSaveFailed
    std::function<void()> m_onChange;
    std::function<void(const QString &)> m_onSaveFailed;

    // The writer's state, guarded by m_writeLock.
    std::mutex m_writeLock;
    std::condition_variable m_wake;    // the writer waits here for work
    std::condition_variable m_written; // flush() waits here for the writer
    std::uint64_t m_requested = 0;     // adds handed to the writer
    std::uint64_t m_attempted = 0;     // the newest request a write has covered
    int m_flushWaiters = 0;            // flush() calls waiting: the writer doesn't fold
    std::chrono::steady_clock::time_point m_lastWriteStart;
    static constexpr std::chrono::milliseconds kFoldInterval{100};
    SaveResult m_lastWrite;
    bool m_stopping = false;
    std::thread m_writer; // last: started once everything above exists
};

} // namespace mivel
