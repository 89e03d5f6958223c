#include "trips/tripvalue.h"

#include <cmath>

namespace mivel {
namespace {

// Seconds since 1970 within the years QDateTime keeps exactly.
constexpr double kLatest = 253402300799.0; // 9999-12-31 23:59:59 UTC
constexpr double kEarliest = -62135596800.0; // 0001-01-01 UTC

QVariant seconds(const QDateTime &when)
{
    return double(when.toMSecsSinceEpoch()) / 1000.0;
}

std::optional<QDateTime> timeIn(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    const QMetaType::Type type = QMetaType::Type(v.typeId());
    if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt
        && type != QMetaType::ULongLong && type != QMetaType::Float)
        return std::nullopt;
    const double s = v.toDouble();
    if (!std::isfinite(s) || s < kEarliest || s > kLatest)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(s * 1000.0)), Qt::UTC);
}

QString textIn(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

Trip::Place placeIn(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    if (v.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap place = v.toMap();
    return {textIn(place, QStringLiteral("code")), textIn(place, QStringLiteral("city"))};
}

QVariantMap placeValue(const Trip::Place &place)
{
    return {{QStringLiteral("code"), place.code}, {QStringLiteral("city"), place.city}};
}

} // namespace

QVariantMap tripValue(const Trip &trip)
{
    QVariantMap map{{QStringLiteral("kind"), Trip::kindText(trip.kind)},
                    {QStringLiteral("number"), trip.number},
                    {QStringLiteral("carrier"), trip.carrier},
                    {QStringLiteral("from"), placeValue(trip.from)},
                    {QStringLiteral("to"), placeValue(trip.to)},
                    {QStringLiteral("departs"), seconds(trip.departs)},
                    {QStringLiteral("confirmation"), trip.confirmation},
                    {QStringLiteral("seat"), trip.seat},
                    {QStringLiteral("gate"), trip.gate},
                    {QStringLiteral("terminal"), trip.terminal},
                    {QStringLiteral("source"), trip.source}};
    if (trip.arrives)
        map.insert(QStringLiteral("arrives"), seconds(*trip.arrives));
    return map;
}

std::optional<Trip> tripFromValue(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const QString kind = textIn(map, QStringLiteral("kind"));
    const std::optional<QDateTime> departs = timeIn(map, QStringLiteral("departs"));
    if ((kind != QLatin1String("flight") && kind != QLatin1String("train")) || !departs)
        return std::nullopt;
    Trip trip;
    trip.kind = kind == QLatin1String("flight") ? Trip::Kind::Flight : Trip::Kind::Train;
    trip.number = textIn(map, QStringLiteral("number"));
    trip.carrier = textIn(map, QStringLiteral("carrier"));
    trip.from = placeIn(map, QStringLiteral("from"));
    trip.to = placeIn(map, QStringLiteral("to"));
    trip.departs = *departs;
    trip.arrives = timeIn(map, QStringLiteral("arrives"));
    trip.confirmation = textIn(map, QStringLiteral("confirmation"));
    trip.seat = textIn(map, QStringLiteral("seat"));
    trip.gate = textIn(map, QStringLiteral("gate"));
    trip.terminal = textIn(map, QStringLiteral("terminal"));
    trip.source = textIn(map, QStringLiteral("source"));
    return trip;
}

} // namespace mivel
