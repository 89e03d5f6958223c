#pragma once

// A health batch from the phone (what it read of the phone's health data) merged into the health
// store, everything with the source "Apple Health": the day values of the 21 kinds the phone
// names, nights with the nightly values they give their wake day, glucose, blood-pressure and
// menstruation readings, workouts; implausible values counted as left out and never stored,
// malformed ones passed over; how far the phone's data now reaches (a moment after the batch
// was taken, or after now, doesn't count), each batch day's progress mark, and the day's mean glucose. The same batch twice stores what it stores once. Any thread;
// the store takes its own lock, in one step and one save.

#include "phone/linkrecords.h"

#include "healthstore/healthrecords.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <expected>

namespace mivel::health {
class HealthStore;
}

namespace mivel::health::AppleHealthSync {

struct Summary {
    qint64 days = 0;     // batch days that gave at least one value
    qint64 values = 0;   // day values taken
    qint64 readings = 0;
    qint64 nights = 0;
    qint64 workouts = 0;
    qint64 dropped = 0;  // implausible items left out
    bool operator==(const Summary &) const = default;
    // "3 days, 41 values, 2 readings, 3 nights, 1 workouts", then ", 2 left out" when some were.
    [[nodiscard]] QString text() const;
};

// The workout of a batch workout: id "Apple Health:" and its start in whole seconds, zones only
// when there are five of 0 to 600 minutes, and then a strain of 21 × (1 − e^(−load/180)).
[[nodiscard]] Workout workout(const phone::HealthBatch::Workout &w);

// Merges `batch`, days counted on the store's zone; what was taken, or why the store couldn't
// save it (what it took stays in memory and goes with the next save).
[[nodiscard]] std::expected<Summary, QString> merge(const phone::HealthBatch &batch, HealthStore &store,
                                                    const QDateTime &now);

} // namespace mivel::health::AppleHealthSync
