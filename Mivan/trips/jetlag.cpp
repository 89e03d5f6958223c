#include "trips/jetlag.h"

#include "app/clocktext.h"
#include "app/statistics.h"
#include "trips/airports.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mivel::JetLag {

std::optional<Plan> plan(const Trip &trip, const QDateTime &now, const QTimeZone &zone, double usualBedtime,
                         double sleepHours)
{
    if (!trip.departs.isValid() || trip.departs <= now)
        return std::nullopt;
    const std::optional<double> difference = TripAutopilot::zoneHours(trip);
    if (!difference)
        return std::nullopt;
    const double hours = *difference;
    if (std::abs(hours) < 3.0)
        return std::nullopt;
    const int nights = std::min(3, int(std::floor(std::abs(hours))));
    const QDate base = trip.departs.toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    Plan out;
    out.hours = hours;
    for (int i = 1; i <= nights; ++i) {
        const QDate day = base.addDays(-i);
        if (!day.isValid() || day < today)
            continue;
        const int shift = nights - i + 1;
        const double bedHours = hours > 0 ? usualBedtime - shift : usualBedtime + shift;
        // Hours counted from the day's first moment as elapsed time, as the night is lived.
        const QDateTime start = day.startOfDay(zone);
        Night night;
        night.day = day;
        night.bed = start.addSecs(qint64(std::llround(bedHours * 3600.0)));
        night.wake = night.bed.addSecs(qint64(std::llround(sleepHours * 3600.0)));
        out.nights << night;
    }
    if (out.nights.isEmpty())
        return std::nullopt;
    std::sort(out.nights.begin(), out.nights.end(), [](const Night &a, const Night &b) { return a.day < b.day; });
    out.light = hours > 0 ? QStringLiteral("Get bright light early in the morning, and keep the late afternoon dim — there, "
                                           "too, for the first days.")
                          : QStringLiteral("Get bright light in the late afternoon and evening, and keep early mornings dim "
                                           "— there, too, for the first days.");
    out.coffee = QStringLiteral("Coffee only in the morning of the new clock, and none in the eight hours before the new "
                                "bedtime.");
    return out;
}

UsualSleep usualSleep(const QList<LifeDay> &days)
{
    const qsizetype first = std::max<qsizetype>(0, days.size() - 30);
    std::vector<double> bedtimes, sleeps;
    for (qsizetype i = first; i < days.size(); ++i) {
        const auto &values = days.at(i).values;
        if (const auto b = values.find(DayFeature::Bedtime); b != values.end() && std::isfinite(b->second))
            bedtimes.push_back(b->second);
        if (const auto s = values.find(DayFeature::Sleep); s != values.end() && std::isfinite(s->second))
            sleeps.push_back(s->second);
    }
    UsualSleep out;
    if (bedtimes.size() >= 7)
        out.bedtime = median(bedtimes);
    if (sleeps.size() >= 7)
        out.hours = std::clamp(median(sleeps), 6.5, 9.0);
    return out;
}

QString clockLabel(double hours)
{
    const long long whole = std::llround(std::abs(hours)); // half away from zero
    return QStringLiteral("Clock ") + (hours > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + QString::number(whole)
           + QStringLiteral(" h");
}

QVariantMap pill(const Trip &trip, const QDateTime &now, const UsualSleep &usual, const TripClock &clock)
{
    const std::optional<Plan> shown = plan(trip, now, clock.userZone(), usual.bedtime.value_or(kDefaultBedtime),
                                           usual.hours.value_or(kDefaultSleepHours));
    if (!shown || now.secsTo(trip.departs) >= kShownWithinSeconds)
        return {};
    QVariantList nights;
    for (const Night &night : shown->nights)
        nights << QVariantMap{{QStringLiteral("weekday"), clock.locale.dayName(night.day.dayOfWeek(), QLocale::LongFormat)},
                              {QStringLiteral("times"), QStringLiteral("Bed ") + clockText(night.bed, clock)
                                                            + QStringLiteral(" \u00B7 up ") + clockText(night.wake, clock)}};
    return {{QStringLiteral("text"), QStringLiteral("Jet lag \u00B7 ") + clockLabel(shown->hours)},
            {QStringLiteral("title"), shown->hours > 0 ? QStringLiteral("Going east: sleep a little earlier each night")
                                                       : QStringLiteral("Going west: sleep a little later each night")},
            {QStringLiteral("nights"), nights},
            {QStringLiteral("light"), shown->light},
            {QStringLiteral("coffee"), shown->coffee},
            {QStringLiteral("footnote"), usual.bedtime ? QStringLiteral("From your usual bedtime. General guidance on the body clock.")
                                                       : QStringLiteral("From an 11 pm bedtime. General guidance on the body clock.")}};
}

} // namespace mivel::JetLag
