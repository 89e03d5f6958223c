#include "trips/qml/tripviewmodels.h"

#include "app/skeletondate.h"

#include "trips/airports.h"
#include "trips/flightmapgeometry.h"
#include "trips/tripcardtext.h"
#include "trips/tripsteps.h"
#include "trips/triptexts.h"
#include "trips/tripvalue.h"
#include "trips/worldland.h"

#include <QJSValue>
#include <QJsonObject>
#include <QPolygonF>
#include <QQmlEngine>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace mivel {
namespace {

// What provideTripLookups leaves on an engine.
constexpr auto kHolderName = "mivelTripLookups";

class LookupsHolder final : public QObject
{
public:
    LookupsHolder(TripLookups lookups, QObject *parent)
        : QObject(parent)
        , lookups(std::move(lookups))
    {
        setObjectName(QLatin1String(kHolderName));
    }
    TripLookups lookups;
};

QVariantMap factValue(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// One end of the card's times row.
QVariantMap endColumn(const Trip::Place &place, const std::optional<QDateTime> &time, bool showsDay)
{
    return {{QStringLiteral("label"), tripPlaceLabel(place)},
            {QStringLiteral("codeShown"), !place.code.isEmpty()},
            {QStringLiteral("city"), !place.code.isEmpty() ? place.city : QString()},
            {QStringLiteral("time"), time ? placeTime(*time, place, TripClock::desktop()) : QStringLiteral(" ")},
            {QStringLiteral("day"), time && showsDay ? placeDayText(*time, place) : QString()}};
}

} // namespace

TripViewModel::TripViewModel(QObject *parent)
    : QObject(parent)
    , m_now(QDateTime::currentDateTime())
{
}

void TripViewModel::setValue(const QVariant &value)
{
    if (value == m_value)
        return;
    m_value = value;
    // From QML a JavaScript object arrives wrapped: read it as the map it is.
    m_trip = tripFromValue(value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant()
                                                                               : value);
    Q_EMIT valueChanged();
    rebuild();
}

void TripViewModel::setNow(const QDateTime &now)
{
    if (now == m_now)
        return;
    m_now = now;
    Q_EMIT nowChanged();
    rebuild();
}

void TripViewModel::setLookups(TripLookups lookups)
{
    m_lookups = std::move(lookups);
    rebuild();
}

void TripViewModel::componentComplete()
{
    setLookups(tripLookupsOf(qmlEngine(this)));
}

void TripViewModel::rebuild()
{
    const QVariantMap view = m_trip ? build(*m_trip, m_now) : QVariantMap{};
    if (view == m_view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

std::optional<QString> TripViewModel::stayName(const Trip &trip) const
{
    if (!m_lookups.stayName)
        return std::nullopt;
    std::optional<QString> name = m_lookups.stayName(trip);
    if (name && name->isEmpty())
        return std::nullopt;
    return name;
}

QVariantMap TripViewModel::packing(const Trip &trip) const
{
    return m_lookups.packing ? m_lookups.packing(trip) : QVariantMap();
}

QVariantMap TripViewModel::storedTrip(const Trip &trip)
{
    return json::toValue(trip).value_or(QJsonValue()).toObject().toVariantMap();
}

int TripViewModel::airportMinutes(const Trip &trip) const
{
    return TripAutopilot::airportMinutes(trip, m_lookups.airportMinutes ? m_lookups.airportMinutes() : std::nullopt);
}

void provideTripLookups(QQmlEngine &engine, TripLookups lookups)
{
    if (auto *held = dynamic_cast<LookupsHolder *>(
            engine.findChild<QObject *>(QLatin1String(kHolderName), Qt::FindDirectChildrenOnly))) {
        held->lookups = std::move(lookups);
        return;
    }
    new LookupsHolder(std::move(lookups), &engine);
}

TripLookups tripLookupsOf(const QQmlEngine *engine)
{
    if (!engine)
        return {};
    const auto *held = dynamic_cast<const LookupsHolder *>(
        engine->findChild<QObject *>(QLatin1String(kHolderName), Qt::FindDirectChildrenOnly));
    return held ? held->lookups : TripLookups{};
}

// The card.

void TripCardModel::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    Q_EMIT compactChanged();
    rebuild();
}

QVariantMap TripCardModel::build(const Trip &trip, const QDateTime &now) const
{
    const bool flight = trip.kind == Trip::Kind::Flight;
    QVariantList facts;
    for (const TripFact &fact : tripFacts(trip, stayName(trip)))
        facts << factValue(fact.first, fact.second);
    // Each end's day on its own airport's clock, as its time and its day line are written.
    const bool departsToday = placeDay(trip.departs, trip.from) == placeDay(now, trip.from);
    const bool arrivalOtherDay = trip.arrives && placeDay(*trip.arrives, trip.to) != placeDay(now, trip.to)
                                 && placeDay(*trip.arrives, trip.to) != placeDay(trip.departs, trip.from);
    return {{QStringLiteral("flight"), flight},
            {QStringLiteral("symbol"), flight ? QStringLiteral("airplane") : QStringLiteral("tram.fill")},
            {QStringLiteral("name"), passTitle(trip)},
            {QStringLiteral("status"), countdown(trip, now, std::nullopt, TripClock::desktop()).text},
            {QStringLiteral("progress"), trip.progress(now)},
            {QStringLiteral("from"), endColumn(trip.from, trip.departs, !departsToday)},
            {QStringLiteral("to"), endColumn(trip.to, trip.arrives, arrivalOtherDay)},
            {QStringLiteral("duration"), durationText(trip).value_or(QString())},
            {QStringLiteral("facts"), facts},
            {QStringLiteral("leaveBy"), tripLeaveByText(trip, airportMinutes(trip), now)},
            {QStringLiteral("source"), tripSourceHead(trip)},
            {QStringLiteral("id"), trip.id()},
            {QStringLiteral("compact"), m_compact},
            // What the preparation row under a full card starts from: the trip as it is stored
            // and its stored packing list.
            {QStringLiteral("stored"), m_compact ? QVariantMap() : storedTrip(trip)},
            {QStringLiteral("packing"), m_compact ? QVariantMap() : packing(trip)}};
}

// The journey.

void TripJourneyModel::setLeave(const QDateTime &leave)
{
    if (leave == m_leave)
        return;
    m_leave = leave;
    Q_EMIT leaveChanged();
    rebuild();
}

double TripJourneyModel::cardWidth(double width)
{
    return std::max(380.0, (std::min(width, 1260.0) - 64 - 32) / 3);
}

QVariantMap TripJourneyModel::build(const Trip &trip, const QDateTime &now) const
{
    QVariantList pills;
    for (const auto &[label, value] : {std::pair{QStringLiteral("Gate"), trip.gate}, std::pair{QStringLiteral("Seat"), trip.seat},
                                       std::pair{QStringLiteral("Terminal"), trip.terminal}})
        if (!value.isEmpty())
            pills << factValue(label, value);

    const QList<TripSteps::Step> steps =
        TripSteps::steps(trip, m_leave.isValid() ? std::optional(m_leave) : std::nullopt, stayName(trip),
                         airportMinutes(trip));
    qsizetype next = steps.size(); // none later than now: every row is done
    for (qsizetype i = 0; i < steps.size(); ++i)
        if (steps[i].at > now) {
            next = i;
            break;
        }
    const QDate departureDay = placeDay(trip.departs, trip.from);
    QVariantList rows;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const TripSteps::Step &step = steps[i];
        const QString mark = i < next ? QStringLiteral("done") : i == next ? QStringLiteral("next") : QStringLiteral("later");
        // each step on the clock of the place it happens at (the landing on the destination's),
        // its weekday when that clock's day is not the departure's day on the departure's clock
        const QDate day = placeDay(step.at, step.place);
        rows << QVariantMap{{QStringLiteral("time"), placeTime(step.at, step.place, TripClock::desktop())},
                            {QStringLiteral("weekday"), day == departureDay ? QString() : formattedDay(day, DayForm::Weekday)},
                            {QStringLiteral("mark"), mark},
                            {QStringLiteral("title"), step.title},
                            {QStringLiteral("detail"), step.detail},
                            {QStringLiteral("symbol"), step.symbol}};
    }
    return {{QStringLiteral("date"), placeDayText(trip.departs, trip.from)},
            {QStringLiteral("pills"), pills},
            {QStringLiteral("rows"), rows}};
}

// The route band.

namespace {

QVariantMap routeEndValue(const RouteEndText &end)
{
    return {{QStringLiteral("label"), end.label},           {QStringLiteral("codeShown"), end.codeShown},
            {QStringLiteral("labelSize"), end.labelSize},   {QStringLiteral("letterSpacing"), end.letterSpacing},
            {QStringLiteral("city"), end.city},             {QStringLiteral("time"), end.time},
            {QStringLiteral("bottom"), end.bottom}};
}

} // namespace

void RouteRowModel::setHero(bool hero)
{
    if (hero == m_hero)
        return;
    m_hero = hero;
    Q_EMIT heroChanged();
    rebuild();
}

QVariantMap RouteRowModel::build(const Trip &trip, const QDateTime &) const
{
    return {{QStringLiteral("flight"), trip.kind == Trip::Kind::Flight},
            {QStringLiteral("from"), routeEndValue(routeDeparture(trip, m_hero))},
            {QStringLiteral("to"), routeEndValue(routeArrival(trip, m_hero))},
            {QStringLiteral("middleTop"), m_hero ? 12 : (trip.from.code.isEmpty() ? 6 : 8)},
            {QStringLiteral("middleSpacing"), m_hero ? 8 : 6}};
}

// The map.

void FlightMapModel::setFlat(bool flat)
{
    if (flat == m_flat)
        return;
    m_flat = flat;
    Q_EMIT flatChanged();
    rebuild();
}

QVariantMap FlightMapModel::build(const Trip &trip, const QDateTime &now) const
{
    const bool known = !trip.from.code.isEmpty() && !trip.to.code.isEmpty() && airport(trip.from.code)
                       && airport(trip.to.code);
    const std::optional<double> km = TripAutopilot::flightDistance(trip);
    const double progress = trip.progress(now);
    return {{QStringLiteral("showsMap"), known && !m_flat},
            {QStringLiteral("fromLabel"), flightmap::placeLabel(trip.from)},
            {QStringLiteral("toLabel"), flightmap::placeLabel(trip.to)},
            {QStringLiteral("route"), flightmap::routeName(trip.from) + QStringLiteral(" \u2192 ") + flightmap::routeName(trip.to)},
            {QStringLiteral("distance"), km ? QStringLiteral("\u00B7 ") + flightmap::distanceText(*km) : QString()},
            {QStringLiteral("progress"), progress},
            {QStringLiteral("dashed"), !(progress > 0)},
            {QStringLiteral("planeT"), flightmap::planeT(progress)}};
}

QVariantMap FlightMapModel::mapMarks(double width, double height) const
{
    if (!trip() || !view().value(QStringLiteral("showsMap")).toBool() || width <= 0 || height <= 0)
        return {};
    const AirportInfo a = *airport(trip()->from.code);
    const AirportInfo b = *airport(trip()->to.code);
    const QList<QPointF> circle = flightmap::greatCircle(a.lat, a.lon, b.lat, b.lon, 64);
    // The arrival as the great circle reaches it: across the date line its longitude runs on past
    // ±180, so the camera frames the short way over the ocean, not the long way round the world.
    const double arrivalLon = circle.last().y();
    const QRectF camera =
        flightmap::cameraRect(flightmap::mapPoint(a.lat, a.lon), flightmap::mapPoint(b.lat, arrivalLon));
    // The whole camera rectangle shows, centred, at one scale on both axes.
    const double scale = std::min(width / camera.width(), height / camera.height());
    const QPointF centre = camera.center();
    const auto place = [&](QPointF p) {
        return QPointF(width / 2 + (p.x() - centre.x()) * scale, height / 2 + (p.y() - centre.y()) * scale);
    };
    const auto shownPoint = [&](double lat, double lon) { return place(flightmap::mapPoint(lat, lon)); };
    QVariantList line;
    for (const QPointF &ll : circle) {
        // A longitude carried past ±180 keeps the line continuous on the projected plane.
        const QPointF p = place(QPointF((ll.y() + 180.0) / 360.0 * flightmap::kWorld, flightmap::mapPoint(ll.x(), 0).y()));
        line << p;
    }
    // The land under the route: each outline where it falls in the view, and again a world to the
    // east or west when the view runs past the date line.
    const QRectF shown(0, 0, width, height);
    const auto inView = [&](const QList<QPolygonF> &outlines) {
        QVariantList rings;
        for (const QPolygonF &outline : outlines)
            for (const double shift : {-360.0, 0.0, 360.0}) {
                QVariantList points;
                QPolygonF placed;
                for (const QPointF &lonLat : outline) {
                    const QPointF p = shownPoint(lonLat.y(), lonLat.x() + shift);
                    placed << p;
                    points << p;
                }
                if (!placed.boundingRect().intersects(shown))
                    continue;
                points << placed.first();
                rings << QVariant(points);
            }
        return rings;
    };
    return {{QStringLiteral("from"), shownPoint(a.lat, a.lon)},
            {QStringLiteral("to"), shownPoint(b.lat, arrivalLon)},
            {QStringLiteral("line"), line},
            {QStringLiteral("land"), inView(flightmap::landOutlines())},
            // inland seas, drawn as water over the land
            {QStringLiteral("lakes"), inView(flightmap::lakeOutlines())}};
}

} // namespace mivel
