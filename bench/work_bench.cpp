// The work page: the queue built from 100 waiting mails, 100 promises, 30 calendar events (some
// about to start, some all-day or free), 10 agents and 8 projects
// (target 1 ms at the 95th percentile; it runs on the main thread at every refresh); what an
// agent said last from a 200 MB transcript (only its tail is read: target 20 ms, as for a small
// one); and the git state of a repository of 100,000 files (ten changed), which must end within its
// 4 s time-out (target 5 s with the kill). The build also plans the free time and makes today's
// strip over the plan, as the page does once per build (all in the 1 ms; the strip's own share is
// reported as strip_p95_ms). The agents' lanes: a scan folded into 20 lanes of 10 and of 500 spans
// and today's lanes read for drawing (target 1 ms), and a stored value of 20 lanes of 16,000 spans
// (20 MB) read and cut once (target 500 ms); the card's model of the lanes within a frame (16 ms).
#include "benchmain.h"
#include "app/settingsstore.h"
#include "work/agentlanes.h"
#include "work/agentsessions.h"
#include "work/daystrip.h"
#include "work/workplan.h"
#include "work/gitstate.h"
#include "work/workcommand.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <unistd.h>

using namespace mivel;
using namespace mivel::work;

namespace {

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(double(values.size()) * p))];
}

void queueBuild(benchmark::State &state)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Inputs inputs;
    inputs.now = now;
    for (int i = 0; i < 100; ++i) {
        LooseEnd end;
        end.id = QStringLiteral("m%1").arg(i);
        end.person = QStringLiteral("Person %1").arg(i);
        end.address = QStringLiteral("p%1@example.org").arg(i);
        end.subject = QStringLiteral("About the plan, part %1").arg(i);
        end.received = now.addSecs(-3600 * i);
        inputs.waiting << end;
        brief::Promise promise;
        promise.text = QStringLiteral("I'll send you the numbers for week %1").arg(i);
        promise.to = QStringLiteral("Anna %1").arg(i % 7);
        promise.at = now.addSecs(-7200 * i);
        if (i % 3 == 0)
            promise.due = now.addDays(i % 5 - 1);
        inputs.promises << promise;
    }
    for (int i = 0; i < 10; ++i) {
        AgentProcess agent;
        agent.pid = 1000 + i;
        agent.kind = QStringLiteral("Claude Code");
        agent.folder = QStringLiteral("p%1").arg(i);
        agent.folderPath = QStringLiteral("/home/me/p%1").arg(i);
        agent.status.working = i % 2 == 0;
        agent.status.since = double(now.toSecsSinceEpoch()) - 120 * i;
        inputs.agents << agent;
    }
    for (int i = 0; i < 30; ++i) {
        brief::Event event;
        event.uid = QStringLiteral("e%1").arg(i);
        event.start = now.addSecs(600 * (i - 5));
        event.end = event.start.addSecs(1800);
        event.id = brief::eventId(event.uid, event.start);
        event.title = QStringLiteral("Meeting %1").arg(i);
        event.allDay = i % 10 == 9;
        event.busy = i % 7 != 6;
        if (i % 2 == 0)
            event.join = QStringLiteral("https://meet.google.com/abc-defg-%1").arg(i);
        inputs.events << event;
    }
    QList<ProjectSeen> seen;
    for (int i = 0; i < 8; ++i)
        seen << ProjectSeen{QStringLiteral("project %1").arg(i), QStringLiteral("/home/me/p%1").arg(i), double(i), 1000 * i};
    Rules rules;
    rules.first = {QStringLiteral("anna 3"), QStringLiteral("/home/me/p3")};
    rules.snoozed.insert(QStringLiteral("person:m5"), now.addSecs(600));
    QList<FreeSpan> free;
    for (int i = 0; i < 6; ++i)
        free << FreeSpan{now.addSecs(3600 * i), now.addSecs(3600 * i + 2700)};
    const TimeText hhmm = [](const QDateTime &t) { return t.toLocalTime().toString(QStringLiteral("HH:mm")); };
    std::vector<double> times;
    std::vector<double> stripTimes;
    qsizetype count = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        inputs.projects = projects(seen, now);
        const QList<Item> items = queue(inputs, rules);
        const QList<Slot> slotsPlanned = plan(items, free, inputs.projects);
        count = items.size();
        benchmark::DoNotOptimize(items);
        benchmark::DoNotOptimize(slotsPlanned);
        // Today's strip over them, made once a build beside the queue (inside the build's 1 ms;
        // its own share is reported beside it).
        QElapsedTimer stripTimer;
        stripTimer.start();
        const QVariantMap strip = stripMap(dayStrip({inputs.events, free, slotsPlanned, {}, inputs.projects, now}, hhmm));
        benchmark::DoNotOptimize(strip);
        stripTimes.push_back(double(stripTimer.nsecsElapsed()) / 1e6);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["items"] = double(count);
    state.counters["p95_ms"] = percentile(times, 0.95);
    bench::setTarget(state, "p95_ms", 1.0);
    state.counters["strip_p95_ms"] = percentile(stripTimes, 0.95);
}
BENCHMARK(queueBuild)->Unit(benchmark::kMicrosecond)->Iterations(500);

QList<AgentProcess> laneAgents(const QDateTime &now, bool working)
{
    QList<AgentProcess> agents;
    for (int i = 0; i < 20; ++i) {
        AgentProcess agent;
        agent.pid = 2000 + i;
        agent.kind = QStringLiteral("Claude Code");
        agent.folder = QStringLiteral("p%1").arg(i);
        agent.started = double(now.toSecsSinceEpoch()) - 7200;
        agent.status.working = working;
        agents << agent;
    }
    return agents;
}

void laneUpdate(benchmark::State &state)
{
    QTemporaryDir config;
    SettingsStore settings(config.path(), QStringLiteral("bench"));
    const QDateTime start = QDateTime(QDate(2026, 3, 10), QTime(8, 0));
    AgentDay day(settings);
    // Each state change opens a span: range(0) spans a lane.
    QDateTime at = start;
    for (int i = 0; i < int(state.range(0)); ++i) {
        at = at.addSecs(2);
        day.update(laneAgents(start, i % 2 == 0), at);
    }
    std::vector<double> times;
    bool working = int(state.range(0)) % 2 == 0;
    for (auto _ : state) {
        at = at.addSecs(1);
        QElapsedTimer timer;
        timer.start();
        day.update(laneAgents(start, working), at);
        const QList<AgentLane> lanes = day.lanes(at);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(lanes);
    }
    state.counters["p95_ms"] = percentile(times, 0.95);
    bench::setTarget(state, "p95_ms", 1.0);
    // The agents card's drawing of them, once a build of the page (a frame's time).
    std::vector<double> drawing;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QVariantMap drawn = swimlanes(day.lanes(at), at, {});
        drawing.push_back(double(timer.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["draw_p95_ms"] = percentile(drawing, 0.95);
    bench::setTarget(state, "draw_p95_ms", 16.0);
}
BENCHMARK(laneUpdate)->Arg(10)->Arg(500)->Unit(benchmark::kMicrosecond)->Iterations(200);

void laneStoredHuge(benchmark::State &state)
{
    QTemporaryDir config;
    SettingsStore settings(config.path(), QStringLiteral("bench"));
    const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(20, 0));
    const double from = double(QDateTime(QDate(2026, 3, 10), QTime(8, 0)).toSecsSinceEpoch());
    QList<AgentLane> lanes;
    for (int i = 0; i < 20; ++i) {
        AgentLane lane{2000 + i, from, QStringLiteral("Codex"), QStringLiteral("p%1").arg(i), {}, std::nullopt};
        for (int k = 0; k < 16000; ++k)
            lane.segments << LaneSegment{from + 2.0 * k, from + 2.0 * k + 1, k % 2 == 0};
        lanes << lane;
    }
    settings.setValue(QLatin1String(kAgentDayKey), QString::fromUtf8(encodeLanes(lanes)));
    double worst = 0;
    for (auto _ : state) {
        AgentDay day(settings);
        QElapsedTimer timer;
        timer.start();
        const QList<AgentLane> read = day.lanes(now);
        worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
        if (read.size() != 20 || read.first().segments.size() != kMostSegments)
            state.SkipWithError("the stored lanes weren't cut to 500 spans");
    }
    state.counters["worst_ms"] = worst;
    bench::setTarget(state, "worst_ms", 500.0);
}
BENCHMARK(laneStoredHuge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void transcriptTail(benchmark::State &state)
{
    QTemporaryDir home;
    const QString folder = QStringLiteral("/home/me/atlas");
    const QString dir = home.path() + QStringLiteral("/.claude/projects/") + transcriptFolderName(folder);
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/s.jsonl"));
    file.open(QIODevice::WriteOnly);
    // 200 MB of lines (sparse: the reader seeks past them), then the agent's last words.
    ::ftruncate(file.handle(), qint64(state.range(0)) * 1024 * 1024);
    file.seek(file.size());
    file.write("\n{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"text\",\"text\":\"All done.\"}]}}\n");
    file.close();
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto said = lastSaid(home.path(), folder);
        worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
        if (said != QStringLiteral("All done."))
            state.SkipWithError("the last words weren't read");
    }
    state.counters["worst_ms"] = worst;
    bench::setTarget(state, "worst_ms", 20.0);
}
BENCHMARK(transcriptTail)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void bigRepository(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString repo = dir.path() + QStringLiteral("/big");
    QDir().mkpath(repo);
    QProcess::execute(QStringLiteral("/usr/bin/git"), {QStringLiteral("init"), QStringLiteral("-q"), repo});
    for (int folder = 0; folder < 100; ++folder) {
        const QString sub = repo + QStringLiteral("/d%1").arg(folder);
        QDir().mkpath(sub);
        for (int i = 0; i < int(state.range(0)) / 100; ++i) {
            QFile f(sub + QStringLiteral("/f%1.txt").arg(i));
            f.open(QIODevice::WriteOnly);
        }
    }
    // Tracked, so every status run looks at 100,000 index entries; ten of them changed.
    const QStringList identity{QStringLiteral("-c"), QStringLiteral("user.name=B"), QStringLiteral("-c"), QStringLiteral("user.email=b@example.org"),
                               QStringLiteral("-c"), QStringLiteral("commit.gpgsign=false"), QStringLiteral("-C"), repo};
    QProcess::execute(QStringLiteral("/usr/bin/git"), identity + QStringList{QStringLiteral("add"), QStringLiteral("-A")});
    QProcess::execute(QStringLiteral("/usr/bin/git"), identity + QStringList{QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("all")});
    for (int i = 0; i < 10; ++i) {
        QFile f(repo + QStringLiteral("/d%1/f0.txt").arg(i));
        f.open(QIODevice::WriteOnly);
        f.write("changed");
    }
    double worst = 0;
    int changed = -1;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto git = readGitState(repo);
        worst = std::max(worst, double(timer.nsecsElapsed()) / 1e9);
        changed = git ? git->changed : -1;
    }
    state.counters["worst_s"] = worst;
    state.counters["changed"] = changed; // -1: the status run took longer than its time-out
    bench::setTarget(state, "worst_s", 5.0);
}
BENCHMARK(bigRepository)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return mivel::bench::runBenchmarks(argc, argv);
}
