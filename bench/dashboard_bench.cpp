// The dashboard window under the software renderer, over a test area's stand-in pages (the
// pages of later areas come with them):
//
// - FirstOpen: the window made and shown on a page until its first frame is on screen. Target:
//   under 400 ms.
// - BringForward: show() on the open window and the work of the frame after it (the wait for the
//   screen's refresh left out). Target: under 50 ms.
// - Reopen: the window closed (and dropped), then shown again until its first frame. Target:
//   under 200 ms.
// - StepToNextPage: Ctrl+Right (or Left at the end) to the next stand-in page: the key's work and
//   the work of the frame that starts the move (the page built if it wasn't), the wait for the
//   screen's refresh left out. Target: p95 under 16 ms, none over 33 ms (counters p95 and max).
// - AuraTick: one drift step of the backdrop, its field made and painted at 1320 × 900. Target:
//   under 8 ms; none while calm (counter calm_ticks over one second).
// - TenReloads: ten reloads during a pass whose loader takes 20 ms. Target: at most one more pass
//   (counter passes = 2).
#include "benchmain.h"
#include "app/settingsstore.h"
#include "auraitem.h"
#include "dashboard/dashboardwindow.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace mivel;

namespace {

QList<AreaDashboardPage> standIns()
{
    QList<AreaDashboardPage> pages;
    for (const char *section : {"today", "health", "work", "life", "trips", "mac", "home"}) {
        AreaDashboardPage page;
        page.section = QString::fromLatin1(section);
        page.page = QUrl::fromLocalFile(QStringLiteral(MIVEL_DASHBOARD_PAGES "/StandInPage.qml"));
        page.properties = [name = page.section](QObject *) { return QVariantMap{{QStringLiteral("name"), name}}; };
        pages.append(page);
    }
    return pages;
}

// The work of the window's next frame (synchronising and rendering it, in nanoseconds), without
// the wait for the screen's next refresh; -1 when no frame came.
qint64 nextFrameWork(QQuickWindow *window, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    qint64 start = -1;
    qint64 end = -1;
    const QMetaObject::Connection a = QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] {
        if (start < 0)
            start = clock.nsecsElapsed();
    }, Qt::DirectConnection);
    const QMetaObject::Connection b = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (start >= 0 && end < 0)
            end = clock.nsecsElapsed();
    }, Qt::DirectConnection);
    clock.start();
    window->update();
    const bool ok = QTest::qWaitFor([&] { return end >= 0; }, timeoutMs);
    QObject::disconnect(a);
    QObject::disconnect(b);
    return ok ? end - start : -1;
}

// Waits for the window's next frame on screen.
bool nextFrame(QQuickWindow *window, int timeoutMs = 5000)
{
    bool swapped = false;
    const QMetaObject::Connection c = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window->requestUpdate();
    const bool ok = QTest::qWaitFor([&] { return swapped; }, timeoutMs);
    QObject::disconnect(c);
    return ok;
}

struct Home {
    QTemporaryDir dir;
    SettingsStore settings{dir.path(), QStringLiteral("bench")};
};

void FirstOpen(benchmark::State &state)
{
    Home home;
    for (auto _ : state) {
        DashboardWindow dashboard(standIns(), nullptr, home.settings);
        QElapsedTimer clock;
        clock.start();
        dashboard.show(DashboardSection::Life, std::nullopt);
        if (!dashboard.window() || !nextFrame(dashboard.window())) {
            state.SkipWithError("no frame");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // MIVEL_BENCH_SHOT=<file.png> keeps a picture of the window to look at.
        if (const QByteArray shot = qgetenv("MIVEL_BENCH_SHOT"); !shot.isEmpty()) {
            QTest::qWait(800);
            dashboard.window()->grabWindow().save(QString::fromLocal8Bit(shot));
        }
    }
}

void BringForward(benchmark::State &state)
{
    Home home;
    DashboardWindow dashboard(standIns(), nullptr, home.settings);
    dashboard.show(DashboardSection::Life, std::nullopt);
    nextFrame(dashboard.window());
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        dashboard.show(std::nullopt, std::nullopt);
        QCoreApplication::processEvents();
        const qint64 call = clock.nsecsElapsed();
        const qint64 frame = nextFrameWork(dashboard.window());
        state.SetIterationTime(double(call + std::max<qint64>(frame, 0)) / 1e9);
    }
}

void Reopen(benchmark::State &state)
{
    Home home;
    DashboardWindow dashboard(standIns(), nullptr, home.settings);
    dashboard.show(DashboardSection::Life, std::nullopt);
    nextFrame(dashboard.window());
    for (auto _ : state) {
        dashboard.window()->close();
        QTest::qWaitFor([&] { return dashboard.window() == nullptr; }, 5000);
        QElapsedTimer clock;
        clock.start();
        dashboard.show(std::nullopt, std::nullopt);
        if (!dashboard.window() || !nextFrame(dashboard.window())) {
            state.SkipWithError("no frame");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void StepToNextPage(benchmark::State &state)
{
    Home home;
    DashboardWindow dashboard(standIns(), nullptr, home.settings);
    dashboard.show(DashboardSection::Today, std::nullopt);
    QQuickWindow *window = dashboard.window();
    nextFrame(window);
    std::vector<double> frames;
    int direction = 1;
    for (auto _ : state) {
        const int at = dashboard.model().index();
        if (at == dashboard.model().count() - 1)
            direction = -1;
        else if (at == 0)
            direction = 1;
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(window, direction > 0 ? Qt::Key_Right : Qt::Key_Left, Qt::ControlModifier);
        QCoreApplication::processEvents();
        const qint64 key = clock.nsecsElapsed();
        const qint64 frame = nextFrameWork(window);
        const double seconds = double(key + std::max<qint64>(frame, 0)) / 1e9;
        // The page's glide runs on; let it settle before the next step.
        QTest::qWait(600);
        frames.push_back(seconds * 1000);
        state.SetIterationTime(seconds);
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["p95_ms"] = frames[std::min(frames.size() - 1, size_t(frames.size() * 0.95))];
        state.counters["max_ms"] = frames.back();
    }
}

void AuraTick(benchmark::State &state)
{
    AuraItem aura;
    aura.setPages({QStringLiteral("today"), QStringLiteral("life")});
    aura.setSize(QSizeF(1320, 900));
    QImage target(1320, 900, QImage::Format_RGB32);
    for (auto _ : state) {
        aura.tick();
        QPainter painter(&target);
        aura.paint(&painter);
    }
    // Calm: no tick for a second.
    AuraItem calm;
    calm.setLively(false);
    int ticks = 0;
    QObject::connect(&calm, &AuraItem::ticked, [&] { ++ticks; });
    QTest::qWait(1000);
    state.counters["calm_ticks"] = ticks;
}

void TenReloads(benchmark::State &state)
{
    QTimer gate;
    gate.setSingleShot(true);
    int passes = 0;
    for (auto _ : state) {
        passes = 0;
        DashboardSources sources{[&gate, &passes]() -> QCoro::Task<void> {
            return [](QTimer *timer, int *count) -> QCoro::Task<void> {
                ++*count;
                timer->start(20);
                co_await qCoro(timer).waitForTimeout();
            }(&gate, &passes);
        }};
        DashboardModel model({{DashboardSection::Life, [] {}, [] { return 1; }}}, sources);
        for (int i = 0; i < 11; ++i)
            model.reload();
        QTest::qWaitFor([&] { return !model.loading(); }, 5000);
    }
    state.counters["passes"] = passes;
}

} // namespace

BENCHMARK(FirstOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BringForward)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Reopen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StepToNextPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(AuraTick)->Unit(benchmark::kMillisecond);
BENCHMARK(TenReloads)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    // As the app draws: Qt Quick's software renderer.
    qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    return mivel::bench::runBenchmarks(argc, argv);
}
