// The life record's feeders: the forecast service's past week read into days, the feed that asks
// it only while its switch is on and at most once a day (30 minutes after a failure), the
// travel days handed in each pass, and one whole round through a loopback TLS server speaking
// the service's answer over the trips' forecast fetch.
#include "healthstore/liferecordfeed.h"

#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"
#include "trips/tripforecast.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QUrlQuery>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime at(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), kBerlin);
}

const QByteArray kWeek = R"({"latitude": 52.52, "longitude": 13.42, "timezone": "Europe/Berlin",
    "daily_units": {"time": "iso8601", "temperature_2m_max": "°C", "precipitation_sum": "mm"},
    "daily": {"time": ["2026-03-05", "2026-03-06", "2026-03-07", "2026-03-08", "2026-03-09", "2026-03-10",
                       "2026-03-11", "2026-03-12"],
              "temperature_2m_max": [7.9, 9.4, null, 11.2, 12.0, 10.1, 8.8, 13.5],
              "precipitation_sum": [0.0, 4.2, 1.1, null, 0.3, 0.0, 12.6, 0.0]}})";

} // namespace

TEST(LifeWeather, ReadsThePastWeekAndRefusesWhatIsNoAnswer)
{
    const std::optional<QList<WeatherDay>> days = readWeatherHistory(kWeek);
    ASSERT_TRUE(days);
    ASSERT_EQ(days->size(), 8);
    EXPECT_EQ(days->at(0), (WeatherDay{QDate(2026, 3, 5), 7.9, 0.0}));
    EXPECT_EQ(days->at(2), (WeatherDay{QDate(2026, 3, 7), std::nullopt, 1.1})) << "null: that number is unknown";
    EXPECT_EQ(days->at(3), (WeatherDay{QDate(2026, 3, 8), 11.2, std::nullopt}));

    for (const QByteArray body : {QByteArray("not json"), QByteArray("[]"), QByteArray(R"({"daily": []})"),
                                  QByteArray(R"({"daily": {"time": ["2026-03-05"], "temperature_2m_max": [1]}})"),
                                  QByteArray(R"({"daily": {"time": ["2026-03-05", "2026-03-06"], "temperature_2m_max": [1],
                                                "precipitation_sum": [1, 2]}})"),
                                  QByteArray(R"({"daily": {"time": ["2026-02-30"], "temperature_2m_max": [1], "precipitation_sum": [1]}})"),
                                  QByteArray(R"({"daily": {"time": ["2026-3-5"], "temperature_2m_max": [1], "precipitation_sum": [1]}})"),
                                  QByteArray(R"({"daily": {"time": [20260305], "temperature_2m_max": [1], "precipitation_sum": [1]}})")})
        EXPECT_FALSE(readWeatherHistory(body)) << body.constData();
    // Texts and Booleans are no numbers.
    const auto odd = readWeatherHistory(
        R"({"daily": {"time": ["2026-03-05"], "temperature_2m_max": ["7"], "precipitation_sum": [true]}})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->at(0), (WeatherDay{QDate(2026, 3, 5), std::nullopt, std::nullopt}));

    const QUrl url = weatherHistoryURL(QStringLiteral("https://api.open-meteo.com"), 52.520008, 13.404954);
    EXPECT_EQ(url.toString(), QStringLiteral("https://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.40"
                                             "&daily=temperature_2m_max,precipitation_sum&past_days=7&forecast_days=1"
                                             "&timezone=auto"));
}

namespace {

struct FakeWeather {
    bool on = false;
    int placesAsked = 0;
    QList<QUrl> asked;
    std::optional<QByteArray> answer = kWeek;
    std::optional<Place> place = Place{52.5200, 13.4062};
    QList<TravelLeg> legs;
    int tripsAsked = 0;

    LifeRecordSources sources()
    {
        LifeRecordSources s;
        s.trips = [this](QDateTime) -> QCoro::Task<QList<TravelLeg>> {
            ++tripsAsked;
            QList<TravelLeg> copy = legs;
            co_return copy;
        };
        s.weatherOn = [this] { return on; };
        s.host = [] { return QStringLiteral("https://forecast.test"); };
        s.place = [this]() -> QCoro::Task<std::optional<Place>> {
            ++placesAsked;
            std::optional<Place> copy = place;
            co_return copy;
        };
        s.fetch = [this](QUrl url) -> QCoro::Task<std::optional<QByteArray>> {
            asked << url;
            std::optional<QByteArray> copy = answer;
            co_return copy;
        };
        return s;
    }
};

} // namespace

// A pass after a long flight that nothing saw leave: the journey that left three days ago and
// landed two days ago, six hours away, marks both days and the shift on the day it landed, in the
// file; a trip older than the record keeps is dropped, and the next pass writes nothing.
TEST(LifeWeather, APassRecordsTheTripsThatHaveLeftOnceInTheFile)
{
    test::TempFolder folder;
    const QString file = folder.file(QStringLiteral("life-record.json"));
    auto record = std::make_shared<LifeRecord>(file, kBerlin);
    std::atomic<int> written = 0; // told on the writing thread
    record->setOnChange([&] { ++written; });
    FakeWeather weather;
    const QDateTime now = at(2026, 3, 12, 8);
    weather.legs = {{now.addDays(-3), now.addDays(-2), 6.0},
                    {now.addDays(-401), now.addDays(-401).addSecs(3600), 2.0}};
    auto feed = std::make_shared<LifeRecordFeed>(record, weather.sources());
    test::await(LifeRecordFeed::run(feed, now));
    using M = std::map<DayFeature, double>;
    const LifeRecordDays read = LifeRecord(file, kBerlin).days();
    EXPECT_EQ(read.values.value(QDate(2026, 3, 9)), (M{{DayFeature::TravelDay, 1}}));
    EXPECT_EQ(read.values.value(QDate(2026, 3, 10)), (M{{DayFeature::TravelDay, 1}, {DayFeature::ZoneShift, 6}}));
    EXPECT_FALSE(read.values.contains(now.addDays(-401).date()));
    EXPECT_EQ(written, 1);
    test::await(LifeRecordFeed::run(feed, now.addSecs(600)));
    EXPECT_EQ(written, 1) << "the same trips again change nothing";
}

// Off: the position isn't even looked up and nothing goes out. On: once a day; a failure is
// tried again after 30 minutes, not at the next pass.
TEST(LifeWeather, TheFeedAsksOnlyWhileOnAndAtMostOnceADay)
{
    auto record = std::make_shared<LifeRecord>(std::nullopt, kBerlin);
    FakeWeather weather;
    weather.legs = {{at(2026, 3, 10, 9), at(2026, 3, 10, 14), 1.0}};
    auto feed = std::make_shared<LifeRecordFeed>(record, weather.sources());

    test::await(LifeRecordFeed::run(feed, at(2026, 3, 12, 8)));
    EXPECT_EQ(weather.placesAsked, 0);
    EXPECT_TRUE(weather.asked.isEmpty());
    EXPECT_EQ(weather.tripsAsked, 1);
    EXPECT_EQ(record->days().values.value(QDate(2026, 3, 10)).at(DayFeature::TravelDay), 1) << "the trips go in whatever the switch";

    weather.on = true;
    test::await(LifeRecordFeed::run(feed, at(2026, 3, 12, 8, 10)));
    ASSERT_EQ(weather.asked.size(), 1);
    EXPECT_EQ(weather.asked[0].host(), QStringLiteral("forecast.test"));
    EXPECT_EQ(QUrlQuery(weather.asked[0]).queryItemValue(QStringLiteral("latitude")), QStringLiteral("52.52"));
    const LifeRecordDays read = record->days();
    EXPECT_EQ(read.values.value(QDate(2026, 3, 11)).at(DayFeature::RainMM), 12.6);
    EXPECT_EQ(read.values.value(QDate(2026, 3, 9)).at(DayFeature::OutdoorHigh), 12.0);
    EXPECT_FALSE(read.values.contains(QDate(2026, 3, 12))) << "today isn't over";
    EXPECT_EQ(read.values.value(QDate(2026, 3, 10)).at(DayFeature::TravelDay), 1);

    test::await(LifeRecordFeed::run(feed, at(2026, 3, 12, 23, 50)));
    EXPECT_EQ(weather.asked.size(), 1) << "once a day";
    EXPECT_EQ(weather.tripsAsked, 3);

    // The next day's first pass asks again; the service fails, so the next pass doesn't.
    weather.answer = std::nullopt;
    test::await(LifeRecordFeed::run(feed, at(2026, 3, 13, 0, 5)));
    EXPECT_EQ(weather.asked.size(), 2);
    test::await(LifeRecordFeed::run(feed, at(2026, 3, 13, 0, 15)));
    EXPECT_EQ(weather.asked.size(), 2) << "a failure waits 30 minutes";
    weather.answer = kWeek;
    test::await(LifeRecordFeed::run(feed, at(2026, 3, 13, 0, 35)));
    EXPECT_EQ(weather.asked.size(), 3);

    // Without a position nothing is sent, and it waits the same 30 minutes.
    weather.place = std::nullopt;
    test::await(LifeRecordFeed::run(feed, at(2026, 3, 14, 9)));
    EXPECT_EQ(weather.asked.size(), 3);
    EXPECT_EQ(weather.placesAsked, 4);
    test::await(LifeRecordFeed::run(feed, at(2026, 3, 14, 9, 10)));
    EXPECT_EQ(weather.placesAsked, 4);
}

namespace {

struct Certificate {
    QSslCertificate cert;
    QSslKey key;
};

// A self-signed certificate for 127.0.0.1, made with openssl for the test.
Certificate loopbackCertificate(const test::TempFolder &folder)
{
    const QString key = folder.file(QStringLiteral("key.pem"));
    const QString cert = folder.file(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                              QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                              QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                                              QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                                              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                              QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                                              QStringLiteral("subjectAltName=IP:127.0.0.1")});
    openssl.waitForFinished(30000);
    QFile c(cert), k(key);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
        return {};
    return {QSslCertificate(c.readAll()), QSslKey(k.readAll(), QSsl::Ec)};
}

} // namespace

// The whole road: the trips' forecast fetch over TLS to a loopback server answering as the
// service does, the days into "life-record.json", and a second record reading them back.
TEST(LifeWeather, ARoundThroughTheForecastServiceIntoTheFile)
{
    test::TempFolder folder;
    const Certificate certificate = loopbackCertificate(folder);
    ASSERT_FALSE(certificate.cert.isNull());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate.cert);
    tls.setPrivateKey(certificate.key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    test::LoopbackServer server(tls);
    server.route("/v1/forecast", [](const test::LoopbackServer::Request &) {
        return test::LoopbackServer::Script::complete(200, kWeek);
    });
    // This process trusts the server's certificate; nothing else about the fetch changes.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(certificate.cert);
    QSslConfiguration::setDefaultConfiguration(trusting);

    QNetworkAccessManager network;
    const QString path = folder.file(QString::fromLatin1(kLifeRecordFile));
    {
        auto record = std::make_shared<LifeRecord>(path, kBerlin);
        int told = 0;
        record->setOnChange([&] { ++told; });
        FakeWeather fake;
        fake.on = true;
        LifeRecordSources sources = fake.sources();
        sources.host = [&server] { return QStringLiteral("https://127.0.0.1:%1").arg(server.port()); };
        sources.fetch = networkForecastFetch(&network);
        auto feed = std::make_shared<LifeRecordFeed>(record, std::move(sources));
        test::await(LifeRecordFeed::run(feed, at(2026, 3, 12, 9)));
        EXPECT_EQ(told, 1);
    }
    QSslConfiguration::setDefaultConfiguration(before);
    ASSERT_EQ(server.requests().size(), 1);
    const QUrlQuery query(QUrl(QString::fromLatin1(server.requests()[0].target)));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("past_days")), QStringLiteral("7"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("longitude")), QStringLiteral("13.41"));
    EXPECT_FALSE(server.requests()[0].hasHeader("cookie"));

    LifeRecord again(path, kBerlin);
    const LifeRecordDays read = again.days();
    EXPECT_EQ(read.values.size(), 7) << "the seven days before today";
    EXPECT_EQ(read.values.value(QDate(2026, 3, 6)),
              (std::map<DayFeature, double>{{DayFeature::OutdoorHigh, 9.4}, {DayFeature::RainMM, 4.2}}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(saved.value("days").toObject().value("2026-03-11").toObject().value("rainMM").toDouble(), 12.6);
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
}
