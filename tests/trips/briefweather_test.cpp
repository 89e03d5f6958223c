// The brief's weather: the forecast service's answer read through the trips' reader on the
// place's day with the current conditions, the place search, the loader's choice of place (the
// city first, else the desktop's position, else nothing asked), its kept answers and its wait,
// and the day area's brief carrying what the loader gives.
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "platform/fakedesktopsettings.h"
#include "shell/dayarea.h"
#include "trips/briefweather.h"

#include "support/coro.h"
#include "support/testenv.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::brief;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime berlin(int y, int m, int d, int h, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min), kBerlin); }

// An answer for 1 and 2 May 2026 in Berlin; `current` is the "current" object's text.
QByteArray answer(const char *current, const char *zone = "Europe/Berlin")
{
    return QByteArrayLiteral("{\"timezone\": \"") + zone + QByteArrayLiteral("\", \"current\": ") + current
           + QByteArrayLiteral(", \"daily\": {\"time\": [\"2026-05-01\", \"2026-05-02\"], "
                               "\"temperature_2m_max\": [21.2, 9], \"temperature_2m_min\": [11.5, 2], "
                               "\"precipitation_probability_max\": [40, 90]}}");
}

TEST(BriefWeather, ReadsTheDayAndTheCurrentConditions)
{
    struct Case {
        const char *name;
        QByteArray body;
        QDateTime now;
        std::optional<Weather> weather;
    };
    const QString berlinPlace = QStringLiteral("Berlin");
    const Case cases[] = {
        {"sunny day", answer(R"({"temperature_2m": 12.4, "weather_code": 0, "is_day": 1})"), berlin(2026, 5, 1, 8),
         Weather{berlinPlace, 12, 21, 12, 40, QStringLiteral("sun.max.fill"), QStringLiteral("Sunny")}},
        // halves away from zero; night skies; the next day's figures on the next day
        {"clear night", answer(R"({"temperature_2m": -0.5, "weather_code": 0, "is_day": 0})"), berlin(2026, 5, 2, 5),
         Weather{berlinPlace, -1, 9, 2, 90, QStringLiteral("moon.stars.fill"), QStringLiteral("Clear")}},
        {"thunder", answer(R"({"temperature_2m": 18, "weather_code": 95, "is_day": 1})"), berlin(2026, 5, 1, 8),
         Weather{berlinPlace, 18, 21, 12, 40, QStringLiteral("cloud.bolt.rain.fill"), QStringLiteral("Thunderstorms")}},
        // 00:30 in Berlin is still 30 April in UTC: the place's own day counts, not UTC's
        {"the place's day", answer(R"({"temperature_2m": 12, "weather_code": 61, "is_day": 0})"), berlin(2026, 5, 1, 0, 30),
         Weather{berlinPlace, 12, 21, 12, 40, QStringLiteral("cloud.rain.fill"), QStringLiteral("Rain")}},
        {"a day the answer lacks", answer(R"({"temperature_2m": 12, "weather_code": 0})"), berlin(2026, 5, 4, 8), std::nullopt},
        {"no current temperature", answer(R"({"weather_code": 0})"), berlin(2026, 5, 1, 8), std::nullopt},
        {"a code it doesn't send", answer(R"({"temperature_2m": 12, "weather_code": 42})"), berlin(2026, 5, 1, 8), std::nullopt},
        {"a fractional code", answer(R"({"temperature_2m": 12, "weather_code": 0.5})"), berlin(2026, 5, 1, 8), std::nullopt},
        {"not the weather", answer(R"({"temperature_2m": 240, "weather_code": 0})"), berlin(2026, 5, 1, 8), std::nullopt},
        {"a low above the high",
         QByteArrayLiteral("{\"current\": {\"temperature_2m\": 12, \"weather_code\": 0}, \"daily\": {\"time\": [\"2026-05-01\"], "
                           "\"temperature_2m_max\": [21.2], \"temperature_2m_min\": [22.5]}}"),
         berlin(2026, 5, 1, 8), std::nullopt},
        {"no current part", QByteArrayLiteral("{\"daily\": {}}"), berlin(2026, 5, 1, 8), std::nullopt},
        {"not JSON", QByteArrayLiteral("<html>"), berlin(2026, 5, 1, 8), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readWeather(c.body, c.now, berlinPlace), c.weather) << c.name;
}

TEST(BriefWeather, TheQueryAsksOneDayWithTheCurrentConditions)
{
    const QUrl url = weatherURL(QStringLiteral("https://api.open-meteo.com"), 52.52, 13.41);
    const QUrlQuery query(url);
    EXPECT_EQ(url.host(), QStringLiteral("api.open-meteo.com"));
    EXPECT_EQ(url.path(), QStringLiteral("/v1/forecast"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("forecast_days")), QStringLiteral("1"));
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("forecast_days")).size(), 1);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("current")), QStringLiteral("temperature_2m,weather_code,is_day"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("latitude")), QStringLiteral("52.52"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("timezone")), QStringLiteral("auto"));
    // A city's "&" and "+" stay its own.
    const QUrl search = placeSearchURL(QString::fromLatin1(kPlaceSearchHost), QStringLiteral("Frankfurt & Main+"));
    EXPECT_EQ(search.path(), QStringLiteral("/v1/search"));
    EXPECT_EQ(QUrlQuery(search).queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("Frankfurt & Main+"));
    EXPECT_EQ(QUrlQuery(search).queryItemValue(QStringLiteral("count")), QStringLiteral("1"));
}

TEST(BriefWeather, ThePlaceSearchTakesTheFirstPlace)
{
    struct Case {
        const char *body;
        std::optional<WeatherPlace> place;
    };
    const Case cases[] = {
        {R"({"results": [{"name": "Berlin", "latitude": 52.52, "longitude": 13.41}, {"latitude": 1, "longitude": 2}]})",
         WeatherPlace{52.52, 13.41}},
        {R"({"generationtime_ms": 0.3})", std::nullopt},
        {R"({"results": []})", std::nullopt},
        {R"({"results": [{"latitude": "52.5", "longitude": 13.4}]})", std::nullopt},
        {R"({"results": [{"latitude": 95, "longitude": 13.4}]})", std::nullopt},
        {R"({"results": [{"latitude": 52.5}]})", std::nullopt},
        {R"([1, 2])", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readPlaceSearch(QByteArray(c.body)), c.place) << c.body;
}

// A forecast service answering by path, counting what it was asked.
struct CannedService {
    QList<QUrl> asked;
    std::optional<QByteArray> forecast = answer(R"({"temperature_2m": 12.4, "weather_code": 0, "is_day": 1})");
    std::optional<QByteArray> search =
        QByteArrayLiteral(R"({"results": [{"name": "Berlin", "latitude": 52.52, "longitude": 13.41}]})");
    std::chrono::milliseconds delay{0};

    TripAutopilot::ForecastFetch fetch()
    {
        return [this](QUrl url) -> QCoro::Task<std::optional<QByteArray>> {
            asked.append(url);
            if (delay.count() > 0) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(delay);
                co_await qCoro(&timer).waitForTimeout();
            }
            std::optional<QByteArray> body = url.path() == QLatin1String("/v1/search") ? search : forecast;
            co_return body;
        };
    }
};

WeatherSource::Reach reachOf(CannedService &service, QString *city, std::optional<GeoFix> *fix)
{
    WeatherSource::Reach reach;
    reach.city = [city] { return *city; };
    reach.host = [] { return QStringLiteral("https://forecast.example"); };
    reach.fetch = service.fetch();
    reach.position = [fix]() -> QCoro::Task<std::optional<GeoFix>> {
        std::optional<GeoFix> known = *fix;
        co_return known;
    };
    return reach;
}

TEST(BriefWeatherSource, TheCityComesFirstThenThePositionElseNothingIsAsked)
{
    CannedService service;
    QString city = QStringLiteral("  Berlin ");
    std::optional<GeoFix> fix = GeoFix{48.14, 11.58, 1000, {}};
    const QDateTime now = berlin(2026, 5, 1, 8);

    // The city: found, then its forecast, the place named as typed.
    WeatherSource byCity(reachOf(service, &city, &fix));
    const std::optional<Weather> there = test::await(byCity.current(now));
    ASSERT_TRUE(there);
    EXPECT_EQ(there->place, QStringLiteral("Berlin"));
    EXPECT_EQ(there->now, 12);
    ASSERT_EQ(service.asked.size(), 2);
    EXPECT_EQ(service.asked[0].host(), QStringLiteral("geocoding-api.open-meteo.com"));
    EXPECT_EQ(QUrlQuery(service.asked[0]).queryItemValue(QStringLiteral("name")), QStringLiteral("Berlin"));
    EXPECT_EQ(service.asked[1].host(), QStringLiteral("forecast.example"));
    EXPECT_EQ(QUrlQuery(service.asked[1]).queryItemValue(QStringLiteral("latitude")), QStringLiteral("52.52"));

    // No city: the desktop's position, named after the nearest airport's city.
    service.asked.clear();
    city.clear();
    WeatherSource here(reachOf(service, &city, &fix));
    const std::optional<Weather> local = test::await(here.current(now));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->place, QStringLiteral("Munich"));
    ASSERT_EQ(service.asked.size(), 1);
    EXPECT_EQ(QUrlQuery(service.asked[0]).queryItemValue(QStringLiteral("latitude")), QStringLiteral("48.14"));

    // No position either: nothing is asked and there is no weather.
    service.asked.clear();
    fix.reset();
    WeatherSource nowhere(reachOf(service, &city, &fix));
    EXPECT_FALSE(test::await(nowhere.current(now)));
    EXPECT_TRUE(service.asked.isEmpty());

    // A city the search doesn't know gives none, with no forecast asked.
    service.search = QByteArrayLiteral(R"({"results": []})");
    city = QStringLiteral("Atlantis");
    WeatherSource unknown(reachOf(service, &city, &fix));
    EXPECT_FALSE(test::await(unknown.current(now)));
    EXPECT_EQ(service.asked.size(), 1);
}

TEST(BriefWeatherSource, NamesThePlaceByTheCityElseTheFixElseTheNearestAirportWithinFiftyKilometres)
{
    struct Case {
        const char *name;
        QString city;
        GeoFix fix;
        QString place;
    };
    const Case cases[] = {
        {"the city set wins over the fix's words", QStringLiteral("Hamburg"),
         GeoFix{52.52, 13.41, 1000, {}, QStringLiteral("Potsdam")}, QStringLiteral("Hamburg")},
        {"the location service's words", {}, GeoFix{52.52, 13.41, 1000, {}, QStringLiteral("Potsdam")},
         QStringLiteral("Potsdam")},
        {"central Berlin, 20 km from its airport", {}, GeoFix{52.52, 13.41, 1000, {}}, QStringLiteral("Berlin")},
        {"the North Sea, no airport near", {}, GeoFix{55.5, 4.0, 1000, {}}, QString()},
        {"the Atlantic", {}, GeoFix{40.0, -40.0, 1000, {}}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CannedService service;
        QString city = c.city;
        std::optional<GeoFix> fix = c.fix;
        WeatherSource source(reachOf(service, &city, &fix));
        const std::optional<Weather> weather = test::await(source.current(berlin(2026, 5, 1, 8)));
        ASSERT_TRUE(weather);
        EXPECT_EQ(weather->place, c.place);
    }
}

TEST(BriefWeatherSource, KeepsAnAnswerHalfAnHourAndAFailureFiveMinutes)
{
    CannedService service;
    QString city;
    std::optional<GeoFix> fix = GeoFix{52.52, 13.41, 1000, {}};
    const QDateTime now = berlin(2026, 5, 1, 8);
    WeatherSource source(reachOf(service, &city, &fix));

    ASSERT_TRUE(test::await(source.current(now)));
    ASSERT_TRUE(test::await(source.current(now.addSecs(1799))));
    EXPECT_EQ(service.asked.size(), 1);
    ASSERT_TRUE(test::await(source.current(now.addSecs(1800))));
    EXPECT_EQ(service.asked.size(), 2);

    // A city typed meanwhile is asked at once.
    city = QStringLiteral("Berlin");
    ASSERT_TRUE(test::await(source.current(now.addSecs(1801))));
    EXPECT_EQ(service.asked.size(), 4);

    // No network: none, asked again after five minutes, not before.
    service.asked.clear();
    service.forecast.reset();
    const QDateTime later = now.addSecs(7200);
    EXPECT_FALSE(test::await(source.current(later)));
    EXPECT_FALSE(test::await(source.current(later.addSecs(299))));
    EXPECT_EQ(service.asked.size(), 2);
    service.forecast = answer(R"({"temperature_2m": 12.4, "weather_code": 3})");
    const std::optional<Weather> back = test::await(source.current(later.addSecs(300)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->summary, QStringLiteral("Cloudy"));
}

TEST(BriefWeatherSource, ASlowAnswerIsLeftForTheNextBrief)
{
    CannedService service;
    service.delay = std::chrono::milliseconds(400);
    QString city;
    std::optional<GeoFix> fix = GeoFix{52.52, 13.41, 1000, {}};
    const QDateTime now = berlin(2026, 5, 1, 8);
    WeatherSource source(reachOf(service, &city, &fix), std::chrono::milliseconds(50));

    EXPECT_FALSE(test::await(source.current(now)));
    // A second brief while the fetch runs waits for the same one.
    EXPECT_FALSE(test::await(source.current(now.addSecs(1))));
    EXPECT_EQ(service.asked.size(), 1);
    QTimer done;
    done.setSingleShot(true);
    done.start(600);
    test::await([&]() -> QCoro::Task<void> { co_await qCoro(&done).waitForTimeout(); }());
    const std::optional<Weather> kept = test::await(source.current(now.addSecs(2)));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->high, 21);
    EXPECT_EQ(service.asked.size(), 1);
}

TEST(DayAreaBrief, CarriesTheWeatherItIsHanded)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    FakeDesktopSettings desktop;
    UndoJournal journal(std::nullopt);
    DayArea area(settings, desktop, journal, day::TodayLoaders{});
    const QDateTime now = berlin(2026, 5, 1, 8);

    EXPECT_FALSE(test::await(area.buildBrief(now)).weather);

    CannedService service;
    QString city = QStringLiteral("Berlin");
    std::optional<GeoFix> fix;
    auto weather = std::make_shared<WeatherSource>(reachOf(service, &city, &fix));
    area.useWeather([weather](QDateTime at) { return weather->current(at); });
    const Brief brief = test::await(area.buildBrief(now));
    ASSERT_TRUE(brief.weather);
    EXPECT_EQ(*brief.weather, (Weather{QStringLiteral("Berlin"), 12, 21, 12, 40, QStringLiteral("sun.max.fill"), QStringLiteral("Sunny")}));
    area.shutDown();
}

} // namespace
