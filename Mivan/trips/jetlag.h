#pragma once

// A plan for the body clock before a flight that crosses three or more hours of time zones: the
// bedtime moved toward the destination's clock by an hour a night over the (at most three) nights
// before the departure day, from the user's usual bedtime and sleep length (their own recorded
// days, else 11 pm and 8 hours), with fixed advice on light and coffee. Pure; any thread.

#include "proactive/outcomes.h"
#include "trips/trip.h"
#include "trips/triptexts.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <optional>

namespace mivel::JetLag {

struct Night {
    QDate day;     // the calendar day whose evening the night begins
    QDateTime bed; // suggested bedtime
    QDateTime wake; // bed plus the usual sleep length
    bool operator==(const Night &) const = default;
};

struct Plan {
    double hours = 0; // the destination's offset from UTC minus the origin's at departure; east positive
    QList<Night> nights; // oldest first, never empty
    QString light;
    QString coffee;
    bool operator==(const Plan &) const = default;
};

// The plan for `trip` seen at `now`, days counted on `zone`'s calendar; `usualBedtime` in hours
// after a day's midnight (23 = 11 pm; past 24 falls after midnight), `sleepHours` the usual sleep.
// None for a train, a departure not after `now`, an unknown airport on either side, a difference
// under three hours, or when every night is already before today.
[[nodiscard]] std::optional<Plan> plan(const Trip &trip, const QDateTime &now, const QTimeZone &zone,
                                       double usualBedtime, double sleepHours);

struct UsualSleep {
    std::optional<double> bedtime; // the median of the last 30 days' bedtimes, with 7 or more
    std::optional<double> hours;   // the median sleep, with 7 or more, held within 6.5 to 9 hours
    bool operator==(const UsualSleep &) const = default;
};
[[nodiscard]] UsualSleep usualSleep(const QList<LifeDay> &days);

// "Clock +8 h", "Clock −6 h" (a minus sign; half an hour rounds away from zero).
[[nodiscard]] QString clockLabel(double hours);

// What the pill of `trip` shows at `now`, for the views: {"text" ("Jet lag · Clock +8 h"),
// "title", "nights": [{"weekday", "times"}], "light", "coffee", "footnote"}, the times on `clock`;
// empty when no pill shows (no plan, or a departure a week or more away).
[[nodiscard]] QVariantMap pill(const Trip &trip, const QDateTime &now, const UsualSleep &usual, const TripClock &clock);

// The defaults when the user's own days don't say.
inline constexpr double kDefaultBedtime = 23;
inline constexpr double kDefaultSleepHours = 8;
// The pill shows for departures less than a week away.
inline constexpr qint64 kShownWithinSeconds = 604800;

} // namespace mivel::JetLag
