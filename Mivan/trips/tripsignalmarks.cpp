#include "trips/tripsignalmarks.h"

#include "app/skeletondate.h"
#include "trips/airports.h"
#include "trips/triptexts.h"

#include <QTimeZone>

namespace mivel {

bool SignalTripMarks::isSettled(const QString &id) const
{
    return m_marks.isSettled(SignalKind::Trip, id);
}

bool SignalTripMarks::isConfirmed(const QString &id) const
{
    const std::optional<SignalMarks::Mark> mark = m_marks.latestMark(SignalKind::Trip, id);
    return mark && mark->confirmed;
}

double SignalTripMarks::confidenceBar(const QDateTime &now) const
{
    return m_marks.confidenceBar(SignalKind::Trip, now);
}

Maybe tripMaybe(const Trip &trip, const QLocale &locale)
{
    Maybe maybe;
    maybe.kind = SignalKind::Trip;
    maybe.key = trip.id();
    maybe.question = QStringLiteral("Is this your trip?");
    const QString dot = QStringLiteral(" \u00B7 ");
    QString text = trip.title();
    const QString pass = passTitle(trip);
    if (pass != text)
        text += dot + pass;
    if (trip.departs.isValid()) {
        // the departure's day and time on its airport's clock, as the passes say it
        const QDateTime there = trip.departs.toTimeZone(placeZone(trip.from, QTimeZone::systemTimeZone()));
        TripClock clock = TripClock::desktop();
        clock.locale = locale;
        text += dot
            + skeletonText(there.date(), there.time(), "EEEMMMd", locale).value_or(locale.toString(there.date(), QLocale::ShortFormat))
            + u' ' + placeTime(trip.departs, trip.from, clock);
    }
    maybe.text = text;
    maybe.evidence = trip.evidence.value_or(Evidence{trip.source, trip.number, QString(), trip.sender.value_or(QString()),
                                                     trip.seen.value_or(trip.departs)});
    maybe.place = trip.sender.value_or(QString());
    return maybe;
}

} // namespace mivel
