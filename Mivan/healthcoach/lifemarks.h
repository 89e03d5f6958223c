#pragma once

// The life marks of a measure's chart: the days on which a habit the insights linked to the
// measure happened, placed on the day the measure felt it. The first sure finding whose outcome
// is the measure decides (only that one, even when several share the outcome); its link question
// gives the habit, its test and the lag in days. Each recorded day whose habit value passes the
// question's test gives one mark on that day moved by the lag, kept when it falls inside `days`
// (both ends included), with the finding's symbol and the question's lead ("After late dinners").
// A measure that is no outcome of the insights (spo2, for one) has no marks. Pure; any thread.

#include "healthstore/healthinsights.h"
#include "healthstore/healthrecords.h"
#include "ui/charttrend.h"

#include <QList>
#include <QTimeZone>

#include <optional>

namespace mivel::health {

// The insights' feature of the same name as `kind` (recovery, hrv, ..., wakeups); none for the rest.
[[nodiscard]] std::optional<DayFeature> outcomeFeature(MetricKind kind);

[[nodiscard]] QList<LifeMark> lifeMarks(MetricKind kind, const DayRange &days, const QList<LifeFinding> &sure,
                                        const QList<LifeDay> &table, const QTimeZone &zone);

} // namespace mivel::health
