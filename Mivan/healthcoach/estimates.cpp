#include "healthcoach/estimates.h"

#include "app/clocktext.h"
#include "app/daytime.h"
#include "app/wallclock.h"
#include "healthcoach/readiness.h"

#include <algorithm>
#include <cmath>

namespace mivel::day {

QDateTime timeOfDay(int minutes, QDate day, const QTimeZone &zone)
{
    if (minutes >= 1440)
        return dayStart(day.addDays(1), zone).addSecs(qint64(minutes - 1440) * 60);
    minutes = std::max(0, minutes);
    const QTime time(minutes / 60, minutes % 60);
    return wallClockTime(day, time, zone).value_or(dayStart(day, zone).addSecs(qint64(minutes) * 60));
}

QDate eveningMorning(const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime local = now.toTimeZone(zone);
    return local.time().hour() < kNightEndsHour ? local.date() : local.date().addDays(1);
}

brief::Evening evening(const EveningInputs &inputs, const QDateTime &now, const TripClock &clock)
{
    const QTimeZone zone = clock.userZone();
    const QDate morning = eveningMorning(now, zone);
    brief::Evening out;
    QDateTime wake = timeOfDay(kDefaultWakeMinutes, morning, zone);
    // The default names the hour as a fixed phrase, not in the desktop's clock format: "a 7:30
    // start" in every locale.
    QString reason = QStringLiteral("a 7:30 start");

    if (inputs.usualStart) {
        const int usual = *inputs.usualStart;
        const int minutes = usual - kWakeBeforeUsual > kEarliestWakeMinutes ? usual - kWakeBeforeUsual : kEarliestWakeMinutes;
        wake = timeOfDay(minutes, morning, zone);
        reason = QStringLiteral("you usually start around %1").arg(clockText(timeOfDay(usual, morning, zone), clock));
    }

    // The first timed event of that morning, when it starts by 10 o'clock.
    const brief::Event *first = nullptr;
    for (const brief::Event &e : inputs.tomorrow)
        if (!e.allDay && e.start.isValid() && localDate(e.start, zone) == morning && (!first || e.start < first->start))
            first = &e;
    if (first && first->start.toTimeZone(zone).time().hour() <= kLatestEventHour) {
        QDateTime candidate = first->start.addSecs(-kWakeBeforeEvent);
        const QDateTime earliest = timeOfDay(kEarliestWakeMinutes, morning, zone);
        // Not before 5:00, unless 5:00 leaves less than half an hour before the event (a 04:30
        // flight): the wake time always comes before it.
        if (candidate < earliest && earliest < first->start.addSecs(-1800))
            candidate = earliest;
        if (candidate < wake) {
            wake = candidate;
            reason = QStringLiteral("%1 at %2").arg(first->title.isEmpty() ? QStringLiteral("Your first event") : first->title,
                                                 clockText(first->start, clock));
        }
    }

    const bool coached = inputs.sleep && std::isfinite(inputs.sleep->need) && inputs.sleep->need > 0
                         && std::isfinite(inputs.sleep->debt);
    if (coached) {
        double extra = std::max(0.0, inputs.sleep->debt) / 3.0;
        extra = std::min(extra, 0.75);
        if (extra < 0.25)
            extra = 0;
        out.hours = inputs.sleep->need + extra;
        if (extra > 0)
            reason += QStringLiteral(", and paying back some of the %1 the week owes").arg(sleepHoursText(inputs.sleep->debt));
    } else if (inputs.lastNight && std::isfinite(*inputs.lastNight) && *inputs.lastNight < 7) {
        out.hours = 8.5;
        reason += QStringLiteral(", and catching up on a short night");
    } else {
        out.hours = 8;
    }
    out.wake = wake;
    out.bedtime = wake.addSecs(-qint64(std::llround(out.hours * 3600)) - kFallAsleepSeconds);
    out.reason = reason;
    out.insight = inputs.insight;
    return out;
}

QCoro::Task<brief::Brief> buildEvening(QDateTime now, brief::Loaders loaders, EveningInputs inputs, TripClock clock)
{
    const QTimeZone zone = clock.userZone();
    const QDate morning = eveningMorning(now, zone);
    const QDateTime from = dayStart(morning, zone);
    const QDateTime to = dayStart(morning.addDays(1), zone);
    auto eventsOf = loaders.events;
    QCoro::Task<brief::Brief> building = brief::build(now, std::move(loaders), zone);
    brief::Brief made = co_await std::move(building);
    QList<brief::Event> next;
    if (eventsOf) {
        QCoro::Task<brief::Events> reading = eventsOf(from, to);
        next = (co_await std::move(reading)).events;
    }
    std::ranges::stable_sort(next, [](const brief::Event &a, const brief::Event &b) {
        if (a.allDay != b.allDay)
            return a.allDay;
        return a.start < b.start;
    });
    made.events = next;
    made.reminders.removeIf([&](const brief::Reminder &r) { return !r.due || *r.due >= from; });
    made.weather.reset();
    inputs.tomorrow = next;
    made.evening = evening(inputs, now, clock);
    co_return made;
}

QString sleepHoursText(double hours)
{
    const qint64 minutes = std::llround(hours * 60);
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    QString text = QString::number(minutes / 60) + QStringLiteral(" h");
    if (minutes % 60)
        text += u' ' + QString::number(minutes % 60);
    return text;
}

} // namespace mivel::day
