// Road routes by car: routing data made by Routino's planetsplitter from a small hand-written map,
// the planner's drive compared with Routino's own router (routino-router --quickest
// --transport=motorcar) as the oracle, and each way of having no route (no folder, no data,
// damaged data, no road near a point, a stopped planner) answered with its reason.

#include "platform/routinorouteplanner.h"

#include "support/coro.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

// The hand-written map of tests/fixtures/routing/rome.osm (see there): a home east of Rome, the
// airport, a quick way and a shorter slow one between them, and an island of road.
QString mapFile()
{
    return qEnvironmentVariable("MIVEL_TEST_FIXTURES") + QStringLiteral("/routing/rome.osm");
}

QString program(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

struct Routed {
    double minutes = 0;
    double kilometres = 0;
};

// Routino's router on the same data: the sum of the segments' minutes (two decimals each) and
// the last line's total distance, from its full text output.
std::optional<Routed> router(const QString &folder, GeoPoint from, GeoPoint to, const char *kind = "--quickest")
{
    QProcess process;
    process.start(program("routino-router"),
                  {QStringLiteral("--dir=") + folder, QStringLiteral("--transport=motorcar"), QString::fromLatin1(kind),
                   QStringLiteral("--lat1=%1").arg(from.lat, 0, 'f', 6), QStringLiteral("--lon1=%1").arg(from.lon, 0, 'f', 6),
                   QStringLiteral("--lat2=%1").arg(to.lat, 0, 'f', 6), QStringLiteral("--lon2=%1").arg(to.lon, 0, 'f', 6),
                   QStringLiteral("--output-text-all"), QStringLiteral("--output-stdout")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "routino-router: " << process.readAllStandardError().toStdString()
                      << process.readAllStandardOutput().toStdString();
        return std::nullopt;
    }
    Routed routed;
    bool any = false;
    for (const QByteArray &raw : process.readAllStandardOutput().split('\n')) {
        if (raw.startsWith('#') || raw.trimmed().isEmpty())
            continue;
        // latitude, longitude, node, type, segment km, segment min, total km, total min, …
        const QList<QByteArray> fields = raw.split('\t');
        if (fields.size() < 8)
            return std::nullopt;
        routed.minutes += fields[5].trimmed().toDouble();
        routed.kilometres = fields[6].trimmed().toDouble();
        any = true;
    }
    return any ? std::optional(routed) : std::nullopt;
}

class RoutePlannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(program("planetsplitter").isEmpty()) << "routino's planetsplitter is needed";
        ASSERT_FALSE(program("routino-router").isEmpty()) << "routino's router is needed";
        ASSERT_TRUE(RoutinoRoutePlanner::helperProgram().has_value()) << "mivel-route is built beside the modules";
        data = dir.filePath(QStringLiteral("rome"));
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(QFile::exists(mapFile())) << mapFile().toStdString();
        QProcess split;
        split.start(program("planetsplitter"), {QStringLiteral("--dir=") + data, mapFile()});
        ASSERT_TRUE(split.waitForFinished(60000));
        ASSERT_EQ(split.exitCode(), 0) << split.readAllStandardError().toStdString();
    }

    std::expected<RouteDrive, QString> drive(const QString &folder, GeoPoint from, GeoPoint to)
    {
        RoutinoRoutePlanner planner([folder] { return folder; });
        return await(planner.drive(from, to));
    }

    QTemporaryDir dir;
    QString data;
};

const GeoPoint kHome{41.9000, 12.5000};
const GeoPoint kAirport{41.8003, 12.2389};

TEST_F(RoutePlannerTest, TheDriveIsTheQuickestRouteAsRoutinosRouterPlansIt)
{
    const struct {
        GeoPoint from, to;
    } cases[] = {
        {kHome, kAirport},
        {{41.9010, 12.4990}, {41.8490, 12.3560}}, // near the street, to the middle of the slow road
        {{41.8500, 12.2600}, {41.9000, 12.5000}}, // the other way, from the motorway's end
    };
    for (const auto &c : cases) {
        const std::optional<Routed> oracle = router(data, c.from, c.to);
        ASSERT_TRUE(oracle.has_value());
        const std::expected<RouteDrive, QString> planned = drive(data, c.from, c.to);
        ASSERT_TRUE(planned.has_value()) << planned.error().toStdString();
        // the oracle's minutes come in hundredths, three or four segments of them
        EXPECT_NEAR(planned->seconds, oracle->minutes * 60, 2.0) << c.from.lat << "," << c.from.lon;
        EXPECT_NEAR(planned->kilometres, oracle->kilometres, 0.01);
    }
    // Quickest, not shortest: the shortest way home to the airport is the slow road.
    const std::optional<Routed> shortest = router(data, kHome, kAirport, "--shortest");
    const std::optional<Routed> quickest = router(data, kHome, kAirport);
    ASSERT_TRUE(shortest && quickest);
    ASSERT_LT(shortest->kilometres, quickest->kilometres - 1) << "the map has a shorter, slower way";
    const std::expected<RouteDrive, QString> planned = drive(data, kHome, kAirport);
    ASSERT_TRUE(planned.has_value());
    EXPECT_NEAR(planned->kilometres, quickest->kilometres, 0.01);
}

TEST_F(RoutePlannerTest, WithoutARouteTheReasonIsSaid)
{
    const QString empty = dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    // The four files with something else in them: Routino itself crashes on these.
    const QString damaged = dir.filePath(QStringLiteral("damaged"));
    ASSERT_TRUE(QDir().mkpath(damaged));
    for (const char *name : {"nodes.mem", "segments.mem", "ways.mem", "relations.mem"}) {
        QFile file(QDir(damaged).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'x'));
    }
    const struct {
        QString folder;
        GeoPoint from, to;
        const char *reason;
    } cases[] = {
        {QString(), kHome, kAirport, "No routing folder is set"},
        {dir.filePath(QStringLiteral("nowhere")), kHome, kAirport, "doesn't exist"},
        {empty, kHome, kAirport, "There is no routing data in"},
        {damaged, kHome, kAirport, "can't be read; make it again with planetsplitter"},
        {data, {45.46, 9.19}, kAirport, "No road for cars is near the starting point"},
        {data, kHome, {45.46, 9.19}, "No road for cars is near the destination"},
        {data, kHome, {42.3000, 13.0000}, "joins the two points by car"},
    };
    for (const auto &c : cases) {
        const std::expected<RouteDrive, QString> planned = drive(c.folder, c.from, c.to);
        ASSERT_FALSE(planned.has_value()) << c.reason;
        EXPECT_TRUE(planned.error().contains(QLatin1String(c.reason))) << planned.error().toStdString();
    }
    // the help names the command to run
    EXPECT_EQ(drive(empty, kHome, kAirport).error(),
              QStringLiteral("There is no routing data in %1: make it with planetsplitter --dir=%1 extract.osm.pbf.").arg(empty));
}

TEST_F(RoutePlannerTest, AStoppedPlannerEndsItsRouteAndPlansNoMore)
{
    // A helper that never answers stands for a route that takes long.
    const QString slow = dir.filePath(QStringLiteral("slow-route"));
    QFile script(slow);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 30\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    RoutinoRoutePlanner planner([this] { return data; }, slow);
    std::optional<std::expected<RouteDrive, QString>> answer;
    QObject context;
    QCoro::connect(planner.drive(kHome, kAirport), &context, [&](auto a) { answer = a; });
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(300, [&] { planner.stop(); });
    while (!answer && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(answer.has_value()) << "the stop ended the route";
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_FALSE(answer->has_value());
    EXPECT_EQ(answer->error(), "Route planning has stopped.");
    const std::expected<RouteDrive, QString> after = await(planner.drive(kHome, kAirport));
    ASSERT_FALSE(after.has_value());
    EXPECT_EQ(after.error(), "Route planning has stopped.");
}

TEST(RoutingAnswer, OnlyTheHelpersOwnLinesAreRead)
{
    const std::optional<RoutingAnswer> drive = decodeRoutingAnswer("drive 927.000 24.4450\n");
    ASSERT_TRUE(drive && drive->drive);
    EXPECT_DOUBLE_EQ(drive->drive->seconds, 927.0);
    const std::optional<RoutingAnswer> fail = decodeRoutingAnswer("fail start 31\n");
    ASSERT_TRUE(fail && !fail->drive);
    EXPECT_EQ(fail->stage, "start");
    for (const char *bad : {"", "drive", "drive 1", "drive -1 2", "drive nan 2", "drive inf 2", "drive 1 2 3",
                            "fail sideways 3", "fail start x", "fail start -1", "hello world 1"})
        EXPECT_FALSE(decodeRoutingAnswer(bad).has_value()) << bad;
}

} // namespace
