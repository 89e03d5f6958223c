#include "healthcoach/activitytools.h"

#include "agent/chat/card.h"
#include "agent/tools/listedtraits.h"
#include "agent/tools/toolarguments.h"
#include "app/offmain.h"
#include "app/settingsstore.h"
#include "app/skeletondate.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"
#include "app/wallclock.h"
#include "apps/calendartools.h"
#include "apps/eventcalendar.h"
#include "coach/userprofile.h"
#include "healthcoach/movecoach.h"
#include "healthcoach/readiness.h"
#include "healthstore/healthstore.h"
#include "memory/timephrase.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>
#include <QMutex>
#include <QMutexLocker>

#include <cmath>

namespace mivel::health {
namespace {

constexpr int kMostMinutes = 600;

QJsonArray movementNames()
{
    QJsonArray names;
    for (Movement m : UserProfile::kAllMovements)
        names << UserProfile::rawValue(m);
    return names;
}

QJsonObject activityProperty()
{
    QJsonObject property = typedProperty("string");
    property.insert(QStringLiteral("enum"), movementNames());
    return property;
}

std::optional<Movement> activityArg(const ToolArguments &arguments)
{
    const std::optional<QString> raw = stringArg(QStringLiteral("activity"), arguments);
    return raw ? UserProfile::movementFromRaw(*raw) : std::nullopt;
}

QString tierTint(Readiness::Tier tier)
{
    switch (tier) {
    case Readiness::Tier::Push:
        return QStringLiteral("#22C55E");
    case Readiness::Tier::Steady:
        return QStringLiteral("#F59E0B");
    case Readiness::Tier::Easy:
        return QStringLiteral("#EF4444");
    case Readiness::Tier::Unknown:
        break;
    }
    return QStringLiteral("#94A3B8");
}

// The date a confirmation and a done card show, "Tue 5 Mar" in the user's locale.
QString shownDate(const QDateTime &at, const LocalClock &clock)
{
    const QDateTime local = at.toTimeZone(clock.zone);
    return skeletonText(local.date(), local.time(), "EEEdMMM", clock.locale)
        .value_or(clock.locale.toString(local.date(), QLocale::ShortFormat));
}

// The calendar's events of [from, to) when the user let Mivel use the calendars; none otherwise.
std::optional<QList<CalendarEvent>> allowedEvents(SettingsStore *settings, const QTimeZone &zone, const QDateTime &from,
                                                  const QDateTime &to)
{
    if (const std::optional<VdirCalendar> calendar = allowedCalendar(settings, zone))
        return calendar->events(from, to);
    return std::nullopt;
}

QString clashText(const CalendarEvent &clash, const LocalClock &clock, HourCycle hours)
{
    const QString title = clash.title.isEmpty() ? QStringLiteral("an event") : QStringLiteral("\u201C%1\u201D").arg(clash.title);
    return QStringLiteral("That time isn't free in the calendar: %1 is on %2\u2013%3. suggest_activity finds a free time.")
        .arg(title, shownTime(clash.start, clock, hours), shownTime(clash.end, clock, hours));
}

// ---- suggest_activity

class SuggestActivity final : public MivanTool
{
public:
    explicit SuggestActivity(ActivityToolServices s)
        : MivanTool(listedTraits(
              "suggest_activity",
              u"What movement suits the user today \u2014 gym, run, walk, yoga, breathing\u2026 \u2014 from last night's "
              u"sleep, recovery, HRV and resting heart rate, their routine and what they usually accept, and a free "
              u"time in today's calendar. Use for \"should I train today?\", \"what workout today?\", \"plan some "
              u"exercise\". To book it, use schedule_activity."))
        , m_s(std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("activity"), activityProperty()}});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        if (!m_s.settings || !m_s.store)
            co_return std::unexpected(ToolError{QStringLiteral("Mivel can't plan movement here.")});
        CoachClock clock{m_s.clock.current(), m_s.clock.zone, m_s.clock.locale.firstDayOfWeek()};
        const QDate today = clock.now.toTimeZone(clock.zone).date();
        const QDateTime from = wallClockTime(today, QTime(0, 0), clock.zone).value_or(clock.now);
        const QDateTime to = wallClockTime(today.addDays(1), QTime(0, 0), clock.zone).value_or(from.addDays(1));
        const auto storeOf = m_s.store;
        SettingsStore *settings = m_s.settings;
        struct Read {
            Readiness readiness;
            std::optional<QList<CalendarEvent>> events;
            UserProfile profile;
            QList<Decision> decisions;
        };
        auto work = [storeOf, settings, clock, from, to] {
            return Read{Readiness::assess(storeOf(), clock.now), allowedEvents(settings, clock.zone, from, to),
                        UserProfile::load(*settings), DecisionLog(*settings).load()};
        };
        const Read read = co_await offMain(m_s.pool, std::move(work));
        const auto plan = MovePlan::make(read.readiness, read.profile, read.decisions,
                                         read.events.value_or(QList<CalendarEvent>()), clock, activityArg(arguments));
        if (!plan)
            co_return std::unexpected(ToolError{QStringLiteral("There's no free time left in today's calendar for it.")});

        const HourCycle hours = m_s.clockHours ? m_s.clockHours() : HourCycle::Locale;
        const QDateTime end = plan->start.addSecs(qint64(plan->minutes) * 60);
        Card::ListCard card;
        card.title = Readiness::title(read.readiness.tier);
        card.subtitle = read.readiness.score ? QStringLiteral("readiness %1").arg(*read.readiness.score) : QString();
        card.symbol = QStringLiteral("figure.mind.and.body");
        Card::ListCard::Row row;
        row.title = UserProfile::shownName(plan->activity) + QStringLiteral(" \u00B7 %1 min").arg(plan->minutes);
        row.subtitle = shownTime(plan->start, m_s.clock, hours) + QStringLiteral("\u2013") + shownTime(end, m_s.clock, hours)
                       + QStringLiteral(" \u00B7 ")
                       + (plan->booked ? QStringLiteral("in your calendar")
                                       : windowWords(plan->window, isWorkday(read.profile, clock)));
        row.icon.value = Card::ListCard::Icon::Symbol{UserProfile::symbol(plan->activity), UserProfile::tint(plan->activity)};
        card.rows << row;
        for (const QString &note : read.readiness.notes) {
            Card::ListCard::Row n;
            n.title = note;
            n.icon.value = Card::ListCard::Icon::Symbol{QStringLiteral("info.circle.fill"), tierTint(read.readiness.tier)};
            card.rows << n;
        }
        // Made as a named value first: a braced temporary inside co_await is one GCC destroys twice.
        Card shown{std::move(card)};
        co_await context.show(std::move(shown));

        QJsonObject reply{
            {QStringLiteral("activity"), UserProfile::rawValue(plan->activity)},
            {QStringLiteral("minutes"), plan->minutes},
            {QStringLiteral("next"), plan->booked
                                         ? QStringLiteral("It's already in the user's calendar: don't add it again. Never diagnose.")
                                         : QStringLiteral("Offer to add it to the calendar (schedule_activity). Never diagnose.")},
            {QStringLiteral("notes"), QJsonArray::fromStringList(read.readiness.notes)},
            {QStringLiteral("readiness"), Readiness::rawValue(read.readiness.tier)},
            {QStringLiteral("score"), read.readiness.score ? QJsonValue(*read.readiness.score) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("start"), isoUtc(plan->start)},
            {QStringLiteral("why"), plan->reason}};
        if (plan->booked)
            reply.insert(QStringLiteral("booked"), true);
        if (!read.events)
            reply.insert(QStringLiteral("calendar"),
                         QStringLiteral("Not read (Mivel isn't allowed to use the calendars, or there is none): the time "
                                        "may clash with an event."));
        co_return jsonReply(reply);
    }

private:
    ActivityToolServices m_s;
};

// ---- schedule_activity

class ScheduleActivity final : public MivanTool
{
public:
    explicit ScheduleActivity(ActivityToolServices s)
        : MivanTool(listedTraits("schedule_activity", u"Add a workout or other movement (gym, run, walk, yoga, "
                                                  u"breathing\u2026) to the user's calendar, with a reminder. Asks "
                                                  u"first; undoable."))
        , m_s(std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("activity"), activityProperty()},
                             {QStringLiteral("start"), typedProperty("string", QStringLiteral("ISO local date and time."))},
                             {QStringLiteral("minutes"), typedProperty("integer")}},
                            {QStringLiteral("activity"), QStringLiteral("start")});
    }

    // The arguments read into a plan; the confirmation and the run both call it.
    std::expected<MovePlan, ToolError> plan(const ToolArguments &arguments, const QDateTime &now) const
    {
        const std::optional<Movement> activity = activityArg(arguments);
        const std::optional<QDateTime> start = parseWhen(stringArg(QStringLiteral("start"), arguments), now, m_s.clock.zone);
        if (!activity || !start)
            return std::unexpected(ToolError{QStringLiteral("Give an activity and a start time.")});
        int minutes = 30;
        const QJsonValue given = arguments.value(QStringLiteral("minutes"));
        if (!given.isUndefined() && !given.isNull()) {
            const std::optional<double> number = numberArg(QStringLiteral("minutes"), arguments);
            const std::optional<qint64> whole = number ? truncatedWhole(*number) : std::nullopt;
            if (!whole || *whole < 1 || *whole > kMostMinutes)
                return std::unexpected(ToolError{QStringLiteral("Give the minutes as a number from 1 to %1.").arg(kMostMinutes)});
            minutes = int(*whole);
        }
        // A minute's grace for "now".
        if (*start < now.addSecs(-60))
            return std::unexpected(ToolError{QStringLiteral("That time has passed; give a start later than now.")});
        return MovePlan{*activity, start->toTimeZone(m_s.clock.zone), minutes, MoveWindow::Flexible, QString()};
    }

    QCoro::Task<std::expected<std::optional<ConfirmRequest>, ToolError>> confirmationFor(ToolArguments arguments) const override
    {
        const auto asked = plan(arguments, m_s.clock.current());
        if (!asked)
            co_return std::unexpected(asked.error());
        const QDateTime start = asked->start;
        const QDateTime end = start.addSecs(qint64(asked->minutes) * 60);
        // A time already taken is said before anything is asked (when Mivel may read the calendar).
        SettingsStore *settings = m_s.settings;
        const QTimeZone zone = m_s.clock.zone;
        auto read = [settings, zone, start, end] { return allowedEvents(settings, zone, start, end); };
        const auto events = co_await offMain(m_s.pool, std::move(read));
        const HourCycle hours = m_s.clockHours ? m_s.clockHours() : HourCycle::Locale;
        if (events)
            if (const auto clash = firstClash(*events, start, end))
                co_return std::unexpected(ToolError{clashText(*clash, m_s.clock, hours)});
        ConfirmRequest request;
        request.title = QStringLiteral("Add %1 to your calendar?").arg(UserProfile::shownName(asked->activity).toLower());
        request.detail = shownDate(start, m_s.clock) + QStringLiteral(" ") + shownTime(start, m_s.clock, hours)
                         + QStringLiteral(" \u00B7 %1 min \u00B7 reminder 10 min before").arg(asked->minutes);
        request.confirmLabel = QStringLiteral("Add");
        request.touches = {QStringLiteral("adds a calendar event")};
        co_return request;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const QDateTime now = m_s.clock.current();
        const auto asked = plan(arguments, now);
        if (!asked)
            co_return std::unexpected(asked.error());
        auto opening = openEventCalendar(m_s.settings, m_s.clock, m_s.ownCalendars, context);
        const auto opened = co_await std::move(opening);
        if (!opened)
            co_return std::unexpected(opened.error());
        const CalendarCollection &target = opened->target;

        const HourCycle hours = m_s.clockHours ? m_s.clockHours() : HourCycle::Locale;
        const MovePlan booking = *asked;
        const QDateTime end = booking.start.addSecs(qint64(booking.minutes) * 60);
        const VdirCalendar reader = opened->calendar;
        const QString folder = target.folder;
        const QTimeZone zone = m_s.clock.zone;
        struct Written {
            std::optional<CalendarEvent> clash;
            std::expected<QString, QString> uid = std::unexpected(QString());
        };
        // The check and the write under one lock: two bookings never both take the same time.
        auto write = [reader, folder, zone, booking, end] {
            const QMutexLocker locker(&sessionBookingLock());
            Written w;
            w.clash = firstClash(reader.events(booking.start, end), booking.start, end);
            if (!w.clash)
                w.uid = VdirCalendar::addEvent(folder, sessionEvent(booking), zone);
            return w;
        };
        const Written written = co_await offMain(m_s.pool, std::move(write));
        if (written.clash)
            co_return std::unexpected(ToolError{clashText(*written.clash, m_s.clock, hours)});
        if (!written.uid)
            co_return std::unexpected(ToolError{
                QStringLiteral("Couldn't add it to the calendar, so nothing was added: %1.").arg(written.uid.error())});
        const QUuid undo =
            context.journal().recordEvents(bookingTitle(booking, shownTime(booking.start, m_s.clock, hours)), {*written.uid});
        context.madeUndoEntry(undo);
        if (m_s.calendarChanged)
            m_s.calendarChanged();

        SettingsStore *settings = m_s.settings;
        const Decision answer{now, booking.activity, MoveWindow::Flexible, true, false};
        auto remember = [settings, answer]() -> std::expected<void, QString> {
            if (!settings)
                return std::unexpected(QStringLiteral("no settings"));
            return DecisionLog(*settings).record(answer);
        };
        const std::expected<void, QString> remembered = co_await offMain(m_s.pool, std::move(remember));

        const QString title = UserProfile::shownName(booking.activity);
        Card::Done doneCard;
        doneCard.title = title + QStringLiteral(" added");
        doneCard.detail = shownDate(booking.start, m_s.clock) + QStringLiteral(" ") + shownTime(booking.start, m_s.clock, hours);
        doneCard.undoID = undo;
        Card shown{std::move(doneCard)};
        co_await context.show(std::move(shown));
        QJsonObject reply{{QStringLiteral("added"), title},
                          {QStringLiteral("start"), dateTimeText(booking.start, m_s.clock)},
                          {QStringLiteral("calendar"), target.title},
                          {QStringLiteral("undo"), undo.toString(QUuid::WithoutBraces)}};
        if (!remembered)
            reply.insert(QStringLiteral("note"),
                         QStringLiteral("It is in the calendar, but the answer couldn't be kept for the coach's learning: %1")
                             .arg(remembered.error()));
        co_return jsonReply(reply);
    }

private:
    ActivityToolServices m_s;
};

} // namespace

QString shownTime(const QDateTime &at, const LocalClock &clock, HourCycle clockHours)
{
    return clockText(at.toTimeZone(clock.zone).time(), clock.locale, clockHours);
}

QList<ToolPtr> activityTools(const ActivityToolServices &services)
{
    return {std::make_shared<SuggestActivity>(services), std::make_shared<ScheduleActivity>(services)};
}

} // namespace mivel::health
