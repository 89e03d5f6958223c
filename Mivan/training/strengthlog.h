#pragma once

// The strength log: each logged exercise is one hand log of kind "strength" in the health store,
// its value the heaviest set in kg and its note the exercise and sets as JSON
// ({"exercise": "Bench press", "sets": [[8, 60], [8, 60]]}); the sessions are read back from
// those logs. The next weight follows one rule: every set reached 8 repetitions, so the weight
// goes up (5 kg for squats and deadlifts, 2.5 kg otherwise); otherwise it stays.

#include "healthstore/healthrecords.h"

#include <expected>
#include <optional>

namespace mivel::health {

class HealthStore;

inline constexpr auto kStrengthLog = "strength";

struct StrengthSet {
    int reps = 0;
    double kg = 0;
    bool operator==(const StrengthSet &) const = default;
};

struct StrengthSession {
    QUuid id; // the log's
    QDateTime date;
    QString exercise;
    QList<StrengthSet> sets;
    bool operator==(const StrengthSession &) const = default;
};

struct NextWeight {
    double kg = 0;
    QString reason;
    bool operator==(const NextWeight &) const = default;
};

namespace strength {

// The name as the log keeps it: spaces and line breaks trimmed, the first letter upper case,
// the rest as written ("  bench press " gives "Bench press", "ROW" stays "ROW").
[[nodiscard]] QString exerciseName(const QString &given);

// The hand log of one session (kind "strength", value the heaviest kg or 0); none when a number
// isn't finite or a set's repetitions aren't 1 or more.
[[nodiscard]] std::optional<HealthLog> logOf(const QString &exercise, const QList<StrengthSet> &sets,
                                             const QDateTime &when);

// Stores the session through the store; the stored log, or why it couldn't be saved.
std::expected<HealthLog, QString> add(HealthStore &store, const QString &exercise, const QList<StrengthSet> &sets,
                                      const QDateTime &when);

// The session of one log: none when it is of another kind or its note doesn't decode. Sets
// that aren't two finite numbers, with whole repetitions from 1 up, are dropped.
[[nodiscard]] std::optional<StrengthSession> session(const HealthLog &log);

// The sessions among `logs`, oldest first (equal dates in the order given).
[[nodiscard]] QList<StrengthSession> sessions(const QList<HealthLog> &logs);

// The weight to try next time, and why.
[[nodiscard]] NextWeight nextTime(const StrengthSession &session);

} // namespace strength
} // namespace mivel::health
