#pragma once

// The user's answers to the movement coach's suggestions and the clock the coach plans by. An
// answer says which movement in which window was suggested, whether it went into the calendar
// and whether it was booked without asking; the coach learns the user's window and tally from
// them. Kept in the settings as "coach.decisions".

#include "coach/userprofile.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QTimeZone>

#include <expected>
#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::health {

using Movement = UserProfile::Movement;
using MoveWindow = UserProfile::Window;

// Where and when the coach plans: the moment, the zone whose calendar days count and the
// locale's first weekday (the week the goal is counted in).
struct CoachClock {
    QDateTime now;
    QTimeZone zone = QTimeZone::systemTimeZone();
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;
};

// A moment as the coach stores it: seconds since 2001-01-01 00:00 UTC. Reading gives none for a
// value that isn't a finite number within the years 1 to 9999.
[[nodiscard]] double secondsSince2001(const QDateTime &moment);
[[nodiscard]] std::optional<QDateTime> momentSince2001(const QJsonValue &seconds);

// One answer of the user to a suggested movement.
struct Decision {
    QDateTime date; // when the answer was given
    Movement activity = Movement::Walk;
    MoveWindow window = MoveWindow::Flexible;
    bool accepted = false;  // the movement went into the calendar
    bool automatic = false; // booked without asking
    bool operator==(const Decision &) const = default;

    // {"date": seconds since 2001, "activity", "window" (raw values), "accepted", "auto"}; every
    // key required, an unknown raw value or a date that doesn't read makes the element unreadable.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<Decision> fromJson(const QJsonValue &value);

    // Accepted training sessions (gym, run, cycling, swim, walk) in the week of `clock.now`.
    [[nodiscard]] static int weekCount(const QList<Decision> &decisions, const CoachClock &clock);
    // +2 for each accepted decision of `activity`, -1 for each other one.
    [[nodiscard]] static int tally(Movement activity, const QList<Decision> &decisions);
    // The window accepted most often among the last 30 decisions when that is twice or more
    // (a tie goes to the profile's preferred window when it is among them, else to the first in
    // `kAllWindows` order); otherwise the profile's preferred window.
    [[nodiscard]] static MoveWindow learnedWindow(const UserProfile &profile, const QList<Decision> &decisions);
};

// The stored decisions, "coach.decisions": a JSON array as text, oldest first, at most 200.
// Read element by element: one unreadable element is passed over (and kept in the stored array),
// never the end of the rest; a value that isn't an array at all is kept aside under a key of its
// own ("coach.decisions.unreadable-<ms>") before the next answer is stored. Recording is one
// read, append and write under a lock shared by every log, so answers given at once from the
// tools' threads are all kept.
class DecisionLog
{
public:
    static constexpr auto kKey = "coach.decisions";
    static constexpr qsizetype kMost = 200;

    explicit DecisionLog(SettingsStore &settings);

    [[nodiscard]] QList<Decision> load() const;
    // Appends and stores; the error says why the settings couldn't be written (the answer is then
    // still in the settings held in memory).
    [[nodiscard]] std::expected<void, QString> record(const Decision &decision);
    // Takes back the latest stored answer equal to `decision` (an add the user undid, so it
    // counts toward neither the week nor the offer to plan every morning); nothing when none is
    // stored. The error says why the settings couldn't be written.
    [[nodiscard]] std::expected<void, QString> withdraw(const Decision &decision);
    // Whether the user skipped a suggestion (not accepted, not automatic) on `clock.now`'s day.
    [[nodiscard]] bool declinedOn(const CoachClock &clock) const;
    // False once automatic planning is on or its offer was answered; else whether more than two
    // decisions are accepted and not automatic.
    [[nodiscard]] bool shouldOfferAuto(const QList<Decision> &decisions) const;

private:
    SettingsStore &m_settings;
};

} // namespace mivel::health
