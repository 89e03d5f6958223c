#pragma once

// The weather of the last days at a place, from the forecast service: one GET of its daily query
// with the past week ("/v1/forecast?latitude=..&longitude=..&daily=temperature_2m_max,
// precipitation_sum&past_days=7&forecast_days=1&timezone=auto"), the position rounded to two
// decimals (about a kilometre). The answer: {"daily": {"time": ["2026-03-05", ...],
// "temperature_2m_max": [..], "precipitation_sum": [..]}}; a value that isn't a finite number
// (null for a day the service has no reading of) leaves that number out of its day. Pure.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace mivel::health {

// One past day's weather as the weather source gives it: the day's highest outdoor temperature
// (°C) and its precipitation sum (mm), either none when the source didn't say.
struct WeatherDay {
    QDate day;
    std::optional<double> high;
    std::optional<double> rainMM;
    bool operator==(const WeatherDay &) const = default;
};

// The query of the last seven days' highs and rain at a place, from `host` (an https address).
[[nodiscard]] QUrl weatherHistoryURL(const QString &host, double latitude, double longitude);
// The days of such an answer; none when the body is no such answer (no "daily" object, the
// three lists missing or of different lengths, a day that isn't "yyyy-MM-dd").
[[nodiscard]] std::optional<QList<WeatherDay>> readWeatherHistory(const QByteArray &body);

} // namespace mivel::health
