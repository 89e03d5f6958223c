#include "morning/movesuggestion.h"

#include "app/clocktext.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"
#include "coach/userprofile.h"
#include "healthcoach/decisions.h"

#include <QCoro/QCoroCore>
#include <QMutexLocker>

namespace mivel::morning {

using health::CoachClock;
using health::Decision;
using health::DecisionLog;
using health::MovePlan;
using health::Movement;
using health::MoveWindow;
using health::Readiness;

QList<CalendarEvent> coachEvents(const QList<brief::Event> &events)
{
    QList<CalendarEvent> out;
    out.reserve(events.size());
    for (const brief::Event &e : events) {
        CalendarEvent c;
        c.title = e.title;
        c.start = e.start;
        c.end = e.end;
        c.allDay = e.allDay;
        c.uid = e.uid;
        c.notes = e.notes;
        c.free = !e.busy;
        c.url = e.url;
        c.calendarFolder = e.calendarFolder;
        out << c;
    }
    return out;
}

MovePart movementPart(const QList<brief::Event> &events, const std::optional<Readiness> &readiness,
                      SettingsStore &settings, const CoachClock &clock)
{
    MovePart part;
    const DecisionLog log(settings);
    part.declined = log.declinedOn(clock);
    const QList<CalendarEvent> calendar = coachEvents(events);
    const std::optional<MovePlan> plan =
        MovePlan::make(readiness.value_or(Readiness{}), UserProfile::load(settings), log.load(), calendar, clock);
    if (plan && plan->booked) {
        // The session the coach booked today: found again by its start among the coach's own.
        for (const CalendarEvent &e : calendar)
            if (health::isCoachSession(e) && e.start == plan->start) {
                part.planned = PlannedMove{e.uid, std::nullopt};
                break;
            }
        part.declined = false;
    }
    part.plan = plan;
    return part;
}

std::expected<health::Booking, QString> bookMovement(const MovePlan &plan, const QStringList &calendars,
                                                     const QString &target, const QTimeZone &zone,
                                                     const QString &shownStart, UndoJournal &journal)
{
    if (target.isEmpty())
        return std::unexpected(QStringLiteral("There's no calendar to add it to. Add a calendar folder in Settings › General."));
    const QDateTime end = plan.start.addSecs(qint64(plan.minutes) * 60);
    const QMutexLocker locker(&health::sessionBookingLock());
    if (const auto clash = health::firstClash(VdirCalendar(calendars, zone).events(plan.start, end), plan.start, end)) {
        const QString what = clash->title.isEmpty() ? QStringLiteral("another event") : QStringLiteral("\u201C%1\u201D").arg(clash->title);
        return std::unexpected(QStringLiteral("That time isn't free any more: %1 is on then. Try Other time.").arg(what));
    }
    auto booked = health::addToCalendar(plan, target, zone, shownStart, journal);
    if (!booked)
        return std::unexpected(QStringLiteral("Couldn't add it to the calendar, so nothing was added: %1").arg(booked.error()));
    return booked;
}

ActivityEntry bookingEntry(const MovePlan &plan, const QString &title, QUuid undo, const QDateTime &now)
{
    ActivityEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = now;
    entry.tool = QStringLiteral("schedule_activity");
    entry.title = title;
    entry.detail = plan.reason;
    entry.origin = QStringLiteral("Daily Brief");
    entry.ok = true;
    entry.undoIDs = {undo};
    return entry;
}

std::expected<bool, QString> bookOnItsOwn(MovePart &part, SettingsStore &settings, const MoveBooker &book,
                                          ActivityLogSink *activity, const QDateTime &now, const TripClock &clock)
{
    if (!settings.boolValue(QLatin1String(UserProfile::kAutoKey)) || !book || !part.plan || part.planned || part.declined)
        return false;
    const MovePlan plan = *part.plan;
    const QString shownStart = clockText(plan.start, clock);
    const std::expected<health::Booking, QString> booked = book(plan, shownStart);
    if (!booked)
        return std::unexpected(booked.error());
    part.planned = PlannedMove{booked->eventID, booked->undoID};
    if (activity)
        activity->add(bookingEntry(plan,
                                   QStringLiteral("Planned ") + UserProfile::shownName(plan.activity).toLower()
                                       + QStringLiteral(" at ") + shownStart,
                                   booked->undoID, now));
    if (const auto kept = DecisionLog(settings).record(Decision{now, plan.activity, plan.window, true, true}); !kept)
        return std::unexpected(QStringLiteral("It's in your calendar, but Mivel couldn't keep the answer: ") + kept.error());
    return true;
}

MoveSuggestion::MoveSuggestion(MovePart part, std::optional<Readiness> readiness, QList<CalendarEvent> events,
                               MoveServices services, QObject *parent)
    : QObject(parent)
    , m_plan(std::move(part.plan))
    , m_planned(std::move(part.planned))
    , m_readiness(std::move(readiness))
    , m_events(std::move(events))
    , m_services(std::move(services))
    , m_skipped(part.declined)
{
}

QString MoveSuggestion::state() const
{
    if (m_skipped)
        return QStringLiteral("skipped");
    return m_plan ? QStringLiteral("plan") : QStringLiteral("none");
}

QString MoveSuggestion::title() const
{
    if (!m_plan)
        return {};
    return UserProfile::shownName(m_plan->activity) + QStringLiteral(" \u00B7 %1 min").arg(m_plan->minutes);
}

QString MoveSuggestion::timeLine() const
{
    if (!m_plan)
        return {};
    const TripClock clock = m_services.clock();
    const QString times = clockText(m_plan->start, clock) + QStringLiteral("\u2013")
                          + clockText(m_plan->start.addSecs(qint64(m_plan->minutes) * 60), clock);
    // A session found in the calendar has no window of its own.
    if (m_plan->booked)
        return times;
    const bool workday = !m_services.settings || health::isWorkday(UserProfile::load(*m_services.settings), coachClock());
    return times + QStringLiteral(" \u00B7 ") + health::windowWords(m_plan->window, workday);
}

QString MoveSuggestion::symbol() const
{
    return m_plan ? UserProfile::symbol(m_plan->activity) : QString();
}

QString MoveSuggestion::tint() const
{
    return m_plan ? UserProfile::tint(m_plan->activity) : QString();
}

CoachClock MoveSuggestion::coachClock() const
{
    const TripClock clock = m_services.clock();
    return CoachClock{m_services.now(), clock.userZone(), clock.locale.firstDayOfWeek()};
}

Readiness MoveSuggestion::readinessOrUnknown() const
{
    return m_readiness.value_or(Readiness{});
}

void MoveSuggestion::otherTime()
{
    if (m_busy || m_planned || m_skipped || !m_services.settings)
        return;
    ++m_skip;
    resuggest();
}

void MoveSuggestion::somethingElse()
{
    if (m_busy || m_planned || m_skipped || !m_services.settings)
        return;
    ++m_choice;
    m_skip = 0;
    resuggest();
}

void MoveSuggestion::resuggest()
{
    const CoachClock clock = coachClock();
    const QList<Movement> ranked = health::movementChoices(readinessOrUnknown(), UserProfile::load(*m_services.settings),
                                                           DecisionLog(*m_services.settings).load(), clock);
    std::optional<Movement> activity;
    if (!ranked.isEmpty())
        activity = ranked[m_choice % ranked.size()];
    else if (m_plan)
        activity = m_plan->activity;
    replan(activity);
}

void MoveSuggestion::replan(std::optional<Movement> activity)
{
    const CoachClock clock = coachClock();
    const DecisionLog log(*m_services.settings);
    // The session a plan finds booked is never offered as another time: only free starts are.
    std::optional<MovePlan> next = MovePlan::make(readinessOrUnknown(), UserProfile::load(*m_services.settings), log.load(),
                                                  m_events, clock, activity, m_skip);
    if (next && next->booked)
        next.reset();
    // No free start for it: the plan on show stays.
    if (next && next != m_plan) {
        m_plan = next;
        Q_EMIT changed();
    }
}

void MoveSuggestion::add()
{
    if (m_busy || m_planned || m_skipped || !m_plan || !m_services.book)
        return;
    const MovePlan plan = *m_plan;
    m_busy = true;
    Q_EMIT changed();
    const QString shownStart = clockText(plan.start, m_services.clock());
    const std::expected<health::Booking, QString> booked = m_services.book(plan, shownStart);
    m_busy = false;
    if (!booked) {
        m_problem = booked.error();
        Q_EMIT changed();
        return;
    }
    m_planned = PlannedMove{booked->eventID, booked->undoID};
    m_problem.clear();
    const QDateTime now = m_services.now();
    if (m_services.settings) {
        const Decision answer{now, plan.activity, plan.window, true, false};
        if (const auto kept = DecisionLog(*m_services.settings).record(answer); !kept)
            m_problem = QStringLiteral("It's in your calendar, but Mivel couldn't keep your answer: ") + kept.error();
        else
            m_accepted = answer;
    }
    if (m_services.activity)
        m_services.activity->add(bookingEntry(plan, health::bookingTitle(plan, shownStart), booked->undoID, now));
    if (m_services.settings)
        m_offerAuto = DecisionLog(*m_services.settings).shouldOfferAuto(DecisionLog(*m_services.settings).load());
    Q_EMIT changed();
    if (m_services.changed)
        m_services.changed();
}

void MoveSuggestion::undo()
{
    if (m_busy || !canUndo())
        return;
    m_busy = true;
    Q_EMIT changed();
    QCoro::connect(runUndo(QPointer<MoveSuggestion>(this), *m_planned->undoID), this, [] {});
}

QCoro::Task<void> MoveSuggestion::runUndo(QPointer<MoveSuggestion> self, QUuid entry)
{
    QCoro::Task<std::optional<QString>> undoing = self->m_services.undo(entry);
    const std::optional<QString> stayed = co_await std::move(undoing);
    if (!self)
        co_return;
    self->m_busy = false;
    if (stayed) {
        // Still in the calendar: shown as booked, so it isn't added twice.
        self->m_problem = QStringLiteral("Undo didn't take it out of the calendar: ") + *stayed;
        Q_EMIT self->changed();
        co_return;
    }
    self->m_planned.reset();
    self->m_problem.clear();
    // An add taken back by hand counts toward neither the week's goal nor the offer to plan every
    // morning. A session the morning brief booked on its own keeps its answer, so the brief
    // doesn't book it again.
    if (const std::optional<Decision> accepted = std::exchange(self->m_accepted, std::nullopt);
        accepted && self->m_services.settings) {
        if (const auto withdrawn = DecisionLog(*self->m_services.settings).withdraw(*accepted); !withdrawn)
            self->m_problem = QStringLiteral("Taken out of the calendar, but Mivel still counts it as done: ")
                              + withdrawn.error();
    }
    Q_EMIT self->changed();
    if (self->m_services.changed)
        self->m_services.changed();
}

void MoveSuggestion::notToday()
{
    if (m_busy || m_planned || m_skipped || !m_plan)
        return;
    if (m_services.settings) {
        const Decision answer{m_services.now(), m_plan->activity, m_plan->window, false, false};
        if (const auto kept = DecisionLog(*m_services.settings).record(answer); !kept)
            m_problem = QStringLiteral("Mivel couldn't remember this for today: ") + kept.error();
    }
    m_skipped = true;
    Q_EMIT changed();
}

void MoveSuggestion::planEveryMorning()
{
    if (!m_services.settings)
        return;
    m_services.settings->setValue(QLatin1String(UserProfile::kAutoKey), true);
    m_services.settings->setValue(QLatin1String(UserProfile::kAutoOfferedKey), true);
    m_services.settings->sync();
    if (const QString failure = m_services.settings->writeError(); !failure.isEmpty())
        m_problem = QStringLiteral("Mivel couldn't keep that: ") + failure;
    m_offerAuto = false;
    Q_EMIT changed();
}

void MoveSuggestion::notNow()
{
    if (!m_services.settings)
        return;
    m_services.settings->setValue(QLatin1String(UserProfile::kAutoOfferedKey), true);
    m_services.settings->sync();
    if (const QString failure = m_services.settings->writeError(); !failure.isEmpty())
        m_problem = QStringLiteral("Mivel couldn't keep that: ") + failure;
    m_offerAuto = false;
    Q_EMIT changed();
}

} // namespace mivel::morning
