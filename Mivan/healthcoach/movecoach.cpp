#include "healthcoach/movecoach.h"

#include "app/undojournal.h"
#include "app/vdircalendar.h"
#include "app/wallclock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace mivel::health {
namespace {

constexpr qint64 kSlotStep = 900;        // a start every 15 minutes
constexpr qint64 kBuffer = 600;          // ten minutes clear of every busy event
constexpr qint64 kLead = 900;            // the earliest start is 15 minutes from now
constexpr qint64 kCandidateGap = 3600;   // candidates an hour apart at least
constexpr auto kLinkPrefix = "mivel://train/";

// The moment `minutes` after midnight of `day` on the zone's wall clock (24:00 is the next
// midnight); none outside the day.
std::optional<QDateTime> wallMinute(const QDate &day, qint64 minutes, const QTimeZone &zone)
{
    if (minutes < 0 || minutes > 24 * 60)
        return std::nullopt;
    if (minutes == 24 * 60)
        return wallClockTime(day.addDays(1), QTime(0, 0), zone);
    return wallClockTime(day, QTime(int(minutes / 60), int(minutes % 60)), zone);
}

// The window's [from, to] in minutes after midnight.
std::pair<qint64, qint64> windowMinutes(MoveWindow window, const UserProfile &profile, bool workday)
{
    const qint64 start = profile.workStart;
    const qint64 end = profile.workEnd;
    switch (window) {
    case MoveWindow::BeforeWork:
        if (workday)
            return {std::max<qint64>(start - 2, 6) * 60, start * 60 - 15};
        return {8 * 60, 12 * 60};
    case MoveWindow::Lunch:
        return {12 * 60, workday ? 14 * 60 : 15 * 60};
    case MoveWindow::AfterWork:
        if (workday)
            return {end * 60 + 15, (std::min<qint64>(end, 19) + 3) * 60};
        return {15 * 60, 19 * 60};
    case MoveWindow::Flexible:
        break;
    }
    return {7 * 60, 21 * 60};
}

bool timed(const CalendarEvent &event)
{
    return !event.allDay && event.start.isValid() && event.end.isValid();
}

bool busy(const CalendarEvent &event)
{
    return timed(event) && !event.free;
}

} // namespace

bool isWorkday(const UserProfile &profile, const CoachClock &clock)
{
    const int today = clock.now.toTimeZone(clock.zone).date().dayOfWeek();
    return std::ranges::any_of(profile.workdays,
                               [&](int d) { return d >= 1 && d <= 7 && UserProfile::qtDayOfWeek(d) == today; });
}

QString windowWords(MoveWindow window, bool workday)
{
    if (!workday && window == MoveWindow::AfterWork)
        return QStringLiteral("this afternoon");
    if (!workday && window == MoveWindow::BeforeWork)
        return QStringLiteral("this morning");
    return UserProfile::title(window).toLower();
}


// ---- ranking

int movementScore(Movement activity, const QList<int> &allowed, const QList<Movement> &list,
                  const QList<Decision> &decisions)
{
    const int effort = UserProfile::intensity(activity);
    int score = 0;
    if (allowed.contains(effort)) {
        score += 100;
        QList<int> ranked = allowed;
        std::ranges::sort(ranked, std::greater<>());
        const qsizetype place = ranked.indexOf(effort);
        constexpr int kPlaceBonus[] = {30, 20, 10};
        if (place >= 0 && place < 3)
            score += kPlaceBonus[place];
    }
    if (list.contains(activity))
        score += 40;
    return score + 5 * Decision::tally(activity, decisions);
}

QList<Movement> movementChoices(const Readiness &readiness, const UserProfile &profile,
                                const QList<Decision> &decisions, const CoachClock &clock)
{
    QList<Movement> list = profile.activities;
    if (list.isEmpty())
        list = {Movement::Walk};
    const bool behind = Decision::weekCount(decisions, clock) < profile.trainingDaysPerWeek;
    QList<int> allowed;
    switch (readiness.tier) {
    case Readiness::Tier::Push:
        allowed = behind ? QList<int>{3, 2} : QList<int>{2};
        break;
    case Readiness::Tier::Easy:
        allowed = {1};
        break;
    case Readiness::Tier::Steady:
    case Readiness::Tier::Unknown:
        allowed = behind ? QList<int>{2, 3} : QList<int>{1, 2};
        break;
    }
    QList<Movement> pool;
    auto add = [&](Movement m) {
        if (!pool.contains(m))
            pool << m;
    };
    for (Movement m : std::as_const(list))
        add(m);
    if (readiness.tier == Readiness::Tier::Easy || !behind) {
        add(Movement::Walk);
        add(Movement::Yoga);
        add(Movement::Breathing);
    }
    if (profile.posture == UserProfile::Posture::Desk)
        add(Movement::Walk);
    if (std::ranges::none_of(pool, [&](Movement m) { return allowed.contains(UserProfile::intensity(m)); })) {
        add(Movement::Walk);
        add(Movement::Mobility);
    }
    QList<std::pair<int, Movement>> scored;
    for (Movement m : std::as_const(pool))
        scored.append({movementScore(m, allowed, list, decisions), m});
    std::ranges::sort(scored, [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return UserProfile::rawValue(a.second) < UserProfile::rawValue(b.second);
    });
    QList<Movement> ranked;
    for (const auto &[score, m] : std::as_const(scored))
        ranked << m;
    return ranked;
}

// ---- slots

QList<QDateTime> freeStarts(MoveWindow window, int minutes, const QList<CalendarEvent> &events,
                            const UserProfile &profile, const CoachClock &clock)
{
    if (minutes <= 0)
        return {};
    const QDate day = clock.now.toTimeZone(clock.zone).date();
    const auto [fromMinute, toMinute] = windowMinutes(window, profile, isWorkday(profile, clock));
    const auto from = wallMinute(day, fromMinute, clock.zone);
    const auto to = wallMinute(day, toMinute, clock.zone);
    if (!from || !to || *to < *from)
        return {};
    QList<std::pair<QDateTime, QDateTime>> blocked;
    // Every timed event keeps its time, a "free" one too: the user is somewhere then.
    for (const CalendarEvent &e : events)
        if (timed(e))
            blocked.append({e.start.addSecs(-kBuffer), e.end.addSecs(kBuffer)});
    const QDateTime earliest = clock.now.addSecs(kLead);
    const qint64 length = qint64(minutes) * 60;
    QList<QDateTime> starts;
    for (QDateTime t = *from; t.addSecs(length) <= *to; t = t.addSecs(kSlotStep)) {
        if (t < earliest)
            continue;
        const QDateTime end = t.addSecs(length);
        if (std::ranges::none_of(blocked, [&](const auto &b) { return b.first < end && b.second > t; }))
            starts << t.toTimeZone(clock.zone);
    }
    return starts;
}

bool isCoachSession(const CalendarEvent &event)
{
    // "mivel://train/walk"; the training plan's sessions share the prefix with their start in
    // seconds ("mivel://train/1767225600") and are no booking of the coach.
    if (!event.url.startsWith(QLatin1String(kLinkPrefix)))
        return false;
    const QStringView rest = QStringView(event.url).mid(qsizetype(std::strlen(kLinkPrefix)));
    return !rest.isEmpty() && !std::ranges::all_of(rest, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString coachSessionLink(Movement activity)
{
    return QLatin1String(kLinkPrefix) + UserProfile::rawValue(activity);
}

std::optional<CalendarEvent> firstClash(const QList<CalendarEvent> &events, const QDateTime &start,
                                        const QDateTime &end)
{
    std::optional<CalendarEvent> first;
    for (const CalendarEvent &e : events)
        if (busy(e) && e.start < end && e.end > start
            && (!first || e.start < first->start || (e.start == first->start && e.title < first->title)))
            first = e;
    return first;
}

// ---- plans

QJsonObject MovePlan::toJson() const
{
    return QJsonObject{{QStringLiteral("activity"), UserProfile::rawValue(activity)},
                       {QStringLiteral("start"), secondsSince2001(start)},
                       {QStringLiteral("minutes"), minutes},
                       {QStringLiteral("window"), UserProfile::rawValue(window)},
                       {QStringLiteral("reason"), reason}};
}

std::optional<MovePlan> MovePlan::fromJson(const QJsonObject &o)
{
    const auto activity = UserProfile::movementFromRaw(o.value(u"activity").toString());
    const auto start = momentSince2001(o.value(u"start"));
    const auto window = UserProfile::windowFromRaw(o.value(u"window").toString());
    const QJsonValue minutes = o.value(u"minutes");
    const QJsonValue reason = o.value(u"reason");
    if (!activity || !start || !window || !reason.isString() || !minutes.isDouble())
        return std::nullopt;
    const double m = minutes.toDouble();
    if (!(m >= 0 && m <= 100000) || m != std::floor(m))
        return std::nullopt;
    return MovePlan{*activity, *start, int(m), *window, reason.toString()};
}

int MovePlan::minutesFor(Movement activity, const Readiness &readiness, const UserProfile &profile)
{
    const auto tier = readiness.tier;
    switch (activity) {
    case Movement::Yoga:
    case Movement::Mobility:
        return tier == Readiness::Tier::Easy ? 20 : 30;
    case Movement::Walk:
        return tier == Readiness::Tier::Easy ? 25 : 40;
    case Movement::Breathing:
        return 10;
    case Movement::Gym:
    case Movement::Run:
    case Movement::Cycling:
    case Movement::Swim:
        break;
    }
    if (tier == Readiness::Tier::Push)
        return std::max(profile.sessionMinutes, 30);
    return std::clamp(profile.sessionMinutes, 25, 40);
}

QList<std::pair<MoveWindow, QDateTime>> MovePlan::candidates(MoveWindow first, int minutes,
                                                             const QList<CalendarEvent> &events,
                                                             const UserProfile &profile, const CoachClock &clock)
{
    QList<MoveWindow> order{first};
    for (MoveWindow w : {MoveWindow::AfterWork, MoveWindow::BeforeWork, MoveWindow::Lunch, MoveWindow::Flexible})
        if (!order.contains(w))
            order << w;
    QList<std::pair<MoveWindow, QDateTime>> kept;
    for (MoveWindow w : std::as_const(order))
        for (const QDateTime &start : freeStarts(w, minutes, events, profile, clock))
            if (std::ranges::none_of(kept, [&](const auto &k) { return std::abs(k.second.secsTo(start)) < kCandidateGap; }))
                kept.append({w, start});
    return kept;
}

std::optional<MovePlan> MovePlan::bookedToday(const QList<CalendarEvent> &events, const CoachClock &clock)
{
    const QDate today = clock.now.toTimeZone(clock.zone).date();
    std::optional<CalendarEvent> session;
    for (const CalendarEvent &e : events) {
        if (!isCoachSession(e) || !busy(e) || e.start.toTimeZone(clock.zone).date() != today)
            continue;
        if (!UserProfile::movementFromRaw(e.url.mid(qsizetype(std::strlen(kLinkPrefix)))))
            continue;
        if (!session || e.start < session->start || (e.start == session->start && e.uid < session->uid))
            session = e;
    }
    if (!session)
        return std::nullopt;
    MovePlan plan;
    plan.activity = *UserProfile::movementFromRaw(session->url.mid(qsizetype(std::strlen(kLinkPrefix))));
    plan.start = session->start.toTimeZone(clock.zone);
    plan.minutes = int(std::clamp<qint64>(session->start.secsTo(session->end) / 60, 0, 24 * 60));
    plan.window = MoveWindow::Flexible;
    plan.reason = session->notes;
    plan.booked = true;
    return plan;
}

std::optional<MovePlan> MovePlan::make(const Readiness &readiness, const UserProfile &profile,
                                       const QList<Decision> &decisions, const QList<CalendarEvent> &events,
                                       const CoachClock &clock, std::optional<Movement> activity, int index)
{
    // The session booked today is the day's plan: planning again keeps its time.
    if (auto booked = bookedToday(events, clock); booked && (!activity || *activity == booked->activity))
        return booked;
    const Movement chosen = activity ? *activity : movementChoices(readiness, profile, decisions, clock).first();
    const int minutes = minutesFor(chosen, readiness, profile);
    const MoveWindow first = Decision::learnedWindow(profile, decisions);
    const auto pairs = candidates(first, minutes, events, profile, clock);
    if (pairs.isEmpty())
        return std::nullopt;
    const qsizetype n = pairs.size();
    const auto &[window, start] = pairs[((qsizetype(index) % n) + n) % n];
    const bool goalMet = Decision::weekCount(decisions, clock) >= profile.trainingDaysPerWeek;
    return MovePlan{chosen, start, minutes, window,
                    Readiness::advice(chosen, readiness, goalMet, Readiness::chosenActivity(profile, chosen))};
}

NewEvent sessionEvent(const MovePlan &plan)
{
    NewEvent event;
    event.title = UserProfile::shownName(plan.activity) + QStringLiteral(" \u00B7 Mivel");
    event.start = plan.start;
    event.end = plan.start.addSecs(qint64(plan.minutes) * 60);
    event.notes = plan.reason;
    event.alarmSecondsBefore = 600;
    event.url = coachSessionLink(plan.activity);
    return event;
}

QString bookingTitle(const MovePlan &plan, const QString &shownStart)
{
    return QStringLiteral("Added ") + UserProfile::shownName(plan.activity).toLower() + QStringLiteral(" at ") + shownStart;
}

QMutex &sessionBookingLock()
{
    static QMutex lock;
    return lock;
}

std::expected<Booking, QString> addToCalendar(const MovePlan &plan, const QString &folder, const QTimeZone &zone,
                                              const QString &shownStart, UndoJournal &journal)
{
    if (plan.minutes <= 0 || !plan.start.isValid())
        return std::unexpected(QStringLiteral("the movement has no time"));
    const auto uid = VdirCalendar::addEvent(folder, sessionEvent(plan), zone);
    if (!uid)
        return std::unexpected(uid.error());
    return Booking{*uid, journal.recordEvents(bookingTitle(plan, shownStart), {*uid})};
}

} // namespace mivel::health
