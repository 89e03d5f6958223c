#include "apps/calendartools.h"

#include "app/daytime.h"
#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "app/calendarfolders.h"
#include "app/clocktext.h"
#include "app/settingsstore.h"
#include "app/skeletondate.h"
#include "app/undojournal.h"
#include "app/wallclock.h"
#include "memory/insights/eventrow.h"
#include "memory/insights/relativedaytime.h"
#include "memory/timephrase.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QJsonArray>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mivel {
namespace {

constexpr qsizetype kCardRows = 40;
constexpr qsizetype kReplyItems = 60;
constexpr qsizetype kNoteCharacters = 300;
constexpr qsizetype kSlotRows = 12;
constexpr qsizetype kReplySlots = 20;

QJsonObject stringProperty(const QString &description = {})
{
    QJsonObject property{{QStringLiteral("type"), QStringLiteral("string")}};
    if (!description.isEmpty())
        property.insert(QStringLiteral("description"), description);
    return property;
}

QJsonObject typed(const char *type, const QString &description = {})
{
    QJsonObject property{{QStringLiteral("type"), QLatin1String(type)}};
    if (!description.isEmpty())
        property.insert(QStringLiteral("description"), description);
    return property;
}

using day::dayStart;

// "Wednesday, Dec 17", "Mittwoch, 17. Dez.": in the locale's order.
QString wideDay(const QDateTime &moment, const LocalClock &clock)
{
    const QDate day = moment.toTimeZone(clock.zone).date();
    return skeletonText(day, QTime(12, 0), "EEEEMMMd", clock.locale).value_or(clock.locale.toString(day, QStringLiteral("dddd, MMM d")));
}

// "Dec 17, 2026", "17.12.2026": the locale's medium date.
QString abbreviatedDate(const QDateTime &moment, const LocalClock &clock)
{
    return mediumDayText(moment.toTimeZone(clock.zone).date(), clock.locale);
}

constexpr auto kOwnCalendar = "calendar";
constexpr auto kOwnTasks = "tasks";

// Makes Mivel's own calendar and task list under `root` (a "displayname" each, as vdirsyncer
// writes them) and adds `root` to the calendar folders setting; the reason when it couldn't.
std::expected<void, QString> makeOwnCalendars(SettingsStore &settings, const QString &root)
{
    const QDir dir(root);
    for (const auto &[name, title] : {std::pair{kOwnCalendar, "Calendar"}, std::pair{kOwnTasks, "Tasks"}}) {
        const QString folder = dir.filePath(QLatin1String(name));
        if (!QDir().mkpath(folder))
            return std::unexpected(QStringLiteral("couldn't make the folder %1").arg(folder));
        QSaveFile file(QDir(folder).filePath(QStringLiteral("displayname")));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(title) + '\n') < 0 || !file.commit())
            return std::unexpected(QStringLiteral("couldn't write in %1: %2").arg(folder, file.errorString()));
    }
    QStringList folders = calendarfolders::configured(settings);
    if (!folders.contains(dir.absolutePath()))
        folders << dir.absolutePath();
    settings.setValue(QLatin1String(calendarfolders::kFoldersKey), folders);
    settings.sync();
    if (const QString failure = settings.writeError(); !failure.isEmpty())
        return std::unexpected(QStringLiteral("couldn't keep where it is in the settings: %1").arg(failure));
    return {};
}

// Said once, when the folders were made.
// What a reader says on a desktop without a calendar folder yet.
QString noCalendarYetNote(bool reminders)
{
    return reminders ? QStringLiteral("There's no task list yet: the first reminder added makes Mivel's own.")
                     : QStringLiteral("There's no calendar yet: the first event added makes Mivel's own.");
}

QString ownCalendarsNote(const QString &root)
{
    return QStringLiteral("There was no calendar folder, so Mivel made its own calendar and task list in %1; khal "
                          "and todoman can read them there.")
        .arg(root);
}

} // namespace

// The calendar folders, once the user allowed Mivel in (asked once, through the context, while
// they haven't answered); the error is the refusal or says no folder is there. With `made`, a
// calendar and task list of Mivel's own are made where no folder holds one, and `made` tells
// where (empty when nothing was made). With `none` (the readers), a desktop without a folder where
// the first addition makes Mivel's own opens as an empty calendar and `none` is set: there is
// nothing to read yet, which is not a failure.
QCoro::Task<std::expected<VdirCalendar, ToolError>> openCalendar(const AppToolEnv &env, ToolContext &context,
                                                                 bool reminders, QString *made, bool *none)
{
    const QString kind = reminders ? QStringLiteral("Reminders") : QStringLiteral("Calendars");
    // Errors name the switch of the settings window that changes the answer, in its words.
    const QString control = reminders ? QStringLiteral("\u201cLet Mivel use your reminders\u201d")
                                      : QStringLiteral("\u201cLet Mivel use your calendars\u201d");
    const ToolError denial{QStringLiteral("Mivel doesn't have access to %1. Turn on %2 in Settings \u203A General "
                                          "\u203A Calendars & Reminders.")
                               .arg(kind, control)};
    if (!env.settings)
        co_return std::unexpected(denial);
    const QStringList folders = calendarfolders::configured(*env.settings);
    switch (calendarfolders::access(*env.settings, reminders)) {
    case calendarfolders::Access::Granted:
        break;
    case calendarfolders::Access::Denied:
        co_return std::unexpected(denial);
    case calendarfolders::Access::NotAsked: {
        ConfirmRequest ask;
        ask.title = reminders ? QStringLiteral("Let Mivel use your reminders?")
                              : QStringLiteral("Let Mivel use your calendars?");
        ask.detail = reminders ? QStringLiteral("Mivel reads, adds and completes tasks in these folders (the ones "
                                                "todoman uses).")
                               : QStringLiteral("Mivel reads and adds events in these folders (the ones khal and "
                                                "vdirsyncer use).");
        ask.items = folders;
        ask.confirmLabel = QStringLiteral("Allow");
        ask.mustAsk = QStringLiteral("Only you can let Mivel into your %1.").arg(kind.toLower());
        const bool allowed = co_await context.confirm(std::move(ask));
        // Only a yes is kept: a no can't be told apart from a question left unanswered (a chat
        // closed meanwhile), so Mivel asks again next time; a lasting no is the setting false.
        if (!allowed)
            co_return std::unexpected(ToolError{
                QStringLiteral("Mivel didn't get access to %1, so nothing was read or changed. Mivel asks again next "
                               "time; to stop it asking, turn off %2 in Settings \u203A General \u203A Calendars & "
                               "Reminders.")
                    .arg(kind, control)});
        env.settings->setValue(QLatin1String(reminders ? calendarfolders::kRemindersAccessKey
                                                       : calendarfolders::kCalendarAccessKey),
                               true);
        break;
    }
    }
    QStringList collections = calendarfolders::collections(folders);
    if (collections.isEmpty() && made && !env.ownCalendars.isEmpty()) {
        if (const auto own = makeOwnCalendars(*env.settings, env.ownCalendars); !own)
            co_return std::unexpected(ToolError{
                QStringLiteral("There's no calendar folder, and Mivel couldn't make its own: %1.").arg(own.error())});
        *made = QDir(env.ownCalendars).absolutePath();
        collections = calendarfolders::collections(calendarfolders::configured(*env.settings));
    }
    if (collections.isEmpty() && none && !env.ownCalendars.isEmpty()) {
        *none = true;
        co_return VdirCalendar(QStringList(), env.clock.zone);
    }
    if (collections.isEmpty()) {
        const QString where = folders.join(QStringLiteral(", "));
        if (!env.ownCalendars.isEmpty())
            co_return std::unexpected(ToolError{
                QStringLiteral("There's no calendar folder in %1 yet. Adding an event or a reminder makes Mivel's own "
                               "calendar and task list; to use calendars kept elsewhere, add their folder with Add "
                               "Folder\u2026 in Settings \u203A General \u203A Calendars & Reminders.")
                    .arg(where)});
        co_return std::unexpected(ToolError{
            QStringLiteral("There's no calendar folder in %1. Point khal or todoman at a folder there, or add the "
                           "folder your calendars are in with Add Folder\u2026 in Settings \u203A General \u203A "
                           "Calendars & Reminders.")
                .arg(where)});
    }
    co_return VdirCalendar(collections, env.clock.zone);
}

// The calendars whose title contains `text`, writable ones only when `writable`.
static QList<CalendarCollection> namedCollections(const VdirCalendar &calendar, const QString &text, bool writable)
{
    QList<CalendarCollection> found;
    for (const CalendarCollection &collection : calendar.collections())
        if (containsIgnoringCase(collection.title, text) && (!writable || collection.writable))
            found << collection;
    return found;
}

std::expected<CalendarCollection, ToolError> targetCollection(const VdirCalendar &calendar,
                                                              const std::optional<QString> &named, bool tasks)
{
    if (named) {
        const QList<CalendarCollection> found = namedCollections(calendar, *named, true);
        if (!found.isEmpty())
            return found.first();
    }
    std::optional<QString> folder = calendar.defaultFolder(tasks);
    // Mivel's own pair: tasks go to its task list and events to its calendar, until one of the
    // user's folders holds what is added.
    if (folder) {
        const QDir chosen(*folder);
        const QString wrong = QLatin1String(tasks ? kOwnCalendar : kOwnTasks);
        const QString right = QLatin1String(tasks ? kOwnTasks : kOwnCalendar);
        const QString other = QDir(chosen.filePath(QStringLiteral(".."))).absoluteFilePath(right);
        if (chosen.dirName() == wrong)
            for (const CalendarCollection &collection : calendar.collections())
                if (QDir(collection.folder).absolutePath() == other && collection.writable)
                    folder = collection.folder;
    }
    if (folder)
        for (const CalendarCollection &collection : calendar.collections())
            if (collection.folder == *folder)
                return collection;
    return std::unexpected(ToolError{QStringLiteral("None of your calendar folders can be written to.")});
}

namespace {

QCoro::Task<QList<CalendarEvent>> readEvents(VdirCalendar calendar, QDateTime from, QDateTime to);

void told(const AppToolEnv &env)
{
    if (env.calendarChanged)
        env.calendarChanged();
}

// ---- calendar_events

class CalendarEvents final : public MivanTool
{
public:
    explicit CalendarEvents(AppToolEnv env)
        : MivanTool({QStringLiteral("calendar_events"),
                     QStringLiteral("Events in the user's calendars over a period (default: today and tomorrow), "
                                    "optionally matching text. Shown as a card."),
                     Risk::Safe, true})
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("from"), stringProperty(QStringLiteral("today, ISO date…"))},
                             {QStringLiteral("to"), stringProperty()},
                             {QStringLiteral("matching"), stringProperty()}});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        bool none = false;
        auto calendar = co_await openCalendar(m_env, context, false, nullptr, &none);
        if (!calendar)
            co_return std::unexpected(calendar.error());
        const LocalClock &clock = m_env.clock;
        const QDateTime now = clock.current();
        const QDateTime today = dayStart(now.toTimeZone(clock.zone).date(), clock.zone);
        const QDateTime from = parseWhen(stringArg(QStringLiteral("from"), arguments), now, clock.zone).value_or(today);
        QDateTime to = parseWhen(stringArg(QStringLiteral("to"), arguments), now, clock.zone)
                           .value_or(dayStart(today.toTimeZone(clock.zone).date().addDays(2), clock.zone));
        if (to <= from)
            to = from.toTimeZone(clock.zone).addDays(1);

        QList<CalendarEvent> read = co_await readEvents(*calendar, from, to);
        QList<CalendarEvent> events;
        for (CalendarEvent &event : read)
            if (event.start < to && (event.end > from || event.start >= from))
                events << std::move(event);
        if (const auto matching = stringArg(QStringLiteral("matching"), arguments))
            events.removeIf([&](const CalendarEvent &e) {
                return !containsIgnoringCase(e.title, *matching) && !containsIgnoringCase(e.notes, *matching);
            });
        std::stable_sort(events.begin(), events.end(),
                         [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });

        Card::ListCard card;
        card.title = events.isEmpty() ? QStringLiteral("No events")
                                      : QStringLiteral("%1 event%2").arg(events.size()).arg(events.size() == 1 ? "" : "s");
        card.subtitle = none ? noCalendarYetNote(false)
                             : abbreviatedDate(from, clock) + QStringLiteral(" – ") + abbreviatedDate(to.addSecs(-1), clock);
        card.symbol = QStringLiteral("calendar");
        const QString app = m_env.calendarApp ? m_env.calendarApp() : QString();
        for (qsizetype i = 0; i < events.size() && i < kCardRows; ++i) {
            card.rows << eventRow(events[i], clock);
            if (!app.isEmpty())
                card.rows.last().open = app;
        }
        Card shown{std::move(card)};
        co_await context.show(std::move(shown));

        QJsonArray list;
        for (qsizetype i = 0; i < events.size() && i < kReplyItems; ++i)
            list << eventJSON(events[i]);
        QJsonObject reply{{QStringLiteral("events"), list}};
        if (none)
            reply.insert(QStringLiteral("note"), noCalendarYetNote(false));
        co_return jsonReply(reply);
    }

private:
    AppToolEnv m_env;
};

// ---- create_event

class CreateEvent final : public MivanTool
{
public:
    explicit CreateEvent(AppToolEnv env)
        : MivanTool({QStringLiteral("create_event"), QStringLiteral("Add an event to the user's calendar. Asks first."),
                     Risk::Change, false})
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("title"), stringProperty()},
                             {QStringLiteral("start"), stringProperty(QStringLiteral("ISO local date and time."))},
                             {QStringLiteral("end"), stringProperty()},
                             {QStringLiteral("duration_minutes"), typed("integer")},
                             {QStringLiteral("all_day"), typed("boolean")},
                             {QStringLiteral("location"), stringProperty()},
                             {QStringLiteral("notes"), stringProperty()},
                             {QStringLiteral("calendar"), stringProperty()},
                             {QStringLiteral("alert_minutes_before"), typed("integer")}},
                            {QStringLiteral("title"), QStringLiteral("start")});
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override
    {
        const auto times = eventTimes(arguments, m_env.clock);
        if (!times)
            return std::unexpected(times.error());
        const QString title = stringArg(QStringLiteral("title"), arguments).value_or(QStringLiteral("Event"));
        ConfirmRequest request;
        request.title = QStringLiteral("Add “%1” to your calendar?").arg(title);
        request.detail = wideDay(times->first, m_env.clock) + QStringLiteral(" · ") + clockText(times->first, m_env.clock.userClock())
                         + QStringLiteral("–") + clockText(times->second, m_env.clock.userClock());
        if (const auto location = stringArg(QStringLiteral("location"), arguments))
            request.detail += QStringLiteral(" · ") + *location;
        request.confirmLabel = QStringLiteral("Add");
        return request;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        QString made;
        auto calendar = co_await openCalendar(m_env, context, false, &made);
        if (!calendar)
            co_return std::unexpected(calendar.error());
        const auto times = eventTimes(arguments, m_env.clock);
        if (!times)
            co_return std::unexpected(times.error());
        NewEvent event;
        event.title = stringArg(QStringLiteral("title"), arguments).value_or(QStringLiteral("Event"));
        event.start = times->first;
        event.end = times->second;
        event.allDay = boolArg(QStringLiteral("all_day"), arguments).value_or(false);
        event.location = stringArg(QStringLiteral("location"), arguments).value_or(QString());
        event.notes = stringArg(QStringLiteral("notes"), arguments).value_or(QString());
        if (const auto minutes = wholeNumberArg(QStringLiteral("alert_minutes_before"), arguments, -527040, 527040))
            event.alarmSecondsBefore = *minutes * 60;
        const auto target = targetCollection(*calendar, stringArg(QStringLiteral("calendar"), arguments), false);
        if (!target)
            co_return std::unexpected(target.error());
        const auto uid = VdirCalendar::addEvent(target->folder, event, m_env.clock.zone);
        if (!uid)
            co_return std::unexpected(ToolError{QStringLiteral("Couldn't add the event: %1.").arg(uid.error())});
        told(m_env);
        // Undo takes the new event out of its calendar again.
        const QString cardTitle = QStringLiteral("Added “%1” to your calendar").arg(event.title);
        const QUuid undo = context.journal().recordEvents(cardTitle, {*uid});
        context.madeUndoEntry(undo);

        // The new event as a row that opens the calendar app, then the undo for it: its day, time
        // and calendar are on the row, so the undo's card says only what else there is to know.
        CalendarEvent added;
        added.title = event.title;
        added.start = event.start;
        added.end = event.end;
        added.allDay = event.allDay;
        added.location = event.location;
        added.calendarTitle = target->title;
        added.calendarColour = target->colour;
        Card::ListCard list;
        list.title = QStringLiteral("Added to your calendar");
        list.symbol = QStringLiteral("calendar.badge.plus");
        list.rows << eventRow(added, m_env.clock);
        if (const QString app = m_env.calendarApp ? m_env.calendarApp() : QString(); !app.isEmpty())
            list.rows.last().open = app;
        Card listed{std::move(list)};
        co_await context.show(std::move(listed));
        Card shown{Card::Done{cardTitle, made.isEmpty() ? QString() : ownCalendarsNote(made), undo, {}}};
        co_await context.show(std::move(shown));
        QJsonObject reply{{QStringLiteral("created"), event.title},
                          {QStringLiteral("calendar"), target->title},
                          {QStringLiteral("id"), *uid},
                          {QStringLiteral("undo"), undo.toString(QUuid::WithoutBraces)}};
        if (!made.isEmpty())
            reply.insert(QStringLiteral("note"), ownCalendarsNote(made));
        co_return jsonReply(reply);
    }

private:
    AppToolEnv m_env;
};

// ---- find_free_time

class FindFreeTime final : public MivanTool
{
public:
    explicit FindFreeTime(AppToolEnv env)
        : MivanTool({QStringLiteral("find_free_time"),
                     QStringLiteral("Free slots in the user's calendar (working hours 9–18 by default, weekdays) for a "
                                    "meeting of a given length."),
                     Risk::Safe, true})
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema(
            {{QStringLiteral("duration_minutes"), typed("integer")},
             {QStringLiteral("from"), stringProperty()},
             {QStringLiteral("days"), typed("integer", QStringLiteral("How many days ahead to look (default 7)."))},
             {QStringLiteral("day_start_hour"), typed("integer")},
             {QStringLiteral("day_end_hour"), typed("integer")},
             {QStringLiteral("include_weekends"), typed("boolean")}},
            {QStringLiteral("duration_minutes")});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        bool none = false;
        auto calendar = co_await openCalendar(m_env, context, false, nullptr, &none);
        if (!calendar)
            co_return std::unexpected(calendar.error());
        const LocalClock &clock = m_env.clock;
        const QDateTime now = clock.current();
        FreeTimeQuery query;
        query.meetingSeconds =
            std::max<qint64>(5, wholeNumberArg(QStringLiteral("duration_minutes"), arguments, -1, 1'000'000).value_or(30))
            * 60;
        query.firstDay = parseWhen(stringArg(QStringLiteral("from"), arguments), now, clock.zone)
                             .value_or(now)
                             .toTimeZone(clock.zone)
                             .date();
        query.days = int(std::clamp<qint64>(wholeNumberArg(QStringLiteral("days"), arguments, -1, 1000).value_or(7), 1, 30));
        query.dayStartHour = int(wholeNumberArg(QStringLiteral("day_start_hour"), arguments, -1, 1000).value_or(9));
        query.dayEndHour = int(wholeNumberArg(QStringLiteral("day_end_hour"), arguments, -1, 1000).value_or(18));
        query.includeWeekends = boolArg(QStringLiteral("include_weekends"), arguments).value_or(false);

        const auto [spanStart, spanEnd] = freeTimeSpan(query, clock.zone);
        const QList<CalendarEvent> events = co_await readEvents(*calendar, spanStart, spanEnd);
        const QList<FreeSlot> found = freeSlots(events, query, now, clock.zone, clock.locale);

        const QList<QDate> skipped = skippedWeekendDays(query, clock.locale);

        Card::ListCard card;
        card.title = found.isEmpty() ? QStringLiteral("No free time found")
                                     : QStringLiteral("Free for ") + shortDuration(double(query.meetingSeconds));
        card.subtitle = (query.days == 1 ? QStringLiteral("next %1 day") : QStringLiteral("next %1 days")).arg(query.days);
        if (skipped.size() == query.days)
            card.subtitle = query.days == 1 ? QStringLiteral("%1 is a weekend day, so it wasn't searched")
                                                  .arg(clock.locale.dayName(skipped.first().dayOfWeek()))
                                            : QStringLiteral("only weekend days, which weren't searched");
        else if (!skipped.isEmpty())
            card.subtitle += QStringLiteral(", weekends skipped");
        card.symbol = QStringLiteral("calendar");
        for (qsizetype i = 0; i < found.size() && i < kSlotRows; ++i) {
            Card::ListCard::Row row;
            row.title = wideDay(found[i].start, clock);
            row.subtitle = clockText(found[i].start, clock.userClock()) + QStringLiteral(" – ") + clockText(found[i].end, clock.userClock());
            row.trailing = shortDuration(double(found[i].start.secsTo(found[i].end)));
            row.icon.value = Card::ListCard::Icon::Symbol{QStringLiteral("clock"), QStringLiteral("#22C55E")};
            card.rows << row;
        }
        Card shown{std::move(card)};
        co_await context.show(std::move(shown));
        QJsonArray list;
        for (qsizetype i = 0; i < found.size() && i < kReplySlots; ++i)
            list << QJsonObject{{QStringLiteral("start"), isoUtc(found[i].start)},
                                {QStringLiteral("end"), isoUtc(found[i].end)}};
        QJsonObject reply{{QStringLiteral("slots"), list}};
        QStringList notes;
        if (none)
            notes << noCalendarYetNote(false);
        if (!skipped.isEmpty()) {
            QJsonArray days;
            for (const QDate &day : skipped)
                days << day.toString(Qt::ISODate);
            reply.insert(QStringLiteral("skipped_weekend_days"), days);
            notes << QStringLiteral("Weekend days were skipped; call again with include_weekends true to search them.");
        }
        if (!notes.isEmpty())
            reply.insert(QStringLiteral("note"), notes.join(u' '));
        co_return jsonReply(reply);
    }

private:
    AppToolEnv m_env;
};

// ---- reminders

QJsonObject reminderJSON(const CalendarTask &task)
{
    return {{QStringLiteral("title"), task.title},
            {QStringLiteral("list"), task.calendarTitle},
            {QStringLiteral("due"), task.due ? isoUtc(*task.due) : QString()}};
}

QList<CalendarTask> openTasks(const VdirCalendar &calendar)
{
    QList<CalendarTask> open = calendar.tasks();
    open.removeIf([](const CalendarTask &t) { return t.completed; });
    return open;
}

// Reading the folders is file work: it runs on a worker thread, not the caller's.
QCoro::Task<QList<CalendarEvent>> readEvents(VdirCalendar calendar, QDateTime from, QDateTime to)
{
    QFuture<QList<CalendarEvent>> reading =
        QtConcurrent::run([calendar = std::move(calendar), from, to] { return calendar.events(from, to); });
    QList<CalendarEvent> events = co_await reading;
    co_return events;
}

QCoro::Task<QList<CalendarTask>> readOpenTasks(VdirCalendar calendar)
{
    QFuture<QList<CalendarTask>> reading =
        QtConcurrent::run([calendar = std::move(calendar)] { return openTasks(calendar); });
    QList<CalendarTask> tasks = co_await reading;
    co_return tasks;
}

class ListReminders final : public MivanTool
{
public:
    explicit ListReminders(AppToolEnv env)
        : MivanTool({QStringLiteral("reminders"),
                     QStringLiteral("The user's open reminders (optionally one list or matching text). Shown as a card."),
                     Risk::Safe, true})
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("list"), stringProperty()}, {QStringLiteral("matching"), stringProperty()}});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        bool none = false;
        auto calendar = co_await openCalendar(m_env, context, true, nullptr, &none);
        if (!calendar)
            co_return std::unexpected(calendar.error());
        QList<CalendarTask> tasks = co_await readOpenTasks(*calendar);
        if (const auto list = stringArg(QStringLiteral("list"), arguments)) {
            QStringList folders;
            for (const CalendarCollection &c : namedCollections(*calendar, *list, false))
                folders << c.folder;
            tasks.removeIf([&](const CalendarTask &t) { return !folders.contains(t.calendarFolder); });
        }
        if (const auto matching = stringArg(QStringLiteral("matching"), arguments))
            tasks.removeIf([&](const CalendarTask &t) { return !containsIgnoringCase(t.title, *matching); });
        std::stable_sort(tasks.begin(), tasks.end(), [](const CalendarTask &a, const CalendarTask &b) {
            if (a.due && b.due)
                return *a.due < *b.due;
            return a.due.has_value() && !b.due.has_value();
        });

        const QDateTime now = m_env.clock.current();
        Card::ListCard card;
        card.title = tasks.isEmpty() ? QStringLiteral("No open reminders")
                                     : QStringLiteral("%1 reminder%2").arg(tasks.size()).arg(tasks.size() == 1 ? "" : "s");
        card.symbol = QStringLiteral("checklist");
        if (none)
            card.subtitle = noCalendarYetNote(true);
        const QString app = m_env.calendarApp ? m_env.calendarApp() : QString();
        for (qsizetype i = 0; i < tasks.size() && i < kCardRows; ++i) {
            Card::ListCard::Row row;
            row.title = tasks[i].title;
            if (!app.isEmpty())
                row.open = app;
            if (tasks[i].due)
                row.subtitle = QStringLiteral("Due ")
                               + relativeDayTime(*tasks[i].due, now, m_env.clock.locale, m_env.clock.zone);
            row.trailing = tasks[i].calendarTitle;
            row.icon.value = Card::ListCard::Icon::Symbol{QStringLiteral("circle"), QStringLiteral("#F97316")};
            card.rows << row;
        }
        Card shown{std::move(card)};
        co_await context.show(std::move(shown));
        QJsonArray list;
        for (qsizetype i = 0; i < tasks.size() && i < kReplyItems; ++i)
            list << reminderJSON(tasks[i]);
        QJsonObject reply{{QStringLiteral("reminders"), list}};
        if (none)
            reply.insert(QStringLiteral("note"), noCalendarYetNote(true));
        co_return jsonReply(reply);
    }

private:
    AppToolEnv m_env;
};

class CreateReminder final : public MivanTool
{
public:
    explicit CreateReminder(AppToolEnv env)
        : MivanTool({QStringLiteral("create_reminder"),
                     QStringLiteral("Create a reminder, optionally due at a time (it then alerts). Asks first."),
                     Risk::Change, false})
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("title"), stringProperty()},
                             {QStringLiteral("due"), stringProperty(QStringLiteral("ISO local date and time."))},
                             {QStringLiteral("list"), stringProperty()},
                             {QStringLiteral("notes"), stringProperty()}},
                            {QStringLiteral("title")});
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override
    {
        ConfirmRequest request;
        request.title = QStringLiteral("Add the reminder “%1”?")
                            .arg(stringArg(QStringLiteral("title"), arguments).value_or(QString()));
        if (const auto due = parseWhen(stringArg(QStringLiteral("due"), arguments), m_env.clock.current(), m_env.clock.zone))
            request.detail = QStringLiteral("Due ") + abbreviatedDateTimeText(*due, m_env.clock);
        request.confirmLabel = QStringLiteral("Add");
        return request;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        QString made;
        auto calendar = co_await openCalendar(m_env, context, true, &made);
        if (!calendar)
            co_return std::unexpected(calendar.error());
        NewTask task;
        task.title = stringArg(QStringLiteral("title"), arguments).value_or(QStringLiteral("Reminder"));
        task.notes = stringArg(QStringLiteral("notes"), arguments).value_or(QString());
        task.due = parseWhen(stringArg(QStringLiteral("due"), arguments), m_env.clock.current(), m_env.clock.zone);
        if (task.due) // whole minutes, as a reminder's due time is kept
            task.due = task.due->addSecs(-(task.due->toSecsSinceEpoch() % 60));
        const auto target = targetCollection(*calendar, stringArg(QStringLiteral("list"), arguments), true);
        if (!target)
            co_return std::unexpected(target.error());
        const auto uid = VdirCalendar::addTask(target->folder, task);
        if (!uid)
            co_return std::unexpected(ToolError{QStringLiteral("Couldn't add the reminder: %1.").arg(uid.error())});
        told(m_env);
        // Undo takes the new reminder out of its list again.
        const QUuid undo = context.journal().recordAddedReminders(QStringLiteral("Added the reminder “%1”").arg(task.title), {*uid});
        context.madeUndoEntry(undo);
        const QString detail = made.isEmpty() ? task.title : task.title + QStringLiteral(" \u00b7 ") + ownCalendarsNote(made);
        Card shown{Card::Done{QStringLiteral("Reminder added"), detail, undo, {}}};
        co_await context.show(std::move(shown));
        QJsonObject reply{{QStringLiteral("created"), task.title},
                          {QStringLiteral("list"), target->title},
                          {QStringLiteral("undo"), undo.toString(QUuid::WithoutBraces)}};
        if (!made.isEmpty())
            reply.insert(QStringLiteral("note"), ownCalendarsNote(made));
        co_return jsonReply(reply);
    }

private:
    AppToolEnv m_env;
};

QString completionTitle(const QString &title)
{
    return QStringLiteral("Mark “%1” done?").arg(title);
}

class CompleteReminder final : public MivanTool
{
public:
    explicit CompleteReminder(AppToolEnv env)
        : MivanTool({QStringLiteral("complete_reminder"),
                     QStringLiteral("Mark an open reminder done (matched by its title). Asks first; undoable."),
                     Risk::Change, false})
        , m_env(std::move(env))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("title"), stringProperty()}}, {QStringLiteral("title")});
    }

    // Names the reminder that will be marked, not only the words given: when Mivel may already
    // read the reminders, the match is made here (and its failure reported before asking).
    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override
    {
        const auto title = stringArg(QStringLiteral("title"), arguments);
        if (!title)
            return std::unexpected(ToolError{QStringLiteral("Which reminder?")});
        ConfirmRequest request;
        request.title = completionTitle(*title);
        if (m_env.settings
            && calendarfolders::access(*m_env.settings, true) == calendarfolders::Access::Granted) {
            const VdirCalendar calendar(calendarfolders::collections(calendarfolders::configured(*m_env.settings)),
                                        m_env.clock.zone);
            const auto match = matchReminder(*title, openTasks(calendar));
            if (!match)
                return std::unexpected(match.error());
            request.title = completionTitle(match->title.isEmpty() ? *title : match->title);
        }
        request.detail = QStringLiteral("You can undo this");
        request.confirmLabel = QStringLiteral("Mark Done");
        return request;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        auto calendar = co_await openCalendar(m_env, context, true);
        if (!calendar)
            co_return std::unexpected(calendar.error());
        const auto title = stringArg(QStringLiteral("title"), arguments);
        if (!title)
            co_return std::unexpected(ToolError{QStringLiteral("Which reminder?")});
        const QList<CalendarTask> open = co_await readOpenTasks(*calendar);
        const auto match = matchReminder(*title, open);
        if (!match)
            co_return std::unexpected(match.error());
        const QString named = match->title.isEmpty() ? *title : match->title;
        // The user approved marking one named reminder; a different one is not marked.
        if (const auto approved = context.approvedRequest();
            approved && approved->title.compare(completionTitle(named), Qt::CaseInsensitive) != 0)
            co_return std::unexpected(ToolError{
                QStringLiteral("The reminder that matches is “%1”, not the one you were asked about. Nothing was "
                               "changed; ask again to mark “%1” done.")
                    .arg(named)});
        if (auto done = calendar->completeTask(match->uid, m_env.clock.current()); !done)
            co_return std::unexpected(ToolError{QStringLiteral("Couldn't mark it done: %1.").arg(done.error())});
        told(m_env);
        const QString cardTitle = QStringLiteral("Done: ") + named;
        const QUuid entry = context.journal().recordReminders(cardTitle, {match->uid});
        context.madeUndoEntry(entry);
        Card shown{Card::Done{cardTitle, match->calendarTitle, entry, {}}};
        co_await context.show(std::move(shown));
        co_return jsonReply({{QStringLiteral("completed"), match->title}});
    }

private:
    AppToolEnv m_env;
};

} // namespace

QString isoUtc(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODate);
}

QJsonObject eventJSON(const CalendarEvent &event)
{
    QJsonArray attendees;
    for (const QString &name : event.attendees)
        if (!name.isEmpty())
            attendees << name;
    return {{QStringLiteral("title"), event.title},
            {QStringLiteral("start"), isoUtc(event.start)},
            {QStringLiteral("end"), isoUtc(event.end)},
            {QStringLiteral("all_day"), event.allDay},
            {QStringLiteral("location"), event.location},
            {QStringLiteral("calendar"), event.calendarTitle},
            {QStringLiteral("attendees"), attendees},
            {QStringLiteral("notes"), firstGraphemes(event.notes, kNoteCharacters)}};
}

std::expected<std::pair<QDateTime, QDateTime>, ToolError> eventTimes(const ToolArguments &arguments,
                                                                    const LocalClock &clock)
{
    const QDateTime now = clock.current();
    const auto start = parseWhen(stringArg(QStringLiteral("start"), arguments), now, clock.zone);
    if (!start)
        return std::unexpected(ToolError{QStringLiteral("Give start as an ISO date and time.")});
    QDateTime end = parseWhen(stringArg(QStringLiteral("end"), arguments), now, clock.zone).value_or(QDateTime());
    if (!end.isValid()) {
        const auto minutes = wholeNumberArg(QStringLiteral("duration_minutes"), arguments, -1, 10LL * 366 * 24 * 60);
        end = start->addSecs(minutes ? *minutes * 60 : 3600);
    }
    if (end < start->addSecs(60))
        end = start->addSecs(60);
    return std::pair{*start, end};
}

std::pair<QDateTime, QDateTime> freeTimeSpan(const FreeTimeQuery &query, const QTimeZone &zone)
{
    return {dayStart(query.firstDay.addDays(-1), zone), dayStart(query.firstDay.addDays(query.days + 2), zone)};
}

QList<FreeSlot> freeSlots(const QList<CalendarEvent> &events, const FreeTimeQuery &query, const QDateTime &now,
                          const QTimeZone &zone, const QLocale &locale)
{
    QList<const CalendarEvent *> busy;
    busy.reserve(events.size());
    for (const CalendarEvent &event : events)
        if (!event.allDay && !event.free)
            busy << &event;
    std::stable_sort(busy.begin(), busy.end(),
                     [](const CalendarEvent *a, const CalendarEvent *b) { return a->start < b->start; });
    const QList<Qt::DayOfWeek> workdays = locale.weekdays();
    const bool hoursValid = query.dayStartHour >= 0 && query.dayStartHour < 24 && query.dayEndHour >= 0
                            && query.dayEndHour < 24;
    QList<FreeSlot> found;
    if (!hoursValid)
        return found;
    for (int i = 0; i < query.days; ++i) {
        const QDate day = query.firstDay.addDays(i);
        if (!day.isValid())
            continue;
        if (!query.includeWeekends && !workdays.contains(Qt::DayOfWeek(day.dayOfWeek())))
            continue;
        const auto windowStart = wallClockTime(day, QTime(query.dayStartHour, 0), zone);
        const auto windowEnd = wallClockTime(day, QTime(query.dayEndHour, 0), zone);
        if (!windowStart || !windowEnd)
            continue;
        QDateTime cursor = std::max(*windowStart, now.addSecs(15 * 60));
        // The first event that could still touch the window: events are sorted by start, so
        // skip those that start before the day and end before the cursor.
        for (const CalendarEvent *event : busy) {
            if (event->start >= *windowEnd)
                break;
            if (event->end <= cursor)
                continue;
            if (cursor.secsTo(event->start) >= query.meetingSeconds)
                found << FreeSlot{cursor, event->start};
            cursor = std::max(cursor, event->end);
        }
        if (cursor.secsTo(*windowEnd) >= query.meetingSeconds)
            found << FreeSlot{cursor, *windowEnd};
    }
    return found;
}

QList<QDate> skippedWeekendDays(const FreeTimeQuery &query, const QLocale &locale)
{
    QList<QDate> skipped;
    if (query.includeWeekends)
        return skipped;
    const QList<Qt::DayOfWeek> workdays = locale.weekdays();
    for (int i = 0; i < query.days; ++i) {
        const QDate day = query.firstDay.addDays(i);
        if (day.isValid() && !workdays.contains(Qt::DayOfWeek(day.dayOfWeek())))
            skipped << day;
    }
    return skipped;
}

std::expected<CalendarTask, ToolError> matchReminder(const QString &title, const QList<CalendarTask> &tasks)
{
    for (const CalendarTask &task : tasks)
        if (task.title.compare(title, Qt::CaseInsensitive) == 0)
            return task;
    QList<CalendarTask> candidates;
    for (const CalendarTask &task : tasks)
        if (containsIgnoringCase(task.title, title))
            candidates << task;
    if (candidates.size() == 1)
        return candidates.first();
    if (candidates.isEmpty())
        return std::unexpected(ToolError{QStringLiteral("No open reminder matches “%1”.").arg(title)});
    QStringList names;
    for (qsizetype i = 0; i < candidates.size() && i < 8; ++i)
        if (!candidates[i].title.isEmpty())
            names << candidates[i].title;
    return std::unexpected(ToolError{QStringLiteral("Several open reminders match “%1”: %2. Use the exact title.")
                                         .arg(title, names.join(QStringLiteral(" | ")))});
}

QList<ToolPtr> calendarTools(const AppToolEnv &env)
{
    return {std::make_shared<CalendarEvents>(env), std::make_shared<CreateEvent>(env),
            std::make_shared<FindFreeTime>(env)};
}

QList<ToolPtr> reminderTools(const AppToolEnv &env)
{
    return {std::make_shared<ListReminders>(env), std::make_shared<CreateReminder>(env),
            std::make_shared<CompleteReminder>(env)};
}

} // namespace mivel
