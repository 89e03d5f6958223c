#pragma once

// The app's record of what the assistant itself did ("activity.json" in the data folder, the
// newest 1000 entries, oldest first): every tool run of the registry, the quiet steps of modes
// and routines, outside clients' calls, files routed on arrival, services connected, plans
// written into the calendar. Each entry keeps the ids of the undo entries it made, so the
// history view can offer undo later.
//
// Unlike a plain rewrite-on-add log, a file that can't be decoded is set aside
// ("activity.unreadable-<date>.json") before anything is written over it, and saves of
// overlapping adds are ordered so the file always ends with the newest list.

#include "agent/tools/activitylogsink.h"
#include "app/privatestore.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class ActivityLog final : public ActivityLogSink
{
public:
    using Entry = ActivityEntry;

    static constexpr qsizetype kMaxEntries = 1000;
    static constexpr auto kFileName = "activity.json";

    // Reads `file` at once; without one the log lives in memory only. A missing file starts
    // empty; an unreadable or undecodable one is set aside and the log starts empty.
    explicit ActivityLog(std::optional<QString> file);

    // The app's log on "activity.json" in the data folder, made on first use.
    [[nodiscard]] static std::shared_ptr<ActivityLog> shared();

    // Appends the entry, keeps the newest 1000, saves, then calls the change callback. From any
    // thread; never fails (a failed save is logged, the entries stay in memory). An entry
    // without a valid date gets the current time, so one entry can't make the file unwritable.
    void add(Entry entry) override;

    // The entries dated at or after `since`, newest first.
    [[nodiscard]] QList<Entry> recent(const QDateTime &since) const;
    // Every entry, oldest first.
    [[nodiscard]] QList<Entry> entries() const;

    // Called after every add, on the adding thread, outside the lock.
    void setOnChange(std::function<void()> onChange);

    [[nodiscard]] const std::optional<QString> &file() const { return m_store.file(); }

private:
    PrivateStore<QList<Entry>> m_store;
    mutable QMutex m_hookLock; // guards m_onChange
    std::function<void()> m_onChange;
};

} // namespace mivel
