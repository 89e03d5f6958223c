// Where the leave-by drives come from: the geocoder (its search address, the home address sent
// percent-encoded as Python's own query parser reads it back, the answer read, a time-out), the
// drive over a route planner from "lat,lon" or a geocoded address, and the Life tab's routing
// folder and geocoder settings.

#include "app/settingsstore.h"
#include "life/homeaddress.h"
#include "life/weekbrief/leaveby.h"
#include "life/weekbrief/leavebygeocoder.h"
#include "life/weekbrief/leavebysettings.h"

#include "support/coro.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

// A geocoder on the loopback: keeps each request's target (the path and query as sent) and
// answers with `body`, or, with `silent`, never answers.
class LoopbackGeocoder
{
public:
    explicit LoopbackGeocoder(QByteArray body, bool silent = false)
        : m_body(std::move(body))
        , m_silent(silent)
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto *received = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                    *received += socket->readAll();
                    if (!received->contains("\r\n\r\n"))
                        return;
                    const QList<QByteArray> line = received->left(received->indexOf("\r\n")).split(' ');
                    if (line.size() == 3)
                        targets << line[1];
                    if (m_silent)
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, received] {
                    delete received;
                    socket->deleteLater();
                });
            }
        });
    }

    [[nodiscard]] QString endpoint() const
    {
        return QStringLiteral("http://127.0.0.1:%1/search").arg(m_server.serverPort());
    }

    QList<QByteArray> targets;

private:
    QTcpServer m_server;
    QByteArray m_body;
    bool m_silent = false;
};

// The value of `key` in a query as Python's urllib.parse reads it.
QString pythonQueryValue(const QByteArray &target, const char *key)
{
    QProcess python;
    python.start(QStandardPaths::findExecutable(QStringLiteral("python3")),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, urllib.parse; "
                                 "q = urllib.parse.parse_qs(urllib.parse.urlsplit(sys.argv[1]).query, strict_parsing=True); "
                                 "sys.stdout.buffer.write(q[sys.argv[2]][0].encode())"),
                  QString::fromLatin1(target), QString::fromLatin1(key)});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput());
}

const QByteArray kNominatim = R"([{"place_id": 1, "lat": "41.8986108", "lon": "12.4768729", "display_name": "Roma"}])";

TEST(LeaveByGeocoder, TheAddressGoesPercentEncodedAndTheFirstPlaceComesBack)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty());
    LoopbackGeocoder server(kNominatim);
    LeaveByGeocoder geocoder([&] { return server.endpoint(); });
    const QString address = QStringLiteral("Via Roma 1, 00100 Roma & co");
    const std::expected<GeoPoint, QString> found = await(geocoder.locate(address));
    ASSERT_TRUE(found.has_value()) << found.error().toStdString();
    EXPECT_DOUBLE_EQ(found->lat, 41.8986108);
    EXPECT_DOUBLE_EQ(found->lon, 12.4768729);
    ASSERT_EQ(server.targets.size(), 1);
    const QByteArray target = server.targets[0];
    EXPECT_EQ(target, "/search?q=Via%20Roma%201%2C%2000100%20Roma%20%26%20co&format=json&limit=1");
    // the "&" and "," stay inside the one value a server's query parser reads
    EXPECT_EQ(pythonQueryValue(target, "q"), address);
    EXPECT_EQ(pythonQueryValue(target, "limit"), "1");

    // Letters outside ASCII go as UTF-8, a plus sign as itself, and a query the search address
    // has (a key) stays before ours.
    const QUrl keyed = geocoderRequest(QUrl(QStringLiteral("https://geo.example/search?key=a%2Bb")),
                                       QStringLiteral("Straße 1+2, Köln"));
    EXPECT_EQ(keyed.toEncoded(), "https://geo.example/search?key=a%2Bb&q=Stra%C3%9Fe%201%2B2%2C%20K%C3%B6ln&format=json&limit=1");
    EXPECT_EQ(pythonQueryValue(keyed.toEncoded(), "q"), QStringLiteral("Straße 1+2, Köln"));
    EXPECT_EQ(pythonQueryValue(keyed.toEncoded(), "key"), "a+b");
}

TEST(LeaveByGeocoder, AGeocoderThatDoesNotAnswerIsGivenUpOnTime)
{
    LoopbackGeocoder server("", true);
    LeaveByGeocoder geocoder([&] { return server.endpoint(); }, 400ms);
    QElapsedTimer clock;
    clock.start();
    const std::expected<GeoPoint, QString> found = await(geocoder.locate(QStringLiteral("Via Roma 1")));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_GE(clock.elapsed(), 350);
    ASSERT_FALSE(found.has_value());
    EXPECT_TRUE(found.error().contains(QLatin1String("didn't answer in time"))) << found.error().toStdString();
    EXPECT_EQ(server.targets.size(), 1);
    EXPECT_EQ(LeaveByGeocoder::kTimeOut, 10s);
}

TEST(LeaveByGeocoder, WithoutASearchAddressNothingIsAsked)
{
    LoopbackGeocoder server(kNominatim);
    QString endpoint;
    LeaveByGeocoder geocoder([&] { return endpoint; });
    std::expected<GeoPoint, QString> found = await(geocoder.locate(QStringLiteral("Via Roma 1")));
    ASSERT_FALSE(found.has_value());
    EXPECT_TRUE(found.error().startsWith(QLatin1String("No geocoder is set"))) << found.error().toStdString();
    // An address that isn't usable (the home address would go in the clear) isn't asked either.
    endpoint = QStringLiteral("http://geo.example/search");
    found = await(geocoder.locate(QStringLiteral("Via Roma 1")));
    ASSERT_FALSE(found.has_value());
    EXPECT_TRUE(server.targets.isEmpty());
}

TEST(LeaveByGeocoder, SearchAddresses)
{
    const struct {
        const char *text;
        bool taken;
    } cases[] = {
        {"", true},
        {"  https://nominatim.example.org/search  ", true},
        {"https://photon.example/api?lang=it", true},
        {"http://127.0.0.1:8080/search", true},
        {"http://localhost:7070/api", true},
        {"http://[::1]:8080/search", true},
        {"http://geo.example/search", false},
        {"http://127.0.0.1.example.org/search", false},
        {"ftp://geo.example/search", false},
        {"https://user:secret@geo.example/search", false},
        {"https://geo.example/search#here", false},
        {"nominatim.example.org", false},
        {"https://", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(geocoderEndpoint(QString::fromUtf8(c.text)).has_value(), c.taken) << c.text;
}

TEST(LeaveByGeocoder, Answers)
{
    const struct {
        const char *body;
        std::optional<GeoPoint> point;
    } cases[] = {
        {R"([{"lat": "41.9", "lon": "12.5"}, {"lat": "1", "lon": "2"}])", GeoPoint{41.9, 12.5}},
        {R"([{"lat": 41.9, "lon": 12.5}])", GeoPoint{41.9, 12.5}},
        {R"({"type": "FeatureCollection", "features": [{"geometry": {"type": "Point", "coordinates": [12.5, 41.9]}}]})",
         GeoPoint{41.9, 12.5}},
        {"[]", std::nullopt},
        {R"({"features": []})", std::nullopt},
        {R"([{"lat": "91", "lon": "12.5"}])", std::nullopt},
        {R"([{"lat": "41.9", "lon": "-181"}])", std::nullopt},
        {R"([{"lat": "nan", "lon": "12.5"}])", std::nullopt},
        {R"([{"lat": "inf", "lon": "12.5"}])", std::nullopt},
        {R"([{"lat": "41.9"}])", std::nullopt},
        {R"([{"lat": true, "lon": "12.5"}])", std::nullopt},
        {R"({"features": [{"geometry": {"coordinates": [12.5]}}]})", std::nullopt},
        {R"([41.9, 12.5])", std::nullopt},
        {"<html>busy</html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readGeocoderAnswer(QByteArray(c.body)), c.point) << c.body;
}

// A planner that keeps what it was asked and answers a fixed drive.
class KeptPlanner final : public RoutePlanner
{
public:
    QCoro::Task<std::expected<RouteDrive, QString>> drive(GeoPoint from, GeoPoint to) override
    {
        asked << std::pair{from, to};
        co_return answer;
    }
    void stop() override {}
    QList<std::pair<GeoPoint, GeoPoint>> asked;
    std::expected<RouteDrive, QString> answer = RouteDrive{2712.5, 31.2};
};

TEST(PlannedDriveTime, FromCoordinatesOrAGeocodedAddressToTheAirport)
{
    auto planner = std::make_shared<KeptPlanner>();
    QStringList geocoded;
    std::optional<std::expected<RouteDrive, QString>> told;
    const Geocode geocode = [&](QString address) -> QCoro::Task<std::expected<GeoPoint, QString>> {
        geocoded << address;
        co_return GeoPoint{45.07, 7.68};
    };
    const DriveTime drive = plannedDriveTime(planner, geocode, [&](const auto &d) { told = d; });
    const QDateTime departure = QDateTime(QDate(2026, 5, 4), QTime(9, 0), QTimeZone::utc());

    // "lat,lon" goes to the planner as it stands; the geocoder isn't asked.
    EXPECT_EQ(await(drive(QStringLiteral("41.90, 12.50"), 41.8003, 12.2389, departure)), std::optional(2712.5));
    ASSERT_EQ(planner->asked.size(), 1);
    EXPECT_EQ(planner->asked[0].first, (GeoPoint{41.90, 12.50}));
    EXPECT_EQ(planner->asked[0].second, (GeoPoint{41.8003, 12.2389}));
    EXPECT_TRUE(geocoded.isEmpty());
    ASSERT_TRUE(told && told->has_value());

    // A street address is found first.
    EXPECT_EQ(await(drive(QStringLiteral("Via Roma 1, Torino"), 45.2, 7.65, departure)), std::optional(2712.5));
    EXPECT_EQ(geocoded, QStringList{QStringLiteral("Via Roma 1, Torino")});
    EXPECT_EQ(planner->asked[1].first, (GeoPoint{45.07, 7.68}));

    // No route: none, and why.
    planner->answer = std::unexpected(QStringLiteral("No road for cars is near the starting point."));
    EXPECT_EQ(await(drive(QStringLiteral("41.90,12.50"), 41.8003, 12.2389, departure)), std::nullopt);
    ASSERT_TRUE(told && !told->has_value());
    EXPECT_EQ(told->error(), "No road for cars is near the starting point.");

    // Without a geocoder a street address has no drive, and the planner isn't asked.
    const qsizetype before = planner->asked.size();
    const DriveTime plain = plannedDriveTime(planner, {}, [&](const auto &d) { told = d; });
    EXPECT_EQ(await(plain(QStringLiteral("Via Roma 1"), 41.8003, 12.2389, departure)), std::nullopt);
    EXPECT_EQ(planner->asked.size(), before);
    EXPECT_TRUE(told->error().contains(QLatin1String("\"lat,lon\""))) << told->error().toStdString();
}

TEST(LeaveBySettings, TheRoutingFolderAndTheGeocoderAreCheckedBeforeTheyAreKept)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("routes-test"));
    HomeAddressStore home(dir.path());
    LeaveBySettings routes(settings, &home);

    // Without routing data the tab says no time is worked out.
    EXPECT_EQ(routes.folderLine(), "No routing folder is set, so no time to leave is worked out.");
    EXPECT_EQ(routes.setRoutingFolder(QStringLiteral("relative/folder")), "A folder's whole path, starting with /.");
    EXPECT_TRUE(routes.setRoutingFolder(dir.filePath(QStringLiteral("nowhere"))).startsWith(QLatin1String("There is no folder")));
    EXPECT_EQ(routes.routingFolder(), "");

    const QString data = dir.filePath(QStringLiteral("routing"));
    ASSERT_TRUE(QDir().mkpath(data));
    EXPECT_EQ(routes.setRoutingFolderUrl(QUrl::fromLocalFile(data + QStringLiteral("/"))), "");
    EXPECT_EQ(settings.stringValue(QString::fromLatin1(lifekeys::kRoutingFolder)), data);
    EXPECT_EQ(routes.folderLine(),
              QStringLiteral("No routing data here yet, so no time to leave is worked out: run planetsplitter --dir=%1 "
                             "extract.osm.pbf.")
                  .arg(data));
    for (const char *name : {"nodes.mem", "segments.mem", "ways.mem", "relations.mem"}) {
        QFile file(QDir(data).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
    }
    EXPECT_TRUE(routes.folderLine().startsWith(QLatin1String("Routing data of 16 bytes from "))) << routes.folderLine().toStdString();
    EXPECT_EQ(routes.setRoutingFolder(QString()), "");
    EXPECT_EQ(routes.routingFolder(), "");
    EXPECT_EQ(routes.folderLine(), "No routing folder is set, so no time to leave is worked out.");

    EXPECT_TRUE(routes.setGeocoder(QStringLiteral("http://geo.example/search")).startsWith(QLatin1String("Only https")));
    EXPECT_EQ(routes.geocoder(), "");
    EXPECT_EQ(routes.setGeocoder(QStringLiteral(" https://geo.example/search ")), "");
    EXPECT_EQ(settings.stringValue(QString::fromLatin1(lifekeys::kGeocoder)), "https://geo.example/search");

    // Where routes start.
    EXPECT_TRUE(routes.homeLine().startsWith(QLatin1String("Set your home address")));
    ASSERT_TRUE(home.setAddress(QStringLiteral("41.9,12.5")).has_value());
    EXPECT_EQ(routes.homeLine(), "Routes start at 41.90000, 12.50000, your home address.");
    ASSERT_TRUE(home.setAddress(QStringLiteral("Via Roma 1, Torino")).has_value());
    EXPECT_TRUE(routes.homeLine().contains(QLatin1String("geo.example"))) << routes.homeLine().toStdString();
    EXPECT_EQ(routes.setGeocoder(QString()), "");
    EXPECT_TRUE(routes.homeLine().startsWith(QLatin1String("Write your home address as \"lat,lon\"")));

    // How the last route went.
    routes.told(RouteDrive{1799, 24.46}, QDateTime::currentDateTime());
    EXPECT_TRUE(routes.lastRoute().contains(QLatin1String("29 min and 24.5 km by car"))) << routes.lastRoute().toStdString();
    routes.told(std::unexpected(QStringLiteral("No road in the routing data joins the two points by car.")),
                QDateTime::currentDateTime());
    EXPECT_TRUE(routes.lastRoute().endsWith(QLatin1String(": none. No road in the routing data joins the two points by car.")));
}

} // namespace
