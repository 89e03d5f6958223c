#include "trips/briefweather.h"

#include "trips/airports.h"
#include "trips/tripweather.h"

#include <QCoro/QCoroSignal>
#include <QFuture>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QTimeZone>
#include <QUrlQuery>

#include <cmath>

namespace mivel::brief {

QUrl weatherURL(const QString &host, double latitude, double longitude)
{
    QUrl url = TripAutopilot::forecastURL(host, latitude, longitude);
    QUrlQuery query(url);
    query.removeQueryItem(QStringLiteral("forecast_days"));
    query.addQueryItem(QStringLiteral("forecast_days"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("current"), QStringLiteral("temperature_2m,weather_code,is_day"));
    url.setQuery(query);
    return url;
}

QUrl placeSearchURL(const QString &host, const QString &city)
{
    QUrl url(host);
    url.setPath(QStringLiteral("/v1/search"));
    // Every byte but the unreserved ones encoded ("+" and "&" of a name included).
    url.setQuery(QStringLiteral("name=") + QString::fromLatin1(QUrl::toPercentEncoding(city))
                     + QStringLiteral("&count=1&format=json"),
                 QUrl::StrictMode);
    return url;
}

namespace {

std::optional<double> finiteNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

int roundedDegrees(double value) { return int(std::round(value)); }

} // namespace

std::optional<WeatherPlace> readPlaceSearch(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue results = document.object().value(QLatin1String("results"));
    if (!results.isArray() || results.toArray().isEmpty() || !results.toArray().first().isObject())
        return std::nullopt;
    const QJsonObject first = results.toArray().first().toObject();
    const std::optional<double> latitude = finiteNumber(first.value(QLatin1String("latitude")));
    const std::optional<double> longitude = finiteNumber(first.value(QLatin1String("longitude")));
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180)
        return std::nullopt;
    return WeatherPlace{*latitude, *longitude};
}

std::optional<Condition> weatherCondition(int code, bool day)
{
    auto both = [](const char *summary, const char *symbol) {
        return Condition{QString::fromUtf8(summary), QString::fromLatin1(symbol)};
    };
    switch (code) {
    case 0: return day ? both("Sunny", "sun.max.fill") : both("Clear", "moon.stars.fill");
    case 1: return day ? both("Mostly sunny", "cloud.sun.fill") : both("Mostly clear", "cloud.moon.fill");
    case 2: return day ? both("Partly cloudy", "cloud.sun.fill") : both("Partly cloudy", "cloud.moon.fill");
    case 3: return both("Cloudy", "cloud.fill");
    case 45:
    case 48: return both("Fog", "cloud.fog.fill");
    case 51:
    case 53:
    case 55: return both("Drizzle", "cloud.drizzle.fill");
    case 56:
    case 57: return both("Freezing drizzle", "cloud.sleet.fill");
    case 61:
    case 63: return both("Rain", "cloud.rain.fill");
    case 65: return both("Heavy rain", "cloud.heavyrain.fill");
    case 66:
    case 67: return both("Freezing rain", "cloud.sleet.fill");
    case 71:
    case 73:
    case 75:
    case 77: return both("Snow", "cloud.snow.fill");
    case 80:
    case 81: return both("Showers", "cloud.rain.fill");
    case 82: return both("Heavy showers", "cloud.heavyrain.fill");
    case 85:
    case 86: return both("Snow showers", "cloud.snow.fill");
    case 95:
    case 96:
    case 99: return both("Thunderstorms", "cloud.bolt.rain.fill");
    default: return std::nullopt;
    }
}

std::optional<Weather> readWeather(const QByteArray &body, const QDateTime &now, const QString &place)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject answer = document.object();
    // The day is the place's own ("timezone": "auto" gives its days); an unknown zone, the computer's.
    QTimeZone zone(answer.value(QLatin1String("timezone")).toString().toLatin1());
    if (!zone.isValid())
        zone = QTimeZone::systemTimeZone();
    const std::optional<TripAutopilot::Forecast> day = TripAutopilot::readForecast(body, now, now, zone);
    // A day whose lowest is above its highest is no forecast.
    if (!day || day->low > day->high)
        return std::nullopt;
    const QJsonObject current = answer.value(QLatin1String("current")).toObject();
    const std::optional<double> temperature = finiteNumber(current.value(QLatin1String("temperature_2m")));
    const std::optional<double> code = finiteNumber(current.value(QLatin1String("weather_code")));
    if (!temperature || std::abs(*temperature) > 100 || !code || *code != std::floor(*code) || std::abs(*code) > 1000)
        return std::nullopt;
    const QJsonValue isDay = current.value(QLatin1String("is_day"));
    const std::optional<Condition> condition = weatherCondition(int(*code), !isDay.isDouble() || isDay.toDouble() != 0);
    if (!condition)
        return std::nullopt;
    Weather weather;
    weather.place = place;
    weather.now = roundedDegrees(*temperature);
    weather.high = roundedDegrees(day->high);
    weather.low = roundedDegrees(day->low);
    weather.rain = day->rain;
    weather.symbol = condition->symbol;
    weather.summary = condition->summary;
    return weather;
}

struct WeatherSource::State {
    Reach reach;
    std::chrono::milliseconds wait;
    // The kept answer and what it was asked for.
    bool have = false;
    QString key;
    std::optional<Weather> weather;
    QDateTime at;
    // The fetch under way, for the city `runningKey`.
    std::optional<QFuture<std::optional<Weather>>> running;
    QString runningKey;
};

namespace {

QCoro::Task<std::optional<Weather>> fetchWeather(WeatherSource::Reach reach, QString city, QDateTime now)
{
    if (!reach.fetch || !reach.host)
        co_return std::nullopt;
    double latitude = 0;
    double longitude = 0;
    QString placeName = city;
    if (!city.isEmpty()) {
        const QUrl search = placeSearchURL(reach.searchHost, city);
        QCoro::Task<std::optional<QByteArray>> asking = reach.fetch(search);
        const std::optional<QByteArray> found = co_await std::move(asking);
        const std::optional<WeatherPlace> place = found ? readPlaceSearch(*found) : std::nullopt;
        if (!place)
            co_return std::nullopt;
        latitude = place->latitude;
        longitude = place->longitude;
    } else {
        if (!reach.position)
            co_return std::nullopt;
        QCoro::Task<std::optional<GeoFix>> locating = reach.position();
        const std::optional<GeoFix> fix = co_await std::move(locating);
        if (!fix)
            co_return std::nullopt;
        latitude = fix->latitude;
        longitude = fix->longitude;
        placeName = !fix->description.isEmpty() ? fix->description
                                                : nearestCity(latitude, longitude, kNamedCityKilometres);
    }
    const QUrl url = weatherURL(reach.host(), latitude, longitude);
    QCoro::Task<std::optional<QByteArray>> fetching = reach.fetch(url);
    const std::optional<QByteArray> body = co_await std::move(fetching);
    if (!body)
        co_return std::nullopt;
    std::optional<Weather> weather = readWeather(*body, now, placeName);
    co_return weather;
}

} // namespace

WeatherSource::WeatherSource(Reach reach, std::chrono::milliseconds wait)
    : m_state(std::make_shared<State>())
{
    m_state->reach = std::move(reach);
    m_state->wait = wait;
}

namespace {

QCoro::Task<void> runFetch(std::shared_ptr<WeatherSource::Reach> reach, QString city, QDateTime now,
                           std::shared_ptr<QPromise<std::optional<Weather>>> promise,
                           std::function<void(std::optional<Weather>)> keep)
{
    QCoro::Task<std::optional<Weather>> fetching = fetchWeather(*reach, city, now);
    std::optional<Weather> weather = co_await std::move(fetching);
    keep(weather);
    promise->addResult(std::move(weather));
    promise->finish();
}

} // namespace

QCoro::Task<std::optional<Weather>> WeatherSource::current(QDateTime now)
{
    std::shared_ptr<State> state = m_state;
    const QString city = state->reach.city ? state->reach.city().trimmed() : QString();
    if (state->have && state->key == city && state->at.isValid()) {
        const qint64 age = state->at.secsTo(now);
        const qint64 keep = state->weather ? kKeep.count() : kKeepFailed.count();
        if (age >= 0 && age < keep) {
            std::optional<Weather> kept = state->weather;
            co_return kept;
        }
    }
    if (!state->running || state->running->isFinished() || state->runningKey != city) {
        auto promise = std::make_shared<QPromise<std::optional<Weather>>>();
        promise->start();
        state->running = promise->future();
        state->runningKey = city;
        auto reach = std::make_shared<Reach>(state->reach);
        std::weak_ptr<State> weak = state;
        auto keep = [weak, city, now](std::optional<Weather> weather) {
            if (const std::shared_ptr<State> alive = weak.lock()) {
                alive->have = true;
                alive->key = city;
                alive->weather = std::move(weather);
                alive->at = now;
            }
        };
        (void)runFetch(std::move(reach), city, now, std::move(promise), std::move(keep));
    }
    QFuture<std::optional<Weather>> future = *state->running;
    if (!future.isFinished()) {
        QFutureWatcher<std::optional<Weather>> watcher;
        watcher.setFuture(future);
        co_await qCoro(&watcher, &QFutureWatcherBase::finished, state->wait);
    }
    if (!future.isFinished() || future.resultCount() == 0)
        co_return std::nullopt;
    std::optional<Weather> weather = future.result();
    co_return weather;
}

} // namespace mivel::brief
