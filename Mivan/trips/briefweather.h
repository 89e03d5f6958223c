#pragma once

// The brief's weather: today's forecast at the place of the setting "pro.briefCity" (found by
// the forecast service's place search) or, when it is empty, where the desktop's location
// service says the computer is. The weather's place is named by the city the user set; else by
// the location service's description of the fix; else by the city of the nearest airport of the
// app's table within `kNamedCityKilometres`; else it has no name. No place, no network or an
// answer that can't be read gives no weather: the brief then has none, never a stand-in.
//
// The forecast is the trips' daily query (`TripAutopilot::forecastURL`, one day) with the
// current conditions added ("current=temperature_2m,weather_code,is_day"); its days are read by
// the trips' reader (`TripAutopilot::readForecast`) on the place's own calendar day (the answer's
// "timezone"), and the current part gives the temperature now, the summary and the symbol:
//
//   {"timezone": "Europe/Berlin",
//    "current": {"temperature_2m": 12.4, "weather_code": 0, "is_day": 1},
//    "daily": {"time": ["2026-05-01"], "temperature_2m_max": [21.2], "temperature_2m_min": [11.8],
//              "precipitation_probability_max": [40]}}
//
// The place search: GET <host>/v1/search?name=<city>&count=1&format=json, answered by
// {"results": [{"name": "Berlin", "latitude": 52.52, "longitude": 13.41, …}]}.

#include "brief/dailybrief.h"
#include "platform/locationsource.h"
#include "trips/tripautopilot.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mivel::brief {

// A position's place is named by the city of the nearest airport of the app's table only when
// that airport lies this close.
inline constexpr double kNamedCityKilometres = 50;

// The forecast service's place search, beside its forecast host.
inline constexpr auto kPlaceSearchHost = "https://geocoding-api.open-meteo.com";

// The forecast query for one day at a point, with the current conditions.
[[nodiscard]] QUrl weatherURL(const QString &host, double latitude, double longitude);
// The place search for `city` (its text percent-encoded as it stands).
[[nodiscard]] QUrl placeSearchURL(const QString &host, const QString &city);

struct WeatherPlace {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const WeatherPlace &) const = default;
};
// The first place of a search's answer; none for anything else (no results, a coordinate
// missing, not a number or out of range).
[[nodiscard]] std::optional<WeatherPlace> readPlaceSearch(const QByteArray &body);

// A weather code of the forecast service (WMO 4677's subset) in words and as a symbol name;
// `day`: the sun is up (clear and mostly clear skies differ by it). None for a code it doesn't
// send.
struct Condition {
    QString summary; // "Sunny", "Partly cloudy", "Rain", "Thunderstorms"
    QString symbol;  // "sun.max.fill", "cloud.sun.fill", "cloud.rain.fill", "cloud.bolt.rain.fill"
    bool operator==(const Condition &) const = default;
};
[[nodiscard]] std::optional<Condition> weatherCondition(int code, bool day);

// The weather of the day of `now` at the place named `place` (may be empty); none unless the
// answer has the day's low and high and a current temperature and weather code. Degrees are
// rounded, halves away from zero.
[[nodiscard]] std::optional<Weather> readWeather(const QByteArray &body, const QDateTime &now, const QString &place);

// The loader the day area hands the brief. One answer is kept for 30 minutes (a failed one for
// 5, so a brief built soon after asks again a little later); the brief waits for a fresh one at
// most `kWait`, and a fetch that takes longer fills the kept answer for the next brief. Calls
// come from the main thread.
class WeatherSource
{
public:
    struct Reach {
        std::function<QString()> city;      // "pro.briefCity", white space trimmed; empty: here
        std::function<QString()> host;      // the forecast host ("trips.forecastHost")
        TripAutopilot::ForecastFetch fetch; // one GET; none: no weather
        std::function<QCoro::Task<std::optional<GeoFix>>()> position; // none: no position
        QString searchHost = QString::fromLatin1(kPlaceSearchHost);
    };
    static constexpr std::chrono::seconds kKeep{1800};
    static constexpr std::chrono::seconds kKeepFailed{300};
    static constexpr std::chrono::milliseconds kWait{8000};

    explicit WeatherSource(Reach reach, std::chrono::milliseconds wait = kWait);

    // The weather now (none: not known).
    [[nodiscard]] QCoro::Task<std::optional<Weather>> current(QDateTime now);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace mivel::brief
