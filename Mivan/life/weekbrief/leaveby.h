#pragma once

// When to leave home for a flight: be at the airport (departure − the airport minutes) minus ten
// minutes minus the driving time from the home address to the departure airport. The driving
// time is asked once per flight, within the 24 hours before the be-at-airport time and more than
// half an hour before it, and kept in "leave-by.json" (trip id → seconds, at most 60 entries;
// making room drops departed flights first, then the earliest, never the one just asked). A
// failed request is asked again only after a wait that doubles from 10 minutes to 2 hours.
//
// Everything is off unless the user allows driving-time requests ("life.maps") and a home
// address is kept. The driving time comes from `DriveTime`: in this build `plannedDriveTime`,
// the quickest road route by car from home to the airport over the user's routing data
// (RoutinoRoutePlanner), with the home address as "lat,lon" or found by the geocoder the user
// set (LeaveByGeocoder; none set: only "lat,lon" works). The route knows no traffic: the
// departure time is not part of it.
//
// The notice pass (`post`) runs one at a time and is never awaited by the life sweep: a slow or
// hung request holds up only the next leave notice, never the sweep's other notices.

#include "life/weekbrief/weekbrief.h"
#include "platform/routeplanner.h"
#include "proactive/notices.h"
#include "app/desktopclock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class HomeAddressStore;
class SettingsStore;
template<class T>
class PrivateStore;

// Driving seconds from `address` to (lat, lon) leaving at `departure`; none when it can't say.
using DriveTime = std::function<QCoro::Task<std::optional<double>>(QString address, double lat, double lon,
                                                                  QDateTime departure)>;

// "45.46,9.19" (a comma, optional spaces; degrees in range) as (lat, lon); none otherwise.
[[nodiscard]] std::optional<std::pair<double, double>> parseLatLon(const QString &text);

// Where an address is on the map, or why that isn't known.
using Geocode = std::function<QCoro::Task<std::expected<GeoPoint, QString>>(QString address)>;
// What the last drive asked came to: the route's seconds and kilometres, or why there was none.
using DriveTold = std::function<void(const std::expected<RouteDrive, QString> &drive)>;
// The driving time by car over `planner` from the address (as "lat,lon", else through `geocode`;
// none: only "lat,lon") to the airport; the departure is not used (no traffic). Each answer,
// or the reason there is none, goes to `told` (on the calling thread).
[[nodiscard]] DriveTime plannedDriveTime(std::shared_ptr<RoutePlanner> planner, Geocode geocode, DriveTold told = {});

class LeaveBy
{
public:
    static constexpr qint64 kAskFromSeconds = 1'800;   // more than half an hour ahead
    static constexpr qint64 kAskUntilSeconds = 86'400; // less than a day ahead
    static constexpr qint64 kMarginSeconds = 600;
    static constexpr qsizetype kMostEntries = 60;
    static constexpr qint64 kFirstRetrySeconds = 600;
    static constexpr qint64 kMostRetrySeconds = 7'200;
    static constexpr qint64 kNoticeBeforeSeconds = 1'800;
    static constexpr qint64 kNoticeAfterSeconds = 1'200;

    struct Parts {
        SettingsStore &settings;
        HomeAddressStore *home = nullptr;
        DriveTime driveTime; // none: no requests
        // "life.airportMinutes" when 1 or more.
        std::function<std::optional<int>()> airportMinutes;
        // The notice's clock format; none: the desktop's at each notice (desktopHourCycle).
        std::function<HourCycle()> hourCycle;
    };

    // Keeps the map in `file` ("leave-by.json" in the data folder; none: in memory).
    LeaveBy(Parts parts, std::optional<QString> file);
    ~LeaveBy();

    void setDriveTime(DriveTime driveTime);

    // The leave time of a flight: from the map, else asked (within the request window, outside a
    // back-off), else none. Any thread with an event loop.
    [[nodiscard]] QCoro::Task<std::optional<QDateTime>> leaveByTime(Trip trip, QDateTime now);
    // The leave time from the map alone (the journey view); never asks.
    [[nodiscard]] std::optional<QDateTime> knownLeaveTime(const Trip &trip) const;
    // The kept driving seconds of a trip id.
    [[nodiscard]] std::optional<double> entry(const QString &tripId) const;
    [[nodiscard]] QJsonObject entries() const;

    // The notice pass over `trips`: each sure flight not yet departed whose leave time is from
    // 30 minutes before to 20 minutes after now gets the urgent notice, handed to `post`.
    QCoro::Task<void> post(QList<Trip> trips, QDateTime now, std::function<bool(const Notice &, const QDateTime &)> post);
    // Starts the pass unless one runs (then false); the task is not awaited.
    bool startPass(QList<Trip> trips, QDateTime now, std::function<bool(const Notice &, const QDateTime &)> post);
    // The same with the trips loaded first, inside the pass (the life sweep's road).
    bool startPass(std::function<QCoro::Task<QList<Trip>>(QDateTime now)> trips, QDateTime now,
                   std::function<bool(const Notice &, const QDateTime &)> post);
    [[nodiscard]] bool passRunning() const { return m_passing; }

    // The be-at-airport time of a trip.
    [[nodiscard]] QDateTime beAtAirport(const Trip &trip) const;
    // "Leave for FCO by 9:05" / "About 45 min by car. Be at the airport by 10:00 for LH 1234."
    // (without a number: "… by 10:00."), the times on the computer's clock in the format `hours`
    // says (the locale's for HourCycle::Locale).
    [[nodiscard]] static Notice notice(const Trip &trip, const QDateTime &leave, const QDateTime &beAt, double seconds,
                                       const QLocale &locale = QLocale(), HourCycle hours = HourCycle::Locale);
    // Makes room in a map of more than kMostEntries: departed flights (their day before
    // `now`'s) first, then the earliest; `keep` stays.
    static void makeRoom(QJsonObject &map, const QString &keep, const QDateTime &now);

private:
    QCoro::Task<void> loadAndPost(std::function<QCoro::Task<QList<Trip>>(QDateTime now)> trips, QDateTime now,
                                  std::function<bool(const Notice &, const QDateTime &)> post);
    [[nodiscard]] bool enabled() const;
    [[nodiscard]] QString homeAddress() const;

    Parts m_parts;
    std::unique_ptr<PrivateStore<QJsonObject>> m_store;
    mutable QMutex m_lock; // guards m_retry and m_driveTime
    // What a drive is worked out from: the home address, the routing folder and the geocoder.
    [[nodiscard]] QString driveSetup() const;

    struct Retry {
        QDateTime after;
        qint64 wait = kFirstRetrySeconds;
        QString setup; // the back-off holds while the drive is worked out from the same
    };
    QHash<QString, Retry> m_retry;
    bool m_passing = false;
    QObject m_context;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mivel
