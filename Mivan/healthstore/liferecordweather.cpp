#include "healthstore/liferecordweather.h"

#include "app/dailyforecast.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

#include <cmath>

namespace mivel::health {
namespace {

std::optional<double> numberAt(const QJsonArray &list, qsizetype i)
{
    const QJsonValue value = list.at(i);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

} // namespace

QUrl weatherHistoryURL(const QString &host, double latitude, double longitude)
{
    QUrl url(host);
    url.setPath(QStringLiteral("/v1/forecast"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("latitude"), QString::asprintf("%.2f", latitude));
    query.addQueryItem(QStringLiteral("longitude"), QString::asprintf("%.2f", longitude));
    query.addQueryItem(QStringLiteral("daily"), QStringLiteral("temperature_2m_max,precipitation_sum"));
    query.addQueryItem(QStringLiteral("past_days"), QStringLiteral("7"));
    query.addQueryItem(QStringLiteral("forecast_days"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("timezone"), QStringLiteral("auto"));
    url.setQuery(query);
    return url;
}

std::optional<QList<WeatherDay>> readWeatherHistory(const QByteArray &body)
{
    const std::optional<DailyColumns> daily =
        dailyColumns(body, {QLatin1StringView("time"), QLatin1StringView("temperature_2m_max"), QLatin1StringView("precipitation_sum")});
    if (!daily)
        return std::nullopt;
    const QJsonArray &timeList = daily->columns[0];
    const QJsonArray &highList = daily->columns[1];
    const QJsonArray &rainList = daily->columns[2];
    if (highList.size() != timeList.size() || rainList.size() != timeList.size())
        return std::nullopt;
    QList<WeatherDay> days;
    days.reserve(timeList.size());
    for (qsizetype i = 0; i < timeList.size(); ++i) {
        const QString text = timeList.at(i).toString();
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (text.size() != 10 || !day.isValid())
            return std::nullopt;
        days.append(WeatherDay{day, numberAt(highList, i), numberAt(rainList, i)});
    }
    return days;
}

} // namespace mivel::health
