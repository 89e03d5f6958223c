#include "healthstore/liferecordfeed.h"

#include "healthstore/liferecordweather.h"

#include <QCoro/QCoroFuture>

#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace mivel::health {

LifeRecordFeed::LifeRecordFeed(std::shared_ptr<LifeRecord> record, LifeRecordSources sources)
    : m_record(std::move(record))
    , m_sources(std::move(sources))
{
}

bool LifeRecordFeed::weatherDue(const QDateTime &now) const
{
    if (m_weatherDay.isValid() && m_weatherDay == now.toTimeZone(m_record->zone()).date())
        return false;
    return !m_weatherFailed.isValid() || m_weatherFailed.secsTo(now) >= kWeatherRetrySeconds
           || m_weatherFailed > now;
}

void LifeRecordFeed::tell(const std::expected<bool, QString> &written) const
{
    if (!written && m_sources.failed)
        m_sources.failed(written.error());
}

QCoro::Task<void> LifeRecordFeed::run(std::shared_ptr<LifeRecordFeed> feed, QDateTime now)
{
    if (!feed || feed->m_asking)
        co_return;
    feed->m_asking = true;
    // (Each task and future is named before it is awaited: no temporary lives across a suspension.)
    if (feed->m_sources.trips) {
        QCoro::Task<QList<TravelLeg>> gathering = feed->m_sources.trips(now);
        const QList<TravelLeg> legs = co_await std::move(gathering);
        const std::shared_ptr<LifeRecord> record = feed->m_record;
        QFuture<std::expected<bool, QString>> writing =
            QtConcurrent::run([record, legs, now] { return record->recordTrips(legs, now); });
        const std::expected<bool, QString> written = co_await writing;
        feed->tell(written);
    }
    if (feed->m_sources.weatherOn && feed->m_sources.weatherOn() && feed->weatherDue(now)) {
        QCoro::Task<void> weather = feed->recordWeather(now);
        co_await std::move(weather);
    }
    feed->m_asking = false;
}

QCoro::Task<void> LifeRecordFeed::recordWeather(QDateTime now)
{
    if (!m_sources.place || !m_sources.fetch || !m_sources.host) {
        m_weatherFailed = now;
        co_return;
    }
    QCoro::Task<std::optional<Place>> locating = m_sources.place();
    const std::optional<Place> place = co_await std::move(locating);
    if (!place || !std::isfinite(place->latitude) || !std::isfinite(place->longitude)) {
        m_weatherFailed = now;
        co_return;
    }
    // The switch may have gone off while the position was found: nothing is sent then.
    if (!m_sources.weatherOn()) {
        co_return;
    }
    QCoro::Task<std::optional<QByteArray>> fetching =
        m_sources.fetch(weatherHistoryURL(m_sources.host(), place->latitude, place->longitude));
    const std::optional<QByteArray> body = co_await std::move(fetching);
    const std::optional<QList<WeatherDay>> days = body ? readWeatherHistory(*body) : std::nullopt;
    if (!days) {
        m_weatherFailed = now;
        co_return;
    }
    const std::shared_ptr<LifeRecord> record = m_record;
    const QList<WeatherDay> read = *days;
    QFuture<std::expected<bool, QString>> writing =
        QtConcurrent::run([record, read, now] { return record->recordWeather(read, now); });
    const std::expected<bool, QString> written = co_await writing;
    tell(written);
    if (written) {
        m_weatherDay = now.toTimeZone(m_record->zone()).date();
        m_weatherFailed = {};
    } else {
        m_weatherFailed = now;
    }
}

} // namespace mivel::health
