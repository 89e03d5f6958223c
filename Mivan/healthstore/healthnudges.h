#pragma once

// Three small health nudges, told through the app's notice queue (kind Health):
//
//   - a recheck reminder for a lab result outside its range once it is three months old
//     ("health:retest:<marker tag>", each result at most once ever);
//   - a dinner idea between 18:00 and 19:59 on a day whose logged meals leave the protein goal
//     25 g or more short ("health:dinner:<day>");
//   - a break reminder after 1 h 40 min of unbroken use of the computer, read from the screen
//     memory, not while the screen is locked ("health:break:<day>").
//
// `check` runs the three in that order on each of the scheduler's checks; each fires at most once
// a day. A nudge counts as done (its stamp written) only once the queue's told record holds its
// key: one the queue holds back (the night, the shared budget of two nudges a day) is posted
// again on a later check, which the queue turns away while the same key still waits.
//
// Settings (the settings store): the switches "health.nudges.retest", "health.nudges.dinner",
// "health.nudges.breaks" (on unless they hold false), the stamps "health.nudged.retest",
// "health.nudged.dinner", "health.nudged.break" (the start of the day last told, seconds since
// 1970), and "health.retest.told" (the tags of the results reminded of). A value of the wrong
// type reads as missing. Nothing stays in memory between checks.

#include "healthstore/healthnotice.h"
#include "healthstore/healthrecords.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::health::HealthNudges {

inline constexpr auto kRetestsKey = "health.nudges.retest";
inline constexpr auto kDinnersKey = "health.nudges.dinner";
inline constexpr auto kBreaksKey = "health.nudges.breaks";
inline constexpr auto kRetestStampKey = "health.nudged.retest";
inline constexpr auto kDinnerStampKey = "health.nudged.dinner";
inline constexpr auto kBreakStampKey = "health.nudged.break";
inline constexpr auto kRetestToldKey = "health.retest.told";

// Unbroken use from which a break is suggested, the gap that breaks it, and the time without a
// session after which the user counts as away.
inline constexpr double kBreakAfterSeconds = 6000;
inline constexpr double kBreakGapSeconds = 180;
inline constexpr double kAwaySeconds = 120;
inline constexpr qint64 kSessionLookBackSeconds = 14400;
inline constexpr double kProteinShortGrams = 25;

struct DinnerIdea {
    const char *name;
    int kcal;
    int protein; // g
};
[[nodiscard]] const std::array<DinnerIdea, 10> &dinnerIdeas();

// One logged meal: when, and the energy and protein of each of its items.
struct MealItem {
    double calories = 0;
    double protein = 0;
};
struct Meal {
    QDateTime date;
    QList<MealItem> items;
};

// A stretch of use of the computer as the screen memory recorded it.
struct UseSpan {
    QDateTime start;
    QDateTime end;
};

struct NoticeText {
    QString title;
    QString body;
    bool operator==(const NoticeText &) const = default;
};

[[nodiscard]] bool retestsOn(const SettingsStore &settings);
[[nodiscard]] bool dinnersOn(const SettingsStore &settings);
[[nodiscard]] bool breaksOn(const SettingsStore &settings);

// The marker's key, "|", its date as whole seconds since 1970.
[[nodiscard]] QString markerTag(const LabMarker &marker);
// Below a set `low`, or above a set `high` (equal values are inside).
[[nodiscard]] bool outsideRange(const LabMarker &marker);
// The oldest result outside its range whose three months are up at `now` and whose tag isn't in
// `told`.
[[nodiscard]] std::optional<LabMarker> retestCandidate(const QList<LabMarker> &markers, const QSet<QString> &told,
                                                       const QDateTime &now);
// "Time to recheck <name>?" and "It was above its range in <month>. …" (the month in `locale`).
[[nodiscard]] NoticeText retestText(const LabMarker &marker, const QLocale &locale);
// The dish that best fills what today's `meals` leave of the protein goal within the energy
// left, at `now`'s hour 18 or 19 (local time), when no meal was logged from 17:00 on; none
// otherwise, and none when the goals aren't finite numbers.
[[nodiscard]] std::optional<NoticeText> dinnerIdea(const QList<Meal> &meals, const QDateTime &now,
                                                   double calorieGoal, double proteinGoal);
// The body without its calories (" in 780 kcal" removed), for a profile that hides them.
[[nodiscard]] QString withoutCalories(QString body);
// Seconds of unbroken use up to `now`: 0 when the latest session ended 120 s or more ago;
// otherwise back from the latest session's start across gaps of at most 180 s.
[[nodiscard]] double continuousMacUse(QList<UseSpan> sessions, const QDateTime &now);
// "2 h 00 without a break".
[[nodiscard]] QString breakTitle(double seconds);
inline constexpr auto kBreakBody =
    "A five-minute walk or a glass of water resets focus — the work will still be here.";

// The start of `now`'s local day in seconds since 1970.
[[nodiscard]] qint64 dayOf(const QDateTime &now);

// What `check` reads and where it tells. Every member but `settings`, `post` and `told` may be
// none, which leaves its nudge out.
struct Services {
    SettingsStore *settings = nullptr;
    // Puts a notice on the queue and delivers; false when the queue turned it away.
    std::function<bool(const HealthQueueNotice &notice, const QDateTime &now)> post;
    // Whether the queue's told record holds a key.
    std::function<bool(const QString &key)> told;
    // The newest result of each lab test.
    std::function<QList<LabMarker>()> latestMarkers;
    // The meals logged on `now`'s day; none: no meal log in this build.
    std::function<QList<Meal>(const QDateTime &now)> meals;
    // The energy (kcal) and protein (g) goals in force at `now`.
    std::function<std::optional<std::pair<double, double>>(const QDateTime &now)> goals;
    // The screen memory's sessions overlapping [from, to]; none while it can't say.
    std::function<QCoro::Task<std::optional<QList<UseSpan>>>(QDateTime from, QDateTime to)> sessions;
    std::function<bool()> screenLocked;
    QLocale locale;
};

// One check at `now`: the recheck reminder, the dinner idea, the break reminder.
QCoro::Task<void> check(QDateTime now, Services services);

} // namespace mivel::health::HealthNudges
