#pragma once

// The energy planner: the working day's energy from a fixed daily rhythm (a morning peak at
// 10:30, a smaller one at 17:00, a post-lunch dip that sleep debt deepens, a decline from 20:00)
// scaled by recovery; the day's best stretch and its afternoon dip; and the focus blocks (busy
// events of a quarter of an hour to four hours the text reader read as time to work alone)
// proposed into better slots, or one new focus block on a day without any. It only computes;
// applying a plan to the calendar is the caller's.
//
//   const EnergyDay::Plan plan = EnergyDay::plan(EnergyDay::blocks(events, reading, notFocus, facts),
//                                                now, profile.workStart, profile.workEnd,
//                                                EnergyDay::inputs(readiness), zone);
//
// An event is matched to the calendar's own facts by its UID exactly and its start (a UID that
// begins another's never stands for it). `Planner` keeps the last plan until its inputs change.

#include "app/daytime.h"
#include "brief/briefevent.h"
#include "healthcoach/readiness.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::day {

inline constexpr auto kNotFocusKey = "energy.notFocus";

struct EnergyDay {
    struct Block {
        QString id;
        QString uid;
        QString title;
        QDateTime start;
        QDateTime end;
        QString tint;
        bool focus = false;
        bool busy = true;
        bool operator==(const Block &) const = default;
    };
    struct Move {
        QString id;
        QString uid;
        QString title;
        QDateTime from;
        QDateTime to;
        double length = 0; // seconds
        double before = 0; // the current slot's mean energy over the day's peak
        double after = 0;  // the proposed slot's
        bool operator==(const Move &) const = default;
    };
    struct Plan {
        QList<Move> moves; // by `from`
        std::optional<Interval> newFocus;
        std::optional<Interval> best;
        std::optional<Interval> dip;
        bool alreadyGood = false; // focus blocks, none to move
        bool operator==(const Plan &) const = default;
    };
    struct Inputs {
        std::optional<double> recovery; // percent
        double sleepDebt = 0;           // hours
        bool operator==(const Inputs &) const = default;
    };
    // What the calendar itself says of an occurrence.
    struct CalendarFacts {
        QString uid;
        QDateTime start;
        bool attendees = false;
        bool writable = true;
        bool allDay = false;
    };
    struct Sample {
        QDateTime at;
        double energy = 0;
    };

    static constexpr qint64 kSlot = 900;
    static constexpr qint64 kStartMargin = 600;
    static constexpr qint64 kShortestFocus = 900;
    static constexpr qint64 kLongestFocus = 14400;
    static constexpr double kMoveGain = 0.08;
    static constexpr double kNewFocusShare = 0.7;

    // The energy at a clock hour (14.5 is 14:30).
    [[nodiscard]] static double energy(double hour, std::optional<double> recovery, double sleepDebt);
    // At the wall-clock hour and minute of `at` in `zone` (seconds left out).
    [[nodiscard]] static double energyAt(const QDateTime &at, const Inputs &in, const QTimeZone &zone);
    // The mean of the quarter-hour samples from `start` while before `end` (`start` alone when
    // the span is empty).
    [[nodiscard]] static double meanEnergy(const QDateTime &start, const QDateTime &end, const Inputs &in,
                                           const QTimeZone &zone);
    [[nodiscard]] static Inputs inputs(const health::Readiness &readiness);
    [[nodiscard]] static std::optional<Interval> bestStretch(const QList<Sample> &curve, double peak, double trough);
    [[nodiscard]] static std::optional<Interval> dipStretch(const QList<Sample> &afternoon, double trough, double peak);

    // The day's timed events as blocks, in their order. `reading`: the cached reading's "focus"
    // of a title (none: no reading); `notFocus`: lower-cased titles kept in place; `facts`: the
    // calendar's own occurrences (empty: not known, nothing more is asked).
    using FocusReading = std::function<std::optional<bool>(const QString &title)>;
    [[nodiscard]] static QList<Block> blocks(const QList<brief::Event> &events, const FocusReading &reading,
                                             const QStringList &notFocus, const QList<CalendarFacts> &facts);
    [[nodiscard]] static Plan plan(const QList<Block> &blocks, const QDateTime &now, int workStart, int workEnd,
                                   const Inputs &in, const QTimeZone &zone);

    [[nodiscard]] static QStringList notFocus(const SettingsStore &settings);
    // Adds the title, lower-cased, once.
    static void markNotFocus(SettingsStore &settings, const QString &title);
    // Takes the title (any letter case) out of the list again.
    static void offerAgain(SettingsStore &settings, const QString &title);
};

// The last plan, made again only when what it depends on changed: the blocks, the working hours,
// the inputs, the zone, the day, the earliest slot and which blocks start too soon to move.
class EnergyPlanner
{
public:
    [[nodiscard]] const EnergyDay::Plan &plan(const QList<EnergyDay::Block> &blocks, const QDateTime &now, int workStart,
                                              int workEnd, const EnergyDay::Inputs &in, const QTimeZone &zone);
    [[nodiscard]] int made() const { return m_made; }

private:
    struct Key {
        QList<EnergyDay::Block> blocks;
        int workStart = 0;
        int workEnd = 0;
        EnergyDay::Inputs in;
        QByteArray zone;
        QDate day;
        QDateTime earliest;
        QList<bool> soon;
        bool operator==(const Key &) const = default;
    };
    std::optional<Key> m_key;
    EnergyDay::Plan m_plan;
    int m_made = 0;
};

} // namespace mivel::day
