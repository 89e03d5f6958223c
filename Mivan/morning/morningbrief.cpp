#include "morning/morningbrief.h"

#include "app/skeletondate.h"
#include "app/wallclock.h"
#include "healthstore/healthnumbers.h"

#include <algorithm>
#include <cmath>

namespace mivel::morning {

bool isWide(const MorningBrief &day)
{
    return day.brief.evening.has_value() || day.brief.health.has_value() || showsReadiness(day.readiness)
        || day.work.has_value() || day.food.has_value() || (day.money.payments && !day.money.payments->isEmpty()) || day.money.spent.has_value()
        || !day.money.renewals.isEmpty() || day.move.plan.has_value() || day.move.planned.has_value() || !day.moves.isEmpty();
}

std::optional<FoodPart> foodPart(QString label, const QList<food::Meal> &meals, const food::NutritionGoals &goals,
                                 bool hideCalories)
{
    if (meals.isEmpty())
        return std::nullopt;
    FoodPart part{std::move(label), {}, int(meals.size()), goals, hideCalories};
    for (const food::Meal &meal : meals)
        part.total += meal.total();
    return part;
}

namespace {

double finiteOrNone(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

QString secondsText(double seconds)
{
    return health::hoursText(finiteOrNone(seconds) / 3600.0);
}

} // namespace

WorkCard workCard(const day::DayStats &stats)
{
    const double active = finiteOrNone(stats.active);
    const double focus = finiteOrNone(stats.focus);
    const double longest = finiteOrNone(stats.longestFocus);
    const double distracted = finiteOrNone(stats.distracted);
    WorkCard card;
    card.tiles << WorkCard::Tile{QStringLiteral("Active"), secondsText(active), QStringLiteral("laptopcomputer"),
                                 QStringLiteral("#0EA5E9"),
                                 active > 0 ? QString::number(std::lround(focus / active * 100)) + QStringLiteral("% deep focus")
                                            : QString()}
               << WorkCard::Tile{QStringLiteral("Deep focus"), secondsText(focus), QStringLiteral("scope"),
                                 QStringLiteral("#8B5CF6"),
                                 longest > 0 ? QStringLiteral("longest ") + secondsText(longest) : QString()}
               << WorkCard::Tile{QStringLiteral("Distracted"), secondsText(distracted), QStringLiteral("hourglass"),
                                 QStringLiteral("#F97316"),
                                 QString::number(std::max(0, stats.switches)) + QStringLiteral(" app switches")};
    if (active > 0) {
        const double total = std::max(active, 1.0);
        card.bar = std::array<double, 3>{focus / total, std::max(0.0, total - focus - distracted) / total, distracted / total};
    }
    const QList<day::StatItem> &list = stats.projects.isEmpty() ? stats.apps : stats.projects;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, list.size()); ++i)
        card.top << WorkCard::Row{list[i].name, secondsText(list[i].seconds), list[i].bundleID};
    return card;
}

QString mailHeadline(int unread)
{
    return unread == 1 ? QStringLiteral("unread email") : QStringLiteral("unread emails");
}

QStringList mailLines(const MailPart &mail)
{
    QStringList lines;
    for (const MailPart::Message &message : mail.top)
        lines << message.from + QStringLiteral(" \u2014 ") + message.subject;
    return lines;
}

bool showsReadiness(const std::optional<health::Readiness> &readiness)
{
    return readiness && readiness->tier != health::Readiness::Tier::Unknown;
}

namespace {

// A number that can be shown: finite. Anything else reads as absent (a cast of it would be
// undefined).
std::optional<double> finite(std::optional<double> x)
{
    if (x && std::isfinite(*x))
        return x;
    return std::nullopt;
}

QString rounded(double x)
{
    return QString::number(qint64(std::round(x))); // std::round: halves away from zero
}

} // namespace

ReadinessCard readinessCard(const health::Readiness &readiness)
{
    using Tier = health::Readiness::Tier;
    static const QString tints[] = {QStringLiteral("#22C55E"), QStringLiteral("#F59E0B"), QStringLiteral("#EF4444"),
                                    QStringLiteral("#94A3B8")};
    ReadinessCard card;
    card.title = health::Readiness::title(readiness.tier);
    card.tint = tints[std::size_t(readiness.tier)];
    if (readiness.score && readiness.tier != Tier::Unknown)
        card.score = std::clamp(*readiness.score, 0, 100);
    if (!finite(readiness.recovery))
        card.source = QStringLiteral("From your sleep and heart, against your usual");
    else if (readiness.recoverySource == QStringLiteral("WHOOP"))
        card.source = QStringLiteral("Recovery from WHOOP");
    else
        card.source = QStringLiteral("Recovery from your night's HRV, heart and sleep");
    if (const auto sleep = finite(readiness.sleep)) {
        const auto usual = finite(readiness.usualSleep);
        card.stats << ReadinessCard::Stat{QStringLiteral("Sleep"), health::hoursText(*sleep),
                                          usual ? QStringLiteral("usual ") + health::hoursText(*usual) : QString(),
                                          QStringLiteral("bed.double.fill"), QStringLiteral("#6366F1")};
    }
    if (const auto hrv = finite(readiness.hrv)) {
        const auto usual = finite(readiness.usualHRV);
        card.stats << ReadinessCard::Stat{QStringLiteral("HRV"), rounded(*hrv) + QStringLiteral(" ms"),
                                          usual ? QStringLiteral("usual ") + rounded(*usual) : QString(),
                                          QStringLiteral("waveform.path.ecg"), QStringLiteral("#8B5CF6")};
    }
    if (const auto resting = finite(readiness.restingHR)) {
        const auto usual = finite(readiness.usualRestingHR);
        card.stats << ReadinessCard::Stat{QStringLiteral("Resting HR"), rounded(*resting),
                                          usual ? QStringLiteral("usual ") + rounded(*usual) : QString(),
                                          QStringLiteral("heart.fill"), QStringLiteral("#EF4444")};
    }
    for (const QString &note : readiness.notes)
        if (!note.startsWith(QStringLiteral("Recovery")))
            card.notes << note;
    return card;
}

QString TimelineLine::key() const
{
    switch (kind) {
    case Kind::Event:
        return QStringLiteral("e") + event.id + QLatin1Char('@') + QString::number(event.start.toSecsSinceEpoch());
    case Kind::Free:
        return QStringLiteral("f") + QString::number(from.toSecsSinceEpoch());
    case Kind::Now:
        break;
    }
    return QStringLiteral("now");
}

QList<TimelineLine> timelineLines(const QList<brief::Event> &events, bool showsNow, bool showsFree, const QDateTime &now,
                                  QDate day, const QTimeZone &zone)
{
    QList<TimelineLine> lines;
    QList<brief::Event> timed;
    for (const brief::Event &event : events) {
        if (event.allDay)
            lines << TimelineLine{TimelineLine::Kind::Event, event, {}, {}};
        else
            timed << event;
    }
    if (timed.isEmpty())
        return lines;
    std::stable_sort(timed.begin(), timed.end(),
                     [](const brief::Event &a, const brief::Event &b) { return a.start < b.start; });
    std::optional<QDateTime> cursor;
    bool nowPlaced = false;
    for (const brief::Event &event : std::as_const(timed)) {
        if (showsNow && !nowPlaced && event.start > now) {
            lines << TimelineLine{TimelineLine::Kind::Now, {}, {}, {}};
            nowPlaced = true;
        }
        if (showsFree && cursor && cursor->secsTo(event.start) >= kMinFreeSeconds)
            lines << TimelineLine{TimelineLine::Kind::Free, {}, *cursor, event.start};
        lines << TimelineLine{TimelineLine::Kind::Event, event, {}, {}};
        cursor = cursor ? std::max(*cursor, event.end) : event.end;
    }
    if (showsNow && !nowPlaced)
        lines << TimelineLine{TimelineLine::Kind::Now, {}, {}, {}};
    if (showsFree && cursor) {
        const std::optional<QDateTime> end = wallClockTime(day, QTime(kDayEndHour, 0), zone);
        if (end && cursor->secsTo(*end) >= kMinFreeSeconds)
            lines << TimelineLine{TimelineLine::Kind::Free, {}, *cursor, *end};
    }
    return lines;
}

QList<Chip> dayChips(const MorningBrief &day, const QDateTime &now, const TripClock &clock)
{
    QList<brief::Event> timed;
    for (const brief::Event &event : day.brief.events)
        if (!event.allDay)
            timed << event;
    QList<Chip> chips;
    // Unread calendars are not an empty day.
    chips << Chip{QStringLiteral("calendar"),
                  day.brief.calendarBlocked ? QStringLiteral("Calendars can't be read")
                  : timed.isEmpty()         ? QStringLiteral("No meetings")
                                  : QString::number(timed.size()) + (timed.size() == 1 ? QStringLiteral(" event") : QStringLiteral(" events")),
                  QStringLiteral("#8B5CF6")};
    for (const brief::Event &event : std::as_const(timed))
        if (event.end > now) {
            chips << Chip{QStringLiteral("clock.fill"), QStringLiteral("Next ") + clockText(event.start, clock), QStringLiteral("#3B82F6")};
            break;
        }
    if (!day.brief.reminders.isEmpty())
        chips << Chip{QStringLiteral("checklist"), QString::number(day.brief.reminders.size()) + QStringLiteral(" to do"),
                      QStringLiteral("#F97316")};
    if (day.mail && day.mail->unread > 0)
        chips << Chip{QStringLiteral("envelope.fill"), QString::number(day.mail->unread) + QStringLiteral(" unread"),
                      QStringLiteral("#0EA5E9")};
    if (day.brief.weather && day.brief.weather->rain >= 40)
        chips << Chip{QStringLiteral("umbrella.fill"), QString::number(day.brief.weather->rain) + QStringLiteral("% rain"),
                      QStringLiteral("#64748B")};
    // Last night: the recovery's whole per cent (fraction dropped), else the hours slept.
    const auto usable = [](const std::optional<double> &v) { return v && std::isfinite(*v) && std::abs(*v) < 1e9; };
    if (day.readiness && usable(day.readiness->recovery))
        chips << Chip{QStringLiteral("bolt.heart.fill"),
                      QStringLiteral("Recovery ") + QString::number(qint64(std::trunc(*day.readiness->recovery))) + QStringLiteral("%"),
                      QStringLiteral("#22C55E")};
    else if (day.readiness && usable(day.readiness->sleep))
        chips << Chip{QStringLiteral("bed.double.fill"), QStringLiteral("Slept ") + health::numberText(*day.readiness->sleep) + QStringLiteral(" h"),
                      QStringLiteral("#6366F1")};
    return chips;
}

QList<Chip> eveningChips(const MorningBrief &day, const TripClock &clock)
{
    QList<Chip> chips;
    if (!day.brief.evening)
        return chips;
    chips << Chip{QStringLiteral("bed.double.fill"), QStringLiteral("Bed by ") + clockText(day.brief.evening->bedtime, clock),
                  QStringLiteral("#6366F1")}
          << Chip{QStringLiteral("alarm.fill"), QStringLiteral("Up at ") + clockText(day.brief.evening->wake, clock),
                  QStringLiteral("#F59E0B")};
    std::optional<brief::Event> first;
    for (const brief::Event &event : day.brief.events)
        if (!event.allDay && (!first || event.start < first->start))
            first = event;
    if (first)
        chips << Chip{QStringLiteral("calendar"), QStringLiteral("Tomorrow ") + clockText(first->start, clock), QStringLiteral("#8B5CF6")};
    if (!day.brief.reminders.isEmpty())
        chips << Chip{QStringLiteral("checklist"), QString::number(day.brief.reminders.size()) + QStringLiteral(" still open"),
                      QStringLiteral("#F97316")};
    return chips;
}

QString freeLengthText(qint64 seconds)
{
    const double hours = double(seconds) / 3600.0;
    if (hours >= 1.95)
        return QString::number(qint64(std::round(hours))) + QStringLiteral(" h");
    return QString::asprintf("%.0f min", hours * 60.0);
}

std::optional<int> soonMinutes(const QDateTime &start, const QDateTime &now)
{
    const qint64 seconds = now.secsTo(start);
    if (start <= now || seconds >= 3600)
        return std::nullopt;
    return std::max<int>(1, int(seconds / 60));
}

Placement placeCard(double panelHeight, double measured)
{
    if (!std::isfinite(measured) || measured < 0)
        measured = panelHeight - 40;
    const double card = std::min(panelHeight - 40, measured);
    Placement placed;
    placed.top = std::max(20.0, (panelHeight - card) * 0.5 - 40);
    placed.maxHeight = std::max(0.0, panelHeight - placed.top - 20);
    return placed;
}

QRect panelGeometry(const QRect &available, bool wide)
{
    const int width = std::min(available.width(), wide ? kWidePanel : kNarrowPanel);
    const int height = std::max(0, available.height() - 20);
    return QRect(available.x() + (available.width() - width) / 2, available.y() + 10, width, height);
}

namespace {

QString counted(qsizetype n, const char *one, const char *many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

QList<brief::Event> timedAhead(const QList<brief::Event> &events, const QDateTime &now)
{
    QList<brief::Event> ahead;
    for (const brief::Event &event : events)
        if (!event.allDay && event.start > now)
            ahead << event;
    std::stable_sort(ahead.begin(), ahead.end(), [](const brief::Event &a, const brief::Event &b) { return a.start < b.start; });
    return ahead;
}

QString titled(const QString &title)
{
    return title.trimmed().isEmpty() ? QStringLiteral("an event") : title.trimmed();
}

} // namespace

QString summary(const MorningBrief &day, const QDateTime &now, const TripClock &clock)
{
    QStringList parts;
    const QList<brief::Event> ahead = timedAhead(day.brief.events, now);
    if (day.brief.calendarBlocked)
        parts << QStringLiteral("calendars can't be read");
    else if (ahead.isEmpty())
        parts << QStringLiteral("no events ahead");
    else
        parts << counted(ahead.size(), "event", "events") + QStringLiteral(", the first at ")
                     + clockText(ahead.first().start, clock);
    if (!day.brief.reminders.isEmpty())
        parts << counted(day.brief.reminders.size(), "to-do", "to-dos");
    if (!day.brief.promises.isEmpty())
        parts << counted(day.brief.promises.size(), "promise", "promises");
    return parts.join(QStringLiteral(" · "));
}

std::optional<DueLabel> dueLabel(const brief::Reminder &reminder, const QDateTime &now, const TripClock &clock)
{
    if (!reminder.due)
        return std::nullopt;
    const QTimeZone zone = clock.userZone();
    const QDate today = now.toTimeZone(zone).date();
    const QDateTime due = reminder.due->toTimeZone(zone);
    if (*reminder.due < today.startOfDay(zone))
        return DueLabel{QStringLiteral("Overdue"), true};
    if (due.time().hour() == 0 && due.time().minute() == 0) {
        if (due.date() == today)
            return DueLabel{QStringLiteral("Today"), false};
        return DueLabel{skeletonText(due.date(), due.time(), "EEEd", clock.locale)
                            .value_or(clock.locale.toString(due.date(), QStringLiteral("ddd d"))),
                        false};
    }
    return DueLabel{clockText(*reminder.due, clock), false};
}

QString dueLine(const QDateTime &due, const TripClock &clock)
{
    const QDateTime local = due.toTimeZone(clock.userZone());
    const QString day = clock.locale.toString(local.date(), QLocale::LongFormat);
    // A to-do due on a day without a time is due through that day, not at its midnight.
    if (local.time().hour() == 0 && local.time().minute() == 0)
        return day;
    return day + QStringLiteral(", ") + clockText(due, clock);
}

std::optional<WeatherLines> weatherLines(const MorningBrief &day)
{
    if (!day.brief.weather)
        return std::nullopt;
    const brief::Weather &w = *day.brief.weather;
    return WeatherLines{w.symbol, QString::number(w.now) + QStringLiteral("°"),
                        w.summary + QStringLiteral(" · H ") + QString::number(w.high) + QStringLiteral("° L ")
                            + QString::number(w.low) + QStringLiteral("°"),
                        w.place};
}

QString speech(const MorningBrief &day, const QDateTime &now, const TripClock &clock)
{
    const brief::Brief &b = day.brief;
    QStringList said;
    if (!b.greeting.isEmpty())
        said << b.greeting + QLatin1Char('.');
    if (b.evening) {
        QList<QString> open;
        for (const brief::Reminder &r : b.reminders)
            open << r.title;
        for (const brief::Promise &p : b.promises)
            open << brief::mainText(p);
        if (!open.isEmpty())
            said << counted(open.size(), "thing", "things") + QStringLiteral(" still open, starting with ") + open.first()
                        + QLatin1Char('.');
        const QList<brief::Event> tomorrow = timedAhead(b.events, QDateTime::fromSecsSinceEpoch(0));
        if (!tomorrow.isEmpty())
            said << QStringLiteral("Tomorrow starts with ") + titled(tomorrow.first().title) + QStringLiteral(" at ")
                        + clockText(tomorrow.first().start, clock) + QLatin1Char('.');
        said << QStringLiteral("Bed by ") + clockText(b.evening->bedtime, clock) + QLatin1Char('.');
        return said.join(QLatin1Char(' '));
    }
    if (b.weather)
        said << QStringLiteral("It's ") + QString::number(b.weather->now) + QStringLiteral(" degrees and ")
                    + b.weather->summary.toLower()
                    + (b.weather->place.isEmpty() ? QString() : QStringLiteral(" in ") + b.weather->place)
                    + QStringLiteral(", with a high of ") + QString::number(b.weather->high) + QLatin1Char('.');
    const QList<brief::Event> ahead = timedAhead(b.events, now);
    qsizetype allDay = 0;
    for (const brief::Event &event : b.events)
        allDay += event.allDay ? 1 : 0;
    if (b.calendarBlocked)
        said << QStringLiteral("I can't read your calendars.");
    else if (ahead.isEmpty() && allDay == 0)
        said << QStringLiteral("Your calendar is clear.");
    else if (ahead.isEmpty())
        said << counted(allDay, "all-day event", "all-day events") + QStringLiteral(" today.");
    else
        said << counted(ahead.size(), "event", "events") + QStringLiteral(" left today. Next is ") + titled(ahead.first().title)
                    + QStringLiteral(" at ") + clockText(ahead.first().start, clock) + QLatin1Char('.');
    if (!b.reminders.isEmpty())
        said << counted(b.reminders.size(), "to-do", "to-dos") + QStringLiteral(" due, starting with ") + b.reminders.first().title
                    + QLatin1Char('.');
    if (day.mail && day.mail->unread > 0)
        said << QStringLiteral("You have ") + counted(day.mail->unread, "unread email", "unread emails") + QLatin1Char('.');
    if (!b.promises.isEmpty())
        said << QStringLiteral("And you promised: ") + brief::mainText(b.promises.first()) + QLatin1Char('.');
    if (day.work && finiteOrNone(day.work->active) >= 60)
        said << QStringLiteral("You were on the computer for ") + secondsText(day.work->active) + QStringLiteral(", ")
                    + secondsText(day.work->focus) + QStringLiteral(" of deep focus.");
    return said.join(QLatin1Char(' '));
}

MorningBrief sampleBrief(const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    const auto at = [&](int hour, int minute) { return wallClockTime(today, QTime(hour, minute), zone).value_or(now); };
    MorningBrief day;
    day.sample = true;
    brief::Brief &b = day.brief;
    b.greeting = brief::greeting(now, zone);
    b.date = now;
    const auto event = [&](const QString &uid, const QString &title, int h1, int m1, int h2, int m2, const QString &place,
                           const QString &tint) {
        brief::Event e;
        e.uid = uid;
        e.start = at(h1, m1);
        e.end = at(h2, m2);
        e.id = brief::eventId(uid, e.start);
        e.title = title;
        e.place = place;
        e.tint = tint;
        return e;
    };
    brief::Event holiday = event(QStringLiteral("sample-allday"), QStringLiteral("Sample: Anna's birthday"), 0, 0, 23, 59,
                                 {}, QStringLiteral("#F59E0B"));
    holiday.allDay = true;
    b.events << holiday
             << event(QStringLiteral("sample-standup"), QStringLiteral("Sample: Team stand-up"), 9, 30, 9, 45, {},
                      QStringLiteral("#3B82F6"))
             << event(QStringLiteral("sample-review"), QStringLiteral("Sample: Design review"), 11, 0, 12, 0,
                      QStringLiteral("Room 4"), QStringLiteral("#8B5CF6"))
             << event(QStringLiteral("sample-lunch"), QStringLiteral("Sample: Lunch with Bo"), 13, 0, 14, 0,
                      QStringLiteral("Café Central"), QStringLiteral("#10B981"));
    b.reminders << brief::Reminder{QStringLiteral("sample-todo-1"), QStringLiteral("Sample: Renew the library card"),
                                   std::nullopt, QStringLiteral("Errands"), {}}
                << brief::Reminder{QStringLiteral("sample-todo-2"), QStringLiteral("Sample: Send the slides"), at(16, 0),
                                   QStringLiteral("Work"), {}};
    brief::Promise promise;
    promise.text = QStringLiteral("I'll send you the photos tonight");
    promise.to = QStringLiteral("Anna");
    promise.at = now.addSecs(-3 * 3600);
    promise.source = QStringLiteral("Messages (sample)");
    promise.app = QStringLiteral("Messages");
    b.promises << promise;
    b.notes << QStringLiteral("This is a sample brief: nothing in it is yours, and its to-dos can't be ticked.");
    return day;
}

} // namespace mivel::morning
