#pragma once

// Where today falls in the user's menstrual cycle, from the period days the health store holds
// ("menstruation" readings, which the phone's Apple Health sync brings): the first days of the
// recorded periods (a recorded day more than ten days after the one before starts a new one), the
// usual length (the median of the gaps from 18 to 45 days, halves away from zero), today's day of
// the cycle, its phase and the expected start of the next period. Nothing when it can't be
// placed. Days are the calendar days of `zone`; spans between them are elapsed seconds, so a
// clock change can make a day count one lower. Pure; any thread.

#include "healthstore/healthrecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace mivel::food {

struct CycleNow {
    int day = 0;    // 1 on the first day of the last recorded period
    int length = 0; // the usual length in days
    QString phase;  // "Period", "Follicular phase", "Around ovulation" or "Luteal phase"
    QDateTime next; // the expected first day of the next period, a start of day
    bool operator==(const CycleNow &) const = default;
};

// The first days of the recorded periods, ascending, as starts of day in `zone`.
[[nodiscard]] QList<QDateTime> cycleStarts(const QList<health::HealthReading> &readings, const QTimeZone &zone);
[[nodiscard]] std::optional<CycleNow> cycleNow(const QList<health::HealthReading> &readings, const QDateTime &now,
                                               const QTimeZone &zone);

} // namespace mivel::food
