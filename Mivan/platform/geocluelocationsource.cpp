#include "platform/geocluelocationsource.h"

#include "platform/dbuscall.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QLoggingCategory>
#include <QPointer>

#include <QCoro/QCoroSignal>

namespace mivel {
namespace {
Q_LOGGING_CATEGORY(lcLocation, "mivel.platform.location")

const QString kService = QStringLiteral("org.freedesktop.GeoClue2");
const QString kManagerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString kManager = QStringLiteral("org.freedesktop.GeoClue2.Manager");
const QString kClient = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString kLocation = QStringLiteral("org.freedesktop.GeoClue2.Location");

class UpdateCatcher : public QObject
{
    Q_OBJECT
public:
    QString location;
public Q_SLOTS:
    void onUpdated(const QDBusObjectPath &, const QDBusObjectPath &newLocation)
    {
        location = newLocation.path();
        Q_EMIT received();
    }
Q_SIGNALS:
    void received();
};

bool isMissingService(const QString &error)
{
    return error.startsWith(QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
        || error.startsWith(QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        || error.startsWith(QLatin1String("not connected"));
}

QDateTime fixTime(const QVariant &value)
{
    // Timestamp is (tt): seconds and microseconds since 1970.
    if (value.canConvert<QDBusArgument>()) {
        quint64 seconds = 0;
        quint64 micros = 0;
        const QDBusArgument arg = value.value<QDBusArgument>();
        arg.beginStructure();
        arg >> seconds >> micros;
        arg.endStructure();
        if (seconds > 0)
            return QDateTime::fromMSecsSinceEpoch(qint64(seconds) * 1000 + qint64(micros / 1000), Qt::UTC);
    }
    return QDateTime::currentDateTimeUtc();
}

void stopClient(QDBusConnection bus, const QString &path)
{
    // Nobody waits for the answer: a client we leave is stopped when we leave the bus anyway.
    bus.asyncCall(QDBusMessage::createMethodCall(kService, path, kClient, QStringLiteral("Stop")),
                  int(GeoClueLocationSource::kCallTimeout.count()));
}

} // namespace

void GeoClueLocationSource::finishFailed(const QString &reason)
{
    m_inFlight = false;
    qCInfo(lcLocation) << "no location:" << reason;
    Q_EMIT failed(reason);
}

GeoClueLocationSource::GeoClueLocationSource(QDBusConnection systemBus, QString desktopId, QObject *parent)
    : LocationSource(parent)
    , m_bus(std::move(systemBus))
    , m_desktopId(std::move(desktopId))
{
    // LocationUpdated's slot is found by its types' names, which must be known by then.
    qRegisterMetaType<QDBusObjectPath>();
}

QCoro::Task<LocationSource::Authorization> GeoClueLocationSource::authorization()
{
    QPointer self(this);
    auto level = co_await dbus::property(m_bus, kService, kManagerPath, kManager,
                                         QStringLiteral("AvailableAccuracyLevel"), kCallTimeout);
    if (!self)
        co_return Authorization::Restricted;
    if (!level) {
        if (isMissingService(level.error()))
            co_return Authorization::Restricted;
        // Older GeoClue has no such property; its agent decides at Start.
        co_return m_refused ? Authorization::Denied : Authorization::Authorized;
    }
    if (level->toUInt() == 0 || m_refused)
        co_return Authorization::Denied;
    co_return Authorization::Authorized;
}

void GeoClueLocationSource::requestAuthorization()
{
    // GeoClue has no separate question: starting a client lets its agent ask the user.
    m_refused = false;
    requestLocation();
}

void GeoClueLocationSource::requestLocation()
{
    // A request already running answers every caller that is waiting.
    if (m_inFlight)
        return;
    m_inFlight = true;
    runRequest();
}

QCoro::Task<void> GeoClueLocationSource::runRequest()
{
    QPointer self(this);
    const QDBusConnection bus = m_bus;

    auto client = co_await dbus::call(
        bus, QDBusMessage::createMethodCall(kService, kManagerPath, kManager, QStringLiteral("GetClient")),
        kCallTimeout);
    if (!self)
        co_return;
    if (!client) {
        finishFailed(client.error());
        co_return;
    }
    const QString path = dbus::firstArgument(*client).value_or(QVariant()).value<QDBusObjectPath>().path();
    if (path.isEmpty()) {
        finishFailed(QStringLiteral("GeoClue gave no client"));
        co_return;
    }
    auto set = co_await dbus::setProperty(bus, kService, path, kClient, QStringLiteral("DesktopId"), m_desktopId,
                                          kCallTimeout);
    if (set)
        set = co_await dbus::setProperty(bus, kService, path, kClient, QStringLiteral("RequestedAccuracyLevel"),
                                         kNeighbourhoodAccuracy, kCallTimeout);
    if (!self)
        co_return;
    if (!set) {
        finishFailed(set.error());
        co_return;
    }

    UpdateCatcher catcher;
    const char *slot = SLOT(onUpdated(QDBusObjectPath, QDBusObjectPath));
    QDBusConnection(bus).connect(kService, path, kClient, QStringLiteral("LocationUpdated"), &catcher, slot);

    auto started = co_await dbus::call(
        bus, QDBusMessage::createMethodCall(kService, path, kClient, QStringLiteral("Start")), kStartTimeout);
    if (!self)
        co_return;
    if (!started) {
        QDBusConnection(bus).disconnect(kService, path, kClient, QStringLiteral("LocationUpdated"), &catcher, slot);
        if (started.error().startsWith(QLatin1String("org.freedesktop.DBus.Error.AccessDenied")))
            m_refused = true;
        finishFailed(started.error());
        co_return;
    }

    bool got = !catcher.location.isEmpty();
    if (!got) {
        const auto received = co_await qCoro(&catcher, &UpdateCatcher::received, kRequestLimit);
        got = received.has_value();
    }
    QDBusConnection(bus).disconnect(kService, path, kClient, QStringLiteral("LocationUpdated"), &catcher, slot);
    stopClient(bus, path);
    if (!self)
        co_return;
    if (!got) {
        finishFailed(QStringLiteral("GeoClue gave no fix in time"));
        co_return;
    }

    auto props = co_await dbus::allProperties(bus, kService, catcher.location, kLocation, kCallTimeout);
    if (!self)
        co_return;
    if (!props) {
        finishFailed(props.error());
        co_return;
    }
    bool latOk = false;
    bool lonOk = false;
    GeoFix fix;
    fix.latitude = props->value(QStringLiteral("Latitude")).toDouble(&latOk);
    fix.longitude = props->value(QStringLiteral("Longitude")).toDouble(&lonOk);
    fix.accuracy = props->value(QStringLiteral("Accuracy")).toDouble();
    fix.timestamp = fixTime(props->value(QStringLiteral("Timestamp")));
    fix.description = props->value(QStringLiteral("Description")).toString().trimmed();
    if (!latOk || !lonOk || fix.latitude < -90 || fix.latitude > 90 || fix.longitude < -180 || fix.longitude > 180) {
        finishFailed(QStringLiteral("GeoClue gave a position that isn't one"));
        co_return;
    }
    m_last = fix;
    m_inFlight = false;
    Q_EMIT updated({fix});
}

} // namespace mivel

#include "geocluelocationsource.moc"
