// The proactive scheduler's minute on the main thread: one tick on a fifth minute with a focus
// session running (the screen memory answering 50 sessions, the latest one work) and five
// clashes already told among 100, over a settings store on disk; and the clash search over a
// day of 200 calendar events (run off the main thread); and the tick with every step this build
// has: the areas' refreshes (their runs answering at once, so only the starting is measured),
// meeting preparation over 200 events of the coming minutes (the calendar read itself is off
// the main thread), the disk look at half past, the focus nudge and the clash check.
#include "app/settingsstore.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "platform/fakedesktopnotifications.h"
#include "proactive/notices.h"
#include "proactive/notifier.h"
#include "proactive/planclashes.h"
#include "proactive/focussession.h"
#include "proactive/proactive.h"
#include "routines/routinescheduler.h"
#include "routines/routinestore.h"
#include "proactive/diskalert.h"
#include "proactive/meetingprep.h"
#include "proactive/proactivesettings.h"
#include "proactive/refreshes.h"
#include "brief/anticipations.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace mivel;

namespace {

using Sessions = std::optional<QList<Proactive::ScreenSession>>;

QCoro::Task<Sessions> giveSessions(Sessions sessions)
{
    co_return sessions;
}

QCoro::Task<QList<PlanClash>> giveClashes(QList<PlanClash> clashes)
{
    co_return clashes;
}

void BM_TickOnAFifthMinute(benchmark::State &state)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("bench"));
    FakeDesktopNotifications desktop;
    UndoJournal journal{std::nullopt};
    Undoer undoer{journal, Undoer::Services{}};
    Notifier notifier(desktop, journal, undoer, [] { return false; });
    Notices notices(settings, [&notifier](const Notice &n, Notices::Shown shown) { notifier.tell(n.title, n.body, n.prompt, std::move(shown)); });
    QDateTime now(QDate(2026, 3, 10), QTime(10, 0));

    QList<Proactive::ScreenSession> sessions;
    for (int i = 0; i < 49; ++i)
        sessions.append({QStringLiteral("Firefox"), QStringLiteral("firefox"),
                         QStringLiteral("https://www.reddit.com/r/%1").arg(i), now.addSecs(i), now.addSecs(i + 1)});
    // The latest is work: every tick reads the sessions and sends nothing.
    const QDateTime tickAt(QDate(2026, 3, 10), QTime(10, 5));
    sessions.append({QStringLiteral("Editor"), QStringLiteral("org.gnome.TextEditor"), std::nullopt, tickAt.addSecs(-5), tickAt});
    QList<PlanClash> clashes;
    QStringList told;
    for (int i = 0; i < 100; ++i)
        told << QStringLiteral("plan-%1|uid-%1|1773133200").arg(i);
    for (int i = 95; i < 100; ++i)
        clashes.append({QStringLiteral("Block"), QStringLiteral("Meeting"), told.at(i)});
    settings.setValue(QLatin1String(Proactive::kClashesToldKey), told);

    FocusSession focus([&now] { return now; });
    Proactive::Parts parts{settings, notices, notifier};
    parts.clock = [&now] { return now; };
    parts.focus = &focus;
    parts.recentSessions = [&sessions](QDateTime, QDateTime) { return giveSessions(sessions); };
    parts.planClashes = [&clashes](QDateTime) { return giveClashes(clashes); };
    parts.durationText = [](double s) { return QString::number(qint64(s) / 60) + QLatin1Char('m'); };
    Proactive proactive(std::move(parts));
    focus.startFocus(480, {});
    for (auto _ : state) {
        proactive.tick(tickAt);
        QCoreApplication::processEvents();
    }
    if (!desktop.posted.isEmpty())
        state.SkipWithError("something was sent");
}
BENCHMARK(BM_TickOnAFifthMinute)->Unit(benchmark::kMicrosecond);

void BM_ClashesInADayOf200Events(benchmark::State &state)
{
    const QTimeZone zone("Europe/Rome");
    const QDateTime day(QDate(2026, 3, 10), QTime(0, 0), zone);
    QList<CalendarEvent> events;
    for (int i = 0; i < 200; ++i) {
        CalendarEvent e;
        e.title = QStringLiteral("Event %1").arg(i);
        e.uid = QStringLiteral("uid-%1").arg(i);
        e.start = day.addSecs(qint64(i) * 400);
        e.end = e.start.addSecs(1800);
        if (i % 10 == 0)
            e.notes = QStringLiteral("Planned by Mivel.\nmivel://plan/item-%1").arg(i);
        events.append(e);
    }
    qsizetype found = 0;
    for (auto _ : state)
        found = planClashes(events, day.addSecs(3600), zone).size();
    if (found == 0)
        state.SkipWithError("no clash found");
}
BENCHMARK(BM_ClashesInADayOf200Events)->Unit(benchmark::kMicrosecond);

QCoro::Task<std::optional<QList<CalendarEvent>>> giveEvents(QList<CalendarEvent> events)
{
    co_return events;
}

QCoro::Task<void> done()
{
    co_return;
}

void BM_TickWithEveryStep(benchmark::State &state)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("bench"));
    Anticipations::setOn(settings, Anticipations::Kind::Meetings, false);
    Anticipations::setOn(settings, Anticipations::Kind::DiskSpace, false);
    ProactiveSettings choices(settings);
    FakeDesktopNotifications desktop;
    UndoJournal journal{std::nullopt};
    Undoer undoer{journal, Undoer::Services{}};
    Notifier notifier(desktop, journal, undoer, [] { return false; });
    Notices notices(settings, [&notifier](const Notice &n, Notices::Shown shown) { notifier.tell(n.title, n.body, n.prompt, std::move(shown)); });
    const QDateTime tickAt(QDate(2026, 3, 10), QTime(10, 30));

    QList<Proactive::ScreenSession> sessions;
    for (int i = 0; i < 50; ++i)
        sessions.append({QStringLiteral("Editor"), QStringLiteral("org.gnome.TextEditor"), std::nullopt,
                         tickAt.addSecs(-600 + i * 10), tickAt.addSecs(-595 + i * 10)});
    QList<CalendarEvent> events;
    for (int i = 0; i < 200; ++i) {
        CalendarEvent e;
        e.title = QStringLiteral("Meeting %1").arg(i);
        e.uid = QStringLiteral("uid-%1").arg(i);
        e.start = tickAt.addSecs(i);
        e.end = e.start.addSecs(1800);
        e.attendees = {QStringLiteral("Anna"), QStringLiteral("Bo"), QStringLiteral("Cara")};
        events.append(e);
    }
    FocusSession focus([&tickAt] { return tickAt; });
    MeetingPrep meetings(choices, notifier, [&events](QDateTime, QDateTime) { return giveEvents(events); },
                         [&settings] { return Anticipations::isOn(settings, Anticipations::Kind::Meetings); },
                         [](const QDateTime &t) { return t.toString(QStringLiteral("HH:mm")); });
    // Plenty of room: the look reads and says nothing.
    DiskAlert disk(choices, settings, notifier, [] { return std::optional<qint64>(500'000'000'000); },
                   [&settings] { return Anticipations::isOn(settings, Anticipations::Kind::DiskSpace); });
    Refreshes refreshes(settings);
    QList<AreaRefresh> list;
    for (const auto &[name, step] : {std::pair{"mail understanding", 1}, std::pair{"subscriptions", 3},
                                     std::pair{"life sweep", 16}, std::pair{"dashboard", 17}}) {
        AreaRefresh r;
        r.name = QString::fromLatin1(name);
        r.step = step;
        r.run = [](QDateTime) { return done(); };
        list << r;
    }
    refreshes.use(list);
    Proactive::Parts parts{settings, notices, notifier};
    parts.clock = [&tickAt] { return tickAt; };
    parts.focus = &focus;
    parts.meetings = &meetings;
    parts.disk = &disk;
    parts.refreshes = &refreshes;
    parts.recentSessions = [&sessions](QDateTime, QDateTime) { return giveSessions(sessions); };
    parts.planClashes = [](QDateTime) { return giveClashes({}); };
    // The day's renewal reminders: twenty documents told on the first minute after nine.
    int renewalRuns = 0;
    parts.remindRenewals = [&notices, &renewalRuns](QDateTime now) {
        ++renewalRuns;
        for (int i = 0; i < 20; ++i) {
            Notice n;
            n.key = QStringLiteral("doc:%1").arg(i);
            n.kind = Notice::Kind::Upkeep;
            n.title = QStringLiteral("Document %1 expires soon").arg(i);
            notices.post(n, now);
        }
        notices.deliver(now);
    };
    Proactive proactive(std::move(parts));
    focus.startFocus(480, {});
    // The first minute prepares the meetings; every later one finds them prepared.
    proactive.tick(tickAt);
    QCoreApplication::processEvents();
    const qsizetype told = desktop.posted.size();
    for (auto _ : state) {
        proactive.tick(tickAt);
        QCoreApplication::processEvents();
    }
    if (told == 0 || desktop.posted.size() != told)
        state.SkipWithError("the meetings weren't prepared once");
    if (renewalRuns != 1)
        state.SkipWithError("the renewals didn't run once");
}
BENCHMARK(BM_TickWithEveryStep)->Unit(benchmark::kMicrosecond);

// The routine scheduler's look at 200 time routines (daily, hourly and one-off), none due.
void BM_RoutineSchedulerCheck(benchmark::State &state)
{
    RoutineStore store(std::nullopt);
    const QTimeZone zone("Europe/Rome");
    const QDateTime now(QDate(2026, 3, 29), QTime(1, 59), zone);
    for (int i = 0; i < 200; ++i) {
        Routine r;
        r.id = QUuid::createUuid();
        r.name = QStringLiteral("Routine %1").arg(i);
        r.created = now.addDays(-30);
        r.lastRun = now.addSecs(-60);
        r.trigger = i % 3 == 0 ? Trigger::daily(2, 30, {1, 2, 3, 4, 5, 6, 7}) : i % 3 == 1 ? Trigger::every(60) : Trigger::once(now.addDays(2));
        (void)store.upsert(r);
    }
    int fired = 0;
    RoutineScheduler scheduler({store, [&fired](const Routine &, const QString &) { ++fired; }, [now] { return now; }, zone});
    for (auto _ : state)
        scheduler.check(now);
    if (fired != 0)
        state.SkipWithError("a routine fired");
}
BENCHMARK(BM_RoutineSchedulerCheck)->Unit(benchmark::kMicrosecond);

} // namespace
