#include "day/energyday.h"

#include "app/settingsstore.h"
#include "app/wallclock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mivel::day {
namespace {

double bell(double h, double centre, double width)
{
    return std::exp(-(h - centre) * (h - centre) / width);
}

// The working day's bound at `hour` o'clock of `date` (a skipped hour: the next existing time;
// a repeated one: the first).
std::optional<QDateTime> workBound(QDate date, int hour, const QTimeZone &zone)
{
    if (hour < 0 || hour > 23)
        return std::nullopt;
    return wallClockTime(date, QTime(hour, 0), zone);
}

// Up to the next multiple of 900 s (the same since 1970 as since 2001); one already on it stays.
qint64 quarterUp(qint64 seconds)
{
    const qint64 over = ((seconds % EnergyDay::kSlot) + EnergyDay::kSlot) % EnergyDay::kSlot;
    return over == 0 ? seconds : seconds - over + EnergyDay::kSlot;
}

struct Occupied {
    std::optional<QString> id;
    qint64 start = 0; // seconds since 1970
    qint64 end = 0;
};

struct Slot {
    qint64 start = 0;
    double mean = 0;
};

// The working day's quarter-hour samples from the earliest slot on, read once per plan: every
// slot starts on one, so a slot's mean is the mean of the samples it covers.
struct Grid {
    qint64 first = 0;
    qint64 end = 0;
    QList<double> energy;

    [[nodiscard]] double mean(qint64 start, qint64 length) const
    {
        const qsizetype from = qsizetype((start - first) / EnergyDay::kSlot);
        const qsizetype count = qsizetype((length + EnergyDay::kSlot - 1) / EnergyDay::kSlot);
        double sum = 0;
        for (qsizetype i = from; i < from + count; ++i)
            sum += energy.at(i);
        return sum / double(count);
    }
};

// The best slot of `length` seconds while it ends by the day's end, avoiding the occupied spans
// (but those carrying `own`); the earliest of slots within 0.0001 of each other.
std::optional<Slot> bestSlot(const Grid &grid, qint64 length, const QList<Occupied> &occupied,
                             const std::optional<QString> &own)
{
    std::optional<Slot> best;
    if (length <= 0)
        return best;
    for (qint64 t = grid.first; t + length <= grid.end; t += EnergyDay::kSlot) {
        const qint64 until = t + length;
        const bool taken = std::ranges::any_of(occupied, [&](const Occupied &o) {
            return o.start < until && o.end > t && !(own && o.id == own);
        });
        if (taken)
            continue;
        const double mean = grid.mean(t, length);
        if (!best ? mean > -0.9999 : mean > best->mean + 0.0001)
            best = Slot{t, mean};
    }
    return best;
}

std::optional<Interval> longestRun(const QList<EnergyDay::Sample> &samples, const std::function<bool(double)> &belongs)
{
    std::optional<Interval> longest;
    qsizetype runStart = -1;
    for (qsizetype i = 0; i <= samples.size(); ++i) {
        const bool in = i < samples.size() && belongs(samples.at(i).energy);
        if (in && runStart < 0)
            runStart = i;
        if (!in && runStart >= 0) {
            const Interval run{samples.at(runStart).at, samples.at(i - 1).at.addSecs(EnergyDay::kSlot)};
            if (!longest || run.seconds() > longest->seconds())
                longest = run;
            runStart = -1;
        }
    }
    return longest;
}

} // namespace

double EnergyDay::energy(double hour, std::optional<double> recovery, double sleepDebt)
{
    const double late = hour >= 20 ? 0.3 * std::min((hour - 20) / 3, 1.0) : 0.0;
    const double rhythm = 0.3 + 0.6 * bell(hour, 10.5, 7.22) + 0.32 * bell(hour, 17, 5.12)
                          - (0.22 + std::min(0.1 * sleepDebt, 0.25)) * bell(hour, 14.3, 2.42) - late;
    double factor = 0.8;
    // A non-finite recovery reads as none.
    if (recovery && std::isfinite(*recovery))
        factor = *recovery >= 0 ? 0.55 + 0.45 * std::min(*recovery, 100.0) / 100 : 0.55;
    return std::clamp(rhythm * factor + 0.05, 0.02, 1.0);
}

double EnergyDay::energyAt(const QDateTime &at, const Inputs &in, const QTimeZone &zone)
{
    const QTime time = at.toTimeZone(zone).time();
    return energy(time.hour() + time.minute() / 60.0, in.recovery, in.sleepDebt);
}

double EnergyDay::meanEnergy(const QDateTime &start, const QDateTime &end, const Inputs &in, const QTimeZone &zone)
{
    if (!(start < end))
        return energyAt(start, in, zone);
    double sum = 0;
    int count = 0;
    for (QDateTime t = start; t < end; t = t.addSecs(kSlot)) {
        sum += energyAt(t, in, zone);
        ++count;
    }
    return sum / count;
}

EnergyDay::Inputs EnergyDay::inputs(const health::Readiness &readiness)
{
    Inputs in;
    std::optional<double> recovery = readiness.recovery;
    if (!recovery && readiness.score)
        recovery = double(*readiness.score);
    if (recovery && std::isfinite(*recovery))
        in.recovery = *recovery <= 1 ? *recovery * 100 : *recovery;
    const double usual = readiness.usualSleep && std::isfinite(*readiness.usualSleep) ? *readiness.usualSleep : 0;
    const double slept = readiness.sleep && std::isfinite(*readiness.sleep) ? *readiness.sleep : usual;
    in.sleepDebt = std::max(0.0, usual - slept);
    return in;
}

std::optional<Interval> EnergyDay::bestStretch(const QList<Sample> &curve, double peak, double trough)
{
    const double threshold = peak - 0.15 * (peak - trough);
    return longestRun(curve, [threshold](double e) { return e >= threshold; });
}

std::optional<Interval> EnergyDay::dipStretch(const QList<Sample> &afternoon, double trough, double peak)
{
    const double threshold = trough + 0.2 * (peak - trough);
    return longestRun(afternoon, [threshold](double e) { return e <= threshold; });
}

QList<EnergyDay::Block> EnergyDay::blocks(const QList<brief::Event> &events, const FocusReading &reading,
                                          const QStringList &notFocus, const QList<CalendarFacts> &facts)
{
    QList<Block> made;
    for (const brief::Event &event : events) {
        if (event.allDay)
            continue;
        Block block{event.id, event.uid, event.title, event.start, event.end, event.tint, false, event.busy};
        bool focus = reading && reading(event.title).value_or(false);
        focus = focus && !notFocus.contains(event.title.toLower());
        if (focus && !facts.isEmpty()) {
            // The same occurrence: its UID exactly, its start within a minute.
            const auto same = std::ranges::find_if(facts, [&](const CalendarFacts &f) {
                return f.uid == event.uid && std::abs(f.start.secsTo(event.start)) < 60;
            });
            focus = same != facts.end() && !same->attendees && same->writable && !same->allDay;
        }
        block.focus = focus;
        made << block;
    }
    return made;
}

EnergyDay::Plan EnergyDay::plan(const QList<Block> &blocks, const QDateTime &now, int workStart, int workEnd,
                                const Inputs &in, const QTimeZone &zone)
{
    Plan plan;
    const QDate today = now.toTimeZone(zone).date();
    const std::optional<QDateTime> start = workBound(today, workStart, zone);
    const std::optional<QDateTime> end = workBound(today, workEnd, zone);
    if (!start || !end || !(*start < *end))
        return plan;

    QList<Sample> curve;
    for (QDateTime t = *start; t < *end; t = t.addSecs(kSlot))
        curve << Sample{t, energyAt(t, in, zone)};
    double peak = curve.isEmpty() ? 1 : -std::numeric_limits<double>::infinity();
    double trough = curve.isEmpty() ? 0 : std::numeric_limits<double>::infinity();
    for (const Sample &s : std::as_const(curve)) {
        peak = std::max(peak, s.energy);
        trough = std::min(trough, s.energy);
    }
    plan.best = bestStretch(curve, peak, trough);
    QList<Sample> afternoon;
    for (const Sample &s : std::as_const(curve))
        if (s.at.toTimeZone(zone).time().hour() >= 12)
            afternoon << s;
    plan.dip = dipStretch(afternoon, trough, peak);

    // The earliest slot: ten minutes from now (or the day's start), up to the next quarter hour.
    const qint64 from = std::max(*start, now).addSecs(kStartMargin).toSecsSinceEpoch();
    const QDateTime earliest = QDateTime::fromSecsSinceEpoch(quarterUp(from), zone);

    Grid grid{earliest.toSecsSinceEpoch(), end->toSecsSinceEpoch(), {}};
    for (qint64 t = grid.first; t < grid.end; t += kSlot)
        grid.energy << energyAt(QDateTime::fromSecsSinceEpoch(t, zone), in, zone);

    QList<Occupied> occupied;
    for (const Block &b : blocks)
        if (b.busy)
            occupied << Occupied{b.id, b.start.toSecsSinceEpoch(), std::max(b.end, b.start).toSecsSinceEpoch()};

    QList<const Block *> candidates;
    for (const Block &b : blocks) {
        const qint64 length = b.start.secsTo(b.end);
        if (b.focus && b.busy && length >= kShortestFocus && length <= kLongestFocus && b.start.toTimeZone(zone).date() == today)
            candidates << &b;
    }
    struct Movable {
        const Block *block;
        double mean;
    };
    QList<Movable> movable;
    for (const Block *b : std::as_const(candidates))
        if (now.secsTo(b->start) > kStartMargin)
            movable << Movable{b, meanEnergy(b->start, b->end, in, zone)};
    std::ranges::stable_sort(movable, {}, &Movable::mean);

    const double n = std::max(peak, 0.0001);
    for (const Movable &m : std::as_const(movable)) {
        const Block &b = *m.block;
        const qint64 length = b.start.secsTo(b.end);
        const std::optional<Slot> best = bestSlot(grid, length, occupied, b.id);
        if (!best)
            continue;
        const double after = best->mean / n;
        const double before = m.mean / n;
        const QDateTime to = QDateTime::fromSecsSinceEpoch(best->start, zone);
        // A gain of exactly the threshold moves (a float's last bit aside).
        if (after - before >= kMoveGain - 1e-12 && to != b.start) {
            plan.moves << Move{b.id, b.uid, b.title, b.start, to, double(length), before, after};
            occupied.removeIf([&](const Occupied &o) { return o.id == b.id; });
            occupied << Occupied{std::nullopt, best->start, best->start + length};
        }
    }
    std::ranges::stable_sort(plan.moves, {}, &Move::from);

    if (!candidates.isEmpty()) {
        plan.alreadyGood = plan.moves.isEmpty();
        return plan;
    }
    for (const qint64 length : {qint64(5400), qint64(3600)}) {
        const std::optional<Slot> best = bestSlot(grid, length, occupied, std::nullopt);
        if (best && best->mean / n >= kNewFocusShare) {
            const QDateTime at = QDateTime::fromSecsSinceEpoch(best->start, zone);
            plan.newFocus = Interval{at, at.addSecs(length)};
            break;
        }
    }
    return plan;
}

QStringList EnergyDay::notFocus(const SettingsStore &settings)
{
    // A list of texts; anything else stored there reads as none.
    const std::optional<QVariant> stored = settings.object(QString::fromLatin1(kNotFocusKey));
    QStringList titles;
    if (stored && (stored->typeId() == QMetaType::QVariantList || stored->typeId() == QMetaType::QStringList))
        for (const QVariant &v : stored->toList())
            if (v.typeId() == QMetaType::QString)
                titles << v.toString();
    return titles;
}

void EnergyDay::markNotFocus(SettingsStore &settings, const QString &title)
{
    QStringList titles = notFocus(settings);
    const QString lower = title.toLower();
    if (titles.contains(lower))
        return;
    titles << lower;
    settings.setValue(QString::fromLatin1(kNotFocusKey), titles);
}

void EnergyDay::offerAgain(SettingsStore &settings, const QString &title)
{
    QStringList titles = notFocus(settings);
    if (titles.removeAll(title.toLower()) > 0)
        settings.setValue(QString::fromLatin1(kNotFocusKey), titles);
}

const EnergyDay::Plan &EnergyPlanner::plan(const QList<EnergyDay::Block> &blocks, const QDateTime &now, int workStart,
                                           int workEnd, const EnergyDay::Inputs &in, const QTimeZone &zone)
{
    Key key{blocks, workStart, workEnd, in, zone.id(), now.toTimeZone(zone).date(), {}, {}};
    // What the plan reads of `now`: the day, the earliest slot and which blocks start too soon.
    key.earliest = QDateTime::fromSecsSinceEpoch(quarterUp(now.addSecs(EnergyDay::kStartMargin).toSecsSinceEpoch()));
    for (const EnergyDay::Block &b : blocks)
        key.soon << (now.secsTo(b.start) <= EnergyDay::kStartMargin);
    if (!m_key || !(*m_key == key)) {
        m_plan = EnergyDay::plan(blocks, now, workStart, workEnd, in, zone);
        m_key = std::move(key);
        ++m_made;
    }
    return m_plan;
}

} // namespace mivel::day
