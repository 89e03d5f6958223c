#include "healthstore/liferecord.h"

#include "healthstore/daytable.h"

#include <QJsonObject>

#include <cmath>

namespace mivel::health {
namespace {

QString dayKey(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDate> keyDay(const QString &key)
{
    if (key.size() != 10)
        return std::nullopt;
    const QDate day = QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return day;
}

} // namespace

std::optional<DayFeature> featureOfName(const QString &name)
{
    for (int i = 0; i <= int(DayFeature::LateMeetings); ++i)
        if (featureName(DayFeature(i)) == name)
            return DayFeature(i);
    return std::nullopt;
}

LifeRecord::LifeRecord(std::optional<QString> file, QTimeZone zone)
    : m_zone(std::move(zone))
    , m_store(std::move(file), Saved{}, StoreFormat{})
{
}

LifeRecordDays LifeRecord::days() const
{
    return m_store.read([this](const Saved &saved) {
        LifeRecordDays read;
        if (saved.since)
            read.since = saved.since->toTimeZone(m_zone).date();
        for (const auto &[key, named] : saved.days) {
            const std::optional<QDate> day = keyDay(key);
            if (!day)
                continue;
            std::map<DayFeature, double> &values = read.values[*day];
            const QJsonObject object = named.toObject();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it)
                if (const std::optional<DayFeature> feature = featureOfName(it.key());
                    feature && it->isDouble() && std::isfinite(it->toDouble()))
                    values[*feature] = it->toDouble();
        }
        return read;
    });
}

std::expected<bool, QString> LifeRecord::record(const QMap<QDate, std::map<DayFeature, double>> &values,
                                                const QDateTime &now)
{
    const QDate today = now.toTimeZone(m_zone).date();
    const QDate cutoff = today.addDays(-kLifeRecordDays);
    // Days older than the record keeps take part in the change check (one missing from the file
    // makes a write, which prunes what aged out) but are never stored; the feeders leave them
    // out, or each of their calls would write.
    QMap<QDate, std::map<DayFeature, double>> finite;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        for (const auto &[feature, value] : it.value())
            if (std::isfinite(value) && it.key().isValid())
                finite[it.key()][feature] = value;
    if (finite.isEmpty())
        return false;
    const bool changes = m_store.read([&](const Saved &saved) {
        if (!saved.since)
            return true;
        for (auto it = finite.cbegin(); it != finite.cend(); ++it) {
            const auto day = saved.days.find(dayKey(it.key()));
            for (const auto &[feature, value] : it.value()) {
                if (day == saved.days.end())
                    return true;
                const QJsonValue stored = day->second.toObject().value(featureName(feature));
                if (!stored.isDouble() || stored.toDouble() != value)
                    return true;
            }
        }
        return false;
    });
    if (!changes)
        return false;
    m_store.modify([&](Saved &saved) {
        if (!saved.since)
            saved.since = today.startOfDay(m_zone);
        for (auto it = finite.cbegin(); it != finite.cend(); ++it) {
            if (it.key() < cutoff)
                continue;
            QJsonValue &stored = saved.days[dayKey(it.key())];
            QJsonObject day = stored.toObject();
            for (const auto &[feature, value] : it.value())
                day.insert(featureName(feature), value);
            stored = day;
        }
        for (auto it = saved.days.begin(); it != saved.days.end();) {
            const std::optional<QDate> day = keyDay(it->first);
            if (!day || *day < cutoff || !it->second.isObject())
                it = saved.days.erase(it);
            else
                ++it;
        }
    });
    if (auto saved = m_store.save(); !saved)
        return std::unexpected(saved.error());
    return true;
}

std::expected<bool, QString> LifeRecord::recordWeather(const QList<WeatherDay> &days, const QDateTime &now)
{
    const QDate today = now.toTimeZone(m_zone).date();
    const QDate cutoff = today.addDays(-kLifeRecordDays);
    QMap<QDate, std::map<DayFeature, double>> values;
    for (const WeatherDay &weather : days) {
        if (!weather.day.isValid() || weather.day >= today || weather.day < cutoff)
            continue;
        std::map<DayFeature, double> day;
        if (weather.high && std::isfinite(*weather.high))
            day[DayFeature::OutdoorHigh] = *weather.high;
        if (weather.rainMM && std::isfinite(*weather.rainMM))
            day[DayFeature::RainMM] = *weather.rainMM;
        if (!day.empty())
            values[weather.day] = std::move(day);
    }
    return record(values, now);
}

std::expected<bool, QString> LifeRecord::recordTrips(const QList<TravelLeg> &legs, const QDateTime &now)
{
    // The days older than the record keeps are left out: the sweep hands in the same trips
    // every time, and one such day would make each of its calls a write.
    const QDate cutoff = now.toTimeZone(m_zone).date().addDays(-kLifeRecordDays);
    QMap<QDate, std::map<DayFeature, double>> values;
    for (const TravelLeg &leg : legs) {
        if (!leg.departs.isValid() || leg.departs > now)
            continue;
        if (const QDate left = leg.departs.toTimeZone(m_zone).date(); left >= cutoff)
            values[left][DayFeature::TravelDay] = 1;
        if (!leg.arrives || !leg.arrives->isValid() || *leg.arrives > now)
            continue;
        const QDate landed = leg.arrives->toTimeZone(m_zone).date();
        if (landed < cutoff)
            continue;
        std::map<DayFeature, double> &arrival = values[landed];
        arrival[DayFeature::TravelDay] = 1;
        if (leg.zoneShift && std::isfinite(*leg.zoneShift)) {
            const auto set = arrival.find(DayFeature::ZoneShift);
            arrival[DayFeature::ZoneShift] = std::max(set == arrival.end() ? 0.0 : set->second, std::abs(*leg.zoneShift));
        }
    }
    return record(values, now);
}

} // namespace mivel::health
