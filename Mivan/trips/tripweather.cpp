#include "trips/tripweather.h"

#include "app/dailyforecast.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace mivel::TripAutopilot {

QUrl forecastURL(const QString &host, double latitude, double longitude)
{
    QUrl url(host);
    url.setPath(QStringLiteral("/v1/forecast"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("latitude"), QString::asprintf("%.2f", latitude));
    query.addQueryItem(QStringLiteral("longitude"), QString::asprintf("%.2f", longitude));
    query.addQueryItem(QStringLiteral("daily"),
                       QStringLiteral("temperature_2m_max,temperature_2m_min,precipitation_probability_max"));
    query.addQueryItem(QStringLiteral("forecast_days"), QStringLiteral("16"));
    query.addQueryItem(QStringLiteral("timezone"), QStringLiteral("auto"));
    url.setQuery(query);
    return url;
}

QString forecastSummary(double low, double high, int rain)
{
    // std::round rounds halves away from zero.
    QString text = QStringLiteral("%1–%2°C").arg(qint64(std::round(low))).arg(qint64(std::round(high)));
    if (rain >= 50)
        text += QStringLiteral(", rain likely");
    else if (rain >= 25)
        text += QStringLiteral(", maybe some rain");
    return text;
}

std::optional<Forecast> readForecast(const QByteArray &body, const QDateTime &departure, const QDateTime &lastDay,
                                     const QTimeZone &zone)
{
    const std::optional<DailyColumns> daily = dailyColumns(
        body, {QLatin1StringView("time"), QLatin1StringView("temperature_2m_max"), QLatin1StringView("temperature_2m_min")});
    if (!daily)
        return std::nullopt;
    const QJsonArray &timeList = daily->columns[0];
    for (const QJsonValue &t : timeList)
        if (!t.isString())
            return std::nullopt;
    const QJsonArray &highList = daily->columns[1];
    const QJsonArray &lowList = daily->columns[2];
    const QJsonValue rains = daily->daily.value(QLatin1String("precipitation_probability_max"));
    const QJsonArray rainList = rains.isArray() ? rains.toArray() : QJsonArray();

    const QTimeZone in = zone.isValid() ? zone : QTimeZone::utc();
    const QString first = departure.toTimeZone(in).date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString last = lastDay.toTimeZone(in).date().toString(QStringLiteral("yyyy-MM-dd"));
    std::optional<double> low;
    std::optional<double> high;
    std::optional<int> rain;
    for (qsizetype i = 0; i < timeList.size(); ++i) {
        const QString day = timeList.at(i).toString();
        if (day < first || day > last)
            continue;
        if (i < highList.size() && highList.at(i).isDouble()) {
            const double v = highList.at(i).toDouble();
            if (std::isfinite(v))
                high = high ? std::max(*high, v) : v;
        }
        if (i < lowList.size() && lowList.at(i).isDouble()) {
            const double v = lowList.at(i).toDouble();
            if (std::isfinite(v))
                low = low ? std::min(*low, v) : v;
        }
        if (i < rainList.size() && rainList.at(i).isDouble()) {
            const double v = rainList.at(i).toDouble();
            // A chance is a percentage; anything outside is kept within 0 and 100.
            if (std::isfinite(v)) {
                const int chance = int(std::clamp(v, 0.0, 100.0));
                rain = rain ? std::max(*rain, chance) : chance;
            }
        }
    }
    if (!low || !high)
        return std::nullopt;
    // Temperatures beyond any weather on Earth are not a forecast.
    if (std::abs(*low) > 100 || std::abs(*high) > 100)
        return std::nullopt;
    Forecast forecast;
    forecast.low = *low;
    forecast.high = *high;
    forecast.rain = rain.value_or(0);
    forecast.summary = forecastSummary(forecast.low, forecast.high, forecast.rain);
    return forecast;
}

} // namespace mivel::TripAutopilot
