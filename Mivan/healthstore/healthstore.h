#pragma once

// HealthStore: every health number the app knows about the user, in "health.json" (0600,
// written whole on every change, dates as seconds since 1970; see healthfile.h for what a bad
// record does).
//
// Readers ask the queries below, which copy what they need under the lock. Writers change the
// data through `change`, which runs every step of one import (daily values, workouts, marks) in
// one locked step and then saves once; an import that brings nothing new changes nothing and
// writes nothing, so a second import of the same data adds nothing. Every record that enters
// is checked: one with a number that isn't finite or a date that isn't valid is refused (and
// counted), so a stored value never stops a save. A save that fails is returned, with the data
// kept in memory for the next save; onChange is called only after a save that reached the file.
//
// `chosen` is the per-day view of the daily values (one value per kind and day, workouts
// without cross-source duplicates), computed from all stored values by the source rules and
// cached until the data, the day or the user's source picks change.
//
// Safe from any thread. Saves run on the calling thread: call `change`, `addLog` and the imports
// off the main thread.

#include "app/privatestore.h"
#include "healthstore/healthfile.h"
#include "healthstore/healthsources.h"

#include <QTimeZone>

#include <atomic>
#include <expected>
#include <functional>
#include <memory>

namespace mivel {
class SettingsStore;
}

namespace mivel::health {

inline constexpr auto kHealthFileName = "health.json";

// Readings older than 400 days and import day marks older than 40 days are dropped by the
// phone's import.
inline constexpr qint64 kReadingsKeptSeconds = 34560000;
inline constexpr qint64 kDayMarksKeptSeconds = 3456000;

// What a change did.
struct Merged {
    int added = 0;
    int replaced = 0; // an equal record already stored counts as neither added nor replaced
    int removed = 0;
    int refused = 0; // records with a number that isn't finite or a date that isn't valid

    Merged &operator+=(const Merged &other);
    bool operator==(const Merged &) const = default;
};

// One batch of the phone's health data.
struct AppleBatch {
    QList<HealthReading> readings;
    QList<SleepNight> nights;
    std::optional<QDateTime> through; // the time up to which the batch was taken
    QList<DayThrough> dayMarks;       // days still running when taken
};

// The per-day view of the daily values.
struct Chosen {
    qint64 version = 0;
    QDateTime day; // the start of the day it was computed for
    SourcePicks picks;
    QList<DailyMetric> metrics; // one per kind and day, in the order each pair was first stored
    QList<Workout> workouts;    // without cross-source duplicates, by start
    sources::Primaries primaries;
};

// The changes of one locked step. Only `HealthStore::change` makes one.
class HealthEdit
{
public:
    // Each value's day made the start of its day; one stored value per kind, source and day,
    // the latest delivery winning.
    Merged addMetrics(const QList<DailyMetric> &values);
    // A sync's window: the values of `source` with a day in [from, to) are replaced by `values`
    // (a value the service no longer reports for that window goes).
    Merged replaceMetrics(const QString &source, const QDateTime &from, const QDateTime &to,
                          const QList<DailyMetric> &values);
    // By id: a stored workout with the same id is replaced, others are added.
    Merged mergeWorkouts(const QList<Workout> &workouts);
    // By key and calendar day: a result of the same test on the same day is replaced (a report
    // imported again), one of another day is added (history).
    Merged importMarkers(const QList<LabMarker> &markers);
    // The results of one report row (`reportKey`: its day and file), every one of them, from the
    // histories as from the latest results; what went is added to `removed` when given.
    Merged removeReport(const QString &key, QList<LabMarker> *removed = nullptr);
    // Results put back as they were (a removal undone): each by its id, one whose id is stored
    // already left as it is; results that aren't finite refused.
    Merged restoreMarkers(const QList<LabMarker> &markers);
    // By id.
    Merged upsertSupplement(const Supplement &supplement);
    // By id; nothing when no supplement has it.
    Merged removeSupplement(const QUuid &id);
    // Readings by kind, source and whole second (those 400 days old dropped when the batch has
    // readings), nights by source and the day they end, the phone's mark forward only (a stored
    // mark ahead of now is replaced), the day marks (those 40 days old dropped).
    Merged importAppleHealth(const AppleBatch &batch, const QDateTime &now);
    // The WHOOP day still open, or none.
    void setWhoopOpen(const std::optional<DayThrough> &open);

    [[nodiscard]] const HealthData &data() const { return m_data; }
    [[nodiscard]] bool changed() const { return m_changed; }

private:
    friend class HealthStore;
    HealthEdit(HealthData &data, const QTimeZone &zone)
        : m_data(data)
        , m_zone(zone)
    {
    }

    HealthData &m_data;
    QTimeZone m_zone;
    bool m_changed = false;
};

class HealthStore
{
public:
    using SaveResult = std::expected<void, QString>;

    // Loads `file` (none: in memory only). `settings` holds the user's source picks (none: all
    // automatic); `zone` gives the calendar days.
    explicit HealthStore(std::optional<QString> file, SettingsStore *settings = nullptr,
                         QTimeZone zone = QTimeZone::systemTimeZone());
    ~HealthStore();
    HealthStore(const HealthStore &) = delete;
    HealthStore &operator=(const HealthStore &) = delete;

    [[nodiscard]] const std::optional<QString> &file() const { return m_store.file(); }
    [[nodiscard]] const QTimeZone &zone() const { return m_zone; }

    // ---- queries ----
    [[nodiscard]] HealthData data() const;
    // The results of one test (exact key), by date.
    [[nodiscard]] QList<LabMarker> markers(const QString &key) const;
    // One result per key: the latest (the first stored among equal dates). In no order.
    [[nodiscard]] QList<LabMarker> latestMarkers() const;
    // The chosen values of `kind` from the start of the day `days` days before `now` on (later
    // days too), by day.
    [[nodiscard]] QList<DailyMetric> series(MetricKind kind, int days, const QDateTime &now) const;
    // The readings of `kind` with from ≤ date ≤ to, by date.
    [[nodiscard]] QList<HealthReading> readings(const QString &kind, const QDateTime &from, const QDateTime &to) const;
    // The hand logs of `kind` on the calendar day of `on`, by date.
    [[nodiscard]] QList<HealthLog> logs(const QString &kind, const QDateTime &on) const;
    [[nodiscard]] QList<Supplement> supplements() const;

    // ---- hand logs ----
    // Stores the log and keeps the day's caffeine and water totals and mood average (source
    // "Mivel") in step, in one locked step and one save. A log whose id is stored already is
    // given back with nothing stored or saved. A log that isn't finite is refused.
    std::expected<HealthLog, QString> addLog(const HealthLog &log);
    // Removes the log and brings its day's totals in step; false when no log has that id
    // (nothing saved).
    std::expected<bool, QString> removeLog(const QUuid &id);

    // ---- changes ----
    // Runs `edit` under the lock, then saves once when it changed something (or when the last
    // save failed). What it did, or why the save failed (the change stays in memory and goes
    // with the next save).
    std::expected<Merged, QString> change(const std::function<Merged(HealthEdit &)> &edit);
    std::expected<Merged, QString> importMarkers(const QList<LabMarker> &markers);
    std::expected<Merged, QString> importWorkouts(const QList<Workout> &workouts);

    // ---- the per-day view ----
    [[nodiscard]] std::shared_ptr<const Chosen> chosen(const QDateTime &now) const;
    // For a running total of a day still in progress, the time up to which its source counted:
    // WHOOP's open day, the phone's mark of a day taken before its last ten minutes. None for
    // every other value.
    [[nodiscard]] std::optional<QDateTime> countedThrough(const DailyMetric &metric) const;

    // Raised by every change; the per-day view is recomputed after it.
    [[nodiscard]] qint64 version() const { return m_version.load(); }

    // Called after every save that reached the file, on the saving thread, no lock held.
    void setOnChange(std::function<void()> onChange);
    // True while an unusable "health.json" could not be set aside: saves are refused.
    [[nodiscard]] bool blocked() const { return m_store.blocked(); }

private:
    PrivateStore<HealthData> m_store;
    SettingsStore *m_settings;
    QTimeZone m_zone;
    std::atomic<qint64> m_version{0};
    std::atomic<bool> m_unsaved{false}; // the last save of a change failed

    mutable QMutex m_cacheLock; // guards m_cached
    mutable std::shared_ptr<const Chosen> m_cached;
};

} // namespace mivel::health
