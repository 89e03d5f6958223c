#pragma once

// The trip stores and the gathering of the user's upcoming trips.
//
// TripStore: one list of trips in one owner-only JSON file ("mail-trips.json" for trips read
// from mail, "file-trips.json" for trips read from documents), or in memory only (the
// calendar's, made anew on each gathering).
//
// TripGathering::upcoming: the trips of the coming days from the calendar, both stores and
// nothing else, the findings of one leg merged, the dismissed and unsure left out, each
// trip's shown confidence set, one summary in the trips log; kept for ten minutes per window
// length (a 7-day list never answers a 60-day question). The gathering runs on a worker
// thread; the cache is read and written under its own lock.

#include "app/privatestore.h"
#include "trips/trip.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QTimeZone>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class TripStore
{
public:
    // `file`: none for a store that lives in memory only.
    explicit TripStore(std::optional<QString> file);

    PrivateStore<QList<Trip>> store;

    // Puts `trip` into `trips`: older versions of its booking (same confirmation and ends,
    // another id) give way to it unless one of them was seen later; a stored finding of the same
    // id from another source with a higher score is kept, completed by the new one; then trips
    // that ended more than two days before `now` are dropped. Whether the list changed (the
    // same finding again leaves it as it was).
    // `moved` (when given) gets the ids of the older versions that gave way with another id:
    // what was kept under them (notices, reminders) now belongs to the trip's id.
    static bool add(QList<Trip> &trips, const Trip &trip, const QDateTime &now, QStringList *moved = nullptr);
    // add() of each of `incoming` in turn, with the same result, in time linear in the lists
    // (the calendar's pass hands over thousands at once).
    static void addAll(QList<Trip> &trips, const QList<Trip> &incoming, const QDateTime &now);
    // The trips whose end (arrival, else departure) is after `now` minus an hour, in order.
    [[nodiscard]] static QList<Trip> upcomingIn(const QList<Trip> &trips, const QDateTime &now);
};

// The user's marks on trips (done, not right, confirmed), by Trip::id.
class TripMarks
{
public:
    virtual ~TripMarks() = default;
    // Marked done or not right: never shown again.
    [[nodiscard]] virtual bool isSettled(const QString &id) const = 0;
    // The user said the trip is right.
    [[nodiscard]] virtual bool isConfirmed(const QString &id) const = 0;
    // The score a trip needs to be shown as sure: 0.75, or 0.85 while many shown lately were wrong.
    [[nodiscard]] virtual double confidenceBar(const QDateTime &now) const = 0;
};

// The cached lists, one per window length.
class TripCache
{
public:
    // The cached list for `days` when it was gathered less than 600 s before `now`.
    [[nodiscard]] std::optional<QList<Trip>> fresh(const QDateTime &now, int days) const;
    void put(const QDateTime &at, int days, QList<Trip> trips);
    void clear();

private:
    struct Entry {
        QDateTime at;
        QList<Trip> trips;
    };
    mutable QMutex m_lock;
    QHash<int, Entry> m_entries;
};

// A kept boarding pass's seat for the trip of its flight: the flight as Trip::numberKey writes
// it ("LH400"), the flight's day on its departure airport's calendar, and the seat.
struct PassSeat {
    QString flight;
    QDate day;
    QString seat;
    bool operator==(const PassSeat &) const = default;
};

class TripGathering
{
public:
    struct Sources {
        // The calendar's trips from `now` minus 12 hours to `days` days ahead; none: no calendar.
        std::function<QList<Trip>(const QDateTime &now, int days)> calendar;
        TripStore *mail = nullptr;  // none: no mail trips
        TripStore *files = nullptr; // none: no document trips
        std::shared_ptr<const TripMarks> marks; // none: nothing marked yet
        // The kept boarding passes' seats (any thread); none: no passes.
        std::function<QList<PassSeat>()> passSeats;
        bool testRun = false;                   // a test run gathers nothing
        bool log = true;                        // write the summary to the trips log
    };

    explicit TripGathering(Sources sources);
    // Waits for a gathering still under way on its worker.
    ~TripGathering();

    // The trips departing after `now` minus 12 hours, earliest first: the cached list for
    // `days` when it is younger than 600 s and `fresh` is not set, else gathered afresh on a
    // worker thread.
    [[nodiscard]] QCoro::Task<QList<Trip>> upcoming(QDateTime now, int days, bool fresh);
    // The same, on the calling thread.
    [[nodiscard]] QList<Trip> upcomingHere(const QDateTime &now, int days, bool fresh);
    // Gathers, caches and logs; empty at once in a test run.
    QList<Trip> gather(const QDateTime &now, int days);
    // The trips that departed in the `days` days before `now` (those in the air included),
    // earliest first, gathered on the calling thread with the user's marks applied; neither
    // cached nor logged. Empty in a test run.
    [[nodiscard]] QList<Trip> departedWithin(const QDateTime &now, int days);
    // The same on the gathering's worker.
    [[nodiscard]] QCoro::Task<QList<Trip>> departed(QDateTime now, int days);

    // Waits until no gathering is under way on the worker (the area's shut-down).
    void waitForWork() { m_pool->waitForDone(); }

    // Forget the cached lists (a store changed).
    void emptyCache() { m_cache.clear(); }
    [[nodiscard]] TripCache &cache() { return m_cache; }

    // The findings of one leg joined (same kind, departures less than 6 hours apart, numbers
    // equal without spaces, or at least one number missing and the destinations agree or one is
    // missing); sorted by departure.
    [[nodiscard]] static QList<Trip> mergeTwins(QList<Trip> trips);
    // Each flight with a boarding pass of its number and day takes the pass's seat (the pass is
    // the later word on where the user sits); days on the start airport's clock, `zone` for an
    // unknown airport.
    static void takePassSeats(QList<Trip> &trips, const QList<PassSeat> &seats, const QTimeZone &zone);
    // Drops the settled and those scored under 0.45; sets each one's shown confidence.
    [[nodiscard]] static QList<Trip> screen(const QList<Trip> &trips, const TripMarks *marks, const QDateTime &now);
    // The log's summary.
    [[nodiscard]] static QString logMessage(int calendar, int mail, int files, const QList<Trip> &windowed,
                                            const QList<Trip> &shown);

private:
    Sources m_sources;
    TripCache m_cache;
    // The gatherings' own worker, last so that it is waited for before the rest goes.
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace mivel
