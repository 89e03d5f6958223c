#pragma once

// What feeds the life record from outside the health store: the trips that have left (their
// travel days and zone shifts) and the weather of the last days where the user is.
//
// The weather (liferecordweather.h) is asked only while the user's switch for it is on, at most
// once a day after an answer was recorded and 30 minutes after a failed try.

#include "healthstore/liferecord.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace mivel::health {

inline constexpr qint64 kWeatherRetrySeconds = 1800;

// Where the computer is, roughly.
struct Place {
    double latitude = 0;
    double longitude = 0;
};

struct LifeRecordSources {
    // The journeys kept in the trip stores (the root's: from the calendar, mail and documents).
    std::function<QCoro::Task<QList<TravelLeg>>(QDateTime now)> trips;
    // The user's switch for the weather where they are; the forecast service's address; the
    // position (none: no fix, or not allowed); the GET (none on any failure).
    std::function<bool()> weatherOn;
    std::function<QString()> host;
    std::function<QCoro::Task<std::optional<Place>>()> place;
    std::function<QCoro::Task<std::optional<QByteArray>>(QUrl url)> fetch;
    // Told a write of the record that failed (the root logs it and tells the user).
    std::function<void(const QString &error)> failed;
};

class LifeRecordFeed
{
public:
    LifeRecordFeed(std::shared_ptr<LifeRecord> record, LifeRecordSources sources);

    // One pass at `now`: the travel days of the trips that have left, then the weather when it is
    // due; the feed lives while the pass runs. The record is written off the main thread. Main
    // thread; a pass asked for while one runs does nothing.
    static QCoro::Task<void> run(std::shared_ptr<LifeRecordFeed> feed, QDateTime now);

    // Whether the weather would be asked at `now` (its switch aside).
    [[nodiscard]] bool weatherDue(const QDateTime &now) const;

private:
    QCoro::Task<void> recordWeather(QDateTime now);
    void tell(const std::expected<bool, QString> &written) const;

    std::shared_ptr<LifeRecord> m_record;
    LifeRecordSources m_sources;
    QDate m_weatherDay;         // the day (the record's zone) the weather was last recorded
    QDateTime m_weatherFailed;  // the last try that got nothing
    bool m_asking = false;
};

} // namespace mivel::health
