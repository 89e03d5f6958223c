#pragma once

// What the morning window shows of one day, and the rules it draws it by: the brief with the
// next trips, the wide or narrow form, the timeline's lines (all-day events, the timed ones by
// start with the Now line and the free stretches of an hour or more up to 18:00), the free and
// countdown texts, the panel's place on the screen, the notification's summary and the spoken
// form. Pure; main thread or any.
//
//   const morning::MorningBrief day{brief, trips};
//   const QList<morning::TimelineLine> lines = morning::timelineLines(day.brief.events, true, true, now, zone);
//   const morning::Placement placed = morning::placeCard(panelHeight, measuredHeight);

#include "brief/dailybrief.h"
#include "day/daystats.h"
#include "food/meals.h"
#include "food/nutritiongoals.h"
#include "healthcoach/readiness.h"
#include "morning/morningmoney.h"
#include "morning/movesuggestion.h"
#include "signals/signaltypes.h"
#include "trips/trip.h"
#include "trips/triptexts.h"

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <QTimeZone>

#include <array>
#include <optional>

namespace mivel::morning {

// The unread mail of the brief: how many, and the newest few by sender and subject (outside
// text, drawn as plain text).
struct MailPart {
    struct Message {
        QString subject;
        QString from;
        bool operator==(const Message &) const = default;
    };
    int unread = 0;
    QList<Message> top;
    bool operator==(const MailPart &) const = default;
};
inline constexpr int kMailTop = 3;

// The food of one day as the window shows it: the day it belongs to ("Yesterday" in a morning
// brief, "Today" in an evening one), its totals against the goals, and how many meals.
struct FoodPart {
    QString label;
    food::Nutrients total;
    int meals = 0;
    food::NutritionGoals goals;
    bool hideCalories = false; // the profile's "Don't show calories": protein only
    bool operator==(const FoodPart &) const = default;
};

// The day's brief as the window reads it: the brief (events, reminders, promises, notes, the
// evening part of an evening brief, the health note), the sure trips coming up, the next one
// first, the day's readiness, the food of the day before (of the day, in the evening) and the
// money part (the week's payments, the day's spending, the documents to renew), the day's
// movement plan with the day's sessions, strain and steps, the unread mail, the unsure findings
// put to the user as questions and the day's work on the computer. A part without its store
// is absent and shows no section.
struct MorningBrief {
    brief::Brief brief;
    QList<Trip> trips;
    bool sample = false; // the sample brief of "--show-brief-sample"
    std::optional<health::Readiness> readiness;
    std::optional<FoodPart> food;
    MoneyPart money;
    MovePart move;
    // "Movement today": the day's sessions the coach booked (their events) and the day's strain
    // and steps so far from the health store (none when not recorded).
    QList<brief::Event> moves;
    std::optional<double> strain;
    std::optional<double> steps;
    std::optional<MailPart> mail;
    QList<Maybe> maybes;
    // The day's work from the screen memory: the day before in a morning brief made before noon,
    // else the day so far; none without a minute of activity or without the memory.
    std::optional<day::DayStats> work;
    // The day an end-of-day recap looks back on: the card is headed by it, not by the next
    // morning the evening part plans for. None for a brief.
    std::optional<QDate> recapOf;
    bool operator==(const MorningBrief &) const = default;
};

// The food part of `meals` (a day's, any order); none without a meal.
[[nodiscard]] std::optional<FoodPart> foodPart(QString label, const QList<food::Meal> &meals,
                                               const food::NutritionGoals &goals, bool hideCalories);

// The wide form (two columns, the 1020-point panel): the brief carries side matter: an evening
// part, a health note, a readiness whose tier is known, the day's work, food, a payment due, the
// day's spending, a document to renew, a movement plan or session, or a session of the day
// (strain and steps, mail, trips and unsure findings alone don't make it wide).
[[nodiscard]] bool isWide(const MorningBrief &day);

// The "Last night" card of a readiness: the tier's title and tint, the score held to 0…100
// (none without one), where the recovery figure comes from, up to three stats (sleep, HRV,
// resting heart rate, each against its usual value when known; a value that isn't a number is
// absent) and the notes that don't begin with "Recovery".
struct ReadinessCard {
    struct Stat {
        QString title, value, note, symbol, tint;
        bool operator==(const Stat &) const = default;
    };
    QString title;
    QString tint;
    std::optional<int> score;
    QString source;
    QList<Stat> stats;
    QStringList notes;
    bool operator==(const ReadinessCard &) const = default;
};
// Shown only for a known tier.
[[nodiscard]] bool showsReadiness(const std::optional<health::Readiness> &readiness);
[[nodiscard]] ReadinessCard readinessCard(const health::Readiness &readiness);

// The "Work & focus" card (the evening's "Your day") of a day's work: the Active, Deep focus and
// Distracted tiles (each with its note: the share of deep focus in whole per cent, the longest
// stretch, the app switches; empty where there is none), the bar's three shares of the active
// time (deep focus, the rest, distracted; none without active time) and the first three
// projects, or apps when no project was seen. A time that isn't a number counts as none.
struct WorkCard {
    struct Tile {
        QString title, value, symbol, tint, note;
        bool operator==(const Tile &) const = default;
    };
    struct Row {
        QString name, time;
        std::optional<QString> bundleID;
        bool operator==(const Row &) const = default;
    };
    QList<Tile> tiles;
    std::optional<std::array<double, 3>> bar;
    QList<Row> top;
    bool operator==(const WorkCard &) const = default;
};
[[nodiscard]] WorkCard workCard(const day::DayStats &stats);

// The mail card's headline after its count: "unread email" for one, else "unread emails"; and
// one line per message, "Sender — Subject".
[[nodiscard]] QString mailHeadline(int unread);
[[nodiscard]] QStringList mailLines(const MailPart &mail);

inline constexpr int kWidePanel = 1020;
inline constexpr int kNarrowPanel = 660;
inline constexpr int kWideCard = 940;
inline constexpr int kNarrowCard = 580;

// One line of the timeline.
struct TimelineLine {
    enum class Kind { Event, Free, Now };
    Kind kind = Kind::Event;
    brief::Event event;  // Event
    QDateTime from, to;  // Free
    // Stable between drawings: "e" + the event's id + "@" + its start in seconds (occurrences of a
    // repeating event share a UID), "f" + the start of the stretch in seconds, "now".
    [[nodiscard]] QString key() const;
    bool operator==(const TimelineLine &) const = default;
};

inline constexpr qint64 kMinFreeSeconds = 3600;
inline constexpr int kDayEndHour = 18;

// The lines of `events` (any order) at `now`: the all-day events in their order, then the timed
// ones by start (a tie keeps the given order) with a Now line before the first that starts after
// `now` (or at the end) when `showsNow`, and, when `showsFree`, a free line wherever the start
// lies an hour or more after the latest end so far, and one from the latest end to 18:00 of the
// brief's day (`day`, the day the brief was made for, on `zone`'s wall clock) when that is an
// hour or more. An event that began on an earlier day doesn't move the trailing stretch off the
// brief's day. Without timed events: the all-day lines alone.
[[nodiscard]] QList<TimelineLine> timelineLines(const QList<brief::Event> &events, bool showsNow, bool showsFree,
                                                const QDateTime &now, QDate day, const QTimeZone &zone);

// A to-do row's due label on the clock's zone: "Overdue" before the start of today (orange on
// screen); a date with no time (00:00) reads "Today" on today, else the abbreviated weekday and
// the day ("Tue 14"); any other time its short time ("14:30"), whatever the day. None without a
// due date.
struct DueLabel {
    QString text;
    bool overdue = false;
    bool operator==(const DueLabel &) const = default;
};
[[nodiscard]] std::optional<DueLabel> dueLabel(const brief::Reminder &reminder, const QDateTime &now, const TripClock &clock);
// The folded-out row's "Due" line: the date in full and the short time ("Tuesday, 14 April 2026,
// 14:30"); a date without a time (its midnight) is the date alone.
[[nodiscard]] QString dueLine(const QDateTime &due, const TripClock &clock);

// The header's weather block: the symbol, the temperature now ("12°"), the summary with the
// day's high and low ("Sunny · H 21° L 12°") and the place (empty: no third line). None
// without a weather.
struct WeatherLines {
    QString symbol;
    QString now;
    QString line;
    QString place;
    bool operator==(const WeatherLines &) const = default;
};
[[nodiscard]] std::optional<WeatherLines> weatherLines(const MorningBrief &day);

// A chip of the row under the header: a symbol, its words and the hex tint both colours come from.
struct Chip {
    QString symbol;
    QString text;
    QString tint;
    bool operator==(const Chip &) const = default;
};
// The morning row: the timed events ("3 events", "No meetings"; "Calendars can't be read" when
// they couldn't be read), the next one still under way or
// ahead ("Next 09:30"), the to-dos ("2 to do"), the unread mail ("4 unread"), the weather's rain
// from 40 % when the brief has a weather, and last night: the readiness's recovery ("Recovery
// 67%", the fraction dropped), else its sleep ("Slept 7.5 h"), else nothing.
[[nodiscard]] QList<Chip> dayChips(const MorningBrief &day, const QDateTime &now, const TripClock &clock);
// The evening row: "Bed by", "Up at", the first timed event of tomorrow, what is still open.
[[nodiscard]] QList<Chip> eveningChips(const MorningBrief &day, const TripClock &clock);

// "4 h" from 1.95 hours on (whole hours, halves away from zero), else "116 min".
[[nodiscard]] QString freeLengthText(qint64 seconds);
// The countdown of an event that starts within the hour: whole minutes until it, at least 1;
// none when it starts an hour or more from now, or has begun.
[[nodiscard]] std::optional<int> soonMinutes(const QDateTime &start, const QDateTime &now);

// Where the card sits in a panel `panelHeight` high, given the height it measured: `top` at
// least 20, centred and raised by 40; `maxHeight` the room left above a 20-point margin.
struct Placement {
    double top = 20;
    double maxHeight = 0;
    bool operator==(const Placement &) const = default;
};
[[nodiscard]] Placement placeCard(double panelHeight, double measured);
// The panel on a screen whose free area is `available`: `wide` 1020 else 660 wide, centred
// across it, 10 free above and below.
[[nodiscard]] QRect panelGeometry(const QRect &available, bool wide);

// The notification's text of a brief: "3 events, the first at 09:00 · 2 to-dos" ("no events"
// without any), lower case first; the caller puts the first letter up.
[[nodiscard]] QString summary(const MorningBrief &day, const QDateTime &now, const TripClock &clock);
// The brief told as short sentences for reading aloud: the greeting, the weather ("It's 12
// degrees and sunny in Berlin, with a high of 21."), then the events still
// ahead, the to-dos, the unread mail, the promises and the time on the computer (a morning
// brief), or what is still open and how tomorrow starts (an evening brief).
[[nodiscard]] QString speech(const MorningBrief &day, const QDateTime &now, const TripClock &clock);

// The sample brief of "--show-brief-sample": a day of made-up events, to-dos and a promise
// (its source ends "(sample)"), made for `now` in `zone`.
[[nodiscard]] MorningBrief sampleBrief(const QDateTime &now, const QTimeZone &zone);

} // namespace mivel::morning
