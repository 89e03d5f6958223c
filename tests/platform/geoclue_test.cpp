#include "app/location.h"
#include "desktoppeers.h"
#include "platform/geocluelocationsource.h"
#include "support/coro.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mivel;
using namespace std::chrono_literals;
using Authorization = LocationSource::Authorization;

namespace {

const QString kManagerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString kClientPath = QStringLiteral("/org/freedesktop/GeoClue2/Client/1");
const QString kLocationPath = QStringLiteral("/org/freedesktop/GeoClue2/Location/1");
const QString kClient = QStringLiteral("org.freedesktop.GeoClue2.Client");

// GeoClue2 as its D-Bus interface describes it: a manager handing out a client, a client that
// sends LocationUpdated after Start, and a location object with the fix.
class FakeGeoClue : public QDBusVirtualObject
{
public:
    explicit FakeGeoClue(QDBusConnection bus) : m_bus(std::move(bus)) {}

    enum class OnStart { Fix, Nothing, Refuse };
    uint availableLevel = 8;
    OnStart onStart = OnStart::Fix;
    QVariantMap clientProperties;
    int starts = 0;
    int stops = 0;
    double latitude = 45.0703;
    double longitude = 7.6869;

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        QDBusConnection bus(connection);
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            if (member == QLatin1String("Get") && message.path() == kManagerPath
                && args.value(1).toString() == QLatin1String("AvailableAccuracyLevel"))
                return bus.send(message.createReply(QVariant::fromValue(QDBusVariant(availableLevel))));
            if (member == QLatin1String("Set") && message.path() == kClientPath) {
                clientProperties.insert(args.value(1).toString(), args.value(2).value<QDBusVariant>().variant());
                return bus.send(message.createReply());
            }
            if (member == QLatin1String("GetAll") && message.path() == kLocationPath) {
                QDBusArgument stamp;
                stamp.beginStructure();
                stamp << quint64(1772712000) << quint64(250000);
                stamp.endStructure();
                const QVariantMap fix{{"Latitude", latitude}, {"Longitude", longitude}, {"Accuracy", 1200.0},
                                      {"Timestamp", QVariant::fromValue(stamp)}, {"Description", " Turin "}};
                return bus.send(message.createReply(QVariant::fromValue(fix)));
            }
        }
        if (member == QLatin1String("GetClient") && message.path() == kManagerPath)
            return bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kClientPath))));
        if (member == QLatin1String("Start") && message.path() == kClientPath) {
            ++starts;
            if (onStart == OnStart::Refuse)
                return bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                         QStringLiteral("not allowed")));
            bus.send(message.createReply());
            if (onStart == OnStart::Fix) {
                QTimer::singleShot(20, [this] {
                    QDBusMessage signal = QDBusMessage::createSignal(kClientPath, kClient, QStringLiteral("LocationUpdated"));
                    signal << QVariant::fromValue(QDBusObjectPath("/")) << QVariant::fromValue(QDBusObjectPath(kLocationPath));
                    m_bus.send(signal);
                });
            }
            return true;
        }
        if (member == QLatin1String("Stop") && message.path() == kClientPath) {
            ++stops;
            return bus.send(message.createReply());
        }
        return false;
    }

private:
    QDBusConnection m_bus;
};

class GeoClue : public ::testing::Test
{
protected:
    test::PrivateBus bus{test::PrivateBus::Activation::Standard};
    QDBusConnection service = bus.connect(QStringLiteral("geoclue-service"));
    QDBusConnection client = bus.connect(QStringLiteral("geoclue-client"));
    FakeGeoClue fake{service};

    void SetUp() override
    {
        ASSERT_TRUE(bus.isValid());
        ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/GeoClue2"), &fake,
                                                  QDBusConnection::SubPath));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.GeoClue2")));
    }
};

} // namespace

TEST_F(GeoClue, OneRequestGivesOneFixAndStopsTheClient)
{
    GeoClueLocationSource source(client, QStringLiteral("com.daliq.mivan.assistant"));
    EXPECT_EQ(test::await(source.authorization()), Authorization::Authorized);
    QSignalSpy updated(&source, &LocationSource::updated);
    source.requestLocation();
    ASSERT_TRUE(updated.wait(5000));
    const auto fixes = updated.first().first().value<QList<GeoFix>>();
    ASSERT_EQ(fixes.size(), 1);
    EXPECT_DOUBLE_EQ(fixes.first().latitude, 45.0703);
    EXPECT_DOUBLE_EQ(fixes.first().longitude, 7.6869);
    EXPECT_DOUBLE_EQ(fixes.first().accuracy, 1200.0);
    EXPECT_EQ(fixes.first().timestamp, QDateTime::fromMSecsSinceEpoch(1772712000250LL, Qt::UTC));
    EXPECT_EQ(fixes.first().description, QStringLiteral("Turin"));
    EXPECT_EQ(source.lastKnown(), fixes.first());
    EXPECT_EQ(fake.clientProperties.value("DesktopId").toString(), "com.daliq.mivan.assistant");
    EXPECT_EQ(fake.clientProperties.value("RequestedAccuracyLevel").toUInt(), 5u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake.stops == 1; }, 2000)); // no background updates
}

TEST_F(GeoClue, LocationAnswersFromTheServiceThenFromItsCache)
{
    GeoClueLocationSource source(client, QStringLiteral("com.daliq.mivan.assistant"));
    Location location(source);
    const auto first = test::await(location.current());
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->latitude, 45.0703);
    // The fix is stamped long ago by the fake; a clock just after it reuses it.
    location.clock = [t = first->timestamp] { return t.addSecs(60); };
    EXPECT_EQ(test::await(location.current()), first);
    EXPECT_EQ(fake.starts, 1);
}

TEST_F(GeoClue, TheDesktopSwitchOffOrARefusalIsDenied)
{
    GeoClueLocationSource source(client, QStringLiteral("com.daliq.mivan.assistant"));
    fake.availableLevel = 0;
    EXPECT_EQ(test::await(source.authorization()), Authorization::Denied);
    Location location(source);
    EXPECT_FALSE(test::await(location.current()));
    EXPECT_EQ(fake.starts, 0); // nothing asked

    fake.availableLevel = 8;
    fake.onStart = FakeGeoClue::OnStart::Refuse;
    QSignalSpy failed(&source, &LocationSource::failed);
    source.requestLocation();
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(test::await(source.authorization()), Authorization::Denied);
    // Asking for authorization lets the agent ask the user again.
    fake.onStart = FakeGeoClue::OnStart::Fix;
    QSignalSpy updated(&source, &LocationSource::updated);
    source.requestAuthorization();
    ASSERT_TRUE(updated.wait(5000));
    EXPECT_EQ(test::await(source.authorization()), Authorization::Authorized);
}

TEST_F(GeoClue, NoFixInTimeIsNone)
{
    fake.onStart = FakeGeoClue::OnStart::Nothing;
    GeoClueLocationSource source(client, QStringLiteral("com.daliq.mivan.assistant"));
    Location location(source, 200ms);
    EXPECT_FALSE(test::await(location.current()));
    EXPECT_EQ(fake.starts, 1);
}

TEST(GeoClueMissing, NoServiceIsRestricted)
{
    test::PrivateBus bus{test::PrivateBus::Activation::Standard};
    ASSERT_TRUE(bus.isValid());
    GeoClueLocationSource source(bus.connect(QStringLiteral("lonely")), QStringLiteral("x"));
    EXPECT_EQ(test::await(source.authorization()), Authorization::Restricted);
    QSignalSpy failed(&source, &LocationSource::failed);
    source.requestLocation();
    EXPECT_TRUE(failed.wait(5000));
}
