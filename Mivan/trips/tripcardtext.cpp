#include "trips/tripcardtext.h"

#include "trips/airports.h"
#include "trips/triptexts.h"

#include "agent/chat/savedchatform.h"
#include "app/skeletondate.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>


#include <algorithm>
#include <cmath>
#include <memory>

namespace mivel {
namespace {

TripClock desktopClock(const QLocale &locale)
{
    TripClock clock = TripClock::desktop();
    clock.locale = locale;
    return clock;
}

} // namespace

QDate placeDay(const QDateTime &when, const Trip::Place &place)
{
    return when.toTimeZone(placeZone(place, QTimeZone::systemTimeZone())).date();
}

QList<TripFact> tripFacts(const Trip &trip, const std::optional<QString> &stayName)
{
    const QList<TripFact> candidates{{QStringLiteral("Terminal"), trip.terminal},
                                     {QStringLiteral("Gate"), trip.gate},
                                     {QStringLiteral("Seat"), trip.seat},
                                     {QStringLiteral("Booking"), trip.confirmation},
                                     {QStringLiteral("Staying at"), stayName.value_or(QString())}};
    QList<TripFact> kept;
    for (const TripFact &fact : candidates)
        if (!fact.second.isEmpty())
            kept << fact;
    return kept;
}

QString tripPlaceLabel(const Trip::Place &place)
{
    if (!place.code.isEmpty())
        return place.code;
    if (!place.city.isEmpty())
        return place.city;
    return QStringLiteral("\u2014");
}

QString weekdayDayMonthText(const QDateTime &when, const QLocale &locale)
{
    if (!when.isValid())
        return {};
    return formattedDay(when.toLocalTime().date(), DayForm::WeekdayDayMonth, locale);
}

QString placeDayText(const QDateTime &when, const Trip::Place &place, const QLocale &locale)
{
    if (!when.isValid())
        return {};
    return formattedDay(when.toTimeZone(placeZone(place, QTimeZone::systemTimeZone())).date(), DayForm::WeekdayDayMonth, locale);
}

QString tripLeaveByText(const Trip &trip, int airportMinutes, const QDateTime &now, const QLocale &locale)
{
    const QDateTime leave = trip.departs.addSecs(-qint64(airportMinutes) * 60);
    QString when = placeTime(leave, trip.from, desktopClock(locale));
    if (placeDay(trip.departs, trip.from) != placeDay(now, trip.from))
        when = placeDayText(leave, trip.from, locale) + QLatin1Char(' ') + when;
    return QStringLiteral("Be at the ") + (trip.kind == Trip::Kind::Flight ? QStringLiteral("airport") : QStringLiteral("station"))
           + QStringLiteral(" by ") + when;
}

QString tripSourceHead(const Trip &trip)
{
    const qsizetype cut = trip.source.indexOf(QStringLiteral(" \u00B7 "));
    return cut < 0 ? trip.source : trip.source.left(cut);
}

RouteEndText routeEnd(const Trip::Place &place, const std::optional<QDateTime> &time, bool dayFlag, bool hero,
                      const QLocale &locale)
{
    RouteEndText end;
    end.codeShown = !place.code.isEmpty();
    end.label = tripPlaceLabel(place);
    end.labelSize = end.codeShown ? (hero ? 44 : 34) : (hero ? 30 : 24);
    end.letterSpacing = end.codeShown ? -0.8 : -0.4;
    if (hero && end.codeShown)
        end.city = place.city;
    end.time = time ? placeTime(*time, place, desktopClock(locale)) : QStringLiteral(" ");
    if (time && (dayFlag || hero))
        end.bottom = placeDayText(*time, place, locale);
    else if (!hero && end.codeShown)
        end.bottom = place.city;
    return end;
}

RouteEndText routeDeparture(const Trip &trip, bool hero, const QLocale &locale)
{
    return routeEnd(trip.from, trip.departs, true, hero, locale);
}

RouteEndText routeArrival(const Trip &trip, bool hero, const QLocale &locale)
{
    const bool otherDay = trip.arrives && placeDay(*trip.arrives, trip.to) != placeDay(trip.departs, trip.from);
    return routeEnd(trip.to, trip.arrives, otherDay, hero, locale);
}

TripLineGeometry tripLineGeometry(double width, double progress)
{
    TripLineGeometry g;
    if (progress <= 0 || std::isnan(progress))
        g.symbolX = 22;
    else if (progress >= 1)
        g.symbolX = width - 28;
    else
        g.symbolX = (width - 8) * progress + 4;
    g.aheadFrom = std::min(g.symbolX + 13, width - 4);
    g.aheadTo = width - 9;
    g.doneFrom = 8;
    g.doneTo = std::max(8.0, g.symbolX - 13);
    g.doneSolid = progress > 0;
    return g;
}

QString tripLineLabel(double progress)
{
    if (progress >= 1)
        return QStringLiteral("Arrived");
    if (progress > 0)
        return QString::number(qint64(std::trunc(progress * 100))) + QStringLiteral("% of the way");
    return QStringLiteral("Not left yet");
}

} // namespace mivel
