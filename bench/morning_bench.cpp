// The morning window and the scheduler's brief steps. The window on a heavy brief (50 events,
// 40 to-dos, 20 promises): from `show` to its first frame (target 300 ms) and the frames of the
// entrance, each frame's synchronising and rendering on the main thread (p95 target 16 ms), on
// the offscreen platform's software renderer. The minute's tick with the recap, the evening and
// the bedtime nudge plugged in and due to look (target 5 ms on the main thread).
#include "guibench.h"

#include "app/settingsstore.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "morning/morningwindow.h"
#include "morning/qml/morningviews.h"
#include "platform/fakedesktopnotifications.h"
#include "platform/fakeidletime.h"
#include "platform/fakesessionwatch.h"
#include "proactive/notices.h"
#include "proactive/notifier.h"
#include "proactive/presence.h"
#include "proactive/proactive.h"
#include "proactive/proactivesettings.h"
#include "promises/briefpromise.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace mivel;

namespace {

morning::MorningBrief heavyBrief(const QDateTime &now)
{
    morning::MorningBrief day;
    day.brief.greeting = QStringLiteral("Good morning");
    day.brief.date = now;
    const QDateTime start(now.date(), QTime(7, 0));
    for (int i = 0; i < 50; ++i) {
        brief::Event e;
        e.uid = QStringLiteral("event-%1").arg(i);
        e.start = start.addSecs(i * 900);
        e.end = e.start.addSecs(1800);
        e.id = brief::eventId(e.uid, e.start);
        e.title = QStringLiteral("Meeting number %1 with the team").arg(i);
        e.place = i % 3 ? QString() : QStringLiteral("Room %1").arg(i);
        e.tint = QStringLiteral("#3B82F6");
        e.join = i % 5 ? std::nullopt : std::optional<QString>(QStringLiteral("https://meet.google.com/abc-defg-hij"));
        e.allDay = i < 2;
        day.brief.events << e;
    }
    for (int i = 0; i < 40; ++i)
        day.brief.reminders << brief::Reminder{QStringLiteral("todo-%1").arg(i), QStringLiteral("To-do number %1").arg(i),
                                               i % 2 ? std::optional<QDateTime>(start.addSecs(i * 600)) : std::nullopt,
                                               QStringLiteral("Work"), {}};
    for (int i = 0; i < 20; ++i) {
        brief::Promise p;
        p.text = QStringLiteral("I'll send you the numbers for part %1").arg(i);
        p.to = QStringLiteral("Anna");
        p.at = now.addSecs(-3600 * i);
        p.source = QStringLiteral("Messages");
        day.brief.promises << p;
    }
    return day;
}

class SignalMarksStandIn final : public brief::PromiseMarks
{
public:
    std::function<void()> setMarked(const brief::Promise &, bool) override
    {
        return [] {};
    }
};

void BM_MorningWindowFirstFrameAndEntrance(benchmark::State &state)
{
    const QDateTime now = QDateTime::currentDateTime();
    SignalMarksStandIn marks;
    morning::MorningWindow window([](QQmlEngine &engine) { morning::prepareMorningViews(engine); }, [&marks] {
        morning::MorningServices services;
        services.marks = &marks;
        return services;
    });
    const morning::MorningBrief day = heavyBrief(now);
    std::vector<double> firsts;
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        window.show(day, false);
        QQuickWindow *shown = window.window();
        if (!shown) {
            state.SkipWithError("no window");
            return;
        }
        double first = -1;
        QElapsedTimer frame;
        QObject::connect(shown, &QQuickWindow::beforeSynchronizing, shown, [&frame] { frame.start(); }, Qt::DirectConnection);
        QObject::connect(shown, &QQuickWindow::frameSwapped, shown, [&] {
            if (first < 0)
                first = double(clock.nsecsElapsed()) / 1e6;
            else if (frame.isValid())
                frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        }, Qt::DirectConnection);
        while (first < 0 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The entrance: 0.54 s of stages, with the card's own springs after it.
        while (clock.elapsed() < 1200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        firsts.push_back(first);
        window.shutDown();
        QCoreApplication::processEvents();
    }
    std::sort(firsts.begin(), firsts.end());
    std::sort(frames.begin(), frames.end());
    state.counters["first_frame_ms"] = firsts.empty() ? -1 : firsts[firsts.size() / 2];
    bench::setTarget(state, "first_frame_ms", 300);
    state.counters["entrance_frames"] = double(frames.size());
    state.counters["entrance_p95_ms"] = frames.empty() ? -1 : frames[std::min(frames.size() - 1, frames.size() * 95 / 100)];
    bench::setTarget(state, "entrance_p95_ms", 16);
}
BENCHMARK(BM_MorningWindowFirstFrameAndEntrance)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

QCoro::Task<std::optional<Proactive::DayRecap>> halfAnHour()
{
    co_return Proactive::DayRecap{600, QStringLiteral("mivel")};
}

QCoro::Task<std::optional<Proactive::DayBrief>> noBrief()
{
    co_return std::nullopt;
}

void BM_TickWithTheBriefSteps(benchmark::State &state)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("bench"));
    ProactiveSettings choices(settings);
    choices.setRecapHour(18);
    choices.setEveningHour(21);
    FakeDesktopNotifications desktop;
    UndoJournal journal{std::nullopt};
    Undoer undoer{journal, Undoer::Services{}};
    Notifier notifier(desktop, journal, undoer, [] { return false; });
    Notices notices(settings, [&notifier](const Notice &n, Notices::Shown shown) { notifier.tell(n.title, n.body, n.prompt, std::move(shown)); });
    FakeSessionWatch session;
    FakeIdleTime idle;
    idle.seconds = 3;
    Presence presence(&session, &idle);
    // 21:40, the user active, a bedtime of 21:00 already nudged and the evening told: every
    // step looks and reads, none speaks; the recap reads the day and finds too little.
    const QDateTime tickAt(QDate(2026, 3, 10), QTime(21, 40));
    settings.setValue(QStringLiteral("pro.bedtime"), QDateTime(QDate(2026, 3, 10), QTime(21, 0)));
    settings.setValue(QStringLiteral("pro.lateNudge"), tickAt);
    settings.setValue(QStringLiteral("pro.lastEvening"), tickAt);
    Proactive::Parts parts{settings, notices, notifier};
    parts.clock = [&tickAt] { return tickAt; };
    parts.choices = &choices;
    parts.presence = &presence;
    parts.dayBrief = [](QDateTime, bool) { return noBrief(); };
    parts.recap = [](QDateTime, QDateTime) { return halfAnHour(); };
    parts.setBedtime = [](std::optional<QDateTime>) {};
    parts.bedtime = [&settings]() -> std::optional<QDateTime> {
        return settings.object(QStringLiteral("pro.bedtime"))->toDateTime();
    };
    Proactive proactive(std::move(parts));
    QElapsedTimer total;
    qint64 ticks = 0;
    qint64 spent = 0;
    for (auto _ : state) {
        total.start();
        proactive.tick(tickAt);
        spent += total.nsecsElapsed();
        ++ticks;
        QCoreApplication::processEvents();
    }
    state.counters["tick_ms"] = ticks ? double(spent) / double(ticks) / 1e6 : -1;
    bench::setTarget(state, "tick_ms", 5);
    if (!desktop.posted.isEmpty())
        state.SkipWithError("something was sent");
}
BENCHMARK(BM_TickWithTheBriefSteps)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return mivel::bench::runGuiBenchmarks(argc, argv);
}
