#pragma once

// The destination's weather for a packing list: the forecast service's daily query
// ("/v1/forecast") and the reading of its answer over the trip's days.
//
// The answer: {"daily": {"time": ["2026-05-01", ...], "temperature_2m_max": [..],
// "temperature_2m_min": [..], "precipitation_probability_max": [..]}}; values that are not
// numbers are skipped.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <optional>

namespace mivel::TripAutopilot {

struct Forecast {
    double low = 0;  // lowest daily minimum, °C
    double high = 0; // highest daily maximum, °C
    int rain = 0;    // highest daily chance of rain, percent
    QString summary; // "12–19°C, maybe some rain"
    bool operator==(const Forecast &) const = default;
};

// The service's usual address, used when the setting "trips.forecastHost" holds no https address.
inline constexpr auto kForecastHost = "https://api.open-meteo.com";

// `host` + "/v1/forecast?latitude=..&longitude=..&daily=..&forecast_days=16&timezone=auto".
[[nodiscard]] QUrl forecastURL(const QString &host, double latitude, double longitude);
// The weather of the days from `departure` to `lastDay` (as days in `zone`); none when the body
// is not such an answer or holds no low and high for those days.
[[nodiscard]] std::optional<Forecast> readForecast(const QByteArray &body, const QDateTime &departure,
                                                   const QDateTime &lastDay, const QTimeZone &zone);
// "12–19°C" and ", rain likely" (50 or more) or ", maybe some rain" (25 to 49).
[[nodiscard]] QString forecastSummary(double low, double high, int rain);

} // namespace mivel::TripAutopilot
