#pragma once

// The list and text helpers that the doctor's summary and the health views share: the order of
// lab results on a report (by category, then by name), the phrases that set a result beside the
// one before it, the mean of a daily measure over a window of days, and workouts grouped by sport.
// Pure functions of their arguments.

#include "healthstore/healthrecords.h" // workoutsBySport, sportsByCount
#include "healthstore/healthstore.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace mivel::health {

// True when `a` comes before `b` on a report: by the place of its group among the ten report
// groups (labs::groups(), compared exactly; a group not among them after all of them), then by
// name in string order. Use with a stable sort.
[[nodiscard]] bool labMarkerReportOrder(const LabMarker &a, const LabMarker &b);
// Stable, by name in string order alone (the lists of results outside their range).
[[nodiscard]] QList<LabMarker> labMarkersByName(QList<LabMarker> markers);

// A result as the lab printed it: "< 0.5" for one given as a bound, else the number alone
// (numberText).
[[nodiscard]] QString labValueText(const LabMarker &marker);

// ", down from 141 in Mar 2024": how `latest` stands to `previous` ("down", "up", or "unchanged"
// when the values are equal), the previous value and its month and year in `zone` and the
// locale's abbreviated month. Begins with its own comma, to follow a clause on the latest value.
[[nodiscard]] QString markerTrendText(const LabMarker &previous, const LabMarker &latest, const QTimeZone &zone,
                                      const QLocale &locale);

// "141 (Mar 24)": a result with the abbreviated month and two-digit year of its date in `zone`.
[[nodiscard]] QString markerEarlierText(const LabMarker &marker, const QTimeZone &zone, const QLocale &locale);

// The mean of the chosen values of `kind` whose day lies in [now − toDaysAgo days, now −
// fromDaysAgo days) (days of 86,400 seconds); none with four values or fewer. Values that
// aren't finite don't count.
[[nodiscard]] std::optional<double> dailyMean(MetricKind kind, int fromDaysAgo, int toDaysAgo, const Chosen &chosen,
                                              const QDateTime &now);

} // namespace mivel::health
