// The life record's weather as the app gets it: the root's areas on their own settings, the
// desktop's location service (GeoClue, a stand-in on a private system bus), the forecast service
// named in Settings › Trips ("trips.forecastHost": a loopback server over TLS whose certificate
// this process trusts), and the life sweep as the scheduler runs it. With "Weather where you
// are" on, the sweep writes the past week's weather into "life-record.json" (read with jq, the
// file private to the user); off, the position isn't asked and no request reaches the server.
// The same sweep hands the record the trips that have left, past ones included: a flight that
// landed days ago still marks its departure and arrival days.
#include "agent/chat/activitylog.h"
#include "agent/chat/runregistry.h"
#include "agent/engines/backgroundaiturns.h"
#include "agent/engines/enginesettings.h"
#include "agent/tools/toolregistry.h"
#include "app/environment.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "app/updateinstaller.h"
#include "app/updates.h"
#include "healthstore/liferecord.h"
#include "life/lifefeature.h"
#include "platform/fakedesktopnotifications.h"
#include "platform/fakeidletime.h"
#include "platform/memorysecretstore.h"
#include "shell/conversationwiring.h"
#include "shell/desktopservices.h"
#include "shell/lifearea.h"
#include "shell/rootareas.h"
#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/privatebus.h"
#include "support/rootareasrig.h"
#include "support/testenv.h"
#include "shell/tripsarea.h"
#include "trips/tripprep.h"
#include "trips/tripstore.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStandardPaths>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

const QString kManagerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString kClientPath = QStringLiteral("/org/freedesktop/GeoClue2/Client/1");
const QString kLocationPath = QStringLiteral("/org/freedesktop/GeoClue2/Location/1");

// GeoClue2 as its D-Bus interface describes it: the manager hands out a client, the client sends
// LocationUpdated after Start, the location object holds the fix (Berlin).
class StandInGeoClue : public QDBusVirtualObject
{
public:
    explicit StandInGeoClue(QDBusConnection bus) : m_bus(std::move(bus)) {}

    int clientsAsked = 0;

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        QDBusConnection bus(connection);
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            if (member == QLatin1String("Get") && args.value(1).toString() == QLatin1String("AvailableAccuracyLevel"))
                return bus.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(8)))));
            if (member == QLatin1String("Set"))
                return bus.send(message.createReply());
            if (member == QLatin1String("GetAll") && message.path() == kLocationPath) {
                QDBusArgument stamp;
                stamp.beginStructure();
                stamp << quint64(QDateTime::currentSecsSinceEpoch()) << quint64(0);
                stamp.endStructure();
                const QVariantMap fix{{"Latitude", 52.5200}, {"Longitude", 13.4062}, {"Accuracy", 1000.0},
                                      {"Timestamp", QVariant::fromValue(stamp)}};
                return bus.send(message.createReply(QVariant::fromValue(fix)));
            }
        }
        if (member == QLatin1String("GetClient")) {
            ++clientsAsked;
            return bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kClientPath))));
        }
        if (member == QLatin1String("Start")) {
            bus.send(message.createReply());
            QTimer::singleShot(20, [this] {
                QDBusMessage signal = QDBusMessage::createSignal(kClientPath, QStringLiteral("org.freedesktop.GeoClue2.Client"),
                                                                 QStringLiteral("LocationUpdated"));
                signal << QVariant::fromValue(QDBusObjectPath("/")) << QVariant::fromValue(QDBusObjectPath(kLocationPath));
                m_bus.send(signal);
            });
            return true;
        }
        if (member == QLatin1String("Stop"))
            return bus.send(message.createReply());
        return false;
    }

private:
    QDBusConnection m_bus;
};

// The forecast service's answer for the past week and today, as it answers on `today`.
QByteArray weekUpTo(const QDate &today)
{
    QStringList days;
    for (int back = 7; back >= 0; --back)
        days << QStringLiteral("\"%1\"").arg(today.addDays(-back).toString(Qt::ISODate));
    return QStringLiteral(R"({"latitude": 52.52, "longitude": 13.42, "timezone": "Europe/Berlin",
        "daily": {"time": [%1], "temperature_2m_max": [7.9, 9.4, 10.0, 11.2, 12.0, 10.1, 8.8, 13.5],
                  "precipitation_sum": [0.0, 4.2, 1.1, 0.0, 0.3, 0.0, 12.6, 0.0]}})")
        .arg(days.join(QStringLiteral(", ")))
        .toUtf8();
}

struct Certificate {
    QSslCertificate cert;
    QSslKey key;
};

Certificate loopbackCertificate(const test::TempFolder &folder)
{
    const QString key = folder.file(QStringLiteral("key.pem"));
    const QString cert = folder.file(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key,
                   "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    openssl.waitForFinished(30000);
    QFile c(cert), k(key);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
        return {};
    return {QSslCertificate(c.readAll()), QSslKey(k.readAll(), QSsl::Ec)};
}

using Root = test::RootAreasRig;

class LifeRecordWeather : public ::testing::Test
{
protected:
    test::PrivateBus bus;
    QDBusConnection service = bus.connect(QStringLiteral("geoclue"));
    StandInGeoClue geoclue{service};
    test::TempFolder tlsFolder;
    std::unique_ptr<test::LoopbackServer> server;
    QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    const QString record = QDir(dataFolder()).filePath(QString::fromLatin1(health::kLifeRecordFile));
    // The sweep runs at the moment it is asked (the scheduler's time isn't handed in): the answer
    // is dated from today in the record's zone, the computer's, whatever the hour.
    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTime();
    QString day(int back) const { return today.addDays(-back).toString(Qt::ISODate); }

    void SetUp() override
    {
        ASSERT_TRUE(bus.isValid());
        // The app's system bus is this one (set before anything connects to it).
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
        ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/GeoClue2"), &geoclue,
                                                  QDBusConnection::SubPath));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.GeoClue2")));

        const Certificate certificate = loopbackCertificate(tlsFolder);
        ASSERT_FALSE(certificate.cert.isNull());
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate.cert);
        tls.setPrivateKey(certificate.key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server = std::make_unique<test::LoopbackServer>(tls);
        server->route("/v1/forecast", [week = weekUpTo(today)](const test::LoopbackServer::Request &) {
            return test::LoopbackServer::Script::complete(200, week);
        });
        // This process trusts the server's certificate, as a system that added its authority would.
        QSslConfiguration trusting = before;
        trusting.addCaCertificate(certificate.cert);
        QSslConfiguration::setDefaultConfiguration(trusting);
        QFile::remove(record);
    }

    void TearDown() override
    {
        QSslConfiguration::setDefaultConfiguration(before);
        QFile::remove(record);
    }

    void sweep(Root &root)
    {
        root.settings.setValue(QLatin1String(kForecastHostKey), QStringLiteral("https://127.0.0.1:%1").arg(server->port()));
        auto *life = areaPart<LifeArea>(root.areas.list());
        ASSERT_NE(life, nullptr);
        bool ran = false;
        for (AreaRefresh &refresh : life->refreshes())
            if (refresh.name == QStringLiteral("life sweep")) {
                test::await(refresh.run(now));
                ran = true;
            }
        ASSERT_TRUE(ran);
    }

    QString jq(const QString &program) const
    {
        QProcess run;
        run.start(QStringLiteral("jq"), {QStringLiteral("-c"), program, record});
        if (!run.waitForFinished(10000) || run.exitCode() != 0)
            return QStringLiteral("<jq failed: %1>").arg(QString::fromUtf8(run.readAllStandardError()));
        return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
    }
};

} // namespace

TEST_F(LifeRecordWeather, OnTheSweepWritesThePastWeeksWeatherWhereTheComputerIs)
{
    if (QStandardPaths::findExecutable(QStringLiteral("jq")).isEmpty())
        GTEST_FAIL() << "jq is not installed";
    Root root;
    root.settings.setValue(QLatin1String(lifekeys::kLocalWeather), true);
    sweep(root);

    ASSERT_EQ(server->requests().size(), 1);
    const QUrlQuery query(QUrl(QString::fromLatin1(server->requests()[0].target)));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("latitude")), QStringLiteral("52.52"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("longitude")), QStringLiteral("13.41"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("past_days")), QStringLiteral("7"));
    EXPECT_EQ(geoclue.clientsAsked, 1);

    ASSERT_TRUE(QFile::exists(record));
    EXPECT_EQ(jq(QStringLiteral(".days[\"%1\"] | {outdoorHigh, rainMM}").arg(day(1))),
              QStringLiteral(R"({"outdoorHigh":8.8,"rainMM":12.6})"));
    EXPECT_EQ(jq(QStringLiteral(".days[\"%1\"].rainMM").arg(day(6))), QStringLiteral("4.2"));
    EXPECT_EQ(jq(QStringLiteral(".days | has(\"%1\")").arg(day(0))), QStringLiteral("false")) << "today isn't over";
    EXPECT_EQ(jq(QStringLiteral("[.days[] | select(.outdoorHigh != null)] | length")), QStringLiteral("7"));
    EXPECT_EQ(QFile(record).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFileDevice::Permissions());

    // Once a day: the next sweep of the day asks nothing more.
    sweep(root);
    EXPECT_EQ(server->requests().size(), 1);
}

TEST_F(LifeRecordWeather, OffNothingIsAskedAndNothingIsSent)
{
    Root root;
    root.settings.setValue(QLatin1String(lifekeys::kLocalWeather), false);
    sweep(root);
    sweep(root);
    EXPECT_TRUE(server->requests().isEmpty()) << "no request reached the forecast service";
    EXPECT_EQ(geoclue.clientsAsked, 0) << "the position isn't looked up";
    if (QFile::exists(record) && !QStandardPaths::findExecutable(QStringLiteral("jq")).isEmpty())
        EXPECT_EQ(jq(QStringLiteral("[.days[] | select(has(\"outdoorHigh\") or has(\"rainMM\"))] | length")),
                  QStringLiteral("0"));
}

TEST_F(LifeRecordWeather, ASaveThatFailsIsToldTheUser)
{
    Root root;
    root.settings.setValue(QLatin1String(lifekeys::kLocalWeather), true);
    // The data folder is no longer one while the sweeps run: every write of the record fails.
    const QString data = dataFolder();
    const QString away = data + QStringLiteral(".away");
    QDir(away).removeRecursively();
    ASSERT_TRUE(QDir().rename(data, away));
    QFile standIn(data);
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.close();
    sweep(root);
    sweep(root);
    QFile::remove(data);
    ASSERT_TRUE(QDir().rename(away, data));

    ASSERT_FALSE(server->requests().isEmpty()) << "the weather was read";
    QStringList told;
    for (const DesktopNotification &posted : root.notices.posted)
        if (posted.title == QStringLiteral("Your life record couldn't be saved"))
            told << posted.body;
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("The travel days and weather your health insights use are kept only "
                                                  "until Mivel quits (")))
        << told[0].toStdString();
}

// A flight kept from a booking mail that left three days ago and landed two days ago, with no
// sweep near either: the next sweep still writes travelDay on both days and the four hours
// between Dubai and Singapore on the arrival day.
TEST_F(LifeRecordWeather, ATripThatLeftDaysAgoMarksItsTravelDaysAndItsZoneShift)
{
    const QString mailTrips = QDir(dataFolder()).filePath(QStringLiteral("mail-trips.json"));
    QFile::remove(mailTrips);
    {
        Root root;
        root.settings.setValue(QLatin1String(lifekeys::kLocalWeather), false);
        auto *trips = areaPart<TripsArea>(root.areas.list());
        ASSERT_NE(trips, nullptr);
        Trip flight;
        flight.kind = Trip::Kind::Flight;
        flight.number = QStringLiteral("EK 354");
        flight.carrier = QStringLiteral("Emirates");
        flight.from = {QStringLiteral("DXB"), QStringLiteral("Dubai")};
        flight.to = {QStringLiteral("SIN"), QStringLiteral("Singapore")};
        flight.departs = now.addDays(-3);
        flight.arrives = now.addDays(-2);
        flight.confirmation = QStringLiteral("EK7Q2P");
        flight.source = QStringLiteral("Mail \u00B7 Your Emirates booking");
        flight.confidence = Confidence::High;
        flight.score = 0.9;
        ASSERT_TRUE(trips->mailTrips().store.update([&](QList<Trip> &kept) { kept = {flight}; }));
        sweep(root);
    }
    QFile::remove(mailTrips);

    const health::LifeRecordDays days = health::LifeRecord(record).days();
    using M = std::map<DayFeature, double>;
    const QDate left = now.addDays(-3).date();
    const QDate landed = now.addDays(-2).date();
    EXPECT_EQ(days.values.value(left), (M{{DayFeature::TravelDay, 1}})) << "the departure day";
    EXPECT_EQ(days.values.value(landed), (M{{DayFeature::TravelDay, 1}, {DayFeature::ZoneShift, 4}}))
        << "the arrival day";
    EXPECT_EQ(days.since, today);
}
