// Start-up of the app as a user starts it: from spawning `mivel` to its event loop running with
// the panel (offscreen, where no status area exists) or the status icon shown, or, on a new
// computer, to the first-run window's first frame (it comes after the launch's 1.5 s wait), and
// the resident memory right then, a second later and 2 s after the start. The app prints one line
// when shown (MIVEL_REPORT_READY); its memory is read from /proc/<pid>/status. Targets (the
// program exits 1 above them): a start under 300 ms on average to the panel or the status icon,
// and under 80 MB resident offscreen with the first-run window showing, when it has drawn, a
// second later and 2 s after the start; the last also for what a new user starts: a fresh home
// and nothing else of the test's (the XDG folders under that home, the session's own runtime
// folder and bus). The panel's start and the first run under X11 (software rendering) are
// reported beside it.
// What each part of the launch costs comes from the app's own lines ("Mivel: resident after
// <part>: <MB> MB"): the counters "mb <part>" are the mean growth of resident memory over that
// part ("mb loading" is what the process holds when its entry starts: the libraries it loads).
// MIVEL_STARTUP_SMAPS=<folder> keeps each start's /proc/<pid>/smaps there when it was shown
// ("<benchmark>-<n>-shown") and a second later ("-settled"), to see which mappings cost what.
#include "shell/dbusfakes.h"
#include "shell/isolatedhome.h"
#include "support/privatebus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "benchmain.h"

#include <benchmark/benchmark.h>

#include <map>
#include <optional>

namespace {

std::optional<double> residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return std::nullopt;
}

void keepSmaps(qint64 pid, const QString &name)
{
    const QString folder = qEnvironmentVariable("MIVEL_STARTUP_SMAPS");
    if (folder.isEmpty())
        return;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    QFile copy(folder + QLatin1Char('/') + name);
    if (smaps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        copy.write(smaps.readAll());
}

// The growth of resident memory over each part the app reported, in the order reported.
std::map<std::string, double> partCosts(const QByteArray &output)
{
    std::map<std::string, double> costs;
    double before = 0;
    for (const QByteArray &line : output.split('\n')) {
        const QByteArray marker = "Mivel: resident after ";
        const int at = int(line.indexOf(marker));
        if (at < 0)
            continue;
        const QByteArray rest = line.mid(at + marker.size());
        const int colon = int(rest.lastIndexOf(':'));
        if (colon < 0)
            continue;
        const double megabytes = rest.mid(colon + 1).trimmed().split(' ').value(0).toDouble();
        costs["mb " + rest.left(colon).toStdString()] += megabytes - before;
        before = megabytes;
    }
    return costs;
}

constexpr double kStartTargetMs = 300;
constexpr double kFirstRunResidentTargetMb = 80;

using mivel::test::FirstRun;

// Whose home the app starts in: the tests' isolated one (HOME, the XDG folders and a runtime
// folder of its own), or a new user's: only HOME is new, the XDG folders are the defaults under
// it, and the runtime folder and session bus are the session's.
enum class Home { Isolated, NewUser };

QProcessEnvironment newUserHome(const QString &root, const QString &platform)
{
    QDir().mkpath(root + QStringLiteral("/home"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "MIVEL_TEST_HOST"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("MIVEL_REPORT_READY"), QStringLiteral("1"));
    return env;
}

void startUp(benchmark::State &state, const QString &platform, FirstRun firstRun, const QString &busAddress = {},
             Home home = Home::Isolated)
{
    std::map<std::string, double> partSums;
    if (platform == QLatin1String("xcb") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs an X display (run under xvfb-run)");
        return;
    }
    // The line that says the start is done: the first-run window's first frame, or the panel or
    // the status icon shown.
    const QByteArray shown = firstRun == FirstRun::Due ? "Mivel: ready, first-run window shown" : "Mivel: ready";
    double rssSum = 0;
    double rssMax = 0;
    double settledSum = 0;
    double settledMax = 0;
    double atTwoSum = 0;
    double atTwoMax = 0;
    double secondsSum = 0;
    int starts = 0;
    for (auto _ : state) {
        QTemporaryDir root;
        QProcess mivel;
        // a fresh home for every start: each is a first launch
        QProcessEnvironment env = home == Home::NewUser ? newUserHome(root.path(), platform)
                                                        : mivel::test::isolatedHome(root.path(), platform, firstRun);
        if (!busAddress.isEmpty())
            env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        mivel.setProcessEnvironment(env);
        mivel.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        mivel.start(QStringLiteral(MIVEL_BINARY), {});
        QByteArray output;
        while (!output.contains(shown) && mivel.state() != QProcess::NotRunning && timer.elapsed() < 10000) {
            mivel.waitForReadyRead(5);
            QCoreApplication::processEvents(); // a fake desktop service of ours may have to answer
            output += mivel.readAll();
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const std::optional<double> rss = residentMegabytes(mivel.processId());
        const QString smapsName = platform + (home == Home::NewUser ? QStringLiteral("-new-user") : QString())
            + (firstRun == FirstRun::Due ? QStringLiteral("-first-run-") : QStringLiteral("-panel-")) + QString::number(starts);
        keepSmaps(mivel.processId(), smapsName + QStringLiteral("-shown"));
        // A second later, the window still showing: what the process keeps once started; and 2 s
        // after the start (or when shown, if later), as a user looking at it would read it.
        QElapsedTimer settle;
        settle.start();
        std::optional<double> settled;
        std::optional<double> atTwo;
        while ((!settled || !atTwo) && mivel.state() != QProcess::NotRunning) {
            if (!atTwo && timer.elapsed() >= 2000)
                atTwo = residentMegabytes(mivel.processId());
            if (!settled && settle.elapsed() >= 1000)
                settled = residentMegabytes(mivel.processId());
            mivel.waitForReadyRead(10);
            QCoreApplication::processEvents();
            output += mivel.readAll();
        }
        keepSmaps(mivel.processId(), smapsName + QStringLiteral("-settled"));
        mivel.kill();
        mivel.waitForFinished(3000);
        // A start that shows nothing measures nothing: that fails the run, it doesn't skip it.
        if (mivel.error() == QProcess::FailedToStart) {
            mivel::bench::failRun(state, smapsName.toStdString() + ": couldn't start " MIVEL_BINARY);
            return;
        }
        if (!output.contains(shown) || !rss || !settled || !atTwo) {
            mivel::bench::failRun(state, smapsName.toStdString() + ": mivel did not report being shown");
            return;
        }
        state.SetIterationTime(seconds);
        secondsSum += seconds;
        for (const auto &[part, cost] : partCosts(output))
            partSums[part] += cost;
        rssSum += *rss;
        rssMax = std::max(rssMax, *rss);
        settledSum += *settled;
        settledMax = std::max(settledMax, *settled);
        atTwoSum += *atTwo;
        atTwoMax = std::max(atTwoMax, *atTwo);
        ++starts;
    }
    if (starts > 0) {
        state.counters["rss_mb_mean"] = rssSum / starts;
        state.counters["rss_mb_max"] = rssMax;
        state.counters["rss_mb_settled_mean"] = settledSum / starts;
        state.counters["rss_mb_settled_max"] = settledMax;
        state.counters["rss_mb_2s_mean"] = atTwoSum / starts;
        state.counters["rss_mb_2s_max"] = atTwoMax;
        state.counters["start_ms_mean"] = secondsSum * 1000 / starts;
        // The first-run window waits for the launch's checks; its time is reported, not held to
        // the start's target.
        if (firstRun == FirstRun::Skipped)
            mivel::bench::setTarget(state, "start_ms_mean", kStartTargetMs);
        if (firstRun == FirstRun::Due && platform == QLatin1String("offscreen")) {
            mivel::bench::setTarget(state, "rss_mb_mean", kFirstRunResidentTargetMb);
            mivel::bench::setTarget(state, "rss_mb_settled_mean", kFirstRunResidentTargetMb);
            mivel::bench::setTarget(state, "rss_mb_2s_mean", kFirstRunResidentTargetMb);
        }
        for (const auto &[part, sum] : partSums)
            state.counters[part] = sum / starts;
    }
}

// A new computer: the first-run window opens after the launch, offscreen and on an X display
// without a status area.
void BM_StartUpOffscreenFirstRun(benchmark::State &state)
{
    startUp(state, QStringLiteral("offscreen"), FirstRun::Due);
}
BENCHMARK(BM_StartUpOffscreenFirstRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// What a new user starts: the first run in a fresh home, in the session as it is.
void BM_StartUpOffscreenFirstRunNewUser(benchmark::State &state)
{
    startUp(state, QStringLiteral("offscreen"), FirstRun::Due, {}, Home::NewUser);
}
BENCHMARK(BM_StartUpOffscreenFirstRunNewUser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartUpX11FirstRun(benchmark::State &state)
{
    startUp(state, QStringLiteral("xcb"), FirstRun::Due);
}
BENCHMARK(BM_StartUpX11FirstRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Every day after the first: the panel opens at launch.
void BM_StartUpOffscreenPanel(benchmark::State &state)
{
    startUp(state, QStringLiteral("offscreen"), FirstRun::Skipped);
}
BENCHMARK(BM_StartUpOffscreenPanel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// On an X display without a status area the panel opens as a window.
void BM_StartUpX11Panel(benchmark::State &state)
{
    startUp(state, QStringLiteral("xcb"), FirstRun::Skipped);
}
BENCHMARK(BM_StartUpX11Panel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// On an X display whose panel hosts status icons (a StatusNotifierWatcher with a host, on a bus
// of our own): the status icon is shown and the panel waits for a click.
void BM_StartUpX11StatusItem(benchmark::State &state)
{
    mivel::test::PrivateBus bus;
    mivel::test::FakeStatusNotifierWatcher watcher(true);
    if (!bus.isValid() || !watcher.serveOn(bus.connect(QStringLiteral("panel")))) {
        state.SkipWithError("couldn't start a session bus");
        return;
    }
    startUp(state, QStringLiteral("xcb"), FirstRun::Skipped, bus.address());
}
BENCHMARK(BM_StartUpX11StatusItem)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
