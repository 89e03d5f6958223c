#pragma once

// What the dashboard's pages read of the user's day, loaded once per dashboard pass: today's
// brief, the trips of the next 60 days, the promises found in the last 14 days and two weeks of
// work days. The loaders come from the areas that own each part (through the root); a part
// without a loader stays empty. Main thread; the week is read on a worker.
//
//   day::TodaySources today(loaders);
//   DashboardSources sources{[&today] { return today.load(QDateTime::currentDateTime()); }};
//
// A load, or a promise search, that ends after the sources went writes nothing.

#include "brief/dailybrief.h"
#include "day/daystats.h"
#include "trips/trip.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace mivel::day {

// The promise search bounded in time (`within`): a caller gets the search's list within the
// limit, else the list the last search found (empty before the first). One search runs at a
// time: a caller while one runs waits for that one. A search that ends after its caller was
// answered keeps its list for the next caller and says `lateChange` only when the list differs
// from the one it replaced.
class PromiseWait final : public QObject
{
    Q_OBJECT
public:
    using Search = std::function<QCoro::Task<QList<brief::Promise>>()>;
    using QObject::QObject;

    [[nodiscard]] QCoro::Task<QList<brief::Promise>> within(std::chrono::milliseconds limit, Search search);
    [[nodiscard]] bool searching() const { return m_searching; }
    // How many searches were started so far.
    [[nodiscard]] int started() const { return m_started; }
    [[nodiscard]] const std::optional<QList<brief::Promise>> &last() const { return m_last; }
    // Two lists of the same promises (by key, due time and restatement; their ids are new at
    // each search).
    [[nodiscard]] static bool same(const QList<brief::Promise> &a, const QList<brief::Promise> &b);

Q_SIGNALS:
    void found();
    void lateChange();

private:
    static QCoro::Task<void> run(QPointer<PromiseWait> self, Search search);

    bool m_searching = false;
    bool m_late = false;
    int m_started = 0;
    std::optional<QList<brief::Promise>> m_last;
};

struct TodayLoaders {
    // Today's brief as of `now`.
    std::function<QCoro::Task<brief::Brief>(QDateTime)> brief;
    // The trips of the 60 days after `now` that are sure.
    std::function<QCoro::Task<QList<Trip>>(QDateTime)> trips;
    // The promises found since a time.
    std::function<QCoro::Task<QList<brief::Promise>>(QDateTime)> promises;
    // Records the promises as shown (their keys).
    std::function<void(QStringList, QDateTime)> markShown;
    // The screen memory's session reader for the work days: asked on the main thread at each
    // pass, the reader it gives runs on a worker. None, or an empty reader: no memory.
    std::function<SessionReader()> sessions;
    // The distractions list the work days count by.
    QStringList distractions;
};

class TodaySources final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTripDays = 60;
    static constexpr std::chrono::seconds kPromiseLookBack{1209600}; // 14 days
    static constexpr std::chrono::milliseconds kPromiseLimit{6000};
    static constexpr int kWeekDays = 7;

    explicit TodaySources(TodayLoaders loaders, QObject *parent = nullptr);
    // Waits for the week readers still running.
    ~TodaySources() override;

    // One pass: the brief, the trips and the week started together, then the week before and the
    // promises (within six seconds); each part published when it changed.
    [[nodiscard]] QCoro::Task<void> load(QDateTime now);

    [[nodiscard]] const std::optional<brief::Brief> &brief() const { return m_brief; }
    [[nodiscard]] const std::optional<QList<Trip>> &trips() const { return m_trips; }
    [[nodiscard]] const QList<brief::Promise> &promises() const { return m_promises; }
    [[nodiscard]] const std::optional<QList<WorkDay>> &week() const { return m_week; }
    [[nodiscard]] const std::optional<QList<WorkDay>> &weekBefore() const { return m_weekBefore; }
    [[nodiscard]] PromiseWait &promiseWait() { return m_wait; }
    // For tests: the promise search's bound.
    void setPromiseLimit(std::chrono::milliseconds limit) { m_promiseLimit = limit; }

Q_SIGNALS:
    void briefChanged();
    void tripsChanged();
    void promisesChanged();
    void weekChanged();
    // A late promise search found another list: the dashboard may load again.
    void reloadWanted();

private:
    static QCoro::Task<void> pass(QPointer<TodaySources> self, QDateTime now);

    TodayLoaders m_loaders;
    PromiseWait m_wait;
    std::chrono::milliseconds m_promiseLimit = kPromiseLimit;
    std::optional<brief::Brief> m_brief;
    std::optional<QList<Trip>> m_trips;
    QList<brief::Promise> m_promises;
    std::optional<QList<WorkDay>> m_week;
    std::optional<QList<WorkDay>> m_weekBefore;
    QList<QFuture<QList<WorkDay>>> m_readers;
};

} // namespace mivel::day
