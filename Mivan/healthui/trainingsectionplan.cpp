#include "healthui/trainingsectionplan.h"

#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "app/skeletondate.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"
#include "brief/briefevent.h"
#include "brief/eventcache.h"
#include "food/cycle.h"
#include "healthcoach/movecoach.h"
#include "healthstore/healthstore.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace mivel::health {

using training::DayKind;
using training::PlanDay;

namespace {

QString symbolOf(DayKind kind)
{
    switch (kind) {
    case DayKind::Hard:
        return QStringLiteral("flame.fill");
    case DayKind::Easy:
        return QStringLiteral("leaf.fill");
    case DayKind::Rest:
        break;
    }
    return QStringLiteral("moon.zzz.fill");
}

QString tintOf(DayKind kind)
{
    switch (kind) {
    case DayKind::Hard:
        return QStringLiteral("#F97316");
    case DayKind::Easy:
        return QStringLiteral("#30D158");
    case DayKind::Rest:
        break;
    }
    return {};
}

QString lowerFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

QSet<QDate> bookedDays(const QList<CalendarEvent> &events, const QTimeZone &zone)
{
    QSet<QDate> days;
    for (const CalendarEvent &e : events)
        if (training::isPlannedSession(e))
            days.insert(e.start.toTimeZone(zone).date());
    return days;
}

// The calendars Mivel may read, or none when the user hasn't allowed it.
std::optional<QStringList> allowedCalendars(const SettingsStore *settings)
{
    if (!settings || calendarfolders::access(*settings, false) != calendarfolders::Access::Granted)
        return std::nullopt;
    return calendarfolders::collections(calendarfolders::configured(*settings));
}

} // namespace

QVariantMap planCardFigures(const QList<PlanDay> &days, const QSet<QDate> &booked, const QTimeZone &zone,
                            const QLocale &locale, HourCycle clockHours)
{
    QVariantList tiles;
    QString next;
    for (const PlanDay &day : days) {
        const QDate date = day.date.toTimeZone(zone).date();
        QString time;
        if (day.start)
            time = clockText(day.start->toTimeZone(zone).time(), locale, clockHours);
        else
            time = day.kind == DayKind::Rest ? QStringLiteral(" ") : QStringLiteral("\u2014");
        QString help = day.why;
        if (day.minutes >= 1)
            help += QStringLiteral(" \u00B7 about %1 min").arg(day.minutes);
        tiles << QVariantMap{{QStringLiteral("date"), date.toString(Qt::ISODate)},
                             {QStringLiteral("weekday"), skeletonText(date, QTime(12, 0), "EEE", locale)
                                                             .value_or(locale.dayName(date.dayOfWeek(), QLocale::ShortFormat))},
                             {QStringLiteral("kind"), training::kindName(day.kind)},
                             {QStringLiteral("symbol"), symbolOf(day.kind)},
                             {QStringLiteral("tint"), tintOf(day.kind)},
                             {QStringLiteral("sport"), day.kind == DayKind::Rest ? QStringLiteral("Rest") : day.sport},
                             {QStringLiteral("time"), time},
                             {QStringLiteral("help"), help},
                             {QStringLiteral("booked"), day.kind != DayKind::Rest && booked.contains(date)}};
        if (next.isEmpty() && day.kind != DayKind::Rest)
            next = QStringLiteral("Next: ") + day.sport + QStringLiteral(" ")
                   + skeletonText(date, QTime(12, 0), "EEEE", locale).value_or(locale.dayName(date.dayOfWeek()))
                   + QStringLiteral(", ") + lowerFirst(day.why) + QStringLiteral(".");
    }
    return {{QStringLiteral("tiles"), tiles}, {QStringLiteral("next"), next}};
}

std::pair<QDateTime, QDateTime> TrainingPlanCard::calendarSpan(const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    return {today.addDays(1).startOfDay(zone), today.addDays(9).startOfDay(zone)};
}

QList<CalendarEvent> TrainingPlanCard::readCalendar(const Inputs &in)
{
    if (!in.calendars || in.calendars->isEmpty())
        return {};
    const auto [from, to] = calendarSpan(in.now, in.zone);
    return VdirCalendar(*in.calendars, in.zone).events(from, to);
}

TrainingPlanCard::Reading TrainingPlanCard::read(const HealthStore &store, const Inputs &in, QList<CalendarEvent> events)
{
    Reading reading;
    reading.events = std::move(events);
    training::PlanInputs plan;
    plan.workouts = store.chosen(in.now)->workouts;
    plan.recovery = in.forecast;
    plan.strained = in.strained;
    QList<HealthReading> periods;
    for (const HealthReading &r : store.data().readings)
        if (r.kind == QLatin1String("menstruation"))
            periods << r;
    const std::optional<food::CycleNow> cycle = food::cycleNow(periods, in.now, in.zone);
    plan.lateInCycle = cycle && cycle->phase == QLatin1String("Luteal phase");
    plan.now = in.now;
    plan.zone = in.zone;
    plan.busy = training::busyIn(reading.events);
    reading.days = training::week(plan);
    reading.booked = bookedDays(reading.events, in.zone);
    return reading;
}

TrainingPlanCard::TrainingPlanCard(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_calendar(std::make_unique<day::EventCache>())
{
}

TrainingPlanCard::~TrainingPlanCard()
{
    shutDown();
}

QString TrainingPlanCard::state() const
{
    if (m_added)
        return QStringLiteral("undo");
    bool any = false;
    for (const PlanDay &day : m_days) {
        if (day.kind == DayKind::Rest || !day.start)
            continue;
        any = true;
        if (!m_booked.contains(day.date.toTimeZone(m_services.zone).date()))
            return QStringLiteral("add");
    }
    return any ? QStringLiteral("booked") : QStringLiteral("add");
}

TrainingPlanCard::Inputs TrainingPlanCard::inputs() const
{
    Inputs in;
    in.forecast = m_services.forecast ? m_services.forecast() : std::nullopt;
    in.strained = m_services.strained && m_services.strained();
    in.now = m_services.now();
    in.zone = m_services.zone;
    in.calendars = allowedCalendars(m_services.settings);
    return in;
}

void TrainingPlanCard::apply(const Reading &reading)
{
    m_days = reading.days;
    m_booked = reading.booked;
    m_figures = planCardFigures(m_days, m_booked, m_services.zone, m_services.locale,
                                m_services.clockHours ? m_services.clockHours() : HourCycle::Locale);
    m_loaded = true;
}

void TrainingPlanCard::reload()
{
    if (m_shutDown || !m_services.store)
        return;
    (void)runReload(++m_generation);
}

QCoro::Task<void> TrainingPlanCard::runReload(quint64 generation)
{
    ++m_reloading;
    QPointer<TrainingPlanCard> self(this);
    const Inputs in = inputs();
    QList<CalendarEvent> events;
    if (in.calendars && m_services.settings) {
        brief::EventReach reach = brief::EventReach::fromSettings(*m_services.settings);
        reach.zone = in.zone;
        const auto [from, to] = calendarSpan(in.now, in.zone);
        QCoro::Task<brief::Events> reading = m_calendar->events(reach, from, to);
        const brief::Events read = co_await std::move(reading);
        if (!self)
            co_return;
        for (const brief::Event &e : read.events) {
            CalendarEvent c;
            c.uid = e.uid;
            c.title = e.title;
            c.start = e.start;
            c.end = e.end;
            c.allDay = e.allDay;
            c.notes = e.notes;
            c.free = !e.busy;
            c.url = e.url;
            c.calendarFolder = e.calendarFolder;
            events << c;
        }
    }
    if (m_shutDown || generation != m_generation) {
        --m_reloading;
        co_return;
    }
    m_work.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
    auto result = std::make_shared<Reading>();
    QFuture<void> work = QtConcurrent::run(
        [store = m_services.store, in, result, events = std::move(events)]() mutable { *result = read(store(), in, std::move(events)); });
    m_work << work;
    (void)work.then(this, [this, generation, result] {
        --m_reloading;
        if (m_shutDown || generation != m_generation)
            return;
        apply(*result);
        Q_EMIT changed();
    });
}

void TrainingPlanCard::add()
{
    if (m_shutDown || m_working || m_added || !m_services.store || !m_services.journal)
        return;
    const Inputs in = inputs();
    if (!in.calendars) {
        m_problem = QString::fromUtf8(kPlanNoCalendarAccess);
        m_note.clear();
        Q_EMIT changed();
        return;
    }
    const std::optional<QString> folder = VdirCalendar(*in.calendars, in.zone).defaultFolder(false);
    if (!folder) {
        m_problem = QStringLiteral("There's no calendar Mivel can write to. Add a calendar folder in Settings \u2192 General.");
        m_note.clear();
        Q_EMIT changed();
        return;
    }
    struct Outcome {
        Reading fresh;
        bool moved = false; // the plan made now differs from the one on show: nothing written
        std::expected<training::Scheduled, QString> scheduled = training::Scheduled{};
    };
    m_working = true;
    m_work.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
    ++m_generation; // a reading under way counts for nothing: the outcome brings a fresher one
    auto outcome = std::make_shared<Outcome>();
    QFuture<void> work = QtConcurrent::run([store = m_services.store, journal = m_services.journal, shown = m_days,
                                            in, target = *folder, outcome] {
        // Checked and written under the one booking lock, so no other booking takes a time between.
        const QMutexLocker locker(&sessionBookingLock());
        outcome->fresh = read(store(), in, readCalendar(in));
        if (outcome->fresh.days != shown) {
            outcome->moved = true;
            return;
        }
        outcome->scheduled = training::addToCalendar(shown, target, outcome->fresh.events, in.zone, *journal);
        if (outcome->scheduled) {
            // The sessions just written are in the calendar now.
            for (const PlanDay &day : shown)
                if (day.kind != DayKind::Rest && day.start)
                    outcome->fresh.booked.insert(day.date.toTimeZone(in.zone).date());
        }
    });
    m_work << work;
    Q_EMIT changed();
    (void)work.then(this, [this, outcome, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired() || m_shutDown)
            return;
        m_working = false;
        apply(outcome->fresh);
        if (outcome->moved) {
            m_problem.clear();
            m_note = QStringLiteral("Your calendar or workouts changed, so the plan moved. Nothing was added: check the "
                                    "new times and add again.");
        } else if (!outcome->scheduled) {
            m_note.clear();
            m_problem = QStringLiteral("Couldn't add the sessions, so none were added: %1").arg(outcome->scheduled.error());
        } else {
            m_problem.clear();
            const training::Scheduled &done = *outcome->scheduled;
            if (done.undo)
                m_added = done.undo;
            if (done.added > 0) {
                m_note = done.added == 1 ? QStringLiteral("Added 1 session to your calendar.")
                                         : QStringLiteral("Added %1 sessions to your calendar.").arg(done.added);
                if (m_services.calendarWritten)
                    m_services.calendarWritten();
            } else if (done.alreadyThere > 0) {
                m_note = QStringLiteral("These sessions are already in your calendar.");
            } else {
                m_note = QStringLiteral("Nothing to add: this week has no session with a free time.");
            }
        }
        Q_EMIT changed();
    });
}

void TrainingPlanCard::undo()
{
    if (m_shutDown || m_working || !m_added || !m_services.undo)
        return;
    (void)runUndo(*m_added);
}

QCoro::Task<void> TrainingPlanCard::runUndo(QUuid entry)
{
    m_working = true;
    Q_EMIT changed();
    QPointer<TrainingPlanCard> self(this);
    QCoro::Task<std::optional<QString>> undoing = m_services.undo(entry);
    const std::optional<QString> left = co_await std::move(undoing);
    if (!self || m_shutDown)
        co_return;
    m_working = false;
    if (left) {
        // What stayed is still in the journal's entry: Undo stays, to try again.
        m_note.clear();
        m_problem = QStringLiteral("Couldn't take all the sessions out: %1").arg(*left);
    } else {
        m_added.reset();
        m_problem.clear();
        m_note = QStringLiteral("Took the sessions out of your calendar.");
        if (m_services.calendarWritten)
            m_services.calendarWritten();
    }
    Q_EMIT changed();
    reload();
}

void TrainingPlanCard::shutDown()
{
    m_shutDown = true;
    m_calendar->shutDown();
    for (QFuture<void> &f : m_work)
        f.waitForFinished();
    m_work.clear();
}

void TrainingPlanCard::waitForWork()
{
    while (true) {
        m_work.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
        if (m_work.isEmpty() && !m_working && m_reloading == 0)
            break;
        for (QFuture<void> &f : m_work)
            f.waitForFinished();
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

} // namespace mivel::health
