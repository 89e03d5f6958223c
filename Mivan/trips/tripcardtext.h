#pragma once

// What the trip views write about a trip: the card's name line and status at a moment, the
// facts (terminal, gate, seat, booking, hotel), the place labels, the day lines, the leave-by
// line, and the progress line's geometry and spoken label.

#include "trips/trip.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>
#include <utility>

namespace mivel {

// The card's name line is `passTitle` and its status `countdown` without a leave time
// (trips/triptexts).
// ("Terminal", …), ("Gate", …), ("Seat", …), ("Booking", confirmation), ("Staying at", stay),
// in that order, only those with a value.
using TripFact = std::pair<QString, QString>;
[[nodiscard]] QList<TripFact> tripFacts(const Trip &trip, const std::optional<QString> &stayName);
// The place's code, else its city, else "—".
[[nodiscard]] QString tripPlaceLabel(const Trip::Place &place);
// Abbreviated weekday, day and abbreviated month in the locale's order ("Sun, Dec 20").
[[nodiscard]] QString weekdayDayMonthText(const QDateTime &when, const QLocale &locale = QLocale());
// The calendar day of a moment on a place's clock (its airport's zone, the computer's for an
// unknown place).
[[nodiscard]] QDate placeDay(const QDateTime &when, const Trip::Place &place);
// The same on a place's clock (its airport's zone, the computer's for an unknown place).
[[nodiscard]] QString placeDayText(const QDateTime &when, const Trip::Place &place, const QLocale &locale = QLocale());
// "Be at the airport by 08:00" ("station" for a train) on the departure airport's clock, its
// zone named when it differs from the computer's, in the desktop's clock format; the date goes
// before the time when the departure isn't today.
[[nodiscard]] QString tripLeaveByText(const Trip &trip, int airportMinutes, const QDateTime &now,
                                      const QLocale &locale = QLocale());
// The trip's source up to its first " · " ("Mail · Ryanair" is "Mail").
[[nodiscard]] QString tripSourceHead(const Trip &trip);

// One end of the trip pass's route band (`hero`: the pass's large layout). The departure end
// is (from, departs, day flag set); the arrival end (to, arrives, day flag when it lands on
// another calendar day than it left, each on its own airport's clock). Times are on the end's
// airport's clock (placeTime) in the desktop's clock format.
struct RouteEndText {
    QString label;        // the code, else the city, else "—"
    bool codeShown = false;
    int labelSize = 24;   // 44 hero and 34 otherwise with a code; 30 and 24 without
    double letterSpacing = -0.4; // -0.8 with a code
    QString city;         // the city line: hero layout, a code shown and a city
    QString time;         // the short time, else " "
    QString bottom;       // the date (with a time, for the day flag or hero), else outside hero the city, else empty
    bool operator==(const RouteEndText &) const = default;
};
[[nodiscard]] RouteEndText routeEnd(const Trip::Place &place, const std::optional<QDateTime> &time, bool dayFlag,
                                    bool hero, const QLocale &locale = QLocale());
[[nodiscard]] RouteEndText routeDeparture(const Trip &trip, bool hero, const QLocale &locale = QLocale());
[[nodiscard]] RouteEndText routeArrival(const Trip &trip, bool hero, const QLocale &locale = QLocale());

// Where the marks of a progress line `width` wide stand: the symbol's centre, the dashed way
// ahead and the way done behind it (solid once under way).
struct TripLineGeometry {
    double symbolX = 0;
    double aheadFrom = 0;
    double aheadTo = 0;
    double doneFrom = 8;
    double doneTo = 8;
    bool doneSolid = false;
};
[[nodiscard]] TripLineGeometry tripLineGeometry(double width, double progress);
// "Arrived", "<n>% of the way" or "Not left yet".
[[nodiscard]] QString tripLineLabel(double progress);

} // namespace mivel
