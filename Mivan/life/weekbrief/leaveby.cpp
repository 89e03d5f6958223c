#include "life/weekbrief/leaveby.h"

#include "app/privatestore.h"
#include "app/settingsstore.h"
#include "app/skeletondate.h"
#include "life/homeaddress.h"
#include "life/lifefeature.h"
#include "life/weekbrief/leavebygeocoder.h"
#include "life/weekbrief/leavebysettings.h"
#include "trips/airports.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

// The departure's day (days since 1970) an id names: its last part, days for a numbered leg,
// hours for one without a number (those run to hundreds of thousands).
std::optional<qint64> idDay(const QString &id)
{
    const qsizetype dash = id.lastIndexOf(u'-');
    if (dash < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 n = id.mid(dash + 1).toLongLong(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return n >= 100'000 ? n / 24 : n;
}

} // namespace

std::optional<std::pair<double, double>> parseLatLon(const QString &text)
{
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*([+-]?\d{1,3}(?:\.\d+)?)\s*,\s*([+-]?\d{1,3}(?:\.\d+)?)\s*$)"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const double lat = m.captured(1).toDouble();
    const double lon = m.captured(2).toDouble();
    if (std::fabs(lat) > 90 || std::fabs(lon) > 180)
        return std::nullopt;
    return std::pair{lat, lon};
}

DriveTime plannedDriveTime(std::shared_ptr<RoutePlanner> planner, Geocode geocode, DriveTold told)
{
    return [planner = std::move(planner), geocode = std::move(geocode),
            told = std::move(told)](QString address, double lat, double lon, QDateTime) -> QCoro::Task<std::optional<double>> {
        // The frame keeps its own copies: the function may be gone when the route comes.
        const std::shared_ptr<RoutePlanner> routes = planner;
        const Geocode locate = geocode;
        const DriveTold tell = told;
        const GeoPoint airport{lat, lon};
        std::expected<RouteDrive, QString> drive = std::unexpected(QStringLiteral("Routes can't be planned in this build."));
        std::optional<GeoPoint> home;
        if (const std::optional<std::pair<double, double>> typed = parseLatLon(address)) {
            home = GeoPoint{typed->first, typed->second};
        } else if (locate) {
            const std::expected<GeoPoint, QString> found = co_await locate(address);
            if (found)
                home = *found;
            else
                drive = std::unexpected(found.error());
        } else {
            drive = std::unexpected(QStringLiteral("The home address isn't written as \"lat,lon\" (for example 41.90, "
                                                   "12.50), and no geocoder is set to find it."));
        }
        if (home && routes)
            drive = co_await routes->drive(*home, airport);
        if (tell)
            tell(drive);
        if (!drive)
            co_return std::nullopt;
        co_return drive->seconds;
    };
}

LeaveBy::LeaveBy(Parts parts, std::optional<QString> file)
    : m_parts(std::move(parts))
    , m_store(std::make_unique<PrivateStore<QJsonObject>>(std::move(file), QJsonObject{}))
{
}

LeaveBy::~LeaveBy()
{
    *m_alive = false;
}

void LeaveBy::setDriveTime(DriveTime driveTime)
{
    QMutexLocker locker(&m_lock);
    m_parts.driveTime = std::move(driveTime);
}

bool LeaveBy::enabled() const
{
    return m_parts.settings.storedBool(QString::fromLatin1(lifekeys::kMaps), false);
}

QString LeaveBy::homeAddress() const
{
    return m_parts.home ? m_parts.home->address().trimmed() : QString();
}

QString LeaveBy::driveSetup() const
{
    return homeAddress() + QLatin1Char('\n') + m_parts.settings.stringValue(QString::fromLatin1(lifekeys::kRoutingFolder)) +
           QLatin1Char('\n') + m_parts.settings.stringValue(QString::fromLatin1(lifekeys::kGeocoder));
}

QDateTime LeaveBy::beAtAirport(const Trip &trip) const
{
    const std::optional<int> setting = m_parts.airportMinutes ? m_parts.airportMinutes() : std::nullopt;
    return trip.departs.addSecs(-qint64(TripAutopilot::airportMinutes(trip, setting)) * 60);
}

std::optional<double> LeaveBy::entry(const QString &tripId) const
{
    const QJsonValue value = m_store->value().value(tripId);
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0)
        return std::nullopt;
    return value.toDouble();
}

QJsonObject LeaveBy::entries() const
{
    return m_store->value();
}

std::optional<QDateTime> LeaveBy::knownLeaveTime(const Trip &trip) const
{
    if (!enabled() || trip.kind != Trip::Kind::Flight || homeAddress().isEmpty())
        return std::nullopt;
    const std::optional<double> seconds = entry(trip.id());
    if (!seconds)
        return std::nullopt;
    return beAtAirport(trip).addSecs(-kMarginSeconds - qint64(*seconds));
}

void LeaveBy::makeRoom(QJsonObject &map, const QString &keep, const QDateTime &)
{
    if (map.size() <= kMostEntries)
        return;
    struct Kept {
        QString id;
        qint64 day;
    };
    QList<Kept> others;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        if (it.key() != keep)
            others.append({it.key(), idDay(it.key()).value_or(-1)});
    // Departed (and unreadable) first, then by day, earliest first.
    std::stable_sort(others.begin(), others.end(), [](const Kept &a, const Kept &b) { return a.day < b.day; });
    qsizetype extra = map.size() - kMostEntries;
    for (const Kept &k : others) {
        if (extra <= 0)
            break;
        map.remove(k.id);
        --extra;
    }
}

QCoro::Task<std::optional<QDateTime>> LeaveBy::leaveByTime(Trip trip, QDateTime now)
{
    if (!enabled() || trip.kind != Trip::Kind::Flight)
        co_return std::nullopt;
    const std::optional<AirportInfo> from = airport(trip.from.code.trimmed().toUpper());
    if (!from)
        co_return std::nullopt;
    const QString address = homeAddress();
    if (address.isEmpty())
        co_return std::nullopt;
    const QString id = trip.id();
    const QDateTime beAt = beAtAirport(trip);
    if (const std::optional<double> seconds = entry(id))
        co_return beAt.addSecs(-kMarginSeconds - qint64(*seconds));
    const qint64 ahead = now.secsTo(beAt);
    if (!(ahead > kAskFromSeconds && ahead < kAskUntilSeconds))
        co_return std::nullopt;
    DriveTime drive;
    const QString setup = driveSetup();
    {
        QMutexLocker locker(&m_lock);
        // A new address, routing folder or geocoder is tried at once.
        if (const auto retry = m_retry.constFind(id);
            retry != m_retry.constEnd() && now < retry->after && retry->setup == setup)
            co_return std::nullopt;
        drive = m_parts.driveTime;
    }
    if (!drive)
        co_return std::nullopt;
    std::shared_ptr<bool> alive = m_alive;
    const double lat = from->lat;
    const double lon = from->lon;
    const QDateTime departure = beAt.addSecs(-3'600);
    const std::optional<double> seconds = co_await drive(address, lat, lon, departure);
    if (!*alive)
        co_return std::nullopt;
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) {
        QMutexLocker locker(&m_lock);
        Retry &retry = m_retry[id];
        if (retry.setup != setup)
            retry = Retry{{}, kFirstRetrySeconds, setup};
        retry.after = now.addSecs(retry.wait);
        retry.wait = std::min(retry.wait * 2, kMostRetrySeconds);
        co_return std::nullopt;
    }
    {
        QMutexLocker locker(&m_lock);
        m_retry.remove(id);
    }
    m_store->modify([&](QJsonObject &map) {
        map.insert(id, *seconds);
        makeRoom(map, id, now);
    });
    (void)m_store->save(); // a failed save is logged by the store; the entry stays for this run
    co_return beAt.addSecs(-kMarginSeconds - qint64(*seconds));
}

Notice LeaveBy::notice(const Trip &trip, const QDateTime &leave, const QDateTime &beAt, double seconds,
                       const QLocale &locale, HourCycle hours)
{
    Notice n;
    n.key = QStringLiteral("leave|") + trip.id();
    n.kind = Notice::Kind::Travel;
    n.title = QStringLiteral("Leave for ") + trip.from.code.trimmed().toUpper() + QStringLiteral(" by ")
              + clockText(leave.toLocalTime().time(), locale, hours);
    n.body = QStringLiteral("About ") + QString::number(qint64(seconds) / 60) + QStringLiteral(" min by car. Be at the airport by ")
             + clockText(beAt.toLocalTime().time(), locale, hours);
    const QString number = trip.number.trimmed();
    n.body += number.isEmpty() ? QStringLiteral(".") : QStringLiteral(" for ") + number + QStringLiteral(".");
    n.urgent = true;
    n.anyHour = true;
    n.validUntil = leave.addSecs(kNoticeAfterSeconds);
    return n;
}

QCoro::Task<void> LeaveBy::post(QList<Trip> trips, QDateTime now, std::function<bool(const Notice &, const QDateTime &)> post)
{
    if (!enabled() || !isLifeFeatureOn(m_parts.settings, LifeFeature::Trips))
        co_return;
    std::shared_ptr<bool> alive = m_alive;
    for (const Trip &trip : trips) {
        if (trip.confidence != Confidence::High || trip.kind != Trip::Kind::Flight || !(trip.departs > now))
            continue;
        const std::optional<QDateTime> leave = co_await leaveByTime(trip, now);
        if (!*alive)
            co_return;
        if (!leave)
            continue;
        if (now < leave->addSecs(-kNoticeBeforeSeconds) || !(now < leave->addSecs(kNoticeAfterSeconds)))
            continue;
        const QDateTime beAt = beAtAirport(trip);
        const double seconds = double(leave->secsTo(beAt) - kMarginSeconds);
        if (post)
            post(notice(trip, *leave, beAt, seconds, QLocale(), m_parts.hourCycle ? m_parts.hourCycle() : desktopHourCycle()),
                 now);
    }
}

bool LeaveBy::startPass(QList<Trip> trips, QDateTime now, std::function<bool(const Notice &, const QDateTime &)> postNotice)
{
    if (m_passing)
        return false;
    m_passing = true;
    std::shared_ptr<bool> alive = m_alive;
    QCoro::Task<void> posting = post(std::move(trips), now, std::move(postNotice));
    QCoro::connect(std::move(posting), &m_context, [this, alive] {
        if (*alive)
            m_passing = false;
    });
    return true;
}

QCoro::Task<void> LeaveBy::loadAndPost(std::function<QCoro::Task<QList<Trip>>(QDateTime now)> trips, QDateTime now,
                                       std::function<bool(const Notice &, const QDateTime &)> postNotice)
{
    if (!enabled() || !isLifeFeatureOn(m_parts.settings, LifeFeature::Trips) || !trips)
        co_return;
    std::shared_ptr<bool> alive = m_alive;
    QList<Trip> upcoming = co_await trips(now);
    if (!*alive)
        co_return;
    QCoro::Task<void> posting = post(std::move(upcoming), now, std::move(postNotice));
    co_await std::move(posting);
}

bool LeaveBy::startPass(std::function<QCoro::Task<QList<Trip>>(QDateTime now)> trips, QDateTime now,
                        std::function<bool(const Notice &, const QDateTime &)> postNotice)
{
    if (m_passing)
        return false;
    m_passing = true;
    std::shared_ptr<bool> alive = m_alive;
    QCoro::Task<void> passing = loadAndPost(std::move(trips), now, std::move(postNotice));
    QCoro::connect(std::move(passing), &m_context, [this, alive] {
        if (*alive)
            m_passing = false;
    });
    return true;
}

} // namespace mivel
